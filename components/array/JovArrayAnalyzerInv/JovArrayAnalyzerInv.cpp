// Frequency filter: each float array through a band-pass or band-stop filter, optionally integrated once or twice
// with DC removal around every integration. The filter memory runs from one array to the next, so a stream of
// consecutive arrays is filtered as one signal; every run-mode change starts from rest.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/array/common/iir_filters.h"

using namespace jov::array;

// Filters float arrays through band_ and, for the two integrating types, then through chain_. An
// arrival is kept in input_, and FilterAndSend works from that copy, so a property changed during
// a run can filter the last array again without a new arrival. Filters are designed in SetRunMode
// and, while running, in the setters; a design must come before FilterAndSend, which sends nothing
// for an undesigned band.
class CJovArrayAnalyzerInvCtrl final : public CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerInvCtrl>& m) {
        using C = CJovArrayAnalyzerInvCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "fMax", "Верхняя граничная частота, Гц (0 - без фильтра нижних частот)", &C::GetMax, &C::SetMax);
        m.Property(2, "fMin", "Нижняя граничная частота, Гц (0 - без фильтра верхних частот)", &C::GetMin, &C::SetMin);
        m.Property(3, "frequency", "Частота дискретизации массивов, Гц", &C::GetRate, &C::SetRate);
        m.Property(4, "filterType",
                   "Тип: \"интегрирующий\", \"интегрирующий 2\" или любой другой текст - без интегрирования",
                   &C::GetType, &C::SetType);
    }

    float GetMax() const { return fMax_; }
    void SetMax(float v) {
        fMax_ = v;
        BandChanged();
    }
    float GetMin() const { return fMin_; }
    void SetMin(float v) {
        fMin_ = v;
        BandChanged();
    }
    float GetRate() const { return rate_; }
    void SetRate(float v) {
        rate_ = v;
        // Both the band and the chain are designed again, so that every filter picks up the new rate.
        if (RunFlag()) {
            band_.SetBand(fMin_, fMax_);
            BuildChain();
            FilterAndSend();
        }
        SetModifiedFlag();
    }
    QString GetType() const { return type_; }
    void SetType(QString v) {
        type_ = std::move(v);
        if (RunFlag()) {
            // Only the chain depends on the type, so the band keeps its design.
            BuildChain();
            FilterAndSend();
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kOutput };
    // The type is compared with these texts exactly, so a different case or an extra space means
    // no integration.
    static inline const QString kIntegrating = QStringLiteral("интегрирующий");
    static inline const QString kIntegratingTwice = QStringLiteral("интегрирующий 2");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Фильтрация массива"));
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Входной массив для фильтрации")
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_PARRAY, "F{ Y }", "Отфильтрованный массив")
                   .Kind(jov::kind::kFloatArray));
        AddPropertyManagerPin();
        output_ = RequestFloatBuffer();
        // Both filters receive the address of rate_, not its value, so the member must stay in
        // place for as long as they are used.
        chain_.SetSampleRate(&rate_);
        band_.SetSampleRate(&rate_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        // Drops the array of the previous run; otherwise a property set before the first new
        // arrival would filter and send old data.
        input_.Forget();
        // The setters design nothing while stopped, so limits, rate and type set in that time take
        // effect here.
        band_.SetBand(fMin_, fMax_);
        BuildChain();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput) {
            // The array must be kept before FilterAndSend, which reads input_ and not the arrival.
            Keep(input_, in, CountRule::AsReceived);
            FilterAndSend();
        }
        // Runs for every pin, and with the same count rule as Keep.
        FinishArrival(in, CountRule::AsReceived);
    }

    void BandChanged() {
        // When stopped, the new limit is only stored and SetRunMode designs the band at the next
        // start.
        if (RunFlag()) {
            band_.SetBand(fMin_, fMax_);
            FilterAndSend();
        }
        SetModifiedFlag();
    }

    // Must name the same types as BuildChain; a type missing there would send the data through an
    // invalidated chain.
    bool Integrating() const { return type_ == kIntegrating || type_ == kIntegratingTwice; }

    void BuildChain() {
        if (type_ == kIntegrating)
            chain_.Build(2, 1);
        else if (type_ == kIntegratingTwice)
            chain_.Build(3, 2);
        else
            chain_.Invalidate();
    }

    void FilterAndSend() {
        // Nothing is kept before the first arrival or after a run-mode change, so a setter called
        // then sends nothing.
        if (!input_.Holds(1) || output_.IsNull()) return;
        // The count is capped before the conversion; scratch_ is a member so that its storage
        // outlives x.
        const std::span<const float> x = FloatsOf(input_.array, std::min(input_.count, jov::kArrayCapacity), scratch_);
        const std::span<float> y = output_.WritableFloats();
        // The shorter span decides: 1000 elements with room for 800 give 800.
        const int n = static_cast<int>(std::min(x.size(), y.size()));
        // A band that is not designed has no result to send.
        if (!band_.Filtration(x.data(), y.data(), n)) return;
        // Integrates in place, since y already holds the band's output and the input is no longer
        // needed.
        if (Integrating()) chain_.Filtration(y.data(), y.data(), n);
        SendFloats(kOutput, output_, static_cast<std::size_t>(n));
    }

    float fMax_ = 100.0f;
    float fMin_ = 10.0f;
    float rate_ = 25000.0f;
    // Matches neither integrating text, so a new component only filters.
    QString type_ = QStringLiteral("linear");
    KeptArray input_;
    tv::ArrayView output_;
    std::vector<float> scratch_;
    CIirFiltrSmartInt chain_;
    CIirFiltrBand band_;
};

JOV_COMPONENT(CJovArrayAnalyzerInvCtrl, {.progId = "JOV.ArrayAnalyzerLPF.1",
                                         .name = "Фильтр частот",
                                         .group = jov::Group::Array,
                                         .icon = "∿",
                                         .help = "Полосовой или режекторный фильтр массива с интегрированием"})
