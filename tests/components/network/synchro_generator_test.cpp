// The synchronous generator on the rig: its pins as the count shapes them, what it writes to its unit at run start
// and after, the slots its indexed members reach, its settings through saving and opening, the settings dialog, and
// the signals the real unit then plays on the server's generator outputs.
#include "tests/components/generators/generator_output.h"
#include "tests/components/generators/unit_recording.h"
#include "tests/support/dialogs.h"

#include "suite/archive/signal_archive.h"
#include "suite/clients/synchro_generator_unit.h"

#include <QDir>
#include <QTemporaryDir>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

using namespace unit_recording;
using rig::OnNextDialog;

constexpr char kProgId[] = "JOV.SynchroGenerator.1";

class SynchroGenerator : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        standIn_.emplace(QString::fromLatin1(tv::units::synchro::kProgramName));
    }
    void TearDown() override {
        standIn_.reset();
        RecordingTest::TearDown();
    }
    rig::Instance& Make() { return RecordingTest::Make(kProgId); }

    // The pins as last published; the rig keeps a blanked number as a pin without a name.
    static std::vector<rig::PublishedPin> Named(rig::Instance& c) {
        // Filters by name because a shrunken count leaves nameless entries in Pins(); a plain size
        // check there would still count the pins that were taken away.
        std::vector<rig::PublishedPin> pins;
        for (const rig::PublishedPin& pin : c.Pins())
            if (!pin.shortName.isEmpty()) pins.push_back(pin);
        return pins;
    }

    // Reads one slot of an indexed member by its dispatch number. A failed call is recorded as a
    // test failure but does not stop the test, and the caller then gets an empty Variant.
    static tv::Variant GetAt(rig::Instance& c, tv::DispId id, std::int32_t slot) {
        tv::Variant result;
        EXPECT_EQ(c.Invoke(id, tv::InvokeKind::PropertyGet, {slot}, &result), tv::HResult::Ok);
        return result;
    }
    // The slot goes first and the new value last in the argument list, the order the component
    // reads for an indexed put.
    static void PutAt(rig::Instance& c, tv::DispId id, std::int32_t slot, tv::Variant value) {
        EXPECT_EQ(c.Invoke(id, tv::InvokeKind::PropertyPut, {slot, std::move(value)}, nullptr), tv::HResult::Ok);
    }

    std::optional<StandIn<RecordingUnit>> standIn_;
};

// What a run start writes for one slot of the given settings (the file name only when set, as a text write).
Writes SlotWrites(std::int32_t slot, std::int32_t channel, std::int32_t kind, bool named) {
    // Number 2 selects the slot and so must come first: the numbers after it carry no slot of
    // their own. The numbers go by groups: the sine at 10, the pulse at 20, the file at 30 and the
    // radio pulse at 50.
    Writes w = {{2, slot}, {3, channel}, {4, kind}, {10, 1}, {11, 0}, {12, 0}, {20, 1}, {21, 0}, {22, 0.5}, {23, 0}};
    // A text write appears here with the value 0, only to fix its place in the order; the text
    // itself is compared separately through record_.texts.
    if (named) w.push_back({30, 0});
    // The 19.93f is widened from float on purpose: the setting is a float, and its double value
    // differs slightly from the double literal 19.93.
    const Writes rest = {{31, 1}, {32, 0}, {33, 0},   {34, 0},  {35, 0},
                         {40, 1}, {41, 1}, {42, 10},  {43, 10}, {44, std::double_t(19.93f)},
                         {45, 0}, {50, 1}, {51, 100}, {52, 10}, {53, 0},
                         {54, 1}, {55, 0}, {56, 0}};
    w.insert(w.end(), rest.begin(), rest.end());
    return w;
}

TEST_F(SynchroGenerator, CountShapesPinsAndHeight) {
    rig::Instance& c = Make();
    ASSERT_EQ(c.Pins().size(), 3u);
    EXPECT_EQ(c.Pins()[0].shortName, QStringLiteral("Частота"));
    EXPECT_EQ(c.Pins()[0].type, jov::PinType::IN_SIGNAL);
    // Pins are spread evenly along their own side, at n / (pins on that side + 1): the first of
    // two inputs sits at 1/3, a lone output at 1/2, and three outputs at 0.25, 0.5 and 0.75.
    EXPECT_FLOAT_EQ(c.Pins()[0].y, 1.0f / 3);
    EXPECT_EQ(c.Pins()[1].shortName, QStringLiteral("Вкл/выкл"));
    EXPECT_EQ(c.Pins()[1].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(c.Pins()[2].shortName, QStringLiteral("Канал 1"));
    EXPECT_EQ(c.Pins()[2].type, jov::PinType::OUT_POLYSIGNAL);
    EXPECT_EQ(c.Pins()[2].side, jov::PinSide::Right);
    EXPECT_FLOAT_EQ(c.Pins()[2].y, 0.5f);

    struct Case {
        std::int32_t put, count;
        std::uint32_t height;
    };
    // The count is held to 1..20. The heights fit 20 + 16 for each pin on the fuller side: 3
    // outputs give 68 and 20 give 340, but one output gives 52, since the two inputs then decide.
    // The case of 3 stands last because the pin checks below need that count.
    for (const Case& k : {Case{0, 1, 52}, Case{-7, 1, 52}, Case{25, 20, 340}, Case{3, 3, 68}}) {
        c.Set(u"Quantity", k.put);
        EXPECT_EQ(c.Get(u"Quantity")->ToInt32(), k.count) << k.put;
        EXPECT_EQ(c.Get(u"Height")->ToInt32(), static_cast<std::int32_t>(k.height)) << k.put;
    }
    const std::vector<rig::PublishedPin> pins = Named(c);
    ASSERT_EQ(pins.size(), 5u);
    for (int n = 1; n <= 3; ++n) {
        // Two inputs come before the outputs, so channel n is at index n + 1, and since pin
        // numbers start at 1 it has the number n + 2.
        const rig::PublishedPin& pin = pins[static_cast<std::size_t>(n + 1)];
        EXPECT_EQ(pin.number, n + 2);
        EXPECT_EQ(pin.shortName, QStringLiteral("Канал %1").arg(n));
        EXPECT_EQ(pin.description, QStringLiteral("Канал генератора"));
        EXPECT_FLOAT_EQ(pin.y, 0.25f * static_cast<float>(n));
    }
    EXPECT_FALSE(c.EventsOf(jov::event::kComponentGeometry).empty());
}

TEST_F(SynchroGenerator, ShrinkingBlanksFromTheNewCountUpward) {
    rig::Instance& c = Make();
    c.Set(u"Quantity", 4);
    // Remembers how many pin events came before the shrink, so that the loop below looks only at
    // those the shrink itself caused.
    const std::size_t before = c.EventsOf(jov::event::kContactPinInformation).size();
    c.Set(u"Quantity", 2);
    std::vector<std::int32_t> blanked;
    // In these events argument 1 is the pin number and argument 2 the name. An unreadable name
    // becomes "?", so it can't pass for a blank one.
    const auto events = c.EventsOf(jov::event::kContactPinInformation);
    for (std::size_t i = before; i < events.size(); ++i)
        if (events[i]->args[2].ToText().value_or(QStringLiteral("?")).isEmpty())
            blanked.push_back(events[i]->args[1].ToInt32().value_or(-1));
    // Blanking starts at the number equal to the new count, 2, and runs to the old last pin, 4 + 2
    // = 6. That includes pins 2 to 4, which remain in use, so they have to be published again
    // afterwards; the two checks below show that they were.
    EXPECT_EQ(blanked, (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    ASSERT_EQ(Named(c).size(), 4u);
    EXPECT_EQ(Named(c).back().number, 4);
}

TEST_F(SynchroGenerator, RunStartWritesTheTableOfTheSlotsInUse) {
    rig::Instance& c = Make();
    c.Set(u"Quantity", 2);
    c.Set(u"Frequency", 50.0f);
    // The numbers given here equal the defaults that SlotWrites expects, so the file name is the
    // only thing that sets this slot's file group apart.
    c.Call(u"SetFileParameters",
           {std::int32_t{1}, QStringLiteral("/tmp/s.ana"), 1.0f, 0.0f, 0.0f, tv::VBool(false), 0.0f});
    PutAt(c, 4, 1, std::int32_t{2});
    // The line's first field is slot 0's channel.
    c.Set(u"GenList", QStringLiteral("5") + c.Get(u"GenList")->ToText().value().mid(1));
    EXPECT_TRUE(Take().empty()) << "nothing reaches the unit while stopped";

    Run();
    // The count and the frequency go once, ahead of the slots. Only the two slots in use follow,
    // not all 20, and 256 ends the batch.
    Writes expected = {{0, 2}, {1, 50}};
    for (const Write& w : SlotWrites(0, 5, 0, false))
        expected.push_back(w);
    for (const Write& w : SlotWrites(1, 0, 2, true))
        expected.push_back(w);
    expected.push_back({256, 0});
    // Copied before Take(), so that the comparison below does not depend on what Take() does to
    // the record.
    const auto texts = record_.texts;
    const Writes writes = Take();
    EXPECT_TRUE(Same(writes, expected)) << Text(writes);
    EXPECT_EQ(texts, (std::vector<std::pair<std::int32_t, QString>>{{30, QStringLiteral("/tmp/s.ana")}}));
    EXPECT_EQ(record_.shown, std::vector<bool>{false});
    ASSERT_NE(c.Last(3), nullptr);
    const QString help = c.Get(u"sHelpString")->ToText().value();
    // An output's label is its channel's name, a semicolon and the help string. Channels count
    // from 0 and names from 1: slot 0 on channel 5 reads "Генератор 6", and slot 1 on channel 0
    // reads "Генератор 1".
    EXPECT_EQ(c.Last(3)->label, QStringLiteral("Генератор 6;") + help);
    EXPECT_EQ(c.Last(3)->AsInt(), 0);
    EXPECT_EQ(c.Last(3)->kind, jov::kind::kInteger);
    EXPECT_EQ(c.Last(4)->label, QStringLiteral("Генератор 1;") + help);
}

TEST_F(SynchroGenerator, ChangesWhileRunningAreBatchesAndInputsAct) {
    rig::Instance& c = Make();
    // Stopped: setters store, inputs are dropped.
    c.Call(u"SetSinusParameters", {std::int32_t{0}, 2.0f, 0.5f, 90.0f});
    c.Send(1, 77.0f);
    c.SendInt(2, 1);
    EXPECT_TRUE(Take().empty());
    // The 77 sent to the frequency pin left no trace, so the default of 1 is still there, while
    // the offset given to the setter in the same stopped state was kept.
    EXPECT_EQ(c.Get(u"Frequency")->ToFloat(), 1.0f);
    EXPECT_EQ(GetAt(c, 10, 0).ToFloat(), 0.5f);

    Run();
    // Throws away the batch of the run start, so that the first case below sees its own writes
    // alone.
    Take();
    // The cases share one running component and go in order, so each starts from the state the
    // last one left. The count is still 1, yet changes to slots 1, 2, 3 and 19 are written too:
    // the count limits what a run start sends, not what a later change sends.
    struct Case {
        const char* what;
        std::function<void()> act;
        Writes writes;
    } cases[] = {
        {"sine",
         [&] {
             c.Call(u"SetSinusParameters", {std::int32_t{3}, 2.0f, 0.5f, 90.0f});
         },
         {{2, 3}, {10, 2}, {11, 0.5}, {12, 90}, {256, 0}}},
        {"pulse",
         [&] {
             c.Call(u"SetPulseParameters", {std::int32_t{1}, 3.0f, -1.0f, 0.25f, 45.0f});
         },
         {{2, 1}, {20, 3}, {21, -1}, {22, 0.25}, {23, 45}, {256, 0}}},
        {"radio pulse",
         [&] {
             c.Call(u"SetRadioPulseParameters",
                    {std::int32_t{2}, 1.5f, 200.0f, 20.0f, 0.25f, std::int32_t{3}, 0.5f, 30.0f});
         },
         {{2, 2}, {50, 1.5}, {51, 200}, {52, 20}, {53, 0.25}, {54, 3}, {55, 0.5}, {56, 30}, {256, 0}}},
        {"file without a name",
         [&] {
             // An empty name gives no write 30, as at a run start; the other file settings still
             // go out.
             c.Call(u"SetFileParameters", {std::int32_t{0}, QString(), 2.0f, 1.5f, 10.0f, tv::VBool(true), 3.0f});
         },
         {{2, 0}, {31, 2}, {32, 1.5}, {33, 10}, {34, 1}, {35, 3}, {256, 0}}},
        {"kind", [&] { PutAt(c, 4, 42, std::int32_t{4}); }, {{2, 19}, {4, 4}, {256, 0}}},
        {"frequency", [&] { c.Set(u"Frequency", 12.5f); }, {{1, 12.5}, {256, 0}}},
        {"frequency pin", [&] { c.Send(1, 25.0f); }, {{1, 25}, {256, 0}}},
        {"on", [&] { c.SendInt(2, 1); }, {{255, 0}}},
        {"off", [&] { c.SendInt(2, 0); }, {{127, 0}}},
    };
    for (const Case& k : cases) {
        k.act();
        const Writes writes = Take();
        EXPECT_TRUE(Same(writes, k.writes)) << k.what << ": " << Text(writes);
    }
    // While running, a value from the pin also replaces the stored property: 25 came by the pin,
    // after 12.5 had been set directly.
    EXPECT_EQ(c.Get(u"Frequency")->ToFloat(), 25.0f);

    // Stopping stops the program; nothing more is written.
    rig_.Run(false);
    c.SendInt(2, 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SynchroGenerator, SlotsAreClampedBothWays) {
    rig::Instance& c = Make();
    PutAt(c, 9, 42, 4.5f);  // SinusLevel: slot 19
    // Slots below 0 go to 0 and those above 19 go to 19, for reading as for writing. Two different
    // values are stored so that a read from the wrong end would show.
    PutAt(c, 9, -5, 2.5f);  // slot 0
    EXPECT_EQ(GetAt(c, 9, 19).ToFloat(), 4.5f);
    EXPECT_EQ(GetAt(c, 9, 100).ToFloat(), 4.5f);
    EXPECT_EQ(GetAt(c, 9, -1).ToFloat(), 2.5f);
    PutAt(c, 20, 99, std::int32_t{7});  // RadioPulseQuantity
    EXPECT_EQ(GetAt(c, 20, 19).ToInt32(), 7);
}

TEST_F(SynchroGenerator, SettingsSurviveSavingAndOpening) {
    rig::Instance& c = Make();
    c.Set(u"Quantity", 3);
    c.Set(u"Frequency", 40.0f);
    PutAt(c, 4, 2, std::int32_t{3});
    // The path holds Cyrillic letters and a comma, so the saved form has to carry both without
    // loss or a false split.
    c.Call(u"SetFileParameters",
           {std::int32_t{1}, QStringLiteral("/данные/a,b.ana"), 2.0f, 1.0f, 5.0f, tv::VBool(true), 7.0f});
    PutAt(c, 17, 2, 250.0f);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"Quantity")->ToInt32(), 3);
    EXPECT_EQ(opened.Get(u"Frequency")->ToFloat(), 40.0f);
    // Comparing the whole text covers the kind, the file settings and the value put into slot 2 at
    // once. The first component is still alive here, so both can be read.
    EXPECT_EQ(opened.Get(u"GenList")->ToText(), c.Get(u"GenList")->ToText());
    EXPECT_EQ(Named(opened).size(), 5u);
}

// The dialog: the list, the channel box and the pages, and that only OK hands the table back.
TEST_F(SynchroGenerator, SettingsDialogEditsACopy) {
    rig::Instance& c = Make();
    c.Set(u"Quantity", 2);
    const QString before = c.Get(u"GenList")->ToText().value();

    // Cancel after changes leaves the table as it was.
    OnNextDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка параметров синхронного генератора"));
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("generators"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_GE(list->viewport()->width(), 30 + 150 + 200) << "the three columns fit without scrolling";
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Генератор 1"));
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Синус"));
        auto* channel = d.findChild<QComboBox*>(QStringLiteral("channel"));
        EXPECT_EQ(channel->count(), 0) << "no DAC count from the host";
        auto* level =
            d.findChild<QWidget*>(QStringLiteral("Синус"))->findChild<QLineEdit*>(QStringLiteral("Уровень, В"));
        EXPECT_EQ(level->text(), QStringLiteral("1.0000"));
        level->setText(QStringLiteral("3"));
        // Qt's setText does not emit editingFinished, so the test emits it, as leaving the field
        // would.
        emit level->editingFinished();
        rig::ButtonText(d, QStringLiteral("Cancel"))->click();
    });
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(c.Get(u"GenList")->ToText(), before);

    // OK: a channel chosen, a level beyond the slider's range, and a kind changed and changed back on generator 2.
    rig_.SetGeneratorCount(4);
    OnNextDialog([](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>(QStringLiteral("generators"));
        auto* channel = d.findChild<QComboBox*>(QStringLiteral("channel"));
        ASSERT_EQ(channel->count(), 4);
        EXPECT_EQ(channel->itemText(3), QStringLiteral("Генератор 4"));
        QWidget* sine = d.findChild<QWidget*>(QStringLiteral("Синус"));
        auto* level = sine->findChild<QLineEdit*>(QStringLiteral("Уровень, В"));
        level->setText(QStringLiteral("25"));
        emit level->editingFinished();
        EXPECT_EQ(level->text(), QStringLiteral("25.0000"));

        list->setCurrentItem(list->topLevelItem(1));
        channel->setCurrentIndex(2);
        // setCurrentIndex emits only the change signal; activated belongs to a user's choice and
        // is emitted by hand. The tab bar further down needs no such help, as its currentChanged
        // also follows a change made in code.
        emit channel->activated(2);
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Генератор 3"));
        auto* tabs = d.findChild<QTabBar*>(QStringLiteral("kinds"));
        QWidget* pulse = d.findChild<QWidget*>(QStringLiteral("Импульс"));
        tabs->setCurrentIndex(1);
        EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Импульс"));
        auto* amplitude = pulse->findChild<QLineEdit*>(QStringLiteral("Уровень, В"));
        amplitude->setText(QStringLiteral("2.5"));
        emit amplitude->editingFinished();
        // Going back to the sine page sets the kind to 0 again but must not drop the pulse level
        // just entered; the read of member 12 after the dialog checks for 2.5.
        tabs->setCurrentIndex(0);
        rig::ButtonText(d, QStringLiteral("OK"))->click();
    });
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(GetAt(c, 9, 0).ToFloat(), 25.0f);
    EXPECT_EQ(GetAt(c, 4, 1).ToInt32(), 0);
    EXPECT_EQ(GetAt(c, 12, 1).ToFloat(), 2.5f);
    const QString line = c.Get(u"GenList")->ToText().value();
    // The line starts with the channel and the kind: index 2 as chosen in the box, then 0 for the
    // sine.
    EXPECT_TRUE(line.section(u'\n', 1, 1).startsWith(QStringLiteral("2\t0\t"))) << line.toStdString();
    EXPECT_EQ(c.Get(u"Quantity")->ToInt32(), 2) << "the dialog adds no generator";
}

}  // namespace

namespace {

using namespace generator_output;

// The real unit: what it plays on the generator outputs, measured from the samples alone.
class SynchroSignal : public GeneratorOutputTest {
protected:
    void SetUp() override {
        GeneratorOutputTest::SetUp();
        tv::units::LoadSuitePrograms();
    }
    // The id of the generator output at a position among them.
    static std::int32_t OutputId(std::int32_t generator) {
        Server& server = Server::Instance();
        for (std::int32_t i = 0, n = 0; i < server.ChannelCount(); ++i) {
            auto channel = server.ChannelAt(i);
            // The && keeps n from moving on channels of other types, so it counts generator
            // outputs only. With fewer outputs than asked for, the result is 0.
            if (channel->Spec().type == tv::server::ChannelType::GeneratorOutput && n++ == generator)
                return channel->Id();
        }
        return 0;
    }
};

// Rising crossings of the middle level, interpolated: their count over their span.
double Frequency(const std::vector<float>& x, double rate) {
    // Needs at least one sample, because both iterators are dereferenced at once. A constant
    // signal never lies below its own middle, so it gives 0.
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double middle = (static_cast<double>(*hi) + *lo) / 2;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < middle && x[i] >= middle) {
            // Places the crossing between the two samples by a straight line: from -1 to 3 with
            // the middle at 0 it lies 0.25 of a sample after the first. The strict test on the
            // left sample keeps the divisor above zero.
            const double at = static_cast<double>(i - 1) + (middle - x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    // Crossings enclose one period fewer than their count: at 10000 samples a second, crossings at
    // 100, 300 and 500 make 2 · 10000 / 400 = 50 Hz. A single crossing spans nothing, hence the 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}
double Mean(const std::vector<float>& x) {
    // The 0.0 makes accumulate add in double; an integer start would cut off the fraction at every
    // step.
    return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}
double Rms(const std::vector<float>& x) {
    // The mean is taken out first, so an offset does not count towards the level. With it left in,
    // a sine of 1.5 on an offset of 0.25 would give about 1.52 and miss the tolerance.
    const double mean = Mean(x);
    double sum = 0;
    for (float v : x)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

TEST_F(SynchroSignal, TheOutputsCarryWhatWasSet) {
    rig::Instance& c = Make("JOV.SynchroGenerator.1");
    c.Set(u"Quantity", 2);
    c.Set(u"Frequency", 50.0f);
    c.Call(u"SetSinusParameters", {std::int32_t{0}, 1.5f, 0.25f, 0.0f});
    // Generator 2 plays a pulse on the second output.
    c.Set(u"GenList", [&] {
        QStringList lines = c.Get(u"GenList")->ToText().value().split(u'\n');
        QStringList fields = lines[1].split(u'\t');
        fields[0] = QStringLiteral("1");
        fields[1] = QStringLiteral("1");
        fields[5] = QStringLiteral("2");     // amplitude
        fields[6] = QStringLiteral("-0.5");  // offset
        fields[7] = QStringLiteral("0.25");  // duty
        lines[1] = fields.join(u'\t');
        return lines.join(u'\n');
    }());
    rig_.Run(true);
    Wait(2000);
    // 1.5 s: whole periods of 50 Hz.
    const std::vector<float> sine = Newest(OutputId(0), 1.5);
    const std::vector<float> pulse = Newest(OutputId(1), 1.5);
    ASSERT_FALSE(sine.empty());
    ASSERT_FALSE(pulse.empty());
    EXPECT_NEAR(Frequency(sine, kRate), 50, 50 * 1e-4);
    EXPECT_NEAR(Rms(sine), 1.5, 1.5 * 1e-3) << "the level is the RMS";
    EXPECT_NEAR(Mean(sine), 0.25, 1e-3);
    EXPECT_NEAR(Frequency(pulse, kRate), 50, 50 * 1e-4);
    // The pulse rises from its offset by its full amplitude, not by half to either side: it runs
    // from -0.5 to 1.5, and a quarter of each period at the top makes the mean 0.
    EXPECT_NEAR(Mean(pulse), -0.5 + 2 * 0.25, 1e-3);
    const auto [lo, hi] = std::minmax_element(pulse.begin(), pulse.end());
    EXPECT_FLOAT_EQ(*lo, -0.5f);
    EXPECT_FLOAT_EQ(*hi, 1.5f);

    // Off silences both; on plays again; a new frequency reaches both at once.
    c.SendInt(2, 0);
    Wait(500);
    // Reads only the last 0.2 s of the 0.5 s waited, so samples played before the switch went off
    // stay outside.
    const std::vector<float> silent = Newest(OutputId(0), 0.2);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0; }));
    c.SendInt(2, 1);
    c.Send(1, 120.0f);
    Wait(1000);
    EXPECT_NEAR(Frequency(Newest(OutputId(0), 0.5), kRate), 120, 120 * 1e-4);
    EXPECT_NEAR(Frequency(Newest(OutputId(1), 0.5), kRate), 120, 120 * 1e-4);
    rig_.Run(false);
}

// A signal file: a ramp of one unit a sample at 1000 Hz, 2000 samples, named as a bare name in the current folder.
// Coefficient 0.004 (the output's range is ±10 V), delay 0.4 s, compression 50 % (twice the pace), start time 0.1 s:
// after the delay the output climbs from 0.004 · 100 at 0.004 · 1000 · 2 a second until the file's end 0.95 s
// later, then is silent or, cycling, climbs again from 0.
TEST_F(SynchroSignal, ASignalFilePlaysFromItsStartTimeAfterItsDelay) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previous = QDir::currentPath();
    // The table names the file without a folder, so it is found only while the current folder is
    // this one. The setting belongs to the whole process and is put back at the end.
    QDir::setCurrent(folder.path());
    std::vector<float> ramp(2000);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    {
        tv::archive::ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(folder.filePath(QStringLiteral("ramp.ana"))));
        ASSERT_TRUE(writer.Append(ramp));
        tv::archive::ArchiveParams params;
        params.frequency = QStringLiteral("1000");
        params.format = QString::fromUtf16(tv::archive::kFloatFormat);
        ASSERT_TRUE(writer.Finish(params));
    }
    // A file sample lasts 12.5 output samples here, so its rise of 0.004 is spread over steps of
    // 0.00032.
    constexpr double kStep = 0.004 * 1000 * 2 / kRate;  // per output sample
    for (const bool cycle : {false, true}) {
        SCOPED_TRACE(cycle);
        rig::Instance& c = Make("JOV.SynchroGenerator.1");
        c.Set(u"GenList", [&] {
            QStringList lines = c.Get(u"GenList")->ToText().value().split(u'\n');
            QStringList fields = lines[0].split(u'\t');
            fields[1] = QStringLiteral("2");
            fields[9] = QStringLiteral("0.004");
            fields[10] = QStringLiteral("0.4");
            fields[11] = QStringLiteral("50");
            fields[12] = QStringLiteral("0.1");
            fields[13] = QStringLiteral("ramp.ana");
            fields[14] = cycle ? QStringLiteral("1") : QStringLiteral("0");
            lines[0] = fields.join(u'\t');
            return lines.join(u'\n');
        }());
        Wait(0);
        // Taken on the output channel's own clock just before the start, to be compared with the
        // time of the first sample that plays.
        const double started = Server::Instance().ChannelById(OutputId(0))->Time(Server::Instance().NowMs());
        rig_.Run(true);
        Wait(2500);
        double first = 0;
        const std::vector<float> x = Newest(OutputId(0), 2.4, &first);
        ASSERT_FALSE(x.empty());
        // The first sample that plays, and the stretch that climbs from it.
        const auto on = std::find_if(x.begin(), x.end(), [](float v) { return v != 0; });
        ASSERT_NE(on, x.end());
        const auto begin = static_cast<std::size_t>(on - x.begin());
        EXPECT_NEAR(first + static_cast<double>(begin) / kRate - started, 0.4, 0.02) << "the delay";
        EXPECT_NEAR(*on, 0.4, kStep * 1.01);
        std::size_t end = begin + 1;
        // The margin of 2e-5 is a sixteenth of a step: wide enough for float rounding, narrow
        // enough to end the climb at the first sample that holds or drops.
        while (end < x.size() && std::abs(x[end] - x[end - 1] - kStep) < 2e-5)
            ++end;
        // The climb ends at the last sample, (1999 - 100) / 1000 s of the file at twice its pace; the last sample
        // is held for its own span (12.5 output samples), and then the file is over or, cycling, runs down to its
        // first sample and climbs again.
        EXPECT_NEAR(static_cast<double>(end - begin) / kRate, 0.9495, 2.0 / kRate);
        EXPECT_NEAR(x[end - 1], 0.004 * 1999, 0.004);
        // Makes sure that the fixed distances read below, up to 500 samples past the end, lie
        // inside the recording.
        ASSERT_LT(end + 1000, x.size());
        if (cycle) {
            // 50 output samples span four file samples, enough to hold the drop back to the file's
            // beginning.
            const float lowest = *std::min_element(x.begin() + static_cast<std::ptrdiff_t>(end),
                                                   x.begin() + static_cast<std::ptrdiff_t>(end) + 50);
            EXPECT_NEAR(lowest, 0, kStep * 1.01) << "again from the file's beginning";
            EXPECT_NEAR(x[end + 500] - x[end + 400], 100 * kStep, 1e-4);
        } else {
            EXPECT_NEAR(x[end], 0.004 * 1999, 1e-4) << "the last sample held";
            // 12.5 output samples of holding round up to 13, so silence must be complete from
            // there on.
            EXPECT_TRUE(std::all_of(x.begin() + static_cast<std::ptrdiff_t>(end) + 13, x.end(),
                                    [](float v) { return v == 0; }));
        }
        rig_.Run(false);
        // Removed before the next pass, so that this component does not start again with the new
        // one and play on the same output.
        rig_.Destroy(&c);
    }
    QDir::setCurrent(previous);
}

}  // namespace
