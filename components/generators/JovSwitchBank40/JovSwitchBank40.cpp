// Relay switch control: forty keys of the switching unit at a signal processor, in two banks of twenty, the Tx lines
// and the Rx lines, each bank set by a mask, through the port-switching unit.
#include "components/generators/common/relay_block.h"

namespace rel = jov::relays;

namespace {

constexpr int kKeys = 20;
enum Bank : std::size_t { kTx, kRx };
constexpr rel::BankLayout kBanks[] = {
    {1, "Маска Tx", "Значение маски состояния линий Tx", 1.0f / 3.0f, rel::index::kFirstMask},
    {2, "Маска Rx", "Значение маски состояния линий Rx", 2.0f / 3.0f, rel::index::kSecondMask},
};
constexpr rel::RelayBlockLayout kLayout = {"Управление коммутатором", "PortSwitching", kKeys, kBanks};

}  // namespace

class CJovSwitchBank40Ctrl final : public rel::CRelayBlockCtrl {
public:
    static void Describe(tv::Members<CJovSwitchBank40Ctrl>& m) {
        using C = CJovSwitchBank40Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "MaskTX", "Маска состояния линий Tx: линия n включена, когда установлен бит n-1", &C::GetMaskTX,
                   &C::SetMaskTX);
        m.Property(2, "MaskRX", "Маска состояния линий Rx: линия n включена, когда установлен бит n-1", &C::GetMaskRX,
                   &C::SetMaskRX);
        m.Property(3, "DeviceNumb", "Номер сигнального процессора в списке устройств", &C::GetDeviceNumb,
                   &C::SetDeviceNumb);
    }

    CJovSwitchBank40Ctrl() : CRelayBlockCtrl(kLayout) {}

    std::int32_t GetMaskTX() const { return Mask(kTx); }
    void SetMaskTX(std::int32_t mask) { SetBank(kTx, mask); }
    std::int32_t GetMaskRX() const { return Mask(kRx); }
    void SetMaskRX(std::int32_t mask) { SetBank(kRx, mask); }
    std::int32_t GetDeviceNumb() const { return Processor(); }
    void SetDeviceNumb(std::int32_t index) {
        SetProcessor(index);
        if (RunFlag()) Unit().SetParam(rel::index::kProcessor, index);
        SetModifiedFlag();
    }

private:
    // The unit gets the mask as it came, bits beyond the bank included.
    void SetBank(std::size_t bank, std::int32_t mask) {
        SetStatesFromMask(bank, mask);
        if (RunFlag()) Unit().SetParam(kBanks[bank].maskIndex, mask);
        SetModifiedFlag();
    }

    void OnMaskInput(std::size_t bank, std::int32_t mask) override { SetBank(bank, mask); }

    // Nothing of its own is stored: the keys start off and the processor is the first.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovSwitchBank40Ctrl, {.progId = "JOV.JovSwitchBank40.1",
                                     .name = "Управление коммутатором",
                                     .group = jov::Group::Unit,
                                     .icon = "⇄",
                                     .help = "Сорок ключей коммутатора сигнального процессора в двух группах по "
                                             "двадцать, линии Tx и Rx, каждая задаётся маской"})
