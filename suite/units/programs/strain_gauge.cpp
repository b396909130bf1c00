// The strain gauge program, ten readings a second from a bridge: channel 0 is the bridge's output, channel 1 its
// excitation. With direct current the ratio of their means is taken, with alternating current the ratio of their RMS
// values, signed by the sign of their mean product. The ratio r = Uout / Uex gives the raw reading:
//   transducer (mode 1):  r in mV/V over the sensitivity (mV/V at the limit), times the limit;
//   strain resistor (mode 0): one active arm of a quarter bridge with the sensitivity as its gauge factor k, whose
//   strain in µm/m is 1e6 * 4r / (k (1 - 2r)).
// Inversion changes the sign; smoothing is a first-order lag with the given time constant in ms. A relative reading
// is the raw one less the zero balance (index 11, written by the component or set here). The reset command (index 14)
// sets the zero balance so that the reading becomes the reset value (index 12), and reports it as kind 11. The
// calibration file and the unit text are kept but not applied. Published as the channel "Тенз. <measuring channel>".
#include "suite/clients/strain_gauge_unit.h"
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <atomic>
#include <cmath>

namespace tv::units {
namespace {

using namespace strain_gauge;

class StrainGaugeProgram final : public MeterProgram {
public:
    StrainGaugeProgram() : MeterProgram({.channels = 2, .prefix = QStringLiteral("Тенз. ")}) {}

private:
    void OnParameter(std::int32_t index) override {
        if (index == kReset) resetAsked_ = true;
        if (index == kZeroBalance) zeroWritten_ = true;
    }

    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double) override {
        double out = 0, excitation = 0;
        if (p.Value(kAc, 1) != 0) {
            out = estimators::Rms(blocks[0].samples);
            excitation = estimators::Rms(blocks[1].samples);
            double product = 0;
            for (std::size_t i = 0; i < blocks[0].samples.size(); ++i)
                product += double(blocks[0].samples[i]) * blocks[1].samples[i];
            if (product < 0) out = -out;
        } else {
            out = estimators::Mean(blocks[0].samples);
            excitation = estimators::Mean(blocks[1].samples);
        }
        if (excitation == 0) return std::nullopt;
        const double r = out / excitation;
        const double k = p.Value(kSensitivity, 1);
        if (k == 0) return std::nullopt;
        double raw = 0;
        if (p.Value(kMode, 1) != 0) {
            raw = 1000 * r / k * p.Value(kLimit, 10);
        } else {
            if (1 - 2 * r == 0) return std::nullopt;
            raw = 1e6 * 4 * r / (k * (1 - 2 * r));
        }
        if (p.Value(kInversion, 0) != 0) raw = -raw;

        const double tau = p.Value(kSmooth, 100);
        if (!smoothed_ || !(tau > 0)) {
            smoothed_ = raw;
        } else {
            const double a = 1 - std::exp(-static_cast<double>(kPeriod) / tau);
            *smoothed_ += a * (raw - *smoothed_);
        }

        if (zeroWritten_.exchange(false)) zero_ = p.Value(kZeroBalance, 0);
        if (resetAsked_.exchange(false)) {
            zero_ = *smoothed_ - p.Value(kResetValue, 0);
            zeroChanged_ = true;
        }
        return p.Value(kRelative, 1) != 0 ? *smoothed_ - zero_ : *smoothed_;
    }

    void Compute(const UnitParameters& p, UnitOutput& output, std::stop_token stop) override {
        MeterProgram::Compute(p, output, stop);
        if (zeroChanged_) {
            zeroChanged_ = false;
            output.Post(UnitResult::Value(11, static_cast<float>(zero_)));
        }
    }

    std::atomic<bool> resetAsked_{false}, zeroWritten_{false};
    // The worker's own.
    std::optional<double> smoothed_;
    double zero_ = 0;
    bool zeroChanged_ = false;
};

const ProgramRegistration<StrainGaugeProgram> strainGauge(QString::fromLatin1(kProgramName));

}  // namespace
}  // namespace tv::units
