// The programmable component's plain code: the default program, old headers, the name translations, the procedure
// list, script files, the snippet catalogue, the editor's scan and the type texts.
#include "components/scripts/JovScript/catalogue.h"
#include "components/scripts/JovScript/procedure_list.h"
#include "components/scripts/JovScript/script_program.h"
#include "components/scripts/JovScript/vbs_file.h"
#include "components/scripts/JovScript/vbs_words.h"
#include "components/scripts/common/var_type_name.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::scripts;

// Split keeps empty parts, so 27 entries with "end function" as the last also prove that the
// program ends without a line end; one more would give a 28th, empty entry.
TEST(ScriptProgram, TheDefaultProgramHasItsTwentySevenLines) {
    const QString text = DefaultProgram();
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 27);
    // Only '\n' separates the lines; with "\r\n" the split above would leave a '\r' at the end of
    // each entry.
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_EQ(lines[3], QStringLiteral("sub Initialization(param)"));
    // Blank lines are not all alike: this one holds a tab, while entry 21 is really empty.
    EXPECT_EQ(lines[5], QStringLiteral("\t"));
    EXPECT_EQ(lines[14], QStringLiteral("\tImax = UBound(arrVector)\t'максимальный индекс"));
    EXPECT_EQ(lines[18], QStringLiteral("\t\tmsgbox \"No array detected\""));
    EXPECT_EQ(lines[21], QString());
    EXPECT_EQ(lines[26], QStringLiteral("end function"));
}

TEST(ScriptProgram, OldStartHeadersBecomeTheOneArgumentForm) {
    // The spellings differ only in the blanks around the commas and inside the parentheses, and
    // all must give the same new header.
    for (const char* old :
         {"Initialization(MessageID, CallMessageName, param)", "Initialization(MessageID,CallMessageName,param)",
          "Initialization(MessageID, CallMessageName,param)", "Initialization(MessageID,CallMessageName, param)",
          "Initialization( MessageID,CallMessageName,param )"}) {
        // QString::arg fills both %1, so the header stands twice, once before "end sub" and once
        // after it; a replacement that stopped at the first match would fail here.
        const QString text = QStringLiteral("sub %1\nend sub\nsub %1\n").arg(QString::fromUtf8(old));
        EXPECT_EQ(UpgradeStartHeaders(text),
                  QStringLiteral("sub Initialization(param)\nend sub\nsub Initialization(param)\n"))
            << old;
    }
}

TEST(ScriptProgram, OnlyNamesAfterABlankOrTabAndBeforeADotAreTranslated) {
    // The blank in front becomes an underscore just like the inner one, so a caption is not
    // trimmed: " Насос 2" gives "_насос_2".
    EXPECT_EQ(LowerCaptionKey(QStringLiteral(" Насос 2")), QStringLiteral("_насос_2"));
    // The first name of a pair is the one written in the program, the second the one the engine
    // gets. A pair may map a name to itself, as "This" does.
    const std::vector<NamePair> pairs = {{QStringLiteral("насос_2"), QStringLiteral("nasos_2")},
                                         {QStringLiteral("This"), QStringLiteral("This")}};
    // Five uses of one name: after a blank and after a tab it is translated; at the start of a
    // line, after "(" and without a dot behind it, it stays as written.
    const QString written = QStringLiteral(
        "x = насос_2.Value\n\ty =\tнасос_2.Value\nнасос_2.Value = 1\nf(насос_2.A)\n"
        "z = насос_2\n");
    const QString engine = TranslateNames(written, pairs, true);
    EXPECT_EQ(engine, QStringLiteral("x = nasos_2.Value\n\ty =\tnasos_2.Value\nнасос_2.Value = 1\nf(насос_2.A)\n"
                                     "z = насос_2\n"));
    // With false the pairs are read from second to first. The three uses left alone on the way out
    // already have the written form, so the round trip gives back the same text.
    EXPECT_EQ(TranslateNames(engine, pairs, false), written);
}

TEST(ScriptProgram, NamesAreTranslatedInAnyCase) {
    const std::vector<NamePair> pairs = {{QStringLiteral("насос_2"), QStringLiteral("nasos_2")}};
    // The result takes the spelling of the pair, not that of the text. The case that the user
    // typed is therefore lost in a round trip: "Насос_2" goes out as "nasos_2" and comes back as
    // "насос_2".
    EXPECT_EQ(TranslateNames(QStringLiteral("x = Насос_2.Value + НАСОС_2.Value\n"), pairs, true),
              QStringLiteral("x = nasos_2.Value + nasos_2.Value\n"));
    EXPECT_EQ(TranslateNames(QStringLiteral("x = Nasos_2.Value\n"), pairs, false),
              QStringLiteral("x = насос_2.Value\n"));
}

// --- procedures ---

TEST(ProcedureList, SubsAndFunctionsSplitWithTheTextBeforeAndAfter) {
    // Text in front of a header belongs to the procedure that follows, so "' head" goes into A's
    // text; only what follows the last end goes to the tail.
    const QString program = QStringLiteral(
        "' head\nSub A(x)\n  y = 1\nEnd Sub\nFunction B()\n  B = 2\nEnd Function\n"
        "' tail\n");
    const ProcedureList list = SplitProcedures(program);
    ASSERT_EQ(list.procedures.size(), 2u);
    EXPECT_EQ(list.procedures[0].name, QStringLiteral("A"));
    EXPECT_EQ(list.procedures[0].text, QStringLiteral("' head\nSub A(x)\n  y = 1\nEnd Sub\n"));
    EXPECT_EQ(list.procedures[1].name, QStringLiteral("B"));
    EXPECT_EQ(list.procedures[1].text, QStringLiteral("Function B()\n  B = 2\nEnd Function\n"));
    // The tail stays, in the whole view and in the program put together.
    EXPECT_EQ(list.tail, QStringLiteral("' tail\n"));
    // Each procedure's text ends in its own line end here, so neither function adds a separator
    // and both return the program character for character.
    EXPECT_EQ(JoinProcedures(list), program);
    EXPECT_EQ(ShowAll(list), program);
}

TEST(ProcedureList, TheNearestEndWinsWhateverItsCaseAndAMissingEndTakesTheRest) {
    // A and B differ in the case of their end lines. If "end sub" were missed, B would run on into
    // C and only two procedures would come out.
    const ProcedureList list =
        SplitProcedures(QStringLiteral("Sub A()\nEnd Sub\nSub B()\nend sub\nSub C()\n  x = 1\n"));
    ASSERT_EQ(list.procedures.size(), 3u);
    EXPECT_EQ(list.procedures[0].text, QStringLiteral("Sub A()\nEnd Sub\n"));
    EXPECT_EQ(list.procedures[1].text, QStringLiteral("Sub B()\nend sub\n"));
    // C has no end line, so it takes everything up to the end of the text and leaves nothing for
    // the tail.
    EXPECT_EQ(list.procedures[2].text, QStringLiteral("Sub C()\n  x = 1\n"));
    EXPECT_TRUE(list.tail.isEmpty());
}

TEST(ProcedureList, AProgramWithoutProceduresIsAllTail) {
    // Code outside any procedure must survive a split and a join; with an empty procedure list the
    // tail is the only place that holds it.
    const ProcedureList list = SplitProcedures(QStringLiteral("x = 1\n"));
    EXPECT_TRUE(list.procedures.empty());
    EXPECT_EQ(JoinProcedures(list), QStringLiteral("x = 1\n"));
}

TEST(ProcedureList, ProceduresWithoutALineEndGetTheirSeparators) {
    ProcedureList list;
    // Each entry is a name and its text. These texts lack the final line end that SplitProcedures
    // leaves on whole lines, and the second has no header at all.
    list.procedures = {{QStringLiteral("A"), QStringLiteral("Sub A()\nEnd Sub")},
                       {QStringLiteral("B"), QStringLiteral("x")}};
    // ShowAll puts a line end and an empty line after such a text, JoinProcedures only the line
    // end. "x" thus becomes "x\n\n" in the view and "x\n" in the program.
    EXPECT_EQ(ShowAll(list), QStringLiteral("Sub A()\nEnd Sub\n\nx\n\n"));
    EXPECT_EQ(JoinProcedures(list), QStringLiteral("Sub A()\nEnd Sub\nx\n"));
    // The caption is read from the header in the text, so it follows a renamed procedure; text
    // without a header gives an empty caption.
    EXPECT_EQ(ProcedureCaption(QStringLiteral("Sub Renamed(a)\nEnd Sub")), QStringLiteral("Renamed"));
    EXPECT_EQ(ProcedureCaption(QStringLiteral("Function F()\nEnd Function")), QStringLiteral("F"));
    EXPECT_TRUE(ProcedureCaption(QStringLiteral("x = 1")).isEmpty());
}

// --- script files ---

TEST(VbsFile, TheLengthPrefixTakesOneOrThreeBytes) {
    // The bytes FF FE FF are followed by the count of characters, not of bytes, and then two bytes
    // for each character: 10 characters make 4 + 20 bytes.
    const QByteArray ten = EncodeVbs(QString(10, u'a'));
    ASSERT_EQ(ten.size(), 4 + 20);
    EXPECT_EQ(ten.left(4), QByteArray("\xFF\xFE\xFF\x0A", 4));
    // 300 does not fit into one byte, so FF stands in its place and the count follows as 16 bits,
    // low byte first: 0x012C is written 2C 01. The prefix grows to 6 bytes.
    const QByteArray long300 = EncodeVbs(QString(300, u'я'));
    ASSERT_EQ(long300.size(), 6 + 600);
    EXPECT_EQ(long300.left(6), QByteArray("\xFF\xFE\xFF\xFF\x2C\x01", 6));
    EXPECT_EQ(long300.mid(6, 2), QByteArray("\x4F\x04", 2));  // я is U+044F, little-endian
    EXPECT_EQ(DecodeVbs(long300), QString(300, u'я'));
    // 70000 is above 65535, so FF FF takes the place of the 16-bit count too and 32 bits follow:
    // 0x00011170 is written 70 11 01 00.
    const QString big(70000, u'x');
    const QByteArray b = EncodeVbs(big);
    EXPECT_EQ(b.mid(3, 7), QByteArray("\xFF\xFF\xFF\x70\x11\x01\x00", 7));
    EXPECT_EQ(DecodeVbs(b), big);
}

TEST(VbsFile, ShortFilesFailAndEightBitFilesReadInTheCodePage) {
    // The count still says six characters but the last has lost a byte. Such data and empty data
    // give no value at all, which differs from an empty program.
    EXPECT_FALSE(DecodeVbs(EncodeVbs(QStringLiteral("abcdef")).chopped(1)));
    EXPECT_FALSE(DecodeVbs(QByteArray()));
    // Without FF FE FF in front, the first byte is the count, here 3, and each byte after it is
    // one character.
    EXPECT_EQ(DecodeVbs(QByteArray("\x03\xC0\xE1\xE2", 4)), QStringLiteral("Абв"));
}

// --- catalogue ---

TEST(Catalogue, NeighboursGroupByTheProgIdsOfTheirGroups) {
    // The fields between the begin and end marks are read into c, b and a in that order: the
    // number, the name, and either ROOT for a group or a prog ID. The last record has no line end
    // and still counts.
    const QString text = QStringLiteral(
        "<begin><3><Логика><ROOT><end>\n<begin><4><Пустая><ROOT><end>\n"
        "<begin><3><И><JOV.LogicalAnd.1><end>\n<begin><x><Ничей><JOV.None.1><end>");
    const std::vector<CatalogueRecord> records = ParseCatalogue(text);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].a, QStringLiteral("ROOT"));
    EXPECT_EQ(records[0].b, QStringLiteral("Логика"));
    EXPECT_EQ(records[0].c, 3);
    EXPECT_EQ(records[3].c, 0);  // not a number
    // The number ties a component's record to its group: "и_1" has the prog ID of the record with
    // 3, and 3 is the number of "Логика". The neighbour with an empty prog ID lands in no group.
    const std::vector<Group> groups = GroupNeighbours(
        records, {{QStringLiteral("и_1"), QStringLiteral("JOV.LogicalAnd.1")}, {QStringLiteral("x"), QString()}});
    ASSERT_EQ(groups.size(), 1u);  // the group without a present neighbour is gone
    EXPECT_EQ(groups[0].name, QStringLiteral("Логика"));
    EXPECT_EQ(groups[0].members, QStringList{QStringLiteral("и_1")});
}

// --- the editor's scan ---

TEST(VbsWords, TokensTakeTheirStylesAndListedForms) {
    WordLists lists;
    lists.list3.Add(QStringLiteral(" NeighborCall "));
    // "x1" and "=" get no token, nor is the 1 in "x1" taken for a number. An unclosed string ends
    // with its line, and "rem" swallows the rest of its line, the apostrophe included.
    const QString text = QStringLiteral("dim x1 = 1.5e3 \"open\nneighborcall rem all 'x");
    const Scan scan = ScanText(text, lists);
    struct Want {
        const char* text;
        Style style;
        const char* listed;
    };
    // The listed form is the spelling from the word list without its surrounding blanks, whatever
    // case the text has; numbers and strings have none.
    const std::vector<Want> want = {{"dim", Style::Keyword, "Dim"},
                                    {"1.5e3", Style::Number, ""},
                                    {"\"open", Style::String, ""},
                                    {"neighborcall", Style::List3, "NeighborCall"},
                                    {"rem all 'x", Style::Comment, "Rem"}};
    // The sizes must match before the loop, which indexes the tokens by the positions of the
    // expected list.
    ASSERT_EQ(scan.tokens.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(text.mid(scan.tokens[i].start, scan.tokens[i].length), QString::fromUtf8(want[i].text)) << i;
        EXPECT_EQ(scan.tokens[i].style, want[i].style) << i;
        EXPECT_EQ(scan.tokens[i].listed, QString::fromUtf8(want[i].listed)) << i;
    }
    // The trailing gap is the text after the last token. "This" is a token only because the list
    // built here holds it, so the gap is just the dot.
    EXPECT_EQ(ScanText(QStringLiteral("x = This."),
                       [] {
                           WordLists l;
                           l.list3.Add(QStringLiteral(" This "));
                           return l;
                       }())
                  .trailingGap,
              QStringLiteral("."));
}

TEST(VarTypeName, TheTableAndItsFlags) {
    // 0x2000 is the array flag and has a text even with no element type. 0x4003 is the
    // by-reference flag with type 3 and has none; codes outside the table also give an empty text.
    EXPECT_EQ(VarTypeName(8), QStringLiteral("LPCOLESTR"));
    EXPECT_EQ(VarTypeName(71), QStringLiteral("VT_BLOB_OBJECT"));
    EXPECT_EQ(VarTypeName(0x2000), QStringLiteral("SAFEARRAY*"));
    EXPECT_EQ(VarTypeName(26), QStringLiteral("VARIANT(& or *)"));
    EXPECT_TRUE(VarTypeName(0x4003).isEmpty());
    EXPECT_TRUE(VarTypeName(1).isEmpty());
    EXPECT_TRUE(VarTypeName(15).isEmpty());
}

}  // namespace
