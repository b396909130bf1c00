// The damping of a resonance from its spectrum: the highest peak gives the natural frequency, the width of the peak
// at half its height (edges by linear interpolation) gives the logarithmic decrement and the quality factor. The
// spectrum and its frequency series arrive on two pins; both are used once and then emptied, so whichever of the two
// arrives second computes.
#include "base/component.h"

#include <algorithm>
#include <new>
#include <numbers>
#include <span>
#include <vector>

namespace {

struct DampingFigures {
    float period;     // 1 / f0, s
    float frequency;  // f0, Hz
    float decrement;  // logarithmic decrement
    float quality;    // quality factor
};

// The figures of the highest peak of `s` over the frequencies `f` (equal lengths, at least two values). Without a
// crossing of half the height on one side, that edge is extrapolated from the last two points there. False, with
// nothing computed, for fewer than two values or a largest value that is negative at either end, where the edges
// would need points outside the arrays.
bool DampingOf(std::span<const float> s, std::span<const float> f, DampingFigures& out) {
    const std::size_t n = s.size();
    if (n < 2 || f.size() != n) return false;
    const std::size_t k = static_cast<std::size_t>(std::max_element(s.begin(), s.end()) - s.begin());
    const float a = s[k];
    if (a < 0.0f && (k == 0 || k == n - 1)) return false;
    const double h = 0.5 * a;

    std::size_t r = n - 1;
    for (std::size_t i = k; i < n; ++i)
        if (s[i] - h < 0) {
            r = i;
            break;
        }
    std::size_t l = 0;
    for (std::size_t j = k; j >= 1; --j)
        if (s[j] - h < 0) {
            l = j;
            break;
        }
    // With a largest value of at least 0 the peak itself lies above half its height, so r > 0 and l < n - 1.
    const float dr =
        static_cast<float>(static_cast<double>(f[r] - f[r - 1]) * (h - s[r]) / static_cast<double>(s[r - 1] - s[r]));
    const float dl =
        static_cast<float>(static_cast<double>(f[l + 1] - f[l]) * (h - s[l]) / static_cast<double>(s[l + 1] - s[l]));
    const float width = ((f[r] - dl) - f[l]) - dr;
    const float f0 = f[k];
    out.frequency = f0;
    out.period = 1.0f / f0;
    out.decrement = static_cast<float>(width * std::numbers::pi / f0);
    out.quality = static_cast<float>(std::numbers::pi / out.decrement);
    return true;
}

}  // namespace

class CJovDampingCtrl final : public CJovBasicOle {
public:
    // No properties or methods of its own.
    static void Describe(tv::Members<CJovDampingCtrl>&) {}

private:
    enum Pin { kSpectrum = 1, kSeries, kDecrement, kFrequency, kPeriod, kQuality };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Декремент затухания"));
        AddPin(jov::Input(kSpectrum, jov::PinType::IN_PARRAY, "Спектр", "Спектр")
                   .Kind(jov::kind::kFloatArray)
                   .At(1.0f / 3));
        AddPin(jov::Input(kSeries, jov::PinType::IN_PARRAY, "Ряд", "Частотный ряд")
                   .Kind(jov::kind::kFloatArray)
                   .At(2.0f / 3));
        auto out = [this](Pin pin, const char* name, const char* description, float y) {
            AddPin(jov::Output(pin, jov::PinType::OUT_SIGNAL, name, description)
                       .Kind(jov::kind::kFloat)
                       .Flags(false, true)
                       .At(y));
        };
        out(kDecrement, "Декремент", "Логарифмический декремент затухания", 0.6f);
        out(kFrequency, "Частота", "Собственная частота", 0.4f);
        out(kPeriod, "Период", "Основной период собственных колебаний", 0.2f);
        out(kQuality, "Добротность", "Добротность колебаний", 0.8f);
        AddPropertyManagerPin();
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kSpectrum || in.pin == kSeries) {
            std::vector<float>& kept = in.pin == kSpectrum ? spectrum_ : series_;
            bool copied = true;
            try {
                const std::span<const float> held =
                    in.array.Kind() == tv::ElementKind::Float ? in.array.Floats() : std::span<const float>();
                const std::size_t wanted =
                    static_cast<std::size_t>(std::clamp<std::int32_t>(in.count, 0, jov::kArrayCapacity));
                // Elements the sender's view does not hold read as 0.
                std::vector<float> copy(wanted, 0.0f);
                std::copy_n(held.begin(), std::min(wanted, held.size()), copy.begin());
                kept = std::move(copy);
            } catch (const std::bad_alloc&) {
                copied = false;
            }
            if (copied) Compute();
        }
        CJovBasicOle::RefreshData2(in);
    }

    void Compute() {
        if (spectrum_.empty() || series_.empty() || spectrum_.size() != series_.size()) return;
        DampingFigures figures{};
        const bool found = DampingOf(spectrum_, series_, figures);
        spectrum_.clear();
        series_.clear();
        if (!found) return;
        const QString& label = HelpString();
        SendValue(kPeriod, label, figures.period);
        SendValue(kFrequency, label, figures.frequency);
        SendValue(kDecrement, label, figures.decrement);
        SendValue(kQuality, label, figures.quality);
    }

    std::vector<float> spectrum_;
    std::vector<float> series_;
};

JOV_COMPONENT(CJovDampingCtrl, {.progId = "JOV.Damping.1",
                                .name = "Декремент затухания и собственная частота",
                                .group = jov::Group::Analysis,
                                .icon = "δ",
                                .help = "Логарифмический декремент затухания, собственная частота, период и "
                                        "добротность по ширине резонансного пика спектра на половине высоты",
                                .compInfoProgId = "JOV.DAMPING.1"})
