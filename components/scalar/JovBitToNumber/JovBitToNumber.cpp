// Bits to number: 8, 16 or 32 boolean inputs assembled into an integer.
#include "components/scalar/common/bit_set.h"

namespace jov::scalar {

// Collects boolean inputs into bits_ and sends the whole number on pin 1 after every arrival on a
// bit input, even if the bit did not change. The specification here gives the shared bit-set base
// its captions and pins, with the bit inputs on the left from pin 2 on. When the count changes,
// bits without an input are cleared.
const BitSetSpec kBitToNumber{
    .caption = "Преобразование набора битов в число",
    .number = Output(1, PinType::OUT_SIGNAL, "Число", "Выходное значение").Kind(kind::kFloat).Flags(true, false),
    .bitSide = PinSide::Left,
    .bitType = PinType::IN_BOOL,
    .bitDescription = "Битовый вход",
};

class CJovBitToNumberCtrl final : public CBitSetCtrl {
public:
    CJovBitToNumberCtrl() : CBitSetCtrl(kBitToNumber) {}
    static void Describe(tv::Members<CJovBitToNumberCtrl>& m) { CBitSetCtrl::Describe(m); }

private:
    // A count of 8 keeps the mask 255. 32 is a separate case because shifting a 32-bit value by 32
    // is undefined.
    void OnCountChanged() override { bits_ &= Count() >= 32 ? ~0u : (1u << Count()) - 1; }

    // The integer travels as its 32 bits under kind 1, as number-to-bits takes raw bits: the two pair up.
    void RefreshData(const tv::Arrival& in) override {
        // Pin 1 is the output, so pin 2 is bit 0 and pin 5 is bit 3, worth 8. The range check also
        // keeps the shift within the bits in use.
        if (in.pin >= 2 && in.pin <= Count() + 1) {
            const std::uint32_t bit = 1u << (in.pin - 2);
            bits_ = in.bits != 0 ? bits_ | bit : bits_ & ~bit;
            SendValue(1, HelpString(), static_cast<std::int32_t>(bits_), kind::kFloat);
        }
        CJovBasicOle::RefreshData(in);
    }

    std::uint32_t bits_ = 0;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovBitToNumberCtrl, {.progId = "JOV.BitToNumber.1",
                                                 .name = "Преобразователь набора битов в число",
                                                 .group = jov::Group::Scalar,
                                                 .icon = "01→#",
                                                 .help = "Собирает целое число из отдельных битов"})
