// The micrometer's front-end: opens the micrometer's serial port through its unit and sends every distance measured.
#include "components/generators/common/device_front.h"

#include <array>

namespace ch = jov::channels;

namespace {

// The unit's parameter block: the client and the serial port.
class MicrometerBlock final : public ch::CUnit {
public:
    // Parameter numbers given to SetParam: the port number goes to 0, the open switch to 1.
    enum Index : std::int32_t { kPort = 0, kPortOpen = 1 };

    // Holds the chosen number even while the unit cannot be written, so that a later start has it
    // to send.
    std::int32_t port = 1;

    // The port closed, chosen and opened again.
    void Write() {
        if (!Writable()) return;
        // The port is closed before its number changes, so an open port is never renumbered. With
        // port 3 the unit gets 0.0 at index 1, then 3 at index 0, then 1.0 at index 1.
        SetParam(kPortOpen, 0.0);
        SetParam(kPort, port);
        SetParam(kPortOpen, 1.0);
    }
};

}  // namespace

class CJovHLE_IDCtrl final : public jov::generators::CDeviceFrontCtrl {
public:
    static void Describe(tv::Members<CJovHLE_IDCtrl>& m) {
        using C = CJovHLE_IDCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "COMPort", "Номер последовательного порта микрометра", &C::GetCOMPort, &C::SetCOMPort);
    }

    CJovHLE_IDCtrl()
        : CDeviceFrontCtrl({.caption = "Микрометр", .unitName = "Micrometer", .outputs = {kDistancePin, 0}}) {}

    std::int32_t GetCOMPort() const { return block_.port; }
    void SetCOMPort(std::int32_t port) {
        // Stored first, because Write reads the field. If the unit is not writable, Write sends
        // nothing and the number waits for OnStarted.
        block_.port = port;
        block_.Write();
        SetModifiedFlag();
    }

private:
    enum Pin { kDistancePin = 1 };

    ch::CUnit& Unit() override { return block_; }
    std::span<float> ResultArea() override { return result_; }
    // Sends the stored port on a successful start, which covers a number set while the unit could
    // not take it.
    void OnStarted() override { block_.Write(); }

    void AddPins() override {
        AddPin(jov::Output(kDistancePin, jov::PinType::OUT_SIGNAL, "Расстояние", "Выходные значения микрометра")
                   .At(1, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, true));
        Setqueue(10);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    MicrometerBlock block_;
    // One float for the single distance output. ResultArea hands out a span over this member, not
    // a copy, so the array must outlive its use by the base class.
    std::array<float, 1> result_{};
};

JOV_COMPONENT(CJovHLE_IDCtrl, {.progId = "JOV.HLE_ID.1",
                               .name = "Микрометр HLE-ID",
                               .group = jov::Group::Unit,
                               .icon = "µm",
                               .help = "Передаёт расстояние, измеренное микрометром на последовательном порту",
                               .classId = "{E7AA2D2D-6371-4100-831A-66B447E046F8}"})
