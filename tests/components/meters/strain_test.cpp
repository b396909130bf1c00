// The strain gauge meter: what it writes to its unit (with a recording program in its place), and its readings
// through the real unit on bridges whose output is known in closed form.
#include "tests/components/channels/published_fixture.h"

#include "base/contract.h"
#include "platform/automation/prop_exchange.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/programs.h"

#include <bit>
#include <cmath>

namespace strain_test {
namespace {

namespace server = tv::server;

// A recording program registered under the unit's name hides the real one for good, so the readings come first.
// Through the real unit.
class StrainReadings : public channels_test::PublishedChannelsTest {
protected:
    void Add(const QString& name, std::shared_ptr<const server::Source> source) {
        server::ChannelSpec spec;
        spec.name = name;
        spec.rate = 5000;
        spec.unit = QStringLiteral("В");
        server::Server::Instance().AddTestChannel(spec, std::move(source));
    }
    // Pins 1 and 2 take the bridge output and the excitation as an id with the channel name and a
    // closing semicolon. The list is pushed to the meter before the names, so that they can be
    // found in it.
    rig::Instance& Meter(const QString& out, const QString& ex) {
        rig::Instance& m = Make("JOV.TenzoMeter.1");
        PushChannels(m);
        m.Set(u"Activate", tv::VBool(true));
        m.SendInt(1, IdOf(out), jov::kind::kLabelledText, out + u';');
        m.SendInt(2, IdOf(ex), jov::kind::kLabelledText, ex + u';');
        return m;
    }
    // With nothing sent on pin 6 this gives NaN, which fails any EXPECT_NEAR instead of
    // dereferencing null.
    static double Reading(const rig::Instance& m) {
        const rig::Sent* last = m.Last(6);
        return last == nullptr ? std::nan("") : last->AsFloat();
    }
};

TEST_F(StrainReadings, ReadingsFollowTheBridgeInClosedForm) {
    // A quarter bridge of gauge factor k at strain e gives Uout / Uex = k e / (4 + 2 k e).
    const double k = 2.1, e = 500e-6, quarter = k * e / (4 + 2 * k * e);
    // Transducer rows expect ratio / sensitivity * limit, with the ratio in mV/V: 0.5 / 1.0 * 10 =
    // 5, turned to -5 by the inversion. Strain gauge rows take the sensitivity as the gauge factor
    // and expect microstrain, 500 here, and their limit of 10 does not cap the reading.
    const struct {
        const char* mode;
        const char* power;
        double ratio;  // Uout / Uex
        double sensitivity, limit;
        bool inversion;
        double expected;
    } cases[] = {
        // A transducer of 2 mV/V at 100 units, at 1.5 mV/V: 75 units.
        {"Тензодатчик", "Переменный ток", 1.5e-3, 2.0, 100, false, 75},
        {"Тензодатчик", "Постоянный ток", -0.8e-3, 2.0, 100, false, -40},
        {"Тензодатчик", "Постоянный ток", 0.5e-3, 1.0, 10, true, -5},
        {"Тензорезистор", "Постоянный ток", quarter, k, 10, false, e * 1e6},
        {"Тензорезистор", "Переменный ток", quarter, k, 10, false, e * 1e6},
    };
    std::vector<rig::Instance*> meters;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const bool ac = QString::fromUtf8(c.power) == u"Переменный ток";
        const QString out = QStringLiteral("Out %1").arg(i), ex = QStringLiteral("Ex %1").arg(i);
        const double excitation = 5;
        // Alternating supply is a 400 Hz tone on both channels, direct supply a constant made from
        // a tone of zero amplitude with an offset. The output channel is the excitation times the
        // ratio, so 1.5e-3 at 5 V gives an amplitude of 7.5 mV.
        Add(ex, ac ? server::MakeTone({.frequency = 400, .amplitude = excitation})
                   : server::MakeTone({.frequency = 0, .amplitude = 0, .offset = excitation}));
        Add(out, ac ? server::MakeTone({.frequency = 400, .amplitude = excitation * c.ratio})
                    : server::MakeTone({.frequency = 0, .amplitude = 0, .offset = excitation * c.ratio}));
    }
    // The ten channels exist before the first meter is made, so the meters are all handed the
    // complete list.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        rig::Instance& m = Meter(QStringLiteral("Out %1").arg(i), QStringLiteral("Ex %1").arg(i));
        m.Set(u"Mode", QString::fromUtf8(c.mode));
        m.Set(u"PowerType", QString::fromUtf8(c.power));
        m.Set(u"Sensitivity", static_cast<float>(c.sensitivity));
        m.Set(u"Limit", static_cast<float>(c.limit));
        m.Set(u"Inversion", tv::VBool(c.inversion));
        meters.push_back(&m);
    }
    rig_.Run(true);
    // Smoothing of 100 ms settles well within two seconds.
    Settle(2000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is a thousandth of the expected value, 0.075 for 75 and 0.5 for 500;
        // std::abs keeps it positive for the negative rows.
        EXPECT_NEAR(Reading(*meters[i]), cases[i].expected, std::abs(cases[i].expected) * 1e-3);
    }
    EXPECT_EQ(meters[0]->Last(7)->label, QStringLiteral("Тенз. Out 0;"));

    // A reset makes the relative reading the reset value and reports the zero balance, without an output of its own.
    rig::Instance& m = *meters[0];
    // The bridge still gives 75, so a reset to 10 must store a balance of 75 - 10 = 65, and the
    // relative reading becomes 75 - 65 = 10.
    m.Set(u"Value", 10.0f);
    m.SendInt(4, 1);
    Settle(500);
    EXPECT_NEAR(m.Get(u"ZeroBalance")->ToDouble().value_or(0), 65.0, 0.1);
    EXPECT_NEAR(Reading(m), 10.0, 0.1);
    // Absolute readings ignore it.
    m.Set(u"MeasureType", QStringLiteral("Абсолютные"));
    Settle(500);
    EXPECT_NEAR(Reading(m), 75.0, 0.1);
    // Without Activate nothing goes out.
    m.Set(u"Activate", tv::VBool(false));
    // Earlier readings are dropped after the switch-off, so whatever turns up on pin 6 from here
    // on was sent while inactive.
    m.ClearSent();
    Settle(500);
    EXPECT_EQ(m.Last(6), nullptr);
}

// index, value, text
struct Write {
    std::int32_t index;
    double value;
    QString text;
    bool operator==(const Write&) const = default;
};
// The unit registry creates the recorders, so the test cannot hand them its vector and they reach
// it through this pointer. It is set from SetUp to TearDown only, and OnParameter uses it without
// a null check.
std::vector<Write>* writes = nullptr;

class RecordingUnit final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        // Number and text are both stored because the index alone does not tell which of them the
        // meter wrote; the tests compare the one that matters.
        writes->push_back({index, Parameters().Value(index), Parameters().Text(index)});
    }
    void Compute(const tv::units::UnitParameters&, tv::units::UnitOutput&, std::stop_token) override {}
};

class StrainWrites : public ::testing::Test {
protected:
    // The pointer is set before a unit can exist, and the suite's programs are loaded before the
    // recorder takes the StrainGauge name, which hides the real unit from the meters made later.
    void SetUp() override {
        writes = &writes_;
        server::Server::Instance().Reset();
        tv::units::LoadSuitePrograms();
        registration_ = std::make_unique<tv::units::ProgramRegistration<RecordingUnit>>(QStringLiteral("StrainGauge"));
    }
    void TearDown() override {
        rig_.Wait(0);  // no computation runs when its program's registration goes
        // The registration goes before the pointer is cleared, so no new recorder can start with a
        // null vector.
        registration_.reset();
        writes = nullptr;
    }
    rig::Instance& Make() { return rig_.Make(u"JOV.TenzoMeter.1"); }
    // Replaces the whole list: channel i has the id 100 + i, the name K followed by i, and the
    // position i. The differing ids and positions let a test see which of them is written to the
    // unit.
    static void List(rig::Instance& c, int n) {
        c.Call(u"removeAllChannels");
        for (int i = 0; i < n; ++i)
            c.Call(u"fillChannels",
                   {100 + i, QStringLiteral("K%1").arg(i), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    }
    // Waits in steps of 100 ms, with a wait of zero before and after, so 600 gives six steps and 0
    // just the two empty waits. A remainder below 100 ms is dropped.
    void Settle(std::int64_t ms = 0) {
        for (std::int64_t t = 0; t <= ms; t += 100) {
            rig_.Wait(t == 0 ? 0 : 100);
        }
        rig_.Wait(0);
    }
    // Empties the record, so that the next check sees only what was written since; the units keep
    // appending to the same vector.
    std::vector<Write> Take() { return std::exchange(writes_, {}); }
    static std::vector<std::int32_t> Indices(const std::vector<Write>& w) {
        std::vector<std::int32_t> out;
        out.reserve(w.size());
        for (const Write& x : w)
            out.push_back(x.index);
        return out;
    }
    // Searches from the back, so the latest write to the index wins. The result points into the
    // vector passed in, which must therefore be a named one that outlives it; null means no write.
    static const Write* Find(const std::vector<Write>& w, std::int32_t index) {
        for (auto it = w.rbegin(); it != w.rend(); ++it)
            if (it->index == index) return &*it;
        return nullptr;
    }

    std::vector<Write> writes_;
    std::unique_ptr<tv::units::ProgramRegistration<RecordingUnit>> registration_;
    rig::Rig rig_;
};

TEST_F(StrainWrites, TheBlockGoesAtCreationAndOnEverySetterInIndexOrder) {
    rig::Instance& m = Make();
    Settle();
    // Indices 11 and 14 are absent: the zero balance and the reset are written on their own.
    const std::vector<std::int32_t> block = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
    EXPECT_EQ(Indices(Take()), block) << "the unit runs from creation, without a run start";

    // The rows run in order on one meter, and each setter must bring the whole block again with
    // its own index changed. A row with text compares the text, the others the number. A path is
    // cut to its file name, and an unknown Mode counts as 1.
    const struct {
        const char* property;
        tv::Variant value;
        std::int32_t index;
        double written;
        const char* text;
    } cases[] = {
        {"ClbFileName", QStringLiteral("C:\\cal\\gauge.clb"), 6, 0, "gauge.clb"},
        {"ClbFileName", QStringLiteral("plain.clb"), 6, 0, "plain.clb"},
        {"Unit", QStringLiteral("кгс"), 7, 0, "кгс"},
        // Lower case contains no "Постоянный": still alternating current.
        {"PowerType", QStringLiteral("постоянный ток"), 9, 1, ""},
        {"PowerType", QStringLiteral("Постоянный ток"), 9, 0, ""},
        {"Mode", QStringLiteral("Тензорезистор"), 3, 0, ""},
        {"Mode", QStringLiteral("что угодно"), 3, 1, ""},
        {"MeasureType", QStringLiteral("Абсолютные"), 8, 0, ""},
        {"Sensitivity", 2.5f, 4, 2.5, ""},
        {"Limit", 50.0f, 5, 50, ""},
        {"Value", -3.0f, 12, -3, ""},
        {"Smooth", 250.0f, 13, 250, ""},
        {"Inversion", tv::VBool(true), 10, 1, ""},
        {"UseClbFile", tv::VBool(true), 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        m.Set(QString::fromUtf8(c.property), c.value);
        Settle();
        const std::vector<Write> w = Take();
        EXPECT_EQ(Indices(w), block);
        const Write* at = Find(w, c.index);
        ASSERT_NE(at, nullptr);
        if (*c.text != 0)
            EXPECT_EQ(at->text, QString::fromUtf8(c.text));
        else
            EXPECT_EQ(at->value, c.written);
    }
    // The property reads back as the text that was set, not as the 0 written to the unit.
    EXPECT_EQ(m.Get(u"PowerType")->ToText(), QStringLiteral("Постоянный ток"));

    // The zero balance goes alone at index 11; Activate writes nothing.
    m.Set(u"ZeroBalance", 0.75f);
    m.Set(u"Activate", tv::VBool(true));
    Settle();
    EXPECT_EQ(Take(), (std::vector<Write>{{11, 0.75, {}}}));
}

TEST_F(StrainWrites, ChannelNamesBindOnceListedWhileRunningAndResetNeedsTheInteger) {
    rig::Instance& m = Make();
    List(m, 2);
    m.Scheme().SendMessage(jov::message::kRunMode, 1, 0);
    Settle();
    // Drops the writes made at creation and at the run start.
    Take();
    // K3 is not listed yet: the timer keeps waiting.
    m.SendInt(1, 0, jov::kind::kLabelledText, QStringLiteral("K3;"));
    m.SendInt(2, 101, jov::kind::kLabelledText, QStringLiteral("K1;"));
    Settle(1500);
    std::vector<Write> w = Take();
    // K1 is second in the list, so its position 1 is written to index 1, not the id 101. K3 has no
    // place among K0 and K1, and index 0 stays 0.
    ASSERT_NE(Find(w, 1), nullptr);
    EXPECT_EQ(Find(w, 1)->value, 1);
    EXPECT_EQ(Find(w, 0)->value, 0);
    // The new list holds K0 to K3, so the waiting name is found at position 3 without being sent
    // again.
    List(m, 4);
    Settle(600);
    w = Take();
    ASSERT_NE(Find(w, 0), nullptr);
    EXPECT_EQ(Find(w, 0)->value, 3);
    EXPECT_EQ(m.Last(7)->label, QStringLiteral("Тенз. K3;"));

    // Pin 3 takes the reset value's bits; pin 4 resets on the integer 1 only.
    m.SendBits(3, std::bit_cast<std::uint32_t>(4.5f), jov::kind::kFloat);
    // The bits of 1.0f read as the integer 1065353216, so this is not the 1 that resets; neither
    // is the 2 that follows.
    m.SendBits(4, std::bit_cast<std::uint32_t>(1.0f), jov::kind::kInteger);
    m.SendInt(4, 2);
    Settle();
    w = Take();
    EXPECT_EQ(Find(w, 12)->value, 4.5);
    EXPECT_EQ(Find(w, 14), nullptr);
    m.SendInt(4, 1);
    Settle();
    // A reset writes index 14 alone, without the block.
    EXPECT_EQ(Take(), (std::vector<Write>{{14, 1, {}}}));
    // Not running: no reset.
    m.Scheme().SendMessage(jov::message::kRunMode, 0, 0);
    m.SendInt(4, 1);
    Settle();
    EXPECT_TRUE(Take().empty());
}

TEST_F(StrainWrites, SettingsSurviveSaveAndLoad) {
    const std::vector<std::pair<const char*, tv::Variant>> settings = {{"Unit", QStringLiteral("мкм/м")},
                                                                       {"MeasureType", QStringLiteral("Абсолютные")},
                                                                       {"PowerType", QStringLiteral("Постоянный ток")},
                                                                       {"Smooth", 20.0f},
                                                                       {"Inversion", tv::VBool(true)},
                                                                       {"Mode", QStringLiteral("Тензорезистор")},
                                                                       {"Sensitivity", 2.1f},
                                                                       {"Limit", 200.0f},
                                                                       {"UseClbFile", tv::VBool(true)},
                                                                       {"ClbFileName", QStringLiteral("C:\\a\\b.clb")},
                                                                       {"Value", 7.0f}};
    rig::Instance& saved = Make();
    for (const auto& [name, value] : settings)
        saved.Set(QString::fromUtf8(name), value);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    // Comparing as text lets one check serve strings, floats and booleans alike.
    for (const auto& [name, value] : settings)
        EXPECT_EQ(loaded.Get(QString::fromUtf8(name))->ToText(), value.ToText()) << name;
}

}  // namespace
}  // namespace strain_test
