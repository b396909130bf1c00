// Writing the last text received into a text file, on every new text or on a pulse, replacing the file or adding to
// its end, and telling on the output whether the file was written.
#include "base/component.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QFile>

#include <sys/stat.h>

namespace jov::services {
namespace {

// Adds the text to the end of the file; a file that is new or empty begins with the byte-order mark. A write,
// flush or close that fails cuts the file back to its old length, so nothing is left half added.
bool AppendTextFile(const QString& path, const QString& text) {
    // A pipe without a reader would hold the GUI thread at the open.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return false;
    // Unbuffered, so that bytes a full disk refused are not tried again at the close, after the cut below.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const qint64 before = file.size();
    const QByteArray bytes =
        tv::EncodeText(text, before == 0 ? tv::TextEncoding::Utf8WithBom : tv::TextEncoding::Utf8, tv::LineEnds::CrLf);
    const bool sequential = file.isSequential();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        if (!sequential) file.resize(before);
        return false;
    }
    file.close();
    if (file.error() == QFileDevice::NoError) return true;
    if (!sequential) QFile::resize(path, before);
    return false;
}

}  // namespace

class CJOVFileWriteCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVFileWriteCtrl>& m) {
        using C = CJOVFileWriteCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "fileName", "Имя файла", &C::GetFileName, &C::SetFileName);
        m.Property(2, "typeMode", "Режим работы: По изменению или по импульсу", &C::GetTypeMode, &C::SetTypeMode);
        m.Property(3, "writeMode", "Режим записи: Перезаписывать или Добавлять в конец", &C::GetWriteMode,
                   &C::SetWriteMode);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString v) { Store(fileName_, std::move(v)); }
    QString GetTypeMode() const { return typeMode_; }
    void SetTypeMode(QString v) { Store(typeMode_, std::move(v)); }
    QString GetWriteMode() const { return writeMode_; }
    void SetWriteMode(QString v) { Store(writeMode_, std::move(v)); }

private:
    enum Pin { kData = 1, kSync, kDone };

    void Store(QString& field, QString value) {
        field = std::move(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Запись в файл"));
        SetNumberedCaption(QStringLiteral("Запись в файл"));
        AddPin(kData, QStringLiteral("Данные"), QStringLiteral("Данные для записи в файл"), 0.0f, 1.0f / 3,
               PinSide::Left, PinType::IN_STRING, jov::kind::kText, true, false);
        AddPin(kSync, QStringLiteral("Синхро"), QStringLiteral("Команда на запись в файл"), 0.0f, 2.0f / 3,
               PinSide::Left, PinType::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kDone, QStringLiteral("Импульс"), QStringLiteral("Информирует об окончании записи в файл"), 1.0f, 0.5f,
               PinSide::Right, PinType::OUT_BOOL, jov::kind::kInteger, true, false);
        AddPropertyManagerPin();
    }

    // A setting that older stored data lacks is the empty text, which writes on pulses and overwrites.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30003);
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        const bool older = px.GetMode() == tv::PropExchange::Mode::Load;
        if (version >= 0x30002) {
            px.Exchange(QStringLiteral("Имя файла"), fileName_, QString());
            px.Exchange(QStringLiteral("Режим работы"), typeMode_, QStringLiteral("По изменению"));
        } else if (older) {
            fileName_.clear();
            typeMode_.clear();
        }
        if (version >= 0x30003)
            px.Exchange(QStringLiteral("Режим записи"), writeMode_, QStringLiteral("Перезаписывать"));
        else if (older)
            writeMode_.clear();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    bool OnChange() const { return typeMode_ == u"По изменению"; }
    bool Appends() const { return writeMode_ == u"Добавлять в конец"; }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (!RunFlag()) return;
        if (in.pin == kData && in.value != nullptr && in.value->kind == kind::kText)
            if (const QString* text = in.value->Text()) {
                data_ = *text;
                if (OnChange()) {
                    const QString path = tv::MakeFullPath(fileName_);
                    Tell(!path.isEmpty() && Write(path));
                }
            }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (!RunFlag()) return;
        if (in.pin == kSync && in.bits != 0) {
            QString path = tv::MakeFullPath(fileName_);
            // The chosen file serves this write only.
            if (path.isEmpty())
                path = tv::Questions::Current()
                           .SaveFile(Handle(), {.title = {},
                                                .folder = {},
                                                .fileName = QStringLiteral("file.dtu"),
                                                .filter = QStringLiteral("Файл результатов (*.dtu);;Все файлы (*)"),
                                                .defaultSuffix = QStringLiteral("dtu")})
                           .value_or(QString());
            Tell(!path.isEmpty() && Write(path));
        }
        CJovBasicOle::RefreshData(in);
    }

    // A failed folder shows as the failed write that follows. Replacing goes aside and is renamed over the file.
    bool Write(const QString& path) {
        if (!tv::FileExists(path)) (void)tv::EnsureFileFolder(path);
        return Appends() ? AppendTextFile(path, data_) : tv::WriteTextFile(path, data_);
    }

    void Tell(bool written) { SendValue(kDone, QString(), written ? 1 : 0, kind::kInteger); }

    QString data_;
    // The defaults come from the exchange of a new component.
    QString fileName_;
    QString typeMode_;
    QString writeMode_;
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVFileWriteCtrl, {.progId = "JOV.FileWrite.1",
                                                 .name = "Запись в файл",
                                                 .group = jov::Group::Service,
                                                 .icon = "→▤",
                                                 .help = "Записывает пришедший текст в текстовый файл",
                                                 .classId = "{7CB9CD8E-A93F-4A2C-97D8-96CB26D28F5C}"})
