// Multiple logical AND: 1 exactly when every input value is odd (every boolean input true).
#include "components/scalar/common/logic_poly.h"

namespace jov::scalar {

// Describes the operation to CLogicPolyCtrl as a start value and a fold step, with no state of its
// own. Starting from 1 leaves only bit 0 in play: inputs 3 and 5 give 1, and a further input of 2
// makes it 0, which no later value can raise again.
struct LogicalAndPoly {
    static const LogicPolySpec& Spec() {
        static const LogicPolySpec spec{
            .caption = "Операция И",
            .outputDescription = "Результат логической операции \"И\"",
            .start = 1,
            .fold = [](std::int32_t r, std::int32_t v) { return r & v; },
            .resendNeedsAll = true,
        };
        return spec;
    }
};

}  // namespace jov::scalar

class CJovLogicalAndPolyCtrl final : public jov::scalar::CLogicPolyCtrl<jov::scalar::LogicalAndPoly> {};

JOV_COMPONENT(CJovLogicalAndPolyCtrl, {.progId = "JOV.LogicalAndPoly.1",
                                       .name = "Логическое И",
                                       .group = jov::Group::Scalar,
                                       .icon = "&&",
                                       .help = "Логическое И над заданным числом входов"})
