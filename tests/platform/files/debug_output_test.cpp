// The debug output: its lines in the user's data folder, each after its time, and a file grown too big moved aside.
#include "platform/files/debug_output.h"

#include "platform/files/settings.h"
#include "tests/platform/files/scratch.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(DebugOutput, KeepsItsLinesInTheUsersDataFolderAndMovesABigFileAside) {
    const QString path = DebugOutputPath();
    EXPECT_EQ(path, UserDataFolder() + QStringLiteral("/log/debug.log"));
    const QString aside = path + QStringLiteral(".1");
    QFile::remove(path);
    QFile::remove(aside);

    DebugOutput(QStringLiteral("LDS - Hdr =  1: time = 12.5: GlobalFunctionCalc. New thresholds"));
    DebugOutput(QStringLiteral("вторая строка"));
    const QString text = QString::fromUtf8(testing::ReadBytes(path));
    static const QRegularExpression lines(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} LDS - Hdr =  1: time = 12\\.5: GlobalFunctionCalc\\. "
        "New thresholds\\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} вторая строка\\n$"));
    EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();

    // Lines of a quarter of the bound: the fourth no longer fits, so the three before it go aside.
    const QString quarter(int(kDebugOutputBytes / 4), u'x');
    for (int i = 0; i < 4; ++i)
        DebugOutput(QString::number(i) + quarter);
    EXPECT_TRUE(testing::ReadBytes(aside).contains("вторая строка"));
    EXPECT_TRUE(testing::ReadBytes(aside).contains(" 2xxx"));
    const QByteArray now = testing::ReadBytes(path);
    EXPECT_TRUE(now.contains(" 3xxx"));
    EXPECT_FALSE(now.contains(" 2xxx"));
    EXPECT_LE(QFileInfo(path).size(), kDebugOutputBytes);
    QFile::remove(path);
    QFile::remove(aside);
}

}  // namespace
}  // namespace tv
