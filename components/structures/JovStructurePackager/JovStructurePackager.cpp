// Structure packager: keeps one structure of the schema that FileName names, writes each value that arrives on a
// field's input into that field, and on a pulse stamps it with the last time received, finishes it and sends it.
#include "base/component.h"
#include "components/scalar/common/pin_rebuild.h"
#include "components/structures/common/schema_file.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/cp1251.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace schema = jov::configuration::schema;
using jov::PinType;

// One field input and the bytes it may write.
struct FieldPinRecord {
    QString shortName, description;
    PinType type = PinType::IN_SIGNAL;
    std::int32_t kind = jov::kind::kInteger;
    std::uint8_t fieldType = 0;
    // Place of the field in the buffer, taken from the schema; it is used only while span is not
    // 0.
    std::uint32_t offset = 0;
    std::uint32_t span = 0;  // the field's own bytes; 0 where it has none before the footer
};

// Decides whether an unsigned 32-bit field gets a switch input or a signal input. The property is
// compared as text, and a field without it is no checkbox.
bool IsCheckbox(const schema::FieldDescription& e) {
    const auto control = e.properties.find(schema::kControl);
    return control != e.properties.end() && control->second.value.ElementText(0) == "2";
}

QString DescriptionOf(const schema::FieldDescription& e) {
    const auto found = e.properties.find(schema::kDescription);
    return found != e.properties.end() ? QString::fromStdString(found->second.value.ElementText(0)) : QString();
}

}  // namespace

// The field records, the buffer and the field pins are rebuilt together in BuildFieldPins, so a
// record's offset and span always fit the current buffer. Arrivals only write into the buffer or
// store the time; nothing leaves until SendStructure runs. The buffer is not cleared between
// pulses, so a field that gets no new value goes out with its last one.
class CJovStructurePackagerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovStructurePackagerCtrl>& m) {
        using C = CJovStructurePackagerCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Файл схемы структуры (.schema, .jschema1, .bin, .jbinary1)", &C::GetFileName,
                   &C::SetFileName);
    }

    QString GetFileName() const { return fileName_; }
    // The pins follow the schema, so a project restores this property before it wires its links.
    void SetFileName(QString name) {
        // Setting the same name again does not reread the file, so the pins and the values
        // gathered so far stay.
        if (name != fileName_) {
            fileName_ = std::move(name);
            schema_ = schema::StructureDescription();
            LoadSchemaFile();
        }
        SetModifiedFlag();
    }

private:
    // Field inputs are numbered from 4 in the order of fields_, so pin 4 is fields_[0] and pin 6
    // is fields_[2].
    enum Pin { kPulse = 1, kOutput, kTime, kFirstField };
    // Also the layout constant: the left side holds n + 2 inputs (pulse, time and n fields), which
    // n + 3 equal gaps space evenly.
    static constexpr std::int32_t kFixedPins = 3;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Сборщик структур"));
        AddFixedPins(0);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void AddFixedPins(std::int32_t n) {
        // With no fields the pulse and the time sit at 1/3 and 2/3; with two fields they move to
        // 1/5 and 2/5, and the fields follow at 3/5 and 4/5.
        const auto row = [n](std::int32_t k) { return static_cast<float>(k) / static_cast<float>(n + kFixedPins); };
        AddPin(jov::Input(kPulse, PinType::IN_BOOL, "Импульс", "Сигнал для задания структуры")
                   .At(row(1))
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kOutput, PinType::OUT_STRUCTURE, "Структуры", "Собранная из входных данных структура")
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Input(kTime, PinType::IN_DOUBLE, "Время", "Время для собранной структуры")
                   .At(row(2))
                   .Kind(jov::kind::kDouble));
    }

    // When the file is not read, BuildFieldPins is skipped, so the earlier pins, records and
    // buffer stay in use.
    void LoadSchemaFile() {
        // A file that is read replaces the schema, also by the empty one when nothing usable came of it.
        if (schema::ReadSchemaFile(fileName_, schema_) != schema::SchemaFileResult::kNotRead) BuildFieldPins();
    }

    void BuildFieldPins() {
        fields_.clear();
        for (const schema::FieldDescription& e : schema_.elements)
            AddFieldRecord(e);
        const auto n = static_cast<std::int32_t>(fields_.size());
        buffer_ = tv::Block(schema_.size);
        // A failure to open the structure does not stop the build: the pins are still made from
        // the schema.
        try {
            schema::OpenStructure(buffer_.Bytes(), schema_.DataType(), schema_.size);
        } catch (const jov::Exception&) {
        }

        // The fixed pins go too, because their positions depend on the number of fields.
        RemoveAllPins();
        AddFixedPins(n);
        for (std::int32_t i = 0; i < n; ++i) {
            const FieldPinRecord& r = fields_[static_cast<std::size_t>(i)];
            AddPin(kFirstField + i, r.shortName, r.description, 0.0f,
                   static_cast<float>(i + kFixedPins) / static_cast<float>(n + kFixedPins), jov::PinSide::Left, r.type,
                   r.kind, true, false);
        }
        // 16 units for each field and 4 more: five fields give 84.
        const std::int32_t height = n * 16 + 4;
        SetHeight(static_cast<std::uint32_t>(height));
        standardHeight_ = height;
        // Only numbers that the previous schema used and this one does not are reported. Going
        // from five fields to two reports pins 6, 7 and 8; an equal or larger count reports none.
        // builtFieldPins_ must therefore be updated after the loop.
        for (std::int32_t number = kFirstField + n; number < kFirstField + builtFieldPins_; ++number)
            jov::scalar::FireVanishedPin(*this, number);
        builtFieldPins_ = n;
        PublishPins();
    }

    // A type outside the switch returns before the record is stored and gets no pin. Pin numbers
    // thus count the accepted fields, not the schema's elements: if the second of three is
    // skipped, the third becomes pin 5.
    void AddFieldRecord(const schema::FieldDescription& e) {
        FieldPinRecord r{.shortName = QString::fromStdString(schema::FieldDisplayName(e)),
                         .description = DescriptionOf(e),
                         .fieldType = e.type,
                         .offset = e.offset};
        switch (e.type) {
            case schema::kChar:
                r.type = PinType::IN_STRING;
                r.kind = jov::kind::kText;
                break;
            case schema::kU32:
                r.type = IsCheckbox(e) ? PinType::IN_BOOL : PinType::IN_SIGNAL;
                break;
            case schema::kU64:
            case schema::kF64:
                r.type = PinType::IN_DOUBLE;
                r.kind = jov::kind::kDouble;
                break;
            case schema::kF32:
                r.type = e.log2Count != 0 ? PinType::IN_PARRAY : PinType::IN_SIGNAL;
                r.kind = jov::kind::kFloat;
                break;
            default:
                return;
        }
        // A write stays within the field's own bytes and before the footer; an open array and a field placed after
        // one have none.
        if (schema::IsPlaced(e) && e.offset + e.byteSize + jov::kFooterSize <= schema_.size)
            r.span = static_cast<std::uint32_t>(e.byteSize);
        fields_.push_back(std::move(r));
    }

    // Null for the fixed pins, whose index comes out negative (the time pin gives 3 - 4 = -1), and
    // for numbers past the last field.
    FieldPinRecord* FieldOf(std::int32_t pin) {
        const std::int32_t i = pin - kFirstField;
        return i >= 0 && i < static_cast<std::int32_t>(fields_.size()) ? &fields_[static_cast<std::size_t>(i)]
                                                                       : nullptr;
    }

    // Copies at most the field's span and zeroes what the value leaves of it.
    void WriteField(const FieldPinRecord& r, const void* data, std::size_t count, bool zeroRest) {
        // A field with no bytes of its own keeps its pin, but what arrives there is dropped. The
        // return must precede subspan, which requires an offset inside the buffer.
        if (r.span == 0) return;
        const std::span<std::uint8_t> field = buffer_.Bytes().subspan(r.offset, r.span);
        count = std::min<std::size_t>(count, field.size());
        std::memcpy(field.data(), data, count);
        if (zeroRest) std::fill(field.begin() + static_cast<std::ptrdiff_t>(count), field.end(), std::uint8_t{0});
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse) {
            // There is no edge detection: each arriving 1 sends a structure, even without a 0 in
            // between, and carries the pulse's label.
            if (in.AsInt() == 1) SendStructure(in.label);
        } else if (const FieldPinRecord* r = FieldOf(in.pin)) {
            // Whatever the sender meant, a 32-bit field takes the four bytes it was sent.
            if (r->kind == jov::kind::kInteger || r->kind == jov::kind::kFloat) WriteField(*r, &in.bits, 4, false);
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (const FieldPinRecord* r = FieldOf(in.pin); r != nullptr && in.value != nullptr) {
            if (const QString* text = in.value->Text(); text != nullptr && in.value->kind == jov::kind::kText) {
                const QByteArray bytes = tv::EncodeCp1251(*text);
                // The rest is zeroed so that a shorter text leaves no tail of the one before. In
                // an 8-byte field, 3 bytes are followed by 5 zeros, while 10 bytes are cut to 8
                // with no terminating zero.
                WriteField(*r, bytes.constData(), static_cast<std::size_t>(bytes.size()), true);
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (const FieldPinRecord* r = FieldOf(in.pin); r != nullptr && in.kind == jov::kind::kFloatArray) {
            const std::span<const float> values = in.array.Floats();
            // The sender's count is limited to the values really present, and a negative count
            // becomes 0. Ten values with a count of 4 write 16 bytes; the elements after them keep
            // their old values.
            const std::size_t count = std::min(values.size(), static_cast<std::size_t>(std::max(in.count, 0)));
            WriteField(*r, values.data(), count * sizeof(float), false);
        }
        CJovBasicOle::RefreshData2(in);
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin == kTime) {
            // Zero counts as no time and leaves the last one in force.
            if (in.value != 0.0) time_ = in.value;
        } else if (const FieldPinRecord* r = FieldOf(in.pin)) {
            // Both 8-byte types share the kind kDouble, so only the schema type tells whether the
            // value must be converted or stored as it is.
            if (r->fieldType == schema::kU64) {
                const std::int64_t value = ToInt64(in.value);
                WriteField(*r, &value, 8, false);
            } else if (r->fieldType == schema::kF64) {
                WriteField(*r, &in.value, 8, false);
            }
        }
        CJovBasicOle::RefreshData5(in);
    }

    // Converting a double outside the range is undefined in C++, so NaN becomes 0 and the ends
    // saturate. The upper test is >= because 2^63 is a double but one more than INT64_MAX; -2^63
    // itself fits, hence < below. Other values are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    static std::int64_t ToInt64(double v) {
        if (std::isnan(v)) return 0;
        if (v >= 0x1p63) return INT64_MAX;
        if (v < -0x1p63) return INT64_MIN;
        return static_cast<std::int64_t>(v);
    }

    void SendStructure(const QString& label) {
        const std::span<std::uint8_t> bytes = buffer_.Bytes();
        // Covers the empty buffer before a schema is loaded, and one with no room beyond the
        // footer.
        if (bytes.size() <= jov::kFooterSize) return;
        // With no time received, or a negative one, the stamp already in the buffer stays.
        if (time_ > 0.0) {
            // A time before 1970 has no stamp: the structure keeps the one it holds.
            try {
                jov::TimeStamp::FromDate(time_).Write(bytes.subspan(jov::kTimeStampOffset, jov::kTimeStampSize));
            } catch (const jov::Exception&) {
            }
        }
        try {
            // Closing follows the stamp and is repeated at each pulse, since fields may have
            // changed since the last one. If it fails, this pulse sends nothing.
            schema::CloseStructure(bytes);
        } catch (const jov::Exception&) {
            return;
        }
        tv::TypedValue value;
        value.kind = jov::kind::kStructure;
        value.SetDouble(-1.0);
        value.payload = buffer_;
        SendTypedValue(kOutput, label, &value);
    }

    QString fileName_;
    schema::StructureDescription schema_;
    // Last nonzero time received; a change of schema does not reset it.
    double time_ = 0.0;
    std::vector<FieldPinRecord> fields_;
    tv::Block buffer_;
    // Count of field pins from the last build, needed to find those that vanish in the next.
    std::int32_t builtFieldPins_ = 0;
};

JOV_COMPONENT(CJovStructurePackagerCtrl, {.progId = "JOV.StructurePackager.1",
                                          .name = "Сборщик структур",
                                          .group = jov::Group::Structure,
                                          .icon = "▣",
                                          .help = "Собирает структуру по схеме из входных значений и отправляет "
                                                  "её по импульсу",
                                          .classId = "{07E6EA9D-01A2-4F83-8288-4E2B7BF48FAD}"})
