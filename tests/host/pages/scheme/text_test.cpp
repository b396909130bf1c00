// Word wrap of the scheme's labels.
#include "host/pages/scheme/scheme_text.h"

#include <gtest/gtest.h>

namespace tv::scheme {
namespace {

// Every character ten font units wide.
class FixedMetrics : public TextMetrics {
public:
    float Width(QStringView text) const override { return 10.0f * static_cast<float>(text.size()); }
    float Descent() const override { return -5; }
    float Ascent() const override { return 15; }
};

QStringList Lines(const TextLayout& layout) {
    QStringList out;
    for (const TextLine& l : layout.lines)
        out << layout.text.mid(l.start, l.length);
    return out;
}

TEST(TextLayoutTest, BreaksAtTheLastSpaceBeforeTheOverflowAndKeepsTheSpace) {
    const FixedMetrics m;
    EXPECT_EQ(Lines(LayOutText("aaa bbb ccc", 1, 55, m)), QStringList({"aaa", " bbb", " ccc"}));
    // The width is tested after the space is recorded, so a line may reach up to the space that ends it.
    EXPECT_EQ(Lines(LayOutText("aaa bbb ccc", 1, 65, m)), QStringList({"aaa bbb", " ccc"}));
    EXPECT_EQ(Lines(LayOutText("aaa bbb ccc", 0.5f, 35, m)), QStringList({"aaa bbb", " ccc"}));  // widths scale
    EXPECT_EQ(Lines(LayOutText("aa bb cc dd", 1, 25, m)), QStringList({"aa", " bb", " cc", " dd"}));
    EXPECT_EQ(Lines(LayOutText("short", 1, 1000, m)), QStringList({"short"}));
}

TEST(TextLayoutTest, AWordWithoutSpacesStaysOnOneLine) {
    const FixedMetrics m;
    EXPECT_EQ(Lines(LayOutText("Цифровойиндикатор", 1, 30, m)), QStringList({"Цифровойиндикатор"}));
    EXPECT_TRUE(LayOutText("", 1, 30, m).lines.empty());
}

TEST(TextLayoutTest, LongCaptionsAreCutAndLinesCentreOnTheAnchor) {
    const FixedMetrics m;
    const TextLayout cut = LayOutText(QString(300, u'x'), 1, 1e6f, m);
    EXPECT_EQ(cut.text.size(), kMaxLabelLength);
    EXPECT_FLOAT_EQ(cut.lines[0].width, 2550);
    EXPECT_FLOAT_EQ(cut.lineHeight, 23);
    const TextLayout two = LayOutText("aaa bbb", 1, 35, m);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_FLOAT_EQ(two.Baseline(0), 0);
    EXPECT_FLOAT_EQ(two.Baseline(1), -23);
}

}  // namespace
}  // namespace tv::scheme
