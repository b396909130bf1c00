// Writing a text file in UTF-8 as the system's text files are: a byte-order mark first and CR LF line ends, the
// missing folders of the path made first.
#pragma once

#include <QString>

#include <cstdint>

namespace jov::texts {

// 1 when the whole text reached the file, 0 when the folder could not be made or the file could not be opened,
// written or closed; a file that fails is left as it was.
[[nodiscard]] std::int32_t WriteTextFileUtf8(const QString& path, const QString& text);

}  // namespace jov::texts
