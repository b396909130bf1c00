// The placeholder rules shared by every report writer, and the names of report files.
#include "components/report/common/template_fill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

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

// The first-of-each fill of a document against its rule written out: for each entry in store order, the first
// occurrence of its placeholder in the text as it then stands is replaced by its value.
QString FirstOfEachAsWritten(QString text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    for (const NamedValue& entry : store) {
        const QString placeholder = form.open + entry.name + form.close;
        if (const qsizetype at = text.indexOf(placeholder); at >= 0) text.replace(at, placeholder.size(), entry.value);
    }
    return text;
}

TEST(TemplateFill, FirstOfEachFillsAsTheRuleIsWritten) {
    const std::vector<NamedValue> store{{"c", "&"}, {"a", "1"}, {"b", "[&a/&]"}, {"a", "2"}};
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&a/& &a/& &a/&", "1 2 &a/&"},  // each entry takes the first that stands
        {"&b/& &a/&", "[2] 1"},          // a value's placeholder filled by a later entry of that name
        {"&c/&a/&", "1"},                // the "&" put in makes a placeholder with the text after it
        {"&a/&b/& &b/&", "1b/& [2]"},    // overlapping placeholders: the one filled takes the shared "&"
        {"no placeholder", "no placeholder"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.in);
        FillFirstOfEach(text, store, TextForm());
        EXPECT_EQ(text, FirstOfEachAsWritten(QString::fromUtf8(c.in), store, TextForm())) << c.in;
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
    }
    // Random texts and values of the markers' pieces, in both forms.
    std::mt19937 random(20261231);
    const QStringList pieces{"&a/&", "&b/&", "&/&", "&a//&", "&", "/&", "/", "a", "b", " ", "<", "&amp;", "amp;"};
    const auto make = [&](int count) {
        QString text;
        for (int i = std::uniform_int_distribution<int>(0, count)(random); i > 0; --i)
            text += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(random)];
        return text;
    };
    const QStringList names{"a", "b", "", "a/", "amp;a"};
    for (int round = 0; round < 20000; ++round) {
        const PlaceholderForm form = round % 2 ? XmlForm() : TextForm();
        std::vector<NamedValue> entries;
        for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i)
            entries.push_back({names[std::uniform_int_distribution<int>(0, int(names.size()) - 1)(random)], make(3)});
        const QString in = make(12);
        QString text = in;
        FillFirstOfEach(text, entries, form);
        ASSERT_EQ(text, FirstOfEachAsWritten(in, entries, form)) << in.toStdString() << " round " << round;
    }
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
