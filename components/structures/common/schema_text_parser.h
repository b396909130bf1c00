// The schema text language: a tokenizer over UTF-8 text and a table-driven parser that builds structure
// descriptions. Every message names what went wrong and, where it helps, the token in double quotes.
#pragma once

#include "components/structures/common/schema_description.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jov::configuration::schema {

// Token codes lie above the Unicode range, so that one value holds either a punctuation character or a token kind.
enum TokenCode : char32_t {
    kEndToken = 0x110001,
    kStructToken,
    kTypeNameToken,
    kPropertyNameToken,
    kPropertyKeywordToken,
    kIdentifierToken,
    kStringToken,
    kIntegerToken,
    kFloatToken,
    kBinaryToken,
    kConstToken,
};

struct Token {
    char32_t code = kEndToken;
    std::string text;
    std::int32_t id = 0;  // the field type of a type name, the property id of a property name
};

struct ErrorPosition {
    std::size_t tokenOffset = 0;  // bytes from the start of the text
    std::size_t lineOffset = 0;   // bytes to the start of the token's line
    std::size_t line = 0;         // from 0
    std::size_t column = 0;       // characters from the line's start
};

class SchemaTextParser {
public:
    // Parses the whole text. On success `structures` holds every structure of the text in order; on failure it is
    // empty and Error() and Position() tell why and where.
    bool Parse(std::string_view text, std::vector<StructureDescription>& structures);

    const std::string& Error() const { return error_; }
    const ErrorPosition& Position() const { return position_; }

    // Reads the next token; false when an error was reported. Exposed for tests of the lexical level.
    bool NextToken();
    const Token& Current() const { return token_; }
    void Start(std::string_view text);

private:
    struct Char {
        char32_t code;
        std::uint32_t offset, length;  // its bytes in the text
    };
    static constexpr char32_t kMalformed = 0xFFFF;

    // Tokenizer
    char32_t Peek(std::size_t ahead = 0) const;
    void Advance();
    void Take();  // appends the current character's bytes to the token and advances
    bool ReadNumber();
    bool ReadString();
    bool ReadBinary();

    // Every failure goes through here. With `quoteToken`, a non-empty token text is added in double quotes.
    bool ReportError(std::string message, bool quoteToken = true);

    // Parser
    std::optional<int> Transition(char32_t code);
    bool Enter(int state);
    bool FinishStructure();
    bool FinishElement();
    bool CommitProperty();
    bool AddValue();
    bool OpenProperty();
    bool IsElementOpen() const { return element_.type != kNoElement; }

    std::string_view text_;
    std::vector<Char> chars_;
    std::size_t at_ = 0;
    std::size_t line_ = 0, lineOffset_ = 0, column_ = 0;
    std::size_t tokenOffset_ = 0, tokenLineOffset_ = 0, tokenLine_ = 0, tokenColumn_ = 0;
    Token token_;
    std::string error_;
    ErrorPosition position_;

    int state_ = 2;
    StructureDescription structure_;
    FieldDescription element_;
    Property pending_;
    bool insideFieldBraces_ = false;
    bool constClosed_ = false;  // a "}" came right after a constant's values
    std::vector<StructureDescription> done_;
};

}  // namespace jov::configuration::schema
