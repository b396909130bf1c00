// The runtime that every sensor of a line's leak detection shares: the common properties, the server control and
// the path control, the reader and its handshake, the server's events and the channel's comings and goings, and the
// records of faults and start mode sent to the top level. A sensor adds its detection, its own properties and pins,
// and what it makes of a block.
#pragma once

#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/detectors/common/lds_config.h"
#include "components/detectors/common/lds_records.h"
#include "components/detectors/common/reader_worker.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace jov::detectors {

enum LdsTimer : std::uint32_t {
    kKeepTimer = 1,     // keeps the channel in use while running
    kModifyTimer = 2,   // follows the channel once the server's list has settled
    kRealignTimer = 3,  // aligns the blocks to the server's time a little after it jumped
};

// What the detection posts from the reader's thread (wParam 0, lParam the value).
enum LdsSensorMessage : tv::Message {
    kStartModeChanged = 1533,  // lParam: the start mode to report
    kStationarityChanged = 1534,
    kFaultFound = 1535,
};

// The events of the server control.
enum LdsServerEvent : tv::DispId {
    kListChanged = 1,
    kAcquisitionStopped = 2,
    kAcquisitionStarted = 3,
    kTimeRestarted = 4
};

// The channel types that a sensor reports as back again and as lost.
constexpr bool UsableChannelType(std::int32_t type) {
    return type == 0 || type == 3;
}
constexpr bool UnusableChannelType(std::int32_t type) {
    return type == 4 || type == 5 || type == 7 || type == -3;
}

class LdsSensor : public CJovBasicOle {
public:
    // What sets one sensor apart from the others in the shared runtime.
    struct Traits {
        const char* caption;  // the numbered caption's base
        lds::SensorKind kind;
        lds::RecordType eventType;
        const char* traceTag;   // "LDS - <tag> = <sensor>: ..."
        char16_t oddSeparator;  // what a few trace lines put after the time
        bool runNeedsServer;    // a run without the server control's window does nothing
        tv::DispId startModePin;
        tv::DispId channelPin;  // the channel input, after the property-manager pin
    };

    explicit LdsSensor(const Traits& traits);

    // AboutBox and the properties 1 to 4; the sensor's own follow.
    template <class C>
    static void DescribeCommon(tv::Members<C>& m, const char* sensorIdText) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Activate", "Включение обнаружения", &LdsSensor::GetActivate, &LdsSensor::SetActivate);
        m.Property(2, "XmlFileName", "Файл конфигурации СОУ (lds.xml)", &LdsSensor::GetXmlFileName,
                   &LdsSensor::SetXmlFileName);
        m.Property(3, "SensorID", sensorIdText, &LdsSensor::GetSensorId, &LdsSensor::SetSensorId);
        m.Property(4, "DebugMode", "Отладочный вывод", &LdsSensor::GetDebugMode, &LdsSensor::SetDebugMode);
    }

    tv::VBool GetActivate() const { return tv::VBool(active_); }
    void SetActivate(tv::VBool value);
    QString GetXmlFileName() const { return config_.Path(); }
    void SetXmlFileName(QString path);
    std::int32_t GetSensorId() const { return sensorId_; }
    void SetSensorId(std::int32_t id);
    tv::VBool GetDebugMode() const { return tv::VBool(debug_.load()); }
    void SetDebugMode(tv::VBool value);

protected:
    enum CommonPin { kOnOff = 1, kRestart, kEvent, kFault };

    // What the sensor itself does.
    virtual void AddPins() = 0;
    // Unbinds the detection from the configuration that a run is about to reload; the reader is held.
    virtual void UnbindConfig() = 0;
    virtual void ColdStart() = 0;
    // The detection starts learning again: `fromCold` after a cold start, otherwise after a stop or a restart.
    virtual void RestartDetection(bool fromCold) = 0;
    // After a stop, with the reader asked to pause and the detection restarted.
    virtual void AfterStop() {}
    // The next block ends after the channel's newest sample. Only while the reader is held or not reading.
    virtual void AlignToServer() = 0;
    virtual std::int32_t OnBlock(const BlockCall& call) = 0;
    virtual void OnBlockResult() = 0;
    virtual void OnChannelsSettled() = 0;
    virtual void OnCommand(std::int32_t word) = 0;
    // Whether a channel given on the channel input may be taken now.
    virtual bool TakesChannelInput() const = 0;
    // The header of a record of the sensor's own besides the event, fault and start-mode ones, if it has one: it
    // follows the sensor and the line as theirs do.
    virtual lds::RecordHeader* OwnHeader() { return nullptr; }

    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void OnClose() override;
    void SetRunMode(bool run) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void RefreshData(const tv::Arrival& in) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;
    void OnTimer(std::uint32_t id) override;

    // A reader that has ended (its channel was lost) is replaced: it would never read again.
    void MakeWorker();
    // Back to learning, after a stop, a restart command or (with `fromCold`) a cold start, which also starts the
    // reader. The reader has left the block routine before the detection changes.
    void HotStart(bool fromCold);
    void StopWorker();

    // The reader waits outside its block routine from Hold until Release. Release lets it go unless a posted
    // result still waits for its handler or a channel refresh is pending: those let it go in their turn.
    void Hold() {
        if (worker_ != nullptr) worker_->Hold();
    }
    void Release() {
        if (worker_ != nullptr && !worker_->ResultPending() && !modifyPending_) worker_->SetConsumed();
    }
    // A change of what the block routine uses, made while the reader waits outside it.
    template <class F>
    void Change(F&& change) {
        Hold();
        change();
        Release();
    }

    // The event record back to nothing found, its sign and header kept.
    void ClearEvent() { event_ = lds::EventRecord{.header = event_.header, .sign = event_.sign}; }
    void RefreshHeaders();
    // Every fault report is sent, a repeated one too; the start mode only when it changes.
    void ReportFault(std::int32_t value);
    void ReportStartMode(std::int32_t value);
    void SendRecord(tv::DispId pin, lds::ValueRecord& record, std::int32_t value, const char* traceName);

    double Now() { return server_.GetServerTime(); }
    QString TraceText(double time, const QString& text, char16_t separator = u':') const;
    // At the server's time, which is asked only when the line is written.
    void Trace(const QString& text, char16_t separator = u':');
    void Trace(double time, const QString& text, char16_t separator = u':') const;
    char16_t OddSeparator() const { return traits_.oddSeparator; }

    bool active_ = false;
    std::atomic<bool> debug_{false};
    std::int32_t sensorId_ = 1;
    std::int32_t chosenChannel_ = -1;  // a channel number given on the channel input; -1 = by the configuration
    bool channelAvailable_ = false;
    bool modifyPending_ = false;
    bool pausedByServer_ = false;    // the reader was paused for a device that stopped delivering
    bool resumeAfterAlign_ = false;  // the device delivers again: go on after the next alignment
    tv::WindowHandle own_ = 0;       // the window, for the reader's thread
    lds::EventRecord event_;
    lds::ValueRecord fault_;
    lds::ValueRecord startMode_;
    lds::LdsConfig config_;
    tv::CDOstrel server_;
    // Last: a sensor's destructor resets it first, so that it is joined before anything its routine touches.
    std::unique_ptr<CThreadOstrelmultiSelf> worker_;

private:
    void StartRun();
    void OnModifyOstrel();
    // The server's time jumped: the blocks follow it. A reader that the device's pause stopped reads on once the
    // device delivers again.
    void OnTimeJumped();
    // The reader ended because its channel went; a list change may not have told of it.
    void OnChannelGone();
    void KillTimers();

    Traits traits_;
};

}  // namespace jov::detectors
