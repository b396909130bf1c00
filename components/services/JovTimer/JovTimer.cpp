// The timer: while it is on and the project runs, a pulse every period of the measurement server's time, with the
// time counted since the last restart, the local date and time and the server's date and time as texts.
#include "base/component.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/clients/ostrel.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr tv::Message kPulse = tv::UserMessage(248);  // wParam = the record's restart, lParam = its count
constexpr tv::Clock::Ms kPassMs = 10;

// One timer instance as the library's pass sees it.
struct TimerRecord {
    tv::WindowHandle window = 0;  // 0 = free
    double period = 1.0;          // the period in force since the last restart, s
    double reference = 0;         // server time at which the current period began
    double elapsed = 0;           // the periods counted since the restart
    std::int32_t count = 0;
    // Restarts of the count so far: a pulse posted before the latest one carries an older number and is dropped, so
    // it cannot send its old count with the new period.
    std::uint32_t restarts = 0;
    bool enabled = false;
    bool running = false;
    tv::CDOstrel* server = nullptr;  // null = free
};

// The records of every timer of this library, walked by one clock timer every 10 ms on the GUI thread. The instances
// change them on that thread too, so no pass can overlap a change of the list.
class TimerRecords {
public:
    static TimerRecords& Instance() {
        static TimerRecords records;
        return records;
    }

    void Append(const TimerRecord& record) {
        records_.push_back(record);
        if (records_.size() == 1) pass_ = tv::Clock::Start(kPassMs, true, [this] { Pass(); });
    }
    template <class F>
    void ForWindow(tv::WindowHandle window, F&& f) {
        for (TimerRecord& r : records_)
            if (r.window == window && r.server != nullptr) f(r);
    }
    void Free(tv::WindowHandle window) {
        ForWindow(window, [](TimerRecord& r) {
            r.window = 0;
            r.server = nullptr;
        });
        if (std::all_of(records_.begin(), records_.end(), [](const TimerRecord& r) { return r.server == nullptr; })) {
            records_.clear();
            tv::Clock::Stop(pass_);
            pass_ = 0;
        }
    }

private:
    // A backlog of several periods is paid out one pulse a pass. Pin 5 takes any period; one that is not positive
    // and finite stops the pulses until a sound one restarts the count, since it would otherwise pulse at every pass
    // (and, being below the reference, even without a server).
    void Pass() {
        for (TimerRecord& r : records_) {
            if (r.window == 0 || r.server == nullptr || !r.enabled || !r.running) continue;
            if (!(r.period > 0) || !std::isfinite(r.period)) continue;
            const double t = r.server->GetServerTime();
            if (!(t > r.reference + r.period)) continue;
            ++r.count;
            r.elapsed += r.period;
            r.reference += r.period;
            if (tv::IsWindow(r.window)) tv::PostMessage(r.window, kPulse, r.restarts, r.count);
        }
    }

    std::vector<TimerRecord> records_;
    tv::Clock::TimerId pass_ = 0;
};

// The three date formats the timer knows ("%.2d" pads as the stored format "%0.2d" does); any other leaves the
// texts as they were.
bool FormatDate(const QString& format, const QDateTime& at, QString& text) {
    const QDate d = at.date();
    const QTime t = at.time();
    const int hour = t.isValid() ? t.hour() : -1, minute = t.isValid() ? t.minute() : -1;
    const int second = t.isValid() ? t.second() : -1;
    const int day = d.isValid() ? d.day() : 0, month = d.isValid() ? d.month() : 0, year = d.isValid() ? d.year() : 0;
    if (format == u"DD.MM.YY - HH:MM:SS")
        text = QString::asprintf("%.2d.%.2d.%.2d - %.2d:%.2d:%.2d", day, month, year, hour, minute, second);
    else if (format == u"YYYY-MM-DD HH:MM:SS")
        text = QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, hour, minute, second);
    else if (format == u"YYYY_MM_DD_HH_MM_SS")
        text = QString::asprintf("%.4d_%.2d_%.2d_%.2d_%.2d_%.2d", year, month, day, hour, minute, second);
    else
        return false;
    return true;
}

}  // namespace

class CJovTimerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTimerCtrl>& m) {
        using C = CJovTimerCtrl;
        m.Property(2, "status", "Включение таймера", &C::GetStatus, &C::SetStatus);
        m.Property(3, "timer", "Период срабатывания таймера, с", &C::GetPeriod, &C::SetPeriod).Alias("timeInterval");
        m.Property(4, "DateFormat",
                   "Формат даты и времени: DD.MM.YY - HH:MM:SS; YYYY-MM-DD HH:MM:SS; YYYY_MM_DD_HH_MM_SS;",
                   &C::GetDateFormat, &C::SetDateFormat);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    std::int32_t GetStatus() const { return status_; }
    void SetStatus(std::int32_t status) {
        if (status != status_) ChangeStatus(status, HelpString());
        SetModifiedFlag();
    }
    float GetPeriod() const { return period_; }
    void SetPeriod(float period) {
        // The pulse record takes it at the next restart of the count.
        period_ = std::max(period, 0.05f);
        StorePinFloat(kPeriodIndex, HelpString(), period_);
        SetModifiedFlag();
    }
    QString GetDateFormat() const { return dateFormat_; }
    void SetDateFormat(QString format) {
        dateFormat_ = std::move(format);
        SetModifiedFlag();
    }

private:
    enum Pin { kSwitchPin = 1, kSyncPin, kTimePin, kDatePin, kPeriodPin, kManagerPin, kServerDatePin };
    // Indices in the pin list; the manager pin stands before the server date.
    static constexpr std::uint32_t kSwitchIndex = 0, kSyncIndex = 1, kTimeIndex = 2, kDateIndex = 3, kPeriodIndex = 4,
                                   kServerDateIndex = 6;
    static constexpr int kServerId = 1001;

    void OnCreate() override {
        SetQueOnRun(2);
        SetNumberedCaption(QStringLiteral("Таймер"));
        using jov::PinType;
        AddPin(jov::Input(kSwitchPin, PinType::IN_BOOL, "Вкл\\Выкл", "Включение или выключение таймера")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kSyncPin, PinType::OUT_BOOL, "Синхро", "Синхроимпульс при срабатывании таймера")
                   .At(1, 0.2f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kTimePin, PinType::OUT_SIGNAL, "Время", "Текущее время таймера, с")
                   .At(1, 0.4f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kDatePin, PinType::OUT_STRING, "Дата", "Дата и время").At(1, 0.6f).Kind(jov::kind::kText));
        AddPin(jov::Input(kPeriodPin, PinType::IN_SIGNAL, "Период", "Период срабатывания таймера, с")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kFloat)
                   .Flags(true, false));
        // Stored projects know the manager pin as number 6, before the server date.
        AddPropertyManagerPin();
        AddPin(jov::Output(kServerDatePin, PinType::OUT_STRING, "Дата", "Дата и время по серверу")
                   .At(1, 0.8f)
                   .Kind(jov::kind::kText));

        server_.Create(this, this, kServerId);
        (void)server_.Connect();  // a timer without a server simply never pulses
        serverStart_ = server_.GetServerStartTime();
        TimerRecords::Instance().Append({.window = Handle(), .period = period_, .server = &server_});
        RestartTimerCount();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10001);
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        TimerRecords::Instance().Free(Handle());
        server_.Detach();
        server_.Destroy();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        TimerRecords::Instance().ForWindow(Handle(), [&](TimerRecord& r) { r.running = RunFlag(); });
        RestartTimerCount();
    }

    void RestartTimerCount() {
        serverStart_ = server_.GetServerStartTime();
        const double now = server_.GetServerTime();
        TimerRecords::Instance().ForWindow(Handle(), [&](TimerRecord& r) {
            r.period = period_;
            r.reference = now;
            r.elapsed = 0;
            r.count = 0;
            ++r.restarts;
        });
    }

    // A server that started again: the periods go on from its new time, and the count with them.
    void ResyncTimerReference() {
        const double start = server_.GetServerStartTime();
        if (start == serverStart_) return;
        serverStart_ = start;
        const double now = server_.GetServerTime();
        TimerRecords::Instance().ForWindow(Handle(), [&](TimerRecord& r) { r.reference = now; });
    }

    void ChangeStatus(std::int32_t status, const QString& label) {
        RestartTimerCount();
        status_ = status;
        TimerRecords::Instance().ForWindow(Handle(), [&](TimerRecord& r) { r.enabled = status_ != 0; });
        StorePinInt(kSwitchIndex, status_, label);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kSwitchPin) {
            if (in.AsInt() != status_) ChangeStatus(in.AsInt(), in.label);
        } else if (in.pin == kPeriodPin) {
            period_ = in.AsFloat();
            RestartTimerCount();
            StorePinFloat(kPeriodIndex, in.label, period_);
        }
        CJovBasicOle::RefreshData(in);
    }

    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override {
        const auto pins = Pins();
        const auto has = [&](std::uint32_t index) { return index < pins.size() && pins[index].hasValue; };
        if (!has(kPeriodIndex)) RequestPinRefresh(kPeriodIndex);
        if (!has(kSwitchIndex)) RequestPinRefresh(kSwitchIndex);
        if (has(kSyncIndex)) SendValue(kSyncPin, HelpString(), pins[kSyncIndex].lastInt, jov::kind::kInteger);
        SendValue(kTimePin, HelpString(), 0.0f);
        if (has(kDateIndex)) {
            localDate_ = tv::TypedValue::FromText({});
            SendTypedValue(kDatePin, HelpString(), &localDate_);
        }
        // The server date is cleared alike, so that a peer asking again sees both dates from the same moment.
        if (has(kServerDateIndex)) {
            serverDate_ = tv::TypedValue::FromText({});
            SendTypedValue(kServerDatePin, HelpString(), &serverDate_);
        }
        CJovBasicOle::GetUncertainData(requester, requesterPin, outputPin);
    }

    void OnPulse(std::uint32_t restart, std::int32_t count) {
        if (status_ == 0) return;
        // The time comes from the period the record counts with, which a change of `timer` during a run leaves alone
        // until the next restart.
        double period = period_;
        bool current = false;
        TimerRecords::Instance().ForWindow(Handle(), [&](const TimerRecord& r) {
            period = r.period;
            current = r.restarts == restart;
        });
        if (!current) return;
        const float time = static_cast<float>(count * period);

        const QDateTime local = tv::Clock::WallNow();
        const QDateTime localSecond =
            QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch()).toLocalTime();  // the current second
        const auto serverSeconds = static_cast<qint64>(serverStart_ + server_.GetServerTime());
        const QDateTime server = QDateTime::fromSecsSinceEpoch(serverSeconds).toLocalTime();
        FormatDate(dateFormat_, localSecond, localText_);
        FormatDate(dateFormat_, server, serverText_);

        StorePinInt(kSyncIndex, 1, HelpString());
        StorePinFloat(kTimeIndex, HelpString(), time);
        StorePinTexts(kDateIndex, localText_, HelpString());
        StorePinTexts(kServerDateIndex, serverText_, HelpString());
        if (status_ == 0 || !RunFlag()) return;
        SendValue(kSyncPin, HelpString(), 1, jov::kind::kInteger);
        SendValue(kTimePin, HelpString(), time);
        localDate_ = tv::TypedValue::FromText(localText_);
        SendTypedValue(kDatePin, HelpString(), &localDate_);
        serverDate_ = tv::TypedValue::FromText(serverText_);
        SendTypedValue(kServerDatePin, HelpString(), &serverDate_);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kPulse) {
            OnPulse(static_cast<std::uint32_t>(wParam), static_cast<std::int32_t>(lParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child == server_.GetControl()) {
            if (event == 1)
                ResyncTimerReference();
            else if (event >= 2 && event <= 4)
                RestartTimerCount();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    QString dateFormat_ = QStringLiteral("DD.MM.YY - HH:MM:SS");
    QString localText_, serverText_;
    float period_ = 1.0f;
    std::int32_t status_ = 0;
    double serverStart_ = tv::CDOstrel::kNoAnswerDouble;
    tv::TypedValue localDate_ = tv::TypedValue::FromText({});
    tv::TypedValue serverDate_ = tv::TypedValue::FromText({});
    tv::CDOstrel server_;
};

JOV_COMPONENT(CJovTimerCtrl, {.progId = "JOV.Timer.1",
                              .name = "Таймер",
                              .group = jov::Group::Service,
                              .icon = "⏲",
                              .help = "Импульс через каждый период времени измерительного сервера, со временем "
                                      "таймера, местными датой и временем и датой и временем сервера",
                              .classId = "{9E500A7D-7837-45E8-9893-5293AF6CFA28}"})
