// Structure parser: splits each structure that arrives into the values of its fields, one output pin for each field
// of a type that a pin can carry, after a first output with the structure's time stamp. The pins come from the schema
// file that FileName names.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/scalar/common/pin_rebuild.h"
#include "components/structures/common/schema_file.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/cp1251.h"

#include <algorithm>
#include <cstring>

namespace {

namespace schema = jov::configuration::schema;
using jov::PinType;

// Turns a schema into a table of output entries, then uses that table to cut up each arriving
// structure. Setting the file name reads the schema and rebuilds `buffer_`, `outputs_` and the
// pins together; the position of an entry in `outputs_` fixes its pin number, so the three must
// change as one. An arrival is copied into `buffer_`, and every entry then reads its bytes from
// there by offset and length and sends them in the form its field type calls for. The time stamp's
// entry comes from no schema field, so it carries the marker below in place of a schema type.
constexpr std::uint8_t kTimeStampField = 255;

// One output pin and where its value lies in the structure buffer.
struct OutputEntry {
    QString name, description;
    PinType type = PinType::OUT_SIGNAL;
    std::int32_t kind = jov::kind::kFloat;
    std::uint8_t fieldType = 0;
    // Counted in bytes from the start of the whole structure, header included, not from its first
    // field.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool placed = true;  // a fixed field after an open array has no bytes of its own: its pin is never sent
    // Set only for float arrays. While it is null SendFloats sends no array; the index beside it
    // names the buffer to the host when the pins are rebuilt.
    tv::ArrayView arrayBuffer;
    std::int32_t arrayBufferIndex = -1;
};

// A u32 or s32 field shown as a checkbox (control code 2) becomes a boolean output.
bool IsCheckbox(const schema::FieldDescription& e) {
    const auto control = e.properties.find(schema::kControl);
    return control != e.properties.end() && control->second.value.ElementText(0).starts_with('2');
}

QString DescriptionOf(const schema::FieldDescription& e) {
    const auto found = e.properties.find(schema::kDescription);
    return found != e.properties.end() ? QString::fromStdString(found->second.value.ElementText(0)) : QString();
}

// Copies the bytes instead of casting the pointer, since a field need not be aligned for T. The
// caller must have sizeof(T) bytes from `offset` on.
template <class T>
T ReadAs(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

}  // namespace

// Until a schema has been loaded the component has its input pin alone and an empty `buffer_`, by
// which Receive knows to ignore what arrives.
class CJOVStructureParserCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVStructureParserCtrl>& m) {
        using C = CJOVStructureParserCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "FileName", "Файл схемы структуры (.schema, .jschema1, .bin, .jbinary1)", &C::GetFileName,
                   &C::SetFileName);
    }

    QString GetFileName() const { return fileName_; }
    // The pins follow the schema, so a project restores this property before it wires its links.
    void SetFileName(QString name) {
        // The same name again does not read the file again, even if its contents have changed. The
        // new name is stored before the load, which reads it from the field, and it stays when the
        // load fails.
        if (!name.isEmpty() && name != fileName_) {
            fileName_ = std::move(name);
            LoadSchemaFile();
        }
        SetModifiedFlag();
    }

private:
    // The entry at index c of `outputs_` has pin c + 2: the time stamp is pin 2 and the first
    // field that gets a pin is 3.
    enum Pin { kInput = 1, kFirstOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Парсер структур"));
        AddInputPin();
    }

    // Called at creation and again at each rebuild, because RemoveAllPins takes the input away
    // with the outputs.
    void AddInputPin() {
        AddPin(jov::Input(kInput, PinType::IN_STRUCTURE, "Данные", "Входные данные").Kind(jov::kind::kStructure));
    }

    void LoadSchemaFile() {
        schema::StructureDescription description;
        // Any other result leaves the pins, the buffer and the entries of the previous schema in
        // use.
        if (schema::ReadSchemaFile(fileName_, description) == schema::SchemaFileResult::kLoaded)
            BuildOutputs(description);
    }

    void BuildOutputs(const schema::StructureDescription& d) {
        // Counted before the pins are removed; the loop near the end needs the old number.
        const auto oldPinCount = static_cast<std::int32_t>(Pins().size());
        RemoveAllPins();
        AddInputPin();

        buffer_.assign(d.size, 0);
        // A failure to open or close the blank structure is swallowed, and the pins are built all
        // the same.
        try {
            schema::OpenStructure(buffer_, d.DataType() & 0x7FFFFFFFu, d.size);
            schema::CloseStructure(buffer_);
        } catch (const jov::Exception&) {
        }

        // Must run before the entries are cleared, as they alone hold the buffers' indices. The
        // first float travels as its bit pattern, not as a converted number: 1.0 goes as
        // 1065353216.
        for (const OutputEntry& entry : outputs_)
            if (!entry.arrayBuffer.IsNull())
                tv::Fire(*this, jov::event::kSpare156, static_cast<std::int32_t>(Handle()), entry.arrayBufferIndex,
                         static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(entry.arrayBuffer.FloatAt(0))));
        outputs_.clear();
        // Added before the fields, so the time stamp keeps pin 2 under every schema, even one
        // without fields.
        outputs_.push_back({.name = QStringLiteral("Timestamp"),
                            .description = QStringLiteral("Timestamp"),
                            .type = PinType::OUT_DOUBLE,
                            .kind = jov::kind::kDouble,
                            .fieldType = kTimeStampField,
                            .offset = jov::kTimeStampOffset,
                            .length = jov::kTimeStampSize});
        for (const schema::FieldDescription& e : d.elements)
            AddOutputFor(e);

        // Counts the entries made, not the schema's elements, since AddOutputFor passes over types
        // that no pin carries. It is at least 1.
        const auto n = static_cast<std::int32_t>(outputs_.size());
        for (std::int32_t c = 0; c < n; ++c) {
            const OutputEntry& entry = outputs_[static_cast<std::size_t>(c)];
            // Spreads the pins evenly down the right side: three outputs sit at 0.25, 0.5 and
            // 0.75.
            AddPin(c + kFirstOutput, entry.name, entry.description, 1.0f,
                   static_cast<float>(c + 1) / static_cast<float>(n + 1), jov::PinSide::Right, entry.type, entry.kind,
                   true, true);
        }
        // Each output adds 16, with room for two at the least: one or two outputs give 52, five
        // give 100.
        const std::int32_t height = std::max(n, 2) * 16 + 20;
        SetHeight(static_cast<std::uint32_t>(height));
        standardHeight_ = height;
        const auto newPinCount = static_cast<std::int32_t>(Pins().size());
        for (std::int32_t number = newPinCount; number <= oldPinCount; ++number)
            jov::scalar::FireVanishedPin(*this, number);
        PublishPins();
    }

    void AddOutputFor(const schema::FieldDescription& e) {
        OutputEntry entry{.name = QString::fromStdString(schema::FieldDisplayName(e)),
                          .description = DescriptionOf(e),
                          .fieldType = e.type,
                          .offset = e.offset,
                          .length = e.byteSize,
                          .placed = schema::IsPlaced(e)};
        switch (e.type) {
            case schema::kChar:
                entry.type = PinType::OUT_STRING;
                entry.kind = jov::kind::kText;
                break;
            case schema::kU32:
            case schema::kS32:
                // Only the pin's type differs for a checkbox; the kind stays that of a float, and
                // SendOutput sends both as a float.
                entry.type = IsCheckbox(e) ? PinType::OUT_BOOL : PinType::OUT_SIGNAL;
                break;
            case schema::kU64:
            case schema::kF64:
                entry.type = PinType::OUT_DOUBLE;
                entry.kind = jov::kind::kDouble;
                break;
            case schema::kF32:
                // A single float keeps the defaults of the entry, a signal pin of float kind, and
                // needs no host buffer.
                if (e.log2Count != 0) {
                    // Float arrays have always travelled with the kind of a single float; peers rely on it.
                    entry.type = PinType::OUT_PARRAY;
                    // The size is capped because the request takes a signed 32-bit number:
                    // 3000000000 would turn negative. If no buffer comes back the pin is still
                    // made, but it sends nothing.
                    jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer,
                                           static_cast<std::int32_t>(std::min<std::uint64_t>(e.byteSize, INT32_MAX)),
                                           entry.arrayBuffer, entry.arrayBufferIndex);
                }
                break;
            default:
                // Leaves before the entry is stored, so a skipped field makes no gap in the pin
                // numbers.
                return;
        }
        outputs_.push_back(std::move(entry));
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // Arrivals of another kind are not parsed, but the base class hears of each arrival either
        // way.
        if (in.pin == kInput && in.value != nullptr && in.value->kind == jov::kind::kStructure) Receive(*in.value);
        CJovBasicOle::RefreshDataU(in);
    }

    void Receive(const tv::TypedValue& value) {
        const tv::Block* block = std::get_if<tv::Block>(&value.payload);
        // Nothing is sent before a schema is loaded, for a payload that is not a block, or for a
        // block that is no valid structure.
        if (buffer_.empty() || block == nullptr || !schema::IsStructureValid(block->Bytes())) return;
        try {
            schema::CopyStructure(buffer_, block->Bytes());
        } catch (const schema::Exception&) {
            return;
        }
        // The copy is checked as well, because the outputs read their values from it and not from
        // the arrival.
        if (!schema::IsStructureValid(buffer_)) return;
        // The time stamp goes out first, then the fields in schema order.
        for (std::size_t c = 0; c < outputs_.size(); ++c)
            SendOutput(static_cast<std::int32_t>(c) + kFirstOutput, outputs_[c]);
    }

    void SendOutput(std::int32_t pin, const OutputEntry& entry) {
        const std::span<const std::uint8_t> bytes(buffer_);
        const std::uint32_t size = jov::ReadU32(bytes, jov::kSizeOffset);
        // The limit is the size written in the structure itself, and a field has to end below it:
        // at size 64, a field of 4 bytes at offset 56 ends at 60 and is sent.
        if (!entry.placed || entry.offset + entry.length >= size) return;
        const std::span<const std::uint8_t> field = bytes.subspan(entry.offset, entry.length);
        switch (entry.fieldType) {
            case schema::kChar: {
                // The text ends at the first zero byte, or fills the whole field when there is
                // none.
                const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
                const QByteArray text(reinterpret_cast<const char*>(field.data()), end - field.begin());
                const tv::TypedValue typed = tv::TypedValue::FromText(tv::DecodeCp1251(text));
                SendTypedValue(pin, HelpString(), &typed);
                break;
            }
            // A float holds whole numbers exactly up to 16777216; above that the value sent is
            // rounded, so 16777217 goes out as 16777216.
            case schema::kU32:
                SendValue(pin, HelpString(), static_cast<float>(ReadAs<std::uint32_t>(field, 0)));
                break;
            case schema::kS32:
                SendValue(pin, HelpString(), static_cast<float>(ReadAs<std::int32_t>(field, 0)));
                break;
            case schema::kU64:
                // A field shorter than 8 bytes sends 0. Whole numbers above 2 to the power 53 are
                // rounded to the nearest double.
                SendDouble(pin, HelpString(), jov::kind::kDouble,
                           field.size() >= 8 ? static_cast<double>(ReadAs<std::uint64_t>(field, 0)) : 0.0);
                break;
            case schema::kF64:
                SendDouble(pin, HelpString(), jov::kind::kDouble, field.size() >= 8 ? ReadAs<double>(field, 0) : 0.0);
                break;
            case schema::kF32:
                SendFloats(pin, entry, field);
                break;
            case kTimeStampField:
                // A stamp with impossible nanoseconds has no date; the fields are still sent.
                try {
                    SendDouble(pin, HelpString(), jov::kind::kDouble, jov::TimeStamp::Read(field).ToDate());
                } catch (const jov::Exception&) {
                }
                break;
            default:
                break;
        }
    }

    void SendFloats(std::int32_t pin, const OutputEntry& entry, std::span<const std::uint8_t> field) {
        // A field of exactly 4 bytes is one float and goes out as a plain value, without the host
        // buffer.
        if (entry.length == 4) {
            SendValue(pin, HelpString(), ReadAs<float>(field, 0));
            return;
        }
        if (entry.arrayBuffer.IsNull()) return;
        const std::span<float> target = entry.arrayBuffer.WritableFloats();
        // The smallest of three limits wins: a field of 40 bytes holds 10 floats, but a target of
        // 8 lets at most 8 be copied and announced.
        const std::size_t count =
            std::min({static_cast<std::size_t>(entry.length / 4), target.size(), std::size_t{jov::kArrayCapacity}});
        std::memcpy(target.data(), field.data(), count * sizeof(float));
        // Sends the view of the host's buffer with the count; the next arrival writes into the
        // same buffer.
        SendArray(pin, HelpString(), entry.arrayBuffer, static_cast<std::int32_t>(count), jov::kind::kFloat);
    }

    QString fileName_;
    std::vector<std::uint8_t> buffer_;  // a structure of the schema's type and size; empty until a schema is loaded
    // In pin order; only BuildOutputs changes it.
    std::vector<OutputEntry> outputs_;
};

JOV_COMPONENT(CJOVStructureParserCtrl, {.progId = "JOV.StructureParser.1",
                                        .name = "Парсер структур",
                                        .group = jov::Group::Structure,
                                        .icon = "{…}",
                                        .help = "Разбирает входящие структуры по схеме на значения полей",
                                        .classId = "{539E03C3-74B5-4DF3-80BD-D6743F24F3E6}"})
