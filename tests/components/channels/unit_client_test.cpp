// The unit client: control ids shared by the running clients of one library, start and stop through the control,
// and results that reach their owner whatever id its control got.
#include "components/channels/common/unit_client.h"
#include "platform/window/clock.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using jov::channels::CUnit;

// Writing parameter 0 sends its value back as one float of kind 3.
class EchoValue final : public tv::units::UnitProgram {
    void OnParameter(std::int32_t index) override {
        if (index == 0) RequestCompute();
    }
    void Compute(const tv::units::UnitParameters& p, tv::units::UnitOutput& out, std::stop_token) override {
        out.Post(tv::units::UnitResult::Value(3, static_cast<float>(p.Value(0))));
    }
};
const tv::units::ProgramRegistration<EchoValue> echo("Test.ClientEcho");

class UnitClient : public ::testing::Test, public tv::ControlSite {
protected:
    void SetUp() override { tv::Clock::SetManual(true); }

    std::unique_ptr<CUnit> MakeUnit(const char* program = "Test.ClientEcho") {
        auto unit = std::make_unique<CUnit>();
        unit->SetParent(nullptr, this);
        unit->SetUnitName(QString::fromLatin1(program));
        return unit;
    }

    void OnControlEvent(tv::Control& sender, tv::DispId event, std::span<tv::Variant>) override {
        if (event == tv::CDUnit::kResultReady) readyFrom.push_back(&sender);
    }

    std::vector<tv::Control*> readyFrom;
};

TEST_F(UnitClient, RunningClientsShareTheIdsFrom1001) {
    auto first = MakeUnit();
    auto second = MakeUnit();
    ASSERT_EQ(first->Connect(1), 1);
    ASSERT_EQ(second->Connect(1), 1);
    EXPECT_EQ(first->ControlId(), 1001);
    EXPECT_EQ(second->ControlId(), 1002);

    first->Connect(0);
    first->Connect(0);  // a second stop frees nothing more
    auto third = MakeUnit();
    ASSERT_EQ(third->Connect(1), 1);
    EXPECT_EQ(third->ControlId(), 1001);

    // A stop on a client that never started leaves the others' ids alone.
    auto idle = MakeUnit();
    EXPECT_EQ(idle->Connect(0), 0);
    EXPECT_FALSE(idle->Created());
    auto fourth = MakeUnit();
    ASSERT_EQ(fourth->Connect(1), 1);
    EXPECT_EQ(fourth->ControlId(), 1003);
}

TEST_F(UnitClient, OtherModesTouchNothing) {
    auto unit = MakeUnit();
    EXPECT_EQ(unit->Connect(2), 0);
    EXPECT_EQ(unit->Connect(-1), 0);
    EXPECT_FALSE(unit->Created());
    EXPECT_FALSE(unit->Connected());
    EXPECT_FALSE(unit->Writable());
    EXPECT_EQ(unit->SetParam(0, 1.0), -101);
}

TEST_F(UnitClient, AnUnknownProgramIsAFailedStartOnALiveControl) {
    auto unit = MakeUnit("Test.NoSuchProgram");
    EXPECT_EQ(unit->Connect(1), 0);
    EXPECT_TRUE(unit->Created());
    EXPECT_TRUE(unit->Connected());
    // The next start tries again on the same control.
    unit->SetUnitName(QStringLiteral("Test.ClientEcho"));
    EXPECT_EQ(unit->Connect(1), 1);
}

TEST_F(UnitClient, ResultsReachTheirOwnerBeyondAHundredUnits) {
    std::vector<std::unique_ptr<CUnit>> units;
    for (int i = 0; i < 102; ++i) {
        units.push_back(MakeUnit());
        ASSERT_EQ(units.back()->Connect(1), 1);
    }
    CUnit& last = *units.back();
    EXPECT_EQ(last.ControlId(), 1102);
    ASSERT_TRUE(last.Writable());
    last.SetParam(0, 42.5);
    tv::Clock::Advance(0);

    ASSERT_EQ(readyFrom.size(), 1u);
    EXPECT_TRUE(last.IsMine(*readyFrom.front()));
    EXPECT_FALSE(units.front()->IsMine(*readyFrom.front()));
    float value = 0;
    std::int32_t count = 0, kind = 0;
    ASSERT_EQ(last.ReadResult(count, std::span<float>(&value, 1), kind), 0);
    EXPECT_EQ(kind, 3);
    EXPECT_FLOAT_EQ(value, 42.5f);
}

}  // namespace
