// The log control through its client and the program's log operation: a written notice becomes a record of the
// user's event log, and without the control's window nothing is written.
#include "suite/clients/program_log.h"
#include "suite/log/log_store.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

namespace log = tv::logrecord;

class ProgramLog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tv::LogStore::DefaultPath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
        QFile::remove(tv::LogStore::DefaultPath());
    }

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
    ASSERT_EQ(records.size(), 2u);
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
    tv::WriteLog(control, log::kFailure, log::kFailureFlags, QStringLiteral("никто не услышит"));
    control.Write(log::kFailure, log::kFailureFlags, QStringLiteral("и это тоже"));
    EXPECT_FALSE(QFile::exists(tv::LogStore::DefaultPath()));

    ASSERT_TRUE(control.Create(nullptr, nullptr, 0));
    tv::WriteLog(control, log::kProgress, log::kProgressFlags, QStringLiteral("услышит"));
    control.Destroy();
    tv::WriteLog(control, log::kFailure, log::kFailureFlags, QStringLiteral("уже нет"));

    const std::vector<tv::LogRecord> records = Written();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, QStringLiteral("услышит"));
}

}  // namespace
