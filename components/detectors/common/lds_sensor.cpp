// The shared runtime of a leak-detection sensor.
#include "components/detectors/common/lds_sensor.h"

#include "components/detectors/common/sensor_server.h"
#include "suite/clients/jov_path.h"

#include "platform/files/debug_output.h"
#include "platform/window/post.h"

#include <utility>

namespace jov::detectors {

namespace {

constexpr int kServerControlId = 1700;
constexpr int kPathControlId = 1701;

constexpr tv::Clock::Ms kKeepPeriod{20};
constexpr tv::Clock::Ms kModifyDelay{500};
constexpr tv::Clock::Ms kRealignDelay{100};

}  // namespace

// The headers get only what the traits fix; the sensor, line and pipe numbers follow in
// RefreshHeaders. The start mode begins at -1, so that the first real mode, 0 or 1, differs from
// it and is sent.
LdsSensor::LdsSensor(const Traits& traits) : traits_(traits) {
    event_.header = {.type = traits.eventType, .kind = traits.kind};
    fault_.header = {.type = lds::RecordType::Fault, .kind = traits.kind};
    startMode_.header = {.type = lds::RecordType::StartMode, .kind = traits.kind};
    startMode_.value = lds::kStartModeUnreported;
}

// Only a change acts. Switching on outside a run also takes the else branch, where StopWorker
// returns at once if there is no reader.
void LdsSensor::SetActivate(tv::VBool value) {
    if (static_cast<bool>(value) != active_) {
        active_ = static_cast<bool>(value);
        if (RunFlag() && active_)
            ColdStart();
        else
            StopWorker();
    }
    SetModifiedFlag();
}

void LdsSensor::SetXmlFileName(QString path) {
    // During a run the given path is dropped; outside one it is stored for the Load at the next
    // run start.
    if (!RunFlag()) config_.SetPath(path);
    SetModifiedFlag();
}

void LdsSensor::SetSensorId(std::int32_t id) {
    // The number travels in one byte of every record.
    if (!RunFlag() && id > 0 && id <= 255) {
        sensorId_ = id;
        // The headers hold copies of the number, so they are renewed with it.
        RefreshHeaders();
    }
    SetModifiedFlag();
}

void LdsSensor::SetDebugMode(tv::VBool value) {
    debug_ = static_cast<bool>(value);
    SetModifiedFlag();
}

void LdsSensor::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(traits_.caption));
    AddPins();
    tv::CDJovPath paths;
    // Without the path control the configuration keeps its default path. The file name is appended
    // directly, so the directory text has to end with its separator.
    if (paths.Create(this, this, kPathControlId))
        config_.SetPath(paths.GetPath(QStringLiteral("DirConfig")) + QStringLiteral("lds.xml"));
    paths.Destroy();
    active_ = true;
    chosenChannel_ = -1;
    own_ = Handle();
    RefreshHeaders();
    jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
}

// Only the common properties are exchanged; the host keeps the component's own by their names.
void LdsSensor::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

// A sensor's close has never run the base's: its peers are not told, and its window stays listed.
void LdsSensor::OnClose() {
    // The timers go first, as their handlers use the reader and the server. The reader was given a
    // pointer to server_, so it goes before the server is destroyed.
    KillTimers();
    worker_.reset();
    server_.Disconnect();
    server_.Destroy();
}

void LdsSensor::KillTimers() {
    KillTimer(kKeepTimer);
    KillTimer(kModifyTimer);
    KillTimer(kRealignTimer);
}

void LdsSensor::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    // With this trait, a sensor whose server has no window neither starts nor stops anything
    // below.
    if (traits_.runNeedsServer && !server_.HasWindow()) return;
    if (run) {
        StartRun();
        return;
    }
    StopWorker();
    server_.Disconnect();
    // This also drops a pending channel change or realignment, which would otherwise come due
    // after the run.
    KillTimers();
}

void LdsSensor::StartRun() {
    // A reader of an earlier run reads nothing while the file may change the sensors it points into.
    Hold();
    UnbindConfig();
    const bool loaded = config_.Load();
    Release();
    // After a failed load the run goes on without connection, keep timer or cold start; the fault
    // record is the only sign of it.
    if (!loaded) {
        ReportFault(lds::kFaultConfiguration);
        return;
    }
    server_.Connect();
    SetTimer(kKeepTimer, kKeepPeriod);
    ColdStart();
}

// The old reader is destroyed before the new one exists. A pending channel change is forgotten
// with it, since the hold it stood for was on the old reader.
void LdsSensor::MakeWorker() {
    worker_.reset();
    modifyPending_ = false;
    auto worker = std::make_unique<CThreadOstrelmultiSelf>();
    worker->Create(QString(), own_, &server_, 1, [this](const BlockCall& call) { return OnBlock(call); });
    worker->SetReadAll(true);
    // Stored only once it is set up, so other methods find either no reader or a complete one.
    worker_ = std::move(worker);
}

// Restarts detection on the existing reader while that is held. With fromCold it also sets the
// reader going and reports the degraded start mode; StopWorker passes false, which resets
// detection and leaves the reader paused.
void LdsSensor::HotStart(bool fromCold) {
    if (worker_ == nullptr) return;
    Trace(QStringLiteral("Start_Hot(%1)").arg(fromCold ? 1 : 0), traits_.oddSeparator);
    worker_->Hold();
    RestartDetection(fromCold);
    modifyPending_ = false;
    if (fromCold) {
        // A cold start overrides a pause made by the server, so a later acquisition start has
        // nothing left to resume.
        pausedByServer_ = false;
        // Resumed also when it has not yet reached the pause that a stop just asked for: that request goes.
        if (!worker_->Ended()) {
            // Aligned before the resume, the order that OnTimeJumped keeps too.
            AlignToServer();
            Trace(QStringLiteral("Thread start"));
            worker_->Resume();
        }
        ReportStartMode(lds::kStartModeDegraded);
    }
    worker_->SetConsumed();
}

// The reader is paused and kept, not destroyed, so worker_ stays set after a stop.
void LdsSensor::StopWorker() {
    if (worker_ == nullptr) return;
    Trace(QStringLiteral("Thread stop"));
    if (!worker_->Ended()) worker_->RequestPause();
    HotStart(false);
    AfterStop();
}

tv::LResult LdsSensor::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    switch (message) {
        case kBlockResult:
            OnBlockResult();
            return 0;
        case kChannelGone:
            OnChannelGone();
            return 0;
        // For this message and kFaultFound, lParam carries the value to report.
        case kStartModeChanged:
            ReportStartMode(static_cast<std::int32_t>(lParam));
            return 0;
        case kFaultFound:
            ReportFault(static_cast<std::int32_t>(lParam));
            return 0;
        default:
            return CJovBasicOle::WindowProc(message, wParam, lParam);
    }
}

void LdsSensor::RefreshData(const tv::Arrival& in) {
    if (RunFlag()) {
        if (in.pin == kOnOff) {
            Trace(QStringLiteral("Pin_OnOff = %1").arg(in.AsInt()));
            SetActivate(tv::VBool(in.AsInt() != 0));
        } else if (in.pin == kRestart && in.kind == jov::kind::kInteger &&
                   lds::AddressedTo(in.AsInt(), traits_.kind, static_cast<std::uint8_t>(sensorId_))) {
            Trace(QStringLiteral("Pin_ReStart = %1").arg(in.AsInt()));
            OnCommand(in.AsInt());
        } else if (in.pin == traits_.channelPin && TakesChannelInput() && worker_ != nullptr && !worker_->IsRunning()) {
            chosenChannel_ = FindChannelById(server_, in.AsInt());
        }
    }
    CJovBasicOle::RefreshData(in);
}

void LdsSensor::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    // Nothing to follow before a cold start has made the reader.
    if (&child == server_.GetControl() && worker_ != nullptr) {
        if (event == kListChanged) OnModifyOstrel();
        if (event == kAcquisitionStopped && !worker_->Ended()) {
            worker_->RequestPause();
            // Marks the pause as the server's, so that OnTimeJumped undoes this one and not a
            // pause from StopWorker.
            pausedByServer_ = true;
        }
        if (event == kAcquisitionStarted || event == kTimeRestarted) {
            // The old value is kept: if a time restart follows an acquisition start within the
            // delay, the resume is still due.
            resumeAfterAlign_ = resumeAfterAlign_ || event == kAcquisitionStarted;
            SetTimer(kRealignTimer, kRealignDelay);
        }
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

// The channel list changed: the reader holds until the channels are followed, half a second after the last change.
void LdsSensor::OnModifyOstrel() {
    if (!RunFlag()) return;
    Trace(QStringLiteral("OnModifyOstrel, SetTimer"), traits_.oddSeparator);
    SetTimer(kModifyTimer, kModifyDelay);
    // Further changes only set the timer again; the reader is held once for the whole burst.
    // OnChildEvent has already checked that there is a reader.
    if (modifyPending_) return;
    modifyPending_ = true;
    worker_->Hold();
}

void LdsSensor::OnTimer(std::uint32_t id) {
    if (RunFlag() && id == kKeepTimer) {
        // Without a reader or slots, channel 0 is named instead.
        if (worker_ == nullptr || worker_->SlotCount() == 0) {
            server_.KeepChannelInUse(0);
        } else {
            for (int i = 0; i < worker_->SlotCount(); ++i)
                server_.KeepChannelInUse(worker_->Slot(i).channel);
        }
    } else if (id == kModifyTimer) {
        // Killed on its first tick, so that one burst of changes is handled once.
        KillTimer(kModifyTimer);
        if (RunFlag() && worker_ != nullptr) OnChannelsSettled();
    } else if (id == kRealignTimer) {
        KillTimer(kRealignTimer);
        if (worker_ != nullptr) OnTimeJumped();
    }
    CJovBasicOle::OnTimer(id);
}

void LdsSensor::OnTimeJumped() {
    Change([this] { AlignToServer(); });
    // The second flag is taken only if the first was set. A mere time restart thus leaves
    // pausedByServer_ standing, and a later acquisition start can still resume the reader.
    const bool resume = std::exchange(resumeAfterAlign_, false) && std::exchange(pausedByServer_, false);
    if (resume && RunFlag() && active_ && !worker_->Ended()) {
        Trace(QStringLiteral("Thread start"));
        worker_->Resume();
    }
}

void LdsSensor::OnChannelGone() {
    // One fault per loss: repeated messages are ignored until channelAvailable_ is set again.
    if (!channelAvailable_) return;
    channelAvailable_ = false;
    ReportFault(lds::kFaultChannelUnusable);
}

// The records' headers: this sensor and the configuration's line and pipe.
void LdsSensor::RefreshHeaders() {
    const auto refresh = [this](lds::RecordHeader& header) {
        header.sensor = static_cast<std::uint8_t>(sensorId_);
        header.kind = traits_.kind;
        header.line = config_.line.id;
        header.pipe = config_.pipeId;
    };
    for (lds::RecordHeader* header : {&event_.header, &fault_.header, &startMode_.header})
        refresh(*header);
    if (lds::RecordHeader* own = OwnHeader()) refresh(*own);
}

// Unlike a start mode, a fault is sent each time, even when its value repeats.
void LdsSensor::ReportFault(std::int32_t value) {
    SendRecord(kFault, fault_, value, "Pin_Fault");
}

void LdsSensor::ReportStartMode(std::int32_t value) {
    if (value == startMode_.value) return;
    SendRecord(traits_.startModePin, startMode_, value, "Pin_BadParam");
}

void LdsSensor::SendRecord(tv::DispId pin, lds::ValueRecord& record, std::int32_t value, const char* traceName) {
    record.value = value;
    // The time is read once, so the record and its trace line name the same moment: the record as
    // a date, the trace in server time.
    const double now = Now();
    record.header.time = ServerTimeToDate(server_, now);
    Trace(now, QStringLiteral("%1 = %2").arg(QLatin1StringView(traceName)).arg(value));
    const tv::TypedValue typed = lds::ToTypedValue(record);
    SendTypedValue(pin, HelpString(), &typed);
}

// "LDS - <tag> = <sensor>: time = <server time>: <text>".
QString LdsSensor::TraceText(double time, const QString& text, char16_t separator) const {
    const QString head = QString::asprintf("LDS - %s = %2d: time = %.1f", traits_.traceTag, sensorId_, time);
    // The text is appended, not passed through the format, so a percent sign in it stays as it is.
    // Sensor 3 at 12.34 gives "=  3: time = 12.3" before the separator.
    return head + QChar(separator) + QLatin1Char(' ') + text;
}

void LdsSensor::Trace(const QString& text, char16_t separator) {
    if (debug_) tv::DebugOutput(TraceText(Now(), text, separator));
}

// Takes the caller's time instead of reading the clock again, as SendRecord needs.
void LdsSensor::Trace(double time, const QString& text, char16_t separator) const {
    if (debug_) tv::DebugOutput(TraceText(time, text, separator));
}

}  // namespace jov::detectors
