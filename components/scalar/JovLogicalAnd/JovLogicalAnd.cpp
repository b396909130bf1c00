// Logical AND of two integer inputs.
#include "components/scalar/common/logic_pair.h"

namespace jov::scalar {

// Gives CLogicPairCtrl its caption, three pins and operation through static members, so nothing is
// kept here between calls. The result is the common bits, not a plain truth value: 6 and 3 give 2.
struct LogicalAnd {
    static const LogicPairSpec& Spec() {
        // Built on the first call and returned by reference from then on, so every control of this
        // class shares one description.
        static const LogicPairSpec spec{
            .caption = "Операция И",
            .first = Input(1, PinType::IN_BOOL, "Вход 1", "1 операнд").At(1.0f / 3),
            .second = Input(2, PinType::IN_BOOL, "Вход 2", "2 операнд").At(2.0f / 3),
            .output = Output(3, PinType::OUT_BOOL, "Результат", "Результат логической операции \"И\""),
        };
        return spec;
    }
    // Bitwise, so 2 AND 1 is 0: schemes that mask flag words rely on it.
    static std::int32_t Compute(std::int32_t a, std::int32_t b) { return a & b; }
};

}  // namespace jov::scalar

class CJovLogicalAndCtrl final : public jov::scalar::CLogicPairCtrl<jov::scalar::LogicalAnd> {};

JOV_COMPONENT(CJovLogicalAndCtrl, {.progId = "JOV.LogicalAnd.1",
                                   .name = "Логическое И",
                                   .group = jov::Group::Scalar,
                                   .icon = "∧",
                                   .help = "Находит побитовое И двух целых входов"})
