// The ZIP and BIFF8 layouts that the rounds of office files damage.
#include "tests/files/office_layouts.h"

namespace files {
namespace {

// Starts from the highest byte, so 34 12 reads as 0x1234. The unsigned cast prevents sign
// extension; the caller keeps at + width inside the data.
std::uint32_t Le(const QByteArray& b, qsizetype at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

}  // namespace

Layout ZipLayout(const QByteArray& b) {
    Layout layout;
    for (qsizetype p = b.indexOf("PK\x03\x04"); p >= 0 && p + 30 <= b.size(); p = b.indexOf("PK\x03\x04", p + 4)) {
        for (const auto& [offset, width] : {std::pair{14, 4}, {18, 4}, {22, 4}, {26, 2}})
            layout.numbers.push_back({std::size_t(p + offset), std::size_t(width)});
        // Fixed header, name, extra field and compressed data: 30 + 8 + 0 + 100 makes 138 bytes. A
        // size running past the file yields no piece, though its numbers stay.
        const qsizetype end = p + 30 + Le(b, p + 26, 2) + Le(b, p + 28, 2) + Le(b, p + 18, 4);
        if (end <= b.size()) layout.pieces.push_back({std::size_t(p), std::size_t(end)});
    }
    for (qsizetype p = b.indexOf("PK\x01\x02"); p >= 0 && p + 46 <= b.size(); p = b.indexOf("PK\x01\x02", p + 4))
        for (const auto& [offset, width] : {std::pair{20, 4}, {24, 4}, {28, 2}, {42, 4}})
            layout.numbers.push_back({std::size_t(p + offset), std::size_t(width)});
    return layout;
}

Layout XlsLayout(const QByteArray& b) {
    Layout layout;
    // The length is given because the pattern ends in a zero byte, which would otherwise be lost.
    qsizetype p = b.indexOf(QByteArray("\x09\x08\x10\x00", 4));
    while (p >= 0 && p + 4 <= b.size()) {
        const qsizetype end = p + 4 + Le(b, p + 2, 2);
        // A zero type or a record past the end stops the walk; earlier pieces are kept.
        if (Le(b, p, 2) == 0 || end > b.size()) break;
        layout.pieces.push_back({std::size_t(p), std::size_t(end)});
        layout.numbers.push_back({std::size_t(p + 2), 2});
        p = end;
    }
    return layout;
}

}  // namespace files
