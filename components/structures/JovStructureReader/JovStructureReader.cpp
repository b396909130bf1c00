// Structure reader: plays back the structures of a data file written by the structure writer. In pulse mode a
// switch-on replays the file from where it stands, paced by the index's replay times against the measurement
// server's clock; in change mode every change of the file sends all its structures again. The files are read on a
// work queue of its own; each structure comes back to the GUI thread on its own and is sent once, in file order.
#include "base/component.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/structure_file.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/paths.h"
#include "platform/window/work_queue.h"
#include "suite/clients/ostrel.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>

namespace {

namespace schema = jov::configuration::schema;
using Stream = jov::CStructureFile::Stream;

const QString kPulseText = QStringLiteral("По импульсу");
const QString kChangeText = QStringLiteral("По изменению");

constexpr int kServerControlId = 1001;
constexpr std::uint32_t kReplayTimer = 1;
constexpr std::uint32_t kWatchTimer = 2;
constexpr tv::Clock::Ms kReplayCycle{20};
constexpr tv::Clock::Ms kWatchCycle{1000};
constexpr double kSecondsPerDay = 86400.0;

// The local OLE date of a count of seconds since 1970-01-01.
double LocalDateOf(double seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds)).toLocalTime();
    return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
}

// One read of the index and the data file in pulse mode.
struct IndexedRead {
    int size = 0;  // 0: nothing more to read
    jov::StructureIndexRecord record;
    std::vector<std::uint8_t> bytes;
};

// One pass of change mode: the good structures of the file, in order; none when it did not change.
struct ChangePass {
    std::vector<std::vector<std::uint8_t>> structures;
};

}  // namespace

class CJovStructureReaderCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStructureReaderCtrl>& m) {
        using C = CJovStructureReaderCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Файл данных структур (индекс: то же имя с .idx)", &C::GetFileName, &C::SetFileName);
        m.Property(2, "ReadMode", "Режим чтения: По импульсу; По изменению;", &C::GetReadMode, &C::SetReadMode);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        if (RunFlag() && pulseMode_) {
            reader_.Drain();
            file_.ResetOffset();
            CloseStreams();
            OpenStreams();
        }
        SetModifiedFlag();
    }

    QString GetReadMode() const { return readMode_; }
    void SetReadMode(QString text) {
        if (RunFlag()) return;
        readMode_ = std::move(text);
        ApplyReadMode();
        SetModifiedFlag();
    }

private:
    enum Pin { kOutput = 1, kSwitch };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Структурное чтение"));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_STRUCTURE, "Данные", "Выходные данные")
                   .Kind(jov::kind::kFloat)
                   .Flags(true, false));
        AddPin(jov::Input(kSwitch, jov::PinType::IN_BOOL, "Вкл/Выкл", "Включить/выключить запись")
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        // The reader only needs the server's clock: without a server pulse mode stays silent, and nothing is logged.
        if (server_.Create(this, this, kServerControlId, {}, false)) server_.Connect();
    }

    void OnClose() override {
        StopReading();
        reader_.Stop();
        CloseStreams();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    // The mode follows the loaded text as it follows the setter's.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Режим чтения"), readMode_, kPulseText);
            ApplyReadMode();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void ApplyReadMode() {
        if (readMode_ == kPulseText) pulseMode_ = true;
        if (readMode_ == kChangeText) pulseMode_ = false;
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            if (pulseMode_) OpenStreams();
            return;
        }
        StopReading();
        reader_.Drain();
        if (pulseMode_) {
            file_.ResetOffset();
            CloseStreams();
        }
    }

    void OpenStreams() {
        if (fileName_.isEmpty()) return;
        file_.OpenForRead(Stream::kData, fileName_);
        file_.OpenForRead(Stream::kIndex, file_.MakeIndexName(fileName_));
    }

    void CloseStreams() {
        file_.Close(Stream::kData);
        file_.Close(Stream::kIndex);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag() && in.pin == kSwitch) {
            if (in.AsInt() != 1)
                StopReading();
            else if (!reading_)
                StartReading();
        }
        CJovBasicOle::RefreshData(in);
    }

    void StartReading() {
        reading_ = true;
        if (pulseMode_) {
            start_ = ServerDate();
            origin_ = current_ = 0.0;
            pending_.reset();
            SetTimer(kReplayTimer, kReplayCycle);
        } else {
            const QString path = tv::NativePath(fileName_);
            reader_.Post([this, path](std::stop_token) { watched_ = LastWrite(path); });
            SetTimer(kWatchTimer, kWatchCycle);
        }
    }

    // A record already read but not yet due is not sent; the next switch-on goes on after it.
    void StopReading() {
        reading_ = false;
        pending_.reset();
        KillTimer(kReplayTimer);
        KillTimer(kWatchTimer);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kReplayTimer) {
            ReplayCycle();
        } else if (id == kWatchTimer) {
            WatchCycle();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    // The server's time as a local date: its start time's date and the seconds since it.
    double ServerDate() {
        const double start = server_.GetServerStartTime();
        return (start >= 0 ? LocalDateOf(start) : 0.0) + server_.GetServerTime() / kSecondsPerDay;
    }

    // Pulse mode: one record is read ahead and sent once its replay time has come.
    void ReplayCycle() {
        if (!reading_) return;
        if (pending_) {
            SendIfDue();
        } else if (!readInFlight_) {
            readInFlight_ = true;
            reader_.Post(
                Handle(),
                [this](std::stop_token) {
                    IndexedRead read;
                    read.size = file_.ReadIndexed(read.record, read.bytes);
                    return read;
                },
                [this](IndexedRead read) { OnRecordRead(std::move(read)); });
        }
    }

    void OnRecordRead(IndexedRead read) {
        readInFlight_ = false;
        if (!reading_) return;
        if (read.size == 0) {
            StopReading();
            return;
        }
        current_ = read.record.replayTime;
        if (origin_ == 0.0) origin_ = current_;
        pending_ = std::move(read.bytes);
        SendIfDue();
    }

    void SendIfDue() {
        if (ServerDate() - start_ <= current_ - origin_) return;
        std::vector<std::uint8_t> bytes = std::move(*pending_);
        pending_.reset();
        if (!Send(bytes)) StopReading();
    }

    // Change mode: a pass whenever the file's last-write time is not the one seen before.
    void WatchCycle() {
        if (!reading_ || reader_.Busy()) return;
        const QString path = tv::NativePath(fileName_), name = fileName_;
        reader_.Post(
            Handle(), [this, path, name](std::stop_token stop) { return ChangeWatchPass(path, name, stop); },
            [this](ChangePass pass) {
                if (!reading_ || pulseMode_) return;
                for (const std::vector<std::uint8_t>& s : pass.structures)
                    if (!Send(s)) break;
            });
    }

    static std::optional<QDateTime> LastWrite(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists()) return std::nullopt;
        return info.lastModified();
    }

    // On the queue: reads the whole file when it changed, up to the first structure that is missing or damaged.
    ChangePass ChangeWatchPass(const QString& path, const QString& name, std::stop_token stop) {
        ChangePass pass;
        const std::optional<QDateTime> now = LastWrite(path);
        if (!now || now == watched_) return pass;
        if (!name.isEmpty()) {
            file_.OpenForRead(Stream::kData, name);
            file_.OpenForRead(Stream::kIndex, file_.MakeIndexName(name));
        }
        std::vector<std::uint8_t> bytes;
        while (!stop.stop_requested()) {
            const int size = file_.ReadStructure(Stream::kData, bytes);
            if (size < static_cast<int>(jov::kMinReadableSize) || static_cast<std::size_t>(size) != bytes.size() ||
                !schema::IsStructureValid(bytes))
                break;
            pass.structures.push_back(bytes);
        }
        file_.ResetOffset();
        CloseStreams();
        watched_ = now;
        return pass;
    }

    // Sends a copy of a structure; false when it is no whole structure.
    bool Send(std::span<const std::uint8_t> structure) {
        if (!schema::IsStructureValid(structure)) return false;
        const std::uint32_t size = jov::ReadU32(structure, jov::kSizeOffset);
        tv::Block copy(size);
        try {
            schema::OpenStructure(copy.Bytes(), jov::ReadU32(structure, jov::kTypeOffset), size);
            schema::CopyStructure(copy.Bytes(), structure);
            schema::CloseStructure(copy.Bytes());
        } catch (const jov::Exception&) {
            return false;
        }
        tv::TypedValue value;
        value.kind = jov::kind::kStructure;
        value.SetDouble(-1.0);
        value.payload = std::move(copy);
        SendTypedValue(kOutput, HelpString(), &value);
        return true;
    }

    bool reading_ = false;
    bool pulseMode_ = true;
    QString fileName_;
    QString readMode_ = kPulseText;
    jov::CStructureFile file_;
    tv::CDOstrel server_;
    // Pulse mode, on the GUI thread: the replay's start and origin, the due time of the record read ahead.
    double start_ = 0.0, origin_ = 0.0, current_ = 0.0;
    std::optional<std::vector<std::uint8_t>> pending_;
    bool readInFlight_ = false;
    // Change mode, on the queue only: the last-write time that the last pass saw.
    std::optional<QDateTime> watched_;
    tv::WorkQueue reader_;  // last: its jobs use the file
};

JOV_COMPONENT(CJovStructureReaderCtrl, {.progId = "JOV.StructureReader.1",
                                        .name = "Структурное чтение",
                                        .group = jov::Group::Structure,
                                        .icon = "⤒",
                                        .help = "Воспроизводит структуры из файла данных по импульсу или при его "
                                                "изменении",
                                        .classId = "{CF9938C0-496D-411A-8E72-0F34486FA6CF}"})
