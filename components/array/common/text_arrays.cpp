// Numbers written as texts and read back from them as the text array converters do, and texts cut into tokens.
#include "components/array/common/text_arrays.h"

#include "components/scalar/common/number_text.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

namespace jov::array {

QStringList SplitTokens(QStringView text, QStringView delimiters, qsizetype limit) {
    QStringList tokens;
    if (delimiters.isEmpty()) return tokens;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size() && tokens.size() < limit; ++i) {
        const bool delimiter = i == text.size() || delimiters.contains(text[i]);
        if (!delimiter && start < 0) start = i;
        if (delimiter && start >= 0) {
            tokens.append(text.mid(start, i - start).toString());
            start = -1;
        }
    }
    return tokens;
}

QString NumberText(float value, int decimals) {
    return numbers::TrimZeros(tv::FormatFixed(value, decimals));
}

QString CharacterText(float value) {
    // Values beyond the 32-bit range truncate to the integer indefinite, whose low byte is 0.
    const auto byte = static_cast<char>(static_cast<std::uint32_t>(tv::TruncateToInt32(value)) & 0xFF);
    if (byte == 0) return {};
    return tv::DecodeCp1251(QByteArrayView(&byte, 1));
}

}  // namespace jov::array
