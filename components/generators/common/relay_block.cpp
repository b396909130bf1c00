// The relay switching blocks: the bank states and masks written after the unit client's head.
#include "components/generators/common/relay_block.h"

#include "components/generators/common/relay_sheet.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace jov::relays {
namespace {

// Keeps the relay states of each bank, turns them into bit masks and back, and sends them to the
// switching unit. Run start connects the unit and writes the processor index, then the masks;
// while running, a value on a bank's pin goes to the derived block through OnMaskInput. The
// settings sheet changes the processor index alone.
constexpr std::int32_t kProcessorTypes[][2] = {{10, 210}, {19, 240}};  // device type, the number in the name

}  // namespace

QStringList ProcessorNames(std::span<const ChannelRecord> channels) {
    QStringList names;
    for (const ChannelRecord& channel : channels) {
        // The id holds the device type in bits 8 to 15 and the serial number from bit 16 up:
        // 330340 is 5 × 65536 + 10 × 256 + 100, so it gives "Jov210 №5".
        const std::int32_t type = (channel.id >> 8) & 0xFF;
        for (const auto& [code, model] : kProcessorTypes) {
            if (type != code) continue;
            const QString name = QStringLiteral("Jov%1 №%2").arg(model).arg(channel.id >> 16);
            // Several channels of one device give the same name, and a repeat would shift the
            // positions that the processor index counts.
            if (!names.contains(name)) names.push_back(name);
        }
    }
    return names;
}

CRelayBlockCtrl::CRelayBlockCtrl(const RelayBlockLayout& layout) : layout_(layout) {
    // One row of zeros for each bank, in the layout's order, so that a bank number serves both
    // states and layout_.banks.
    unit_.states.assign(layout.banks.size(), std::vector<std::int32_t>(static_cast<std::size_t>(layout.relays), 0));
    EnableConnectToServer();
}

// Adds a power of two for each nonzero state: relays 1 and 3 on give 1 + 4 = 5. A state of -1
// counts as on, like 1.
std::int32_t CRelayBlockCtrl::Mask(std::size_t bank) const {
    std::int32_t mask = 0;
    const std::vector<std::int32_t>& states = unit_.states[bank];
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i] != 0) mask += static_cast<std::int32_t>(std::ldexp(1.0, static_cast<int>(i)));
    return mask;
}

// The reverse of Mask: 5 sets relays 1 and 3 to 1 and the others to 0. Only the stored states
// change; nothing is sent to the unit.
void CRelayBlockCtrl::SetStatesFromMask(std::size_t bank, std::int32_t mask) {
    std::vector<std::int32_t>& states = unit_.states[bank];
    const auto bits = static_cast<std::uint32_t>(mask);
    for (std::size_t i = 0; i < states.size(); ++i)
        states[i] = (bits >> i) & 1u;
}

void CRelayBlockCtrl::FullWrite() {
    if (!unit_.Writable()) return;
    unit_.SetParam(index::kProcessor, unit_.processor);
    for (std::size_t bank = 0; bank < layout_.banks.size(); ++bank)
        unit_.SetParam(layout_.banks[bank].maskIndex, Mask(bank));
}

void CRelayBlockCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(layout_.caption));
    for (const BankLayout& bank : layout_.banks)
        AddPin(bank.pin, QString::fromUtf8(bank.name), QString::fromUtf8(bank.description), 0.0f, bank.y, PinSide::Left,
               PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
    AddPropertyManagerPin();
    unit_.SetUnitName(QString::fromUtf8(layout_.unitName));
    unit_.SetParent(this, this);
}

void CRelayBlockCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    // Connect is called on stopping too, with 0. The write and the hiding of the window follow
    // only an answer of 1.
    if (unit_.Connect(run ? 1 : 0) != 1) return;
    FullWrite();
    unit_.ShowUnitWindow(0);
}

void CRelayBlockCtrl::RefreshData(const tv::Arrival& in) {
    if (RunFlag())
        for (std::size_t bank = 0; bank < layout_.banks.size(); ++bank)
            // A mask that is no number, or lies beyond the integers, switches every relay off.
            if (layout_.banks[bank].pin == in.pin) OnMaskInput(bank, tv::TruncateToInt32OrZero(in.AsFloat()));
    // The base class gets every arrival, whether or not it was a mask and whether or not the block
    // runs.
    CJovBasicOle::RefreshData(in);
}

tv::LResult CRelayBlockCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == message::kOpenSettings) {
        EditSettings();
        return 0;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CRelayBlockCtrl::EditSettings() {
    const QStringList processors = ProcessorNames(ChannelLists().newChannels);
    const std::optional<int> chosen = ChooseProcessor(QString::fromUtf8(layout_.caption), processors, unit_.processor);
    // Cancel and an unchanged choice both end here, so the component is not marked as modified for
    // nothing. A new index is only stored; FullWrite is what carries it to the unit.
    if (!chosen || *chosen == unit_.processor) return;
    unit_.processor = *chosen;
    SetModifiedFlag();
}

}  // namespace jov::relays
