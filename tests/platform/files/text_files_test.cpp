// Text files read and written byte for byte.
#include "platform/files/text_files.h"

#include "tests/platform/files/scratch.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tv {
namespace {

using TextFiles = testing::InScratchFolder;
using testing::ReadBytes;
using testing::WriteBytes;

TEST_F(TextFiles, ReadTextFileUtf8DropsTheByteOrderMarkAndReadsCrLfAsLf) {
    // A carriage return goes only where a line feed follows at once: the lone one in a\rb stays,
    // and \r\r\n loses just its second. The UTF-16 case gives its length of 8, since a plain
    // literal would end at the first zero byte; after the mark FF FE, the bytes 1C 04 are U+041C,
    // low byte first.
    const std::pair<QByteArray, QString> cases[] = {
        {"\xEF\xBB\xBF\xD0\x9C\xD0\xB0\r\n1.5\t2\r\n", u"Ма\n1.5\t2\n"_qs},
        {"\xD0\x9C\xD0\xB0\r\n1.5\t2", u"Ма\n1.5\t2"_qs},
        {"a\rb\r\r\nc\n", "a\rb\r\nc\n"},
        {QByteArray("\xFF\xFE\x1C\x04\r\0\n\0", 8), u"М\n"_qs},
        {"", ""},
    };
    for (const auto& [bytes, expected] : cases) {
        WriteBytes(At("t.txt"), bytes);
        const auto text = ReadTextFileUtf8(At("t.txt"));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, expected) << bytes.toHex().toStdString();
    }
}

TEST_F(TextFiles, ReadTextFileUtf8FailsOnMissingFilesAndFolders) {
    // The folder is made by a relative name and then looked up through At, so the two agree only
    // while the scratch folder is the current one.
    ASSERT_TRUE(QDir().mkdir("folder"));
    EXPECT_FALSE(ReadTextFileUtf8(At("missing")).has_value());
    EXPECT_FALSE(ReadTextFileUtf8(At("folder")).has_value());
    EXPECT_FALSE(ReadTextFileUtf8("").has_value());
    // These two readers have no failure value: a missing file or a folder reads as empty text,
    // which a caller cannot tell from an empty file.
    EXPECT_EQ(ReadTextFileLines(At("missing"), -1), "");
    EXPECT_EQ(ReadTextFileAnsi(At("folder"), -1), "");
}

TEST_F(TextFiles, ALineLimitKeepsOneLineFewer) {
    QByteArray lines;
    for (int i = 0; i < 60000; ++i)
        lines += QByteArray::number(i) + "\r\n";
    WriteBytes(At("long.dtn"), lines);
    EXPECT_EQ(ReadTextFileLines(At("long.dtn"), 50000).count(u'\n'), 49999);
    EXPECT_TRUE(ReadTextFileLines(At("long.dtn"), 50000).endsWith(u"49998\n"));
    EXPECT_EQ(ReadTextFileLines(At("long.dtn"), -1).count(u'\n'), 60000);
    EXPECT_EQ(ReadTextFileLines(At("long.dtn"), 1), "");
    EXPECT_EQ(ReadTextFileAnsi(At("long.dtn"), 3), "0\n1\n");
}

// The limit counts pieces of at most 1999 characters, not whole lines. The 4000 letters split into
// 1999, 1999 and 2 with the line end, so a limit of 2 keeps one piece, 3 keeps 3998 letters, and 4
// reaches the end of the first line.
TEST_F(TextFiles, AnOverlongLineCountsAsSeveralPieces) {
    WriteBytes(At("wide.txt"), QByteArray(4000, 'x') + "\nnext\n");
    EXPECT_EQ(ReadTextFileLines(At("wide.txt"), 2), QString(1999, u'x'));
    EXPECT_EQ(ReadTextFileLines(At("wide.txt"), 4), QString(4000, u'x') + u'\n');
    EXPECT_EQ(ReadTextFileAnsi(At("wide.txt"), 3), QByteArray(3998, 'x'));
}

TEST_F(TextFiles, ReadTextFileAnsiKeepsTheBytes) {
    WriteBytes(At("p.anp"), "\xCA\xEE\xEC\r\nFRQ  1000\r\nFORMAT f2");
    EXPECT_EQ(ReadTextFileAnsi(At("p.anp"), -1), QByteArray("\xCA\xEE\xEC\nFRQ  1000\nFORMAT f2"));
    // A path with backslashes opens the same file, and the limit of 2 leaves its first line.
    EXPECT_EQ(ReadTextFileAnsi(QString(At("p.anp")).replace('/', '\\'), 2), QByteArray("\xCA\xEE\xEC\n"));
}

TEST(EncodeText, WritesTheMarkAndCrLfOnceEach) {
    // The text mixes both line ends on purpose. With CrLf the bare line feed gains a carriage
    // return and the existing pair is not doubled; with Lf the pair goes out as it stands.
    const QString text = u"Дата\n1.000000\t2.000000\r\n"_qs;
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8WithBom, LineEnds::CrLf),
              "\xEF\xBB\xBF\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0\r\n1.000000\t2.000000\r\n");
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, LineEnds::Lf), text.toUtf8());
    EXPECT_EQ(EncodeText(u"\nДа\n"_qs, TextEncoding::Cp1251, LineEnds::CrLf), "\r\n\xC4\xE0\r\n");
}

TEST_F(TextFiles, WrittenTextReadsBackAsItWas) {
    const QString text = u"Массив данных\n1.500000\t-2.000000\n"_qs;
    ASSERT_TRUE(WriteTextFile(At("r.dtu"), text));
    // Called without an encoding or line ends, WriteTextFile uses UTF-8 with the mark and CrLf.
    EXPECT_EQ(ReadBytes(At("r.dtu")), EncodeText(text, TextEncoding::Utf8WithBom, LineEnds::CrLf));
    EXPECT_EQ(ReadTextFileUtf8(At("r.dtu")), text);

    ASSERT_TRUE(WriteTextFile(At("r.anp"), text, TextEncoding::Cp1251));
    // The file holds CrLf, and the reader turns it into Lf, hence the comparison with the Lf
    // encoding.
    EXPECT_EQ(ReadTextFileAnsi(At("r.anp"), -1), EncodeText(text, TextEncoding::Cp1251, LineEnds::Lf));

    QString error;
    // Missing parent folders are not created; the write fails and fills in the error text.
    EXPECT_FALSE(WriteTextFile(At("no/such/folder/r.dtu"), text, TextEncoding::Utf8, LineEnds::Lf, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tv
