// Multiple logical OR: the bitwise OR of every input value, 1 when any boolean input is true.
#include "components/scalar/common/logic_poly.h"

namespace jov::scalar {

// Describes the operation to CLogicPolyCtrl as a start value and a fold step. Starting from 0 adds
// no bits of its own, and the bits of the inputs are kept as they are, so 4 and 2 give 6, not 1;
// the result is limited to 0 or 1 only when the inputs are.
struct LogicalOrPoly {
    static const LogicPolySpec& Spec() {
        static const LogicPolySpec spec{
            .caption = "Операция ИЛИ",
            .outputDescription = "Результат логической операции \"ИЛИ\"",
            .start = 0,
            .fold = [](std::int32_t r, std::int32_t v) { return r | v; },
            .resendNeedsAll = false,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovLogicalOrPolyCtrl final : public jov::scalar::CLogicPolyCtrl<jov::scalar::LogicalOrPoly> {};

JOV_COMPONENT(CJovLogicalOrPolyCtrl, {.progId = "JOV.LogicalOrPoly.1",
                                      .name = "Логическое ИЛИ",
                                      .group = jov::Group::Scalar,
                                      .icon = "||",
                                      .help = "Логическое ИЛИ над заданным числом входов"})
