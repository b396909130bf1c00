// The host's unit windows, switched by the hidden service mode.
#include "host/shell/unit_windows.h"
#include "host/shell/outside_controls.h"
#include "platform/window/clock.h"
#include "suite/units/frame/unit_registry.h"

#include <gtest/gtest.h>

#include <map>

namespace tv::shell {
namespace {

// Which unit windows were switched, by the id of the control that runs the program (its parameter 0).
std::map<int, std::vector<bool>>& Switched() {
    static std::map<int, std::vector<bool>> switched;
    return switched;
}

class WindowProgram final : public units::UnitProgram {
public:
    void OnShowWindow(bool show) override { Switched()[static_cast<int>(Parameters().Value(0))].push_back(show); }

protected:
    void OnStarted() override {}
    void Compute(const units::UnitParameters&, units::UnitOutput&, std::stop_token) override {}
};

class UnitWindowsTest : public ::testing::Test, public ControlSite {
protected:
    void SetUp() override {
        Clock::SetManual(true);
        Switched().clear();
        frame.CreateWindowAs(nullptr, 0, Rect{}, false);
    }
    void OnControlEvent(Control&, DispId, std::span<Variant>) override {}

    Window frame;
    OutsideControls outside;
};

TEST_F(UnitWindowsTest, ServiceModeSwitchesEveryUnitWindowButTheWattmeters) {
    ASSERT_TRUE(outside.CreateUnits(frame, *this));
    // Every unit runs a program that notes its window switches under its control's id.
    const units::ProgramRegistration<WindowProgram> registration(QStringLiteral("Test.Window"));
    const QString program = QStringLiteral("Test.Window");
    const auto first = [&](MeterUnit unit) -> CDUnit& { return static_cast<CDUnit&>(outside.Meter(unit)); };
    const auto second = [&](MeterUnit unit) -> CDUnitCln& { return static_cast<CDUnitCln&>(outside.Meter(unit)); };
    for (CDUnit* unit :
         {&outside.FilterUnit(), &outside.FormulaUnit(), &first(MeterUnit::Vibrometer), &first(MeterUnit::Spectrum)}) {
        ASSERT_EQ(unit->Start(program), 0);
        unit->SetParam(0, unit->GetControl()->ControlId());
    }
    for (CDUnitCln* unit : {&second(MeterUnit::Wattmeter), &second(MeterUnit::DcVoltmeter),
                            &second(MeterUnit::AcVoltmeter), &second(MeterUnit::Synchronisation)}) {
        ASSERT_EQ(unit->Start(program), 0);
        unit->SetIntParam(0, unit->GetControl()->ControlId());
    }

    ShowUnitWindows(outside, true);
    ShowUnitWindows(outside, false);
    outside.Destroy();
    const std::map<int, std::vector<bool>> expected = {
        {33991, {true, false}}, {33992, {true, false}}, {33993, {true, false}}, {33994, {true, false}},
        {33995, {true, false}}, {33997, {true, false}}, {33998, {true, false}},
    };
    EXPECT_EQ(Switched(), expected);
}

TEST_F(UnitWindowsTest, WithoutControlsNothingIsCalled) {
    // Never created: the clients answer for themselves and nothing breaks.
    ShowUnitWindows(outside, true);
    EXPECT_TRUE(Switched().empty());
}

}  // namespace
}  // namespace tv::shell
