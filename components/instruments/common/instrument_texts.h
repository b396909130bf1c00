// What several instruments share of their settings and wire texts: coded settings whose property texts map to
// codes, numbers written as the C formats of their commands write them, readings taken from a reply line, and the
// baud rates an instrument accepts.
#pragma once

#include "platform/files/numbers.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace jov::instruments {

// The texts of a coded setting in code order. A text selects its code by exact, case-sensitive comparison, any
// other text `otherCode`; a code outside the list reads as the text of `otherText`.
class Choices {
public:
    constexpr Choices(std::span<const char* const> texts, std::int32_t otherCode, std::int32_t otherText)
        : texts_(texts), otherCode_(otherCode), otherText_(otherText) {}

    std::int32_t Code(const QString& text) const {
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (text == QString::fromUtf8(texts_[i])) return static_cast<std::int32_t>(i);
        return otherCode_;
    }
    QString Text(std::int32_t code) const {
        const bool listed = code >= 0 && static_cast<std::size_t>(code) < texts_.size();
        return QString::fromUtf8(
            texts_[listed ? static_cast<std::size_t>(code) : static_cast<std::size_t>(otherText_)]);
    }
    std::size_t Size() const { return texts_.size(); }

private:
    std::span<const char* const> texts_;
    std::int32_t otherCode_;
    std::int32_t otherText_;
};

// A number as "%.*f" writes it into a command, whatever the locale.
inline QByteArray Fixed(double value, int decimals = 6) {
    return tv::FormatFixed(value, decimals).toLatin1();
}

// A reading line or answer as "%f" takes it: the number it begins with (blanks skipped), else the last reading
// again. Before the first number has been read there is no reading at all, unless the instrument gives one at start.
class LineReading {
public:
    LineReading() = default;
    explicit LineReading(float initial) : last_(initial) {}

    std::optional<float> Take(const QByteArray& line) {
        if (const auto scanned = tv::ScanNumber(QString::fromLatin1(line))) last_ = static_cast<float>(scanned->value);
        return last_;
    }

private:
    std::optional<float> last_;
};

// A baud rate as an instrument takes it: one outside its list becomes 9600.
inline std::int32_t AcceptedBaudRate(std::int32_t requested, std::span<const int> accepted) {
    return std::find(accepted.begin(), accepted.end(), requested) != accepted.end() ? requested : 9600;
}

}  // namespace jov::instruments
