// Intelligent strain gauge (JOV7010, JOV7110, JOV7111): its bridge, rate, range, gain, calculation and calibration
// settings read from the gauge and written back, its strain on pin 3 and its identity texts. The frame does the
// work; this file names the settings, their places and their texts.
#include "components/sensors/common/sensor_frame.h"

#include <array>

namespace sensors = jov::sensors;
using sensors::FieldKind;

namespace {

// The enumerators are positions in both kFields and kDefaults, so the three lists must keep one
// order. kCalibr is 9, for instance, and kFields[9] is the row {186, 12, Number}. A setting
// inserted in the middle of one list shifts every later one unless the other two change with it.
enum Field : std::size_t {
    kTypeScheme,
    kFrequency,
    kMeasureRange,
    kGain,
    kStartValue,
    kCalcMethod,
    kAccuracy,
    kMeasure,
    kSerialNum,
    kCalibr,
    kOffset,
    kTestMode,
    kCalculateType,
    kYoungsModulus,
};
// Rows that name one of these structures use the same number for every model. The configuration
// structure depends on the model, so its number comes from ConfigStructure instead.
constexpr std::uint32_t kCalibration = 186, kTest = 618;

// In the order they are compared.
constexpr std::array<sensors::ConfigField, 14> kFields{{
    {0, 0, FieldKind::Code},
    {0, 8, FieldKind::Code},
    {0, 12, FieldKind::Number},
    {0, 16, FieldKind::Number},
    {0, 24, FieldKind::Number},
    {0, 28, FieldKind::Code},
    {0, 32, FieldKind::Number},
    {0, 36, FieldKind::Text},
    {0, 68, FieldKind::Code},
    {kCalibration, 12, FieldKind::Number},
    {kCalibration, 16, FieldKind::Number},
    {kTest, 0, FieldKind::Code, true},
    {0, 4, FieldKind::Code},
    {0, 20, FieldKind::Number},
}};

using sensors::NumberValue;

// One row per Field, in the same order. The rows hold QStrings and are set up at run time, in
// order of definition, so this table has to stay above kGauge, which takes it.
const std::array<sensors::FieldValue, 14> kDefaults{{
    {},
    {},
    NumberValue(16),
    NumberValue(2),
    NumberValue(0),
    {},
    NumberValue(0.1f),
    {0, QStringLiteral("мВ/В")},
    {},
    NumberValue(1),
    NumberValue(0),
    {},
    {},
    NumberValue(1),
}};

// calibrationField and offsetField are Field positions, not byte offsets. The default code 3 is
// the one SetSensorType stores for JOV7010, and ConfigStructure answers 412 for it.
const sensors::CSensorFrame::Model kGauge{
    .caption = "Интеллектуальный тензодатчик",
    .defaultCode = 3,
    .fields = kFields,
    .defaults = kDefaults,
    .valueName = "Тензосопр.",
    .valueDescription = "Тензосопротивление",
    .calibrationField = kCalibr,
    .offsetField = kOffset,
    .typedTexts = false,
    .gaugeSize = true,
};

// A code's text, and the code of a text (0 for any text not in the list).
template <std::size_t N>
QString TextOf(const std::array<const char*, N>& texts, std::int32_t code, std::int32_t fallback) {
    // The sign is tested before the cast, since a negative code would become a huge unsigned
    // index. Code 7 in the five rates gives texts[fallback]; the fallback itself is not checked
    // and must lie within the list.
    return QString::fromUtf8(texts[code >= 0 && static_cast<std::size_t>(code) < N ? code : fallback]);
}
template <std::size_t N>
std::int32_t CodeOf(const std::array<const char*, N>& texts, const QString& text) {
    // The match is exact, including case and full stops: "Выкл." is found at 0 and "Тест10" at 1.
    // Because 0 is also the first entry's code, a caller cannot tell an unknown text from the
    // first one.
    for (std::size_t i = 0; i < N; ++i)
        if (text == QString::fromUtf8(texts[i])) return static_cast<std::int32_t>(i);
    return 0;
}

// In these lists a text's position is the code that is stored, so "50 Гц" is 3. New texts go at
// the end to keep existing codes, and the choices spelled out in Describe must match them letter
// for letter.
constexpr std::array<const char*, 2> kSchemes{"Мост", "Полумост"};
constexpr std::array<const char*, 5> kRates{"5 Гц", "10 Гц", "25 Гц", "50 Гц", "125 Гц"};
constexpr std::array<const char*, 2> kMethods{"Коэф. передачи", "Калибр. кривая"};
constexpr std::array<const char*, 5> kTestModes{"Выкл.", "Тест10", "Тест11", "Тест12", "Тест13"};
constexpr std::array<const char*, 3> kCalculations{"Датчик", "Отн. деформация", "Напряжённость"};

}  // namespace

class CJOV7010Ctrl final : public sensors::CSensorFrame {
public:
    static void Describe(tv::Members<CJOV7010Ctrl>& m) {
        using C = CJOV7010Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "TypeScheme", "Схема включения: Мост; Полумост;", &C::GetTypeScheme, &C::SetTypeScheme)
            .Alias("SchemeType");
        m.Property(2, "Frequency", "Частота опроса: 5 Гц; 10 Гц; 25 Гц; 50 Гц; 125 Гц;", &C::GetFrequency,
                   &C::SetFrequency)
            .Alias("Freq");
        // Property numbers and Field positions are separate: MeasureRange is property 3 but field
        // 2, YoungsModulus property 16 but field 13.
        m.Property(3, "MeasureRange", "Диапазон измерения", &C::GetNumber<kMeasureRange>, &C::PutNumber<kMeasureRange>);
        m.Property(4, "Gain", "Коэффициент усиления", &C::GetNumber<kGain>, &C::PutNumber<kGain>);
        m.Property(5, "StartValue", "Начальное значение", &C::GetNumber<kStartValue>, &C::PutNumber<kStartValue>);
        m.Property(6, "CalcMethod", "Метод расчёта: Коэф. передачи; Калибр. кривая;", &C::GetCalcMethod,
                   &C::SetCalcMethod);
        m.Property(7, "Accuracy", "Точность", &C::GetNumber<kAccuracy>, &C::PutNumber<kAccuracy>);
        m.Property(8, "Measure", "Единица измерения", &C::GetMeasure, &C::SetMeasure);
        m.Property(9, "SerialNum", "Серийный номер датчика", &C::GetSerialNum, &C::SetSerialNum);
        m.Property(10, "Calibr", "Калибровочная поправка", &C::GetNumber<kCalibr>, &C::PutNumber<kCalibr>);
        m.Property(11, "Offset", "Калибровочное смещение", &C::GetNumber<kOffset>, &C::PutNumber<kOffset>);
        // This property and AutoFind use accessors inherited from the frame and have no Field,
        // unlike SerialNum, which is an ordinary code field.
        m.Property(12, "DeviceSerialNum", "Серийный номер устройства (шестнадцатеричный)", &C::GetDeviceSerialNum,
                   &C::SetDeviceSerialNum);
        m.Property(13, "SensorType", "Модель: JOV7010; JOV7110; JOV7111;", &C::GetSensorType, &C::SetSensorType);
        m.Property(14, "AutoFind", "Автоматический поиск устройства", &C::GetAutoFind, &C::SetAutoFind);
        m.Property(15, "TestMode", "Тестовый режим: Выкл.; Тест10; Тест11; Тест12; Тест13;", &C::GetTestMode,
                   &C::SetTestMode);
        m.Property(16, "YoungsModulus", "Модуль Юнга", &C::GetNumber<kYoungsModulus>, &C::PutNumber<kYoungsModulus>);
        m.Property(17, "CalculateType", "Вид расчёта: Датчик; Отн. деформация; Напряжённость;", &C::GetCalculateType,
                   &C::SetCalculateType);
    }

    CJOV7010Ctrl() : CSensorFrame(kGauge) {}

    // Only code 1 reads as "Полумост"; 2 or -1 reads as "Мост". Reading does not change the stored
    // code.
    QString GetTypeScheme() const { return TextOf(kSchemes, RequestedCode(kTypeScheme) == 1 ? 1 : 0, 0); }
    void SetTypeScheme(QString t) { SetCode(kTypeScheme, CodeOf(kSchemes, t)); }
    QString GetFrequency() const { return TextOf(kRates, RequestedCode(kFrequency), 0); }
    void SetFrequency(QString t) { SetCode(kFrequency, CodeOf(kRates, t)); }
    QString GetCalcMethod() const { return TextOf(kMethods, RequestedCode(kCalcMethod) == 1 ? 1 : 0, 0); }
    void SetCalcMethod(QString t) { SetCode(kCalcMethod, CodeOf(kMethods, t)); }
    QString GetTestMode() const { return TextOf(kTestModes, RequestedCode(kTestMode), 0); }
    void SetTestMode(QString t) { SetCode(kTestMode, CodeOf(kTestModes, t)); }
    // A code outside the list reads as an empty text.
    QString GetCalculateType() const {
        // The code is read once, so the range check and the lookup see the same value. The bound 3
        // is the length of kCalculations and must grow with it.
        const std::int32_t code = RequestedCode(kCalculateType);
        return code >= 0 && code < 3 ? TextOf(kCalculations, code, 0) : QString();
    }
    // The empty text that the getter gives for an unlisted code matches no entry, so writing it
    // back stores 0, "Датчик".
    void SetCalculateType(QString t) { SetCode(kCalculateType, CodeOf(kCalculations, t)); }
    QString GetMeasure() const { return Requested(kMeasure).text; }
    // The cut is at 31 QString characters. In kFields the text starts at byte 36 and the next
    // field at 68, which leaves it 32 bytes.
    void SetMeasure(QString t) { SetRequested(kMeasure, {0, t.left(31)}); }
    std::int32_t GetSerialNum() const { return RequestedCode(kSerialNum); }
    void SetSerialNum(std::int32_t v) { SetCode(kSerialNum, v); }
    QString GetSensorType() const {
        const std::int32_t code = ModelCode();
        return code == 20   ? QStringLiteral("JOV7110")
               : code == 22 ? QStringLiteral("JOV7111")
                            : QStringLiteral("JOV7010");
    }
    // Any other text selects 3, and GetSensorType likewise shows any code but 20 and 22 as
    // JOV7010. A new model code also needs a decision in ConfigStructure, where everything except
    // 3 and 20 gets 300.
    void SetSensorType(QString t) { SetModelCode(t == u"JOV7110" ? 20 : t == u"JOV7111" ? 22 : 3); }

    // The field is a template argument, so each instantiation is a plain getter whose address
    // Describe can register. Use this pair only for rows of kind Number; codes and texts have
    // their own accessors.
    template <std::size_t F>
    float GetNumber() const {
        return RequestedNumber(F);
    }
    template <std::size_t F>
    void PutNumber(float v) {
        SetNumber(F, v);
    }

private:
    // The 7111's configuration is structure 300, the others' 412.
    std::uint32_t ConfigStructure(std::int32_t code) const override { return code == 3 || code == 20 ? 412 : 300; }
};

JOV_COMPONENT(CJOV7010Ctrl, {.progId = "JOV.7010.1",
                             .name = "Интелектуальный тензодатчик",
                             .group = jov::Group::Sensor,
                             .icon = "⏚",
                             .help = "Интеллектуальный тензодатчик сети JOV7xxx: настройки датчика, измеренное "
                                     "значение и сведения об устройстве"})
