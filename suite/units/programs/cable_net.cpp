// The net file, nodal analysis of a resistor network, and one pass of the simulated tester.
#include "suite/units/programs/cable_net.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace tv::units::cable {
namespace {

// Reads a net of circuits and threshold profiles and checks it against a cable modelled as a list
// of resistors. RunCheck chooses the limits and asks EffectiveResistance about each circuit; that
// function turns the cable into equations for node voltages, has Solve work them out and derives
// the resistance from the current. Cables are kept per device in a table behind a mutex. Points
// are known by name, and the empty name is the common point that insulation is measured against;
// ParseNet refuses empty point names, so no circuit can collide with it.
constexpr double kSmallestOhms = 1e-6;
// The tester drives 10 mA through a circuit and resolves 1 nA of leakage, both within its test voltage.
constexpr double kTestCurrent = 0.01;
constexpr double kLeakResolution = 1e-9;
// The cable a net describes, when the tester has none of its own: sound wires and clean insulation.
constexpr double kSoundWireOhms = 0.1;
constexpr double kSoundLeakOhms = 1e13;

// The order has to follow the values of CheckType: ParseNet files thresholds under the index found
// here, and RunCheck looks them up by the enum's number.
const std::array<QString, kCheckTypes>& TypeNames() {
    static const std::array<QString, kCheckTypes> names = {QStringLiteral("Сопротивление"), QStringLiteral("Изоляция"),
                                                           QStringLiteral("Контроль цепей")};
    return names;
}

std::optional<int> TypeByName(QStringView text) {
    const auto& names = TypeNames();
    for (int i = 0; i < kCheckTypes; ++i)
        if (text.compare(names[static_cast<std::size_t>(i)], Qt::CaseInsensitive) == 0) return i;
    return std::nullopt;
}

QString NotUnderstood(int line, QStringView text) {
    return QStringLiteral("строка %1 не понята: «%2»").arg(line).arg(text.toString());
}

// Solves a x = b in place by Gaussian elimination with partial pivoting; the matrix is a grounded conductance
// matrix, so it is never singular.
std::vector<double> Solve(std::vector<double> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        // The largest remaining entry of the column becomes the divisor, which keeps the factors
        // at or below 1 in magnitude and rounding errors small.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(a[r * n + col]) > std::abs(a[pivot * n + col])) pivot = r;
        if (pivot != col) {
            for (std::size_t c = 0; c < n; ++c)
                std::swap(a[col * n + c], a[pivot * n + c]);
            std::swap(b[col], b[pivot]);
        }
        const double d = a[col * n + col];
        // A zero pivot is passed over, and its unknown becomes 0 in the back substitution, so
        // nothing is divided by zero.
        if (d == 0) continue;
        for (std::size_t r = col + 1; r < n; ++r) {
            const double f = a[r * n + col] / d;
            if (f == 0) continue;
            for (std::size_t c = col; c < n; ++c)
                a[r * n + c] -= f * a[col * n + c];
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(n, 0.0);
    // Runs from the last row up, because row i needs the values of all the unknowns after it.
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t c = i + 1; c < n; ++c)
            s -= a[i * n + c] * x[c];
        const double d = a[i * n + i];
        x[i] = d != 0 ? s / d : 0.0;
    }
    return x;
}

struct Registry {
    std::mutex mutex;
    std::map<int, Harness> harnesses;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

QString CircuitName(const Circuit& c) {
    return c.a + QStringLiteral(" – ") + c.b;
}

}  // namespace

// Circuits come first, as "A1; B1". The first "[name]" header switches to threshold lines such as
// "Изоляция; 20; 500" for the rest of the text, so a circuit written after a header is refused.
// The first line that is not understood ends the reading without a net. A repeated header
// continues its profile, and a repeated check within it replaces the earlier limits.
NetReading ParseNet(QStringView text) {
    Net net;
    std::array<std::optional<Thresholds>, kCheckTypes>* profile = nullptr;
    int number = 0;
    for (QStringView raw : text.split(u'\n')) {
        ++number;
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const QStringView name = line.endsWith(u']') ? line.sliced(1, line.size() - 2).trimmed() : QStringView();
            if (name.isEmpty()) return {std::nullopt, NotUnderstood(number, line)};
            // Stored in lower case because RunCheck looks profiles up that way. Nothing is added
            // to profiles until the next header sets this pointer anew.
            profile = &net.profiles[name.toString().toLower()];
            continue;
        }
        const QList<QStringView> fields = line.split(u';');
        if (profile != nullptr) {
            const std::optional<int> type = fields.size() == 3 ? TypeByName(fields[0].trimmed()) : std::nullopt;
            const std::optional<double> low = type ? ParseNumber(fields[1]) : std::nullopt;
            const std::optional<double> high = type ? ParseNumber(fields[2]) : std::nullopt;
            // An empty low or high also covers a wrong number of fields and an unknown check name.
            // Equal limits are accepted.
            if (!low || !high || !std::isfinite(*low) || !std::isfinite(*high) || *low > *high)
                return {std::nullopt, NotUnderstood(number, line)};
            (*profile)[static_cast<std::size_t>(*type)] = Thresholds{*low, *high};
            continue;
        }
        if (fields.size() != 2 || fields[0].trimmed().isEmpty() || fields[1].trimmed().isEmpty())
            return {std::nullopt, NotUnderstood(number, line)};
        if (net.circuits.size() == kMaxCircuits)
            return {std::nullopt, QStringLiteral("цепей больше %1").arg(kMaxCircuits)};
        net.circuits.push_back({fields[0].trimmed().toString(), fields[1].trimmed().toString()});
    }
    if (net.circuits.empty()) return {std::nullopt, QStringLiteral("в нём нет ни одной цепи")};
    return {std::move(net), {}};
}

// Puts 1 V across the two groups of points and returns 1 divided by the current that leaves p. Two
// 10-ohm resistors side by side carry 0.1 A each, so the answer is 1 / 0.2 = 5 ohms. A point in
// both groups gives 0.
double EffectiveResistance(std::span<const Resistor> network, const QStringList& p, const QStringList& q) {
    // Node numbers: the points of p hold 1 V, those of q 0 V; the rest are unknowns.
    std::map<QString, int> node;
    const auto number = [&](const QString& name) {
        // A new name gets the next free number and a known one keeps its own. That lets fixed grow
        // group by group: first the points of p, then those of q, then the rest.
        const auto [it, added] = node.try_emplace(name, static_cast<int>(node.size()));
        return it->second;
    };
    for (const QString& name : p)
        number(name);
    for (const QString& name : q)
        if (p.contains(name)) return 0;
    std::vector<char> fixed(node.size(), 1);  // 1: at 1 V
    for (const QString& name : q) {
        number(name);
        fixed.resize(node.size(), 0);
    }
    struct Edge {
        int a, b;
        double g;
    };
    std::vector<Edge> edges;
    for (const Resistor& r : network) {
        const int a = number(r.a), b = number(r.b);
        // A resistor with both ends on one point carries no current. The floor turns 0 ohms into a
        // conductance of 1e6 instead of a division by zero.
        if (a != b) edges.push_back({a, b, 1.0 / std::max(r.ohms, kSmallestOhms)});
    }
    const std::size_t nodes = node.size();
    fixed.resize(nodes, -1);  // -1: unknown

    // Only the unknowns reachable from p without passing a fixed node take part; the rest cannot carry its current.
    std::vector<std::vector<std::pair<int, double>>> adjacent(nodes);
    for (const Edge& e : edges) {
        adjacent[static_cast<std::size_t>(e.a)].push_back({e.b, e.g});
        adjacent[static_cast<std::size_t>(e.b)].push_back({e.a, e.g});
    }
    std::vector<int> unknown(nodes, -1);
    std::vector<int> order, stack;
    for (std::size_t i = 0; i < nodes; ++i)
        if (fixed[i] == 1) stack.push_back(static_cast<int>(i));
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (const auto& [next, g] : adjacent[static_cast<std::size_t>(at)]) {
            const auto n = static_cast<std::size_t>(next);
            // Fixed nodes end the walk, and visited ones are not numbered twice. Each neighbour of
            // a reached node is therefore fixed or numbered, which the indexing through unknown
            // below relies on. An island left in the system would make the matrix singular.
            if (fixed[n] != -1 || unknown[n] != -1) continue;
            unknown[n] = static_cast<int>(order.size());
            order.push_back(next);
            stack.push_back(next);
        }
    }
    const std::size_t m = order.size();
    std::vector<double> a(m * m, 0.0), rhs(m, 0.0);
    // One equation per unknown node: the currents into it add up to zero. A neighbour at 1 V adds
    // to the right side, one at 0 V only to the diagonal. For a node 10 ohms from p and 30 ohms
    // from q, the diagonal is 0.1333 and the right side 0.1, so it sits at 0.75 V; the current is
    // 0.1 * 0.25 = 0.025 A, which makes 40 ohms.
    for (std::size_t k = 0; k < m; ++k) {
        for (const auto& [next, g] : adjacent[static_cast<std::size_t>(order[k])]) {
            const auto n = static_cast<std::size_t>(next);
            a[k * m + k] += g;
            if (fixed[n] == -1)
                a[k * m + static_cast<std::size_t>(unknown[n])] -= g;
            else if (fixed[n] == 1)
                rhs[k] += g;
        }
    }
    const std::vector<double> v = Solve(std::move(a), std::move(rhs));
    double current = 0;
    for (std::size_t i = 0; i < nodes; ++i) {
        if (fixed[i] != 1) continue;
        for (const auto& [next, g] : adjacent[i]) {
            const auto n = static_cast<std::size_t>(next);
            const double there = fixed[n] == 1 ? 1.0 : fixed[n] == 0 ? 0.0 : v[static_cast<std::size_t>(unknown[n])];
            current += g * (1.0 - there);
        }
    }
    // Infinity stands for no connection; RunCheck caps it at the tester's ceiling.
    return current > 0 ? 1.0 / current : std::numeric_limits<double>::infinity();
}

void InstallHarness(int device, Harness harness) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.harnesses[device] = std::move(harness);
}

void RemoveHarness(int device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.harnesses.erase(device);
}

std::optional<Harness> HarnessOf(int device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.harnesses.find(device);
    if (it == r.harnesses.end()) return std::nullopt;
    // A copy made under the lock, so a check can go on using it while another thread installs or
    // removes the device's harness.
    return it->second;
}

Harness SoundCable(const Net& net) {
    Harness cable;
    for (const Circuit& c : net.circuits) {
        cable.push_back({c.a, c.b, kSoundWireOhms});
        cable.push_back({c.a, QString(), kSoundLeakOhms});
    }
    return cable;
}

double ResistanceLimit(double volts) {
    return volts / kTestCurrent;
}

// In megohms, unlike ResistanceLimit, which is in ohms: 100 V / 1 nA is 1e11 ohms, or 100000.
double InsulationLimit(double volts) {
    return volts / kLeakResolution / 1e6;
}

// Limits are in the unit of the check's readings: megohms for insulation, ohms for the other two.
// The upper insulation limit is the same ceiling at which RunCheck caps the reading.
Thresholds DefaultThresholds(CheckType type, double volts) {
    switch (type) {
        case CheckType::Resistance:
            return {0, 10};
        case CheckType::Insulation:
            return {20, InsulationLimit(volts)};
        case CheckType::Continuity:
            return {0, 100};
    }
    return {};
}

double RoundResult(double value) {
    // Zero has no finite logarithm to convert to int, so it is returned as it is, like infinities
    // and NaN.
    if (value == 0 || !std::isfinite(value)) return value;
    // Keeps three significant digits. For 1234.5 the logarithm rounds up to 4, the scale is 0.1,
    // and 123.45 becomes 123, giving 1230.
    const double scale = std::pow(10.0, 3 - static_cast<int>(std::ceil(std::log10(std::abs(value)))));
    return std::round(value * scale) / scale;
}

// Measures every circuit in the net's order and collects values, limits and faults. An unknown
// profile returns early with only a message, and a stop request discards what was measured so far.
CheckReport RunCheck(const Net& net, const Harness& cable, const CheckSettings& settings, std::stop_token stop) {
    CheckReport report;
    const auto typeIndex = static_cast<std::size_t>(settings.type);
    Thresholds limits = DefaultThresholds(settings.type, settings.volts);
    if (!settings.profile.isEmpty()) {
        const auto it = net.profiles.find(settings.profile.toLower());
        if (it == net.profiles.end()) {
            report.message = QStringLiteral("Профиль «%1» не найден в файле цепей").arg(settings.profile);
            return report;
        }
        // A profile may leave out a check, in which case the defaults for the voltage stay.
        if (it->second[typeIndex]) limits = *it->second[typeIndex];
    }
    const bool insulation = settings.type == CheckType::Insulation;
    const double ceiling = insulation ? InsulationLimit(settings.volts) : ResistanceLimit(settings.volts);

    QStringList faults;
    const std::size_t n = net.circuits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (stop.stop_requested()) return CheckReport{};
        const Circuit& c = net.circuits[i];
        double value = 0;
        QString fault;
        if (insulation) {
            QStringList others{QString()};
            for (std::size_t j = 0; j < n; ++j)
                if (j != i) others << net.circuits[j].a << net.circuits[j].b;
            // Both ends of the circuit are driven together against everything else. A point shared
            // with another circuit must leave the other group, or EffectiveResistance would find
            // it on both sides and answer 0.
            others.removeAll(c.a);
            others.removeAll(c.b);
            value = std::min(EffectiveResistance(cable, {c.a, c.b}, others) / 1e6, ceiling);
        } else {
            value = std::min(EffectiveResistance(cable, {c.a}, {c.b}), ceiling);
            // Compared before rounding, which could move a capped value off the ceiling and hide
            // the break.
            if (value >= ceiling) fault = QStringLiteral("обрыв");
        }
        // The limits below judge the rounded value: 10.04 becomes 10 and passes an upper limit of
        // 10.
        if (settings.round) value = RoundResult(value);
        if (fault.isEmpty() && value < limits.low) fault = QStringLiteral("ниже порога");
        if (fault.isEmpty() && value > limits.high) fault = QStringLiteral("выше порога");
        if (settings.type == CheckType::Continuity) {
            for (std::size_t j = 0; j < n; ++j) {
                if (stop.stop_requested()) return CheckReport{};
                const Circuit& other = net.circuits[j];
                // Circuits that share a point are joined by design and would read as 0 ohms, so
                // they are not tested for a short.
                if (j == i || other.a == c.a || other.a == c.b || other.b == c.a || other.b == c.b) continue;
                // The upper limit for a good wire also decides what counts as a short: with the
                // default of 100, 40 ohms between two circuits is one. The pair is met from both
                // sides, so each circuit names the other.
                if (EffectiveResistance(cable, {c.a, c.b}, {other.a, other.b}) <= limits.high) {
                    if (!fault.isEmpty()) fault += QStringLiteral(", ");
                    fault += QStringLiteral("замыкание с цепью ") + CircuitName(other);
                }
            }
        }
        // One entry goes into each list for every circuit, faulty or not, so index i is the same
        // circuit in all four.
        report.values.push_back(static_cast<float>(value));
        report.low.push_back(static_cast<float>(limits.low));
        report.high.push_back(static_cast<float>(limits.high));
        report.faulty.push_back(!fault.isEmpty());
        if (!fault.isEmpty()) faults << CircuitName(c) + QStringLiteral(": ") + fault;
    }
    // Says that the check ran to its end, not that the cable passed; faults are in the list and
    // the message.
    report.ok = true;
    const QString what = TypeNames()[typeIndex].toLower();
    report.message =
        QStringLiteral("Проверка «%1» завершена: цепей %2, неисправных %3").arg(what).arg(n).arg(faults.size());
    if (!faults.isEmpty()) report.message += QStringLiteral(". ") + faults.join(QStringLiteral("; "));
    return report;
}

}  // namespace tv::units::cable
