// Structure writer: while recording is switched on, queues each valid structure that arrives and writes the queue on
// a work queue of its own, appended to the data file with one index record each, or as the file's only structure in
// overwrite mode. What is queued is written before recording ends, before the file changes and before closing. A data
// file that cannot be written is recorded in the event log; in append mode what it did not take stays queued for the
// next pass, up to the file's bound, and the structures given up are counted in the log.
#include "base/component.h"
#include "components/structures/common/structure_file.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/paths.h"
#include "platform/window/post.h"
#include "platform/window/work_queue.h"

#include <atomic>
#include <mutex>

namespace {

const QString kAppendText = QStringLiteral("Добавлять в конец");
const QString kOverwriteText = QStringLiteral("Перезаписывать");

}  // namespace

class CJovStructureWriterCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStructureWriterCtrl>& m) {
        using C = CJovStructureWriterCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Файл данных структур (индекс: то же имя с .idx)", &C::GetFileName, &C::SetFileName);
        m.Property(2, "WriteMethod", "Режим записи: Добавлять в конец; Перезаписывать;", &C::GetWriteMethod,
                   &C::SetWriteMethod);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        // What was queued for the old file goes to the old file; what that file could not take goes to the new one.
        writer_.Drain();
        RecordUnreportedFailure();
        failing_ = false;
        fileName_ = std::move(name);
        if (RunFlag() && append_) {
            file_.ResetOffset();
            CloseStreams();
            file_.OpenForAppend(fileName_);
        }
        SetModifiedFlag();
    }

    QString GetWriteMethod() const { return writeMethod_; }
    void SetWriteMethod(QString text) {
        if (RunFlag()) return;
        writeMethod_ = std::move(text);
        ApplyWriteMethod();
        SetModifiedFlag();
    }

private:
    enum Pin { kData = 1, kSwitch };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Структурная запись"));
        AddPin(jov::Input(kData, jov::PinType::IN_STRUCTURE, "Данные", "Входные данные")
                   .At(1.0f / 3.0f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Input(kSwitch, jov::PinType::IN_BOOL, "Вкл/Выкл", "Включить/выключить запись")
                   .At(2.0f / 3.0f)
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    void OnClose() override {
        StopRecording();
        writer_.Drain();
        RecordUnreportedFailure();
        if (const std::size_t left = file_.QueueLength(); left > 0)
            ReportFailure(QStringLiteral("Структур не записано: %1 (компонент закрыт): %2")
                              .arg(left)
                              .arg(tv::NativePath(fileName_)));
        CloseStreams();
        CJovBasicOle::OnClose();
    }

    // The mode follows the loaded text as it follows the setter's.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Режим записи"), writeMethod_, kAppendText);
            ApplyWriteMethod();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void ApplyWriteMethod() {
        if (writeMethod_ == kAppendText) append_ = true;
        if (writeMethod_ == kOverwriteText) append_ = false;
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            failing_ = false;
            if (append_) file_.OpenForAppend(fileName_);
            return;
        }
        StopRecording();
        writer_.Drain();
        RecordUnreportedFailure();
        if (append_) {
            file_.ResetOffset();
            CloseStreams();
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag() && in.pin == kSwitch) {
            if (in.AsInt() == 1 && !recording_)
                recording_ = true;
            else
                StopRecording();
        }
        CJovBasicOle::RefreshData(in);
    }

    // The structure is copied during the call: a typed value lives only as long as it.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (recording_ && in.pin == kData && in.value != nullptr && in.value->kind == jov::kind::kStructure) {
            const tv::Block* block = std::get_if<tv::Block>(&in.value->payload);
            if (block != nullptr && jov::configuration::schema::IsStructureValid(block->Bytes()) &&
                file_.Enqueue(block->Bytes()))
                RequestPass();
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // Recording ends with a last pass over what is still queued.
    void StopRecording() {
        if (!recording_) return;
        recording_ = false;
        if (file_.QueueLength() > 0) RequestPass();
    }

    // One pass writes everything queued before it starts, so a structure that arrives while a pass is waiting
    // needs no pass of its own.
    void RequestPass() {
        if (passPending_.exchange(true)) return;
        writer_.Post([this, window = Handle(), append = append_, name = fileName_](std::stop_token) {
            passPending_ = false;
            const jov::CStructureFile::WriteResult written = append ? file_.FlushAppend() : file_.WriteLatest(name);
            if (written.queued) NoteFailure(window, written, name);
        });
    }

    // On the worker. A file that cannot be written fails at every pass: the log hears of it once in a run, and again
    // only after a pass has written. The structures given up meanwhile are counted, and the count is recorded once
    // a pass writes again, or at the end of the run, the change of file or the close. The texts wait here for the
    // window, and are recorded by whichever comes first: the posted task, or a drain on the GUI thread (closing drops
    // what is still posted).
    void NoteFailure(tv::WindowHandle window, const jov::CStructureFile::WriteResult& written, const QString& name) {
        bool post = false;
        {
            const std::lock_guard lock(failureLock_);
            if (written.dropped > 0) {
                dropped_ += written.dropped;
                droppedFrom_ = name;
            }
            if (written.failure.isEmpty()) {
                failing_ = false;
                post = dropped_ > 0;
            } else if (!failing_.exchange(true)) {
                unreported_ = written.failure;
                post = true;
            }
        }
        if (post) tv::PostTask(window, [this] { RecordUnreportedFailure(false); });
    }

    // On the GUI thread; from a pass's task the count of structures given up waits while the file still fails.
    void RecordUnreportedFailure(bool drained = true) {
        QString failure, from;
        std::size_t dropped = 0;
        {
            const std::lock_guard lock(failureLock_);
            failure.swap(unreported_);
            if (drained || !failing_) {
                std::swap(dropped, dropped_);
                from = droppedFrom_;
            }
        }
        if (!failure.isEmpty()) ReportFailure(failure);
        if (dropped > 0)
            ReportFailure(QStringLiteral("Структур не записано: %1 (очередь записи переполнена): %2")
                              .arg(dropped)
                              .arg(tv::NativePath(from)));
    }

    void CloseStreams() {
        file_.Close(jov::CStructureFile::Stream::kData);
        file_.Close(jov::CStructureFile::Stream::kIndex);
    }

    QString fileName_;
    QString writeMethod_ = kAppendText;
    bool recording_ = false;
    bool append_ = true;
    jov::CStructureFile file_;
    std::atomic<bool> passPending_ = false;
    std::atomic<bool> failing_ = false;  // the last pass did not write everything it had
    std::mutex failureLock_;
    QString unreported_;
    std::size_t dropped_ = 0;  // structures given up and not yet recorded, the last of them queued for droppedFrom_
    QString droppedFrom_;
    tv::WorkQueue writer_;  // last: its jobs use the file
};

JOV_COMPONENT(CJovStructureWriterCtrl, {.progId = "JOV.StructureWriter.1",
                                        .name = "Структурная запись",
                                        .group = jov::Group::Structure,
                                        .icon = "⤓",
                                        .help = "Записывает входящие структуры в файл данных с индексом",
                                        .classId = "{ECA66CB4-46DB-491C-9131-D94F3E2E8749}"})
