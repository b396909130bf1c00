// The synchronous generator's table and its settings line: the line a new component keeps, a round trip of every
// field, and what the reader makes of damaged or foreign lines.
#include "components/network/JOVSynchroGenerator/generator_table.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using namespace jov::network::synchro;

// A line of a new slot, field by field as the writer's format gives it.
const QString kDefaultLine = QStringLiteral(
    "0\t0\t1.000000\t0.000000\t0.000000\t1.000000\t0.000000\t0.500000\t0.000000\t1.000000\t0.000000\t0.000000\t"
    "0.000000\t\t0\t1.000000\t10.000000\t1.000000\t19.930000\t10.000000\t0\t1.000000\t0.000000\t100.000000\t"
    "10.000000\t1\t0.000000\t0.000000\n");

// Splitting text that ends in a line break leaves one empty piece after it. takeLast removes that
// piece, so the list size equals the number of lines. If the last line were unclosed, its text
// would come off here instead and fail the check.
QStringList Lines(const QString& text) {
    QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.takeLast(), QString());  // every line is closed
    return lines;
}

// A table in which every field of every slot differs from the defaults and from the other slots. All values are
// exact in binary, so six decimals carry them unchanged.
GeneratorTable Distinct() {
    GeneratorTable t;
    t.count = 7;
    t.frequency = 12.5f;
    for (int i = 0; i < kSlotCount; ++i) {
        // The quarter keeps the numbers fractional yet exact. In slot 3, f is 3.25, so the sine
        // becomes 3.25, -3.25 and 93.25, and a line read into a neighbouring slot shows up.
        const float f = static_cast<float>(i) + 0.25f;
        // Channels run against the slot index: slot 3 holds 16, so a reader that took the index
        // for the channel would fail.
        t.channel[i] = 19 - i;
        // Kinds wrap round to stay within the list of five, so slot 7 has kind 2.
        t.kind[i] = i % kKindCount;
        t.sinus[i] = {f, -f, 90 + f};
        t.pulse[i] = {f + 1, f - 30, 0.125f, 180 + f};
        t.logFreqMod[i] = {f + 2, f + 3, 1000 + f, 30 + f, 2.5f + f, i % 2 == 1};
        // The comma and the Cyrillic letters in the name have to survive the round trip unchanged.
        // The name is set first here, but the written line has it after the four numbers and
        // before the cycle flag.
        t.file[i] = {QStringLiteral("/данные/сигнал,%1.ana").arg(i), 0.5f + f, i % 3 == 0, f + 4, -f, 60 + f};
        t.radioPulse[i] = {f + 5, 500 + f, 5 + f, -0.5f - f, i + 2, f + 6, 270 + f};
    }
    return t;
}

// Compares what the settings line carries; count and frequency are left to the caller. Members are
// listed by hand, so a new settings field goes unchecked until it is added here.
void ExpectSlotsEqual(const GeneratorTable& a, const GeneratorTable& b) {
    for (int i = 0; i < kSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.channel[i], b.channel[i]);
        EXPECT_EQ(a.kind[i], b.kind[i]);
        // The bindings take the sine's members in declaration order, while the other side names
        // them. A fourth member would stop this line from compiling.
        const auto& [sl, so, sp] = a.sinus[i];
        EXPECT_EQ(std::tie(sl, so, sp), std::tie(b.sinus[i].level, b.sinus[i].offset, b.sinus[i].phase));
        const auto& p = a.pulse[i];
        const auto& q = b.pulse[i];
        EXPECT_EQ(std::tie(p.amplitude, p.offset, p.duty, p.phase), std::tie(q.amplitude, q.offset, q.duty, q.phase));
        const auto& w = a.logFreqMod[i];
        const auto& x = b.logFreqMod[i];
        EXPECT_EQ(std::tie(w.level, w.startFrequency, w.endFrequency, w.duration, w.speed, w.inversion),
                  std::tie(x.level, x.startFrequency, x.endFrequency, x.duration, x.speed, x.inversion));
        const auto& f = a.file[i];
        const auto& g = b.file[i];
        EXPECT_EQ(std::tie(f.fileName, f.coefficient, f.cycle, f.delay, f.compression, f.startTime),
                  std::tie(g.fileName, g.coefficient, g.cycle, g.delay, g.compression, g.startTime));
        const auto& r = a.radioPulse[i];
        const auto& s = b.radioPulse[i];
        EXPECT_EQ(std::tie(r.level, r.fillFrequency, r.repetitionFrequency, r.offset, r.periods, r.additionalLevel,
                           r.additionalPhase),
                  std::tie(s.level, s.fillFrequency, s.repetitionFrequency, s.offset, s.periods, s.additionalLevel,
                           s.additionalPhase));
    }
}

TEST(SynchroGeneratorTable, NewTableWritesTwentyDefaultLines) {
    const GeneratorTable table;
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.frequency, 1.0f);
    // Every slot gets a line although count is 1: the number of lines does not follow count.
    const QStringList lines = Lines(WriteSettingsLine(table));
    ASSERT_EQ(lines.size(), kSlotCount);
    for (const QString& line : lines)
        EXPECT_EQ(line + u'\n', kDefaultLine);
}

TEST(SynchroGeneratorTable, LineKeepsTheFieldOrderAndEveryFieldRoundTrips) {
    const GeneratorTable source = Distinct();
    const QString text = WriteSettingsLine(source);
    const QStringList lines = Lines(text);
    ASSERT_EQ(lines.size(), kSlotCount);
    // Slot 3 field by field: the file name after the file's numbers, the sweep's level after its frequencies and its
    // speed before its duration, the radio pulse's offset before its frequencies.
    EXPECT_EQ(
        lines[3].split(u'\t'),
        QStringList(
            {"16",       "3",          "3.250000",    "-3.250000", "93.250000", "4.250000",  "-26.750000",
             "0.125000", "183.250000", "3.750000",    "7.250000",  "-3.250000", "63.250000", "/данные/сигнал,3.ana",
             "1",        "6.250000",   "1003.250000", "5.250000",  "5.750000",  "33.250000", "1",
             "8.250000", "-3.750000",  "503.250000",  "8.250000",  "5",         "9.250000",  "273.250000"}));

    // The reader starts from a table of defaults, so a decimal field it skipped would keep its
    // default value and differ from the source.
    GeneratorTable read;
    ReadSettingsLine(text, read);
    ExpectSlotsEqual(read, source);
    // Count and frequency do not travel in the line.
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(read.frequency, 1.0f);

    GeneratorTable copy;
    // Unlike the settings line, Assign carries count and frequency too, so both are compared
    // besides the slots.
    copy.Assign(source);
    EXPECT_EQ(copy.count, 7);
    EXPECT_EQ(copy.frequency, 12.5f);
    ExpectSlotsEqual(copy, source);
}

TEST(SynchroGeneratorTable, DecimalCommasAreReadInNumbersOnly) {
    GeneratorTable table;
    QString line = kDefaultLine;
    // QString::replace changes every match, so the pattern spans four fields to hit the sine level
    // and offset alone. The file coefficient is also 1.000000, but three zeros follow it, so it
    // does not match.
    line.replace(QStringLiteral("\t1.000000\t0.000000\t0.000000\t1.000000"),
                 QStringLiteral("\t1,5\t-0,25\t0.000000\t1.000000"));
    // The two tabs in a row enclose the empty file name. The new text fills in the name and gives
    // the sweep's end frequency a decimal comma.
    line.replace(QStringLiteral("\t\t0\t1.000000\t10.000000"), QStringLiteral("\t/a,b/c,1.ana\t0\t1.000000\t10,75"));
    ReadSettingsLine(line, table);
    EXPECT_EQ(table.sinus[0].level, 1.5f);
    EXPECT_EQ(table.sinus[0].offset, -0.25f);
    EXPECT_EQ(table.logFreqMod[0].endFrequency, 10.75f);
    EXPECT_EQ(table.file[0].fileName, QStringLiteral("/a,b/c,1.ana"));
}

TEST(SynchroGeneratorTable, TabsAndLineBreaksInAFileNameAreWrittenAsBlanks) {
    GeneratorTable table;
    // Each of these characters would break the format if written as it stands: the tab would start
    // a new field, and the line feed a new line.
    table.file[0].fileName = QStringLiteral("/tmp/a\tb\nc\rd.ana");
    table.file[1].fileName = QStringLiteral("/tmp/next.ana");
    table.channel[1] = 5;
    const QString text = WriteSettingsLine(table);
    ASSERT_EQ(Lines(text).size(), kSlotCount);
    // A full line has 28 fields; a tab kept from the name would make it 29.
    EXPECT_EQ(Lines(text)[0].split(u'\t').size(), 28);

    GeneratorTable read;
    ReadSettingsLine(text, read);
    EXPECT_EQ(read.file[0].fileName, QStringLiteral("/tmp/a b c d.ana"));
    // The cycle flag and the start frequency come straight after the name in the line, so a name
    // that spilled into further fields would disturb them first.
    EXPECT_EQ(read.file[0].cycle, false);
    EXPECT_EQ(read.logFreqMod[0].startFrequency, 1.0f);
    // Slot 1 receives its own values only if the name in slot 0 added no line of its own.
    EXPECT_EQ(read.channel[1], 5);
    EXPECT_EQ(read.file[1].fileName, QStringLiteral("/tmp/next.ana"));
}

TEST(SynchroGeneratorTable, ReaderChangesOnlyWhatTheLinesCover) {
    // The table starts with values unlike the defaults, so a slot the reader resets can be told
    // from one it leaves alone.
    const GeneratorTable before = Distinct();
    const QString three = kDefaultLine + kDefaultLine + kDefaultLine;

    struct Case {
        const char* name;
        QString text;
        int slotsRead;
    } cases[] = {
        {"three lines", three, 3},
        {"last line unclosed", three + kDefaultLine.chopped(1), 3},
        {"empty text", QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorTable table = before;
        ReadSettingsLine(c.text, table);
        EXPECT_EQ(table.count, 7);
        EXPECT_EQ(table.frequency, 12.5f);
        // The expected table is the old one with just the covered slots set to defaults. In the
        // unclosed case these are slots 0 to 2: the fourth line has all its fields but lacks its
        // line break, so slot 3 keeps channel 16.
        GeneratorTable expected = before;
        for (int i = 0; i < c.slotsRead; ++i) {
            const GeneratorTable fresh;
            expected.channel[i] = fresh.channel[i];
            expected.kind[i] = fresh.kind[i];
            expected.sinus[i] = fresh.sinus[i];
            expected.pulse[i] = fresh.pulse[i];
            expected.logFreqMod[i] = fresh.logFreqMod[i];
            expected.file[i] = fresh.file[i];
            expected.radioPulse[i] = fresh.radioPulse[i];
        }
        ExpectSlotsEqual(table, expected);
    }
}

TEST(SynchroGeneratorTable, BadShortAndSurplusFieldsLeaveTheRestAlone) {
    GeneratorTable table = Distinct();
    // Channel does not parse, kind outside the list is kept, a sine level that does not parse, flags from any
    // nonzero integer; the line stops after the sweep's inversion, and a second line has surplus fields.
    QString first = QStringLiteral("x\t9\tabc\t2.5\t\t\t\t\t\t\t\t\t\t/f.ana\t-3\t\t\t\t\t\t7\n");
    // Chopping the line break first puts 99 and 98 on the same line, as fields 29 and 30.
    QString second = kDefaultLine.chopped(1) + QStringLiteral("\t99\t98\n");
    ReadSettingsLine(first + second, table);
    const GeneratorTable original = Distinct();
    EXPECT_EQ(table.channel[0], original.channel[0]);
    // The reader stores a kind without checking it against the list, so code that uses the kind
    // can meet a number such as 9.
    EXPECT_EQ(table.kind[0], 9);
    EXPECT_EQ(table.sinus[0].level, original.sinus[0].level);
    EXPECT_EQ(table.sinus[0].offset, 2.5f);
    // An empty field counts as one that does not parse, so the phase stays at 90.25.
    EXPECT_EQ(table.sinus[0].phase, original.sinus[0].phase);
    EXPECT_EQ(table.file[0].fileName, QStringLiteral("/f.ana"));
    EXPECT_TRUE(table.file[0].cycle);
    // Inversion starts out false in slot 0, so the 7 in the line has set it.
    EXPECT_TRUE(table.logFreqMod[0].inversion);
    EXPECT_EQ(table.logFreqMod[0].speed, original.logFreqMod[0].speed);
    // The first line ends after 21 fields, before the radio pulse, so its periods stay at 2.
    EXPECT_EQ(table.radioPulse[0].periods, original.radioPulse[0].periods);
    // These are the last field and a middle one of the radio pulse. Their defaults replace 271.25
    // and 3, and the surplus numbers shift nothing.
    EXPECT_EQ(table.radioPulse[1].additionalPhase, 0.0f);
    EXPECT_EQ(table.radioPulse[1].periods, 1);
    // Two lines cover slots 0 and 1, so slot 2 still has channel 17.
    EXPECT_EQ(table.channel[2], original.channel[2]);
}

TEST(SynchroGeneratorTable, KindNames) {
    // The position in this list is the kind number stored in the settings line, so reordering the
    // names would change what saved lines mean.
    const char* names[] = {"Синус", "Импульс", "Файл", "ЛогЧМ", "Радиоимпульс"};
    for (int kind = 0; kind < kKindCount; ++kind)
        EXPECT_EQ(SignalKindName(kind), QString::fromUtf8(names[kind]));
    // The reader can store a kind outside the list, so the name lookup has to answer such numbers
    // too; past either end it gives an empty text.
    EXPECT_TRUE(SignalKindName(5).isEmpty());
    EXPECT_TRUE(SignalKindName(-1).isEmpty());
}

}  // namespace
