// Configurator: changes the settings of one sensor of the network in its data file. The sensor is chosen by its
// serial number, a structure type and a structure number; its data image and description are found in the
// configuration folder by the serial in their names, the description's editable fields of that structure become
// input pins, and an integer 1 on the save pin writes the changed values into the data file. The file is written
// aside and renamed, from its present contents; the changes count as saved only when that succeeded.
#include "base/component.h"
#include "components/sensors/JOV7xxxConfigurator/sensor_parser.h"
#include "components/sensors/common/serial_text.h"
#include "platform/files/numbers.h"
#include "platform/files/safe_write.h"
#include "platform/files/text_files.h"
#include "suite/clients/jov_path.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace sensors = jov::sensors;

class CJOV7xxxConfiguratorCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7xxxConfiguratorCtrl>& m) {
        using C = CJOV7xxxConfiguratorCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SerialNumber", "Серийный номер датчика (шестнадцатеричный)", &C::GetSerialNumber,
                   &C::SetSerialNumber);
        m.Property(2, "StuctType", "Тип структуры", &C::GetStructType, &C::SetStructType);
        m.Property(3, "StuctNumber", "Номер структуры", &C::GetStructNumber, &C::SetStructNumber);
    }

    QString GetSerialNumber() const { return sensors::SerialText(serial_); }
    void SetSerialNumber(QString text) {
        const std::uint64_t serial = sensors::ParseSerialText(text);
        if (serial != serial_) {
            serial_ = serial;
            Reload();
        }
        SetModifiedFlag();
    }
    std::int32_t GetStructType() const { return type_; }
    void SetStructType(std::int32_t v) {
        if (v != type_) {
            type_ = v;
            Reload();
        }
        SetModifiedFlag();
    }
    std::int32_t GetStructNumber() const { return number_; }
    void SetStructNumber(std::int32_t v) {
        if (static_cast<std::uint32_t>(v) != number_) {
            number_ = static_cast<std::uint16_t>(v);
            Reload();
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kSave = 1, kFirstField = 3 };
    static constexpr int kPathControlId = 1001;
    static constexpr qint64 kLargestFile = 65535;

    struct EditableField {
        QString name;
        long type = 0;
        unsigned size = 0;
        long index = 0;
        QString value;
        bool changed = false;
    };

    void OnCreate() override {
        tv::CDJovPath paths;
        if (paths.Create(this, this, kPathControlId)) folder_ = paths.GetFolder(QStringLiteral("DirConfig"));
        paths.Destroy();
        folder_ += QStringLiteral("JOV7xxx");
        SetNumberedCaption(QStringLiteral("Конфигуратор JOV7xxx"));
        RebuildPins();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RebuildPins() {
        const std::int32_t old = std::max<std::int32_t>(0, static_cast<std::int32_t>(Pins().size()) - 2);
        const auto n = static_cast<std::int32_t>(fields_.size());
        RemoveAllPins();
        const float rows = static_cast<float>(n + 2);
        AddPin(kSave, QStringLiteral("Сохранить"), QStringLiteral("Сохранить изменения в датчик"), 0, 1 / rows,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, true, false);
        AddPropertyManagerPin();
        for (const auto& [pin, field] : fields_) {
            const bool text = field.type == 1 || field.type == 9;
            AddPin(pin, field.name, field.name, 0, static_cast<float>(pin - 1) / rows, jov::PinSide::Left,
                   text ? jov::PinType::IN_STRING : jov::PinType::IN_SIGNAL,
                   text ? jov::kind::kText : jov::kind::kFloat, false, false);
        }
        const std::uint32_t height = n > 0 ? static_cast<std::uint32_t>(16 * n + 36) : 40;
        SetHeight(height);
        if (old > n && UniqueIdent() != 0)
            for (std::int32_t p = n; p <= old + 2; ++p)
                tv::Fire(*this, jov::event::kContactPinInformation, UniqueIdent(), p, QString(), QString(), 0.0f, 0.0f,
                         std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, tv::VBool(false), tv::VBool(false));
        PublishPins();
    }

    // A whole file of at most 65535 bytes; none for a file that cannot be read or is larger.
    static std::optional<QByteArray> ReadWhole(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile) return std::nullopt;
        QByteArray bytes = file.readAll();
        if (bytes.size() != file.size()) return std::nullopt;
        return bytes;
    }

    // The name holds the search text with no further hexadecimal digit after it, so 0x12 is not 0x123.
    static bool NamesSerial(const QString& name, const QString& search) {
        for (qsizetype at = name.indexOf(search); at >= 0; at = name.indexOf(search, at + 1)) {
            const qsizetype next = at + search.size();
            if (next >= name.size() || !std::isxdigit(static_cast<unsigned char>(name[next].toLatin1()))) return true;
        }
        return false;
    }

    void Reload() {
        dataPath_.clear();
        fields_.clear();
        data_.clear();
        description_.clear();
        RebuildPins();
        const QString search = QStringLiteral("0x") + sensors::SerialText(serial_);
        QString dataPath, descriptionPath;
        const QDir dir(folder_);
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (!NamesSerial(name, search)) continue;
            if (name.contains(u".dat")) dataPath = dir.filePath(name);
            if (name.contains(u".dscr")) descriptionPath = dir.filePath(name);
            if (!dataPath.isEmpty() && !descriptionPath.isEmpty()) break;
        }
        if (dataPath.isEmpty() || descriptionPath.isEmpty()) return;
        // A file that cannot be read, or is too large, leaves no image: a save then writes nothing.
        const std::optional<QByteArray> data = ReadWhole(dataPath), description = ReadWhole(descriptionPath);
        if (!data || !description) return;
        data_ = *data;
        description_ = *description;
        dataPath_ = dataPath;
        parser_.Parse(Image(), DescriptionBytes());
        parser_.GetListPages();
        std::int32_t pin = kFirstField;
        for (long id : parser_.GetIdentificators()) {
            if (id != type_) continue;
            const long count = parser_.GetNumFields(id, number_);
            for (long i = 0; i < count; ++i) {
                const long type = parser_.GetTypeOfArg(id, i, number_);
                if (type < 1 || type > 10 || !parser_.IsEditable(id, i, number_)) continue;
                fields_[pin++] = {parser_.GetFieldName(id, i, number_), type, parser_.GetFieldSize(id, i, number_), i};
            }
        }
        RebuildPins();
    }

    std::span<std::uint8_t> Image() {
        return {reinterpret_cast<std::uint8_t*>(data_.data()), static_cast<std::size_t>(data_.size())};
    }
    std::span<const std::uint8_t> DescriptionBytes() const {
        return {reinterpret_cast<const std::uint8_t*>(description_.constData()),
                static_cast<std::size_t>(description_.size())};
    }

    // A 32-bit unsigned field from a float: the integer part taken modulo 2^32; NaN is 0, and values beyond the
    // 64-bit range stand at its ends.
    static std::uint32_t UnsignedWord(float v) {
        if (std::isnan(v)) return 0;
        constexpr float kEnd = 9.2233720e18f;  // below 2^63, representable
        const double t = std::trunc(static_cast<double>(std::clamp(v, -kEnd, kEnd)));
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(t));
    }

    // A value as the field's type writes it.
    static QString FromFloat(long type, float v) {
        switch (type) {
            case 2:
                return QString::number(static_cast<std::int16_t>(tv::TruncateToInt32(v)));
            case 4:
                return QString::number(static_cast<std::uint16_t>(tv::TruncateToInt32(v)));
            case 5:
                return QString::number(UnsignedWord(v));
            case 6:
            case 7:
                return tv::FormatFixed(static_cast<double>(v), 6);
            default:
                return QString::number(tv::TruncateToInt32(v));
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kSave && in.kind == jov::kind::kInteger && in.AsInt() == 1 && !data_.isEmpty() &&
            !dataPath_.isEmpty())
            SaveToDevice();
        if (auto it = fields_.find(in.pin); it != fields_.end()) {
            EditableField& f = it->second;
            const bool text = f.type == 1 || f.type == 9;
            // A float on a text field is no value for it.
            if (jov::kind::IsFloat(in.kind) && !text) {
                f.value = FromFloat(f.type, in.AsFloat());
                f.changed = true;
            }
            if ((in.kind == jov::kind::kText || in.kind == jov::kind::kLabelledText) && text) {
                f.value = in.label.left(static_cast<qsizetype>(f.size));
                f.changed = true;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (auto it = fields_.find(in.pin); it != fields_.end() && in.value != nullptr && in.value->Text() != nullptr &&
                                            (it->second.type == 1 || it->second.type == 9)) {
            it->second.value = in.value->Text()->left(static_cast<qsizetype>(it->second.size));
            it->second.changed = true;
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // The changes go onto the file's present contents, which are written aside and renamed.
    void SaveToDevice() {
        const std::optional<QByteArray> present = ReadWhole(dataPath_);
        if (!present) {
            ReportFailure(tv::FileNotWrittenText(dataPath_, QStringLiteral("не читается")));
            return;
        }
        QByteArray image = *present;
        sensors::SensorParser parser;
        parser.Parse({reinterpret_cast<std::uint8_t*>(image.data()), static_cast<std::size_t>(image.size())},
                     DescriptionBytes());
        for (const auto& [pin, f] : fields_)
            if (f.changed) parser.SetValue(type_, f.index, f.value, number_);
        QString error;
        if (!tv::WriteFileSafely(dataPath_, image, &error)) {
            ReportFailure(tv::FileNotWrittenText(dataPath_, error));
            return;
        }
        data_ = image;
        for (auto& [pin, f] : fields_)
            f.changed = false;
    }

    sensors::SensorParser parser_;
    std::map<std::int32_t, EditableField> fields_;
    QString dataPath_, folder_;
    std::uint64_t serial_ = 0;
    std::int32_t type_ = 0;
    std::uint16_t number_ = 0;
    QByteArray data_, description_;
};

JOV_COMPONENT(CJOV7xxxConfiguratorCtrl, {.progId = "JOV.7xxxConfigurator.1",
                                         .name = "Конфигуратор JOV7xxx",
                                         .group = jov::Group::Sensor,
                                         .icon = "⚙",
                                         .help = "Изменяет настройки датчика JOV7xxx в его файле данных"})
