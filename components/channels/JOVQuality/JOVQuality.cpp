// Signal quality: runs the synchronisation-control unit while the project runs and passes its three arrays on, one
// grade per server channel: data quality, synchronisation quality and power quality.
#include "base/component.h"
#include "base/host_buffer.h"
#include "suite/clients/unit.h"

#include <algorithm>
#include <array>

// Owns one unit control and turns its result events into array sends. OnCreate() makes the pins,
// the unit and three host buffers; SetRunMode() starts or stops the unit; OnChildEvent()
// recognises the unit's result event and calls ReadResult(), which copies the grades through read_
// into the buffer of their kind and sends it. The kind number ties everything together: it indexes
// buffers_ and, added to kData, gives the pin. The unit exists only between OnCreate() and
// OnClose(), so the handlers that can run outside that span test unit_ first.
class CJOVQualityCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVQualityCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    // The order must match the unit's kinds 0, 1 and 2, because ReadResult() computes the pin as
    // kData + kind.
    enum Pin { kData = 1, kSync, kPower };
    static constexpr int kUnitControlId = 1001;
    // The read buffer holds 400 floats: the unit grades that many channels at most.
    static constexpr std::size_t kReadFloats = 400;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Качество сигнала"));
        AddPin(Output(kData, "Данные", "Качество данных", 0.25f));
        AddPin(Output(kSync, "Синхро", "Качество синхронизации", 0.5f));
        AddPin(Output(kPower, "Питание", "Качество питания", 0.75f));
        AddPropertyManagerPin();
        unit_ = std::make_unique<tv::CDUnit>();
        unit_->Create(this, this, kUnitControlId, {}, false);
        for (tv::ArrayView& buffer : buffers_) {
            jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, buffer);
        }
    }

    static jov::PinSpec Output(std::int32_t number, const char* name, const char* description, float y) {
        return jov::Output(number, jov::PinType::OUT_PARRAY, name, description).At(1, y).Kind(jov::kind::kFloatArray);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (unit_ == nullptr) return;
        // The flag is read after the base call, so the unit follows the state the base has settled
        // on, not the argument.
        if (RunFlag())
            unit_->Start(QStringLiteral("SignalQuality"));
        else
            unit_->Stop();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            if (unit_ != nullptr) unit_->ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (unit_ != nullptr && unit_->GetControl() == &child && event == tv::CDUnit::kResultReady) {
            ReadResult();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // Results are passed on whether or not the project runs.
    void ReadResult() {
        // Starting at -1 means a read that leaves the kind untouched is rejected below.
        std::int32_t count = 0, kind = -1;
        if (unit_->ReadResult(count, read_, kind) != 0 || kind < 0 || kind >= 3) return;
        const tv::ArrayView& buffer = buffers_[static_cast<std::size_t>(kind)];
        const std::span<float> room = buffer.WritableFloats();
        if (room.empty()) return;
        // A negative count becomes 0 before the cast, which would otherwise make it huge. A count
        // of 500 is cut to the 400 floats of read_, or to less if the host buffer is smaller.
        const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), read_.size(), room.size()});
        std::copy_n(read_.begin(), n, room.begin());
        // Kind 1, for example, goes out on pin 2 from buffers_[1].
        SendArray(kData + kind, CaptionText(), buffer, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
    }

    void OnClose() override {
        // The unit goes before the base closes; later messages then find a null pointer and skip
        // it.
        unit_.reset();
        CJovBasicOle::OnClose();
    }

    std::unique_ptr<tv::CDUnit> unit_;
    std::array<float, kReadFloats> read_{};
    std::array<tv::ArrayView, 3> buffers_;  // data, synchronisation, power
};

JOV_COMPONENT(CJOVQualityCtrl, {.progId = "JOV.Quality.1",
                                .name = "Качество сигнала",
                                .group = jov::Group::Channel,
                                .icon = "✓",
                                .help = "Оценки качества данных, синхронизации и питания по каждому каналу сервера",
                                .classId = "{D4354F19-F0CD-43F1-B1F3-8292E77EA5BC}"})
