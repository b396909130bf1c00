// Time delay: passes on whatever arrives after a delay. "With time" sends each value when the measurement server's
// clock has advanced by `Delay` since it arrived; "One cycle" sends a value when the next one arrives.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/scalar/JovTimeDelay/delay_item.h"
#include "suite/clients/ostrel.h"

#include <deque>
#include <vector>

using jov::scalar::DelayItem;

class CJovTimeDelayCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTimeDelayCtrl>& m) {
        using C = CJovTimeDelayCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Delay", "Задержка, мс", &C::GetDelay, &C::SetDelay);
        m.Property(2, "Type", "Режим: With time или One cycle", &C::GetType, &C::SetType);
        m.Property(3, "SendAll", "Посылать все значения, а не только последнее", &C::GetSendAll, &C::SetSendAll);
    }

    float GetDelay() const { return static_cast<float>(delaySeconds_ * 1000.0); }
    void SetDelay(float ms) {
        delaySeconds_ = static_cast<double>(ms) * 0.001;
        SetModifiedFlag();
    }
    QString GetType() const { return withTime_ ? kWithTime : QStringLiteral("One cycle"); }
    void SetType(QString v) {
        withTime_ = v == kWithTime;
        SetModifiedFlag();
    }
    tv::VBool GetSendAll() const { return tv::VBool(sendAll_); }
    void SetSendAll(tv::VBool v) {
        sendAll_ = static_cast<bool>(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kInput = 1, kOutput };
    static constexpr int kServerControlId = 1001;
    // The server's event on which the queue is emptied.
    static constexpr tv::DispId kServerEventClear = 2;
    // Timer 1 keeps the server's channel in use while running; timer 2 polls the server's clock for the deadlines.
    static constexpr std::uint32_t kKeepAlive = 1, kPoll = 2;
    static constexpr tv::Clock::Ms kKeepAliveMs = 20, kPollMs = 10;
    static inline const QString kWithTime = QStringLiteral("With time");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Временная задержка"));
        AddPin(jov::Input(kInput, jov::PinType::IN_ALL, "Вход",
                          "На вход поступают данные, которые задерживаются на заданное время")
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_ALL, "Выход", "На выходе данные, после задержки")
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        server_.Create(this, this, kServerControlId, {}, true);
        jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, floatBuffer_);
        jov::RequestHostBuffer(*this, jov::event::kGetStringBuffer, jov::kArrayCapacity, textBuffer_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        ClearQueue();
        server_.Disconnect();
        server_.Destroy();
        CJovBasicOle::OnClose();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (child.ControlId() == kServerControlId && event == kServerEventClear) ClearQueue();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    // A stop leaves the queue and its deadlines: a deadline that passes after the stop still sends its value.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            server_.Connect();
            SetTimer(kKeepAlive, kKeepAliveMs);
        } else {
            server_.Disconnect();
            KillTimer(kKeepAlive);
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag() && in.pin == kInput) Queue(DelayItem::Of(in));
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (RunFlag() && in.pin == kInput) Queue(DelayItem::Of(in));
    }

    // Doubles are not delayed (RefreshData5 stays the base's).
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (RunFlag() && in.pin == kInput && in.value != nullptr && Acceptable(*in.value)) Queue(DelayItem::Of(in));
        CJovBasicOle::RefreshDataU(in);
    }

    // A structure is queued only when it carries its bytes, at least its header.
    static bool Acceptable(const tv::TypedValue& value) {
        if (value.kind != jov::kind::kStructure) return true;
        const tv::Block* block = std::get_if<tv::Block>(&value.payload);
        return block != nullptr && block->Size() >= kStructureHeaderBytes;
    }
    static constexpr std::size_t kStructureHeaderBytes = 8;

    void OnTimer(std::uint32_t id) override {
        if (id == kKeepAlive) {
            server_.KeepChannelInUse(0);
        } else if (id == kPoll) {
            Poll();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    void Queue(DelayItem item) {
        queue_.push_back(std::move(item));
        if (withTime_) {
            server_.KeepChannelInUse(0);
            deadlines_.push_back(delaySeconds_ + server_.GetServerTime());
            if (deadlines_.size() == 1) SetTimer(kPoll, kPollMs);
        } else if (queue_.size() > 1) {
            SendHead();
        }
    }

    // Every deadline that has passed handles one value, the oldest, whichever value the deadline was set for.
    void Poll() {
        server_.KeepChannelInUse(0);
        const double now = server_.GetServerTime();
        const auto passed = std::erase_if(deadlines_, [now](double deadline) { return now >= deadline; });
        if (deadlines_.empty()) KillTimer(kPoll);
        // A receiver may close this component during a send.
        const tv::WindowHandle own = Handle();
        for (std::size_t i = 0; i < passed && tv::IsWindow(own); ++i)
            OnDeadline();
    }

    void OnDeadline() {
        if (queue_.empty()) return;
        if (queue_.size() == 1 || sendAll_)
            SendHead();
        else
            queue_.pop_front();  // a newer value overtook it
    }

    void SendHead() {
        const DelayItem item = std::move(queue_.front());
        queue_.pop_front();
        std::visit([&](const auto& v) { Send(item.label, v); }, item.value);
    }

    void Send(const QString& label, const jov::scalar::DelayedScalar& v) {
        SendValue(kOutput, label, static_cast<std::int32_t>(v.bits), v.kind);
    }
    void Send(const QString& label, const jov::scalar::DelayedFloats& v) {
        const std::span<float> buffer = floatBuffer_.WritableFloats();
        const std::size_t count = std::min(v.size(), buffer.size());
        std::copy_n(v.begin(), count, buffer.begin());
        SetsHelpString(label);
        SendArray(kOutput, HelpString(), floatBuffer_, static_cast<std::int32_t>(count), jov::kind::kFloatArray);
    }
    void Send(const QString& label, const jov::scalar::DelayedTexts& v) {
        const std::size_t count = std::min(v.size(), textBuffer_.Count());
        for (std::size_t i = 0; i < count; ++i)
            textBuffer_.SetString(i, v[i]);
        SetsHelpString(label);
        SendArray(kOutput, HelpString(), textBuffer_, static_cast<std::int32_t>(count), jov::kind::kStringArray);
    }
    void Send(const QString&, const tv::TypedValue& v) { SendTypedValue(kOutput, HelpString(), &v); }

    // Ends every wait and drops every queued value.
    void ClearQueue() {
        deadlines_.clear();
        KillTimer(kPoll);
        queue_.clear();
    }

    tv::CDOstrel server_;
    std::deque<DelayItem> queue_;
    std::vector<double> deadlines_;  // one per waiting value, in server seconds
    double delaySeconds_ = 1.0;
    bool withTime_ = true;
    bool sendAll_ = true;
    tv::ArrayView floatBuffer_;
    tv::ArrayView textBuffer_;
};

JOV_COMPONENT(CJovTimeDelayCtrl, {.progId = "JOV.TimeDelay.1",
                                  .name = "Временная задержка",
                                  .group = jov::Group::Scalar,
                                  .icon = "⧖",
                                  .help = "Передаёт входные значения дальше с заданной задержкой"})
