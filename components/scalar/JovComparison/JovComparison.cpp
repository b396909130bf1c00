// Comparison: 1 when the first operand is at least the second, else 0; silent while an operand is not finite.
#include "components/scalar/common/two_operand.h"

namespace jov::scalar {

// Gives the shared two-operand control its settings and its formula; the control class below adds
// nothing of its own. The function-local static builds the settings once, on the first call, and
// later calls return the same object.
struct Comparison {
    static const TwoOperandSpec& Spec() {
        static const TwoOperandSpec spec{
            .caption = "Сравнение",
            .output = ComparisonOutput(),
            .recording = Recording::SenderLabel,
            .resend = Resend::RecordedResult,
            .setter = Setter::RecordAndSendWhileRunning,
            .integerResult = true,
            .needsFinite = true,
            .queOnRun = 2,
        };
        return spec;
    }
    // Equal operands count as passing: 2.5 against 2.5 gives 1, 2.4 against 2.5 gives 0. The
    // integer return type goes with integerResult in the settings.
    static std::int32_t Compute(float a, float b) { return a >= b ? 1 : 0; }
};

}  // namespace jov::scalar

class CJovComparisonCtrl final : public jov::scalar::CTwoOperandCtrl<jov::scalar::Comparison> {};

JOV_COMPONENT(CJovComparisonCtrl, {.progId = "JOV.Comparison.1",
                                   .name = "Сравнение",
                                   .group = jov::Group::Scalar,
                                   .icon = "≥",
                                   .help = "Проверяет, что первый операнд не меньше второго"})
