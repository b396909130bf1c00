// Crash dumps: a child process that fails writes its dump under the given name and then ends by the same signal.
#include "platform/crash/crash_dump.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace tv::crash {
namespace {

TEST(CrashDumpName, SuffixIsTheUtcMomentWhateverTheZone) {
    // The seconds since the epoch come from an independent calendar.
    const struct {
        std::time_t moment;
        const char* suffix;
    } cases[] = {
        {1425719102, "_20150307_090502_jov.dmp"},
        {1709251199, "_20240229_235959_jov.dmp"},  // the last second of a leap day keeps its date
        {946684799, "_19991231_235959_jov.dmp"},
        {4107542400, "_21000301_000000_jov.dmp"},  // 2100 is no leap year
        {0, "_19700101_000000_jov.dmp"},
    };
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: a local date would differ
    tzset();
    for (const auto& c : cases) {
        char suffix[kSuffixSize];
        FormatDumpSuffix(c.moment, suffix);
        EXPECT_STREQ(suffix, c.suffix) << c.moment;
    }
    unsetenv("TZ");
    tzset();
}

// Runs `crash` in a child that installed the filter with `name`; the child's wait status.
int CrashInChild(const QByteArray& name, const std::function<void()>& crash) {
    const pid_t child = fork();
    if (child == 0) {
        // No core file from the test's children.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        InstallCrashDumpFilter(name.constData());
        crash();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

QStringList DumpsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*_jov.dmp")}, QDir::Files);
}

// The fault is the point: the undefined-behaviour checker must let it reach the signal handler.
[[gnu::noinline, gnu::no_sanitize("null")]] void WriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

[[gnu::noinline]] int Recurse(int depth) {
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (depth < 0) return 0;  // never: the stack runs out first
    return Recurse(depth + 1) + block[0];
}

TEST(CrashDump, AFailingChildWritesItsDumpAndEndsByTheSameSignal) {
    const struct {
        const char* what;
        int signal;
        std::function<void()> crash;
    } cases[] = {
        {"write through null", SIGSEGV, [] { WriteThroughNull(); }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"stack overflow", SIGSEGV, [] { Recurse(0); }},
        {"arithmetic", SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("station"));
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const int status = CrashInChild(QFile::encodeName(name), c.crash);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const QStringList dumps = DumpsIn(dir.path());
        ASSERT_EQ(dumps.size(), 1);
        // The name is the given one and a moment of the failure, in UTC.
        const QString stamp = dumps.first().mid(QStringLiteral("station_").size(), 15);
        QDateTime utc = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd_HHmmss"));
        utc.setTimeZone(QTimeZone::utc());
        ASSERT_TRUE(utc.isValid()) << stamp.toStdString();
        EXPECT_GE(utc.toSecsSinceEpoch(), before);
        EXPECT_LE(utc.toSecsSinceEpoch(), after);

        QFile file(dir.filePath(dumps.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.startsWith("signal: " + QByteArray::number(c.signal) + ' ')) << text.left(200).toStdString();
        // The backtrace runs through this test's program, and the modules list it and the C library.
        const qsizetype modules = text.indexOf("\nmodules:\n");
        ASSERT_GT(modules, 0);
        const QByteArray program = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        const QByteArray backtrace = text.mid(text.indexOf("backtrace:\n"), modules);
        EXPECT_TRUE(backtrace.contains(program)) << backtrace.left(2000).toStdString();
        EXPECT_TRUE(text.indexOf(program, modules) > 0);
        EXPECT_TRUE(text.indexOf("libc.so", modules) > 0 || text.indexOf("libc-", modules) > 0);
    }
}

TEST(CrashDump, AWriterThatCannotWriteLeavesTheProcessToEndAsItWould) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("missing/folder/station"));
    const int status = CrashInChild(QFile::encodeName(name), [] { WriteThroughNull(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(DumpsIn(dir.path()).isEmpty());
    // Called directly, the writer tells why.
    EXPECT_EQ(WriteCrashDump(QFile::encodeName(name).constData(), SIGSEGV, nullptr), ENOENT);
}

// A dump holds the process's addresses and the paths of its modules: only its owner reads it, and a link planted
// where the next dump will go is never written through.
TEST(CrashDump, ADumpIsItsOwnersAloneAndNeverWrittenThroughALink) {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("station")));
    ASSERT_EQ(WriteCrashDump(name.constData(), SIGSEGV, nullptr), 0);
    const QStringList dumps = DumpsIn(dir.path());
    ASSERT_EQ(dumps.size(), 1);
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(dumps.first())).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);

    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("links")));
    const QString linked = dir.filePath(QStringLiteral("links/station"));
    const std::time_t now = std::time(nullptr);
    for (std::time_t moment = now; moment < now + 5; ++moment) {  // every second the write below may fall in
        char suffix[kSuffixSize];
        FormatDumpSuffix(moment, suffix);
        ASSERT_TRUE(QFile::link(victim, linked + QLatin1String(suffix)));
    }
    EXPECT_EQ(WriteCrashDump(QFile::encodeName(linked).constData(), SIGSEGV, nullptr), ELOOP);
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

}  // namespace
}  // namespace tv::crash
