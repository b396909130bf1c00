// Logical AND and OR: results, waiting for both inputs, flags that send, resend answers and pins.
#include "tests/components/scalar/scalar_fixture.h"

namespace scalar_test {
namespace {

TEST_F(ScalarTest, LogicPairResults) {
    const struct {
        const char* progId;
        std::int32_t a, b, expected;
    } cases[] = {
        // AND is bitwise: flag words are masked with it, so 2 AND 1 is 0.
        {"JOV.LogicalAnd.1", 1, 1, 1}, {"JOV.LogicalAnd.1", 2, 1, 0}, {"JOV.LogicalAnd.1", -1, 6, 6},
        {"JOV.LogicalAnd.1", 0, 1, 0}, {"JOV.LogicalOr.1", 2, 0, 1},  {"JOV.LogicalOr.1", 0, -7, 1},
        {"JOV.LogicalOr.1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        rig::Instance& logic = Make(c.progId);
        logic.SendInt(1, c.a, jov::kind::kInteger, QStringLiteral("a"));
        logic.SendInt(2, c.b, jov::kind::kInteger, QStringLiteral("b"));
        const rig::Sent* out = logic.Last(3);
        ASSERT_NE(out, nullptr) << c.progId << " " << c.a << ", " << c.b;
        EXPECT_EQ(out->AsInt(), c.expected) << c.progId << " " << c.a << ", " << c.b;
        EXPECT_EQ(out->kind, jov::kind::kInteger);
        EXPECT_EQ(out->label, HelpString(logic));
    }
}

// Nothing goes out until both inputs hold a value, and a start clears what they held.
TEST_F(ScalarTest, LogicPairWaitsForBothInputsAfterAStart) {
    for (const char* progId : {"JOV.LogicalAnd.1", "JOV.LogicalOr.1"}) {
        rig::Instance& logic = Make(progId);
        logic.SendInt(1, 1);
        EXPECT_EQ(Count(logic, 3), 0u) << progId;
        logic.SendInt(2, 1);
        EXPECT_EQ(Count(logic, 3), 1u) << progId;
        rig_.Run(true);
        logic.ClearSent();
        logic.SendInt(2, 1);
        EXPECT_EQ(Count(logic, 3), 0u) << progId;
        logic.SendInt(1, 1);
        ASSERT_EQ(Count(logic, 3), 1u) << progId;
        EXPECT_EQ(logic.Last(3)->AsInt(), 1) << progId;
        rig_.Run(false);
    }
}

// A flag that is off keeps its input silent; turning a flag on with both inputs present sends at once.
TEST_F(ScalarTest, LogicPairFlagSetterSends) {
    rig::Instance& logic = Make("JOV.LogicalOr.1");
    EXPECT_EQ(logic.Get(u"FirstReaction")->ToBool(), true);
    logic.Set(u"FirstReaction", false);
    logic.Set(u"SecondReaction", false);
    logic.SendInt(1, 0);
    logic.SendInt(2, 3);
    EXPECT_EQ(Count(logic, 3), 0u);
    logic.Set(u"SecondReaction", false);
    EXPECT_EQ(Count(logic, 3), 0u);
    logic.Set(u"FirstReaction", true);
    ASSERT_EQ(Count(logic, 3), 1u);
    EXPECT_EQ(logic.Last(3)->AsInt(), 1);
    // The getter gives back the 16 bits as they were set: true arrives as -1.
    EXPECT_EQ(logic.Get(u"FirstReaction")->Get<tv::VBool>()->raw, -1);
}

TEST_F(ScalarTest, LogicPairHasNoOperandProperties) {
    rig::Instance& logic = Make("JOV.LogicalAnd.1");
    EXPECT_FALSE(logic.Get(u"First").has_value());
    EXPECT_FALSE(logic.Get(u"Second").has_value());
}

TEST_F(ScalarTest, LogicPairResendsItsRecordedResult) {
    rig::Instance& logic = Make("JOV.LogicalAnd.1");
    logic.SendInt(1, 6);
    logic.SendInt(2, 3);
    logic.ClearSent();
    logic.RequestResend(3);
    ASSERT_EQ(Count(logic, 3), 1u);
    EXPECT_EQ(logic.Last(3)->AsInt(), 2);
    EXPECT_EQ(logic.Last(3)->label, HelpString(logic));

    // With both flags off the inputs are recorded but nothing is computed, so nothing is resent.
    rig::Instance& off = Make("JOV.LogicalOr.1");
    off.Set(u"FirstReaction", false);
    off.Set(u"SecondReaction", false);
    off.SendInt(1, 1);
    off.SendInt(2, 0);
    off.RequestResend(3);
    EXPECT_EQ(Count(off, 3), 0u);

    rig_.Run(true);
    logic.ClearSent();
    logic.AnswerResend(1, 1);  // the rig answers with float bits; AND takes them as an integer
    logic.RequestResend(3);
    EXPECT_EQ(Count(logic, 3), 0u);  // pin 2's source stays silent
}

TEST_F(ScalarTest, LogicPairPins) {
    const auto& pins = Make("JOV.LogicalOr.1").Pins();
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Операнд 1"));
    EXPECT_EQ(pins[1].description, QStringLiteral("Второй операнд"));
    for (int i : {0, 1}) {
        EXPECT_EQ(pins[i].type, jov::PinType::IN_BOOL);
        EXPECT_EQ(pins[i].kind, jov::kind::kInteger);
    }
    EXPECT_EQ(pins[2].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(pins[2].kind, jov::kind::kInteger);
    EXPECT_TRUE(pins[2].flagB);
    EXPECT_EQ(pins[2].shortName, QStringLiteral("Значение"));
    EXPECT_EQ(pins[2].description, QStringLiteral("Логическое \"ИЛИ\" 1 и 2 операнда"));
    EXPECT_EQ(Make("JOV.LogicalAnd.1").Pins()[2].description, QStringLiteral("Результат логической операции \"И\""));
}

}  // namespace
}  // namespace scalar_test
