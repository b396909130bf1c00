// The lexical level of the schema language: UTF-8 decoding, comments, words, strings, binary strings and numbers.
#include "components/structures/common/schema_text_parser.h"

#include <algorithm>
#include <array>

namespace jov::configuration::schema {
namespace {

// Splits schema text into tokens, one for each call of NextToken(). The text is first decoded
// whole into characters that remember their bytes, so that the reading code can look ahead by
// character and still copy the original bytes. Start() has to come first, and the bytes behind its
// view must outlive the reading, because tokens are copied from them. The position is recorded
// once blanks and comments are passed, so an error points at the start of its token and not at the
// character that broke it.
constexpr bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsHexDigit(char32_t c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
constexpr bool IsSpace(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsDigitOrSeparator(char32_t c) {
    return IsDigit(c) || c == '\'';
}

struct Keyword {
    std::string_view word;
    char32_t code;
    std::int32_t id;
};

// Matching is exact and case-sensitive. "float" and "double" are second spellings of f32 and f64.
// "end_group" yields the same code and id as "group", so only the token's text tells the two
// apart.
constexpr std::array kKeywords = {
    Keyword{"struct", kStructToken, 0},
    Keyword{"const", kConstToken, 0},
    Keyword{"property", kPropertyKeywordToken, 0},
    Keyword{"char", kTypeNameToken, kChar},
    Keyword{"u8", kTypeNameToken, kU8},
    Keyword{"s8", kTypeNameToken, kS8},
    Keyword{"u16", kTypeNameToken, kU16},
    Keyword{"s16", kTypeNameToken, kS16},
    Keyword{"u32", kTypeNameToken, kU32},
    Keyword{"s32", kTypeNameToken, kS32},
    Keyword{"u64", kTypeNameToken, kU64},
    Keyword{"s64", kTypeNameToken, kS64},
    Keyword{"f32", kTypeNameToken, kF32},
    Keyword{"f64", kTypeNameToken, kF64},
    Keyword{"float", kTypeNameToken, kF32},
    Keyword{"double", kTypeNameToken, kF64},
    Keyword{"end_group", kPropertyNameToken, kGroup},
};

// The code points of the text with their bytes. A zero byte or a byte that cannot start a character ends the text;
// a stray continuation byte is skipped; a sequence cut short or broken becomes one malformed character.
template <typename Char>
std::vector<Char> Decode(std::string_view text, char32_t malformed) {
    std::vector<Char> chars;
    // A character takes at least one byte, so the byte count is an upper bound and the vector does
    // not grow again.
    chars.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0 || lead >= 0xF8) break;
        if (lead >= 0x80 && lead < 0xC0) {
            ++i;
            continue;
        }
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        std::size_t taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            if ((next & 0xC0) != 0x80) break;
            code = (code << 6) | (next & 0x3F);
        }
        // Only the bytes taken so far belong to the malformed character; the byte that broke the
        // sequence is decoded afresh in the next round.
        if (taken < length) code = malformed;
        chars.push_back({code, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(taken)});
        i += taken;
    }
    return chars;
}

}  // namespace

// Resets the reading position and the last error, so one object can read several texts in turn.
void SchemaTextParser::Start(std::string_view text) {
    text_ = text;
    chars_ = Decode<Char>(text, kMalformed);
    at_ = 0;
    line_ = lineOffset_ = column_ = 0;
    token_ = Token();
    error_.clear();
    position_ = ErrorPosition();
}

// Past the last character this gives kEndToken, so callers can look ahead without checking the
// length. Loops that run up to a closing mark must test for it, or they would not stop on an
// unclosed text.
char32_t SchemaTextParser::Peek(std::size_t ahead) const {
    return at_ + ahead < chars_.size() ? chars_[at_ + ahead].code : char32_t{kEndToken};
}

// The only place that moves the position, so that line and column stay right inside strings and
// comments too. Columns count characters, while offsets count bytes. At the end of the text it
// does nothing.
void SchemaTextParser::Advance() {
    if (at_ >= chars_.size()) return;
    if (chars_[at_].code == '\n') {
        ++line_;
        column_ = 0;
        lineOffset_ = chars_[at_].offset + 1;
    } else {
        ++column_;
    }
    ++at_;
}

void SchemaTextParser::Take() {
    if (at_ >= chars_.size()) return;
    token_.text.append(text_.substr(chars_[at_].offset, chars_[at_].length));
    Advance();
}

// Returns false so that a caller can report and fail in one statement. The position is the one
// NextToken() stored for the token.
bool SchemaTextParser::ReportError(std::string message, bool quoteToken) {
    if (quoteToken && !token_.text.empty()) message += " \"" + token_.text + "\"";
    error_ = std::move(message);
    position_ = {tokenOffset_, tokenLineOffset_, tokenLine_, tokenColumn_};
    return false;
}

bool SchemaTextParser::NextToken() {
    token_ = Token();
    for (;;) {
        const char32_t c = Peek();
        if (IsSpace(c)) {
            Advance();
        } else if (c == '#' || (c == '/' && Peek(1) == '/')) {
            // Stops before the line feed, which the next round skips as a blank and counts as a
            // new line.
            while (Peek() != kEndToken && Peek() != '\n')
                Advance();
        } else if (c == '/' && Peek(1) == '*') {
            Advance();
            Advance();
            while (Peek() != kEndToken && !(Peek() == '*' && Peek(1) == '/'))
                Advance();
            Advance();
            Advance();
        } else {
            break;
        }
    }
    tokenOffset_ = at_ < chars_.size() ? chars_[at_].offset : text_.size();
    tokenLineOffset_ = lineOffset_;
    tokenLine_ = line_;
    tokenColumn_ = column_;

    const char32_t c = Peek();
    if (c == kEndToken) return true;
    if (c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == '=') {
        token_.code = c;
        Take();
        return true;
    }
    if (IsAsciiLetter(c) || c == '_') {
        while (IsAsciiLetter(Peek()) || IsDigit(Peek()) || Peek() == '_')
            Take();
        token_.code = kIdentifierToken;
        for (const auto& keyword : kKeywords)
            if (keyword.word == token_.text) {
                token_.code = keyword.code;
                token_.id = keyword.id;
                return true;
            }
        // Keywords were tried first, so a property word gets here only if it is not one of them. A
        // word that is neither stays an identifier with id 0.
        if (const auto id = PropertyIdOf(token_.text); id && *id != kConst) {
            token_.code = kPropertyNameToken;
            token_.id = *id;
        }
        return true;
    }
    if (c == '"') return ReadString();
    if (c == '<') return ReadBinary();
    if (IsDigit(c) || c == '+' || c == '-') return ReadNumber();
    // Must come before the general case below, which would copy the broken bytes into the message.
    if (c == kMalformed) return ReportError("unknown character");
    // Taken first so that the message can quote the character.
    Take();
    return ReportError(c >= 0x80 ? "invalid character" : "unknown token");
}

// The token text holds the content without its quotes and with escapes resolved. A line feed
// inside the quotes is accepted and becomes part of the text.
bool SchemaTextParser::ReadString() {
    Advance();
    token_.code = kStringToken;
    for (;;) {
        const char32_t c = Peek();
        if (c == kEndToken || c == kMalformed) return ReportError("expected double quotes");
        if (c == '"') {
            Advance();
            return true;
        }
        if (c != '\\') {
            Take();
            continue;
        }
        // Drops the backslash; only the character it stands for is added to the text.
        Advance();
        const char32_t escaped = Peek();
        if (escaped == kEndToken || escaped == kMalformed) return ReportError("expected double quotes");
        static constexpr std::pair<char32_t, char> kEscapes[] = {
            {'"', '"'}, {'\\', '\\'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};
        const auto* found = std::ranges::find(kEscapes, escaped, &std::pair<char32_t, char>::first);
        if (found == std::end(kEscapes)) return ReportError("invalid escape sequence", false);
        token_.text.push_back(found->second);
        Advance();
    }
}

// The text keeps the hexadecimal digits, not the bytes they stand for: "<0aff>" gives "0aff".
// Blanks between the digits are refused, as are an empty string and an odd number of digits.
bool SchemaTextParser::ReadBinary() {
    Advance();
    token_.code = kBinaryToken;
    for (;;) {
        const char32_t c = Peek();
        if (c == kEndToken || c == kMalformed) return ReportError("expected '>'");
        if (c == '>') break;
        if (!IsHexDigit(c)) return ReportError("invalid binary string");
        Take();
    }
    Advance();
    if (token_.text.empty() || token_.text.size() % 2 != 0) return ReportError("invalid binary string");
    return true;
}

bool SchemaTextParser::ReadNumber() {
    token_.code = kIntegerToken;
    int count = 0;
    const char32_t first = Peek();
    // A plus sign is dropped, while a minus sign stays in the text and is converted with the
    // digits.
    if (first == '+') {
        Advance();
    } else if (first == '-') {
        Take();
    } else {
        count = Peek(1) < 0x80 || Peek(1) == kEndToken ? 1 : 0;  // the end of the text counts as ASCII
        Take();
    }
    // The index of the first digit in the text, behind a minus sign if there is one: 1 for
    // "-0x1F", 0 for "0x1F". The hexadecimal test below needs it to see that a single "0" precedes
    // the "x".
    const std::size_t digitsStart = token_.text.size() - (count == 1 ? 1 : 0);
    while (IsDigitOrSeparator(Peek())) {
        Take();
        ++count;
    }
    const auto exponent = [&] {
        Take();
        if (Peek() == '+' || Peek() == '-') Take();
        // The count starts again, so that "1e" or "1e+" ends with 0 and is refused below.
        count = 0;
        while (IsDigitOrSeparator(Peek())) {
            Take();
            ++count;
        }
    };
    // Tested before the exponent, as "e" is a digit here: "0x1e5" is one integer. Only a small "x"
    // is accepted.
    if (count == 1 && token_.text.substr(digitsStart) == "0" && Peek() == 'x') {
        Take();
        count = 0;
        while (IsHexDigit(Peek()) || Peek() == '\'') {
            Take();
            ++count;
        }
    } else if (Peek() == '.') {
        // Digits after the point are not counted, so "5." is accepted while "-.5" is refused.
        token_.code = kFloatToken;
        Take();
        while (IsDigitOrSeparator(Peek()))
            Take();
        if (Peek() == 'e' || Peek() == 'E') exponent();
    } else if (Peek() == 'e' || Peek() == 'E') {
        token_.code = kFloatToken;
        exponent();
    }
    if (count == 0) return ReportError("invalid number");
    return true;
}

}  // namespace jov::configuration::schema
