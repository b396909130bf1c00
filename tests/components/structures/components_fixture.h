// The rig with a folder of its own for the structure components: schema files, structures made from a schema, and
// the data and index files read back.
#pragma once

#include "base/contract.h"
#include "components/structures/common/frame.h"
#include "components/structures/common/schema_text_parser.h"
#include "components/structures/common/structure_tools.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace structures_test {

namespace schema = jov::configuration::schema;
using Bytes = std::vector<std::uint8_t>;

inline schema::StructureDescription ParseSchema(std::string_view text) {
    std::vector<schema::StructureDescription> list;
    schema::SchemaTextParser parser;
    EXPECT_TRUE(parser.Parse(text, list)) << parser.Error();
    return list.empty() ? schema::StructureDescription() : list.front();
}

// An opened structure of the schema's type and size; Close() finishes it after the fields are written.
struct Structure {
    explicit Structure(const schema::StructureDescription& d) : bytes(d.size) {
        schema::OpenStructure(bytes, d.DataType(), d.size);
    }
    template <class T>
    void Put(std::uint32_t offset, T value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    Bytes Close() {
        schema::CloseStructure(bytes);
        return bytes;
    }
    Bytes bytes;
};

template <class T>
T Get(const Bytes& bytes, std::uint32_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

inline tv::TypedValue Typed(const Bytes& bytes) {
    tv::TypedValue value;
    value.kind = jov::kind::kStructure;
    value.payload = tv::Block(bytes);
    return value;
}

// The structure bytes of a typed value that left a component.
inline Bytes BytesOf(const rig::Sent& sent) {
    if (!sent.typed) return {};
    const tv::Block* block = std::get_if<tv::Block>(&sent.typed->payload);
    if (block == nullptr) return {};
    const auto bytes = block->Bytes();
    return Bytes(bytes.begin(), bytes.end());
}

class StructuresTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }
    QString WriteFile(const QString& name, const Bytes& bytes) const {
        return WriteFile(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)));
    }
    Bytes ReadFile(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = file.readAll();
        return Bytes(all.begin(), all.end());
    }

    // The structures of a data file, cut by their size words.
    static std::vector<Bytes> Split(const Bytes& data) {
        std::vector<Bytes> out;
        for (std::size_t at = 0; at + 4 <= data.size();) {
            const std::uint32_t size = Get<std::uint32_t>(data, static_cast<std::uint32_t>(at));
            if (size < 4 || at + size > data.size()) break;
            out.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                             data.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
        }
        return out;
    }

    QTemporaryDir dir_;
    rig::Rig rig_;
};

}  // namespace structures_test
