// What the two relay switching blocks share: the unit client followed by the relay states of each bank and the
// index of the signal processor that the switching unit hangs on, the masks of the banks, run start with the full
// write, the mask inputs and the settings sheet in which the processor is chosen. A block adds its dispatch members,
// the way its setters reach the unit, and what it stores.
#pragma once

#include "base/component.h"
#include "components/channels/common/unit_client.h"

#include <QStringList>

#include <span>
#include <vector>

namespace jov::relays {

// Unit indices.
namespace index {
inline constexpr std::int32_t kProcessor = 0;
inline constexpr std::int32_t kAllOn = 1;
inline constexpr std::int32_t kAllOff = 2;
inline constexpr std::int32_t kFirstMask = 3;   // the 16-relay mask, or the Tx mask
inline constexpr std::int32_t kSecondMask = 6;  // the Rx mask
inline constexpr std::int32_t kFirstRelayOff = 10;
inline constexpr std::int32_t kFirstRelayOn = 30;
}  // namespace index

// The processors that a channel list shows, in its order, each once: "Jov210 №n" for device type 10 and "Jov240 №n"
// for type 19, n being the serial number; channels of other devices are passed over.
QStringList ProcessorNames(std::span<const ChannelRecord> channels);

// One bank of relays and the input that sets its mask.
struct BankLayout {
    std::int32_t pin;
    const char* name;
    const char* description;
    float y;
    std::int32_t maskIndex;
};

struct RelayBlockLayout {
    const char* caption;  // the caption and the sheet's title
    const char* unitName;
    int relays;  // relays in each bank
    std::span<const BankLayout> banks;
};

// The unit client followed by the relay states (nonzero = on) and the processor index.
struct RelayUnit : jov::channels::CUnit {
    std::vector<std::vector<std::int32_t>> states;
    std::int32_t processor = 0;
};

class CRelayBlockCtrl : public CJovBasicOle {
protected:
    explicit CRelayBlockCtrl(const RelayBlockLayout& layout);

    // A bank's mask: relay i (from 1) on gives bit i - 1.
    std::int32_t Mask(std::size_t bank) const;
    // Each relay of the bank from its bit of the mask, 1 or 0; bits beyond the bank are passed over.
    void SetStatesFromMask(std::size_t bank, std::int32_t mask);
    std::vector<std::int32_t>& States(std::size_t bank) { return unit_.states[bank]; }
    const std::vector<std::int32_t>& States(std::size_t bank) const { return unit_.states[bank]; }
    std::int32_t Processor() const { return unit_.processor; }
    void SetProcessor(std::int32_t index) { unit_.processor = index; }
    RelayUnit& Unit() { return unit_; }

    // Only with a connected unit: (0, processor), then each bank's mask at its index.
    void FullWrite();
    // A mask that arrived on a bank's input while running.
    virtual void OnMaskInput(std::size_t bank, std::int32_t mask) = 0;

    void OnCreate() override;
    void SetRunMode(bool run) override;
    void RefreshData(const tv::Arrival& in) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;

private:
    // The sheet: the processor chosen there becomes the index; a sheet without a choice keeps the stored one.
    void EditSettings();

    const RelayBlockLayout& layout_;
    RelayUnit unit_;
};

}  // namespace jov::relays
