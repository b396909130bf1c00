// The autonomous recorder: from pins the project sets the recorder's clock from the computer's, writes lines into a
// log file on the recorder, reads it back, deletes it, lists the recorder's files, and reads and sets the GPS delay,
// the recording duration and the start time of its configuration record. While the project runs and the clock has
// been set, it shows the recorder's own time.
#include "base/component.h"
#include "components/devices/JOVRegistrator/recorder_storage.h"
#include "components/devices/common/device_menu.h"
#include "components/devices/common/driver_access.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"
#include "platform/window/clock.h"

#include <memory>

namespace adc = tv::adc;
namespace recorder = jov::devices::recorder;

class CJOVRegistratorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVRegistratorCtrl>& m) {
        using C = CJOVRegistratorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "LogFileName", "Имя лог-файла на регистраторе", &C::GetLogFileName, &C::SetLogFileName);
        m.Property(2, "CompFileName", "Имя копии лог-файла на компьютере", &C::GetCompFileName, &C::SetCompFileName);
        m.Method(3, "AllowUpdateTime", "Разрешить чтение часов регистратора", &C::AllowUpdateTime);
    }

    CJOVRegistratorCtrl() { EnableConnectToServer(); }

    QString GetLogFileName() const { return logFileName_; }
    void SetLogFileName(QString name) {
        logFileName_ = std::move(name);
        SetModifiedFlag();
    }
    QString GetCompFileName() const { return compFileName_; }
    void SetCompFileName(QString name) {
        compFileName_ = std::move(name);
        SetModifiedFlag();
    }
    void AllowUpdateTime(tv::VBool allow) { synchronised_ = static_cast<bool>(allow); }

private:
    enum Pin {
        kSync = 1,
        kLogText,
        kWriteLog,
        kReadLog,
        kLogData,
        kDelete,
        kList,
        kListing,
        kGpsDelay,
        kGet,
        kGpsDelayOut,
        kDurationOut,
        kDuration,
        kStart,
        kStartOut,
        kTime
    };
    static constexpr std::uint32_t kVersion = 0x30007;
    static constexpr std::uint32_t kClockTimer = 1, kListingTimer = 2;
    static constexpr int kLastMenuCommand = 1060;
    static constexpr std::uint16_t kClockRead = 264, kClockSet = 265;

    bool Has(std::uint32_t version) const { return LoadedVersion() >= version && DefaultVersion() >= version; }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Автономный регистратор"));
        using jov::PinType;
        namespace kind = jov::kind;
        auto in = [&](std::uint32_t version, std::int32_t pin, PinType type, std::int32_t k, const char* name,
                      const char* text, int row) {
            if (Has(version)) AddPin(jov::Input(pin, type, name, text).At(row / 11.0f).Kind(k).Flags(true, false));
        };
        auto out = [&](std::uint32_t version, std::int32_t pin, PinType type, std::int32_t k, const char* name,
                       const char* text, int row) {
            if (Has(version)) AddPin(jov::Output(pin, type, name, text).At(row / 7.0f).Kind(k));
        };
        in(0, kSync, PinType::IN_BOOL, kind::kInteger, "Синхро", "Синхронизовать часы регистратора с часами компьютера",
           1);
        in(0, kLogText, PinType::IN_STRING, kind::kText, "Запись", "Текст для записи в лог-файл", 2);
        in(0, kWriteLog, PinType::IN_BOOL, kind::kInteger, "Записать", "Команда на запись в лог-файл", 3);
        in(0, kReadLog, PinType::IN_BOOL, kind::kInteger, "Читать",
           "Команда на чтение файла с носителя автономного регистратора", 4);
        out(0, kLogData, PinType::OUT_STRING, kind::kText, "Данные", "Данные лог-файла", 1);
        in(0x30001, kDelete, PinType::IN_BOOL, kind::kInteger, "Удалить", "Удалить файл с регистратора", 5);
        in(0x30002, kList, PinType::IN_BOOL, kind::kInteger, "Список", "Получить список файлов с регистратора", 6);
        out(0x30002, kListing, PinType::OUT_STRING, kind::kText, "Список", "Список файлов регистратора", 2);
        in(0x30004, kGpsDelay, PinType::IN_SIGNAL, kind::kFloat, "GPS", "Установить задержку на включение GPS (с)", 7);
        in(0x30004, kDuration, PinType::IN_SIGNAL, kind::kFloat, "Длит.", "Установить длительность регистрации", 8);
        in(0x30005, kStart, PinType::IN_STRING, kind::kText, "Начало", "Установить время начала регистрации", 9);
        in(0x30004, kGet, PinType::IN_BOOL, kind::kInteger, "Получить", "Получить значение переменных", 10);
        out(0x30004, kGpsDelayOut, PinType::OUT_SIGNAL, kind::kFloat, "GPS", "Значение задержки на включение GPS", 3);
        out(0x30004, kDurationOut, PinType::OUT_SIGNAL, kind::kFloat, "Длит.", "Длительность регистрации", 4);
        out(0x30005, kStartOut, PinType::OUT_STRING, kind::kText, "Начало", "Время начала регистрации", 5);
        out(0x30007, kTime, PinType::OUT_STRING, kind::kText, "Время", "Внутреннее время регистратора", 6);
        AddPropertyManagerPin();
        list_ = jov::devices::FillDeviceList(current_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        if (Has(0x10000)) {
            px.Exchange(QStringLiteral("Текущее устройство"), current_, 0);
            px.Exchange(QStringLiteral("Имя лог-файла"), logFileName_, QStringLiteral("LOG.log"));
        }
        if (Has(0x30006)) px.Exchange(QStringLiteral("Имя файла на компьютере"), compFileName_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run)
            SetTimer(kClockTimer, 2000);
        else
            KillTimer(kClockTimer);
        list_ = jov::devices::FillDeviceList(current_);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kClockTimer) ReadRecorderClock();
        if (id == kListingTimer) FinishListing();
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            list_ = jov::devices::FillDeviceList(current_);
            const int chosen = jov::devices::ShowDeviceMenu(Handle(), list_, current_);
            if (chosen >= jov::devices::kFirstDeviceCommand && chosen <= kLastMenuCommand) {
                current_ = chosen - jov::devices::kFirstDeviceCommand;
                SetModifiedFlag();
            }
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnClose() override {
        KillTimer(kClockTimer);
        KillTimer(kListingTimer);
        listing_.reset();
        CJovBasicOle::OnClose();
    }

    const jov::devices::JovDevice* Current() const {
        return current_ >= 0 && current_ < static_cast<std::int32_t>(list_.size())
                   ? &list_[static_cast<std::size_t>(current_)]
                   : nullptr;
    }
    std::optional<recorder::RecorderStorage> Storage() const {
        const jov::devices::JovDevice* d = Current();
        if (d == nullptr) return std::nullopt;
        return recorder::RecorderStorage(d->type, d->number);
    }

    void SendText(std::int32_t pin, const QString& text) {
        const tv::TypedValue value = tv::TypedValue::FromText(text);
        SendTypedValue(pin, HelpString(), &value);
    }

    void RefreshData(const tv::Arrival& in) override {
        const bool set = in.bits != 0;
        auto storage = Storage();
        if (storage) {
            FinishListing();
            switch (in.pin) {
                case kSync:
                    if (set) SyncRecorderClock();
                    break;
                case kWriteLog:
                    if (set) AppendRecorderLog(*storage);
                    break;
                case kReadLog:
                    if (set) SendText(kLogData, ShowRecorderLog(*storage));
                    break;
                case kDelete:
                    if (set && !storage->DeleteFile(logFileName_))
                        ReportFailure(QStringLiteral("лог-файл \"%1\" не удалён: регистратор не принял команду")
                                          .arg(logFileName_));
                    break;
                case kList:
                    if (set) RequestListing(*storage);
                    break;
                // The value is echoed only when the recorder took it.
                case kGpsDelay:
                    if (SetField(*storage, [&](recorder::RecorderConfig& c) {
                            c.SetGpsDelay(tv::TruncateToInt32(in.AsFloat()));
                        }))
                        SendValue(kGpsDelayOut, HelpString(), in.AsFloat());
                    break;
                case kDuration:
                    if (SetField(*storage, [&](recorder::RecorderConfig& c) {
                            c.SetDuration(tv::TruncateToInt32(in.AsFloat()));
                        }))
                        SendValue(kDurationOut, HelpString(), in.AsFloat());
                    break;
                case kGet: {
                    if (!set) break;
                    const std::optional<recorder::RecorderConfig> config = storage->ReadConfig();
                    SendValue(kGpsDelayOut, HelpString(), config ? static_cast<float>(config->GpsDelay()) : 0.0f);
                    SendValue(kDurationOut, HelpString(), config ? static_cast<float>(config->Duration()) : 0.0f);
                    SendText(kStartOut, config ? recorder::FormatLocalTime(config->Start()) : QString());
                    break;
                }
                default:
                    break;
            }
        } else if (in.pin == kSync && set) {
            synchronised_ = false;
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        const QString* text = in.value != nullptr ? in.value->Text() : nullptr;
        if (in.pin == kLogText && text != nullptr) logText_ = *text;
        // With no device the pin does nothing, its echo included.
        if (in.pin == kStart && text != nullptr) {
            if (auto storage = Storage()) {
                FinishListing();
                if (const std::optional<QDateTime> start = recorder::ParseRecorderTime(*text))
                    SetField(*storage, [&](recorder::RecorderConfig& c) { c.SetStart(start->toSecsSinceEpoch()); });
                SendText(kStartOut, QString());
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // Nothing is written unless the whole record was read.
    template <class Change>
    bool SetField(recorder::RecorderStorage& storage, Change change) {
        std::optional<recorder::RecorderConfig> config = storage.ReadConfig();
        if (!config) return false;
        change(*config);
        if (storage.WriteConfig(*config)) return true;
        ReportFailure(QStringLiteral("конфигурация \"%1\" не записана на регистратор").arg(recorder::kConfigName));
        return false;
    }

    // The line goes after the log's earlier lines; a log that the recorder refused to give (it has none) starts anew,
    // and one whose reading broke off is left alone.
    void AppendRecorderLog(recorder::RecorderStorage& storage) {
        recorder::ReadResult log = storage.ReadFile(logFileName_);
        if (log.result == recorder::Transfer::Broken) return;
        if (log.result == recorder::Transfer::Done) KeepComputerCopy(log.bytes);
        QByteArray lines = log.result == recorder::Transfer::Done ? log.bytes : QByteArray();
        lines += tv::EncodeCp1251(logText_) + "\r\n";
        // The recorder is driven in this order, the old log deleted before the new one is written: a rewrite that
        // then fails has lost the earlier lines on the recorder, which the failure says, naming the computer's copy
        // of them when there is one.
        const bool deleted = storage.DeleteFile(logFileName_);
        if (storage.WriteFile(logFileName_, lines) == recorder::Transfer::Done) return;
        QString text = QStringLiteral("лог-файл \"%1\" не записан на регистратор").arg(logFileName_);
        if (deleted && log.result == recorder::Transfer::Done && !log.bytes.isEmpty())
            text +=
                compFileName_.isEmpty()
                    ? QStringLiteral(", его прежние строки на регистраторе потеряны")
                    : QStringLiteral(", его прежние строки есть только в \"%1\"").arg(tv::MakeFullPath(compFileName_));
        ReportFailure(text);
    }

    QString ShowRecorderLog(recorder::RecorderStorage& storage) {
        const recorder::ReadResult log = storage.ReadFile(logFileName_);
        if (log.result != recorder::Transfer::Done) return {};
        KeepComputerCopy(log.bytes);
        return tv::DecodeCp1251(log.bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // The listing comes a moment after its request, on a timer, so that the window's thread never waits for it; the
    // recorder stays reserved meanwhile, as a device that is closed drops its replies. Any other exchange with the
    // recorder meanwhile takes the listing first, so that no reply is taken for another's.
    void RequestListing(recorder::RecorderStorage& storage) {
        const jov::devices::JovDevice* d = Current();
        auto reserved = std::make_unique<jov::devices::ReservedDevice>(d->type, d->number);
        if (!storage.RequestListing()) {
            SendText(kListing, QString());
            return;
        }
        listing_.emplace(AwaitedListing{storage, std::move(reserved)});
        SetTimer(kListingTimer, recorder::kListingWait);
    }
    void FinishListing() {
        if (!listing_) return;
        KillTimer(kListingTimer);
        AwaitedListing awaited = std::move(*listing_);
        listing_.reset();
        SendText(kListing, awaited.storage.ReceiveListing());
    }

    // The log as read is also kept on the computer when a name for it is set.
    void KeepComputerCopy(const QByteArray& bytes) {
        if (compFileName_.isEmpty()) return;
        const QString path = tv::MakeFullPath(compFileName_);
        QString error;
        if (!tv::WriteFileSafely(path, bytes, &error)) ReportFailure(tv::FileNotWrittenText(path, error));
    }

    // One command and its reply on the current device, reserved for it; true when both went through (whether the
    // recorder accepted it is the reply's status).
    bool Exchange(adc::DeviceCommandBlock& block) {
        const jov::devices::JovDevice* d = Current();
        if (d == nullptr) return false;
        jov::devices::ReservedDevice device(d->type, d->number);
        return jov::devices::ExchangeCommand(d->type, d->number, block);
    }

    // The clock counts as set only when the recorder took it.
    void SyncRecorderClock() {
        synchronised_ = false;
        adc::DeviceCommandBlock block(kClockSet);
        recorder::PutClockTime(block, tv::Clock::WallNow().toUTC());
        synchronised_ = Exchange(block) && block.Status() == 0;
    }

    // Every reply that came is shown, as the recorder tells its time whatever its status says; one that names no real
    // date or time is not.
    void ReadRecorderClock() {
        if (!synchronised_ || Current() == nullptr) return;
        FinishListing();
        adc::DeviceCommandBlock block(kClockRead);
        if (!Exchange(block)) return;
        const QDateTime utc = recorder::ClockReplyTime(block);
        if (!utc.isValid()) return;
        SendText(kTime, utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    std::vector<jov::devices::JovDevice> list_;
    struct AwaitedListing {
        recorder::RecorderStorage storage;
        std::unique_ptr<jov::devices::ReservedDevice> reserved;
    };
    std::optional<AwaitedListing> listing_;  // the recorder whose listing is awaited
    std::int32_t current_ = 0;
    bool synchronised_ = false;
    QString logFileName_ = QStringLiteral("LOG.log");
    QString compFileName_;
    QString logText_;
};

JOV_COMPONENT(CJOVRegistratorCtrl, {.progId = "JOV.Registrator.1",
                                    .name = "Автономный регистратор",
                                    .group = jov::Group::Device,
                                    .icon = "⏺",
                                    .help = "Синхронизирует часы автономного регистратора, ведёт лог-файл на его "
                                            "носителе и устанавливает задержку GPS, длительность и начало регистрации"})
