// Reading a whole text file on a pulse and sending its content as one text.
#include "base/component.h"
#include "platform/files/cp1251.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <QFileInfo>

#include <optional>

namespace jov::services {

class CJOVFileReadCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVFileReadCtrl>& m) {
        using C = CJOVFileReadCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "fileName", "Имя файла", &C::GetFileName, &C::SetFileName);
        m.Property(2, "CodeName", "Кодировка файла: UTF-8 или ASCII", &C::GetCodeName, &C::SetCodeName);
    }

    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }
    QString GetCodeName() const { return codeName_; }
    void SetCodeName(QString name) {
        codeName_ = std::move(name);
        SetModifiedFlag();
    }

private:
    enum Pin { kPulse = 1, kData };

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Чтение из файла"));
        SetNumberedCaption(QStringLiteral("Чтение из файла"));
        AddPin(kPulse, QStringLiteral("Импульс"), QStringLiteral("Команда на чтение файла"), 0.0f, 0.5f, PinSide::Left,
               PinType::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kData, QStringLiteral("Данные"), QStringLiteral("Содержимое файла"), 1.0f, 0.5f, PinSide::Right,
               PinType::OUT_STRING, jov::kind::kText, true, true);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000)
            px.Exchange(QStringLiteral("Имя файла"), fileName_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Reads in design as in run; a file that cannot be read sends nothing and keeps the previous content.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.AsInt() == 1) ReadAndSend();
        CJovBasicOle::RefreshData(in);
    }

    void ReadAndSend() {
        const QString path = tv::MakeFullPath(fileName_);
        // Only a plain file: a pipe or a device would hold the GUI thread until someone writes to it.
        if (!tv::FileExists(path) || !QFileInfo(path).isFile()) return;
        if (codeName_ == u"UTF-8") {
            std::optional<QString> text = tv::ReadTextFileUtf8(path);
            if (!text) return;
            content_ = std::move(*text);
        } else if (codeName_ == u"ASCII") {
            std::optional<QString> text = ReadAnsi(path);
            if (!text) return;
            content_ = std::move(*text);
        }
        output_.kind = kind::kText;
        output_.payload = content_;
        SendTypedValue(kData, HelpString(), &output_);
    }

    // 8-bit text in code page 1251, opened once by its own name; nothing when it cannot be read.
    static std::optional<QString> ReadAnsi(const QString& path) {
        const std::optional<QByteArray> bytes = tv::ReadWholeTextFileAnsi(path);
        if (!bytes) return std::nullopt;
        return tv::DecodeCp1251(*bytes);
    }

    QString fileName_;
    QString codeName_ = QStringLiteral("UTF-8");
    QString content_;
    tv::TypedValue output_{.kind = kind::kText};
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVFileReadCtrl, {.progId = "JOV.JOVFileRead.1",
                                                .name = "Чтение из файла",
                                                .group = jov::Group::Service,
                                                .icon = "▤→",
                                                .help = "По импульсу читает текстовый файл и передаёт его содержимое",
                                                .classId = "{B7E54FEA-5748-4FA7-8C86-DDDD4AED93B0}"})
