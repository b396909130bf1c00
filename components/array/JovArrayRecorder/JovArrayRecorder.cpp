// Array recorder: on a pulse while running, writes the last Y and X arrays that reached it into a result file, on a
// work queue of its own. The arrays and their labels are copied at the pulse, so that senders may compute again while
// the file is written; a pulse that comes while a file is being written is written after it, and closing writes
// what is still queued.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/array/common/result_file.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"
#include "platform/window/work_queue.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

using jov::array::KeptArray;

// What one write needs, taken at the pulse.
struct Recording {
    QString path;
    QDateTime when;
    std::optional<std::vector<float>> y, x;
    QString yLabel, xLabel;
};

// The text of the file: title, date, time, the names of the columns and one row per element. A missing column is
// written as its stand-in: row numbers for X, zeros for Y.
QString RecordingText(const Recording& r) {
    QString text = jov::array::ResultFileHeader(QStringLiteral("Массив данных"), r.when);
    std::size_t rows = 0;
    if (r.y && r.x) {
        text += r.xLabel + u'\t' + r.yLabel + u'\n';
        rows = std::min(r.x->size(), r.y->size());
    } else if (r.y) {
        text += QStringLiteral("X\t") + r.yLabel + u'\n';
        rows = r.y->size();
    } else if (r.x) {
        text += r.xLabel + QStringLiteral("\tY\n");
        rows = r.x->size();
    }
    text.reserve(text.size() + static_cast<qsizetype>(rows) * 24);
    for (std::size_t i = 0; i < rows; ++i) {
        const double row[] = {r.x ? (*r.x)[i] : static_cast<double>(i), r.y ? (*r.y)[i] : 0.0};
        jov::array::AppendResultRow(text, row);
    }
    return text;
}

}  // namespace

class CJovArrayRecorderCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovArrayRecorderCtrl>& m) {
        using C = CJovArrayRecorderCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Имя файла результатов (.dtu); пустое - спросить при записи", &C::GetFileName,
                   &C::SetFileName);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }

private:
    enum Pin { kY = 1, kX, kPulse };

    // A kept array with the label it came with.
    struct Input {
        KeptArray kept;
        QString label;
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Запись массива"));
        AddPin(jov::Input(kY, jov::PinType::IN_PARRAY, "{Y}", "Массив значений для записи")
                   .At(0.25f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kX, jov::PinType::IN_PARRAY, "{X}", "Массив разметки по оси X для записи")
                   .At(0.5f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Импульс", "Импульс на запись массива в файл")
                   .At(0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPropertyManagerPin();
    }

    // A pulse asked for each queued file: they are written before the component goes.
    void OnClose() override {
        writer_.Drain();
        CArrayComponent::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000)
            px.Exchange(QStringLiteral("Имя файла"), fileName_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Arrays are kept, not copied, and not reported to the host. An array of texts is no column of numbers.
    void RefreshData2(const tv::ArrayArrival& in) override {
        Input* input = in.pin == kY ? &y_ : in.pin == kX ? &x_ : nullptr;
        if (input == nullptr || (!in.array.IsNull() && in.array.Kind() != tv::ElementKind::Float)) return;
        input->kept.array = in.array;
        input->kept.count = std::max(in.count, 1);
        input->label = in.label;
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && RunFlag() && in.bits != 0) Record();
        CJovBasicOle::RefreshData(in);
    }

    void Record() {
        QString path = tv::MakeResultFilePath(fileName_);
        if (path.isEmpty()) path = AskForPath();
        if (path.isEmpty()) return;
        if (!tv::FileExists(path)) tv::EnsureFileFolder(path);

        auto recording = std::make_shared<Recording>();
        recording->path = path;
        recording->when = tv::Clock::WallNow();
        const auto copy = [this](const Input& in, std::optional<std::vector<float>>& into, QString& label) {
            if (in.kept.array.IsNull()) return;
            const std::span<const float> values = jov::array::FloatsOf(in.kept.array, in.kept.count, scratch_);
            into.emplace(values.begin(), values.end());
            label = in.label;
        };
        copy(y_, recording->y, recording->yLabel);
        copy(x_, recording->x, recording->xLabel);
        writer_.Post([this, recording](std::stop_token) {
            if (QString error; !jov::array::WriteResultFile(recording->path, RecordingText(*recording), &error))
                PostFailure(tv::FileNotWrittenText(recording->path, error));
        });
    }

    // For this write only; the property stays as it is.
    QString AskForPath() {
        const tv::FileQuestion question{QStringLiteral("Сохранить как"), tv::CurrentFolder(), QStringLiteral("arr.dtu"),
                                        QStringLiteral("Файл результатов (*.dtu);;Все файлы (*)")};
        QString path = tv::Questions::Current().SaveFile(Handle(), question).value_or(QString());
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".dtu");
        return path;
    }

    QString fileName_;
    Input y_, x_;
    std::vector<float> scratch_;
    tv::WorkQueue writer_;
};

JOV_COMPONENT(CJovArrayRecorderCtrl, {.progId = "JOV.ArrayRecorder.1",
                                      .name = "Запись массива",
                                      .group = jov::Group::Array,
                                      .icon = "💾",
                                      .help = "По импульсу записывает массивы Y и X в файл результатов"})
