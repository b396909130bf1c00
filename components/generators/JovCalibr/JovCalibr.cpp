// Calibrator: the front-end of the calibration unit, which adjusts the gain of one ADC channel and one DAC channel of
// a measuring device. It feeds the unit the channel numbers and, for each side, what the reference voltmeter read and
// what the channel measured (for the DAC, the generator level), and passes on the operator's commands to apply, save
// or reset the calibration. It computes and sends nothing itself; the unit's own window is shown while it runs.
#include "base/component.h"
#include "components/channels/common/unit_client.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace {

// The unit client followed by the calibrator's settings.
struct CalibratorBlock : jov::channels::CUnit {
    std::int32_t adcChannel = 1;
    std::int32_t dacChannel = 1;
    double adcReference = 1000.0;
    double adcMeasured = 1000.0;
    double dacReference = 1000.0;
    double dacMeasured = 1000.0;
};

}  // namespace

class CJovCalibrCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovCalibrCtrl>& m) {
        using C = CJovCalibrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "SetChannelADC", "Задать номер калибруемого канала АЦП", &C::SetChannelADC);
        m.Method(2, "SetChannelDAC", "Задать номер калибруемого канала ЦАП", &C::SetChannelDAC);
        m.Method(3, "SetExemplaryValueADC", "Задать СКЗ образцового вольтметра для канала АЦП",
                 &C::SetExemplaryValueADC);
        m.Method(4, "SetExemplaryValueDAC", "Задать СКЗ образцового вольтметра для канала ЦАП",
                 &C::SetExemplaryValueDAC);
        m.Method(5, "SetRealValueADC", "Задать СКЗ, измеренное калибруемым каналом АЦП", &C::SetRealValueADC);
        m.Method(6, "SetRealValueDAC", "Задать уровень генератора калибруемого канала ЦАП", &C::SetRealValueDAC);
        m.Method(7, "SetAdjustmentADC", "Установить откалиброванное значение канала АЦП", &C::SetAdjustmentADC);
        m.Method(8, "SetAdjustmentDAC", "Установить откалиброванное значение канала ЦАП", &C::SetAdjustmentDAC);
        m.Method(9, "SaveAdjustment", "Сохранить калибровку", &C::SaveAdjustment);
        m.Method(10, "ResetAdjustment", "Сбросить откалиброванные значения", &C::ResetAdjustment);
    }

    void SetChannelADC(std::int32_t number) { Store(&CalibratorBlock::adcChannel, kAdcChannelIndex, number); }
    void SetChannelDAC(std::int32_t number) { Store(&CalibratorBlock::dacChannel, kDacChannelIndex, number); }
    void SetExemplaryValueADC(double value) { Store(&CalibratorBlock::adcReference, kAdcReferenceIndex, value); }
    void SetExemplaryValueDAC(double value) { Store(&CalibratorBlock::dacReference, kDacReferenceIndex, value); }
    void SetRealValueADC(double value) { Store(&CalibratorBlock::adcMeasured, kAdcMeasuredIndex, value); }
    void SetRealValueDAC(double value) { Store(&CalibratorBlock::dacMeasured, kDacMeasuredIndex, value); }
    void SetAdjustmentADC() { Write(kAdjustAdcIndex, 0.0); }
    void SetAdjustmentDAC() { Write(kAdjustDacIndex, 0.0); }
    void SaveAdjustment() { Write(kSaveIndex, 0.0); }
    void ResetAdjustment() { Write(kResetIndex, 0.0); }

private:
    enum Pin {
        kAdcChannelPin = 1,
        kAdcReferencePin,
        kAdcMeasuredPin,
        kAdjustAdcPin,
        kDacChannelPin,
        kDacReferencePin,
        kDacMeasuredPin,
        kAdjustDacPin,
        kSavePin,
        kResetPin,
    };
    enum Index : std::int32_t {
        kAdcChannelIndex = 1,
        kAdcReferenceIndex = 2,
        kAdcMeasuredIndex = 3,
        kAdjustAdcIndex = 4,
        kDacChannelIndex = 5,
        kDacReferenceIndex = 6,
        kDacMeasuredIndex = 7,
        kAdjustDacIndex = 8,
        kResetIndex = 127,
        kSaveIndex = 255,
    };

    // Writes go straight to the unit: before the first run start there is no control, and nothing happens.
    void Write(std::int32_t index, double value) { unit_.SetParam(index, value); }
    template <class T>
    void Store(T CalibratorBlock::*field, std::int32_t index, T value) {
        unit_.*field = value;
        Write(index, static_cast<double>(value));
    }

    void OnCreate() override {
        const QString caption = QStringLiteral("Калибратор");
        SetNumberedCaption(caption);
        AddInput(kAdcChannelPin, "Канал АЦП", "Номер канала АЦП", jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        // The description's first letter is a Latin capital C, as stored screens show it.
        AddInput(kAdcReferencePin, "СКЗ вольт.", "CКЗ образцового вольтметра", jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kAdcMeasuredPin, "СКЗ кан.", "СКЗ калибруемого канала", jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kAdjustAdcPin, "Установка", "Установка откалиброванного значения", jov::PinType::IN_BOOL,
                 jov::kind::kInteger);
        AddInput(kDacChannelPin, "Канал ЦАП", "Номер канала ЦАП", jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kDacReferencePin, "СКЗ вольт.", "СКЗ образцового вольтметра", jov::PinType::IN_SIGNAL,
                 jov::kind::kFloat);
        AddInput(kDacMeasuredPin, "СКЗ кан.", "Уровень генератора", jov::PinType::IN_SIGNAL, jov::kind::kFloat);
        AddInput(kAdjustDacPin, "Установка", "Установка откалиброванного значения", jov::PinType::IN_BOOL,
                 jov::kind::kInteger);
        AddInput(kSavePin, "Сохранение", "Сохранение калибровки", jov::PinType::IN_BOOL, jov::kind::kInteger);
        AddInput(kResetPin, "Сброс", "Сброс откалиброванных значений", jov::PinType::IN_BOOL, jov::kind::kInteger);
        unit_.SetUnitName(QStringLiteral("Calibration"));
        unit_.SetParent(this, this);
        Setqueue(20);
    }

    // Inputs on the left edge, spread by their number over eleven parts of the height.
    void AddInput(std::int32_t pin, const char* name, const char* description, jov::PinType type, std::int32_t kind) {
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(description), 0.0f, static_cast<float>(pin) / 11.0f,
               jov::PinSide::Left, type, kind, true, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (unit_.Connect(run ? 1 : 0) != 1) return;
        if (unit_.Writable()) {
            Write(kAdcChannelIndex, unit_.adcChannel);
            Write(kAdcReferenceIndex, unit_.adcReference);
            Write(kAdcMeasuredIndex, unit_.adcMeasured);
            Write(kDacChannelIndex, unit_.dacChannel);
            Write(kDacReferenceIndex, unit_.dacReference);
            Write(kDacMeasuredIndex, unit_.dacMeasured);
        }
        unit_.ShowUnitWindow(1);
    }

    void RefreshData(const tv::Arrival& in) override {
        const auto command = [&](void (CJovCalibrCtrl::*act)()) {
            if (in.AsInt() == 1) (this->*act)();
        };
        switch (in.pin) {
            case kAdcChannelPin:
                SetChannelADC(tv::TruncateToInt32OrZero(in.AsFloat()));
                break;
            case kDacChannelPin:
                SetChannelDAC(tv::TruncateToInt32OrZero(in.AsFloat()));
                break;
            case kAdcReferencePin:
                SetExemplaryValueADC(in.AsFloat());
                break;
            case kAdcMeasuredPin:
                SetRealValueADC(in.AsFloat());
                break;
            case kDacReferencePin:
                SetExemplaryValueDAC(in.AsFloat());
                break;
            case kDacMeasuredPin:
                SetRealValueDAC(in.AsFloat());
                break;
            case kAdjustAdcPin:
                command(&CJovCalibrCtrl::SetAdjustmentADC);
                break;
            case kAdjustDacPin:
                command(&CJovCalibrCtrl::SetAdjustmentDAC);
                break;
            case kSavePin:
                command(&CJovCalibrCtrl::SaveAdjustment);
                break;
            case kResetPin:
                command(&CJovCalibrCtrl::ResetAdjustment);
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    CalibratorBlock unit_;
};

JOV_COMPONENT(CJovCalibrCtrl, {.progId = "JOV.Calibr.1",
                               .name = "Калибратор",
                               .group = jov::Group::Unit,
                               .icon = "⚖",
                               .help = "Калибровка канала АЦП и канала ЦАП измерительного устройства по показаниям "
                                       "образцового вольтметра"})
