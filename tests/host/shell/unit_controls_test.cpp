// The host's unit controls: made in their order with their ids, and switched by the hidden service mode.
#include "host/shell/unit_controls.h"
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

class UnitControlsTest : public ::testing::Test, public ControlSite {
protected:
    void SetUp() override {
        Clock::SetManual(true);
        Switched().clear();
        frame.CreateWindowAs(nullptr, 0, Rect{}, false);
    }
    void OnControlEvent(Control&, DispId, std::span<Variant>) override {}

    Window frame;
    UnitControls units;
};

TEST_F(UnitControlsTest, ServiceModeSwitchesEveryUnitWindowButTheWattmeters) {
    ASSERT_TRUE(units.Create(frame, *this));
    const std::pair<ControlClient*, int> ids[] = {
        {&units.Filter(), 33998},          {&units.Formula(), 33997},    {&units.Wattmeter(), 33990},
        {&units.DcVoltmeter(), 33995},     {&units.Vibrometer(), 33994}, {&units.AcVoltmeter(), 33993},
        {&units.Synchronisation(), 33992}, {&units.Spectrum(), 33991},
    };
    for (const auto& [client, id] : ids) {
        ASSERT_NE(client->GetControl(), nullptr);
        EXPECT_EQ(client->GetControl()->ControlId(), id);
    }

    // Every unit runs a program that notes its window switches under its control's id.
    units::UnitRegistry::Register(QStringLiteral("Test.Window"), [] { return std::make_unique<WindowProgram>(); });
    const QString program = QStringLiteral("Test.Window");
    for (CDUnit* unit : {&units.Filter(), &units.Formula(), &units.Vibrometer(), &units.Spectrum()}) {
        ASSERT_EQ(unit->Start(program), 0);
        unit->SetParam(0, unit->GetControl()->ControlId());
    }
    for (CDUnitCln* unit : {&units.Wattmeter(), &units.DcVoltmeter(), &units.AcVoltmeter(), &units.Synchronisation()}) {
        ASSERT_EQ(unit->Start(program), 0);
        unit->SetIntParam(0, unit->GetControl()->ControlId());
    }

    units.ShowUnitWindows(true);
    units.ShowUnitWindows(false);
    units.Destroy();
    units::UnitRegistry::Unregister(program);
    const std::map<int, std::vector<bool>> expected = {
        {33991, {true, false}}, {33992, {true, false}}, {33993, {true, false}}, {33994, {true, false}},
        {33995, {true, false}}, {33997, {true, false}}, {33998, {true, false}},
    };
    EXPECT_EQ(Switched(), expected);
}

TEST_F(UnitControlsTest, WithoutControlsNothingIsCalled) {
    // Never created: the clients answer for themselves and nothing breaks.
    units.ShowUnitWindows(true);
    EXPECT_TRUE(Switched().empty());
}

}  // namespace
}  // namespace tv::shell
