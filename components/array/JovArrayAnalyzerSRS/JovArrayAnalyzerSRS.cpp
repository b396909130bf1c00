// Shock response spectrum: the peak absolute response of a damped single-degree-of-freedom system to the record on
// the input, for natural frequencies spaced evenly per octave; sends the spectrum and the frequencies.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/array/common/shock_spectrum.h"

#include <cmath>

using namespace jov::array;

// Keeps each record that arrives and computes its shock spectrum with the current settings.
// RefreshData2 stores the array and calls ComputeAndSend, which runs Srs, copies its results as
// floats into two buffers requested in OnCreate and sends them on separate pins. The setters only
// store, so a new setting shows with the next record. Switching the run mode forgets the kept
// record.
class CJovArrayAnalyzerSRSCtrl final : public CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayAnalyzerSRSCtrl>& m) {
        using C = CJovArrayAnalyzerSRSCtrl;
        // -552 is the standard OLE dispatch identifier of AboutBox.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SamplingRate", "Частота дискретизации, Гц", &C::GetRate, &C::SetRate);
        m.Property(2, "FirstFrequency", "Первая частота ряда, Гц (меньше последней)", &C::GetFirst, &C::SetFirst);
        m.Property(3, "LastFrequency", "Последняя частота ряда, Гц (больше первой)", &C::GetLast, &C::SetLast);
        m.Property(4, "DampingKoef", "Коэффициент демпфирования (от 0 до 1)", &C::GetDamping, &C::SetDamping);
        m.Property(5, "FreqsInOctave", "Точек на октаву (от 1 до 511)", &C::GetPerOctave, &C::SetPerOctave);
    }

    // A write outside its range leaves the old value; none computes again.
    float GetRate() const { return rate_; }
    void SetRate(float v) {
        // A NaN fails the first comparison and is refused like any value out of range. The
        // modified flag is set even when the old value stays.
        if (v > 0 && v < kHighest) rate_ = v;
        SetModifiedFlag();
    }
    float GetFirst() const { return first_; }
    void SetFirst(float v) {
        // The first frequency must stay strictly below the last, so the order of writes matters.
        // To move from 10-5000 to 6000-8000, set LastFrequency first: 6000 is refused while last_
        // is still 5000.
        if (v > 0 && v < kHighest && v < last_) first_ = v;
        SetModifiedFlag();
    }
    float GetLast() const { return last_; }
    void SetLast(float v) {
        // The mirror case: to move from 10-5000 down to 2-8, set FirstFrequency first, because 8
        // is refused while first_ is still 10.
        if (v > 0 && v < kHighest && v > first_) last_ = v;
        SetModifiedFlag();
    }
    float GetDamping() const { return damping_; }
    void SetDamping(float v) {
        // Both ends are excluded: neither 0 nor 1 is accepted.
        if (v > 0 && v < 1) damping_ = v;
        SetModifiedFlag();
    }
    std::int32_t GetPerOctave() const { return perOctave_; }
    void SetPerOctave(std::int32_t v) {
        // One unsigned comparison checks both ends. 1 becomes 0 and 511 becomes 510, which pass;
        // 512 becomes 511 and fails; 0 wraps to 4294967295 and fails, as do negative numbers.
        if (static_cast<std::uint32_t>(v) - 1 < 511) perOctave_ = v;
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kSpectrum, kFrequencies };
    static constexpr float kHighest = 4000000.0f;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Ударный спектр"));
        AddPin(jov::Input(kInput, jov::PinType::IN_PARRAY, "{ Y }", "Входной массив")
                   .Kind(jov::kind::kFloatArray)
                   .Flags(false, false));
        AddPin(jov::Output(kSpectrum, jov::PinType::OUT_PARRAY, "SRS", "Спектр ударного отклика")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kFrequencies, jov::PinType::OUT_PARRAY, "Freqs", "Частотный ряд")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kFloatArray));
        AddPropertyManagerPin();
        // The buffers are members and are filled again for each record, so a new spectrum
        // overwrites the one before.
        spectrum_ = RequestFloatBuffer();
        frequencies_ = RequestFloatBuffer();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        // Runs on both the start and the stop, so a run never begins with a record kept from the
        // previous one.
        input_.Forget();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kInput) {
            // Must come before ComputeAndSend, which takes its data from input_ and not from the
            // arrival.
            Keep(input_, in, CountRule::Raised);
            ComputeAndSend();
        }
        // Called for arrivals on every pin, after any sending, and with the same count rule as
        // Keep.
        FinishArrival(in, CountRule::Raised);
    }

    void ComputeAndSend() {
        if (!input_.Holds(2)) return;
        // scratch_ is lent to FloatsOf as working storage, so the span should not be used after
        // scratch_ is next changed.
        const std::span<const float> x = FloatsOf(input_.array, input_.count, scratch_);
        const std::vector<double> samples(x.begin(), x.end());
        Srs srs(samples, perOctave_, rate_, first_, last_, damping_);
        srs.Compute(Srs::kAbsolute);

        const std::span<float> spectrum = spectrum_.WritableFloats();
        const std::span<float> frequencies = frequencies_.WritableFloats();
        // The shortest length wins, so neither buffer is overrun and a longer spectrum loses its
        // tail. Frequencies() is read with the same index and must therefore be at least as long
        // as Spectrum().
        const std::size_t n = std::min({srs.Spectrum().size(), spectrum.size(), frequencies.size()});
        // Besides avoiding an empty send, this keeps n - 1 below from wrapping round at zero.
        if (n == 0) return;
        for (std::size_t i = 0; i < n; ++i) {
            spectrum[i] = static_cast<float>(srs.Spectrum()[i]);
            frequencies[i] = static_cast<float>(srs.Frequencies()[i]);
        }
        // Trailing values that are not finite as floats are not sent; the first value is sent whatever it is.
        std::size_t count = n;
        // Searches backwards for the last finite value. With n = 5 and infinities at 3 and 4, it
        // stops at i = 2 and count becomes 3. Infinities before a finite value stay in. The bound
        // i >= 1 also stops the unsigned counter before it could wrap.
        for (std::size_t i = n - 1; i >= 1; --i) {
            if (std::isfinite(spectrum[i])) {
                count = i + 1;
                break;
            }
        }
        // Both arrays go out with the same count, so element i of the spectrum belongs to element
        // i of the frequencies.
        SendFloats(kSpectrum, spectrum_, count);
        SendFloats(kFrequencies, frequencies_, count);
    }

    // The starting values lie inside the ranges of the setters. This matters for first_ and last_,
    // since each is checked against the other from the first write on.
    float rate_ = 25000.0f;
    float first_ = 10.0f;
    float last_ = 5000.0f;
    float damping_ = 0.05f;
    std::int32_t perOctave_ = 16;
    KeptArray input_;
    tv::ArrayView spectrum_, frequencies_;
    std::vector<float> scratch_;
};

JOV_COMPONENT(CJovArrayAnalyzerSRSCtrl, {.progId = "JOV.ArrayAnalyzerSRS.1",
                                         .name = "Ударный спектр",
                                         .group = jov::Group::Array,
                                         .icon = "SRS",
                                         .help = "Ударный спектр отклика записи ускорения по октавному ряду частот"})
