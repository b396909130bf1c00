// The language's tokens, as the lexer hands them to the parser.
#pragma once

#include "platform/script/value.h"

#include <QString>

#include <cstdint>
#include <functional>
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

// How many tokens pass between two polls of a long compile.
constexpr std::size_t kCompilePollEvery = 0xFFF;

// Splits a text into tokens as the parser asks for them, so that a huge text never lies in memory twice; comments,
// blanks and line continuations go. Throws ScriptError (a compile error, with its line) on a token it cannot read.
// `poll`, when given, is called every few thousand tokens, so that a host can stop a long text by throwing from it.
class Lexer {
public:
    Lexer(const QString& text, std::function<void()> poll) : s_(text), poll_(std::move(poll)) {}

    // The next token; after the end, End again.
    Token Next();

private:
    [[noreturn]] void Fail(std::int32_t number) const;
    QChar Peek(int ahead = 0) const {
        const qsizetype at = i_ + ahead;
        return at < s_.size() ? s_[at] : QChar();
    }
    void SkipToLineEnd();
    Token Make(Tok kind, QString text = {}) const;
    Token Read(bool statementStart);
    Token ReadString();
    Token ReadNumber();
    Token ReadRadix();
    Token ReadDate();

    const QString& s_;
    std::function<void()> poll_;
    qsizetype i_ = 0;
    int line_ = 1;
    Tok last_ = Tok::Newline;
    std::size_t count_ = 0;
};

}  // namespace tv::script
