// A program saving a large project is killed at random moments, a hundred times: the file on the disk must each time
// be the whole old version or the whole new one, never a mixture or a cut. Each version differs from the others only
// in its first page's name, so a file is compared whole with the first version once the name and the GUIDs (drawn
// anew by each run and each save) are set aside.
#include "host/project/project_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int kPairs = 1500;  // constants and sums: a file of some megabytes
constexpr int kKills = 100;

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The version in the first page's name, and the file with that name and the GUID blanked.
struct Version {
    long number = -1;
    QString rest;
};

Version VersionOf(const QByteArray& bytes) {
    static const QRegularExpression page(QStringLiteral("<Page name=\"v(\\d+)\""));
    // Every run of the child makes its components anew, with GUIDs of their own.
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-Fa-f-]{36}\\}"));
    QString text = QString::fromUtf8(bytes);
    Version v;
    const QRegularExpressionMatch match = page.match(text);
    if (!match.hasMatch()) return v;
    v.number = match.captured(1).toLong();
    text.replace(match.capturedStart(1), match.capturedLength(1), QString());
    text.replace(guid, QStringLiteral("{}"));
    v.rest = text;
    return v;
}

// The saving child; its lines are read as they come.
class Saver {
public:
    void Start(const QString& path, long first, bool once) {
        QStringList arguments{path, QString::number(kPairs), QString::number(first)};
        if (once) arguments << QStringLiteral("--once");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(SAVE_CHILD), arguments);
        ASSERT_TRUE(process_.waitForStarted(30000));
    }
    // Waits for the line that begins with `word`; false when the child ended first.
    bool WaitFor(const char* word) {
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                Note(line);
                if (line.startsWith(word)) return true;
            }
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(120000)) return false;
        }
    }
    // Lets the child run for `ms` at most, then kills it and takes what it printed.
    void KillAfter(int ms) {
        process_.waitForFinished(ms);
        process_.kill();
        process_.waitForFinished(30000);
        while (process_.canReadLine())
            Note(process_.readLine().trimmed());
    }
    void Finish() { process_.waitForFinished(120000); }
    long lastSaved = -1;
    long lastMs = 0;

private:
    void Note(const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "saved") {
            lastSaved = words[1].toLong();
            lastMs = words[2].toLong();
        }
    }
    QProcess process_;
};

TEST(SaveKill, KilledSavesLeaveTheWholeOldOrNewFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("project.tpx"));

    // The first version, whole, is both the reference and the old file of the first kill.
    Saver first;
    first.Start(path, 1, true);
    ASSERT_TRUE(first.WaitFor("saved"));
    first.Finish();
    const Version reference = VersionOf(ReadBytes(path));
    ASSERT_EQ(reference.number, 1);
    ASSERT_EQ(tv::ReadProjectBytes(ReadBytes(path)).status, tv::ReadStatus::Ok);
    const int saveMs = static_cast<int>(std::max<long>(first.lastMs, 1));

    std::mt19937_64 rng(20261229);
    long onDisk = 1, next = 2;
    int newer = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        Saver saver;
        saver.Start(path, next, false);
        ASSERT_TRUE(saver.WaitFor("ready"));
        // Anywhere within the first few saves: while the document is built, written, flushed or renamed.
        saver.KillAfter(static_cast<int>(rng() % static_cast<std::uint64_t>(3 * saveMs + 2)));

        const QByteArray bytes = ReadBytes(path);
        ASSERT_EQ(tv::ReadProjectBytes(bytes).status, tv::ReadStatus::Ok) << "the file does not read";
        const Version found = VersionOf(bytes);
        ASSERT_EQ(found.rest, reference.rest) << "the file is not a whole version";
        // The last version it told of, or the one it was saving; before its first save, the old file or that save.
        const long told = saver.lastSaved;
        const long older = told >= 0 ? told : onDisk, inProgress = told >= 0 ? told + 1 : next;
        ASSERT_TRUE(found.number == older || found.number == inProgress)
            << "version " << found.number << " on the disk after version " << older << " was saved";
        if (found.number != onDisk) ++newer;
        onDisk = found.number;
        next = std::max(onDisk, told) + 2;
    }
    // The kills fell both before and after a rename.
    EXPECT_GT(newer, 0);
    EXPECT_LT(newer, kKills);
}

}  // namespace
