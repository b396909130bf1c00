// Constant, difference, integrator and increment.
#include "tests/components/scalar/scalar_fixture.h"

#include <vector>

namespace scalar_test {
namespace {

using ::testing::ElementsAre;

// The constant sends when set, when linked, and at every start and stop.
TEST_F(ScalarTest, ConstantSendsAtSetLinkRunAndStop) {
    rig::Instance& constant = Make("JOV.Const.1");
    constant.Set(u"Value", 5.0f);
    ASSERT_NE(constant.Last(1), nullptr);
    EXPECT_EQ(constant.Last(1)->AsFloat(), 5);
    EXPECT_EQ(constant.Last(1)->kind, jov::kind::kFloat);
    EXPECT_EQ(constant.Last(1)->label, HelpString(constant));

    rig::Instance& sum = Make("JOV.Sum.1");
    rig_.Connect(constant, 1, sum, 1);
    ASSERT_NE(sum.Last(3), nullptr);
    EXPECT_EQ(sum.Last(3)->AsFloat(), 6);  // 5 + the default 1

    constant.ClearSent();
    rig_.Run(true);
    EXPECT_EQ(Count(constant, 1), 1u);
    rig_.Run(false);
    EXPECT_EQ(Count(constant, 1), 2u);
    EXPECT_EQ(constant.Last(1)->AsFloat(), 5);
}

TEST_F(ScalarTest, ConstantValueSurvivesSaveAndLoad) {
    rig::Instance& saved = Make("JOV.Const.1");
    saved.Set(u"Value", -2.5f);
    EXPECT_EQ(GetFloat(Make("JOV.Const.1"), u"Value"), 0);
    EXPECT_EQ(GetFloat(Reloaded(saved), u"Value"), -2.5f);

    // A stream of an earlier version holds the value as well.
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    ASSERT_EQ(stream.entries.front().name, u"_Version");
    stream.entries.front().value = tv::Variant(std::uint32_t{0x10000});
    rig::Instance& older = rig_.MakeFromExchange(u"JOV.Const.1", stream);
    EXPECT_EQ(GetFloat(older, u"Value"), -2.5f);
}

TEST_F(ScalarTest, DifferenceOfSuccessiveInputs) {
    rig::Instance& delta = Make("JOV.DeltaMeter.1");
    delta.Send(1, 10);
    rig_.Run(true);
    delta.ClearSent();
    for (float x : {3.0f, 5.0f, 4.0f})
        delta.Send(1, x);
    EXPECT_THAT(Floats(delta.SentOn(2)), ElementsAre(3, 2, -1));
    rig_.Run(false);
    delta.Send(1, 7);  // the first after a stop passes unchanged
    EXPECT_EQ(delta.Last(2)->AsFloat(), 7);
}

TEST_F(ScalarTest, IntegratorSumsAndResets) {
    rig::Instance& integrator = Make("JOV.Integrator.1");
    for (float x : {1.0f, 2.0f, 3.0f})
        integrator.Send(1, x);
    integrator.SendInt(2, 0);  // false changes nothing
    integrator.Send(2, 1.0f);  // neither do the float bits of 1.0
    integrator.Send(1, 1);
    integrator.SendInt(2, 1);
    EXPECT_EQ(Count(integrator, 3), 4u);  // the reset sends nothing
    integrator.Send(1, 4);
    EXPECT_THAT(Floats(integrator.SentOn(3)), ElementsAre(1, 3, 6, 7, 4));
    rig_.Run(true);
    integrator.Send(1, 2);
    EXPECT_EQ(integrator.Last(3)->AsFloat(), 2);
}

TEST_F(ScalarTest, IncrementCountsPulses) {
    rig::Instance& inc = Make("JOV.Increment.1");
    EXPECT_EQ(GetFloat(inc, u"Step"), 1);
    inc.SendInt(2, 1);
    EXPECT_EQ(inc.Last(3)->AsFloat(), 1);  // a new increment starts at 0 with step 1

    inc.Set(u"Step", 0.5f);
    inc.Send(1, 2);
    EXPECT_EQ(Count(inc, 3), 1u);  // the input sets the value without sending
    inc.SendInt(2, 1);
    inc.SendInt(2, 0);
    inc.SendInt(2, 1);
    inc.SendInt(4, 0);
    EXPECT_THAT(Floats(inc.SentOn(3)), ElementsAre(1, 2.5f, 3));
    rig_.Run(true);
    rig_.Run(false);
    EXPECT_EQ(GetFloat(inc, u"Value"), 3);  // the value survives a start and a stop
    inc.SendInt(4, 1);
    EXPECT_EQ(inc.Last(3)->AsFloat(), 0);
    EXPECT_EQ(GetFloat(inc, u"Value"), 0);
}

// The exchange keeps only the step; the project file keeps the value too, by name.
TEST_F(ScalarTest, IncrementKeepsTheStepAndTheValueThroughAProject) {
    rig::Instance& saved = Make("JOV.Increment.1");
    saved.Set(u"Step", 0.25f);
    saved.Set(u"Value", 9.0f);
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    ASSERT_EQ(stream.entries.size(), 2u);  // the version and the step
    EXPECT_EQ(stream.entries[1].value.ToFloat(), 0.25f);
    rig::Instance& loaded = Reloaded(saved);
    EXPECT_EQ(GetFloat(loaded, u"Step"), 0.25f);
    EXPECT_EQ(GetFloat(loaded, u"Value"), 9.0f);
}

// The reset pin follows the output, so stored links know it as pin 4.
TEST_F(ScalarTest, IncrementPins) {
    using enum jov::PinSide;
    using enum jov::PinType;
    const auto& pins = Make("JOV.Increment.1").Pins();
    ASSERT_EQ(pins.size(), 5u);
    const struct {
        jov::PinSide side;
        jov::PinType type;
        std::int32_t kind;
        float y;
        bool flagB;
        const char* name;
        const char* description;
    } expected[] = {
        {Left, IN_SIGNAL, 1, 0.25f, false, "Вход", "На вход подается значение"},
        {Left, IN_BOOL, 0, 0.5f, false, "Импульс", "Импульс"},
        {Right, OUT_SIGNAL, 1, 0.5f, false, "Выход", "На выходе результат инкрементирования"},
        {Left, IN_BOOL, 0, 0.75f, false, "Сброс", "Сброс"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].side, expected[i].side) << i;
        EXPECT_EQ(pins[i].type, expected[i].type) << i;
        EXPECT_EQ(pins[i].kind, expected[i].kind) << i;
        EXPECT_EQ(pins[i].y, expected[i].y) << i;
        EXPECT_TRUE(pins[i].flagA) << i;
        EXPECT_EQ(pins[i].flagB, expected[i].flagB) << i;
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(pins[i].description, QString::fromUtf8(expected[i].description)) << i;
    }
    EXPECT_EQ(pins[4].number, 5);
    EXPECT_EQ(pins[4].type, jov::PinType::IN_MANAGE);
}

}  // namespace
}  // namespace scalar_test
