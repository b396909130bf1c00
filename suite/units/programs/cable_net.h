// What the circuit check measures: the net file that lists a cable's circuits and the thresholds of its profiles,
// the simulated tester whose cable is a network of resistors between named points, and the effective resistance
// between two groups of points of such a network.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace tv::units::cable {

// The kinds of check, as the component numbers them.
enum class CheckType : int { Resistance = 0, Insulation = 1, Continuity = 2 };
inline constexpr int kCheckTypes = 3;

// One resistor of a cable: a wire, a leak between conductors, or a leak to the case (an empty point b).
struct Resistor {
    QString a, b;
    double ohms = 0;
};
using Harness = std::vector<Resistor>;

// One circuit to check: the points at its two ends.
struct Circuit {
    QString a, b;
};

// A value passes when low <= value <= high.
struct Thresholds {
    double low = 0, high = 0;
};

struct Net {
    std::vector<Circuit> circuits;
    // By profile name in lower case; a check type the profile leaves out takes the device's defaults.
    std::map<QString, std::array<std::optional<Thresholds>, kCheckTypes>> profiles;
};

// A net as its file reads, or the reason it does not.
struct NetReading {
    std::optional<Net> net;
    QString error;
};
inline constexpr int kMaxCircuits = 1000;
NetReading ParseNet(QStringView text);

// The resistance between the points of `p` and those of `q`, each group joined, the other points left floating:
// infinity when no path joins them, 0 when the groups share a point. Resistors below a micro-ohm count as one.
double EffectiveResistance(std::span<const Resistor> network, const QStringList& p, const QStringList& q);

// The simulated testers, by device number: the cable each is joined to. A tester without a cable of its own is
// joined to a cable built as its net says (SoundCable).
void InstallHarness(int device, Harness harness);
void RemoveHarness(int device);
std::optional<Harness> HarnessOf(int device);
Harness SoundCable(const Net& net);

// What the tester reports of one pass.
struct CheckSettings {
    CheckType type = CheckType::Resistance;
    double volts = 5;  // 2.5 or 5
    bool round = true;
    QString profile;
};
struct CheckReport {
    bool ok = false;  // false: nothing was measured, `message` says why
    std::vector<float> values, low, high;
    std::vector<bool> faulty;
    QString message;
};

// The device's limits at a test voltage: resistances in ohms, insulation in megohms.
double ResistanceLimit(double volts);
double InsulationLimit(double volts);
Thresholds DefaultThresholds(CheckType type, double volts);
// Three significant digits.
double RoundResult(double value);

// One pass over the net's circuits. A requested stop ends it between two circuits with a report that is not ok and
// has no message: a large net takes long, and a unit that is stopped must not wait for the whole pass.
CheckReport RunCheck(const Net& net, const Harness& cable, const CheckSettings& settings, std::stop_token stop = {});

}  // namespace tv::units::cable
