// The top level of a pipeline's leak detection, one for the whole line: it merges the records of all the line's
// pressure sensors and hydrophones, decides on the measurement server's clock whether a leak is suspected or
// confirmed, has it located, and commands the sensors back (restart, new thresholds, pump started and stopped).
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/leak_fusion.h"
#include "components/detectors/common/leak_location.h"
#include "platform/files/debug_output.h"
#include "platform/files/numbers.h"
#include "suite/clients/jov_path.h"

#include <QDateTime>

#include <cmath>

namespace {

namespace lds = jov::detectors::lds;

// Merges the sensors' records into one leak decision for the line. Typed records arrive through
// RefreshDataU and go to fusion_, while dispatch, masking and restart inputs arrive through
// RefreshData and act at once. The decision is made in OnResultTimer: a fast window timer polls
// resultMark_, and when the mark is passed, the states held by fusion_ are weighed, the leak
// located if need be, and the outcome sent. Durations, marks and command windows are measured by
// Now(), the server's clock. StartRun has to load the configuration before it binds the sensors,
// since the timing and the line's layout come from it.
constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;
constexpr std::uint32_t kWatchTimer = 1;
constexpr std::uint32_t kResultTimer = 2;
// Both window timers tick at this rate, so a passed mark is noticed about a tick late at the
// earliest chance; the periods themselves are counted on the server's clock.
constexpr tv::Clock::Ms kTimerTick{100};
constexpr double kSecondsPerDay = 86400.0;

// The line's event on the "Событие" output.
enum LineEvent : std::int32_t { kNoLeak = 0, kLeakConfirmed = 4, kLeakSuspected = 7 };

// Commands on the "Перезапуск" output that go to every sensor.
enum LineCommand : std::int32_t {
    // The numbers are the words sent to the sensors, and 1, 2 and 4 are also the requests obeyed
    // on the restart input, so a changed value changes both sides.
    kRestart = 1,
    kNewThresholds = 2,
    kRestartAll = 4,
    kPumpStopped = 5,
    kPumpStarted = 6
};

// A mark on the server's clock that comes round every period; the window timer that looks at it ticks faster.
class ServerPacedMark {
public:
    bool Running() const { return running_; }
    void Start(double now, double period) {
        period_ = period;
        // The first mark lies a whole period ahead, so a start never makes Check true at once.
        next_ = now + period;
        running_ = true;
    }
    // Leaves next_ alone: the new period counts only from the next mark. With next_ at 110 and the
    // period cut from 10 to 2, the following marks fall just after 110 and then 112.
    void SetPeriod(double period) { period_ = period; }
    // True once the server's time has passed the mark, which then moves a period on from now.
    bool Check(double now) {
        // The comparison is strict. After Start(10, 5) the mark is 15: Check(15) is false,
        // Check(15.1) is true and moves the mark to 20.1. Counting on from now and not from next_
        // means that missed periods are dropped, not made up one after another.
        if (!running_ || !(now > next_)) return false;
        next_ = now + period_;
        return true;
    }
    void Stop() { running_ = false; }

private:
    bool running_ = false;
    double next_ = 0;
    double period_ = 1.0;
};

}  // namespace

// FusionOutputs is a private base: fusion_ is given this object and sends the line-wide outputs
// through it, while nobody outside can call them by way of the component.
class CJovLdsTopLevelCtrl final : public CJovBasicOle, private lds::FusionOutputs {
public:
    static void Describe(tv::Members<CJovLdsTopLevelCtrl>& m) {
        using C = CJovLdsTopLevelCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        // The names serve as the keys under which the host keeps these values, so renaming a
        // property loses what stored projects hold for it.
        m.Property(1, "Activate", "Включение принятия решений", &C::GetActivate, &C::SetActivate);
        m.Property(2, "XmlFileName", "Файл конфигурации СОУ (lds.xml)", &C::GetXmlFileName, &C::SetXmlFileName);
        m.Property(3, "DebugMode", "Отладочный вывод", &C::GetDebugMode, &C::SetDebugMode);
        m.Property(4, "MaxPauseInLeak", "Наибольшая пауза внутри события, с", &C::GetMaxPause, &C::SetMaxPause);
        m.Property(5, "TimeForPreliminarySolution", "Время предварительного решения, с", &C::GetPreliminary,
                   &C::SetPreliminary);
        m.Property(6, "TimeForDecisionSolution", "Время окончательного решения, с", &C::GetDecision, &C::SetDecision);
        m.Property(7, "LifeTime", "Время жизни события, с", &C::GetLifeTime, &C::SetLifeTime);
        m.Property(8, "TimeSRMC_before", "Окно команды СДКУ до её прихода, с", &C::GetSrmcBefore, &C::SetSrmcBefore);
        m.Property(9, "TimeSRMC_after", "Окно команды СДКУ после её прихода, с", &C::GetSrmcAfter, &C::SetSrmcAfter);
    }

    tv::VBool GetActivate() const { return tv::VBool(activate_); }
    // Only a change acts. Switching on during a run begins the decision afresh through
    // StartDecision; setting the same value again just marks the project as modified.
    void SetActivate(tv::VBool value) {
        if (static_cast<bool>(value) != activate_) {
            activate_ = static_cast<bool>(value);
            if (activate_ && RunFlag())
                StartDecision();
            else
                TraceLine(QStringLiteral("LDS - TopLevel: Stop"));
        }
        SetModifiedFlag();
    }

    QString GetXmlFileName() const { return config_.Path(); }
    void SetXmlFileName(QString path) {
        // During a run the path is left as it is without an error, because the loaded line is in
        // use; a new path is read by the next StartRun.
        if (!RunFlag()) config_.SetPath(path);
        SetModifiedFlag();
    }

    tv::VBool GetDebugMode() const { return tv::VBool(debugMode_); }
    void SetDebugMode(tv::VBool value) {
        debugMode_ = static_cast<bool>(value);
        SetModifiedFlag();
    }

    // The timing of the loaded configuration: 0 before a run has loaded it, and set only to positive values then.
    double GetMaxPause() const { return Loaded(TopLevel().maxPause); }
    void SetMaxPause(double v) { SetLoaded(config_.line.topLevel.maxPause, v); }
    double GetPreliminary() const { return Loaded(preliminary_); }
    // Holds until the next successful start, when StartRun takes both decision times from the
    // configuration again.
    void SetPreliminary(double v) { SetLoaded(preliminary_, v); }
    double GetDecision() const { return Loaded(decision_); }
    void SetDecision(double v) { SetLoaded(decision_, v); }
    double GetLifeTime() const { return Loaded(TopLevel().lifeTime); }
    void SetLifeTime(double v) { SetLoaded(config_.line.topLevel.lifeTime, v); }
    double GetSrmcBefore() const { return Loaded(TopLevel().timeSrmcBefore); }
    void SetSrmcBefore(double v) { SetLoaded(config_.line.topLevel.timeSrmcBefore, v); }
    double GetSrmcAfter() const { return Loaded(TopLevel().timeSrmcAfter); }
    void SetSrmcAfter(double v) { SetLoaded(config_.line.topLevel.timeSrmcAfter, v); }

private:
    // The order carries meaning. RefreshData and OnRecord test ranges of these numbers, and
    // OnCreate works out each pin's height from them, so a new pin put in the middle shifts both.
    enum Pin {
        kEventsIn = 1,
        kFaultsIn,
        kStationarityIn,
        kStartModeIn,
        kDispatchIn,
        kMaskingIn,
        kRestartIn,
        kEventType,
        kLeakTime,
        kLeakTimeError,
        kCoordinate,
        kCoordinateError,
        kIntensity,
        kIntensityError,
        kFaultySensor,
        kFaultCode,
        kStationary,
        kStartMode,
        kSensorCommand,
    };

    const lds::ParamTopLevel& TopLevel() const { return config_.line.topLevel; }
    double Loaded(double value) const { return config_.Loaded() ? value : 0.0; }
    void SetLoaded(double& field, double value) {
        // Zero, negative values and NaN all fail the comparison and leave the field unchanged, as
        // does any value given before a configuration is loaded.
        if (config_.Loaded() && value > 0) field = value;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("СОУ - верхний уровень"));
        const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text, std::int32_t kind) {
            // Inputs are spaced by eighths of the height: pin 1 at 0.125, pin 7 at 0.875.
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, static_cast<float>(pin) / 8.0f,
                   jov::PinSide::Left, type, kind, true, false);
        };
        const auto out = [this](Pin pin, jov::PinType type, const char* name, const char* text, std::int32_t kind) {
            // Outputs are counted from the last input in thirteenths: kEventType is 8 - 7 = 1, at
            // 1/13, and kSensorCommand is 19 - 7 = 12, at 12/13.
            AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f,
                   static_cast<float>(pin - kRestartIn) / 13.0f, jov::PinSide::Right, type, kind, true, true);
        };
        using T = jov::PinType;
        in(kEventsIn, T::IN_SIGNAL, "Событие", "Параметры событий от датчиков", 1);
        in(kFaultsIn, T::IN_SIGNAL, "Неисправн.", "Параметры неисправности датчиков", 1);
        in(kStationarityIn, T::IN_SIGNAL, "Стационарн.", "Параметры стационарности от датчиков", 1);
        in(kStartModeIn, T::IN_SIGNAL, "Старт. режим", "Режим с ухудшенными характеристиками", 1);
        in(kDispatchIn, T::IN_SIGNAL, "СДКУ", "Информация от СДКУ", 0);
        in(kMaskingIn, T::IN_BOOL, "Маскиров.", "Маскирование событий СОУ", 0);
        in(kRestartIn, T::IN_BOOL, "Перезапуск", "Перезапуск всех компонентов", 0);
        out(kEventType, T::OUT_SIGNAL, "Событие", "Тип события", 0);
        out(kLeakTime, T::OUT_DOUBLE, "Время", "Время утечки", 14);
        out(kLeakTimeError, T::OUT_SIGNAL, "dT", "Погрешность времени утечки", 1);
        out(kCoordinate, T::OUT_SIGNAL, "Координата", "Координата утечки", 1);
        out(kCoordinateError, T::OUT_SIGNAL, "dL", "Погрешность координаты утечки", 1);
        out(kIntensity, T::OUT_SIGNAL, "Интенсивн.", "Интенсивность утечки, м^3/час", 1);
        out(kIntensityError, T::OUT_SIGNAL, "dG", "Погрешность интенсивности утечки", 1);
        out(kFaultySensor, T::OUT_STRING, "Н. датчик", "Неисправный датчик", 4);
        out(kFaultCode, T::OUT_SIGNAL, "Неисправн.", "Тип неисправности", 0);
        out(kStationary, T::OUT_BOOL, "Стационарн.", "Стационарность в трубопроводе", 0);
        out(kStartMode, T::OUT_BOOL, "Старт. режим", "Стартовый режим", 0);
        out(kSensorCommand, T::OUT_BOOL, "Перезапуск", "Перезапуск датчиков", 0);
        AddPropertyManagerPin();

        tv::CDJovPath paths;
        if (paths.Create(this, this, kPathControlId))
            config_.SetPath(paths.GetPath(QStringLiteral("DirConfig")) + QStringLiteral("lds.xml"));
        paths.Destroy();
        // Only creates the control; the connection is made by StartRun and dropped by StopRun or
        // OnClose.
        jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    }

    // Only the common properties are exchanged; the host keeps the component's own by their names.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        TraceLine(QStringLiteral("LDS - TopLevel: -------"));
        TraceLine(QStringLiteral("LDS - TopLevel: OnClose"));
        TraceLine(QStringLiteral("LDS - TopLevel: -------"));
        KillTimer(kWatchTimer);
        KillTimer(kResultTimer);
        // StopRun leaves the timers and the mark going, so they end here. The mark has to stop
        // together with its timer, since StartRun sets the timer only when it finds the mark not
        // running.
        resultMark_.Stop();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        if (run)
            StartRun();
        else
            StopRun();
        CJovBasicOle::SetRunMode(run);
    }

    void StartRun() {
        TraceLine(QStringLiteral("LDS - TopLevel: ----------"));
        TraceLine(QStringLiteral("LDS - TopLevel: OnStartAll"));
        TraceLine(QStringLiteral("LDS - TopLevel: ----------"));
        // A failed load ends the start before the sensors are bound, the server connected or a
        // timer set. SetRunMode still passes the run on to the base.
        if (!config_.Load()) {
            // The timing stays as the configuration holds it, so that dispatch windows still have their widths.
            fusion_.NewDataFault(
                {.header = {.sensor = 0, .kind = lds::SensorKind::Any}, .value = lds::kFaultConfiguration}, Now());
            return;
        }
        preliminary_ = TopLevel().minDuration;
        // The first entry of table A gives the decision time; an empty table gives 300 s. Testing
        // for empty first is needed, as front() of an empty container is undefined.
        decision_ = config_.tableA.entries.empty() ? 300.0 : config_.tableA.entries.front().time;
        fusion_.BindSensors();
        StartDecision();
        server_.Connect();
        SetTimer(kWatchTimer, kTimerTick);
        // After a stop and a second start the mark is still running, so it keeps its rhythm and
        // the timer is not set twice.
        if (!resultMark_.Running()) {
            resultMark_.Start(Now(), TopLevel().timerResultSlow);
            SetTimer(kResultTimer, kTimerTick);
        }
    }

    // The timers go on ticking after this; OnTimer's test of the run flag is what keeps the
    // decision quiet.
    void StopRun() {
        TraceLine(QStringLiteral("LDS - TopLevel: -------"));
        TraceLine(QStringLiteral("LDS - TopLevel: Stop"));
        TraceLine(QStringLiteral("LDS - TopLevel: -------"));
        server_.Disconnect();
    }

    void StartDecision() {
        // Cleared together with eventType_, so that OutputEventType compares the coming decisions
        // with no leak.
        lastEventSent_ = kNoLeak;
        eventType_ = kNoLeak;
        location_ = {};
        fusion_.Restart();
        Trace(Now(), QStringLiteral("Start"));
        // Read after Restart, so the output shows the mode that fusion_ holds once restarted. It
        // is sent at every start, changed or not.
        SendValue(kStartMode, HelpString(), fusion_.LastStartModeOutput() ? 1 : 0, jov::kind::kInteger);
    }

    void RestartAll() {
        StartDecision();
        Trace(Now(), QStringLiteral("Pin_ReStart_Out = 1"));
        SendCommand(kRestart);
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only the dispatch, masking and restart pins are handled here; the record pins come
        // through RefreshDataU. The base gets the arrival in either case, running or not.
        if (RunFlag() && in.pin >= kDispatchIn && in.pin <= kRestartIn) OnControlInput(in);
        CJovBasicOle::RefreshData(in);
    }

    // The command of a dispatch or restart input: an integer, or a float rounded to the nearest one.
    static std::optional<std::int32_t> CommandOf(const tv::Arrival& in) {
        if (in.kind == jov::kind::kInteger) return in.AsInt();
        // Adding a half before floor sends halves upwards: 1.6 gives 2, 2.5 gives 3 and -1.5 gives
        // -1.
        if (in.kind == jov::kind::kFloat) return tv::TruncateToInt32OrZero(std::floor(in.AsFloat() + 0.5));
        return std::nullopt;
    }

    void OnControlInput(const tv::Arrival& in) {
        const double now = Now();
        if (in.pin == kMaskingIn) {
            // Only 1 masks; any other number lifts the mask. The input is handled before
            // CommandOf, so its kind is not tested.
            masking_ = in.AsInt() == 1;
            Trace(now, QStringLiteral("Pin_MaskingEvents = %1").arg(masking_ ? 1 : 0));
            return;
        }
        const std::optional<std::int32_t> command = CommandOf(in);
        if (!command) return;
        if (in.pin == kDispatchIn) {
            // Zero is the input at rest: it opens no window and sends nothing.
            if (*command == 0) return;
            // Every other command opens a window in fusion_, but only pump start and pump stop are
            // also passed to the sensors.
            fusion_.AddCommandWindow(*command, now);
            Trace(now, QStringLiteral("Pin_SRMC = %1").arg(*command));
            if (*command == lds::kPumpStart) {
                Trace(now, QStringLiteral("Send all command PumpStart"));
                SendCommand(kPumpStarted);
            } else if (*command == lds::kPumpStop) {
                Trace(now, QStringLiteral("Send all command PumpStop"));
                SendCommand(kPumpStopped);
            }
            return;
        }
        // Only the low 16 bits count, so 65537 is taken as 1.
        const auto request = static_cast<std::int16_t>(*command);
        Trace(now, QStringLiteral("Pin_ReStart_Inp, param = %1").arg(request));
        // These two are handed to the sensors as they came, and the top level's own decision is
        // not reset by them.
        if (request == kRestart || request == kNewThresholds) SendCommand(request);
        // The full restart resets the decision here as well, and the sensors receive two words in
        // order: 1 from RestartAll, then 4. Other requests only leave a trace.
        if (request == kRestartAll) {
            RestartAll();
            SendCommand(kRestartAll);
        }
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (RunFlag() && in.value != nullptr) OnRecord(in.pin, *in.value);
        CJovBasicOle::RefreshDataU(in);
    }

    // A record that is no record, or too short for its kind, is passed over.
    void OnRecord(std::int32_t pin, const tv::TypedValue& value) {
        if (pin == kEventsIn) {
            // The mask goes along with the event, so fusion_ knows of it when it takes the record
            // in; the output methods test it again on their own.
            if (const std::optional<lds::EventRecord> event = lds::ReadEvent(value))
                fusion_.OnEventRecord(*event, Now(), masking_);
            return;
        }
        // The three remaining record pins share one layout, so a single ReadValue serves them and
        // the pin alone picks the receiver.
        if (pin < kFaultsIn || pin > kStartModeIn) return;
        const std::optional<lds::ValueRecord> record = lds::ReadValue(value);
        if (!record) return;
        if (pin == kFaultsIn) fusion_.NewDataFault(*record, Now());
        if (pin == kStationarityIn) fusion_.NewDataStationary(*record, Now());
        if (pin == kStartModeIn) fusion_.NewDataBadParam(*record, Now());
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kWatchTimer) {
            if (server_.HasWindow()) server_.KeepChannelInUse(0);
        } else if (id == kResultTimer) {
            // A stopped project decides nothing from what it held when it stopped.
            if (resultMark_.Check(Now()) && RunFlag()) OnResultTimer();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    // The decision: a hydrophone event that has gone on longer than the preliminary time makes the leak suspected,
    // one longer than the decision time has it located and confirmed.
    void OnResultTimer() {
        const double now = Now();
        Trace(now, QStringLiteral("OnTimer_Result"));
        // Old events go before the loop, so that they take no part in this decision.
        fusion_.DeleteOldEvents(now);
        bool suspected = false, decided = false;
        // Taken by reference, because the loop changes the type of the event within fusion_
        // itself.
        for (lds::SensorState& s : fusion_.States()) {
            if (s.hydrophone.status != lds::EventStatus::Continues || s.eventType != lds::kHydrophoneEvent) continue;
            const double duration = now - s.hydrophone.start;
            if (duration > preliminary_) {
                s.eventType = lds::kLongEvent;
                suspected = true;
            }
            // Tested apart from the preliminary time, so it holds even if the decision time is set
            // the shorter of the two. With 60 and 300 s, an event of 100 s only raises suspicion;
            // one of 350 s sets both flags, and the decided branch wins.
            if (duration > decision_) decided = true;
        }
        if (!suspected && !decided) {
            // Check has already set the coming mark with the former period, so a change between
            // slow and fast is felt one mark later.
            resultMark_.SetPeriod(TopLevel().timerResultSlow);
            eventType_ = kNoLeak;
            OutputEventType();
            return;
        }
        resultMark_.SetPeriod(TopLevel().timerResultFast);
        if (!decided) {
            eventType_ = kLeakSuspected;
            OutputEventType();
            return;
        }
        Trace(now, QStringLiteral("CalcResult"));
        // Fills location_ for OutputLeak. When no location can be found the outcome is no leak,
        // not a suspected one.
        if (lds::CalcResult(fusion_.States(), config_.line, location_)) {
            eventType_ = kLeakConfirmed;
            OutputLeak();
        } else {
            eventType_ = kNoLeak;
            OutputEventType();
        }
        Trace(now, QStringLiteral("OnTimer_Result: Send NewThresholds for all"));
        // Sent whether or not the leak was located: every pass that reached the decision time ends
        // with new thresholds and cleared events.
        SendCommand(kNewThresholds);
        // Has to come after CalcResult, which works from the states held by fusion_.
        fusion_.ClearEvents();
    }

    void OutputEventType() {
        // Only changes are sent. While masked, lastEventSent_ stays as it was, so the first
        // decision after the mask is lifted sends its type if it differs from the last one really
        // sent.
        if (masking_ || eventType_ == lastEventSent_) return;
        lastEventSent_ = eventType_;
        Trace(Now(), QStringLiteral("Pin_Event_Type = %1").arg(eventType_));
        SendValue(kEventType, HelpString(), static_cast<float>(eventType_));
    }

    void OutputLeak() {
        // The type goes out ahead of the time, coordinate and intensity. If the last type sent was
        // already a confirmed leak it is not repeated, but the new values still follow.
        OutputEventType();
        if (masking_) return;
        const double date = ServerTimeToDate(location_.time);
        Trace(Now(), QStringLiteral("PinOut Tx = %1, Lx = %2, Gx = %3")
                         .arg(jov::detectors::FormatDateTime(date, 0.001), tv::FormatFixed(location_.coordinate),
                              tv::FormatFixed(location_.intensity)));
        // The 14 is the kind that OnCreate declared for this pin; the two have to agree.
        SendDouble(kLeakTime, HelpString(), 14, date);
        SendValue(kCoordinate, HelpString(), location_.coordinate);
        SendValue(kIntensity, HelpString(), location_.intensity);
    }

    // A server time as a local OLE date: the server's start, in whole seconds, plus the seconds since it.
    double ServerTimeToDate(double seconds) {
        const double start = server_.GetServerStartTime();
        double base = 0;
        // With a negative or non-finite start the base stays 0, and the result is just the
        // server's seconds turned into days.
        if (start >= 0 && std::isfinite(start)) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(start)).toLocalTime();
            // Whole days since the OLE zero day plus the part of the day gone by. A start at 06:00
            // local on day 45292 gives 45292.25, and a leak 43200 s later gives 45292.75, which is
            // 18:00.
            base = static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
                   local.time().msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
        }
        return base + seconds / kSecondsPerDay;
    }

    // Event durations, the result mark and command windows are compared on this one clock, in
    // seconds; a time from the computer's own clock must not be mixed in.
    double Now() { return server_.GetServerTime(); }

    void TraceLine(const QString& line) const {
        if (debugMode_) tv::DebugOutput(line);
    }

    // FusionOutputs: the line-wide outputs and the trace.
    void SendFaultySensor(const QString& channel) override {
        tv::TypedValue text = tv::TypedValue::FromText(channel, jov::kind::kText);
        text.SetDouble(-1.0);
        SendTypedValue(kFaultySensor, HelpString(), &text);
    }
    void SendFaultCode(std::int32_t code) override { SendValue(kFaultCode, HelpString(), static_cast<float>(code)); }
    void SendStationary(bool on) override { SendValue(kStationary, HelpString(), on ? 1 : 0, jov::kind::kInteger); }
    void SendStartMode(bool degraded) override {
        SendValue(kStartMode, HelpString(), degraded ? 1 : 0, jov::kind::kInteger);
    }
    void SendCommand(std::int32_t word) override { SendValue(kSensorCommand, HelpString(), word, jov::kind::kInteger); }
    // Lets fusion_ ask whether a trace is wanted before it puts the text together.
    bool Tracing() const override { return debugMode_; }
    void Trace(double now, const QString& text) override {
        TraceLine(QStringLiteral("LDS - TopLevel: time = %1: %2").arg(tv::FormatFixed(now, 1), text));
    }

    bool activate_ = false;
    bool masking_ = false;
    bool debugMode_ = false;
    double preliminary_ = 0;
    // Both limits are in seconds and apart from the configuration, so the properties can change
    // them without touching minDuration or table A.
    double decision_ = 0;
    std::int32_t eventType_ = kNoLeak;
    // Differs from eventType_ while events are masked: one is the latest decision, the other what
    // the output last showed.
    std::int32_t lastEventSent_ = kNoLeak;
    lds::LeakLocation location_;
    lds::LdsConfig config_;
    // Built from config_, so it has to stay declared after it: members are constructed in the
    // order of declaration.
    lds::EventFusion fusion_{config_, *this};
    ServerPacedMark resultMark_;
    tv::CDOstrel server_;
};

// The ProgID and the class identifier are what COM clients create the component by, so neither may
// change once projects use them.
JOV_COMPONENT(CJovLdsTopLevelCtrl, {.progId = "JOV.LdsTopLevel.1",
                                    .name = "СОУ-верхний уровень",
                                    .group = jov::Group::Detector,
                                    .icon = "⚲",
                                    .help = "Верхний уровень системы обнаружения утечек: объединяет события датчиков "
                                            "линии, принимает решение об утечке, определяет её координату и время",
                                    .classId = "{2C963D89-B530-4FDA-97B4-C59CC92DF37C}"})
