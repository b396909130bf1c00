// Structure writer: while recording is switched on, queues each valid structure that arrives and writes the queue on
// a work queue of its own, appended to the data file with one index record each, or as the file's only structure in
// overwrite mode. What is queued is written before recording ends, before the file changes and before closing.
#include "base/component.h"
#include "components/structures/common/structure_file.h"
#include "components/structures/common/structure_tools.h"
#include "platform/window/work_queue.h"

#include <atomic>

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
        // What was queued for the old file goes to the old file.
        writer_.Drain();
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
            if (append_) file_.OpenForAppend(fileName_);
            return;
        }
        StopRecording();
        writer_.Drain();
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
        writer_.Post([this, append = append_, name = fileName_](std::stop_token) {
            passPending_ = false;
            if (append)
                file_.FlushAppend();
            else
                file_.WriteLatest(name);
        });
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
    tv::WorkQueue writer_;  // last: its jobs use the file
};

JOV_COMPONENT(CJovStructureWriterCtrl, {.progId = "JOV.StructureWriter.1",
                                        .name = "Структурная запись",
                                        .group = jov::Group::Structure,
                                        .icon = "⤓",
                                        .help = "Записывает входящие структуры в файл данных с индексом",
                                        .classId = "{ECA66CB4-46DB-491C-9131-D94F3E2E8749}"})
