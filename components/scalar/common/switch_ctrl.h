// What the multiplexer and the demultiplexer share: a count of switched pins that is a property and rebuilds them,
// and an address that picks one of them, set by a property or by a number on the address pin.
#pragma once

#include "components/scalar/common/carried_value.h"
#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::scalar {

class CSwitchCtrl : public CCarrierCtrl {
protected:
    // Two pins besides the switched ones, and the host holds no more than its limit.
    static constexpr std::int32_t kMaxSwitched = kMaxPins - 2;

    // The pins for the present count; `rebuilt` is false only for the first build at creation.
    virtual void AddPins(bool rebuilt) = 0;
    // The block's height for the present count.
    virtual std::uint32_t Height() const = 0;

    void SetCount(std::int32_t n) {
        count_ = std::min(n, kMaxSwitched);
        RebuildPins();
    }

    void CreatePins() {
        AddPins(false);
        built_ = count_;
    }

    // The count is stored under `countName`, the address as "Состояние".
    void ExchangeSwitch(tv::PropExchange& px, const QString& countName) {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(countName, count_, 1);
            px.Exchange(QStringLiteral("Состояние"), address_, 1);
            count_ = std::min(count_, kMaxSwitched);
            // A live instance that loads a project gets the pins of the loaded count.
            if (px.IsLoading() && !Pins().empty()) RebuildPins();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RebuildPins() {
        RemoveAllPins();
        AddPins(true);
        SetHeight(Height());
        if (built_ > count_)
            for (std::int32_t p = std::max(count_, 1); p <= built_ + 2; ++p)
                FireVanishedPin(*this, p);
        PublishPins();
        built_ = count_;
        FireComponentGeometry(UniqueIdent(), left_, top_, width_, height_);
        SetModifiedFlag();
    }

    // A number on the address pin (the first) becomes the address, which that pin then records.
    void TakeAddress(const tv::Arrival& in) {
        if (in.kind == kind::kFloat) address_ = tv::TruncateToInt32(in.AsFloat());
        if (in.kind == kind::kInteger) address_ = in.AsInt();
        StorePinInt(0, address_, in.label);
    }

    std::int32_t count_ = 1;
    std::int32_t built_ = 0;
    std::int32_t address_ = 1;
};

}  // namespace jov::scalar
