// The placeholder rules shared by every report writer, and the names of report files.
#include "components/report/common/template_fill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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
    // A bare "&" that a value makes an escaped open marker, in a part that is not well formed.
    QString broken = "&amp;b/&&amp;a/&amp;";
    const std::vector<NamedValue> grows{{"a", "amp;"}, {"b", "X"}};
    FillFirstOfEach(broken, grows, XmlForm());
    EXPECT_EQ(broken, "X");
    // Random texts and values of the markers' pieces, bare "&" and pieces of references among them, in both forms.
    std::mt19937 random(20261231);
    const QStringList pieces{"&a/&",
                             "&b/&",
                             "&/&",
                             "&a//&",
                             "&",
                             "/&",
                             "/",
                             "a",
                             "b",
                             " ",
                             "<",
                             "&amp;",
                             "amp;",
                             "&am",
                             "p;",
                             "&amp;a/",
                             "&amp;b/&amp;",
                             "&lt;",
                             "&amp;a&amp;b/&amp;"};
    const auto make = [&](int count) {
        QString text;
        for (int i = std::uniform_int_distribution<int>(0, count)(random); i > 0; --i)
            text += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(random)];
        return text;
    };
    // A name with a bare "&" only in the text form: in XML it is left out of the fill (see the test below).
    const QStringList textNames{"a", "b", "", "a/", "amp;a", "a&b"}, xmlNames{"a", "b", "", "a/", "amp;a", "a&amp;b"};
    for (int round = 0; round < 40000; ++round) {
        const PlaceholderForm form = round % 2 ? XmlForm() : TextForm();
        const QStringList& names = round % 2 ? xmlNames : textNames;
        std::vector<NamedValue> entries;
        for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i)
            entries.push_back({names[std::uniform_int_distribution<int>(0, int(names.size()) - 1)(random)], make(3)});
        const QString in = make(12);
        QString text = in;
        FillFirstOfEach(text, entries, form);
        ASSERT_EQ(text, FirstOfEachAsWritten(in, entries, form)) << in.toStdString() << " round " << round;
    }
}

TEST(TemplateFill, AnXmlNameWithABareAmpersandIsLeftOut) {
    // Such a name cannot stand in well-formed XML, so the others are filled as the rule fills them; only a part
    // with a bare "&" shows that it is left out.
    std::vector<NamedValue> store{{"a", "1"}, {"B&C", "2"}};
    for (int n = 0; n < 50; ++n)
        store.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("%1").arg(n)});
    const QString wellFormed = "&amp;a/&amp; &amp;B&amp;C/&amp; &amp;v7/&amp;";
    QString text = wellFormed;
    FillFirstOfEach(text, store, XmlForm());
    EXPECT_EQ(text, FirstOfEachAsWritten(wellFormed, store, XmlForm()));
    EXPECT_EQ(text, "1 &amp;B&amp;C/&amp; 7");
    text = "&amp;B&C/&amp; &amp;a/&amp;";
    FillFirstOfEach(text, store, XmlForm());
    EXPECT_EQ(text, "&amp;B&C/&amp; 1");
}

// Filling every occurrence against its rule written out: for each entry in store order, every occurrence of its
// placeholder, each searched for after the value put in place of the one before.
QString EveryOccurrenceAsWritten(QString text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    for (const NamedValue& entry : store) {
        const QString placeholder = form.open + entry.name + form.close;
        for (qsizetype at = text.indexOf(placeholder); at >= 0; at = text.indexOf(placeholder, at + entry.value.size()))
            text.replace(at, placeholder.size(), entry.value);
    }
    return text;
}

TEST(TemplateFill, EveryOccurrenceAmongManyAmpersandsFillsAsTheRuleIsWritten) {
    // Texts of entities, stray "&" and placeholders that do not overlap, and values without markers: the shapes of
    // HTML and of a workbook's cells.
    std::mt19937 random(20261230);
    const auto pick = [&](const QStringList& from) {
        return from[std::uniform_int_distribution<int>(0, int(from.size()) - 1)(random)];
    };
    const QStringList textPieces{"&a/&", "&bb/&", "&nbsp;", "R&D", "&", " ", "<p>", "&amp;", "x"};
    const QStringList xmlPieces{"&amp;a/&amp;", "&amp;bb/&amp;", "&amp;nbsp;", "R&amp;D", "&amp;", "&lt;", "x"};
    const QStringList names{"a", "bb", "nbsp;", "c"};
    for (int round = 0; round < 20000; ++round) {
        const bool xml = round % 2;
        const PlaceholderForm form = xml ? XmlForm() : TextForm();
        // A store holds each name once.
        QStringList order = names;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<NamedValue> entries;
        for (int i = std::uniform_int_distribution<int>(1, int(order.size()))(random); i > 0; --i)
            entries.push_back({order[i - 1], pick({"1", "two", "", "<b>"})});
        QString in;
        for (int i = std::uniform_int_distribution<int>(0, 16)(random); i > 0; --i)
            in += pick(xml ? xmlPieces : textPieces);
        QString text = in;
        FillTemplate(text, entries, form);
        ASSERT_EQ(text, EveryOccurrenceAsWritten(in, entries, form)) << in.toStdString() << " round " << round;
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
