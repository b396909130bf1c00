// Digital port module: the states of its four port channels, posted to the module as one block.
#include "components/sensors/common/module_command.h"

namespace sensors = jov::sensors;

class CJOV7x60Ctrl final : public sensors::CModuleCommandCtrl {
public:
    static void Describe(tv::Members<CJOV7x60Ctrl>& m) {
        using C = CJOV7x60Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
    }

    // Type 14 takes its channels at 628, type 35 at 408.
    CJOV7x60Ctrl() : CModuleCommandCtrl({{14, 35}, {628, 408}, {0, 0, 0, 0}}) {}

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Цифровой порт JOV7x60"));
        for (std::int32_t k = 1; k <= 4; ++k)
            AddPin(k, QStringLiteral("Канал %1").arg(k), QStringLiteral("Управление состоянием канала %1").arg(k), 0,
                   0.2f * static_cast<float>(k), jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false,
                   false);
        AddPropertyManagerPin();
    }

    // The word is kept as it came.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= 1 && in.pin <= 4) SetWord(static_cast<std::size_t>(in.pin - 1), in.bits);
        CJovBasicOle::RefreshData(in);
    }
};

JOV_COMPONENT(CJOV7x60Ctrl, {.progId = "JOV.7x60.1",
                             .name = "Модуль управления цифровым портом",
                             .group = jov::Group::Sensor,
                             .icon = "⊞",
                             .help = "Управляет четырьмя каналами цифрового порта модуля JOV7x60"})
