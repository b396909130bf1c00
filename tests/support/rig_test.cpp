// The rig against a real component: peers feed and record, the run start's resend round reaches the peers, two
// instances link and unlink, the clock moves only when the rig waits, and an instance comes back from a saved file.
#include "tests/support/rig.h"
#include "tests/support/keeper.h"

#include "platform/window/clock.h"

#include <gtest/gtest.h>

namespace {

using jov::dispid::kSecondIdent;
using jov::event::kContactPinInformation;
using jov::event::kDefineView;

// Each test builds its own Rig, creates instances by program id, drives their pins or properties
// and checks what the rig recorded. JOV.Sum.1 adds the numbers sent to pins 1 and 2 and answers on
// pin 3, so results can be worked out by hand. Records pile up until ClearSent, so a test that
// looks for fresh output clears first. The pin numbers below belong to that component and have to
// follow it.
constexpr std::int32_t kFirst = 1, kSecond = 2, kOutput = 3;

TEST(Rig, FeedsInputsAndRecordsOutputsWithTheSendersLabel) {
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->EventsOf(kDefineView).size(), 1u);
    EXPECT_EQ(sum->EventsOf(kContactPinInformation).size(), sum->Pins().size());

    sum->Send(kFirst, 2.5f, QStringLiteral("a"));
    sum->Send(kSecond, 4.0f, QStringLiteral("b"));
    // The component answers each send without a run or a wait, so two sends leave two records, and
    // the last holds 2.5 + 4.0 = 6.5.
    ASSERT_EQ(sum->SentOn(kOutput).size(), 2u);
    const rig::Sent* last = sum->Last(kOutput);
    EXPECT_EQ(last->route, rig::Sent::Route::Value);
    EXPECT_EQ(last->kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(last->AsFloat(), 6.5f);
    EXPECT_EQ(last->label, sum->Get(u"sHelpString")->ToText());
    EXPECT_EQ(sum->Last(kFirst), nullptr);  // inputs send nothing back
}

TEST(Rig, RunStartAsksThePeersOfUnfedInputs) {
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(sum, nullptr);
    // The answers are set before the run because the component asks during Run(true); 3 + 5 then
    // gives the 8 expected below.
    sum->AnswerResend(kFirst, 3.0f);
    sum->AnswerResend(kSecond, 5.0f);
    rig.Run(true);
    EXPECT_GE(sum->ResendRequests(kFirst), 1);
    EXPECT_GE(sum->ResendRequests(kSecond), 1);
    ASSERT_NE(sum->Last(kOutput), nullptr);
    EXPECT_FLOAT_EQ(sum->Last(kOutput)->AsFloat(), 8.0f);
    rig.Run(false);
}

TEST(Rig, ConnectsAndDisconnectsTwoInstances) {
    rig::Rig rig;
    rig::Instance* a = rig.Create(u"JOV.Sum.1");
    rig::Instance* b = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The second input is fed before the link exists and its record dropped, so the output read
    // below comes from the link.
    b->Send(kSecond, 10.0f);
    b->ClearSent();
    rig.Connect(*a, kOutput, *b, kFirst);
    a->Send(kFirst, 1.0f);
    ASSERT_NE(b->Last(kOutput), nullptr);
    // Pin 2 of a is never fed, so the expectation is built from a's own output: b adds its 10 to
    // whatever arrived.
    EXPECT_FLOAT_EQ(b->Last(kOutput)->AsFloat(), a->Last(kOutput)->AsFloat() + 10.0f);

    rig.Disconnect(*a, kOutput, *b, kFirst);
    // Clearing after the link is cut makes the null below mean that a's second send did not reach
    // b.
    b->ClearSent();
    a->Send(kFirst, 2.0f);
    EXPECT_EQ(b->Last(kOutput), nullptr);
}

TEST(Rig, MakesTwinsThatNameEachOther) {
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1", true);
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(sum->Operator(), nullptr);
    EXPECT_EQ(&sum->Target(), sum->Operator());
    tv::Variant schemeTwin, operatorTwin;
    sum->Scheme().GetProperty(kSecondIdent, schemeTwin);
    sum->Operator()->GetProperty(kSecondIdent, operatorTwin);
    EXPECT_EQ(schemeTwin.ToInt32(), static_cast<std::int32_t>(sum->Operator()->Handle()));
    EXPECT_EQ(operatorTwin.ToInt32(), static_cast<std::int32_t>(sum->Scheme().Handle()));
    std::vector<std::pair<bool, std::int32_t>> views;
    for (const rig::Event* e : sum->EventsOf(kDefineView))
        views.emplace_back(e->fromOperator, *e->args[0].ToInt32());
    // The comparison is ordered: the operator twin's event with 1 comes before the scheme twin's
    // with 0.
    EXPECT_EQ(views, (std::vector<std::pair<bool, std::int32_t>>{{true, 1}, {false, 0}}));

    // The peer is linked to both twins, as the program links every pairing.
    sum->Send(kFirst, 1.0f);
    ASSERT_EQ(sum->SentOn(kOutput).size(), 2u);
    // The flags need only differ, which means one record from each twin, in either order.
    EXPECT_NE(sum->SentOn(kOutput)[0].fromOperator, sum->SentOn(kOutput)[1].fromOperator);
}

TEST(Rig, SavesAndOpensWhatOnlyTheExchangeKeeps) {
    // Declared before the rig, the registration is destroyed after it and so covers the rig's
    // whole life.
    const rig::KeeperRegistration registration;
    rig::Rig rig;
    rig::Instance& saved = rig.Make(QString::fromLatin1(rig::kKeeperProgId));
    ASSERT_TRUE(saved.Call(u"SelectDevice", {std::int32_t{7}}).has_value());
    ASSERT_EQ(saved.Set(u"Gain", 2.5f), tv::HResult::Ok);
    rig::Instance& opened = rig.SaveAndOpen(saved);
    EXPECT_NE(&opened, &saved);
    EXPECT_EQ(opened.Call(u"Device")->ToInt32(), 7);
    EXPECT_EQ(opened.Get(u"Gain")->ToFloat(), 2.5f);
    EXPECT_EQ(saved.Call(u"Device")->ToInt32(), 7);
}

// The save hands the shown view's values to the twins, as the program's does: the operator target's view by default.
TEST(Rig, SavesAndOpensTwinsWithTheShownInstancesValuesJoinedAndLinked) {
    using Shown = rig::Rig::ShownView;
    // Before the save the operator twin holds 1.5 and the scheme twin 3.0, so the value found
    // afterwards tells which view was handed over.
    const struct {
        Shown shown;
        float first;
    } cases[] = {{Shown::OfTarget, 1.5f}, {Shown::Run, 1.5f}, {Shown::Design, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shown));
        rig::Rig rig;
        rig::Instance& saved = rig.Make(u"JOV.Sum.1", true);
        const tv::DispId first = saved.Scheme().GetIdOfName(u"First").value_or(-1);
        ASSERT_EQ(saved.Set(u"First", 1.5f), tv::HResult::Ok);  // the operator twin, the target
        ASSERT_EQ(saved.Scheme().PutProperty(first, 3.0f), tv::HResult::Ok);
        rig::Instance& opened = rig.SaveAndOpen(saved, c.shown);
        ASSERT_NE(opened.Operator(), nullptr);
        EXPECT_EQ(&opened.Target(), opened.Operator());
        // The saved pair is checked as well, since the save writes to its twins: with Design the
        // operator twin goes from 1.5 to 3.0.
        for (const rig::Instance* instance : {&saved, &opened}) {
            tv::Variant operatorFirst, schemeFirst;
            instance->Operator()->GetProperty(first, operatorFirst);
            instance->Scheme().GetProperty(first, schemeFirst);
            EXPECT_EQ(operatorFirst.ToFloat(), c.first);
            EXPECT_EQ(schemeFirst.ToFloat(), c.first);
        }
        tv::Variant schemeTwin;
        opened.Scheme().GetProperty(kSecondIdent, schemeTwin);
        EXPECT_EQ(schemeTwin.ToInt32(), static_cast<std::int32_t>(opened.Operator()->Handle()));
        opened.Send(kSecond, 1.0f);
        ASSERT_EQ(opened.SentOn(kOutput).size(), 2u);
        EXPECT_NE(opened.SentOn(kOutput)[0].fromOperator, opened.SentOn(kOutput)[1].fromOperator);
    }
}

TEST(Rig, TimeMovesOnlyWhenTheRigWaits) {
    rig::Rig rig;
    const auto start = tv::Clock::Now();
    int fired = 0;
    const auto timer = tv::Clock::Start(250, true, [&] { ++fired; });
    EXPECT_EQ(tv::Clock::Now(), start);
    rig.Wait(1000);
    EXPECT_EQ(tv::Clock::Now(), start + 1000);
    // With a period of 250 the timer fires at 250, 500, 750 and 1000, so the firing due at the
    // very end of the wait counts.
    EXPECT_EQ(fired, 4);
    // The callback holds a reference to the local counter, so the timer must not outlive this
    // test.
    tv::Clock::Stop(timer);
}

}  // namespace
