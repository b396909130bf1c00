// Number to bits: one boolean output per bit of an integer input.
#include "components/scalar/common/bit_set.h"

namespace jov::scalar {

// Spreads the bits of an arriving number over separate outputs. The spec hands the base class the
// caption, the input on pin 1 and the look of the output pins; RefreshData then sends one value
// per bit, the lowest first.
const BitSetSpec kNumberToBit{
    .caption = "Преобразование число - набор бит",
    .number = Input(1, PinType::IN_SIGNAL, "Число", "Входное значение").Kind(kind::kFloat),
    .bitSide = PinSide::Right,
    .bitType = PinType::OUT_BOOL,
    .bitDescription = "Битовый выход",
};

class CJovNumberToBitCtrl final : public CBitSetCtrl {
public:
    CJovNumberToBitCtrl() : CBitSetCtrl(kNumberToBit) {}
    static void Describe(tv::Members<CJovNumberToBitCtrl>& m) { CBitSetCtrl::Describe(m); }

private:
    // The input's raw bits, whatever its kind.
    void RefreshData(const tv::Arrival& in) override {
        // Pin 1 is the number, so bit i leaves through pin i + 2: an integer 5 (binary 101) sends
        // 1, 0 and 1 from pins 2, 3 and 4. The shift is defined only while Count() does not exceed
        // the width of the bits.
        if (in.pin == 1)
            for (std::int32_t i = 0; i < Count(); ++i)
                SendValue(i + 2, HelpString(), static_cast<std::int32_t>((in.bits >> i) & 1u), kind::kInteger);
        CJovBasicOle::RefreshData(in);
    }
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovNumberToBitCtrl, {.progId = "JOV.NumberToBit.1",
                                                 .name = "Преобразователь числа в набор битов",
                                                 .group = jov::Group::Scalar,
                                                 .icon = "#→01",
                                                 .help = "Раскладывает целое число на отдельные биты"})
