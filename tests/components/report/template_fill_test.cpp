// The placeholder rules shared by every report writer, and the names of report files.
#include "components/report/common/template_fill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace jov::report {
namespace {

TEST(TemplateFill, EveryOccurrenceInStoreOrder) {
    QString text = "A=&a/& B=&b/& A=&a/&";
    FillTemplate(text, {{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(text, "A=1 B=2 A=1");
    // An earlier value may carry a later entry's placeholder; names are matched exactly.
    text = "&x/& &A/&";
    FillTemplate(text, {{"x", "[&y/&]"}, {"y", "Y"}});
    EXPECT_EQ(text, "[Y] &A/&");
}

TEST(TemplateFill, AValueHoldingItsOwnPlaceholderIsInsertedOnce) {
    QString text = "1 &v/& 2 &v/&";
    EXPECT_EQ(FillAll(text, Placeholder("v"), "<&v/&>"), 2);
    EXPECT_EQ(text, "1 <&v/&> 2 <&v/&>");
    QString first = "&v/& &v/&";
    EXPECT_TRUE(FillFirst(first, Placeholder("v"), "&v/&!"));
    EXPECT_EQ(first, "&v/&! &v/&");
}

TEST(TemplateFill, LeftoversBecomeADashEachOnItsOwn) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"x &zz/& y", "x - y"},      {"Tom & Jerry &zz/&", "Tom & Jerry -"},  // a stray "&" keeps what follows it
        {"R&D 5", "R&D 5"},          {"&a/& and &b/&", "- and -"},
        {"a & b\n&c/&", "a & b\n-"},  // no placeholder spans a line end
        {"&a\nb/& c", "&a\nb/& c"},  {"/& &", "/& &"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.in);
        ReplaceLeftovers(text);
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(TemplateFill, XmlLeftoversStayWithinOneTextNode) {
    QString text = "<t>R&amp;D &amp;zz/&amp;</t><t>&amp;a</t><t>b/&amp;</t>";
    ReplaceLeftovers(text, XmlForm());
    EXPECT_EQ(text, "<t>R&amp;D -</t><t>&amp;a</t><t>b/&amp;</t>");
}

TEST(TemplateFill, ExtensionsLookAtTheFileNameOnly) {
    EXPECT_EQ(WithDefaultExtension("/r/day", ".txt"), "/r/day.txt");
    EXPECT_EQ(WithDefaultExtension("/r.old/day", ".txt"), "/r.old/day.txt");
    EXPECT_EQ(WithDefaultExtension("/r/day.log", ".txt"), "/r/day.log");

    QTemporaryDir dir;
    const QString folder = dir.filePath("r.old");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/day(2).txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(MakeUniqueReportName(folder + "/day.txt"), folder + "/day(3).txt");
    EXPECT_EQ(MakeUniqueReportName(folder + "/day"), folder + "/day(2)");
    // A name that a report asked for already holds is taken as well.
    EXPECT_EQ(MakeUniqueReportName(folder + "/day.txt", {folder + "/day(3).txt"}), folder + "/day(4).txt");
}

TEST(TemplateFill, XmlValuesKeepNoCharacterThatXmlCannotCarry) {
    EXPECT_EQ(EscapeXml(u"a\u0001b\u001Fc\u000Bd\u0000"_qs), "abcd");
    EXPECT_EQ(EscapeXml(u"t\tl\nr\r <&>"_qs), "t\tl\nr\r &lt;&amp;&gt;");
    EXPECT_EQ(EscapeXml(u"Pump \"A\" 'B'"_qs), "Pump &quot;A&quot; &apos;B&apos;");
}

}  // namespace
}  // namespace jov::report
