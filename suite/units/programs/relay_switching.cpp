// The relay-switching and port-switching unit programs and their simulated switching units. A program acts on each
// parameter as it arrives: index 0 attaches it to a processor's unit, the others switch that unit's relays at once.
#include "suite/units/programs/relay_switching.h"

#include "suite/units/frame/unit_registry.h"

#include <cmath>
#include <map>
#include <mutex>

namespace tv::units::relays {
namespace {

struct UnitState {
    std::uint32_t relays = 0;
    std::uint32_t tx = 0, rx = 0;
};

// The units by processor; parameters arrive on the GUI thread, tests may look from anywhere.
std::mutex mutex;
std::map<std::int32_t, UnitState>& Units() {
    static std::map<std::int32_t, UnitState> units;
    return units;
}

template <class F>
void Change(std::int32_t processor, F&& change) {
    const std::lock_guard lock(mutex);
    change(Units()[processor]);
}

template <class F>
std::uint32_t Read(std::int32_t processor, F&& read) {
    const std::lock_guard lock(mutex);
    const auto it = Units().find(processor);
    return it == Units().end() ? 0u : read(it->second);
}

constexpr std::uint32_t AllOf(int bits) {
    return bits >= 32 ? ~0u : (1u << bits) - 1u;
}

const ProgramRegistration<RelaySwitchingProgram> relayRegistration(QString::fromLatin1(kRelayUnitName));
const ProgramRegistration<PortSwitchingProgram> portRegistration(QString::fromLatin1(kPortUnitName));

}  // namespace

bool SwitchingProgram::TakeProcessor(std::int32_t index) {
    if (index != kProcessor) return processor_ >= 0;
    const double value = Parameters().Value(index);
    processor_ = std::isfinite(value) && value >= 0 && value < 2147483648.0 ? static_cast<std::int32_t>(value) : -1;
    return false;
}

void RelaySwitchingProgram::OnParameter(std::int32_t index) {
    if (!TakeProcessor(index)) return;
    std::uint32_t mask = 0;
    if (index == kAllOn) {
        Change(Processor(), [](UnitState& u) { u.relays = AllOf(kRelays); });
    } else if (index == kAllOff) {
        Change(Processor(), [](UnitState& u) { u.relays = 0; });
    } else if (index == kMask) {
        if (MaskFromValue(Parameters().Value(index), kRelays, mask))
            Change(Processor(), [mask](UnitState& u) { u.relays = mask; });
    } else if (index >= kFirstOff && index < kFirstOff + kRelays) {
        const std::uint32_t bit = 1u << (index - kFirstOff);
        Change(Processor(), [bit](UnitState& u) { u.relays &= ~bit; });
    } else if (index >= kFirstOn && index < kFirstOn + kRelays) {
        const std::uint32_t bit = 1u << (index - kFirstOn);
        Change(Processor(), [bit](UnitState& u) { u.relays |= bit; });
    }
}

void PortSwitchingProgram::OnParameter(std::int32_t index) {
    if (!TakeProcessor(index)) return;
    std::uint32_t mask = 0;
    if ((index != kTxMask && index != kRxMask) || !MaskFromValue(Parameters().Value(index), kPortKeys, mask)) return;
    Change(Processor(), [&](UnitState& u) { (index == kTxMask ? u.tx : u.rx) = mask; });
}

bool MaskFromValue(double value, int bits, std::uint32_t& mask) {
    if (!std::isfinite(value) || std::fabs(value) >= 4294967296.0) return false;
    // A negative mask is the two's complement of a 32-bit integer, as the components hold it.
    const auto whole = static_cast<std::int64_t>(std::trunc(value));
    mask = static_cast<std::uint32_t>(whole) & AllOf(bits);
    return true;
}

std::uint32_t RelayMask(std::int32_t processor) {
    return Read(processor, [](const UnitState& u) { return u.relays; });
}
std::uint32_t TxMask(std::int32_t processor) {
    return Read(processor, [](const UnitState& u) { return u.tx; });
}
std::uint32_t RxMask(std::int32_t processor) {
    return Read(processor, [](const UnitState& u) { return u.rx; });
}

void ResetSwitchingUnits() {
    const std::lock_guard lock(mutex);
    Units().clear();
}

}  // namespace tv::units::relays
