// The layouts of the office containers for the file rounds: a ZIP package's headers and a BIFF8 workbook's records.
#pragma once

#include "tests/files/mutation.h"

namespace files {

// Each local header with its data is a piece; its sizes and name length, and those of the central headers, are
// numbers.
Layout ZipLayout(const QByteArray& bytes);
// The records of the workbook stream are the pieces, their lengths the numbers; the stream is found by its first
// BIFF8 BOF record and walked as long as records follow one another.
Layout XlsLayout(const QByteArray& bytes);

}  // namespace files
