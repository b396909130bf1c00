// Impedance of a sample in an impedance tube by the two-microphone transfer-function method: from the transfer
// function H12 between the microphones (real and imaginary part) over its frequency series, the reflection
// coefficient R, the absorption coefficient α = 1 - |R|² and the acoustic impedance Z = ρc (1 + R) / (1 - R), per
// frequency, computed in the component.
#include "base/component.h"
#include "components/analysis/common/analysis_control.h"
#include "components/channels/common/float_buffer.h"
#include "suite/ipp/jov_ipp.h"

#include <array>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

namespace {

using Complex = std::complex<float>;

// The tube and the air: microphone spacing s, the farther microphone's distance from the sample x1, the tube's
// inner diameter d, the speed of sound c and the air's density ρ.
struct Tube {
    float s = 0, x1 = 0, d = 0, c = 0, rho = 0;
};

// e^z, the exponential and the trigonometric functions in double precision.
Complex Exp(Complex z) {
    const double m = std::exp(static_cast<double>(z.real()));
    const double im = z.imag();
    return {static_cast<float>(m * std::cos(im)), static_cast<float>(m * std::sin(im))};
}
Complex Of(const Ipp32fc& v) {
    return {v.re, v.im};
}
Ipp32fc To(Complex v) {
    return {v.real(), v.imag()};
}

// Where one computation goes: α, Re R, Im R, Re Z and Im Z, at least as long as the frequency series.
struct Outputs {
    std::span<float> alpha, reR, imR, reZ, imZ;
};

// R, α and Z from H12 = re + j im over the frequencies f, into `out`, with the work arrays `h12` and `r` (resized
// only when the count changes). False, with `out` untouched, for a tube with s, c or d zero, for Re or Im shorter
// than the series, or for a step that divides by zero.
bool Evaluate(std::span<const float> re, std::span<const float> im, std::span<const float> f, const Tube& tube,
              std::vector<Ipp32fc>& h12, std::vector<Ipp32fc>& r, const Outputs& out) {
    const std::size_t n = f.size();
    if (n == 0 || re.size() < n || im.size() < n || tube.s == 0 || tube.c == 0 || tube.d == 0) return false;
    if (h12.size() != n) {
        h12.assign(n, {});
        r.assign(n, {});
    }
    const int len = static_cast<int>(n);
    if (ippsRealToCplx_32f(re.data(), im.data(), h12.data(), len) != ippStsNoErr) return false;
    const float twoPi = 6.2831855f, loss = 0.0194f;
    const float toX1 = 2 * tube.x1 / tube.s;
    for (std::size_t i = 0; i < n; ++i) {
        // The wave number with the tube's losses, and j k s.
        const Complex k{twoPi * f[i] / tube.c, -(loss * std::sqrt(f[i])) / (tube.c * tube.d)};
        const Complex z = Complex(0, tube.s) * k;
        const Complex incident = Exp(-z), reflected = Exp(z);
        const Complex h = Of(h12[i]);
        const Complex below = reflected - h;
        if (below == Complex(0, 0)) return false;
        r[i] = To((h - incident) / below * Exp(z * Complex(toX1, 0)));
        if (Complex(1, 0) - Of(r[i]) == Complex(0, 0)) return false;
    }
    // Nothing below can fail: the outputs are written from here on.
    ippsCplxToReal_32fc(r.data(), out.reR.data(), out.imR.data(), len);
    ippsPowerSpectr_32fc(r.data(), out.alpha.data(), len);
    ippsMulC_32f_I(-1.0f, out.alpha.data(), len);
    ippsAddC_32f_I(1.0f, out.alpha.data(), len);
    const Complex rhoC(tube.rho * tube.c, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Complex ri = Of(r[i]);
        const Complex z = (ri + 1.0f) / (1.0f - ri) * rhoC;
        out.reZ[i] = z.real();
        out.imZ[i] = z.imag();
    }
    return true;
}

}  // namespace

class CJOVImpedanceCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVImpedanceCtrl>& m) {
        using C = CJOVImpedanceCtrl;
        m.Property(1, "Distance", "Расстояние между микрофонами", &C::Get<&Tube::s>, &C::Set<&Tube::s>);
        m.Property(2, "EndMicrDistance", "Расстояние от образца до дальнего микрофона", &C::Get<&Tube::x1>,
                   &C::Set<&Tube::x1>);
        m.Property(3, "TubeDiametr", "Внутренний диаметр трубы", &C::Get<&Tube::d>, &C::Set<&Tube::d>);
        m.Property(4, "SoundSpeed", "Скорость звука", &C::Get<&Tube::c>, &C::Set<&Tube::c>);
        m.Property(5, "AirDensity", "Плотность воздуха", &C::Get<&Tube::rho>, &C::Set<&Tube::rho>);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    template <float Tube::*field>
    float Get() const {
        return tube_.*field;
    }
    template <float Tube::*field>
    void Set(float v) {
        tube_.*field = v;
        SetModifiedFlag();
    }

private:
    enum Pin { kReH12 = 1, kImH12, kFrequency, kAlpha, kReR, kImR, kReZ, kImZ };
    static constexpr std::size_t kOutputs = 5;
    static constexpr std::int32_t kAskedBuffer = 50000;

    // The last array received on an input: the sender's buffer, read in place, and its count.
    struct Input {
        tv::ArrayView array;
        std::int32_t count = 0;
        // The values the count names, or none when the sender's array holds fewer.
        std::span<const float> Values() const {
            if (count <= 0 || array.Kind() != tv::ElementKind::Float) return {};
            const std::span<const float> held = array.Floats();
            return static_cast<std::size_t>(count) <= held.size() ? held.first(static_cast<std::size_t>(count))
                                                                  : std::span<const float>();
        }
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Расчет импеданса"));
        const auto input = [this](Pin pin, const char* name, const char* description, float y) {
            AddPin(jov::Input(pin, jov::PinType::IN_PARRAY, name, description)
                       .At(0, y)
                       .Kind(jov::kind::kFloatArray)
                       .Flags(false, false));
        };
        input(kReH12, "Re H12", "Действительная часть передаточной функции H12", 0.25f);
        input(kImH12, "Im H12", "Мнимая часть передаточной функции H12", 0.5f);
        input(kFrequency, "Частота", "Частотный ряд для передаточной функции H12", 0.75f);
        const auto output = [this](Pin pin, const char* name, const char* description, float y) {
            AddPin(jov::Output(pin, jov::PinType::OUT_PARRAY, name, description)
                       .At(1, y)
                       .Kind(jov::kind::kFloatArray)
                       .Flags(true, true));
        };
        output(kAlpha, "α", "Коэффициент звукопоглощения α", 1.0f / 6);
        output(kReR, "Re R", "Действительная часть коэффициента отражения R", 1.0f / 3);
        output(kImR, "Im R", "Мнимая часть коэффициента отражения R", 0.5f);
        output(kReZ, "Re Z", "Действительная часть акустического импеданса Z", 2.0f / 3);
        output(kImZ, "Im Z", "Мнимая часть акустического импеданса Z", 5.0f / 6);
        AddPropertyManagerPin();
        // Any host buffer will do; the arrays sent are cut to its size.
        for (tv::ArrayView& buffer : buffers_)
            buffer = jov::channels::RequestFloatBuffer(*this, kAskedBuffer, 1, jov::kArrayCapacity);
        // The air's density keeps what it had; the lengths and the speed start from zero.
        tube_.s = tube_.x1 = tube_.c = tube_.d = 0;
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin >= kReH12 && in.pin <= kFrequency) {
            inputs_[static_cast<std::size_t>(in.pin - kReH12)] = Input{in.array, in.count};
            if (inputs_[0].count != 0 && inputs_[1].count != 0 && inputs_[2].count != 0) Compute();
        }
        CJovBasicOle::RefreshData2(in);
    }

    void Compute() {
        // A series longer than the buffers is computed as far as they have room.
        std::span<const float> f = inputs_[2].Values();
        std::size_t room = f.size();
        for (const tv::ArrayView& buffer : buffers_)
            room = std::min(room, buffer.Count());
        f = f.first(room);
        const Outputs out{buffers_[0].WritableFloats(), buffers_[1].WritableFloats(), buffers_[2].WritableFloats(),
                          buffers_[3].WritableFloats(), buffers_[4].WritableFloats()};
        if (!Evaluate(inputs_[0].Values(), inputs_[1].Values(), f, tube_, h12_, r_, out)) return;
        const QStringList labels = jov::analysis::SplitLabels(HelpString());
        const tv::WindowHandle own = Handle();
        for (std::size_t i = 0; i < kOutputs && tv::IsWindow(own); ++i)
            SendArray(kAlpha + static_cast<std::int32_t>(i), jov::analysis::LabelAt(labels, i + 1, HelpString()),
                      buffers_[i], static_cast<std::int32_t>(f.size()), jov::kind::kFloatArray);
    }

    Tube tube_;
    std::array<Input, 3> inputs_;
    std::vector<Ipp32fc> h12_, r_;
    std::array<tv::ArrayView, kOutputs> buffers_;
};

JOV_COMPONENT(CJOVImpedanceCtrl, {.progId = "JOV.Impedance.1",
                                  .name = "Расчет импеданса",
                                  .group = jov::Group::Analysis,
                                  .icon = "Z",
                                  .help = "Коэффициенты отражения и звукопоглощения и акустический импеданс образца "
                                          "в импедансной трубе по передаточной функции между двумя микрофонами"})
