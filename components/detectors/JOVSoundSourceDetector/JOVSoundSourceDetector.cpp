// The sound source locator: microphone coordinates arrive as arrays X, Y and Z and the arrival times of one sound as
// an array T; each time array locates the source in the plane of X and Y from the arrival differences of all
// microphone pairs, and its X and Y go out. Z only limits how many microphones are used.
#include "base/component.h"
#include "components/detectors/common/seismo/arrival_location.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace seismo = jov::detectors::seismo;

class CJOVSoundSourceDetectorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVSoundSourceDetectorCtrl>& m) {
        using C = CJOVSoundSourceDetectorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "MaxDeltaT", "Наибольший разброс времён вступления", &C::GetMaxDeltaT, &C::SetMaxDeltaT);
        m.Property(2, "Velocity", "Скорость звука, единиц координат в единицу времени", &C::GetVelocity,
                   &C::SetVelocity);
    }

    float GetMaxDeltaT() const { return maxDeltaT_; }
    void SetMaxDeltaT(float v) {
        maxDeltaT_ = std::max(v, 0.0f);
        SetModifiedFlag();
    }
    float GetVelocity() const { return velocity_; }
    void SetVelocity(float v) {
        velocity_ = v;
        SetModifiedFlag();
    }

private:
    enum Pin { kX = 1, kY, kZ, kT, kSourceX, kSourceY, kSourceZ };

    // An array as last received: it is read in the sender's buffer when the times arrive.
    struct Kept {
        tv::ArrayView array;
        std::int32_t count = 0;
        bool Present() const { return count > 1; }
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Определитель источника звука"));
        const auto array = [](Pin pin, const char* name, const char* description, float y) {
            return jov::Input(pin, jov::PinType::IN_PARRAY, name, description)
                .Kind(jov::kind::kFloatArray)
                .At(0, y)
                .Flags(false, false);
        };
        AddPin(array(kX, "{ X }", "Массив координат X", 0.2f));
        AddPin(array(kY, "{ Y }", "Массив координат Y", 0.4f));
        AddPin(array(kZ, "{ Z }", "Массив координат Z", 0.6f));
        AddPin(array(kT, "{ T }", "Массив времен", 0.8f));
        AddPin(jov::Output(kSourceX, jov::PinType::OUT_SIGNAL, "X", "Координата X источника звука").At(1, 0.25f));
        AddPin(jov::Output(kSourceY, jov::PinType::OUT_SIGNAL, "Y", "Координата Y источника звука").At(1, 0.5f));
        // Published for symmetry with the inputs; the location is in the plane, so nothing goes out here.
        AddPin(jov::Output(kSourceZ, jov::PinType::OUT_SIGNAL, "Z", "Координата Z источника звука").At(1, 0.75f));
        AddPropertyManagerPin();
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Arrays are not reported to the host, so the base operation is not called.
    void RefreshData2(const tv::ArrayArrival& in) override {
        // Recursive: a peer linked back to an input may send to us while the result goes out.
        const std::lock_guard lock(mutex_);
        if (in.pin < kX || in.pin > kT) return;
        Kept& kept = inputs_[in.pin - kX];
        kept.array = in.array;
        // A count beyond the sender's buffer names elements that do not exist; only those that do are used.
        kept.count =
            static_cast<std::int32_t>(std::min<std::int64_t>(in.count, static_cast<std::int64_t>(in.array.Count())));
        if (in.pin == kT) Locate();
    }

    void Locate() {
        const Kept& times = inputs_[kT - kX];
        if (!times.Present()) return;
        std::int32_t n = times.count;
        bool anyCoordinate = false;
        for (int pin = kX; pin <= kZ; ++pin) {
            const Kept& c = inputs_[pin - kX];
            if (!c.Present()) continue;
            anyCoordinate = true;
            n = std::min(n, c.count);
        }
        if (!anyCoordinate) return;
        const auto copy = [n](const Kept& kept) {
            std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
            if (kept.Present())
                for (std::size_t i = 0; i < out.size(); ++i)
                    out[i] = kept.array.FloatAt(i);
            return out;
        };
        const std::vector<float> t = copy(times);
        const auto [earliest, latest] = std::minmax_element(t.begin(), t.end());
        if (!(*latest - *earliest < maxDeltaT_)) return;
        const std::vector<float> x = copy(inputs_[kX - kX]), y = copy(inputs_[kY - kX]);
        const seismo::SourcePoint p = seismo::LocateSoundSource(x, y, t, velocity_);
        sourceX_ = p.x;
        sourceY_ = p.y;
        SendValue(kSourceX, HelpString(), sourceX_);
        SendValue(kSourceY, HelpString(), sourceY_);
    }

    float maxDeltaT_ = 1.0f;
    float velocity_ = 1000.0f;
    std::array<Kept, 4> inputs_{};
    float sourceX_ = 0, sourceY_ = 0;
    std::recursive_mutex mutex_;
};

JOV_COMPONENT(CJOVSoundSourceDetectorCtrl, {.progId = "JOV.SoundSourceDetector.1",
                                            .name = "Определитель источника звука",
                                            .group = jov::Group::Seismic,
                                            .icon = "♪",
                                            .help = "Определяет положение источника звука на плоскости по "
                                                    "координатам микрофонов и разностям времён прихода к ним звука"})
