// The scenario in a rig with real neighbours: steps called in order with pauses on the clock, passes, the stop
// position, waits for other scenarios, the operator's boxes, its pins and its settings through a saved project.
#include "platform/sound/sound.h"
#include "tests/support/questions.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kProgId = u"JOV.Assistant.1";
constexpr auto kConst = u"JOV.Const.1";
// Pin numbers are one-based and follow the table in PublishesItsPinsAsTabled, so kExecute is 1 and
// kState is 6, while the same pins sit at indices 0 and 5 of Pins(). The seventh pin, at the
// bottom, has no name here.
enum Pin { kExecute = 1, kInfo, kCycles, kWaitTime, kVariables, kState };

// These must equal the component's default texts: the tests that compare against them set none of
// the three text properties first.
const QString kProcess = QStringLiteral("Сценарий выполняется...");
const QString kHappy = QStringLiteral("Сценарий успешно выполнен!");
const QString kBad = QStringLiteral("Выполнение сценария прервано!");

QString Caption(rig::Instance& i) {
    return i.Get(u"Caption")->ToText().value_or(QString());
}

tv::DispatchRef DispatchOf(rig::Instance& i) {
    return {&i.Scheme(), i.Scheme().Handle()};
}

// One step of the script text, on the neighbour of that caption.
QString Step(const QString& caption, const char* member, const char* kind, const char* types, const QString& params) {
    // Seven fields joined by tabs, with an empty comment as the last, so a step ends in a tab and
    // a line feed. The line feed belongs to the step, which lets a script be built by adding or
    // repeating steps. The second field is x in every step built here, so only the caption tells
    // the targets apart.
    return QStringList{caption,
                       QStringLiteral("x"),
                       QString::fromUtf8(member),
                       QString::fromUtf8(kind),
                       QString::fromUtf8(types),
                       params,
                       QString()}
               .join(u'\t') +
           u'\n';
}

// Tests share one order: make the components, hand over the neighbours, set ScriptText, call
// Start(), then begin a run through Execute or its pin. Time moves only through rig_.Wait(), so
// pauses can be checked to the millisecond. Results are read from what the components sent, and
// these records grow until ClearSent(), so a second run needs a clear first.
class ScenarioTest : public ::testing::Test {
protected:
    // The counter keeps captions apart (Сценарий_1, Сценарий_2). Steps name their target by
    // caption, so two scenarios with the same one could not be told apart in a script.
    rig::Instance& Scenario() {
        rig::Instance& s = rig_.Make(kProgId);
        s.Set(u"Caption", QStringLiteral("Сценарий_%1").arg(++made_));
        return s;
    }
    // As the host does before the run: a reset call, then one call for each other component.
    static void GiveNeighbours(rig::Instance& s, std::initializer_list<rig::Instance*> others) {
        s.Call(u"FillNeighbourList", {std::int32_t{0}, QString(), tv::DispatchRef{}});
        // The scenario itself is left out of the list. Steps on its own caption are still expected
        // to reach it.
        for (rig::Instance* o : others)
            s.Call(u"FillNeighbourList",
                   {static_cast<std::int32_t>(o->Scheme().Handle()), Caption(*o), DispatchOf(*o)});
    }
    // One entry for each send on the constant's output, in order, so the size tells how often
    // steps set it and not just what it holds at the end.
    std::vector<float> Values(rig::Instance& c) {
        std::vector<float> v;
        for (const rig::Sent& s : c.SentOn(1))
            v.push_back(s.AsFloat());
        return v;
    }
    // Sends on the info pin that carry no text are passed over, so a size taken from this list
    // counts texts only.
    static QStringList Texts(rig::Instance& s) {
        QStringList texts;
        for (const rig::Sent& sent : s.SentOn(kInfo))
            if (sent.typed && sent.typed->Text() != nullptr) texts.append(*sent.typed->Text());
        return texts;
    }
    // A finished run is expected to add 1 and a broken one 0. An empty list therefore means that
    // no run has ended since the last clear.
    static std::vector<std::int32_t> States(rig::Instance& s) {
        std::vector<std::int32_t> v;
        for (const rig::Sent& sent : s.SentOn(kState))
            v.push_back(sent.AsInt());
        return v;
    }
    // Whatever the constant sent while it was made is dropped, so that it does not show up in
    // Values().
    rig::Instance& Const() {
        rig::Instance& c = rig_.Make(kConst);
        c.ClearSent();
        return c;
    }
    // The clear comes after the start of the project, so anything the constants send at the start
    // is not taken for the work of a step. Only those in consts_ are cleared; scenarios keep their
    // records, and a test that starts again must clear them itself.
    void Start() {
        rig_.Run(true);
        for (rig::Instance* c : consts_)
            c->ClearSent();
    }

    rig::Rig rig_;
    // Filled by the test before Start(). Each pointer must still be live whenever Start() is
    // called, so a component that a test destroys must not be in here.
    std::vector<rig::Instance*> consts_;
    int made_ = 0;
};

TEST_F(ScenarioTest, PublishesItsPinsAsTabled) {
    rig::Instance& s = Scenario();
    using T = jov::PinType;
    using S = jov::PinSide;
    const std::vector<std::tuple<const char*, S, T>> expected{
        {"Выполнить", S::Left, T::IN_BOOL}, {"Инфо", S::Right, T::OUT_STRING}, {"Циклы", S::Left, T::IN_SIGNAL},
        {"Время", S::Left, T::IN_SIGNAL},   {"Список", S::Left, T::IN_STRING}, {"Состояние", S::Right, T::OUT_BOOL},
        {"", S::Bottom, T::IN_MANAGE}};
    // An assertion that ends the test, because the loop below indexes Pins() by the size of the
    // expected table.
    ASSERT_EQ(s.Pins().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.Pins()[i].shortName, QString::fromUtf8(std::get<0>(expected[i])));
        EXPECT_EQ(s.Pins()[i].side, std::get<1>(expected[i]));
        EXPECT_EQ(s.Pins()[i].type, std::get<2>(expected[i]));
    }
    // Other tests lean on these defaults: one pass, and a stop position far beyond their few
    // steps.
    EXPECT_EQ(s.Get(u"StopPosition")->ToInt32(), 500);
    EXPECT_EQ(s.Get(u"CycleQuantity")->ToInt32(), 1);
    EXPECT_EQ(s.Get(u"HappyEndString")->ToText(), kHappy);
}

// Three neighbours set in order, the third from a variable, with a pause of 1500 ms after the first.
TEST_F(ScenarioTest, SetsItsNeighboursInOrderWithAPauseOnTheClock) {
    rig::Instance& s = Scenario();
    rig::Instance &a = Const(), &b = Const(), &c = Const();
    consts_ = {&a, &b, &c};
    GiveNeighbours(s, {&a, &b, &c});
    // The run sets a to 1.5, pauses for 1500 ms on its own Wait, then sets b to the worked-out 2*3
    // = 6 and c to 42.5, the value that replaces &speed.
    s.Set(u"ScriptText", Step(Caption(a), "Value", "property", "float", u"1.5"_s) +
                             Step(Caption(s), "Wait", "method", "long", u"1500"_s) +
                             Step(Caption(b), "Value", "property", "float", u"2*3"_s) +
                             Step(Caption(c), "Value", "property", "float", u"&speed"_s));
    // The list arrives as text on a pin, one name, tab and value per line, and before the project
    // starts. The value must still be there when the third neighbour's step is reached.
    s.SendText(kVariables, QStringLiteral("&speed\t42.5\n"));
    Start();
    s.SendInt(kExecute, 1);
    EXPECT_EQ(Values(a), std::vector{1.5f});
    EXPECT_TRUE(Values(b).empty());
    EXPECT_EQ(Texts(s), QStringList{kProcess});
    // One millisecond short of the pause, so the next wait of 1 ms lands exactly on 1500. This
    // fails for a pause that ends early as well as for one that ends late.
    rig_.Wait(1499);
    EXPECT_TRUE(Values(b).empty());
    rig_.Wait(1);
    EXPECT_EQ(Values(b), std::vector{6.0f});
    EXPECT_EQ(Values(c), std::vector{42.5f});
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
    EXPECT_EQ(States(s), std::vector{1});
    // Only the integer 1 starts a run, not a float 1.0.
    s.Send(kExecute, 1.0f);
    // A run started by the float would have added at least the text for a run in progress, making
    // three.
    EXPECT_EQ(Texts(s).size(), 2);
}

TEST_F(ScenarioTest, PassesPauseBetweenThemAndTheStopPositionEndsARun) {
    rig::Instance& s = Scenario();
    rig::Instance& a = Const();
    consts_ = {&a};
    GiveNeighbours(s, {&a});
    // Three equal steps give three values per pass, so the number of values divided by three is
    // the number of passes done.
    s.Set(u"ScriptText", Step(Caption(a), "Value", "property", "float", u"1"_s).repeated(3));
    s.Set(u"CycleQuantity", 3);
    // The wait between passes is in seconds, unlike the Wait step, which takes milliseconds. Here
    // the passes fall at 0, 500 and 1000 ms after the call.
    s.Set(u"CycleWaitTime", 0.5f);
    Start();
    s.Call(u"Execute");
    EXPECT_EQ(Values(a).size(), 3u);
    rig_.Wait(499);
    EXPECT_EQ(Values(a).size(), 3u);
    rig_.Wait(1);
    EXPECT_EQ(Values(a).size(), 6u);
    rig_.Wait(500);
    EXPECT_EQ(Values(a).size(), 9u);
    // The texts and the state frame the whole run, not each pass: three passes still give one
    // start text, one end text and a single 1.
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
    EXPECT_EQ(States(s), std::vector{1});

    // A wait of 0 between passes still waits for the clock's turn.
    s.Set(u"CycleWaitTime", 0.0f);
    s.Set(u"CycleQuantity", 2);
    a.ClearSent();
    s.Call(u"Execute");
    EXPECT_EQ(Values(a).size(), 3u);
    rig_.Wait(1);
    EXPECT_EQ(Values(a).size(), 6u);

    // A stop position at the step count ends after the first pass; 0 calls nothing.
    for (const auto& [stop, calls] : {std::pair{3, 3u}, std::pair{0, 0u}}) {
        // With stop position 3 the first pass uses up all three steps and the other four passes
        // are not made. With 0 no step is called, yet the run still counts as a success and sends
        // its text and the state 1.
        s.Set(u"StopPosition", stop);
        s.Set(u"CycleQuantity", 5);
        a.ClearSent();
        s.ClearSent();
        s.Call(u"Execute");
        // CycleWaitTime is still 0 from above, so these 10 ms give further passes the clock turns
        // they would need to show up.
        rig_.Wait(10);
        EXPECT_EQ(Values(a).size(), calls);
        EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
        EXPECT_EQ(States(s), std::vector{1});
    }
}

TEST_F(ScenarioTest, ABreakOrTheStopOfTheProjectEndsAPauseForGood) {
    rig::Instance& s = Scenario();
    rig::Instance& a = Const();
    consts_ = {&a};
    GiveNeighbours(s, {&a});
    s.Set(u"ScriptText", Step(Caption(s), "Wait", "method", "long", u"1000"_s) +
                             Step(Caption(a), "Value", "property", "float", u"7"_s));
    Start();
    s.Call(u"Execute");
    // Half of the pause, so the Break meets a run that is waiting between two steps.
    rig_.Wait(500);
    s.Call(u"Break");
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kBad}));
    EXPECT_EQ(States(s), std::vector{0});
    // Far beyond the 500 ms that were left. A timer that outlived the Break would set the constant
    // to 7 here.
    rig_.Wait(5000);
    EXPECT_TRUE(Values(a).empty());
    s.Call(u"Break");  // outside a run: nothing
    EXPECT_EQ(Texts(s).size(), 2);

    // Started again during a pause, a run begins anew: the old pause does not move it on.
    s.ClearSent();
    s.Call(u"Execute");
    rig_.Wait(600);
    // Counted from the first call, the old pause would end at 1000 ms and the new one ends at 600
    // + 1000 = 1600 ms. The check at 1200 ms must find nothing, and the last 400 ms reach 1600.
    s.Call(u"Execute");
    rig_.Wait(600);
    EXPECT_TRUE(Values(a).empty());
    rig_.Wait(400);
    // Exactly one value: the abandoned run did not get to its second step as well.
    EXPECT_EQ(Values(a), std::vector{7.0f});

    s.ClearSent();
    s.Call(u"Execute");
    // Stopping the project during a pause is reported just like a Break, with the bad-end text and
    // the state 0.
    rig_.Run(false);
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kBad}));
    EXPECT_EQ(States(s), std::vector{0});
}

// The awaited scenario ends at once, so this run goes on before its call returns.
TEST_F(ScenarioTest, WaitsForAnotherScenario) {
    rig::Instance &s = Scenario(), &other = Scenario();
    rig::Instance &a = Const(), &b = Const();
    consts_ = {&a, &b};
    // Each scenario has its own list. s does not know b, so a value in b can only come from the
    // other scenario's step.
    GiveNeighbours(s, {&other, &a});
    GiveNeighbours(other, {&s, &b});
    s.Set(u"ScriptText", Step(Caption(other), "Execute", "method", "void", {}) +
                             Step(Caption(a), "Value", "property", "float", u"5"_s));
    other.Set(u"ScriptText", Step(Caption(b), "Value", "property", "float", u"8"_s));
    Start();
    // Control goes from s into the other scenario, which sets b and ends, and back into s, which
    // sets a, all inside this call and without a turn of the clock.
    s.Call(u"Execute");
    EXPECT_EQ(Values(b), std::vector{8.0f});
    EXPECT_EQ(Values(a), std::vector{5.0f});
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
    EXPECT_EQ(Texts(other), (QStringList{kProcess, kHappy}));

    // With a pause in the other one, this one waits for it.
    other.Set(u"ScriptText", Step(Caption(other), "Wait", "method", "long", u"300"_s) +
                                 Step(Caption(b), "Value", "property", "float", u"9"_s));
    // The project is stopped and started again because steps are bound to their neighbours at a
    // start. Start() also drops the 8 and the 5 of the first part, so the checks below see only
    // the new run.
    rig_.Run(false);
    Start();
    s.ClearSent();
    s.Call(u"Execute");
    EXPECT_TRUE(Values(a).empty());
    // The end of the other scenario's pause carries both on: it sets b to 9 and ends, and that end
    // lets s take its next step within the same wait.
    rig_.Wait(300);
    EXPECT_EQ(Values(b), std::vector{9.0f});
    EXPECT_EQ(Values(a), std::vector{5.0f});
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
}

// A sub-scenario that cannot be started never ends: the run neither goes on nor reports success, until a Break.
TEST_F(ScenarioTest, AnExecuteOnAnUnboundOrGoneNeighbourWaitsUntilABreak) {
    rig::Instance& s = Scenario();
    // A pointer and not a reference, because the second round destroys this component and then
    // sets the pointer to null.
    rig::Instance* gone = &Scenario();
    rig::Instance& a = Const();
    consts_ = {&a};
    GiveNeighbours(s, {gone, &a});
    // Read while the component still exists; the second round needs the caption after it is gone.
    const QString goneCaption = Caption(*gone);
    // The first round names a caption that no neighbour has. The second names a real one that is
    // destroyed after the start, so its step was bound and has lost its target.
    for (const QString& caption : {u"Нет такого"_s, goneCaption}) {
        s.Set(u"ScriptText",
              Step(caption, "Execute", "method", "void", {}) + Step(Caption(a), "Value", "property", "float", u"5"_s));
        if (gone != nullptr && caption == goneCaption) {
            rig_.Run(false);
            Start();  // binds the step to the neighbour, which then goes
            rig_.Destroy(gone);
            gone = nullptr;
        } else {
            Start();
        }
        // Start() leaves the scenario's own records alone, and in the second round they still hold
        // the texts and the state of the first.
        s.ClearSent();
        s.Call(u"Execute");
        // A minute on the rig's clock: the wait has no time limit that would let the run go on or
        // fail by itself within it.
        rig_.Wait(60000);
        EXPECT_TRUE(Values(a).empty()) << caption.toStdString();
        EXPECT_EQ(Texts(s), QStringList{kProcess}) << caption.toStdString();
        EXPECT_TRUE(States(s).empty()) << caption.toStdString();
        s.Call(u"Break");
        EXPECT_EQ(Texts(s), (QStringList{kProcess, kBad})) << caption.toStdString();
        EXPECT_EQ(States(s), std::vector{0}) << caption.toStdString();
    }
}

TEST_F(ScenarioTest, ScenariosThatStartEachOtherWithoutAPauseEndAsBroken) {
    rig::Instance &s = Scenario(), &other = Scenario();
    GiveNeighbours(s, {&other});
    GiveNeighbours(other, {&s});
    s.Set(u"ScriptText", Step(Caption(other), "Execute", "method", "void", {}));
    other.Set(u"ScriptText", Step(Caption(s), "Execute", "method", "void", {}));
    Start();
    // Each scenario's only step starts the other and neither pauses, so without a limit the calls
    // would nest forever and this one would not return.
    s.Call(u"Execute");
    rig_.Wait(10);
    // Which of the two reports the break is left open; it is enough that one does. What is fixed
    // is that s does not report success.
    EXPECT_TRUE(Texts(s).contains(kBad) || Texts(other).contains(kBad));
    EXPECT_FALSE(Texts(s).contains(kHappy));
    // Neither runs on: a second start ends the same way.
    s.ClearSent();
    // A Break on a waiting run sends the bad-end text and one outside a run sends nothing, so an
    // empty list shows that s had already ended.
    s.Call(u"Break");
    other.Call(u"Break");
    EXPECT_TRUE(Texts(s).isEmpty());
}

TEST_F(ScenarioTest, TheOperatorsCancelStopsTheRunAndTheBoxesShowTheirTexts) {
    rig::Instance& s = Scenario();
    rig::Instance& a = Const();
    consts_ = {&a};
    GiveNeighbours(s, {&a});
    // Five steps, and the order matters: two boxes whose answer does not stop the run, the box
    // that can stop it, then the tone and the constant, which show whether the run got past that
    // box.
    s.Set(u"ScriptText", Step(Caption(s), "BreakInfoBox", "method", "LPCOLESTR", u"\"Внимание\""_s) +
                             Step(Caption(s), "BreakPictureBox", "method", "LPCOLESTR", u"насос.bmp"_s) +
                             Step(Caption(s), "AlternativeInfoBox", "method", "LPCOLESTR", u"Дальше?"_s) +
                             Step(Caption(s), "Sound", "method", "void", {}) +
                             Step(Caption(a), "Value", "property", "float", u"3"_s));
    Start();
    // Watches both runs below: nothing may be played in the cancelled one and one tone in the
    // other.
    tv::SoundWatch tones;
    {
        // Every box gets Cancel while this object lives; the block ends it before the Ok answers
        // are set up. Both texts turn up, so Cancel on the first box let the run go on, and only
        // Cancel on the AlternativeInfoBox ended it.
        rig::MessageAnswers cancel(tv::Answer::Cancel);
        s.Call(u"Execute");
        EXPECT_EQ(cancel.texts, (QStringList{"Внимание", "Дальше?"}));
        // The picture box is asked through the questions service too; its answer changes nothing.
        EXPECT_EQ(cancel.boxes, QStringList{"Сообщение"});
    }
    EXPECT_TRUE(Values(a).empty());
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kBad}));
    EXPECT_EQ(States(s), std::vector{0});

    EXPECT_TRUE(tones.played.empty());

    // The tone sounds beside the run (here on no sound device) and the run goes on.
    s.ClearSent();
    rig::MessageAnswers ok(tv::Answer::Ok);
    s.Call(u"Execute");
    EXPECT_EQ(Values(a), std::vector{3.0f});
    EXPECT_EQ(Texts(s), (QStringList{kProcess, kHappy}));
    EXPECT_EQ(ok.boxes, QStringList{"Сообщение"});
    // 500 Hz for a second: a period is two crossings of zero.
    ASSERT_EQ(tones.played.size(), 1u);
    // The format checks below end the test on failure, since the rate is divided by and the sample
    // loop counts on one channel of 16 bits.
    const tv::PcmSound& tone = tones.played.front();
    ASSERT_EQ(tone.channels, 1);
    ASSERT_EQ(tone.bits, 16);
    ASSERT_GT(tone.rate, 0);
    EXPECT_NEAR(static_cast<double>(tone.Frames()) / tone.rate, 1.0, 1e-3);
    int crossings = 0, loudest = 0;
    for (qsizetype i = 1; i < tone.Frames(); ++i) {
        // With one channel of 16 bits, frame i starts at byte 2 * i. Reading through
        // qFromLittleEndian gives the same number on a host of either byte order.
        const int before = qFromLittleEndian<qint16>(tone.samples.constData() + 2 * (i - 1));
        const int now = qFromLittleEndian<qint16>(tone.samples.constData() + 2 * i);
        // Zero counts as not negative, so a sample of exactly 0 on the way through is not counted
        // twice: 5, 0, -5 gives one crossing and so does -5, 0, 5.
        crossings += (before < 0) != (now < 0);
        loudest = std::max(loudest, std::abs(now));
    }
    // About 1000 crossings in one second make 500 periods. The tolerance of 2 Hz leaves room for a
    // crossing lost at either end of the tone.
    EXPECT_NEAR(crossings / 2.0 / (static_cast<double>(tone.Frames()) / tone.rate), 500.0, 2.0);
    EXPECT_GT(loudest, 1000);
}

TEST_F(ScenarioTest, CyclesComeOnPinThreeAndTheWaitOnPinFourInSeconds) {
    // The project is not started in this test: both pins must set their properties outside a run
    // of the project too.
    rig::Instance& s = Scenario();
    // The fraction is cut off and not rounded, so 2.7 gives 2. 0.5 is above 0 and is therefore not
    // replaced by 1, but becomes 0 once cut.
    for (const auto& [value, cycles] :
         {std::pair{2.7f, 2}, std::pair{0.5f, 0}, std::pair{0.0f, 1}, std::pair{-3.0f, 1}}) {
        s.Send(kCycles, value);
        EXPECT_EQ(s.Get(u"CycleQuantity")->ToInt32(), cycles) << value;
    }
    // A value of 0 or below is answered with a float 1 under the label "SetCurrent".
    ASSERT_EQ(s.SentOn(kCycles).size(), 2u);
    // The answer goes out on the pin the value came in on. Of the four values only 0 and -3 got
    // one, which makes the two sends counted above.
    EXPECT_EQ(s.Last(kCycles)->kind, jov::kind::kFloat);
    EXPECT_EQ(s.Last(kCycles)->AsFloat(), 1.0f);
    EXPECT_EQ(s.Last(kCycles)->label, u"SetCurrent");
    s.Send(kWaitTime, 2.5f);
    EXPECT_EQ(s.Get(u"CycleWaitTime")->ToFloat(), 2.5f);
}

TEST_F(ScenarioTest, AStepOnItselfCallsItAndMemberNamesMustMatchExactly) {
    rig::Instance& s = Scenario();
    rig::Instance& a = Const();
    consts_ = {&a};
    GiveNeighbours(s, {&a});
    // A step on "This" binds to the component itself once the run starts.
    s.Set(u"ScriptText", Step(Caption(s), "CycleQuantity", "property", "long", u"4"_s) +
                             Step(Caption(a), "value", "property", "float", u"4"_s));  // names are exact
    Start();
    s.Call(u"Execute");
    // The default is 1, so the 4 can only come from the step that the scenario ran on itself.
    EXPECT_EQ(s.Get(u"CycleQuantity")->ToInt32(), 4);
    EXPECT_TRUE(Values(a).empty());
}

TEST_F(ScenarioTest, ItsStepsAndSettingsSurviveSavingAndOpening) {
    rig::Instance& s = Scenario();
    // Neither this constant nor &delay exists here. The script must come back as it was written,
    // whether or not its captions and variables can be resolved.
    const QString text = Step(u"Константа_1"_s, "Value", "property", "float", u"1"_s) +
                         Step(Caption(s), "Wait", "method", "long", u"&delay"_s);
    s.Set(u"ScriptText", text);
    // The count, the stop position and the three texts below differ from their defaults, so one
    // that is lost in saving would be noticed.
    s.Set(u"CycleQuantity", 3);
    s.Set(u"CycleWaitTime", 1.25f);
    s.Set(u"HappyEndString", QStringLiteral("Готово"));
    s.Set(u"BadEndString", QStringLiteral("Стоп"));
    s.Set(u"ProcessString", QStringLiteral("Идёт"));
    s.Set(u"StopPosition", 7);
    rig::Instance& back = rig_.SaveAndOpen(s);
    EXPECT_EQ(back.Get(u"ScriptText")->ToText(), text);
    // Both property names must give the script back after opening.
    EXPECT_EQ(back.Get(u"SetScriptText")->ToText(), text);
    EXPECT_EQ(back.Get(u"CycleQuantity")->ToInt32(), 3);
    EXPECT_EQ(back.Get(u"CycleWaitTime")->ToFloat(), 1.25f);
    EXPECT_EQ(back.Get(u"HappyEndString")->ToText(), u"Готово");
    EXPECT_EQ(back.Get(u"BadEndString")->ToText(), u"Стоп");
    EXPECT_EQ(back.Get(u"ProcessString")->ToText(), u"Идёт");
    EXPECT_EQ(back.Get(u"StopPosition")->ToInt32(), 7);
}

}  // namespace
