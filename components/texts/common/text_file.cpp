// Writing a UTF-8 text file with a byte-order mark and CR LF line ends, making the missing folders first.
#include "components/texts/common/text_file.h"

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

namespace jov::texts {

std::int32_t WriteTextFileUtf8(const QString& path, const QString& text) {
    const QString native = tv::NativePath(path);
    if (native.isEmpty()) return 0;
    if (!tv::FileExists(native) && !tv::EnsureFileFolder(native)) return 0;
    return tv::WriteTextFile(native, text, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf) ? 1 : 0;
}

}  // namespace jov::texts
