// Number to bits and bits to number: a number pin and 8, 16 or 32 bit pins, chosen by an exact text.
#pragma once

#include "components/scalar/common/pin_rebuild.h"

#include <array>

namespace jov::scalar {

struct BitSetSpec {
    const char* caption;
    PinSpec number;   // pin 1
    PinSide bitSide;  // the bit pins, numbered from 2 for bit 0
    PinType bitType;
    const char* bitDescription;
};

class CBitSetCtrl : public CJovBasicOle {
public:
    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Quantity", "Количество бит: 8, 16 или 32", &CBitSetCtrl::GetQuantity, &CBitSetCtrl::SetQuantity);
    }

    QString GetQuantity() const { return QString::number(count_); }
    // Only the three exact texts change the count; the pins are rebuilt in every case.
    void SetQuantity(const QString& text) {
        for (std::int32_t n : {8, 16, 32})
            if (text == QString::number(n)) count_ = n;
        RebuildPins();
        SetModifiedFlag();
    }

protected:
    explicit CBitSetCtrl(const BitSetSpec& spec) : spec_(spec) {}

    std::int32_t Count() const { return count_; }
    // What the count was lowered from leaves no trace: the bits at and above it are cleared.
    virtual void OnCountChanged() {}

private:
    void OnCreate() override {
        SetNumberedCaption(QString::fromUtf8(spec_.caption));
        RebuildPins();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Количество бит:8;16;32;"), count_, 8);
            if (count_ != 16 && count_ != 32) count_ = 8;  // a file with another count gets the default
            if (px.IsLoading() && !Pins().empty()) RebuildPins();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RebuildPins() {
        RemoveAllPins();
        AddPin(spec_.number);
        const bool left = spec_.bitSide == PinSide::Left;
        for (std::int32_t i = 0; i < count_; ++i)
            AddPin(PinSpec{i + 2, QStringLiteral("Бит %1").arg(i), QString::fromUtf8(spec_.bitDescription),
                           left ? 0.0f : 1.0f, static_cast<float>(i + 1) / static_cast<float>(count_ + 1),
                           spec_.bitSide, spec_.bitType, kind::kInteger, true, true});
        for (std::int32_t p = count_ + 2; p <= 33; ++p)
            FireVanishedPin(*this, p);
        PublishPins();
        OnCountChanged();
    }

    const BitSetSpec& spec_;
    std::int32_t count_ = 8;
};

}  // namespace jov::scalar
