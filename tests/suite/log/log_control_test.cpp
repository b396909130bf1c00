// The log control through its client and the program's log operation: a written notice becomes a record of the
// user's event log, and without the control's window nothing is written; readers get a log's records by its name.
#include "suite/clients/program_log.h"
#include "suite/log/log_store.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace log = tv::logrecord;

// Starts each test without an event log, so that the record counts and the checks for a missing
// file do not depend on what ran before.
class ProgramLog : public testing::Test {
protected:
    void SetUp() override {
        // This has to come before the removal. A fatal failure leaves SetUp at once, so a log
        // found outside the test's data folder is not deleted, and the test body does not run.
        ASSERT_TRUE(tv::LogStore::DefaultPath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
        QFile::remove(tv::LogStore::DefaultPath());
    }

    // Reads the file through a store of its own, so the tests see what reached the disk and not
    // what the control may hold.
    static std::vector<tv::LogRecord> Written() { return tv::LogStore(tv::LogStore::DefaultPath()).Records(); }
};

TEST_F(ProgramLog, WritesThroughTheControlIntoTheEventLog) {
    tv::CDWindowslog control;
    QString error;
    ASSERT_TRUE(control.Create(nullptr, nullptr, 0, {}, false, &error)) << qPrintable(error);

    tv::WriteLog(control, log::kWarning, log::kFailureFlags,
                 QStringLiteral("Невозможно создать ActiveX компонент JovPath.ocx"));
    tv::WriteLog(control, log::kProgress, log::kProgressFlags, QStringLiteral("Проект загружен\nстраниц: 3"));

    const std::vector<tv::LogRecord> records = Written();
    // A fatal check, because the lines below index into the vector.
    ASSERT_EQ(records.size(), 2u);
    // Type and flags are compared with literal numbers instead of the constants passed in, so a
    // changed constant fails here. The 131288 below is 0x000200D8.
    EXPECT_EQ(records[0].type, 2);
    EXPECT_EQ(records[0].flags, 0xC0020008u);
    EXPECT_EQ(records[0].source, QStringLiteral("JOV"));
    EXPECT_EQ(records[0].text, QStringLiteral("Невозможно создать ActiveX компонент JovPath.ocx"));
    EXPECT_EQ(records[1].type, 4);
    EXPECT_EQ(records[1].flags, 131288u);
    EXPECT_EQ(records[1].text, QStringLiteral("Проект загружен\nстраниц: 3"));
}

TEST_F(ProgramLog, WritesNothingWithoutTheControlsWindow) {
    tv::CDWindowslog control;
    // Both ways in are tried before Create: the program's log operation and the control's own
    // Write. Neither may even create the file.
    tv::WriteLog(control, log::kFailure, log::kFailureFlags, QStringLiteral("никто не услышит"));
    control.Write(log::kFailure, log::kFailureFlags, QStringLiteral("и это тоже"));
    EXPECT_FALSE(QFile::exists(tv::LogStore::DefaultPath()));

    ASSERT_TRUE(control.Create(nullptr, nullptr, 0));
    // Of the four writes in this test, this one falls between Create and Destroy, and it is the
    // single record expected at the end.
    tv::WriteLog(control, log::kProgress, log::kProgressFlags, QStringLiteral("услышит"));
    control.Destroy();
    tv::WriteLog(control, log::kFailure, log::kFailureFlags, QStringLiteral("уже нет"));

    const std::vector<tv::LogRecord> records = Written();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, QStringLiteral("услышит"));
}

// Every field comes back, texts with tabs and line breaks too; lines that are no records are passed over.
TEST_F(ProgramLog, ReadsTheRecordsAfterANumberByTheLogsName) {
    tv::CDWindowslog control;
    ASSERT_TRUE(control.Create(nullptr, nullptr, 0));
    std::vector<tv::CDWindowslog::Entry> entries;
    std::uint64_t newest = 7;
    EXPECT_FALSE(control.Read(QStringLiteral("Application"), 0, entries, newest));  // not written yet

    control.Write(log::kFailure, log::kFailureFlags, QStringLiteral("первая\tс табуляцией\nи строкой"));
    {
        // The block closes the file, which flushes the stray line before the store appends its
        // next record behind it.
        QFile file(tv::LogStore::DefaultPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("не запись\n");
    }
    // Goes past the control, straight into the store, so that the log also holds a record from
    // another source with an empty text.
    ASSERT_TRUE(tv::LogStore(tv::LogStore::DefaultPath()).Append(4, 0x400003E8, QStringLiteral("Другой"), {}));
    ASSERT_TRUE(control.Read(QStringLiteral("Application"), 0, entries, newest));
    ASSERT_EQ(entries.size(), 2u);
    const std::vector<tv::LogRecord> written = Written();
    ASSERT_EQ(written.size(), 2u);
    // The caller gets back the number of the last record, ready to be passed in as the starting
    // point of the next read.
    EXPECT_EQ(newest, written[1].number);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].number, written[i].number);
        EXPECT_EQ(entries[i].time, written[i].time);
        EXPECT_EQ(entries[i].type, written[i].type);
        EXPECT_EQ(entries[i].flags, written[i].flags);
        EXPECT_EQ(entries[i].source, written[i].source);
        EXPECT_EQ(entries[i].text, written[i].text);
    }
    EXPECT_EQ(entries[0].text, QStringLiteral("первая\tс табуляцией\nи строкой"));

    // The starting number is exclusive: asking after the first record gives the second alone. The
    // vector held two entries before, so a read replaces its contents instead of adding to them.
    ASSERT_TRUE(control.Read(QStringLiteral("Application"), written[0].number, entries, newest));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, QStringLiteral("Другой"));
    // Nothing newer is still a success, with an empty list and the same newest number; false is
    // kept for a log that cannot be read, as with the missing ones.
    ASSERT_TRUE(control.Read(QStringLiteral("Application"), written[1].number, entries, newest));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(newest, written[1].number);
}

TEST_F(ProgramLog, OtherLogsLieBesideTheEventLogAndNoNameReachesOutOfItsFolder) {
    const QString folder = QFileInfo(tv::LogStore::DefaultPath()).path();
    // This name stands for the event log's own file, while other names become a file with the
    // ending .log in the same folder. Spaces inside a name and Cyrillic letters are kept.
    EXPECT_EQ(tv::LogStore::PathOfLog(QStringLiteral("Application")), tv::LogStore::DefaultPath());
    EXPECT_EQ(tv::LogStore::PathOfLog(QStringLiteral("System")), folder + QStringLiteral("/System.log"));
    EXPECT_EQ(tv::LogStore::PathOfLog(QStringLiteral("Журнал насосной")),
              folder + QStringLiteral("/Журнал насосной.log"));
    // Refused are the empty name, names with a slash or backslash, and names that start with a
    // space or a dot.
    for (const char* bad : {"", "../events", "/etc/passwd", "a/b", "a\\b", " System", ".hidden"})
        EXPECT_FALSE(tv::LogStore::PathOfLog(QString::fromUtf8(bad))) << bad;

    // SetUp removes just the event log, so a System log left by an earlier run would upset the
    // count of one below.
    QFile::remove(folder + QStringLiteral("/System.log"));
    tv::CDWindowslog control;
    ASSERT_TRUE(control.Create(nullptr, nullptr, 0));
    ASSERT_TRUE(tv::LogStore(folder + QStringLiteral("/System.log")).Append(1, 8, QStringLiteral("Ядро"), {}));
    std::vector<tv::CDWindowslog::Entry> entries;
    std::uint64_t newest = 0;
    ASSERT_TRUE(control.Read(QStringLiteral("System"), 0, entries, newest));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, QStringLiteral("Ядро"));
    // The two failures differ in kind: the first name is not allowed to hold a slash, the second
    // is well formed but has no file.
    EXPECT_FALSE(control.Read(QStringLiteral("../log/System"), 0, entries, newest));
    EXPECT_FALSE(control.Read(QStringLiteral("Nowhere"), 0, entries, newest));
}

}  // namespace
