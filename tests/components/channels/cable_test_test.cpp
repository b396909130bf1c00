// The circuit check on the rig with its unit program and the simulated tester: settings and their texts, the
// parameter block, results of known cables on every output, errors of the net file, and result blocks that do not
// end where a reader would like them to.
#include "suite/units/programs/cable_net.h"
#include "suite/units/programs/circuit_check.h"
#include "tests/support/rig.h"

#include "platform/automation/prop_exchange.h"
#include "platform/files/text_files.h"
#include "suite/units/frame/unit_registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tv::units::CircuitCheckProgram;
namespace cable = tv::units::cable;

// Pin numbers of the component, counted from 1 in the order that PinsAsPublished lists them. The
// indexes in CircuitCheckProgram belong to the unit's side and are used apart from these.
constexpr std::int32_t kOnOff = 1, kValues = 2, kNamesA = 3, kNamesB = 4, kFaulty = 5, kLow = 6, kHigh = 7, kState = 8,
                       kMessage = 9;
// The harness is installed under this number, and a component measures it once its DeviceNumber is
// set to the same.
constexpr int kDevice = 7;

class CableTest : public ::testing::Test {
protected:
    // The harness is registered by device number outside the fixture's members, so it would
    // outlast the test. It is removed here, which also happens after a failed assertion.
    void TearDown() override { cable::RemoveHarness(kDevice); }

    rig::Instance& Make() { return rig_.Make(u"JOV.CableTest.1"); }
    // The counter gives every file of a test its own name, so a second net does not overwrite the
    // first. The files go with dir_ when the fixture is destroyed.
    QString NetFile(const QString& text) {
        QString path = dir_.filePath(QStringLiteral("net%1.txt").arg(++files_));
        EXPECT_TRUE(tv::WriteTextFile(path, text));
        return path;
    }
    // Runs, switches the check on and lets the pass arrive.
    void Check(rig::Instance& c) {
        // Running comes before the switch: a switch sent to a component that is not running brings
        // no state, as TheSwitchIsWrittenAlsoWithoutAUnit shows.
        rig_.Run(true);
        c.SendInt(kOnOff, 1);
        Settle();
    }
    void Settle() { rig_.Wait(0); }
    static QStringList Texts(const rig::Sent* sent) {
        QStringList texts;
        // A pin that has sent nothing reads as an empty list, so a comparison fails plainly
        // instead of dereferencing null.
        if (sent == nullptr) return texts;
        for (std::int32_t i = 0; i < sent->count; ++i)
            texts << sent->array.StringAt(static_cast<std::size_t>(i));
        return texts;
    }
    // Returns an empty string when the pin has sent nothing, when the value has no typed part and
    // when that part holds no text.
    static QString Message(rig::Instance& c) {
        const rig::Sent* sent = c.Last(kMessage);
        return sent != nullptr && sent->typed && sent->typed->Text() ? *sent->typed->Text() : QString();
    }
    // -1 stands for a pin that has sent no state, which lets a test compare the result without
    // checking for null first.
    static float State(rig::Instance& c) { return c.Last(kState) != nullptr ? c.Last(kState)->AsFloat() : -1; }

    rig::Rig rig_;
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(CableTest, SettingsReadBackAsTheirTexts) {
    rig::Instance& c = Make();
    EXPECT_EQ(c.Get(u"CheckType")->ToText(), QStringLiteral("Сопротивление"));
    EXPECT_EQ(c.Get(u"UsedVoltage")->ToText(), QStringLiteral("5В"));
    // A true Boolean variant converts to the integer -1, so rounding is on by default.
    EXPECT_EQ(c.Get(u"RoundResults")->ToInt32(), -1);
    // The cases run in order on one instance. Names are matched with their case, and a text that
    // matches none selects the continuity check instead of keeping the earlier choice: "что
    // угодно" follows "Сопротивление" and does not read back as it.
    const struct {
        const char* set;
        const char* reads;
    } types[] = {{"Изоляция", "Изоляция"},
                 {"Контроль цепей", "Контроль цепей"},
                 {"Сопротивление", "Сопротивление"},
                 {"что угодно", "Контроль цепей"},
                 {"изоляция", "Контроль цепей"}};
    for (const auto& t : types) {
        c.Set(u"CheckType", QString::fromUtf8(t.set));
        EXPECT_EQ(c.Get(u"CheckType")->ToText(), QString::fromUtf8(t.reads)) << t.set;
    }
    // Here an unknown text keeps the earlier choice, unlike the check type: 12В after 2.5В still
    // reads 2.5В. The order of the cases therefore matters.
    const struct {
        const char* set;
        const char* reads;
    } voltages[] = {{"2.5В", "2.5В"}, {"12В", "2.5В"}, {"5В", "5В"}, {"", "5В"}};
    for (const auto& v : voltages) {
        c.Set(u"UsedVoltage", QString::fromUtf8(v.set));
        EXPECT_EQ(c.Get(u"UsedVoltage")->ToText(), QString::fromUtf8(v.reads)) << v.set;
    }
}

// The project file carries the property stream, then each own property by name from the type information.
TEST_F(CableTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& saved = Make();
    // The check type, rounding and voltage differ from the defaults tested above, so a setting
    // lost on the way would read back as its default and fail.
    const std::pair<const char16_t*, tv::Variant> settings[] = {
        {u"DeviceNumber", 4},
        {u"CheckType", QStringLiteral("Изоляция")},
        {u"NetFileName", QStringLiteral("сеть.txt")},
        {u"Profile", QStringLiteral("Строгий")},
        {u"RoundResults", tv::VBool(false)},
        {u"UsedVoltage", QStringLiteral("2.5В")},
    };
    for (const auto& [name, value] : settings)
        saved.Set(name, value);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    // No property may be refused on loading. The values are then compared one by one, since a
    // property can be accepted and still hold something else.
    EXPECT_EQ(rig::RefusedProperties(saved, loaded), QStringList());
    for (const auto& [name, value] : settings)
        EXPECT_EQ(loaded.Get(name), value) << QString::fromUtf16(name).toStdString();
}

// The pins of both libraries as their blocks show them.
TEST_F(CableTest, PinsAsPublished) {
    using enum jov::PinType;
    // The last number is the pin's height as a fraction of the block. Order in the list gives the
    // pin's number, not its height: in the first library pin 2 is drawn at 3/9, below pins 3 and 4
    // at 1/9 and 2/9. Pins 2 and 5 share a short name, so the number is what tells them apart.
    const struct {
        const char16_t* progId;
        std::vector<std::tuple<const char*, jov::PinType, std::int32_t, float>> pins;  // name, type, kind, y
    } libraries[] = {
        {u"JOV.CableTest.1",
         {{"Вкл\\Выкл", IN_BOOL, 0, 1.0f / 2},
          {"{ Рез-т }", OUT_PARRAY, 101, 3.0f / 9},
          {"{ Цепь A }", OUT_PARRAY_STRING, 104, 1.0f / 9},
          {"{ Цепь B }", OUT_PARRAY_STRING, 104, 2.0f / 9},
          {"{ Рез-т }", OUT_PARRAY, 101, 4.0f / 9},
          {"{ Порог 1 }", OUT_PARRAY, 101, 5.0f / 9},
          {"{ Порог 2 }", OUT_PARRAY, 101, 6.0f / 9},
          {"{ Сост. }", OUT_SIGNAL, 1, 7.0f / 9},
          {"{ Сообщ. }", OUT_STRING, 4, 8.0f / 9},
          {"", IN_MANAGE, 3, 1.0f}}},
        {u"JOV.Quality.1",
         {{"Данные", OUT_PARRAY, 101, 0.25f},
          {"Синхро", OUT_PARRAY, 101, 0.5f},
          {"Питание", OUT_PARRAY, 101, 0.75f},
          {"", IN_MANAGE, 3, 1.0f}}},
    };
    for (const auto& library : libraries) {
        SCOPED_TRACE(QString::fromUtf16(library.progId).toStdString());
        QString error;
        rig::Instance* c = rig_.Create(library.progId, false, &error);
        ASSERT_NE(c, nullptr) << error.toStdString();
        // The sizes must agree before the loop, which indexes the component's pins by the length
        // of the expected list.
        ASSERT_EQ(c->Pins().size(), library.pins.size());
        for (std::size_t i = 0; i < library.pins.size(); ++i) {
            const auto& [name, type, kind, y] = library.pins[i];
            const rig::PublishedPin& pin = c->Pins()[i];
            EXPECT_EQ(pin.number, static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(pin.shortName, QString::fromUtf8(name));
            EXPECT_EQ(pin.type, type) << i;
            EXPECT_EQ(pin.kind, kind) << i;
            EXPECT_FLOAT_EQ(pin.y, y) << i;
        }
    }
}

// Three circuits of known resistance at 5 V (a 500 ohm ceiling): two wires in series, two in parallel, and none.
TEST_F(CableTest, ReportsTheResistancesOfAKnownCable) {
    // The first circuit adds up to 1 + 2 = 3 ohms and the second is 4 beside 4, 2 ohms. X1:3 has
    // no wire and is an open circuit.
    cable::InstallHarness(kDevice, {{"X1:1", "M", 1}, {"M", "X2:1", 2}, {"X1:2", "X2:2", 4}, {"X1:2", "X2:2", 4}});
    rig::Instance& c = Make();
    c.Set(u"DeviceNumber", kDevice);
    // The net has no profile, so the pass uses the default limits of 0 to 10 ohms, which the limit
    // outputs show below.
    c.Set(u"NetFileName", NetFile(QStringLiteral("X1:1;X2:1\nX1:2;X2:2\nX1:3;Разъём длинное имя\n")));
    Check(c);

    EXPECT_EQ(Texts(c.Last(kNamesA)), (QStringList{"X1:1", "X1:2", "X1:3"}));
    // A name takes a field of 16 code units.
    EXPECT_EQ(Texts(c.Last(kNamesB)), (QStringList{"X2:1", "X2:2", "Разъём длинное и"}));
    ASSERT_NE(c.Last(kValues), nullptr);
    // An open circuit is sent as the ceiling of 500 instead of infinity. It lies above the limit
    // of 10, so it is also the one value on the faulty output.
    EXPECT_EQ(c.Last(kValues)->Floats(), (std::vector<float>{3, 2, 500}));
    EXPECT_EQ(c.Last(kFaulty)->Floats(), (std::vector<float>{500}));
    // Limits are sent once per circuit, although they are equal here, so they line up with the
    // values.
    EXPECT_EQ(c.Last(kLow)->Floats(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(c.Last(kHigh)->Floats(), (std::vector<float>{10, 10, 10}));
    EXPECT_EQ(State(c), CircuitCheckProgram::kFaultsFound);
    // The message gives the long name in full. The cut to 16 units applies to the name outputs,
    // where the 18 units of the name lose their last two.
    EXPECT_EQ(Message(c), QStringLiteral("Проверка «сопротивление» завершена: цепей 3, неисправных 1. "
                                         "X1:3 – Разъём длинное имя: обрыв"));
    EXPECT_EQ(c.Last(kMessage)->typed->kind, jov::kind::kText);
    EXPECT_EQ(c.Last(kMessage)->typed->Double(), -1.0);

    // Switching off tells the state; the method does what the pin does.
    c.Call(u"Run", {tv::VBool(false)});
    // The method's effect is looked at after settling, as with the pin, because the state arrives
    // from the unit.
    Settle();
    EXPECT_EQ(State(c), CircuitCheckProgram::kOff);
    c.ClearSent();
    c.Call(u"Run", {tv::VBool(true)});
    Settle();
    EXPECT_EQ(State(c), CircuitCheckProgram::kFaultsFound);

    // Its id 240 is the host's channel-list entry in other components: a channel pushed there starts nothing.
    c.ClearSent();
    tv::Variant result;
    // The call must fail rather than be taken for Run, whose first argument would then be the 1 of
    // the channel list.
    EXPECT_FALSE(tv::Succeeded(c.Invoke(jov::dispid::kFillChannels, tv::InvokeKind::Method,
                                        {1, QStringLiteral("канал"), QStringLiteral("В"), 1000.0f, 0.1f, 0}, &result)));
    Settle();
    // The record was emptied before the call, so null means that no state at all has been sent
    // since.
    EXPECT_EQ(c.Last(kState), nullptr);
}

// Settings written while running reach the unit at once; the next pass measures with them.
TEST_F(CableTest, ChecksInsulationAndContinuityWithTheSettingsOfTheMoment) {
    // Circuit 1 leaks to the case through 100 MΩ and to circuit 2 through 50 MΩ; circuits 2 and 3 are shorted.
    cable::InstallHarness(kDevice, {{"A1", "B1", 0.5},
                                    {"A2", "B2", 1.0 / 3},
                                    {"A3", "B3", 0.25},
                                    {"A1", "", 100e6},
                                    {"B1", "A2", 50e6},
                                    {"B2", "A3", 0.5}});
    rig::Instance& c = Make();
    c.Set(u"DeviceNumber", kDevice);
    // The profile has limits for continuity alone and is not selected yet, so the insulation pass
    // below runs on the default limits.
    c.Set(u"NetFileName", NetFile(QStringLiteral("A1;B1\nA2;B2\nA3;B3\n[строгий]\nКонтроль цепей;0;1\n")));
    c.Set(u"CheckType", QStringLiteral("Изоляция"));
    c.Set(u"UsedVoltage", QStringLiteral("2.5В"));
    Check(c);
    // 100 ∥ 50 MΩ; the short of 0.5 Ω (beside 50 MΩ); the short; the ceiling at 2.5 V is 2500 MΩ.
    ASSERT_NE(c.Last(kValues), nullptr);
    // Insulation is given in megohms. For circuit 1, 100 × 50 / 150 = 33.33, rounded to 33.3. The
    // 0.5 ohm short is 0.5 / 1,000,000 = 0.0000005.
    const std::vector<float> insulation = c.Last(kValues)->Floats();
    ASSERT_EQ(insulation.size(), 3u);
    EXPECT_FLOAT_EQ(insulation[0], 33.3f);
    EXPECT_FLOAT_EQ(insulation[1], 0.0000005f);
    EXPECT_FLOAT_EQ(insulation[2], 0.0000005f);
    // With a low limit of 20 the 33.3 of circuit 1 passes, while both shorts fall below it. That
    // is why the faulty output holds two values, one for each side of the same short.
    EXPECT_EQ(c.Last(kLow)->Floats(), (std::vector<float>{20, 20, 20}));
    EXPECT_EQ(c.Last(kHigh)->Floats(), (std::vector<float>{2500, 2500, 2500}));
    EXPECT_EQ(c.Last(kFaulty)->Floats(), (std::vector<float>{0.0000005f, 0.0000005f}));

    c.Set(u"CheckType", QStringLiteral("Контроль цепей"));
    // The file's heading is in lower case and the setting has a capital: profiles are found
    // without regard to case.
    c.Set(u"Profile", QStringLiteral("Строгий"));
    c.Set(u"RoundResults", tv::VBool(false));
    // The switch was never turned off. Writing 1 again is enough to start a new pass, which takes
    // the settings changed above.
    c.SendInt(kOnOff, 1);
    Settle();
    ASSERT_EQ(c.Last(kValues)->Floats().size(), 3u);
    EXPECT_FLOAT_EQ(c.Last(kValues)->Floats()[0], 0.5f);
    // This limit of 1 comes from the profile's line, which shows that the profile was applied.
    EXPECT_EQ(c.Last(kHigh)->Floats(), (std::vector<float>{1, 1, 1}));
    // All three circuits conduct within 0 to 1 ohm (0.5, 0.33 and 0.25), so the fault state comes
    // from the short between circuits 2 and 3 and not from a resistance.
    EXPECT_EQ(State(c), CircuitCheckProgram::kFaultsFound);
    // A short is told from both of its ends, each naming the other circuit.
    EXPECT_TRUE(Message(c).contains(QStringLiteral("A2 – B2: замыкание с цепью A3 – B3"))) << Message(c).toStdString();
    EXPECT_TRUE(Message(c).contains(QStringLiteral("A3 – B3: замыкание с цепью A2 – B2")));
    // The colon matters: a faulty circuit's entry begins with its two names and a colon. The 50 MΩ
    // leak to circuit 2 does not count as a short in this check.
    EXPECT_FALSE(Message(c).contains(QStringLiteral("A1 – B1:")));
}

TEST_F(CableTest, ABadNetFileIsToldAndMeasuresNothing) {
    // The cases fail at different steps: no name given, a file that cannot be read, and a readable
    // net that lacks the chosen profile.
    const struct {
        const char* what;
        QString file, profile, message;
    } cases[] = {
        {"no file", QString(), QString(), QStringLiteral("Не задан файл цепей")},
        {"missing file", dir_.filePath(QStringLiteral("none.txt")), QString(),
         QStringLiteral("Не удалось прочитать файл цепей «%1»").arg(dir_.filePath(QStringLiteral("none.txt")))},
        {"unknown profile", NetFile(QStringLiteral("A;B\n")), QStringLiteral("Другой"),
         QStringLiteral("Профиль «Другой» не найден в файле цепей")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets a new instance, so a value or message of the case before cannot pass for
        // its own. Stopping the run and destroying the instance below lets the next case start
        // from the beginning.
        rig::Instance& c = Make();
        c.Set(u"NetFileName", k.file);
        c.Set(u"Profile", k.profile);
        Check(c);
        EXPECT_EQ(State(c), CircuitCheckProgram::kFailed);
        EXPECT_EQ(Message(c), k.message);
        EXPECT_EQ(c.Last(kValues), nullptr);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// The rig is never set running here. The pin and the method must both accept the switch quietly,
// and no state may come back.
TEST_F(CableTest, TheSwitchIsWrittenAlsoWithoutAUnit) {
    rig::Instance& c = Make();
    c.SendInt(kOnOff, 1);
    c.Call(u"Run", {tv::VBool(true)});
    Settle();
    EXPECT_EQ(c.Last(kState), nullptr);
}

// A program in place of the circuit check that sends a long message, then one whose last unit is no NUL, then a
// name block and a float block whose counts end mid-way of what the first blocks left in the reader's buffer.
class Unterminated final : public tv::units::UnitProgram {
    // A pass is requested for the switch alone. One started by another parameter would add
    // messages to the two that the test counts.
    void OnParameter(std::int32_t index) override {
        if (index == CircuitCheckProgram::kSwitchOn) RequestCompute();
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput& out, std::stop_token) override {
        using tv::units::UnitResult;
        out.Post(tv::units::TextInFloats(CircuitCheckProgram::kMessage, QStringLiteral("ABCDEFGHIJKLMNOP")));
        // Listed unit by unit because a string literal would add a closing NUL. The four units
        // take 8 bytes, the size of two floats, hence the count of 2. A reader that went past the
        // count would carry on with the rest of the 16 letters sent before.
        const char16_t text[] = {u'W', u'X', u'Y', u'Z'};
        out.Post(UnitResult::Raw(tv::units::BlockType::FloatArray, CircuitCheckProgram::kMessage,
                                 {reinterpret_cast<const std::uint8_t*>(text), sizeof text}, 2));
        // The second block has one name of 19 units, cut to 16. It fills its field and leaves no
        // room for a NUL, so a reader that trusted a terminator would run on into what "second"
        // left behind.
        out.Post(tv::units::NameFields(CircuitCheckProgram::kNamesA, {"first", "second", "third"}));
        out.Post(tv::units::NameFields(CircuitCheckProgram::kNamesA, {"0123456789abcdefXYZ"}));
    }
};

TEST_F(CableTest, TextsEndWithTheirBlock) {
    const QString name = QString::fromLatin1(CircuitCheckProgram::kName);
    // The replacement takes the name of the circuit check and has to be registered before the run
    // creates the program.
    tv::units::UnitRegistry::Register(name, [] { return std::make_unique<Unterminated>(); });
    rig::Instance& c = Make();
    Check(c);
    // The registry is shared by all tests, so the real program is put back before the first
    // ASSERT. A failed ASSERT leaves the function and would otherwise leave the replacement to the
    // tests that follow.
    tv::units::UnitRegistry::Register(name, [] { return std::make_unique<CircuitCheckProgram>(); });

    ASSERT_EQ(c.SentOn(kMessage).size(), 2u);
    EXPECT_EQ(*c.SentOn(kMessage)[0].typed->Text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(*c.SentOn(kMessage)[1].typed->Text(), QStringLiteral("WXYZ"));
    // The block counts one name, so the two further names of the first block must not appear.
    EXPECT_EQ(Texts(c.Last(kNamesA)), QStringList{QStringLiteral("0123456789abcdef")});
}

}  // namespace
