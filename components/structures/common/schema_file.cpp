/*
 * Chooses the format from the path's extension, loads the whole file and hands the bytes to the
 * binary reader or the text parser. Each result is built in a local object and moved to the caller
 * on success, so after any other outcome the caller's description is unchanged.
 */
#include "components/structures/common/schema_file.h"

#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_text_parser.h"
#include "platform/files/paths.h"

#include <QFile>

namespace jov::configuration::schema {

SchemaFileResult ReadSchemaFile(const QString& path, StructureDescription& description) {
    // A path without a dot is compared whole and matches no extension, as each of them begins with
    // one.
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString extension = dot < 0 ? path : path.mid(dot);
    const bool binary = extension == u".bin" || extension == u".jbinary1";
    const bool text = extension == u".schema" || extension == u".jschema1";
    if (!binary && !text) return SchemaFileResult::kNotRead;
    QFile file(tv::NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return SchemaFileResult::kNotRead;
    const QByteArray bytes = file.readAll();
    if (binary) {
        std::string error;
        StructureDescription read;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        if (!ReadBinarySchema({data, static_cast<std::size_t>(bytes.size())}, read, error))
            return SchemaFileResult::kInvalid;
        description = std::move(read);
        return SchemaFileResult::kLoaded;
    }
    std::vector<StructureDescription> structures;
    // A text that parses but holds no structure counts as invalid too.
    if (!SchemaTextParser().Parse({bytes.constData(), static_cast<std::size_t>(bytes.size())}, structures) ||
        structures.empty())
        return SchemaFileResult::kInvalid;
    description = std::move(structures.front());
    return SchemaFileResult::kLoaded;
}

}  // namespace jov::configuration::schema
