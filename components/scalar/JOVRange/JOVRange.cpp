// Range hit: 1 when the input lies within the range, both ends included, else 0.
#include "components/scalar/common/one_input.h"

namespace {

// Tests each input number against two inclusive bounds and sends 1 or 0. This constant gives the
// base class the caption, the two pins and the version, and the control adds the bounds and the
// test. A result goes out from two places, a new input and a changed bound, and both use the last
// input kept in last_.
const jov::scalar::OneInputSpec kSpec{
    .caption = "Попадание в диапазон",
    .input = jov::Input(1, jov::PinType::IN_SIGNAL, "Значение", "Значение на проверку попадания в диапазон")
                 .Flags(false, false),
    .output = jov::Output(2, jov::PinType::OUT_BOOL, "Результат", "Результат проверки на попадание в диапазон"),
    .version = 0x30002,
};

}  // namespace

class CJOVRangeCtrl final : public jov::scalar::COneInputCtrl {
public:
    CJOVRangeCtrl() : COneInputCtrl(kSpec) {}

    static void Describe(tv::Members<CJOVRangeCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "fRangeStart", "Начало диапазона", &CJOVRangeCtrl::GetStart, &CJOVRangeCtrl::SetStart);
        m.Property(2, "fRangeEnd", "Конец диапазона", &CJOVRangeCtrl::GetEnd, &CJOVRangeCtrl::SetEnd);
    }

    float GetStart() const { return start_; }
    void SetStart(float v) { SetBound(start_, v); }
    float GetEnd() const { return end_; }
    void SetEnd(float v) { SetBound(end_, v); }

private:
    // The bound is written before Hit() runs, so the result sent already reflects it. Before the
    // first input last_ is 0, so a change of bound then tests 0.
    void SetBound(float& bound, float v) {
        bound = v;
        if (RunFlag()) SendResult(Hit());
        SetModifiedFlag();
    }

    // With bounds 2 and 5, the inputs 2 and 5 give 1 and 5.5 gives 0. Bounds are not put in order:
    // a start of 5 and an end of 2 give 0 for every input. A NaN also gives 0, since its
    // comparisons are false.
    std::int32_t Hit() const { return start_ <= last_ && last_ <= end_ ? 1 : 0; }

    void ExchangeOwn(tv::PropExchange& px) override {
        // Both versions must reach 0x30002, the version in kSpec; otherwise the bounds are not
        // exchanged and keep their current values.
        if (LoadedVersion() >= 0x30002 && DefaultVersion() >= 0x30002) {
            px.Exchange(QStringLiteral("Начало диапазона"), start_, 0.0f);
            px.Exchange(QStringLiteral("Конец диапазона"), end_, 0.0f);
        }
    }

    // Nothing is sent while the input or a bound is not finite.
    void OnInput(const tv::Arrival& in) override {
        // Kept before the check, so that a later change of bound tests the newest input.
        last_ = in.AsFloat();
        if (std::isfinite(last_) && std::isfinite(start_) && std::isfinite(end_)) SendResult(Hit());
    }

    float start_ = 0;
    float end_ = 0;
    float last_ = 0;
};

JOV_COMPONENT(CJOVRangeCtrl, {.progId = "JOV.Range.1",
                              .name = "Попадание в диапазон",
                              .group = jov::Group::Scalar,
                              .icon = "∈",
                              .help = "Проверяет, лежит ли число в заданном диапазоне"})
