// Bit value: one boolean output per bit of a float input taken as a whole number, with a variable bit count.
#include "components/scalar/common/pin_rebuild.h"
#include "platform/files/numbers.h"

#include <algorithm>

namespace jov::scalar {

class CJovBitValueCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovBitValueCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "BitQuantity", "Количество бит", &CJovBitValueCtrl::GetBitQuantity,
                   &CJovBitValueCtrl::SetBitQuantity);
    }

    std::int32_t GetBitQuantity() const { return count_; }
    void SetBitQuantity(std::int32_t n) {
        count_ = Bounded(n);
        RebuildPins();
        SetModifiedFlag();
    }

private:
    // One pin besides the outputs, and the host holds no more than its limit.
    static std::int32_t Bounded(std::int32_t n) { return n <= 0 ? 1 : std::min(n, kMaxPins - 1); }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Двоичное число"));
        AddPins(false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) {
            px.Exchange(QStringLiteral("Количество бит"), count_, 1);
            count_ = Bounded(count_);
            if (px.IsLoading()) RebuildPins();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void AddPins(bool rebuilt) {
        AddPin(Input(1, PinType::IN_SIGNAL, "Число", "Число, двоичное представление которого надо найти")
                   .Kind(kind::kFloat)
                   .Flags(rebuilt, false));
        for (std::int32_t j = 1; j <= count_; ++j)
            AddPin(PinSpec{j + 1, QStringLiteral("Бит %1").arg(j), QStringLiteral("%1 бит числа").arg(j), 1.0f,
                           static_cast<float>(j) / static_cast<float>(count_ + 1), PinSide::Right, PinType::OUT_BOOL,
                           kind::kInteger, true, true});
    }

    // Only a created component has pins to rebuild.
    void RebuildPins() {
        if (Pins().size() <= 1) return;
        const auto old = static_cast<std::int32_t>(Pins().size()) - 1;
        RemoveAllPins();
        AddPins(true);
        for (std::int32_t p = old + 1; p >= count_ + 2; --p)
            FireVanishedPin(*this, p);
        PublishPins();
    }

    // Bit 31 and above use the sign bit, so bit 31 of a negative number gives -1, as projects have always had it.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == 1) {
            const std::int32_t v = tv::TruncateToInt32(in.AsFloat());
            for (std::int32_t j = 0; j < count_; ++j) {
                const std::int32_t mask = j <= 30 ? std::int32_t{1} << j : std::numeric_limits<std::int32_t>::min();
                SendValue(j + 2, HelpString(), (v & mask) >> (j % 32), kind::kInteger);
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    std::int32_t count_ = 1;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovBitValueCtrl, {.progId = "JOV.BitValue.1",
                                              .name = "Двоичное число",
                                              .group = jov::Group::Scalar,
                                              .icon = "0b",
                                              .help = "Выдаёт каждый бит целой части числа на свой выход"})
