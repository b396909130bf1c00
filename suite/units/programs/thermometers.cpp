// The two thermometer programs, ten readings a second, each published as a channel "Темп. <measuring channel>".
//
// Resistance thermometer: the sensor and a reference resistor of the sensor's nominal resistance at 0 °C carry the
// same current; channel 0 is the voltage on the sensor, channel 1 the one on the resistor, so the ratio of their RMS
// values is W = R(t) / R(0 °C). Parameters: 0 and 1 the channels, 2 the sensor (0 Pt W100 = 1.391, 1 Pt 1.385,
// 2 Cu 1.428, 3 Cu 1.426, 4 Ni 1.617), 3 a correction in degrees added to the reading.
//
// Thermocouple: channel 0 is the EMF (in millivolts when its unit says so, else in volts), averaged over the block;
// channel 1 the cold junction's temperature in °C. Parameters: 0 and 1 the channels, 2 the type (0 R, 1 S, 2 B, 3 J,
// 4 T, 5 E, 6 K, 7 N, 8 A, 9 L), 3 the compensation flag: with it, the EMF of the cold junction's temperature is
// added before the curve is read back; without it the junction is taken at 0 °C. A and L have no curve here.
#include "suite/units/estimators/levels.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/meter_program.h"

#include <algorithm>

namespace tv::units {
namespace {

enum Parameter : std::int32_t { kType = 2, kFourth = 3 };

const QString kPrefix = QStringLiteral("Темп. ");

PublishedSpec TemperatureSpec() {
    return {.unit = QStringLiteral("°C"), .maxLevel = 1800, .minLevel = -270};
}

class ResistanceThermometerProgram final : public MeterProgram {
public:
    ResistanceThermometerProgram() : MeterProgram({.channels = 2, .prefix = kPrefix}) {}

private:
    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double) override {
        const double reference = estimators::Rms(blocks[1].samples);
        if (!(reference > 0)) return std::nullopt;
        const auto type = static_cast<estimators::Rtd>(std::clamp(p.Integer(kType, 0), 0, 4));
        const std::optional<double> t =
            estimators::RtdTemperature(type, estimators::Rms(blocks[0].samples) / reference);
        if (!t) return std::nullopt;
        return *t + p.Value(kFourth, 0);
    }
    PublishedSpec ChannelSpec(const UnitParameters&) const override { return TemperatureSpec(); }
};

class ThermocoupleProgram final : public MeterProgram {
public:
    ThermocoupleProgram() : MeterProgram({.channels = 2, .prefix = kPrefix}) {}

private:
    std::optional<double> Measure(const UnitParameters& p, std::span<const Block> blocks, double) override {
        const auto type = static_cast<estimators::Thermocouple>(std::clamp(p.Integer(kType, 0), 0, 9));
        const QString& unit = blocks[0].spec->unit;
        const bool millivolts = unit.startsWith(u'm') || unit.startsWith(u'м');
        double emf = estimators::Mean(blocks[0].samples) * (millivolts ? 1.0 : 1000.0);
        if (p.Value(kFourth, 0) != 0) {
            const std::optional<double> junction =
                estimators::ThermocoupleEmf(type, estimators::Mean(blocks[1].samples));
            if (!junction) return std::nullopt;
            emf += *junction;
        }
        return estimators::ThermocoupleTemperature(type, emf);
    }
    PublishedSpec ChannelSpec(const UnitParameters&) const override { return TemperatureSpec(); }
};

const ProgramRegistration<ResistanceThermometerProgram> rtd(QStringLiteral("ResistanceThermometer"));
const ProgramRegistration<ThermocoupleProgram> thermocouple(QStringLiteral("Thermocouple"));

}  // namespace
}  // namespace tv::units
