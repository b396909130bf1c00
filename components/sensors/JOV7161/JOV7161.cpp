// Three-relay module: the states of a 7161 or 7061 module's three relays, from three inputs, posted into the
// device server's command queue while the project runs: once when the module shows up, then whenever one of them
// changed. A timer on the GUI thread does it every 100 ms. A change stays pending until its command is in the
// queue, and another serial names another module, which gets all three states when it is found.
#include "components/sensors/common/module_command.h"

namespace sensors = jov::sensors;

class CJOV7161Ctrl final : public sensors::CModuleCommandCtrl {
public:
    static void Describe(tv::Members<CJOV7161Ctrl>& m) {
        using C = CJOV7161Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
    }

    // Type 49 (the 7061) takes its relays at no address, type 52 (the 7161) at 208; the block sent when the module
    // shows up carries every change made before it.
    CJOV7161Ctrl() : CModuleCommandCtrl({{49, 52}, {-1, 208}, {0, 0, 0}, true}) {}

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Модуль управления реле"));
        for (std::int32_t k = 1; k <= 3; ++k)
            AddPin(k, QStringLiteral("Реле %1").arg(k), QStringLiteral("Управление состоянием реле %1").arg(k), 0,
                   static_cast<float>(k) / 4, jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false,
                   false);
        AddPropertyManagerPin();
    }

    // The word is kept as it came: an integer, or a float's bits.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= 1 && in.pin <= 3) SetWord(static_cast<std::size_t>(in.pin - 1), in.bits);
        CJovBasicOle::RefreshData(in);
    }
};

JOV_COMPONENT(CJOV7161Ctrl, {.progId = "JOV.7161.1",
                             .name = "Модуль управления реле",
                             .group = jov::Group::Sensor,
                             .icon = "⏻",
                             .help = "Переключает три реле модуля JOV7161 или JOV7061 по входам во время работы"})
