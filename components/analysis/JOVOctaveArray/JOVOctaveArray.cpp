// Nominal octave or third-octave centre frequencies between two bounds, sent as one array on a pulse. The series is
// built from tables of nominal mantissas, so the values are the rounded ones of the standard series (31.5, 63, 125,
// 160, 315, ...), not exact powers.
#include "base/component.h"
#include "base/host_buffer.h"
#include "platform/files/numbers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::array<double, 10> kOctaveMantissas{1, 2, 4, 8, 16, 31.5, 63, 125, 250, 500};
constexpr std::array<double, 10> kThirdOctaveMantissas{1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8};
constexpr float kLowestFrequency = 0.1f;
constexpr float kHighestFrequency = 1000000.0f;

float ClampFrequency(float v) {
    return std::fmin(std::fmax(v, kLowestFrequency), kHighestFrequency);
}

// The nominal frequencies within [start, end], ascending. Octaves repeat their mantissas per factor 1000 from 0.001,
// third octaves per decade from 0.1; any other part gives none.
std::vector<float> NominalSeries(float start, float end, int part) {
    std::vector<float> series;
    auto add = [&](const auto& mantissas, int firstPower, int lastPower, int step) {
        for (int p = firstPower; p <= lastPower; ++p) {
            const double factor = std::pow(10.0, step * p);
            for (double m : mantissas) {
                const auto v = static_cast<float>(m * factor);
                if (start <= v && v <= end) series.push_back(v);
            }
        }
    };
    if (part == 1) add(kOctaveMantissas, -1, 2, 3);
    if (part == 3) add(kThirdOctaveMantissas, -1, 9, 1);
    return series;
}

}  // namespace

class CJOVOctaveArrayCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVOctaveArrayCtrl>& m) {
        using C = CJOVOctaveArrayCtrl;
        m.Property(1, "StartFrequency", "Начальная частота ряда, Гц (от 0.1 до 1000000)", &C::GetStart, &C::SetStart);
        m.Property(2, "EndFrequency", "Конечная частота ряда, Гц (от 0.1 до 1000000)", &C::GetEnd, &C::SetEnd);
        m.Property(3, "OctavePart", "Доля октавы: 1/1 - октавы, 1/3 - третьоктавы", &C::GetPart, &C::SetPart);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    float GetStart() const { return start_; }
    void SetStart(float v) {
        start_ = ClampFrequency(v);
        SetModifiedFlag();
    }
    float GetEnd() const { return end_; }
    void SetEnd(float v) {
        end_ = ClampFrequency(v);
        SetModifiedFlag();
    }
    QString GetPart() const { return QStringLiteral("1/%1").arg(part_); }
    // Read as "1/%d": the number after "1/" up to the first character that is not a digit; a text that does not
    // start so keeps the old part.
    void SetPart(const QString& text) {
        if (const auto scanned = text.startsWith(u"1/") ? tv::ScanInteger(QStringView(text).mid(2)) : std::nullopt)
            part_ = scanned->value;
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1, kSeries };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Долеоктавный ряд"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Импульс для выдачи долеоктавного ряда")
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(
            jov::Output(kSeries, jov::PinType::OUT_PARRAY, "{ Y }", "Долеоктавный ряд").Kind(jov::kind::kFloatArray));
        AddPropertyManagerPin();
        tv::ArrayView buffer;
        jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, buffer);
        if (buffer.Kind() == tv::ElementKind::Float) output_ = buffer;
    }

    void RefreshData(const tv::Arrival& in) override {
        const bool one = jov::kind::IsFloat(in.kind) ? in.AsFloat() == 1.0f : in.AsInt() == 1;
        if (in.pin == kPulse && one) SendSeries();
        CJovBasicOle::RefreshData(in);
    }

    void SendSeries() {
        const std::vector<float> series = NominalSeries(start_, end_, part_);
        if (series.empty() || output_.IsNull()) return;
        const std::span<float> out = output_.WritableFloats();
        const std::size_t n = std::min(series.size(), out.size());
        std::copy_n(series.begin(), n, out.begin());
        SendArray(kSeries, HelpString(), output_, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
    }

    float start_ = 125.0f;
    float end_ = 2000.0f;
    int part_ = 1;
    tv::ArrayView output_;
};

JOV_COMPONENT(CJOVOctaveArrayCtrl, {.progId = "JOV.OctaveArray.1",
                                    .name = "Долеоктавный ряд",
                                    .group = jov::Group::Analysis,
                                    .icon = "f⅓",
                                    .help = "Ряд номинальных среднегеометрических частот октавных или третьоктавных "
                                            "полос между начальной и конечной частотой"})
