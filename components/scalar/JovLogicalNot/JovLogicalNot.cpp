// Logical NOT: 1 for an input of 0, else 0.
#include "components/scalar/common/one_input.h"

namespace {

// Inverts an integer input as a truth value. The constant description goes to the base class
// through the constructor; OnInput then records the operand and the result in their pins and sends
// the result.
const jov::scalar::OneInputSpec kSpec{
    .caption = "Операция Не",
    .input = jov::Input(1, jov::PinType::IN_BOOL, "Операнд", "Входное значение"),
    .output = jov::Output(2, jov::PinType::OUT_BOOL, "! Операнд", "Логическая инверсия входного значения"),
    .version = 0x30000,
};

}  // namespace

class CJovLogicalNotCtrl final : public jov::scalar::COneInputCtrl {
public:
    CJovLogicalNotCtrl() : COneInputCtrl(kSpec) {}

    static void Describe(tv::Members<CJovLogicalNotCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    // Both records carry the sender's label, so a resend answers with it.
    void OnInput(const tv::Arrival& in) override {
        StorePinInt(0, in.AsInt(), in.label);
        // Only 0 gives 1; 5 and -1 both give 0.
        StorePinInt(1, in.AsInt() == 0 ? 1 : 0, in.label);
        // The result is read back from the record of pin 2, at index 1, so it must be stored
        // before this line or the previous result would go out.
        SendResult(Pins()[1].lastInt);
    }
};

JOV_COMPONENT(CJovLogicalNotCtrl, {.progId = "JOV.LogicalNot.1",
                                   .name = "Логическое Не",
                                   .group = jov::Group::Scalar,
                                   .icon = "¬",
                                   .help = "Логически инвертирует входное значение"})
