// Components whose pins follow a count property: the pin list is emptied and built again for the new count, the host
// hears which numbers are gone and which pins there are now, and the block's height follows. Link ends stay with their
// pin numbers, so a link to a pin that still exists keeps working.
#pragma once

#include "base/component.h"
#include "components/scalar/common/pin_rebuild.h"

#include <algorithm>
#include <optional>

namespace jov::scalar {

class CPinCountCtrl : public CJovBasicOle {
public:
    // The new pins of a count set before the first link (by a property exchange after creation) are built then.
    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        if (built_ != count_) RebuildPins();
        return 0;
    }

protected:
    // The largest number of inputs (or outputs) beside one pin of the other side that the host can hold.
    static constexpr std::int32_t kMaxRows = kMaxPins - 1;

    // The pins for `count`, in their order.
    virtual void AddPinsFor(std::int32_t count) = 0;
    // The first pin number that is told gone when the count falls; notices up to the old last pin follow.
    virtual std::int32_t FirstBlankedPin(std::int32_t count) const = 0;
    // The block's height for `count`; none keeps the height as it is.
    virtual std::optional<std::int32_t> HeightFor(std::int32_t count) const {
        return count >= 2 ? 16 * count + 20 : 40;
    }
    // What the component keeps per pin (queues, slots) is made again here.
    virtual void OnPinsRebuilt() {}

    // A pin's place along its edge when `count` of them share it.
    static float Row(std::int32_t k, std::int32_t count) {
        return static_cast<float>(k) / static_cast<float>(count + 1);
    }

    void RebuildPins() {
        const std::int32_t old = built_;
        RemoveAllPins();
        AddPinsFor(count_);
        if (const std::optional<std::int32_t> height = HeightFor(count_)) {
            SetHeight(static_cast<std::uint32_t>(*height));
            standardHeight_ = *height;
        }
        if (old > count_) {
            for (std::int32_t number = std::max(FirstBlankedPin(count_), 1); number <= old + 1; ++number)
                FireVanishedPin(*this, number);
        }
        PublishPins();
        built_ = count_;
        OnPinsRebuilt();
    }

    void FireGeometry() { FireComponentGeometry(UniqueIdent(), left_, top_, width_, height_); }

    void ClearPinValues() {
        for (std::size_t i = 0; PinRecord* pin = PinAt(i); ++i)
            pin->hasValue = false;
    }

    std::int32_t count_ = 0;  // as the property gives it
    std::int32_t built_ = 0;  // the count that the pins were last built for
};

}  // namespace jov::scalar
