// Resistance thermometer (JOV7021, JOV7121): its sensor curve, rate and calibration read from the thermometer and
// written back, its temperature on pin 3 and its identity texts, on the sensor frame.
#include "components/sensors/common/sensor_frame.h"

#include <array>
#include <cmath>

namespace sensors = jov::sensors;
using sensors::FieldKind;

namespace {

enum Field : std::size_t { kTermoResistor, kFrequency, kCalibrKoeff, kCalibrOffset };
constexpr std::uint32_t kSensor = 174, kCalibration = 186;

constexpr std::array<sensors::ConfigField, 4> kFields{{
    {kSensor, 0, FieldKind::Code},
    {kSensor, 4, FieldKind::Number},
    {kCalibration, 12, FieldKind::Number},
    {kCalibration, 16, FieldKind::Number},
}};

using sensors::NumberValue;
const std::array<sensors::FieldValue, 4> kDefaults{{{3, {}}, NumberValue(10), NumberValue(1), NumberValue(0)}};

const sensors::CSensorFrame::Model kThermometer{
    .caption = "Интеллектуальный терморезистор",
    .defaultCode = 4,
    .fields = kFields,
    .defaults = kDefaults,
    .valueName = "Термосопр.",
    .valueDescription = "Термосопротивление",
    .calibrationField = kCalibrKoeff,
    .offsetField = kCalibrOffset,
    .typedTexts = true,
};

// The curves by code. The П of codes 1 and 2 and the М of code 5 are Cyrillic, the M of code 6 and the H of codes 9
// and 10 Latin, as stored projects have them.
constexpr std::array<const char*, 11> kCurves{
    "Резистор",     "100П(0,00391)",  "50П(0,00391)",  "Pt100(0,00385)", "Pt50(0,00385)", "100М(0,00428)",
    "50M(0,00428)", "Cu100(0,00426)", "Cu50(0,00426)", "100H(0,00617)",  "50H(0,00617)",
};

}  // namespace

class CJOV7021Ctrl final : public sensors::CSensorFrame {
public:
    static void Describe(tv::Members<CJOV7021Ctrl>& m) {
        using C = CJOV7021Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "TermoResistor",
                   "Тип термосопротивления: Резистор; 100П(0,00391); 50П(0,00391); Pt100(0,00385); Pt50(0,00385); "
                   "100М(0,00428); 50M(0,00428); Cu100(0,00426); Cu50(0,00426); 100H(0,00617); 50H(0,00617);",
                   &C::GetTermoResistor, &C::SetTermoResistor)
            .Alias("TermoType");
        m.Property(2, "Frequency", "Частота опроса: 10 Гц; 50 Гц;", &C::GetFrequency, &C::SetFrequency).Alias("Freq");
        m.Property(3, "CalibrKoeff", "Калибровочная поправка", &C::GetNumber<kCalibrKoeff>, &C::PutNumber<kCalibrKoeff>)
            .Alias("Calibr");
        m.Property(4, "CalibrOffset", "Калибровочное смещение", &C::GetNumber<kCalibrOffset>,
                   &C::PutNumber<kCalibrOffset>)
            .Alias("Offset");
        m.Property(5, "DeviceSerialNum", "Серийный номер устройства (шестнадцатеричный)", &C::GetDeviceSerialNum,
                   &C::SetDeviceSerialNum);
        m.Property(6, "SensorType", "Модель: JOV7021; JOV7121;", &C::GetSensorType, &C::SetSensorType);
        m.Property(7, "AutoFind", "Автоматический поиск устройства", &C::GetAutoFind, &C::SetAutoFind);
    }

    CJOV7021Ctrl() : CSensorFrame(kThermometer) {}

    // A code outside 1 to 10 shows as the resistor and stays as it is.
    QString GetTermoResistor() const {
        const std::int32_t code = RequestedCode(kTermoResistor);
        return QString::fromUtf8(kCurves[code >= 1 && code <= 10 ? static_cast<std::size_t>(code) : 0]);
    }
    void SetTermoResistor(QString text) {
        std::int32_t code = 0;
        for (std::size_t i = 0; i < kCurves.size(); ++i)
            if (text == QString::fromUtf8(kCurves[i])) code = static_cast<std::int32_t>(i);
        SetCode(kTermoResistor, code);
    }
    // The rate's own loose bands, not the sensor network's tolerance: "10 Гц" for what lies within 5 % of 10 (by the
    // sum, |f − 10| ≤ 0.05 · |f + 10|), else "50 Гц" for what lies within 25 % of 50, else "10 Гц" again.
    QString GetFrequency() const {
        const float f = RequestedNumber(kFrequency);
        if (std::abs(f - 10) <= 0.05f * std::abs(f + 10)) return QStringLiteral("10 Гц");
        if (std::abs(f - 50) <= 0.25f * std::abs(f + 50)) return QStringLiteral("50 Гц");
        return QStringLiteral("10 Гц");
    }
    void SetFrequency(QString text) { SetNumber(kFrequency, text == u"50 Гц" ? 50.0f : 10.0f); }
    QString GetSensorType() const { return ModelCode() == 41 ? QStringLiteral("JOV7121") : QStringLiteral("JOV7021"); }
    void SetSensorType(QString text) { SetModelCode(text == u"JOV7121" ? 41 : 4); }

    template <std::size_t F>
    float GetNumber() const {
        return RequestedNumber(F);
    }
    template <std::size_t F>
    void PutNumber(float v) {
        SetNumber(F, v);
    }

private:
    std::uint32_t ConfigStructure(std::int32_t) const override { return kSensor; }
};

JOV_COMPONENT(CJOV7021Ctrl, {.progId = "JOV.7021.1",
                             .name = "Термометр термосопротивления",
                             .group = jov::Group::Sensor,
                             .icon = "🌡",
                             .help = "Термометр сопротивления сети JOV7xxx: тип датчика, частота, калибровка, "
                                     "температура и сведения об устройстве"})
