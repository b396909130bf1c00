// The language's tokens, as the lexer hands them to the parser.
#pragma once

#include "platform/script/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tv::script {

enum class Tok : std::uint8_t { End, Newline, Colon, Name, Number, String, Date, Punct };

struct Token {
    Tok kind = Tok::End;
    QString text;     // lower-cased for names; the punctuation itself otherwise
    QString display;  // a name as written
    Value value;
    int line = 1;
};

// Splits a text into tokens; comments, blanks and line continuations go. Throws ScriptError (a compile error,
// with its line) on a token it cannot read.
std::vector<Token> Tokenize(const QString& text);

}  // namespace tv::script
