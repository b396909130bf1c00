// Logical OR of two integer inputs.
#include "components/scalar/common/logic_pair.h"

namespace jov::scalar {

// Gives CLogicPairCtrl its caption, pins and operation through static members, without state of
// its own.
struct LogicalOr {
    static const LogicPairSpec& Spec() {
        static const LogicPairSpec spec{
            .caption = "Операция ИЛИ",
            .first = Input(1, PinType::IN_BOOL, "Операнд 1", "Первый операнд").At(1.0f / 3),
            .second = Input(2, PinType::IN_BOOL, "Операнд 2", "Второй операнд").At(2.0f / 3),
            .output = Output(3, PinType::OUT_BOOL, "Значение", "Логическое \"ИЛИ\" 1 и 2 операнда"),
        };
        return spec;
    }
    // Each operand is compared with zero first, so the result is 0 or 1 for all inputs: 4 and 2
    // give 1, where a bitwise OR would give 6. Negative operands count as true.
    static std::int32_t Compute(std::int32_t a, std::int32_t b) { return a != 0 || b != 0 ? 1 : 0; }
};

}  // namespace jov::scalar

class CJovLogicalOrCtrl final : public jov::scalar::CLogicPairCtrl<jov::scalar::LogicalOr> {};

JOV_COMPONENT(CJovLogicalOrCtrl, {.progId = "JOV.LogicalOr.1",
                                  .name = "Логическое ИЛИ",
                                  .group = jov::Group::Scalar,
                                  .icon = "∨",
                                  .help = "Даёт 1, когда хотя бы один из входов не равен нулю"})
