// The binary schema reader and writer. Blocks follow each other without alignment from the end of the header: a word of
// block size, field type and count exponent, then records of record size, property id and value bytes.
#include "components/structures/common/binary_schema.h"

#include "components/structures/common/frame.h"

#include <cstring>
#include <optional>

namespace jov::configuration::schema {
namespace {

// Fills the caller's description while it walks the blocks, so a failure halfway leaves it partly
// filled and ReadBinarySchema has to reset it. Elements are appended, which is why one Reader
// serves for one Read.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, StructureDescription& d) : data_(data), d_(d) {}

    // The message of the first problem, or nothing.
    std::optional<std::string> Read() {
        const std::size_t n = data_.size();
        // Comes first because the header read below and the later `n - kFooterSize` both rely on
        // it: with fewer than 48 bytes the subtraction could wrap around.
        if (n < kEmptyStructureSize) return "size too small for header and footer";
        d_.header = JovHeader::Read(data_);
        if (d_.header.size > n) return "structure size is too small";
        if (d_.header.size % kStructureAlignment != 0) return "structure size has invalid alignment";
        if ((d_.header.type & kSchemaFlag) == 0) return "structure is not schema";
        // The range includes the stored checksum, so a correct structure gives the fixed residue
        // whatever its content. A header size of 0 passes the two size tests above but fails here,
        // as an empty range gives 0.
        if (Crc32(0, data_.first(d_.header.size)) != kCrcResidue) return "checksum mismatch";
        std::size_t p = kHeaderSize;
        while (p + 4 <= n - kFooterSize) {
            const std::uint32_t word = ReadU32(data_, p);
            p += 4;
            // The block size counts its own word. For example 0x02030010 is a block of 16 bytes,
            // 12 of them records, with field type 3 and count exponent 2, that is 4 elements.
            const std::size_t blockSize = word & 0xFFFF;
            // A zero size marks the end of the list. Finish writes such a word after the last
            // block.
            if (blockSize == 0) break;
            if (blockSize < 4) return "invalid block size";
            // `p` is already past the word, so `blockSize - 4` bytes remain, and they must end
            // before the footer.
            if (p + blockSize - 4 > n - kFooterSize) return "size too small for block";
            if (auto problem = ReadBlock(word, data_.subspan(p, blockSize - 4))) return problem;
            p += blockSize - 4;
        }
        return std::nullopt;
    }

private:
    // Turns one block into an element, or into properties of the structure itself. Records may
    // come in any order, so whatever depends on the presence of kConst is settled after the loop.
    std::optional<std::string> ReadBlock(std::uint32_t word, std::span<const std::uint8_t> records) {
        FieldDescription element;
        element.type = static_cast<std::uint8_t>(word >> 16);
        if (element.type != kNoStorage && !IsDataType(element.type)) return "invalid field type";
        // The type is set first because the byte size is computed from it.
        element.SetLog2Count(static_cast<std::uint8_t>(word >> 24));
        std::optional<Property> name;
        std::optional<std::uint8_t> constType;
        // A constant's values cannot be typed until its kConst record is known, so the raw bytes
        // wait here as a view into the input.
        std::optional<std::span<const std::uint8_t>> rawList;
        // A rest of fewer than 4 bytes cannot hold a record header and is ignored.
        while (records.size() >= 4) {
            const std::uint32_t header = ReadU32(records, 0);
            const std::size_t recordSize = header & 0xFFFF;
            if (recordSize == 0) break;
            if (recordSize > records.size() || recordSize < 4) return "invalid property size";
            const auto id = static_cast<std::int16_t>(header >> 16);
            const auto bytes = records.subspan(4, recordSize - 4);
            // Moved on before the record is looked at, so that both `continue` paths below go to
            // the next record.
            records = records.subspan(recordSize);
            if (id == kList && element.type == kNoStorage) {
                rawList = bytes;
                continue;
            }
            Property property;
            property.Set(id, element.type);
            // Properties outside the table keep their bytes, as the text form keeps them.
            if (KindOf(id) == PropertyKind::kUnknown) property.value.Reset(kU8);
            property.value.AppendBytes(bytes);
            if (id == kName) {
                name = std::move(property);
            } else if (id == kConst) {
                const auto type = property.value.FirstAsInteger();
                // An absent or out-of-range constant type drops the record. Unless another kConst
                // record was accepted, a block without storage then counts as no constant: its
                // name goes to the structure and its raw list is dropped.
                if (property.value.Count() == 0 || type < kChar || type > kF64) continue;
                constType = static_cast<std::uint8_t>(type);
                element.properties[id] = std::move(property);
            } else {
                (IsStructureLevel(element, id) ? d_.properties : element.properties)[id] = std::move(property);
            }
        }
        if (name) {
            // Copied out before the property is moved away below.
            const std::string first = name->value.ElementText(0);
            // Asked after the loop because the answer depends on kConst: with it the name belongs
            // to the constant, without it a block without storage names the structure.
            if (IsStructureLevel(element, kName)) {
                d_.properties[kName] = std::move(*name);
                d_.name = first;
            } else {
                element.properties[kName] = std::move(*name);
                element.name = first;
            }
        }
        // Now that the type is known, the saved bytes become values of that type.
        if (constType && element.type == kNoStorage && rawList) {
            Property list;
            list.Set(kList, *constType);
            list.value.AppendBytes(*rawList);
            element.properties[kList] = std::move(list);
        }
        // The layout is computed again after each field, so reading stops at the first one that
        // makes the structure too large.
        if (IsDataType(element.type)) {
            d_.elements.push_back(std::move(element));
            if (!ComputeLayout(d_)) return "structure size is too large";
        } else if (!element.properties.empty()) {
            // A block that held nothing but structure-level properties leaves no element behind.
            d_.elements.push_back(std::move(element));
        }
        return std::nullopt;
    }

    std::span<const std::uint8_t> data_;
    StructureDescription& d_;
};

// A property's value as its record stores it: texts each ended by a zero byte, numbers packed little-endian.
std::vector<std::uint8_t> ValueBytes(const PropertyValue& value) {
    std::vector<std::uint8_t> bytes;
    std::visit(
        [&bytes]<typename V>(const V& values) {
            // A value that was never given a type holds monostate and adds no bytes.
            if constexpr (!std::is_same_v<V, std::monostate>) {
                for (const auto& element : values) {
                    if constexpr (std::is_same_v<typename V::value_type, std::string>) {
                        bytes.insert(bytes.end(), element.begin(), element.end());
                        bytes.push_back(0);
                    } else {
                        // The write position may not be aligned for the number, hence the copy
                        // through memcpy. The byte order is right because frame.h refuses to
                        // compile on a big-endian machine.
                        const auto at = bytes.size();
                        bytes.resize(at + sizeof(element));
                        std::memcpy(&bytes[at], &element, sizeof(element));
                    }
                }
            }
        },
        value.Values());
    return bytes;
}

void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    const auto at = out.size();
    out.resize(at + 4);
    std::memcpy(&out[at], &word, 4);
}

// Call Block once per block in file order, then Finish once. Both append to the same payload, and
// Finish closes it with the end mark.
class Writer {
public:
    // False when a record or a block outgrows its 16-bit size.
    bool Block(std::uint8_t type, std::uint8_t log2Count, const PropertyMap& properties) {
        // Built apart from the payload because the block's word needs the final size. A block that
        // is refused therefore leaves the payload as it was.
        std::vector<std::uint8_t> body;
        const auto record = [&body](std::int16_t id, const PropertyValue& value) {
            const std::vector<std::uint8_t> bytes = ValueBytes(value);
            // The size includes the 4-byte record header, which leaves at most 65531 bytes for the
            // value. A 3-byte value of property 5 gets the word 0x00050007.
            if (bytes.size() + 4 > 0xFFFF) return false;
            AppendWord(body, static_cast<std::uint32_t>(bytes.size() + 4) |
                                 (static_cast<std::uint32_t>(static_cast<std::uint16_t>(id)) << 16));
            body.insert(body.end(), bytes.begin(), bytes.end());
            return true;
        };
        // The name first, so that a reader meets the element's identity before its other properties.
        if (const auto name = properties.find(kName); name != properties.end() && !record(kName, name->second.value))
            return false;
        // The map is sorted by id, so equal descriptions give equal bytes.
        for (const auto& [id, property] : properties)
            if (id != kName && !record(id, property.value)) return false;
        if (body.size() + 4 > 0xFFFF) return false;
        AppendWord(payload_, static_cast<std::uint32_t>(body.size() + 4) | (std::uint32_t{type} << 16) |
                                 (std::uint32_t{log2Count} << 24));
        payload_.insert(payload_.end(), body.begin(), body.end());
        return true;
    }

    std::vector<std::uint8_t> Finish(std::uint32_t dataType) {
        // The zero word at which Reader stops. It is part of the payload and so counts in the size
        // below.
        AppendWord(payload_, 0);
        // Header and payload are rounded up to 8 before the footer is added: a payload of 21 bytes
        // gives 61, rounded to 64, and a size of 72.
        const std::size_t size =
            (kHeaderSize + payload_.size() + kStructureAlignment - 1) / kStructureAlignment * kStructureAlignment +
            kFooterSize;
        // Starting from zeros also provides the padding between payload and footer.
        std::vector<std::uint8_t> out(size, 0);
        JovHeader header;
        header.size = static_cast<std::uint32_t>(size);
        header.type = dataType | kSchemaFlag;
        header.source.fill(0xFF);
        header.Write(out);
        std::copy(payload_.begin(), payload_.end(), out.begin() + kHeaderSize);
        // The footer repeats the size. It has to be in place before the checksum, which covers it.
        WriteU32(out, size - kFooterSize, static_cast<std::uint32_t>(size));
        WriteU32(out, size - 4, Crc32(0, std::span<const std::uint8_t>(out).first(size - 4)));
        return out;
    }

private:
    std::vector<std::uint8_t> payload_;
};

}  // namespace

std::vector<std::uint8_t> WriteBinarySchema(const StructureDescription& description) {
    Writer writer;
    // A copy, so that a name can be added without changing the caller's description.
    PropertyMap own = description.properties;
    // An existing name property wins over the `name` member, which is used when the property is
    // absent.
    if (!own.contains(kName) && !description.name.empty()) {
        Property name;
        name.Set(kName, kNoElement);
        name.value.AppendText(description.name);
        own[kName] = std::move(name);
    }
    // Written even without properties, as a bare word of size 4.
    if (!writer.Block(kNoStorage, 0, own)) return {};
    for (const FieldDescription& element : description.elements) {
        PropertyMap properties = element.properties;
        if (!properties.contains(kName) && !element.name.empty()) {
            Property name;
            name.Set(kName, element.type);
            name.value.AppendText(element.name);
            properties[kName] = std::move(name);
        }
        if (!writer.Block(element.type, element.log2Count, properties)) return {};
    }
    return writer.Finish(description.DataType());
}

bool ReadBinarySchema(std::span<const std::uint8_t> data, StructureDescription& description, std::string& error) {
    // Elements are appended while reading, so those of an earlier read have to go first.
    description = StructureDescription();
    error.clear();
    if (auto problem = Reader(data, description).Read()) {
        error = std::move(*problem);
        // Drops the fields and properties that were read before the problem was met.
        description = StructureDescription();
        return false;
    }
    return true;
}

}  // namespace jov::configuration::schema
