// Interpolation: the tabulated function (X1, Y1) resampled at the points X2, piecewise linear, linear in log10(x)
// or by the natural cubic spline; sends Y2. Any arrival computes again with the latest three arrays.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/array/common/interpolation.h"

using namespace jov::array;

// Resamples a tabulated function whenever one of its three input arrays arrives. RefreshData2
// keeps the array in the slot of its pin and calls ComputeAndSend, which sends nothing until all
// three slots are filled. The interpolator chosen through Type then fills the host buffer
// requested in OnCreate, and that buffer goes out as Y2.
class CJOVArrayAnalyzerInterpolationCtrl final : public CArrayComponent {
public:
    static void Describe(tv::Members<CJOVArrayAnalyzerInterpolationCtrl>& m) {
        using C = CJOVArrayAnalyzerInterpolationCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Type", "Способ интерполяции: Linear, Linear (log.) или Spline", &C::GetType, &C::SetType);
    }

    // The text is derived from kind_, not stored, so any kind other than the two tested reads as
    // Linear.
    QString GetType() const {
        if (kind_ == interpolation::kSpline) return kSpline;
        if (kind_ == interpolation::kLogarithmic) return kLogarithmic;
        return kLinear;
    }
    // Takes effect at the next arrival.
    void SetType(QString text) {
        // The comparison is exact: "spline" in lower case matches nothing, selects Linear and
        // reads back as "Linear".
        kind_ = text == kSpline        ? interpolation::kSpline
                : text == kLogarithmic ? interpolation::kLogarithmic
                                       : interpolation::kLinear;
        // Must change together with kind_: the computation uses only the interpolator, while
        // GetType looks only at the kind.
        interpolator_ = MakeInterpolation(kind_);
        SetModifiedFlag();
    }

private:
    enum Pin { kX1 = 1, kY1, kX2, kY2 };
    static inline const QString kSpline = QStringLiteral("Spline");
    static inline const QString kLogarithmic = QStringLiteral("Linear (log.)");
    static inline const QString kLinear = QStringLiteral("Linear");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Интерполяция"));
        const auto input = [this](Pin pin, const char* name, const char* description, float y) {
            AddPin(jov::Input(pin, jov::PinType::IN_PARRAY, name, description)
                       .At(y)
                       .Kind(jov::kind::kFloatArray)
                       .Flags(false, false));
        };
        input(kX1, "{ X1 }", "Входной массив X1", 0.25f);
        input(kY1, "{ Y1 }", "Входной массив Y1", 0.5f);
        input(kX2, "{ X2 }", "Входной массив X2", 0.75f);
        AddPin(jov::Output(kY2, jov::PinType::OUT_PARRAY, "{ Y2 }", "Выходной массив Y2")
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        output_ = RequestFloatBuffer();
        AddPropertyManagerPin();
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        // Done at a start and at a stop alike, so no array is carried from one run to the next and
        // the first Y2 of a run needs all three inputs again.
        x1_.Forget();
        y1_.Forget();
        x2_.Forget();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        // Arrivals at other pins give null: they compute nothing and go straight to FinishArrival.
        KeptArray* kept = in.pin == kX1 ? &x1_ : in.pin == kY1 ? &y1_ : in.pin == kX2 ? &x2_ : nullptr;
        if (kept != nullptr) {
            Keep(*kept, in, CountRule::AsReceived);
            ComputeAndSend();
        }
        FinishArrival(in, CountRule::AsReceived);
    }

    // X1 and Y1 keep their own counts, and the shorter one rules, so neither is read past its end.
    void ComputeAndSend() {
        if (!x1_.Holds(1) || !y1_.Holds(1) || !x2_.Holds(1)) return;
        const std::span<float> y2 = output_.WritableFloats();
        // With 100 values in X1, 80 in Y1 and 500 in X2, m is 80 and n is 500, provided the
        // capacity and the output buffer allow it. The table length and the number of results are
        // independent.
        const std::int32_t m = std::min({x1_.count, y1_.count, jov::kArrayCapacity});
        const std::int32_t n = static_cast<std::int32_t>(
            std::min<std::size_t>(static_cast<std::size_t>(std::min(x2_.count, jov::kArrayCapacity)), y2.size()));
        // Reached with 0 when the output buffer offers no floats; nothing is sent then.
        if (n < 1) return;
        // Each array has a scratch vector of its own because Interpolate uses all three spans at
        // once; a shared one could be overwritten by the next conversion.
        const std::span<const float> x1 = FloatsOf(x1_.array, m, x1Scratch_);
        const std::span<const float> y1 = FloatsOf(y1_.array, m, y1Scratch_);
        const std::span<const float> x2 = FloatsOf(x2_.array, n, x2Scratch_);
        interpolator_->Interpolate(x1, y1, x2, y2.first(static_cast<std::size_t>(n)));
        SendFloats(kY2, output_, static_cast<std::size_t>(n));
    }

    KeptArray x1_, y1_, x2_;
    tv::ArrayView output_;
    std::int32_t kind_ = interpolation::kLinear;
    // Must match the initial kind_, since a control whose Type is never set computes with this
    // one.
    std::unique_ptr<CCustomInterpolation> interpolator_ = MakeInterpolation(interpolation::kLinear);
    std::vector<float> x1Scratch_, y1Scratch_, x2Scratch_;
};

JOV_COMPONENT(CJOVArrayAnalyzerInterpolationCtrl, {.progId = "JOV.ArrayAnalyzerInterpolation.1",
                                                   .name = "Интерполяция",
                                                   .group = jov::Group::Array,
                                                   .icon = "y(x)",
                                                   .help = "Значения таблично заданной функции в новых точках X2"})
