// Universal switching block: sixteen relays of the switching unit at a signal processor, switched one by one, all at
// once or by a 16-bit mask, through the relay-switching unit.
#include "components/generators/common/relay_block.h"

#include <algorithm>

namespace rel = jov::relays;

namespace {

// Used both for the layout and as the upper limit in Slot, so the two agree on the highest relay
// number.
constexpr int kRelays = 16;
// Stored projects keep the states of the first 14 relays only.
constexpr int kStoredRelays = 14;
// There is a single bank, which is why the calls to States, Mask and SetStatesFromMask below pass
// bank 0.
constexpr rel::BankLayout kBanks[] = {
    {1, "Маска", "Значение маски состояния реле", 0.5f, rel::index::kFirstMask},
};
constexpr rel::RelayBlockLayout kLayout = {"Коммутационный блок", "RelaySwitching", kRelays, kBanks};

}  // namespace

// Single-relay and all-relay commands each write one parameter of their own and act only while
// running. The mask and the processor number are stored first and then passed on by FullWrite.
class CJovUniCommBlockCtrl final : public rel::CRelayBlockCtrl {
public:
    static void Describe(tv::Members<CJovUniCommBlockCtrl>& m) {
        using C = CJovUniCommBlockCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.IndexedProperty(1, "Rele", "Состояние реле с заданным номером (1-16): 0 выключено, иначе включено",
                          &C::GetRele, &C::SetRele);
        m.Method(2, "Reset", "Выключить все реле", &C::Reset);
        m.Property(3, "Combination", "Маска состояния реле: реле n включено, когда установлен бит n-1",
                   &C::GetCombination, &C::SetCombination);
        m.Method(4, "Set", "Включить все реле", &C::Set);
        m.Property(5, "DeviceNum", "Номер сигнального процессора в списке устройств", &C::GetDeviceNum,
                   &C::SetDeviceNum);
    }

    CJovUniCommBlockCtrl() : CRelayBlockCtrl(kLayout) {}

    // Slot limits the number, so 0 reads relay 1 and 20 reads relay 16.
    std::int32_t GetRele(std::int32_t num) const { return States(0)[Slot(num)]; }
    void SetRele(std::int32_t num, std::int32_t value) {
        if (RunFlag()) {
            const std::size_t slot = Slot(num);
            const auto offset = static_cast<std::int32_t>(slot);
            // The parameter number selects both direction and relay: turning on relay 3 gives slot
            // 2 and writes kFirstRelayOn + 2.
            if (value == 0)
                Unit().SetParam(rel::index::kFirstRelayOff + offset, 1.0);
            else
                Unit().SetParam(rel::index::kFirstRelayOn + offset, 0.0);
            // Stored as given, so a relay set with 5 reads back as 5, not 1.
            States(0)[slot] = value;
        }
        SetModifiedFlag();
    }
    void Reset() { SwitchAll(rel::index::kAllOff, 0); }
    void Set() { SwitchAll(rel::index::kAllOn, 1); }
    std::int32_t GetCombination() const { return Mask(0); }
    void SetCombination(std::int32_t mask) {
        // The states must be set before FullWrite, which takes no mask of its own. Mask 5 has bits
        // 0 and 2 set and so stands for relays 1 and 3.
        SetStatesFromMask(0, mask);
        FullWrite();
        SetModifiedFlag();
    }
    std::int32_t GetDeviceNum() const { return Processor(); }
    void SetDeviceNum(std::int32_t index) {
        // Set before FullWrite for the same reason: the call is not given the processor number.
        SetProcessor(index);
        FullWrite();
        SetModifiedFlag();
    }

private:
    // Any number addresses a relay: below 1 the first, above 16 the last.
    static std::size_t Slot(std::int32_t num) { return static_cast<std::size_t>(std::clamp(num, 1, kRelays) - 1); }

    // One parameter switches all the relays, then the stored states are filled to match, so that
    // GetRele agrees with the command. While stopped neither happens.
    void SwitchAll(std::int32_t index, std::int32_t state) {
        if (!RunFlag()) return;
        Unit().SetParam(index, 0.0);
        std::fill(States(0).begin(), States(0).end(), state);
    }

    // The bank number is ignored because there is only one; a mask from the pin takes the same
    // path as the Combination property.
    void OnMaskInput(std::size_t, std::int32_t mask) override { SetCombination(mask); }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) {
            // All values go under the same name, so the loop order is what ties a value to its
            // relay. Relays 15 and 16 are left as they are.
            for (int i = 0; i < kStoredRelays; ++i)
                px.Exchange(QStringLiteral("Состояние"), States(0)[static_cast<std::size_t>(i)], 0);
            // The exchange needs a variable it can change, so the number passes through a local
            // copy and is handed back with SetProcessor.
            std::int32_t processor = Processor();
            px.Exchange(QStringLiteral("Номер сигнального процессора"), processor, 0);
            SetProcessor(processor);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }
};

JOV_COMPONENT(CJovUniCommBlockCtrl, {.progId = "JOV.UniCommBlock.1",
                                     .name = "Универсальный комм. блок",
                                     .group = jov::Group::Unit,
                                     .icon = "⎇",
                                     .help = "Шестнадцать реле коммутационного блока сигнального процессора: по "
                                             "одному, все сразу или по маске"})
