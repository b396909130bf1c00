// The programs behind the host's meter services, each measuring for every meter registered with its service:
//
//   VoltmeterDC  0 channel, 1 averaging (0.1 s, 1 s, 10 s): the mean.
//   VoltmeterAC  0 channel, 1 averaging, 2 measure (0 RMS, 1 peak, 2 amplitude), 3 scale (0 linear, 1 decibels of
//                the channel's reference): RMS and peak about the block's mean, amplitude as half the swing.
//   WattMeter    0 voltage channel, 1 current channel, 2 averaging (0.1 s, 1 s), 3 view (kept): active power as
//                the mean of u i, apparent power as U_rms I_rms, reactive power by the power triangle, negative when
//                the current leads.
//   Vibrometr    0 acceleration channel, 1 averaging, 2 measure (0 peak, 1 RMS, 2 amplitude), 7 band (0.5-200 Hz,
//                10-1000 Hz, 3-10000 Hz, 1-10 Hz): acceleration, velocity (a thousandth of the channel's unit times
//                seconds: mm/s from m/s^2) and displacement (a millionth times seconds squared: um).
//
// A voltmeter's result for item i is a record block of kind 100 i + 1 (time stamp, flags, value: 16 bytes), the
// power meter's a byte block of kind 100 (2 i + 1) + 1 (item, S, P, Q), the vibrometer's three floats of kind i.
#include "suite/units/estimators/levels.h"
#include "suite/units/estimators/waveform.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/item_meter_program.h"

#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace tv::units {
namespace {

// The seconds of averaging codes 0, 1 and 2 (any other: the longest).
double AveragingSeconds(std::int32_t code) {
    return code == 0 ? 0.1 : code == 1 ? 1.0 : 10.0;
}

// A decibel reading of silence is held at this floor rather than sent as minus infinity.
constexpr double kDecibelFloor = -200;

double Decibels(double value, double reference) {
    const double ratio = value / (reference > 0 ? reference : 1);
    return ratio > 0 ? std::max(kDecibelFloor, 20 * std::log10(ratio)) : kDecibelFloor;
}

template <class T>
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// The voltmeters' record: time stamp (double), flags (int32, none raised), value (float).
UnitResult VoltmeterRecord(std::int32_t item, double time, double value) {
    std::vector<std::uint8_t> bytes(16);
    Put(bytes, 0, time);
    Put(bytes, 8, std::int32_t{0});
    Put(bytes, 12, static_cast<float>(value));
    return UnitResult::Raw(BlockType::Record, 100 * item + 1, bytes);
}

class DcVoltmeter final : public ItemMeterProgram {
public:
    DcVoltmeter() : ItemMeterProgram(1, 1) {}

private:
    enum Parameter : std::int32_t { kAveraging = 1 };
    double BlockSeconds(const Item& item) const override { return AveragingSeconds(item.Int(kAveraging)); }
    void Measure(const Item& item, const Block& block, UnitOutput& output) override {
        output.Post(VoltmeterRecord(item.number, block.time, estimators::Mean(block.rows[0])));
    }
};

class AcVoltmeter final : public ItemMeterProgram {
public:
    AcVoltmeter() : ItemMeterProgram(1, 1) {}

private:
    enum Parameter : std::int32_t { kAveraging = 1, kMeasure = 2, kScale = 3 };
    double BlockSeconds(const Item& item) const override { return AveragingSeconds(item.Int(kAveraging)); }
    void Measure(const Item& item, const Block& block, UnitOutput& output) override {
        const std::span<const float> x = block.rows[0];
        double value = 0;
        switch (item.Int(kMeasure)) {
            case 0:
                value = estimators::AcRms(x);
                break;
            case 1:
                value = estimators::Peak(x, estimators::Mean(x));
                break;
            default:
                value = estimators::HalfSwing(x);
                break;
        }
        if (item.Int(kScale) != 0) value = Decibels(value, block.channels[0]->reference);
        output.Post(VoltmeterRecord(item.number, block.time, value));
    }
};

class PowerMeter final : public ItemMeterProgram {
public:
    PowerMeter() : ItemMeterProgram(2, 2) {}

private:
    enum Parameter : std::int32_t { kAveraging = 2 };
    double BlockSeconds(const Item& item) const override { return item.Int(kAveraging) == 0 ? 0.1 : 1.0; }
    void Measure(const Item& item, const Block& block, UnitOutput& output) override {
        const std::span<const float> u = block.rows[0], i = block.rows[1];
        double sum = 0;
        for (std::size_t k = 0; k < u.size(); ++k)
            sum += static_cast<double>(u[k]) * i[k];
        const double p = sum / static_cast<double>(u.size());
        const double s = estimators::Rms(u) * estimators::Rms(i);
        double q = std::sqrt(std::max(0.0, s * s - p * p));
        // The phase of the current against the voltage gives the sign: a leading current is capacitive.
        if (const std::optional<double> phase = estimators::PhaseDifference(u, i, block.rate); phase && *phase > 0)
            q = -q;
        std::vector<std::uint8_t> bytes(16);
        Put(bytes, 0, item.number);
        Put(bytes, 4, static_cast<float>(s));
        Put(bytes, 8, static_cast<float>(p));
        Put(bytes, 12, static_cast<float>(q));
        output.Post(UnitResult::Raw(BlockType::Bytes, 100 * (2 * item.number + 1) + 1, bytes));
    }
};

class Vibrometer final : public ItemMeterProgram {
public:
    Vibrometer() : ItemMeterProgram(1, 3) {}

private:
    enum Parameter : std::int32_t { kAveraging = 1, kMeasure = 2, kBand = 7 };
    static constexpr std::array<std::array<double, 2>, 4> kBands = {{{0.5, 200}, {10, 1000}, {3, 10000}, {1, 10}}};
    static constexpr double kVelocityScale = 1e3, kDisplacementScale = 1e6;

    struct Chain final : State {
        estimators::VibrationChain chain;
    };

    static std::size_t BandOf(const Item& item) {
        return static_cast<std::size_t>(std::clamp(item.Int(kBand), 0, static_cast<std::int32_t>(kBands.size()) - 1));
    }
    double BlockSeconds(const Item& item) const override { return AveragingSeconds(item.Int(kAveraging)); }
    std::int64_t RowsKey(const Item& item) const override { return static_cast<std::int64_t>(BandOf(item)); }
    std::unique_ptr<State> Prepare(const Item& item, double rate) override {
        auto state = std::make_unique<Chain>();
        const auto& [low, high] = kBands[BandOf(item)];
        if (!state->chain.Design(low, high, rate)) return nullptr;
        return state;
    }
    void Feed(State& state, std::span<const std::vector<float>> fresh, std::span<std::vector<float>> rows) override {
        estimators::VibrationChain& chain = static_cast<Chain&>(state).chain;
        for (const float a : fresh[0]) {
            const estimators::VibrationChain::Sample s = chain.Run(a);
            rows[0].push_back(static_cast<float>(s.acceleration));
            rows[1].push_back(static_cast<float>(s.velocity * kVelocityScale));
            rows[2].push_back(static_cast<float>(s.displacement * kDisplacementScale));
        }
    }
    void Measure(const Item& item, const Block& block, UnitOutput& output) override {
        std::array<float, 3> values{};
        for (std::size_t r = 0; r < values.size(); ++r) {
            const std::span<const float> x = block.rows[r];
            switch (item.Int(kMeasure)) {
                case 0:
                    values[r] = static_cast<float>(estimators::Peak(x));
                    break;
                case 1:
                    values[r] = static_cast<float>(estimators::Rms(x));
                    break;
                default:
                    values[r] = static_cast<float>(estimators::HalfSwing(x));
                    break;
            }
        }
        output.Post(UnitResult::Floats(item.number, values));
    }
};

const ProgramRegistration<DcVoltmeter> dc(QStringLiteral("VoltmeterDC"));
const ProgramRegistration<AcVoltmeter> ac(QStringLiteral("VoltmeterAC"));
const ProgramRegistration<PowerMeter> power(QStringLiteral("WattMeter"));
const ProgramRegistration<Vibrometer> vibration(QStringLiteral("Vibrometr"));

}  // namespace
}  // namespace tv::units
