// Code page 1251 both ways.
#include "platform/files/cp1251.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Each case decodes a single byte, so a wrong table entry shows up under its own number.
TEST(Cp1251, DecodesTheCyrillicBlockAndTheSymbolRow) {
    // 0x98 has no character in code page 1251, yet it has to decode to U+0098 and not to a
    // replacement mark; otherwise the round trip below couldn't get the byte back.
    const std::pair<unsigned char, char16_t> cases[] = {
        {0x41, u'A'}, {0xC0, u'А'}, {0xDF, u'Я'}, {0xE0, u'а'}, {0xFF, u'я'},   {0xA8, u'Ё'},
        {0xB8, u'ё'}, {0xB9, u'№'}, {0x88, u'€'}, {0x96, u'–'}, {0xA0, 0x00A0}, {0x98, 0x0098},
        {0xA5, u'Ґ'}, {0xB4, u'ґ'}, {0xB2, u'І'}, {0xB3, u'і'}, {0x85, u'…'},   {0x00, 0x0000},
    };
    for (const auto& [byte, expected] : cases) {
        // The view carries its length, so the 0x00 case is one byte of text and not an empty
        // string.
        const char b = char(byte);
        EXPECT_EQ(DecodeCp1251(QByteArrayView(&b, 1)), QString(QChar(expected))) << int(byte);
    }
}

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = DecodeCp1251(all);
    // One UTF-16 unit per byte, the zero byte included.
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1251(text), all);
}

TEST(Cp1251, WritesAQuestionMarkForWhatItLacks) {
    EXPECT_EQ(EncodeCp1251(u"Дата"), QByteArray("\xC4\xE0\xF2\xE0"));
    EXPECT_EQ(EncodeCp1251(u"aĀb"), QByteArray("a?b"));
    // The four UTF-8 bytes become a surrogate pair, two units in the QString, but one character
    // and so one question mark. A lone surrogate, as in the next case, gives one as well.
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    EXPECT_EQ(EncodeCp1251(QString(QChar(0xD800))), QByteArray("?"));
}

}  // namespace
}  // namespace tv
