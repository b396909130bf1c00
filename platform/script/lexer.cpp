// The hand-written lexer: a program text split into names, numbers, texts, dates and punctuation, line by line.
#include "platform/script/lexer.h"

#include <cmath>

namespace tv::script {

namespace {

// An underscore may continue a name but not start one, which leaves a lone "_" free to mark a line
// continuation.
bool IsNameStart(QChar c) {
    return c.isLetter();
}
bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

Token Lexer::Next() {
    // kCompilePollEvery serves as a bit mask, not as a divisor: a value of 1023, say, would let
    // poll_ run at every 1024th token. It should stay one less than a power of two for an even
    // interval.
    if (poll_ && (++count_ & kCompilePollEvery) == 0) {
        try {
            poll_();
        } catch (ScriptError& e) {
            if (e.line == 0) e.line = line_;
            throw;
        }
    }
    // A token after a line end or a colon begins a statement, which decides whether "rem" is a
    // comment.
    Token t = Read(last_ == Tok::Newline || last_ == Tok::Colon);
    last_ = t.kind;
    return t;
}

// Always throws, so callers rely on it not to return and need no return of their own after it.
void Lexer::Fail(std::int32_t number) const {
    throw ScriptError::Compile(number, line_);
}

void Lexer::SkipToLineEnd() {
    while (i_ < s_.size() && s_[i_] != QLatin1Char('\n') && s_[i_] != QLatin1Char('\r'))
        ++i_;
}

Token Lexer::Make(Tok kind, QString text) const {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.line = line_;
    return t;
}

Token Lexer::Read(bool statementStart) {
    // Loops because several continued lines may follow one another.
    while (true) {
        // Blanks, and a line continuation: " _" before the end of the line.
        while (i_ < s_.size() && (s_[i_] == QLatin1Char(' ') || s_[i_] == QLatin1Char('\t') || s_[i_].isSpace()) &&
               s_[i_] != QLatin1Char('\n') && s_[i_] != QLatin1Char('\r'))
            ++i_;
        if (Peek() == QLatin1Char('_') && !IsNamePart(Peek(1))) {
            qsizetype j = i_ + 1;
            while (j < s_.size() && (s_[j] == QLatin1Char(' ') || s_[j] == QLatin1Char('\t')))
                ++j;
            // The underscore joins lines only if nothing but blanks follows it up to the line end
            // or the end of the text. Otherwise i_ stays on it and it ends in error 1032 below.
            if (j >= s_.size() || s_[j] == QLatin1Char('\n') || s_[j] == QLatin1Char('\r')) {
                i_ = j;
                if (Peek() == QLatin1Char('\r')) ++i_;
                if (Peek() == QLatin1Char('\n')) ++i_;
                // The line is counted but no Newline token is given, so the parser sees one
                // statement while later tokens still carry their true line.
                ++line_;
                continue;
            }
        }
        break;
    }
    if (i_ >= s_.size()) return Make(Tok::End);
    const QChar c = s_[i_];
    if (c == QLatin1Char('\'')) {
        // Stops in front of the line break, so the next Read still gives the Newline that ends the
        // statement.
        SkipToLineEnd();
        return Read(statementStart);
    }
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        // Made before line_ goes up, so the token belongs to the line it ends. CR LF counts as one
        // break.
        Token t = Make(Tok::Newline);
        if (c == QLatin1Char('\r') && Peek(1) == QLatin1Char('\n')) ++i_;
        ++i_;
        ++line_;
        return t;
    }
    if (c == QLatin1Char(':')) {
        ++i_;
        return Make(Tok::Colon, QStringLiteral(":"));
    }
    if (c == QLatin1Char('"')) return ReadString();
    // A point begins a number only with a digit after it: ".5" is a number, while in ".x" the
    // point is punctuation.
    if (c.isDigit() || (c == QLatin1Char('.') && Peek(1).isDigit())) return ReadNumber();
    // "&o" needs a digit after it, so "a &other" remains a concatenation.
    if (c == QLatin1Char('&') && (Peek(1).toLower() == QLatin1Char('h') || Peek(1).toLower() == QLatin1Char('o')) &&
        (Peek(2).isDigit() || Peek(1).toLower() == QLatin1Char('h')))
        return ReadRadix();
    if (c == QLatin1Char('#') && statementStart == false) return ReadDate();
    if (c == QLatin1Char('#')) return ReadDate();
    if (IsNameStart(c)) {
        const qsizetype start = i_;
        while (i_ < s_.size() && IsNamePart(s_[i_]))
            ++i_;
        const QString shown = s_.mid(start, i_ - start);
        if (shown.size() > 255) Fail(1030);
        // The lowered text is for comparing, which makes names indifferent to case; display keeps
        // the spelling for messages.
        Token t = Make(Tok::Name, shown.toLower());
        t.display = shown;
        // Elsewhere in a statement "rem" is a name like any other, as is "[rem]", which takes the
        // branch below.
        if (statementStart && t.text == QLatin1String("rem")) {
            SkipToLineEnd();
            return Read(true);
        }
        return t;
    }
    if (c == QLatin1Char('[')) {  // a bracketed name: any characters but the brackets
        const qsizetype close = s_.indexOf(QLatin1Char(']'), i_ + 1);
        if (close < 0) Fail(1007);
        const QString shown = s_.mid(i_ + 1, close - i_ - 1);
        if (shown.contains(QLatin1Char('\n'))) Fail(1007);
        i_ = close + 1;
        Token t = Make(Tok::Name, shown.toLower());
        t.display = shown;
        return t;
    }
    ++i_;
    const QChar n = Peek();
    if (c == QLatin1Char('<') && n == QLatin1Char('=')) return ++i_, Make(Tok::Punct, QStringLiteral("<="));
    if (c == QLatin1Char('>') && n == QLatin1Char('=')) return ++i_, Make(Tok::Punct, QStringLiteral(">="));
    if (c == QLatin1Char('<') && n == QLatin1Char('>')) return ++i_, Make(Tok::Punct, QStringLiteral("<>"));
    // "=<" and "=>" are given out as "<=" and ">=", so the parser has one spelling of each to deal
    // with.
    if (c == QLatin1Char('=') && n == QLatin1Char('<')) return ++i_, Make(Tok::Punct, QStringLiteral("<="));
    if (c == QLatin1Char('=') && n == QLatin1Char('>')) return ++i_, Make(Tok::Punct, QStringLiteral(">="));
    // Each punctuation's text is made once: a long expression has millions of them.
    static const QString kSingle = QStringLiteral("()=<>+-*/\\^&,.");
    static const std::vector<QString> kTexts = [] {
        std::vector<QString> texts;
        for (QChar p : kSingle)
            texts.emplace_back(p);
        return texts;
    }();
    if (const qsizetype at = kSingle.indexOf(c); at >= 0) return Make(Tok::Punct, kTexts[static_cast<std::size_t>(at)]);
    --i_;
    Fail(1032);
}

Token Lexer::ReadString() {
    QString text;
    ++i_;
    while (true) {
        if (i_ >= s_.size() || s_[i_] == QLatin1Char('\n') || s_[i_] == QLatin1Char('\r')) Fail(1033);
        if (s_[i_] == QLatin1Char('"')) {
            // A doubled quote stands for one quote in the text: "a""b" reads as a"b. A text must
            // close on its own line, or error 1033 follows.
            if (Peek(1) == QLatin1Char('"')) {
                text += QLatin1Char('"');
                i_ += 2;
                continue;
            }
            ++i_;
            break;
        }
        text += s_[i_++];
    }
    Token t = Make(Tok::String);
    t.value = Value::String(text);
    return t;
}

// Reads no sign: "-5" comes out as a punctuation token and the number 5.
Token Lexer::ReadNumber() {
    const qsizetype start = i_;
    bool real = false;
    while (Peek().isDigit())
        ++i_;
    if (Peek() == QLatin1Char('.')) {
        real = true;
        ++i_;
        while (Peek().isDigit())
            ++i_;
    }
    // The letter is taken as an exponent only when digits follow, with or without a sign. In "1e"
    // it is left in place and fails the test below with error 1025, as "12abc" does.
    if (Peek().toLower() == QLatin1Char('e') &&
        (Peek(1).isDigit() || ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && Peek(2).isDigit()))) {
        real = true;
        i_ += 2;
        while (Peek().isDigit())
            ++i_;
    }
    if (IsNamePart(Peek())) Fail(1025);
    const QString digits = s_.mid(start, i_ - start);
    bool ok = false;
    double v = digits.toDouble(&ok);
    if (!ok) {
        if (std::isinf(v)) Fail(1031);
        v = 0;  // below the smallest Double: the language reads it as 0
    }
    Token t = Make(Tok::Number);
    // The smallest type that fits is chosen: 32767 is an Integer, 32768 a Long, 2147483648 a
    // Double. A point or an exponent makes a Double whatever the size, so "1.0" is one.
    if (!real && v <= 32767) {
        t.value = Value::Integer(static_cast<std::int16_t>(v));
    } else if (!real && v <= 2147483647.0) {
        t.value = Value::Long(static_cast<std::int32_t>(v));
    } else {
        t.value = Value::Double(v);
    }
    return t;
}

Token Lexer::ReadRadix() {
    const bool hex = Peek(1).toLower() == QLatin1Char('h');
    i_ += 2;
    const qsizetype start = i_;
    while (hex ? QStringLiteral("0123456789abcdefABCDEF").contains(Peek())
               : (Peek() >= QLatin1Char('0') && Peek() <= QLatin1Char('7')))
        ++i_;
    if (i_ == start) Fail(1031);
    const qsizetype end = i_;
    const bool longSuffix = Peek() == QLatin1Char('&');
    if (longSuffix) ++i_;
    bool ok = false;
    const qulonglong v = s_.mid(start, end - start).toULongLong(&ok, hex ? 16 : 8);
    // The scan let only valid digits through, so ok is false just when the value exceeds 64 bits;
    // the second test stops &H1FFFFFFFF. &HFFFFFFFF still passes and becomes the Long -1.
    if (!ok || v > 0xFFFFFFFFull) Fail(1031);
    Token t = Make(Tok::Number);
    // Up to 16 bits the literal is an Integer, so &HFFFF is -1; up to 32 bits, or with the
    // Long suffix, a Long, so &HFFFF& is 65535.
    if (v <= 0xFFFF && !longSuffix)
        t.value = Value::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    else
        t.value = Value::Long(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return t;
}

Token Lexer::ReadDate() {
    const qsizetype close = s_.indexOf(QLatin1Char('#'), i_ + 1);
    const qsizetype lineEnd = s_.indexOf(QLatin1Char('\n'), i_ + 1);
    // The closing mark must come before the next line feed, or a single "#" would swallow text
    // from later lines.
    if (close < 0 || (lineEnd >= 0 && lineEnd < close)) Fail(1032);
    const auto date = ParseDateText(s_.mid(i_ + 1, close - i_ - 1));
    if (!date) Fail(1032);
    // Moved only once the date has been read, so i_ still stands at the opening mark when an error
    // is thrown.
    i_ = close + 1;
    Token t = Make(Tok::Date);
    t.value = Value::Date(*date);
    return t;
}

}  // namespace tv::script
