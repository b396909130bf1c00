// The placeholder rules shared by every report writer, and the names of report files.
#include "components/report/common/template_fill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>

namespace jov::report {
namespace {

TEST(TemplateFill, EveryOccurrenceInStoreOrder) {
    QString text = "A=&a/& B=&b/& A=&a/&";
    EXPECT_TRUE(FillTemplate(text, {{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(text, "A=1 B=2 A=1");
    // An earlier value may carry a later entry's placeholder; names are matched exactly.
    text = "&x/& &A/&";
    EXPECT_TRUE(FillTemplate(text, {{"x", "[&y/&]"}, {"y", "Y"}}));
    EXPECT_EQ(text, "[Y] &A/&");
}

TEST(TemplateFill, AValueHoldingItsOwnPlaceholderIsInsertedOnce) {
    QString text = "1 &v/& 2 &v/&";
    EXPECT_EQ(FillAll(text, Placeholder("v"), "<&v/&>"), 2);
    EXPECT_EQ(text, "1 <&v/&> 2 <&v/&>");
    // Only a placeholder made wholly of what the values put in is passed over: one that a value forms with the
    // text after it or before it is filled, and so is one whose value runs on into the text.
    const struct {
        const char* in;
        const char* name;
        const char* value;
        int count;
        const char* out;
    } cases[] = {
        {"&v/&/&", "v", "&v", 2, "&v"},
        {"&&v/&v/&", "v", "", 2, ""},
        {"&ab/&&b", "ab", "&ab/", 2, "&ab/b"},
        // Two copies of the value form the placeholder across them: wholly put in, so passed over, and the fill ends.
        {"&b/&b/&", "b", "&b/&", 2, "&b/&b/&"},
    };
    for (const auto& c : cases) {
        text = QString::fromUtf8(c.in);
        EXPECT_EQ(FillAll(text, Placeholder(c.name), c.value), c.count) << c.in;
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
        QString again = QString::fromUtf8(c.in);
        EXPECT_TRUE(FillTemplate(again, {{c.name, c.value}})) << c.in;
        EXPECT_EQ(again, QString::fromUtf8(c.out)) << c.in;
    }
    // Held to a limit in UTF-8: each "é" is two bytes, and a value holding its placeholder twice is put in once for
    // each found, so "&v/&" three times with it comes to 3 * 10 bytes.
    const QString thrice = "&v/&&v/&&v/&";
    for (const qsizetype limit : {29, 30}) {
        text = thrice;
        EXPECT_EQ(FillAll(text, Placeholder("v"), u"é&v/&&v/&"_qs, limit), limit < 30 ? -1 : 3) << limit;
        EXPECT_EQ(text, limit < 30 ? thrice : u"é&v/&&v/&"_qs.repeated(3)) << limit;
    }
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
        EXPECT_TRUE(FillFirstOfEach(text, store, TextForm()));
        EXPECT_EQ(text, FirstOfEachAsWritten(QString::fromUtf8(c.in), store, TextForm())) << c.in;
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
    }
    // A bare "&" that a value makes an escaped open marker, in a part that is not well formed.
    QString broken = "&amp;b/&&amp;a/&amp;";
    const std::vector<NamedValue> grows{{"a", "amp;"}, {"b", "X"}};
    EXPECT_TRUE(FillFirstOfEach(broken, grows, XmlForm()));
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
        ASSERT_TRUE(FillFirstOfEach(text, entries, form));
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
    EXPECT_TRUE(FillFirstOfEach(text, store, XmlForm()));
    EXPECT_EQ(text, FirstOfEachAsWritten(wellFormed, store, XmlForm()));
    EXPECT_EQ(text, "1 &amp;B&amp;C/&amp; 7");
    text = "&amp;B&C/&amp; &amp;a/&amp;";
    EXPECT_TRUE(FillFirstOfEach(text, store, XmlForm()));
    EXPECT_EQ(text, "&amp;B&C/&amp; 1");
}

// Filling every occurrence against its rule written out: for each entry in store order, the first occurrence of its
// placeholder from the start of the text is replaced by its value, again and again. One made wholly of characters
// that the entry's values put in is passed over, so that the fill ends.
QString EveryOccurrenceAsWritten(QString text, const std::vector<NamedValue>& store, const PlaceholderForm& form) {
    for (const NamedValue& entry : store) {
        const QString placeholder = form.open + entry.name + form.close;
        std::vector<bool> put(std::size_t(text.size()), false);
        for (qsizetype at = text.indexOf(placeholder); at >= 0; at = text.indexOf(placeholder, at + 1)) {
            if (std::all_of(put.begin() + at, put.begin() + at + placeholder.size(), [](bool p) { return p; }))
                continue;
            text.replace(at, placeholder.size(), entry.value);
            put.erase(put.begin() + at, put.begin() + at + placeholder.size());
            put.insert(put.begin() + at, std::size_t(entry.value.size()), true);
            at = -1;
        }
    }
    return text;
}

TEST(TemplateFill, EveryOccurrenceFillsAsTheRuleIsWritten) {
    const struct {
        std::vector<NamedValue> store;
        const char* in;
        const char* out;
    } cases[] = {
        // Overlapping placeholders: the store's order decides, not the text's.
        {{{"b", "X"}, {"a", "Y"}, {"a&b", "Z"}, {"x", ""}}, "&a/&b/&", "&a/X"},
        {{{"b", "X"}, {"a", "Y"}, {"a&b", "Z"}, {"x", ""}}, "&a&b/&", "&aX"},
        {{{"b", "X"}, {"a", "Y"}, {"a&b", "Z"}, {"x", ""}}, "&a&b/& &a&c/&", "&aX &a&c/&"},
        // A fill forms a placeholder with the text before it, or a value with the text after it.
        {{{"b", "X"}, {"a", "Y"}, {"a&b", "Z"}, {"x", ""}}, "&&x/&x/&", ""},
        {{{"a", "&b"}, {"b", "X"}}, "&a/&/&", "X"},
        // A placeholder of an earlier entry that a later value brings stays.
        {{{"a", "1"}, {"b", "&a/&"}}, "&b/& &a/&", "&a/& 1"},
        {{{"a", "1"}}, "R&D &nbsp; &a/&", "R&D &nbsp; 1"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.in);
        EXPECT_TRUE(FillTemplate(text, c.store));
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(text, EveryOccurrenceAsWritten(QString::fromUtf8(c.in), c.store, TextForm())) << c.in;
    }
    // Random texts, overlapping names and values of the markers' pieces, in both forms; a prepared fill used again
    // and again as for the cells of a workbook.
    std::mt19937 random(20261229);
    const QStringList pieces{"&a/&",   "&b/&",  "&x/&", "&",       "/&",           "/",      "a",    "b", "x", " ",
                             "&a&b/&", "&amp;", "amp;", "&amp;a/", "&amp;b/&amp;", "/&amp;", "&lt;", "\n"};
    const auto pick = [&](const QStringList& from) {
        return from[std::uniform_int_distribution<int>(0, int(from.size()) - 1)(random)];
    };
    const auto make = [&](int count) {
        QString text;
        for (int i = std::uniform_int_distribution<int>(0, count)(random); i > 0; --i)
            text += pick(pieces);
        return text;
    };
    const QStringList textNames{"a", "b", "x", "", "a/", "a&b"}, xmlNames{"a", "b", "x", "a/", "a&amp;b", "a&b"};
    for (int round = 0; round < 4000; ++round) {
        const PlaceholderForm form = round % 2 ? XmlForm() : TextForm();
        std::vector<NamedValue> entries;
        for (int i = std::uniform_int_distribution<int>(1, 5)(random); i > 0; --i)
            entries.push_back({pick(round % 2 ? xmlNames : textNames), make(3)});
        PreparedFill fill(entries, form);
        for (int text = 0; text < 10; ++text) {
            const QString in = make(10);
            QString out = in;
            ASSERT_TRUE(fill.Fill(out));
            ASSERT_EQ(out, EveryOccurrenceAsWritten(in, entries, form)) << in.toStdString() << " round " << round;
        }
    }
}

TEST(TemplateFill, ChainedValuesAreFilledWithoutRecursion) {
    // Each value holds the next one's placeholder: deeper than any stack would take.
    constexpr int kChain = 60000;
    for (const PlaceholderForm& form : {TextForm(), XmlForm()}) {
        std::vector<NamedValue> store;
        for (int n = 0; n < kChain; ++n)
            store.push_back({QStringLiteral("v%1").arg(n), Placeholder(QStringLiteral("v%1").arg(n + 1), form)});
        store.push_back({QStringLiteral("v%1").arg(kChain), QStringLiteral("end")});
        const QString in = QStringLiteral("<%1|%1>").arg(Placeholder("v0", form));
        QString every = in, first = in;
        EXPECT_TRUE(FillTemplate(every, store, form));
        EXPECT_EQ(every, "<end|end>");
        EXPECT_TRUE(FillFirstOfEach(first, store, form));
        EXPECT_EQ(first, QStringLiteral("<end|%1>").arg(Placeholder("v0", form)));
    }
}

// The most memory the process has held so far, in KiB.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(TemplateFill, ChainedValuesInALongDocumentKeepToItsMemory) {
    // One placeholder before 341 KB of body, and 4,000 values each holding the next one's placeholder: each value
    // takes the rest of the body in turn, which must not be copied for each.
    const QString rest = QStringLiteral("<w:p><w:r><w:t>Строка</w:t></w:r></w:p>").repeated(341 * 1024 / 40);
    QString body = "<w:t>&amp;v0/&amp;</w:t>" + rest;
    std::vector<NamedValue> store;
    for (int n = 0; n < 4000; ++n)
        store.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&amp;v%1/&amp;").arg(n + 1)});
    store.push_back({"v4000", "end"});
    const long before = PeakKiB();
    EXPECT_TRUE(FillFirstOfEach(body, store, XmlForm()));
    EXPECT_EQ(body, "<w:t>end</w:t>" + rest);
    EXPECT_LT(PeakKiB() - before, 64 * 1024);
}

TEST(TemplateFill, AFillThatOutgrowsTheLimitIsRefused) {
    // Each value doubles the next placeholder: 40 of them would make a text of 2^40 values.
    std::vector<NamedValue> doubling;
    for (int n = 0; n < 40; ++n) {
        const QString next = QStringLiteral("&v%1/&").arg(n + 1);
        doubling.push_back({QStringLiteral("v%1").arg(n), next + next});
    }
    const QString in = "report: &v0/&";
    QString text = in;
    EXPECT_FALSE(FillTemplate(text, doubling));
    EXPECT_EQ(text, in);
    // The limit counts the text in UTF-8: two values of 10,000 "Ж" come to 40,001 bytes.
    const std::vector<NamedValue> store{{"a", QString(10000, u'Ж')}};
    text = "&a/& &a/&";
    EXPECT_FALSE(FillTemplate(text, store, TextForm(), 40000));
    EXPECT_EQ(text, "&a/& &a/&");
    EXPECT_TRUE(FillTemplate(text, store, TextForm(), 50000));
    EXPECT_EQ(text.size(), 20001);
    text = "&amp;a/&amp; &amp;a/&amp;";
    EXPECT_FALSE(FillFirstOfEach(text, store, XmlForm(), 20000));
    EXPECT_EQ(text, "&amp;a/&amp; &amp;a/&amp;");
    // A template that is already past it.
    text = QString(50001, u'x');
    EXPECT_FALSE(FillTemplate(text, store, TextForm(), 50000));
    // A text of 12.6 MB of 2.1 million "&" that begin no placeholder, and one that does, holds far less than the
    // limit and is filled.
    const QString spaces = u"&nbsp;"_qs.repeated(2100000);
    text = spaces + "&a/&";
    EXPECT_TRUE(FillTemplate(text, {{"a", "1"}}));
    EXPECT_EQ(text.size(), spaces.size() + 1);
    EXPECT_TRUE(text.endsWith(u"&nbsp;1"));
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
    // Neither U+FFFE nor U+FFFF, nor a lone half of a surrogate pair; a whole pair and U+FFFD stay.
    const QString odd = u"e\uFFFEf\uFFFFg"_qs + QChar(0xD800) + u'h' + QChar(0xDC00) + u'i' + QChar(0xDBFF) +
                        QChar(0xDFFF) + QChar(0xDC00) + QChar(0xD800) + QChar(0xFFFD);
    EXPECT_EQ(EscapeXml(odd), u"efghi"_qs + QChar(0xDBFF) + QChar(0xDFFF) + QChar(0xFFFD));
    EXPECT_EQ(EscapeXml(u"t\tl\nr\r <&>"_qs), "t\tl\nr\r &lt;&amp;&gt;");
    EXPECT_EQ(EscapeXml(u"Pump \"A\" 'B'"_qs), "Pump &quot;A&quot; &apos;B&apos;");
}

}  // namespace
}  // namespace jov::report
