// Ping: a pulse starts a series of ICMP echo requests to a host on a worker; when the series is over the component
// sends 1 when at least one request was answered, else 0.
#include "base/component.h"
#include "platform/net/ping.h"
#include "platform/window/post.h"
#include "platform/window/work_queue.h"

#include <mutex>

namespace jov::network {

class CJOVPingCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVPingCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Host", "Адрес или имя узла", &CJOVPingCtrl::GetHost, &CJOVPingCtrl::SetHost);
        m.Property(2, "Count", "Число запросов в серии", &CJOVPingCtrl::GetCount, &CJOVPingCtrl::SetCount);
        m.Property(3, "Timeout", "Время ожидания ответа, мс", &CJOVPingCtrl::GetTimeout, &CJOVPingCtrl::SetTimeout);
    }

    QString GetHost() const {
        std::lock_guard guard(lock_);
        return host_;
    }
    void SetHost(QString host) {
        {
            std::lock_guard guard(lock_);
            host_ = std::move(host);
        }
        SetModifiedFlag();
    }
    std::int32_t GetCount() const {
        std::lock_guard guard(lock_);
        return count_;
    }
    void SetCount(std::int32_t count) {
        {
            std::lock_guard guard(lock_);
            if (count > 0 && count != count_) count_ = count;
        }
        SetModifiedFlag();
    }
    std::int32_t GetTimeout() const {
        std::lock_guard guard(lock_);
        return timeout_;
    }
    void SetTimeout(std::int32_t timeout) {
        {
            std::lock_guard guard(lock_);
            if (timeout >= 0 && timeout != timeout_) timeout_ = timeout;
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1, kState };
    static constexpr tv::Message kSeriesDone = tv::UserMessage(248);
    static constexpr std::uint8_t kTtl = 128;
    static constexpr std::uint32_t kRequestSize = 32;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Пинг"));
        AddPin(Input(kPulse, PinType::IN_BOOL, "Синхро", "Импульс для начала пинга")
                   .Kind(kind::kInteger)
                   .Flags(false, false));
        AddPin(Output(kState, PinType::OUT_BOOL, "Состояние", "Состояние пинга").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    // Only the integer 1 is a pulse.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.kind == kind::kInteger && in.bits == 1 && RunFlag() && !busy_) StartSeries();
        CJovBasicOle::RefreshData(in);
    }

    void StartSeries() {
        busy_ = true;
        const tv::WindowHandle window = Handle();
        series_.Post([this, window](std::stop_token stop) {
            std::int32_t count = 0;
            std::uint32_t timeout = 0;
            QString host;
            {
                std::lock_guard guard(lock_);
                count = count_;
                timeout = static_cast<std::uint32_t>(timeout_);
                host = host_;
            }
            tv::net::CPing ping;
            std::int32_t answered = 0;
            for (std::int32_t i = 0; i < count && !stop.stop_requested(); ++i) {
                tv::net::PingReply reply;
                const bool echoed = ping.Ping(host, reply, kTtl, timeout, kRequestSize, 0, false, stop);
                const std::uint32_t status = echoed ? reply.status : tv::net::kPingFailedStatus;
                if (status == 0) ++answered;
            }
            if (!stop.stop_requested()) tv::PostMessage(window, kSeriesDone, 0, answered > 0 ? 1 : 0);
        });
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kSeriesDone) {
            busy_ = false;
            // A result that comes after the project stopped only ends the series.
            if (RunFlag()) SendValue(kState, HelpString(), static_cast<std::int32_t>(lParam), kind::kInteger);
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10001) {
            std::lock_guard guard(lock_);
            px.Exchange(QStringLiteral("Имя"), host_, QStringLiteral("127.0.0.1"));
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        series_.Stop();
        CJovBasicOle::OnClose();
    }

    mutable std::mutex lock_;  // the settings, which the series copies on its worker
    QString host_ = QStringLiteral("127.0.0.1");
    std::int32_t count_ = 3;
    std::int32_t timeout_ = 2000;
    bool busy_ = false;
    tv::WorkQueue series_;  // last: joined before the settings and their lock go
};

}  // namespace jov::network

JOV_COMPONENT(jov::network::CJOVPingCtrl, {.progId = "JOV.PingCtrl.1",
                                           .name = "Пинг",
                                           .group = jov::Group::Network,
                                           .icon = "↯",
                                           .help = "Проверяет, отвечает ли узел сети на эхо-запросы ICMP"})
