// Texts made from numbers and numbers read from texts, as the text array converters do it, and a text cut into
// tokens.
#pragma once

#include <QString>
#include <QStringList>

namespace jov::array {

// The runs of characters that are none of `delimiters`, at most `limit` of them; delimiters at either end or in a
// row give no empty token. An empty text or an empty set of delimiters gives none.
QStringList SplitTokens(QStringView text, QStringView delimiters, qsizetype limit);

// Fixed point with `decimals` decimals, then without the zeros that end the decimals and without a point left last:
// 2.5 with 3 decimals gives "2.5", 3 gives "3", and 100 with none stays "100".
QString NumberText(float value, int decimals);

// The value truncated to an integer, its low byte taken as one character of code page 1251 (65 gives "A"). A zero
// byte, and a value that is not finite or beyond the 32-bit range, give an empty text.
QString CharacterText(float value);

}  // namespace jov::array
