// Digital port: up to 14 boolean inputs set the output lines of a device's digital port, and up to 14 boolean outputs
// report its lines when they change. A worker watches the port through the component's own server control and
// posts each change to the GUI thread, which sends it on; the worker never waits for the GUI thread, so closing joins
// it without a chance of a deadlock.
#include "base/component.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"
#include "suite/clients/ostrel.h"

#include <atomic>

class CJovDigitalIOCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovDigitalIOCtrl>& m) {
        using C = CJovDigitalIOCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "SetInd", "Установить состояние линии (номер от 0, состояние)", &C::SetInd);
        m.Method(2, "SetAll", "Включить все линии порта", &C::SetAll);
        m.Method(3, "ResetAll", "Выключить все линии порта", &C::ResetAll);
        m.Method(4, "InvertPin", "Инвертировать линию (не действует)", &C::InvertPin);
        m.Property(5, "Device", "Номер устройства с цифровым портом", &C::GetDevice, &C::SetDevice);
        m.Property(6, "OutputMask", "Маска выходных линий порта", &C::GetOutputMask, &C::SetOutputMask);
    }

    void SetInd(std::int32_t line, tv::VBool state) { SetLine(line, static_cast<bool>(state)); }
    void SetAll() { server_.SetPortOutputs(device_, LowBits(lineCount_)); }
    void ResetAll() { server_.SetPortOutputs(device_, 0); }
    void InvertPin(std::int32_t) {}

    std::int32_t GetDevice() const { return device_; }
    void SetDevice(std::int32_t device) {
        ApplyDevice(device);
        SetModifiedFlag();
    }
    std::int32_t GetOutputMask() const { return outputMask_; }
    void SetOutputMask(std::int32_t mask) {
        outputMask_ = mask;
        server_.SetPortOutputMask(device_, mask);
        SetModifiedFlag();
    }

private:
    static constexpr std::int32_t kPinLines = 14;  // lines served by pins; the methods reach every line
    static constexpr int kServerControlId = 10000;
    // Posted by the worker: wParam = the line number from 1, lParam = its state (0 or 1).
    static constexpr tv::Message kLineChanged = tv::UserMessage(10000);
    static constexpr int kPassMs = 20;
    static constexpr int kPassesPerRead = 26;
    static constexpr std::int32_t kNoneRead = -1;

    // The lowest `lines` bits (all 32 from 32 lines up).
    static std::int32_t LowBits(std::int32_t lines) {
        if (lines <= 0) return 0;
        if (lines >= 32) return -1;
        return static_cast<std::int32_t>((1u << lines) - 1);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Цифровой порт"));
        for (std::int32_t n = 1; n <= kPinLines; ++n)
            AddPin(n, QStringLiteral("Вход %1").arg(n),
                   QStringLiteral("Управление состоянием %1-го канала цифрового порта.").arg(n), 0,
                   static_cast<float>(n) / 15, jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false,
                   false);
        for (std::int32_t n = 1; n <= kPinLines; ++n)
            AddPin(kPinLines + n, QStringLiteral("Выход %1").arg(n), QStringLiteral("%1 канал цифрового порта").arg(n),
                   1, static_cast<float>(n) / 15, jov::PinSide::Right, jov::PinType::OUT_BOOL, jov::kind::kInteger,
                   true, true);
        AddPropertyManagerPin();
        if (IsOperatorInstance()) return;
        server_.Create(this, this, kServerControlId, {}, false);
        server_.Connect();
        ApplyDevice(device_);
        const tv::WindowHandle own = Handle();
        worker_.Start([this, own](std::stop_token stop) { WatchPort(stop, own); });
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        ClearExchangeBaseFlag();
        if (LoadedVersion() < 0x30002 || DefaultVersion() < 0x30002) return;
        std::int32_t device = device_;
        px.Exchange(QStringLiteral("Номер устройства"), device, 0);
        if (px.IsLoading()) {
            if (server_.HasWindow())
                ApplyDevice(device);
            else
                device_ = device;
        }
    }

    void OnClose() override {
        worker_.Stop();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    // The device's line count, falling back to device 0 when it has no port.
    void ApplyDevice(std::int32_t device) {
        for (;;) {
            device_ = device;
            lineCount_ = std::max(0, server_.GetPortLineCount(device));
            if (lineCount_ > 0) return PublishPins();
            if (device == 0) return;
            device = 0;
        }
    }

    void SetLine(std::int32_t line, bool on) {
        const std::int32_t lines = lineCount_;
        if (line < 0 || line >= lines || line >= 32) return;
        std::int32_t outputs = server_.GetPortOutputs(device_);
        if (outputs < 0) return;
        const auto bit = static_cast<std::int32_t>(1u << line);
        outputs = on ? outputs | bit : outputs & ~bit;
        server_.SetPortOutputs(device_, outputs & LowBits(lines));
    }

    // The worker: keeps the server in use every pass and reads the port every 26th.
    void WatchPort(std::stop_token stop, tv::WindowHandle own) {
        std::int32_t last = kNoneRead;
        for (int pass = 1; !stop.stop_requested(); ++pass) {
            if (server_.HasWindow()) server_.KeepChannelInUse(0);
            if (pass % kPassesPerRead == 0) {
                pass = 0;
                ReadPort(own, last);
            }
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(kPassMs))) break;
        }
    }

    // While stopped, changes are neither reported nor remembered, so that the first read while running reports them.
    void ReadPort(tv::WindowHandle own, std::int32_t& last) {
        const std::int32_t device = device_, mask = outputMask_;
        std::int32_t m = server_.GetPortOutputMask(device);
        if (m < 0) m = mask;
        if (m != mask) server_.SetPortOutputMask(device, mask);
        std::int32_t states = server_.GetPortInputs(device);
        if (states < 0) states = last;
        if (states == last || !running_) return;
        const std::int32_t lines = std::min(lineCount_.load(), kPinLines);
        for (std::int32_t n = 1; n <= lines; ++n) {
            const auto bit = static_cast<std::int32_t>(1u << (n - 1));
            if (last == kNoneRead || ((states ^ last) & bit) != 0)
                tv::PostMessage(own, kLineChanged, static_cast<tv::WParam>(n), (states & bit) != 0 ? 1 : 0);
        }
        last = states;
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kLineChanged) {
            const auto line = static_cast<std::int32_t>(wParam);
            if (line >= 1 && line <= kPinLines)
                SendValue(kPinLines + line, QString(), static_cast<std::int32_t>(lParam), jov::kind::kInteger);
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin < 1 || in.pin > kPinLines || in.pin - 1 >= lineCount_) return;
        SetLine(in.pin - 1, in.bits != 0);
        CJovBasicOle::RefreshData(in);
    }

    // The inputs keep their last values over a stop.
    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        running_ = run;
    }

    tv::CDOstrel server_;
    // Read by the worker as well.
    std::atomic<std::int32_t> device_{0};
    std::atomic<std::int32_t> lineCount_{0};
    std::atomic<std::int32_t> outputMask_{0xFFFF};
    std::atomic<bool> running_{false};
    tv::Worker worker_;  // last: joined before the server control goes
};

JOV_COMPONENT(CJovDigitalIOCtrl, {.progId = "JOV.DigitalIO.1",
                                  .name = "Цифровой порт",
                                  .group = jov::Group::Channel,
                                  .icon = "⇆",
                                  .help = "Управляет линиями цифрового порта устройства и сообщает об их изменениях",
                                  .classId = "{068025AF-C9AD-4E3F-9DEA-BBC45C7B5115}"})
