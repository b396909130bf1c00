// Indicator module: a value to display, the modes of its red and green lamps and a reset of the lamps, posted to
// the module as one block of four words.
#include "components/sensors/common/module_command.h"

#include "platform/files/numbers.h"

namespace sensors = jov::sensors;

class CJOV7x78Ctrl final : public sensors::CModuleCommandCtrl {
public:
    static void Describe(tv::Members<CJOV7x78Ctrl>& m) {
        using C = CJOV7x78Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
    }

    CJOV7x78Ctrl() : CModuleCommandCtrl({{31, 31}, {240, 240}, {0, 0, 0, 0}}) {}

private:
    enum Pin { kValue = 1, kRed, kGreen, kReset };
    enum Word : std::size_t { kShown, kResetRequest, kRedMode, kGreenMode };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Индикатор JOV7x78"));
        AddPin(kValue, QStringLiteral("Значение"), QStringLiteral("Значение для отображения на индикаторе"), 0, 0.2f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kRed, QStringLiteral("Кр. диод"), QStringLiteral("Режим индикации красного светодиода"), 0, 0.4f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kGreen, QStringLiteral("Зел. диод"), QStringLiteral("Режим индикации зеленого светодиода"), 0, 0.6f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kReset, QStringLiteral("Сброс"), QStringLiteral("Сброс световых индикаторов устройства"), 0, 0.8f,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kValue:
                SetWord(kShown, in.bits);  // the float as it came, compared exactly
                break;
            case kRed:
            case kGreen:
                SetWord(in.pin == kRed ? kRedMode : kGreenMode,
                        static_cast<std::uint32_t>(tv::TruncateToInt32(in.AsFloat())));
                break;
            case kReset:
                if (in.bits != 0) {
                    SetWord(kResetRequest, 1);
                    MarkChanged();
                }
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // The reset request goes out once, and clearing it is no change of its own.
    void AfterChangePosted() override { ResetWord(kResetRequest, 0); }
};

JOV_COMPONENT(CJOV7x78Ctrl, {.progId = "JOV.7x78.1",
                             .name = "Индикатор JOV7x78",
                             .group = jov::Group::Sensor,
                             .icon = "8",
                             .help = "Выводит значение и режимы светодиодов на индикатор JOV7x78"})
