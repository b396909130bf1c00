// What the telemetry sender and receiver write to their units and take from them; a recording program stands in for
// both units.
#include "tests/support/rig.h"

#include "platform/automation/library.h"
#include "platform/automation/prop_exchange.h"
#include "platform/automation/registry.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Puts a recording unit program in place of the real sender and receiver units and checks the
// exact parameter writes each component makes. The fixture registers that program under both unit
// names and points two globals at its own lists, one for writes coming in and one for answer
// blocks going out. A component's write lands in the first list, which Take() empties for each
// comparison; a write to 255 or 127 also makes the program post the answers, which the receiver
// may pass on to its pin. Time moves only when the rig waits, so Settle() has to run before timed
// writes or answers can be seen. The last tests cover the class registration and the saving of
// settings.
struct Write {
    std::int32_t index;
    double value;
    QString text;
    bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;

// GoogleTest finds this by the type's namespace and prints writes readably when a comparison
// fails. The text is shown only when there is one.
void PrintTo(const Write& w, std::ostream* os) {
    *os << "(" << w.index << ", " << w.value;
    if (!w.text.isEmpty()) *os << ", \"" << w.text.toStdString() << "\"";
    *os << ")";
}

// The registry creates the unit programs, so a test cannot hand them its lists directly. They
// reach them through these two pointers, which are valid only between SetUp and TearDown.
Writes* recorded = nullptr;
using Answers = std::vector<std::pair<std::int32_t, std::vector<float>>>;
Answers* answers = nullptr;

// Records every write; after each switch on or off (255, 127) it hands out the answer blocks, kind and values.
class RecordingUnit final : public tv::units::UnitProgram {
    // Number and text are both kept: a numeric parameter shows up with an empty text, a text
    // parameter with the value 0.
    void OnParameter(std::int32_t index) override {
        recorded->push_back({index, Parameters().Value(index), Parameters().Text(index)});
        if (index == 255 || index == 127) RequestCompute();
    }
    // Each request posts the whole list again, in order, so a test sets answers_ before the switch
    // that should fetch them.
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        for (const auto& [kind, block] : *answers)
            out.Post(tv::units::UnitResult::Floats(kind, block));
    }
};

// Builds the writes for one line of the sender: parameter 10 picks the line, its fields follow
// from 11 up, and 8 closes the block. LineBlock(1, {0, 9600, ...}) with nine fields gives {10, 1},
// {11, 0}, {12, 9600} up to {19, ...}, then {8, 0}.
Writes LineBlock(std::int32_t line, std::vector<double> values) {
    Writes w{{10, double(line), {}}};
    for (std::size_t i = 0; i < values.size(); ++i)
        w.push_back({static_cast<std::int32_t>(11 + i), values[i], {}});
    w.push_back({8, 0, {}});
    return w;
}
// The nine fields of an untouched line, in the order of a row of the Parameters text.
const std::vector<double> kDefaultLine = {0, 2400, 0, 8, 0, 0, 0, 0, 0};

Writes Join(std::initializer_list<Writes> parts) {
    Writes all;
    for (const Writes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class TelemetryWrites : public ::testing::Test {
protected:
    void SetUp() override {
        recorded = &writes_;
        answers = &answers_;
        tv::server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        // Comes after LoadSuitePrograms so that the recording program takes over the two names
        // from the programs loaded there.
        sender_.emplace(QStringLiteral("TelemetrySender"));
        receiver_.emplace(QStringLiteral("TelemetryReceiver"));
    }
    void TearDown() override {
        // The run has to stop while the pointers are still set, because a unit that writes or
        // computes dereferences them.
        rig_.Run(false);
        recorded = nullptr;
        answers = nullptr;
    }
    rig::Instance& Make(const char16_t* progId) { return rig_.Make(progId); }
    // The first wait moves the clock; the second, of no length, lets a computation requested
    // during the first deliver its result.
    void Settle(std::int64_t ms = 0) {
        rig_.Wait(ms);
        rig_.Wait(0);
    }
    // Leaves the list empty, so each expectation covers only the writes since the previous Take().
    Writes Take() { return std::exchange(writes_, {}); }
    static bool Modified(rig::Instance& c) { return c.Get(u"IdentModify")->ToInt32() == 1; }

    Writes writes_;
    Answers answers_;
    std::optional<tv::units::ProgramRegistration<RecordingUnit>> sender_, receiver_;
    // Declared last and so destroyed first: the components go while the registrations and lists
    // above still exist.
    rig::Rig rig_;
};

TEST_F(TelemetryWrites, SenderRunWritesTheGlobalsOnceThenTheLinesInUse) {
    rig::Instance& c = Make(u"JOV.TelemetrySender.1");
    c.Set(u"ChannelQuantity", 3);
    c.Set(u"FileName", QStringLiteral("кадры.txt"));
    c.Set(u"FollowFrequency", 4.0f);
    c.Set(u"ExternalSynchronization", tv::VBool::FromRaw(-1));
    c.Set(u"SynchroLevel", 0.5f);
    c.Set(u"SynchroFront", QStringLiteral("Down"));
    c.Send(2, 2.9f);
    c.SendInt(3, 1);
    c.Call(u"SetBaudRate", {std::int32_t{1}, std::int32_t{9600}});
    EXPECT_TRUE(Take().empty()) << "nothing reaches the unit while stopped";

    rig_.Run(true);
    // Parameters 0 to 8 in order. The mode 2.9 from pin 2 is cut to 2, the raw flag -1 is written
    // as 1, and Down is 1. The closing 8 comes before the line blocks, each of which ends with its
    // own.
    const Writes globals = {{0, 3, {}},   {1, 4, {}}, {2, 0, QStringLiteral("кадры.txt")},
                            {3, 2, {}},   {4, 1, {}}, {5, 0, {}},
                            {6, 0.5, {}}, {7, 1, {}}, {8, 0, {}}};
    EXPECT_EQ(Take(), Join({globals, LineBlock(0, kDefaultLine), LineBlock(1, {0, 9600, 0, 8, 0, 0, 0, 0, 0}),
                            LineBlock(2, kDefaultLine)}))
        << "neither 255 nor 127 at run, whatever the sending state";

    // While running: methods reach lines not in use; a line outside the table is ignored; pins write at once.
    c.Call(u"SetBaudRate", {std::int32_t{5}, std::int32_t{9600}});
    // The table has ten lines, 0 to 9, so 10 and -1 fall just outside it and write nothing.
    c.Call(u"SetTimeDelay", {std::int32_t{10}, 3.0f});
    c.Call(u"SetInternalDelayPlace", {std::int32_t{-1}, std::int32_t{3}});
    c.Send(2, -2.9f);
    c.SendInt(3, 0);
    c.SendInt(3, -1);
    c.Set(u"SynchroFront", QStringLiteral("Up"));
    // Each setting is followed by 8, but the switches 127 and 255 stand alone. -2.9 is cut towards
    // zero to -2, and a sending value of -1 counts as on because it is not 0.
    EXPECT_EQ(Take(), (Writes{{10, 5, {}},
                              {12, 9600, {}},
                              {8, 0, {}},
                              {3, -2, {}},
                              {8, 0, {}},
                              {127, 0, {}},
                              {255, 0, {}},
                              {7, 0, {}},
                              {8, 0, {}}}));

    c.Set(u"ChannelQuantity", 2);
    EXPECT_EQ(
        Take(),
        Join({{{0, 2, {}}, {8, 0, {}}}, LineBlock(0, kDefaultLine), LineBlock(1, {0, 9600, 0, 8, 0, 0, 0, 0, 0})}));

    rig_.Run(false);
    c.SendInt(3, 1);
    EXPECT_TRUE(Take().empty()) << "pins only store while stopped";
}

TEST_F(TelemetryWrites, SenderMethodsDoNotMarkModifiedPropertiesDo) {
    rig::Instance& c = Make(u"JOV.TelemetrySender.1");
    c.Set(u"IdentModify", 0);
    c.Call(u"SetParity", {std::int32_t{0}, std::int32_t{2}});
    EXPECT_FALSE(Modified(c));
    c.Set(u"SynchroLevel", 1.0f);
    EXPECT_TRUE(Modified(c));
}

TEST_F(TelemetryWrites, SenderSynchroFrontIsUpOnlyForUp) {
    rig::Instance& c = Make(u"JOV.TelemetrySender.1");
    // The comparison is exact: lower case and the empty text both become Down.
    for (const auto& [text, reads] : {std::pair{u"Up", u"Up"}, {u"Down", u"Down"}, {u"up", u"Down"}, {u"", u"Down"}}) {
        c.Set(u"SynchroFront", QString::fromUtf16(text));
        EXPECT_EQ(c.Get(u"SynchroFront")->ToText(), QString::fromUtf16(reads))
            << QString::fromUtf16(text).toStdString();
    }
}

TEST_F(TelemetryWrites, SenderParametersTextFillsRowsAndReadsBackTen) {
    rig::Instance& c = Make(u"JOV.TelemetrySender.1");
    // An empty line does not count, two tabs do not shift, an item that does not read keeps its field, the flag keeps
    // its low byte, items past the ninth are ignored.
    c.Set(u"Parameters", QStringLiteral("7\t\t9600\t2\t7\t1\t300\t1.5\t2.25\t4\t99\n\n-3\t4800\tx\n"));
    const QStringList rows = c.Get(u"Parameters")->ToText()->split(u'\n');
    ASSERT_EQ(rows.size(), 11);  // ten lines, each ending with "\n"
    EXPECT_TRUE(rows[10].isEmpty());
    EXPECT_EQ(rows[0], u"7\t9600\t2\t7\t1\t44\t1.500000\t2.250000\t4");
    EXPECT_EQ(rows[1], u"-3\t4800\t0\t8\t0\t0\t0.000000\t0.000000\t0");
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(rows[i], u"0\t2400\t0\t8\t0\t0\t0.000000\t0.000000\t0") << i;

    // Lines beyond ten change nothing; while running the lines in use are written.
    QString eleven;
    for (int i = 0; i < 11; ++i)
        eleven += QString::number(i + 1) + u'\n';
    c.Set(u"Parameters", eleven);
    EXPECT_TRUE(c.Get(u"Parameters")->ToText()->startsWith(u"1\t"));
    EXPECT_TRUE(c.Get(u"Parameters")->ToText()->split(u'\n')[9].startsWith(u"10\t"));
    rig_.Run(true);
    Take();
    c.Set(u"Parameters", QStringLiteral("5\n"));
    // The text "5" carries only the first field, so the other eight still hold what the first text
    // gave them. One block appears because one line is in use by default.
    EXPECT_EQ(Take(), LineBlock(0, {5, 9600, 2, 7, 1, 44, 1.5, 2.25, 4}));
}

TEST_F(TelemetryWrites, SenderChannelPinSelectsByListedId) {
    rig::Instance& c = Make(u"JOV.TelemetrySender.1");
    c.Call(u"removeAllChannels");
    // Id 7 stands at positions 1 and 3, and id 0 at position 0, so the test can tell a position
    // from an id and see what an unknown name leads to.
    for (const auto& [id, name] : {std::pair{0, u"Нулевой"}, {7, u"Сигнал"}, {9, u"Другой"}, {7, u"Сигнал"}})
        c.Call(u"fillChannels", {id, QString::fromUtf16(name), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    c.Call(u"applyChannels");
    rig_.Run(true);
    Take();
    // Only the first name counts, and its case does not matter: the writes are positions 1 and 3,
    // and none is for position 2.
    c.SendInt(1, 0, jov::kind::kInteger, QStringLiteral("сигнал;другой;"));
    EXPECT_EQ(Take(), (Writes{{5, 1, {}}, {8, 0, {}}, {5, 3, {}}, {8, 0, {}}})) << "every record of the id, in turn";
    c.SendInt(1, 0, jov::kind::kInteger, QStringLiteral("нет такого"));
    EXPECT_EQ(Take(), (Writes{{5, 0, {}}, {8, 0, {}}})) << "an unknown name looks up id 0";
    c.SendInt(1, 0, jov::kind::kInteger, QStringLiteral(";"));
    // An empty first name is not looked up at all, unlike an unknown one.
    EXPECT_TRUE(Take().empty());
}

// The writes of a receiver with default settings, in order. The test below changes entries 15, 16
// and 17 by position (line count, data source, switch), so an entry added before them shifts those
// numbers.
const Writes kReceiverBlock = {{9, 0, {}},   {0, 1, {}},  {1, 2400, {}}, {2, 8, {}},
                               {3, 0, {}},   {4, 0, {}},  {6, 0, {}},    {7, 0, QStringLiteral("00;")},
                               {8, 10, {}},  {10, 1, {}}, {11, 1, {}},   {12, 1, {}},
                               {13, 50, {}}, {14, 0, {}}, {15, 1, {}},   {5, 10, {}},
                               {17, 0, {}},  {255, 0, {}}};

TEST_F(TelemetryWrites, ReceiverRunWritesTheWholeBlockASecondAfterTheStart) {
    rig::Instance& c = Make(u"JOV.TelemetryReceiver.1");
    rig_.Run(true);
    Settle(999);
    EXPECT_TRUE(Take().empty());
    Settle(1);
    EXPECT_EQ(Take(), kReceiverBlock) << "the line count and the data source go before the switch";

    // Saved values reach the unit at the next start, with reception as the pin left it.
    rig_.Run(false);
    c.Set(u"StQuantity", 3);
    c.Set(u"DataSource", QStringLiteral("Вход компонента"));
    // Pin 1 turns reception off while stopped. Nothing is written now, but the next start ends
    // with 127 instead of 255.
    c.SendInt(1, 0);
    EXPECT_TRUE(Take().empty());
    rig_.Run(true);
    Settle(1000);
    Writes expected = kReceiverBlock;
    expected[15].value = 3;
    expected[16].value = 1;
    expected[17].index = 127;
    EXPECT_EQ(Take(), expected);

    // The second is a timer, not a sleep: a stop within it leaves the stopped unit unwritten.
    rig_.Run(false);
    rig_.Run(true);
    Settle(500);
    rig_.Run(false);
    // Reaches 1500 ms after the start, well past the second at which the block would have been
    // written.
    Settle(1000);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TelemetryWrites, ReceiverSettersStoreClampAndWrite) {
    rig::Instance& c = Make(u"JOV.TelemetryReceiver.1");
    rig_.Run(true);
    Settle(1000);
    Take();
    // The rows run on one receiver and build on each other, so their order matters. The last one
    // shows it: the device type writes the port settings again, with port 99, 9600 baud, parity 2
    // and stop bits 0 left by the rows above. Unknown texts differ by property: a baud rate that
    // does not read keeps the old one and writes it again, stop bits "3" become 2, and an unknown
    // data source writes nothing.
    const struct {
        const char16_t* name;
        tv::Variant value, reads;
        Writes writes;
    } cases[] = {
        {u"PortNumber", -5, 0, {{0, 0, {}}}},
        {u"PortNumber", 150, 99, {{0, 99, {}}}},
        {u"BaudRate", QStringLiteral("9600 бод"), QStringLiteral("9600"), {{1, 9600, {}}}},
        {u"BaudRate", QStringLiteral("быстро"), QStringLiteral("9600"), {{1, 9600, {}}}},
        {u"Parity", QStringLiteral("Чет"), QStringLiteral("Чет"), {{3, 2, {}}}},
        {u"Parity", QStringLiteral("чет"), QStringLiteral("Чет"), {{3, 2, {}}}},
        {u"StopBits", QStringLiteral("1.5"), QStringLiteral("1.5"), {{4, 1, {}}}},
        {u"StopBits", QStringLiteral("3"), QStringLiteral("2"), {{4, 2, {}}}},
        {u"StopBits", QStringLiteral("1"), QStringLiteral("1"), {{4, 0, {}}}},
        {u"ReceiveType", QStringLiteral("По количеству байт"), QStringLiteral("По количеству байт"), {{6, 1, {}}}},
        {u"ReceiveType", QStringLiteral("?"), QStringLiteral("По количеству байт"), {{6, 1, {}}}},
        {u"Read", tv::VBool(true), tv::VBool::FromRaw(-1), {{10, -1, {}}}},
        {u"Cycle", tv::VBool::FromRaw(1), tv::VBool::FromRaw(1), {{12, 1, {}}}},
        {u"TextFilter", QStringLiteral("A*"), QStringLiteral("A*"), {}},
        {u"PathToFile",
         QStringLiteral("пакеты.txt"),
         QStringLiteral("пакеты.txt"),
         {{14, 0, QStringLiteral("пакеты.txt")}}},
        {u"DataSource", QStringLiteral("Вход компонента"), QStringLiteral("Вход компонента"), {{17, 1, {}}}},
        {u"DataSource", QStringLiteral("Порт"), QStringLiteral("Вход компонента"), {}},
        {u"DeviceType",
         QStringLiteral("FTDI"),
         QStringLiteral("FTDI"),
         {{9, 1, {}}, {0, 99, {}}, {1, 9600, {}}, {2, 8, {}}, {3, 2, {}}, {4, 0, {}}}},
    };
    for (const auto& k : cases) {
        c.Set(k.name, k.value);
        EXPECT_EQ(c.Get(k.name), k.reads) << QString::fromUtf16(k.name).toStdString();
        EXPECT_EQ(Take(), k.writes) << QString::fromUtf16(k.name).toStdString();
    }
    // Clears the mark left by the rows above, so that only the unknown device could set it again.
    c.Set(u"IdentModify", 0);
    c.Set(u"DeviceType", QStringLiteral("USB"));
    EXPECT_EQ(c.Get(u"DeviceType")->ToText(), u"FTDI");
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(Modified(c)) << "an unknown device changes nothing at all";
}

TEST_F(TelemetryWrites, ReceiverInputArrayGoesAsTextOffsetByOneUpTo255) {
    rig::Instance& c = Make(u"JOV.TelemetryReceiver.1");
    rig_.Run(true);
    Settle(1000);
    Take();
    const std::vector<float> input = {64, 65, 255, 66};
    c.SendFloats(4, input);
    EXPECT_TRUE(Take().empty()) << "from the file, the input is not handed over";
    c.Set(u"DataSource", QStringLiteral("Вход компонента"));
    Take();
    // Each value goes up by one: 64 and 65 become "A" and "B". The text ends at 255, so the 66
    // after it is not sent.
    c.SendFloats(4, input);
    // 240.5 becomes 241, its fraction dropped. -1 ends the text as 255 does, and the 70 behind it
    // is lost.
    c.SendFloats(4, {207.0f, 240.5f, -1.0f, 70.0f});  // 208 and 241 are "Р" and "с" in code page 1251
    EXPECT_EQ(Take(), (Writes{{16, 0, QStringLiteral("AB")}, {16, 0, QStringLiteral("Рс")}}));
    EXPECT_EQ(input, (std::vector<float>{64, 65, 255, 66}));
}

TEST_F(TelemetryWrites, ReceiverSendsKindZeroBlocksOnlyWhileReceptionIsOn) {
    rig::Instance& c = Make(u"JOV.TelemetryReceiver.1");
    c.Set(u"sHelpString", QStringLiteral("Телеметрия"));
    // The switch written at the start fetches all three blocks, yet one packet leaves on pin 2:
    // the last, labelled with the help text.
    answers_ = {{1, {4, 5}}, {0, {}}, {0, {1, 2, 3}}};  // a block of another kind and an empty one are dropped
    rig_.Run(true);
    Settle(1000);
    ASSERT_EQ(c.SentOn(2).size(), 1u);
    EXPECT_EQ(c.SentOn(2)[0].Floats(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(c.SentOn(2)[0].label, u"Телеметрия");
    EXPECT_EQ(c.SentOn(2)[0].kind, jov::kind::kFloatArray);

    c.SendInt(1, 0);  // the stand-in answers the switch-off too
    Settle();
    EXPECT_EQ(c.SentOn(2).size(), 1u) << "results are ignored while reception is off";
    c.SendInt(1, 1);
    Settle();
    EXPECT_EQ(c.SentOn(2).size(), 2u);
    EXPECT_TRUE(c.SentOn(3).empty());
}

TEST_F(TelemetryWrites, ReceiverCompInfoNamesItsOwnSpelling) {
    // The class is registered under one spelling of its name, while GetCompInfo reports another.
    // Both are expected exactly as they stand, so making them agree would break this test.
    const auto factory = tv::classes::ClassIdFromProgId(u"JOV.TelemetryReceiver.1");
    ASSERT_TRUE(factory.has_value());
    EXPECT_EQ(factory->toString(QUuid::WithBraces).toUpper(), u"{A27FD259-7D57-41CA-8AE1-46F5252709D9}");
    EXPECT_EQ(tv::classes::ProgIdFromClassId(*factory), u"JOV.TelemetryReceiver.1");
    const auto registration = tv::classes::Find(*factory);
    ASSERT_TRUE(registration.has_value());
    auto getCompInfo = reinterpret_cast<tv::exports::GetCompInfoFn>(
        tv::Library::Open(registration->library)->Symbol(tv::exports::kGetCompInfo));
    QString progId, name;
    // Neither -1 is an expected answer, so a result that GetCompInfo leaves unset fails the check.
    std::int32_t scheme = -1, operatorView = -1;
    getCompInfo(&progId, &name, &scheme, &operatorView);
    EXPECT_EQ(progId, u"JOV.TelemetryReceiever.1");
    EXPECT_EQ(name, u"Приемник телеметрии");
    EXPECT_EQ(std::pair(scheme, operatorView), std::pair(1, 0));
}

// The project file carries the property stream, then each own property by name from the type information.
TEST_F(TelemetryWrites, SettingsSurviveSavingAndOpening) {
    // The loaded value is compared with the one that was set, so each must be given in the form
    // its getter returns. That is why Parameters has all ten rows, nine of them default, with six
    // decimals.
    const std::pair<const char16_t*, std::vector<std::pair<const char16_t*, tv::Variant>>> libraries[] = {
        {u"JOV.TelemetrySender.1",
         {{u"ChannelQuantity", 4},
          {u"FileName", QStringLiteral("кадры.txt")},
          {u"FollowFrequency", 12.5f},
          {u"ExternalSynchronization", tv::VBool::FromRaw(1)},  // a stored flag reads as 1
          {u"SynchroLevel", -0.25f},
          {u"SynchroFront", QStringLiteral("Down")},
          {u"Parameters", QStringLiteral("1\t9600\t1\t7\t2\t0\t1.000000\t2.000000\t3\n") +
                              QStringLiteral("0\t2400\t0\t8\t0\t0\t0.000000\t0.000000\t0\n").repeated(9)}}},
        {u"JOV.TelemetryReceiver.1",
         {{u"PortNumber", 7},
          {u"BaudRate", QStringLiteral("19200")},
          {u"ByteSize", QStringLiteral("7")},
          {u"Parity", QStringLiteral("Маркер")},
          {u"StopBits", QStringLiteral("1.5")},
          {u"ReceiveType", QStringLiteral("По количеству байт")},
          {u"SynchroBytes", QStringLiteral("7E;7E;")},
          {u"ByteQuantity", 32},
          {u"TextFilter", QStringLiteral("T")},
          {u"DeviceType", QStringLiteral("FTDI")},
          {u"PathToFile", QStringLiteral("пакеты.txt")},
          {u"Read", tv::VBool::FromRaw(0)},
          {u"Write", tv::VBool::FromRaw(-1)},
          {u"Cycle", tv::VBool::FromRaw(0)},
          {u"StQuantity", 3},
          {u"Freq", 20},
          {u"PackNum", 2},
          {u"DataSource", QStringLiteral("Вход компонента")}}},
    };
    for (const auto& [progId, settings] : libraries) {
        rig::Instance& saved = Make(progId);
        for (const auto& [name, value] : settings)
            saved.Set(name, value);
        rig::Instance& loaded = rig_.SaveAndOpen(saved);
        // Checked before the values, so that a property the loaded component refused is listed by
        // name.
        EXPECT_EQ(rig::RefusedProperties(saved, loaded), QStringList());
        for (const auto& [name, value] : settings)
            EXPECT_EQ(loaded.Get(name), value) << QString::fromUtf16(name).toStdString();
    }
}

}  // namespace
