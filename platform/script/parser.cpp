// The language's tokens and grammar: a hand-written lexer and a recursive-descent parser, statement by statement.
// Nesting is bounded, so that no text, however deep, can exhaust the stack.
#include "platform/script/parser.h"

#include <QSet>

#include <optional>

namespace tv::script {

namespace {

enum class Tok : std::uint8_t { End, Newline, Colon, Name, Number, String, Date, Punct };

struct Token {
    Tok kind = Tok::End;
    QString text;     // lower-cased for names; the punctuation itself otherwise
    QString display;  // a name as written
    Value value;
    int line = 1;
};

const QSet<QString>& ReservedWords() {
    static const QSet<QString> words = {
        QStringLiteral("and"),      QStringLiteral("byref"),    QStringLiteral("byval"),    QStringLiteral("call"),
        QStringLiteral("case"),     QStringLiteral("class"),    QStringLiteral("const"),    QStringLiteral("dim"),
        QStringLiteral("do"),       QStringLiteral("each"),     QStringLiteral("else"),     QStringLiteral("elseif"),
        QStringLiteral("empty"),    QStringLiteral("end"),      QStringLiteral("eqv"),      QStringLiteral("erase"),
        QStringLiteral("error"),    QStringLiteral("exit"),     QStringLiteral("explicit"), QStringLiteral("false"),
        QStringLiteral("for"),      QStringLiteral("function"), QStringLiteral("if"),       QStringLiteral("imp"),
        QStringLiteral("in"),       QStringLiteral("is"),       QStringLiteral("loop"),     QStringLiteral("mod"),
        QStringLiteral("new"),      QStringLiteral("next"),     QStringLiteral("not"),      QStringLiteral("nothing"),
        QStringLiteral("null"),     QStringLiteral("on"),       QStringLiteral("option"),   QStringLiteral("or"),
        QStringLiteral("preserve"), QStringLiteral("private"),  QStringLiteral("public"),   QStringLiteral("redim"),
        QStringLiteral("rem"),      QStringLiteral("select"),   QStringLiteral("set"),      QStringLiteral("step"),
        QStringLiteral("sub"),      QStringLiteral("then"),     QStringLiteral("to"),       QStringLiteral("true"),
        QStringLiteral("until"),    QStringLiteral("wend"),     QStringLiteral("while"),    QStringLiteral("with"),
        QStringLiteral("xor"),
    };
    return words;
}

bool IsNameStart(QChar c) {
    return c.isLetter();
}
bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Splits a text into tokens; comments, blanks and line continuations go.
class Lexer {
public:
    explicit Lexer(const QString& text) : s_(text) {}

    std::vector<Token> Run() {
        std::vector<Token> out;
        while (true) {
            Token t = Next(out.empty() || out.back().kind == Tok::Newline || out.back().kind == Tok::Colon);
            const bool end = t.kind == Tok::End;
            out.push_back(std::move(t));
            if (end) break;
        }
        return out;
    }

private:
    [[noreturn]] void Fail(std::int32_t number) const { throw ScriptError::Compile(number, line_); }

    QChar Peek(int ahead = 0) const {
        const qsizetype at = i_ + ahead;
        return at < s_.size() ? s_[at] : QChar();
    }

    void SkipToLineEnd() {
        while (i_ < s_.size() && s_[i_] != QLatin1Char('\n') && s_[i_] != QLatin1Char('\r'))
            ++i_;
    }

    Token Make(Tok kind, QString text = {}) const {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = line_;
        return t;
    }

    Token Next(bool statementStart) {
        while (true) {
            // Blanks, and a line continuation: " _" before the end of the line.
            while (i_ < s_.size() && (s_[i_] == QLatin1Char(' ') || s_[i_] == QLatin1Char('\t') || s_[i_].isSpace()) &&
                   s_[i_] != QLatin1Char('\n') && s_[i_] != QLatin1Char('\r'))
                ++i_;
            if (Peek() == QLatin1Char('_') && !IsNamePart(Peek(1))) {
                qsizetype j = i_ + 1;
                while (j < s_.size() && (s_[j] == QLatin1Char(' ') || s_[j] == QLatin1Char('\t')))
                    ++j;
                if (j >= s_.size() || s_[j] == QLatin1Char('\n') || s_[j] == QLatin1Char('\r')) {
                    i_ = j;
                    if (Peek() == QLatin1Char('\r')) ++i_;
                    if (Peek() == QLatin1Char('\n')) ++i_;
                    ++line_;
                    continue;
                }
            }
            break;
        }
        if (i_ >= s_.size()) return Make(Tok::End);
        const QChar c = s_[i_];
        if (c == QLatin1Char('\'')) {
            SkipToLineEnd();
            return Next(statementStart);
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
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
        if (c.isDigit() || (c == QLatin1Char('.') && Peek(1).isDigit())) return ReadNumber();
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
            Token t = Make(Tok::Name, shown.toLower());
            t.display = shown;
            if (statementStart && t.text == QLatin1String("rem")) {
                SkipToLineEnd();
                return Next(true);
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
        if (c == QLatin1Char('=') && n == QLatin1Char('<')) return ++i_, Make(Tok::Punct, QStringLiteral("<="));
        if (c == QLatin1Char('=') && n == QLatin1Char('>')) return ++i_, Make(Tok::Punct, QStringLiteral(">="));
        static const QString kSingle = QStringLiteral("()=<>+-*/\\^&,.");
        if (kSingle.contains(c)) return Make(Tok::Punct, QString(c));
        --i_;
        Fail(1032);
    }

    Token ReadString() {
        QString text;
        ++i_;
        while (true) {
            if (i_ >= s_.size() || s_[i_] == QLatin1Char('\n') || s_[i_] == QLatin1Char('\r')) Fail(1033);
            if (s_[i_] == QLatin1Char('"')) {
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

    Token ReadNumber() {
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
        if (Peek().toLower() == QLatin1Char('e') &&
            (Peek(1).isDigit() ||
             ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && Peek(2).isDigit()))) {
            real = true;
            i_ += 2;
            while (Peek().isDigit())
                ++i_;
        }
        if (IsNamePart(Peek())) Fail(1025);
        const QString digits = s_.mid(start, i_ - start);
        bool ok = false;
        const double v = digits.toDouble(&ok);
        if (!ok) Fail(1031);
        Token t = Make(Tok::Number);
        if (!real && v <= 32767) {
            t.value = Value::Integer(static_cast<std::int16_t>(v));
        } else if (!real && v <= 2147483647.0) {
            t.value = Value::Long(static_cast<std::int32_t>(v));
        } else {
            t.value = Value::Double(v);
        }
        return t;
    }

    Token ReadRadix() {
        const bool hex = Peek(1).toLower() == QLatin1Char('h');
        i_ += 2;
        const qsizetype start = i_;
        while (hex ? QStringLiteral("0123456789abcdefABCDEF").contains(Peek())
                   : (Peek() >= QLatin1Char('0') && Peek() <= QLatin1Char('7')))
            ++i_;
        if (i_ == start) Fail(1031);
        if (Peek() == QLatin1Char('&')) ++i_;  // the Long suffix
        bool ok = false;
        const qulonglong v = s_.mid(start, i_ - start).remove(QLatin1Char('&')).toULongLong(&ok, hex ? 16 : 8);
        if (!ok || v > 0xFFFFFFFFull) Fail(1031);
        Token t = Make(Tok::Number);
        // Up to 16 bits the literal is an Integer, so &HFFFF is -1; up to 32 bits a Long.
        if (v <= 0xFFFF)
            t.value = Value::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
        else
            t.value = Value::Long(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        return t;
    }

    Token ReadDate() {
        const qsizetype close = s_.indexOf(QLatin1Char('#'), i_ + 1);
        const qsizetype lineEnd = s_.indexOf(QLatin1Char('\n'), i_ + 1);
        if (close < 0 || (lineEnd >= 0 && lineEnd < close)) Fail(1032);
        const auto date = ParseDateText(s_.mid(i_ + 1, close - i_ - 1));
        if (!date) Fail(1032);
        i_ = close + 1;
        Token t = Make(Tok::Date);
        t.value = Value::Date(*date);
        return t;
    }

    const QString& s_;
    qsizetype i_ = 0;
    int line_ = 1;
};

constexpr int kDeepest = 200;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::unique_ptr<Module> Run() {
        module_ = std::make_unique<Module>();
        names_ = &module_->names;
        SkipSeparators();
        if (IsWord("option")) {
            Advance();
            ExpectWord("explicit", 1002);
            module_->optionExplicit = true;
            EndOfStatement();
            SkipSeparators();
        }
        while (!At(Tok::End)) {
            if (IsWord("option")) Fail(1042);
            if (StartsProcedure()) {
                ParseProcedure();
            } else {
                ParseStatement(module_->body, true);
            }
            SkipSeparators();
        }
        return std::move(module_);
    }

private:
    struct Guard {
        explicit Guard(Parser& p) : parser(p) {
            if (++parser.depth_ > kDeepest) throw ScriptError::Compile(28, parser.Cur().line);
        }
        ~Guard() { --parser.depth_; }
        Parser& parser;
    };

    // --- tokens ---------------------------------------------------------------------------------------------------

    const Token& Cur() const { return t_[pos_]; }
    const Token& Ahead(int n) const { return t_[std::min(pos_ + n, t_.size() - 1)]; }
    void Advance() {
        if (pos_ + 1 < t_.size()) ++pos_;
    }
    bool At(Tok kind) const { return Cur().kind == kind; }
    bool IsWord(const char* word) const { return Cur().kind == Tok::Name && Cur().text == QLatin1String(word); }
    bool IsWordAhead(int n, const char* word) const {
        return Ahead(n).kind == Tok::Name && Ahead(n).text == QLatin1String(word);
    }
    bool IsPunct(const char* p) const { return Cur().kind == Tok::Punct && Cur().text == QLatin1String(p); }
    bool AtStatementEnd() const { return At(Tok::Newline) || At(Tok::Colon) || At(Tok::End) || IsWord("else"); }

    [[noreturn]] void Fail(std::int32_t number) const { throw ScriptError::Compile(number, Cur().line); }

    void ExpectWord(const char* word, std::int32_t error) {
        if (!IsWord(word)) Fail(error);
        Advance();
    }
    void ExpectPunct(const char* p, std::int32_t error) {
        if (!IsPunct(p)) Fail(error);
        Advance();
    }
    void EndOfStatement() {
        if (!At(Tok::Newline) && !At(Tok::Colon) && !At(Tok::End)) Fail(1025);
    }
    void SkipSeparators() {
        while (At(Tok::Newline) || At(Tok::Colon))
            Advance();
    }

    // A name that may be a variable: not a reserved word.
    std::pair<QString, QString> Identifier() {
        if (!At(Tok::Name) || IsReservedWord(Cur().text)) Fail(1010);
        auto r = std::pair{Cur().text, Cur().display};
        Advance();
        return r;
    }

    std::unique_ptr<NameExpr> MakeName(QString name, QString shown, int line) {
        auto n = std::make_unique<NameExpr>(std::move(name), std::move(shown), line);
        names_->push_back(n.get());
        return n;
    }

    // --- procedures -----------------------------------------------------------------------------------------------

    bool StartsProcedure() const {
        int n = 0;
        if (IsWord("public") || IsWord("private")) {
            n = 1;
            if (IsWordAhead(1, "default")) n = 2;
        }
        return IsWordAhead(n, "sub") || IsWordAhead(n, "function");
    }

    void ParseProcedure() {
        if (IsWord("public") || IsWord("private")) Advance();
        if (IsWord("default")) Advance();
        const bool isFunction = IsWord("function");
        const int line = Cur().line;
        Advance();
        auto proc = std::make_unique<Procedure>();
        auto [name, shown] = Identifier();
        proc->name = name;
        proc->display = shown;
        proc->isFunction = isFunction;
        proc->line = line;
        for (const auto& other : module_->procedures)
            if (other->name == name) Fail(1041);
        proc->cells.push_back(isFunction ? name : QString());  // the result
        proc->constCells.push_back(false);
        if (IsPunct("(")) {
            Advance();
            while (!IsPunct(")")) {
                Parameter p;
                if (IsWord("byval")) {
                    p.byRef = false;
                    Advance();
                } else if (IsWord("byref")) {
                    Advance();
                }
                p.name = Identifier().first;
                if (IsPunct("(")) {  // an array parameter: a(), by reference like any other
                    Advance();
                    ExpectPunct(")", 1006);
                }
                if (proc->SlotOf(p.name) > 0) Fail(1041);
                proc->cells.push_back(p.name);
                proc->constCells.push_back(false);
                proc->params.push_back(p);
                if (!IsPunct(",")) break;
                Advance();
            }
            ExpectPunct(")", 1006);
        }
        EndOfStatement();
        procedure_ = proc.get();
        names_ = &proc->names;
        exits_.clear();
        ParseBlock(proc->body, {isFunction ? "function" : "sub"});
        ExpectWord("end", 1014);
        ExpectWord(isFunction ? "function" : "sub", isFunction ? 1015 : 1016);
        EndOfStatement();
        procedure_ = nullptr;
        names_ = &module_->names;
        module_->procedures.push_back(std::move(proc));
    }

    // --- blocks -----------------------------------------------------------------------------------------------------

    // Whether the statement here closes the block: "End <word>", or one of the block's own words.
    bool Closes(std::initializer_list<const char*> ends) const {
        for (const char* e : ends) {
            const QLatin1String word(e);
            if (word == QLatin1String("loop") || word == QLatin1String("next") || word == QLatin1String("wend") ||
                word == QLatin1String("case") || word == QLatin1String("else") || word == QLatin1String("elseif")) {
                if (IsWord(e)) return true;
            } else if (IsWord("end") && IsWordAhead(1, e)) {
                return true;
            }
        }
        return false;
    }

    void ParseBlock(Block& block, std::initializer_list<const char*> ends) {
        Guard guard(*this);
        while (true) {
            SkipSeparators();
            if (At(Tok::End)) {
                // The block's end is missing: say which word was expected.
                const QLatin1String first(*ends.begin());
                if (first == QLatin1String("loop")) Fail(1019);
                if (first == QLatin1String("next")) Fail(1020);
                if (first == QLatin1String("wend")) Fail(1018);
                Fail(1014);
            }
            if (Closes(ends)) return;
            if (StartsProcedure()) Fail(1024);
            ParseStatement(block, false);
        }
    }

    // --- statements -----------------------------------------------------------------------------------------------

    void ParseStatement(Block& block, bool moduleLevel) {
        Guard guard(*this);
        const int line = Cur().line;
        if (!At(Tok::Name) && !IsPunct(".")) Fail(1024);
        const QString word = Cur().text;
        if (word == QLatin1String("dim") ||
            ((word == QLatin1String("private") || word == QLatin1String("public")) && moduleLevel)) {
            Advance();
            block.push_back(ParseDim(line, moduleLevel));
        } else if (word == QLatin1String("redim")) {
            Advance();
            block.push_back(ParseReDim(line));
        } else if (word == QLatin1String("const")) {
            Advance();
            block.push_back(ParseConst(line, moduleLevel));
        } else if (word == QLatin1String("set") || word == QLatin1String("let")) {
            Advance();
            block.push_back(ParseAssignment(line, word == QLatin1String("set")));
        } else if (word == QLatin1String("call")) {
            Advance();
            ExprPtr call = ParsePostfix(true);
            if (call->kind != ExprKind::Name && call->kind != ExprKind::Apply && call->kind != ExprKind::Member)
                Fail(1010);
            EndOfStatement();
            block.push_back(std::make_unique<CallStmt>(std::move(call), line));
        } else if (word == QLatin1String("if")) {
            Advance();
            block.push_back(ParseIf(line));
            return;
        } else if (word == QLatin1String("select")) {
            Advance();
            block.push_back(ParseSelect(line));
        } else if (word == QLatin1String("for")) {
            Advance();
            block.push_back(IsWord("each") ? ParseForEach(line) : ParseFor(line));
        } else if (word == QLatin1String("do")) {
            Advance();
            block.push_back(ParseDo(line));
        } else if (word == QLatin1String("while")) {
            Advance();
            block.push_back(ParseWhile(line));
        } else if (word == QLatin1String("exit")) {
            Advance();
            block.push_back(ParseExit(line));
        } else if (word == QLatin1String("on")) {
            Advance();
            ExpectWord("error", 1002);
            bool resume = false;
            if (IsWord("resume")) {
                Advance();
                ExpectWord("next", 1002);
                resume = true;
            } else if (IsWord("goto")) {
                Advance();
                if (!At(Tok::Number) || Cur().value.ToDouble() != 0) Fail(1002);
                Advance();
            } else {
                Fail(1002);
            }
            block.push_back(std::make_unique<OnErrorStmt>(resume, line));
        } else if (word == QLatin1String("with")) {
            Advance();
            auto with = std::make_unique<WithStmt>(line);
            with->object = ParseExpression();
            EndOfStatement();
            ParseBlock(with->body, {"with"});
            Advance();
            Advance();
            block.push_back(std::move(with));
        } else if (word == QLatin1String("erase")) {
            Advance();
            auto erase = std::make_unique<EraseStmt>(line);
            auto [name, shown] = Identifier();
            erase->target = MakeName(name, shown, line);
            block.push_back(std::move(erase));
        } else if (word == QLatin1String("class")) {
            Fail(1024);
        } else if (IsReservedWord(word) && !IsPunct(".")) {
            Fail(1024);
        } else {
            block.push_back(ParseAssignmentOrCall(line));
        }
        if (!IsWord("else")) EndOfStatement();
    }

    StmtPtr ParseDim(int line, bool moduleLevel) {
        auto dim = std::make_unique<DimStmt>(line);
        do {
            Declared d;
            std::tie(d.name, d.display) = Identifier();
            if (IsPunct("(")) {
                Advance();
                d.isArray = true;
                if (!IsPunct(")")) {
                    while (true) {
                        d.bounds.push_back(ParseExpression());
                        if (!IsPunct(",")) break;
                        Advance();
                    }
                }
                ExpectPunct(")", 1006);
            }
            Declare(d.name, moduleLevel, false);
            d.ref = MakeName(d.name, d.display, line);
            dim->names.push_back(std::move(d));
            if (!IsPunct(",")) break;
            Advance();
        } while (true);
        return dim;
    }

    void Declare(const QString& name, bool moduleLevel, bool constant) {
        if (procedure_ != nullptr && !moduleLevel) {
            if (procedure_->SlotOf(name) > 0 || (procedure_->isFunction && name == procedure_->name)) Fail(1041);
            procedure_->cells.push_back(name);
            procedure_->constCells.push_back(constant);
            return;
        }
        auto& list = constant ? module_->constants : module_->globals;
        for (const QString& g : module_->globals)
            if (g == name) Fail(1041);
        for (const QString& c : module_->constants)
            if (c == name) Fail(1041);
        list.push_back(name);
    }

    StmtPtr ParseReDim(int line) {
        auto redim = std::make_unique<ReDimStmt>(line);
        if (IsWord("preserve")) {
            redim->preserve = true;
            Advance();
        }
        do {
            Declared d;
            std::tie(d.name, d.display) = Identifier();
            ExpectPunct("(", 1005);
            while (true) {
                d.bounds.push_back(ParseExpression());
                if (!IsPunct(",")) break;
                Advance();
            }
            ExpectPunct(")", 1006);
            d.isArray = true;
            d.ref = MakeName(d.name, d.display, line);
            redim->names.push_back(std::move(d));
            if (!IsPunct(",")) break;
            Advance();
        } while (true);
        return redim;
    }

    StmtPtr ParseConst(int line, bool moduleLevel) {
        auto c = std::make_unique<ConstStmt>(line);
        do {
            auto [name, shown] = Identifier();
            ExpectPunct("=", 1011);
            ExprPtr value = ParseExpression();
            Declare(name, moduleLevel, true);
            c->items.push_back({MakeName(name, shown, line), std::move(value)});
            if (!IsPunct(",")) break;
            Advance();
        } while (true);
        return c;
    }

    StmtPtr ParseAssignment(int line, bool isSet) {
        ExprPtr target = ParsePostfix(true);
        if (target->kind != ExprKind::Name && target->kind != ExprKind::Apply && target->kind != ExprKind::Member)
            Fail(1010);
        ExpectPunct("=", 1011);
        ExprPtr value = ParseExpression();
        return std::make_unique<AssignStmt>(std::move(target), std::move(value), isSet, line);
    }

    // A statement that starts with a name: an assignment, or a call with its arguments without parentheses.
    StmtPtr ParseAssignmentOrCall(int line) {
        ExprPtr target = ParsePostfix(true);
        if (target->kind == ExprKind::Literal || target->kind == ExprKind::Paren) Fail(1024);
        if (IsPunct("=")) {
            Advance();
            ExprPtr value = ParseExpression();
            return std::make_unique<AssignStmt>(std::move(target), std::move(value), false, line);
        }
        std::vector<ExprPtr> args;
        if (target->kind == ExprKind::Apply && (AtStatementEnd() || IsPunct(","))) {
            // "f(a)" and "f (a), b": the parentheses belong to the first argument, which goes by value.
            auto* apply = static_cast<ApplyExpr*>(target.get());
            if (apply->args.size() > 1 && AtStatementEnd()) Fail(1044);
            if (apply->args.size() == 1) {
                args.push_back(std::make_unique<ParenExpr>(std::move(apply->args.front()), line));
                target = std::move(apply->target);
            } else if (apply->args.empty() && AtStatementEnd()) {
                return std::make_unique<CallStmt>(std::move(target), line);
            } else {
                Fail(1044);
            }
            if (IsPunct(",")) {
                Advance();
                ParseArgumentsInto(args);
            }
        } else if (!AtStatementEnd()) {
            ParseArgumentsInto(args);
        }
        if (target->kind == ExprKind::Literal || target->kind == ExprKind::Unary || target->kind == ExprKind::Binary)
            Fail(1024);
        ExprPtr call = std::make_unique<ApplyExpr>(std::move(target), std::move(args), line);
        return std::make_unique<CallStmt>(std::move(call), line);
    }

    void ParseArgumentsInto(std::vector<ExprPtr>& args) {
        while (true) {
            args.push_back(ParseExpression());
            if (!IsPunct(",")) break;
            Advance();
        }
    }

    StmtPtr ParseIf(int line) {
        auto stmt = std::make_unique<IfStmt>(line);
        ExprPtr condition = ParseExpression();
        ExpectWord("then", 1017);
        if (!At(Tok::Newline) && !At(Tok::End)) {
            // The one-line form: statements up to the end of the line, with an optional Else part.
            IfStmt::Branch branch{std::move(condition), {}};
            ParseLineStatements(branch.body);
            stmt->branches.push_back(std::move(branch));
            if (IsWord("else")) {
                Advance();
                ParseLineStatements(stmt->otherwise);
            }
            if (IsWord("end") && IsWordAhead(1, "if")) {  // tolerated: "If a Then b End If" on one line
                Advance();
                Advance();
            }
            if (!At(Tok::Newline) && !At(Tok::End) && !At(Tok::Colon)) Fail(1025);
            return stmt;
        }
        IfStmt::Branch first{std::move(condition), {}};
        ParseBlock(first.body, {"elseif", "else", "if"});
        stmt->branches.push_back(std::move(first));
        while (IsWord("elseif")) {
            Advance();
            IfStmt::Branch branch{ParseExpression(), {}};
            ExpectWord("then", 1017);
            EndOfStatement();
            ParseBlock(branch.body, {"elseif", "else", "if"});
            stmt->branches.push_back(std::move(branch));
        }
        if (IsWord("else")) {
            Advance();
            ParseBlock(stmt->otherwise, {"if"});
        }
        ExpectWord("end", 1014);
        ExpectWord("if", 1012);
        EndOfStatement();
        return stmt;
    }

    void ParseLineStatements(Block& block) {
        while (true) {
            if (At(Tok::Newline) || At(Tok::End) || IsWord("else")) return;
            if (At(Tok::Colon)) {
                Advance();
                continue;
            }
            if (IsWord("end") && IsWordAhead(1, "if")) return;
            ParseStatement(block, false);
        }
    }

    StmtPtr ParseSelect(int line) {
        ExpectWord("case", 1021);
        auto stmt = std::make_unique<SelectStmt>(line);
        stmt->subject = ParseExpression();
        EndOfStatement();
        SkipSeparators();
        while (IsWord("case")) {
            Advance();
            if (IsWord("else")) {
                Advance();
                stmt->hasElse = true;
                ParseBlock(stmt->otherwise, {"select"});
                break;
            }
            SelectStmt::Case c;
            while (true) {
                SelectStmt::Test test;
                if (IsWord("is")) {
                    Advance();
                    static const std::pair<const char*, Op> kCompare[] = {
                        {"=", Op::Equal},   {"<>", Op::NotEqual},  {"<", Op::Less},
                        {">", Op::Greater}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}};
                    bool found = false;
                    for (auto [p, op] : kCompare)
                        if (IsPunct(p)) {
                            test.compare = op;
                            found = true;
                        }
                    if (!found) Fail(1002);
                    Advance();
                    test.value = ParseConcat();
                } else {
                    test.value = ParseExpression();
                    if (IsWord("to")) {
                        Advance();
                        test.upper = ParseExpression();
                    }
                }
                c.tests.push_back(std::move(test));
                if (!IsPunct(",")) break;
                Advance();
            }
            if (At(Tok::Colon)) Advance();
            ParseBlock(c.body, {"case", "select"});
            stmt->cases.push_back(std::move(c));
        }
        ExpectWord("end", 1014);
        ExpectWord("select", 1022);
        return stmt;
    }

    StmtPtr ParseFor(int line) {
        auto stmt = std::make_unique<ForStmt>(line);
        auto [name, shown] = Identifier();
        stmt->counter = MakeName(name, shown, line);
        ExpectPunct("=", 1011);
        stmt->from = ParseExpression();
        ExpectWord("to", 1013);
        stmt->to = ParseExpression();
        if (IsWord("step")) {
            Advance();
            stmt->step = ParseExpression();
        }
        ParseForBody(stmt->body, name);
        return stmt;
    }

    StmtPtr ParseForEach(int line) {
        Advance();
        auto stmt = std::make_unique<ForEachStmt>(line);
        auto [name, shown] = Identifier();
        stmt->element = MakeName(name, shown, line);
        ExpectWord("in", 1046);
        stmt->group = ParseExpression();
        ParseForBody(stmt->body, name);
        return stmt;
    }

    // The body of a For or For Each loop through its Next, after which the loop variable's name may stand again.
    void ParseForBody(Block& body, const QString& name) {
        EndOfStatement();
        exits_.push_back(ExitKind::For);
        ParseBlock(body, {"next"});
        exits_.pop_back();
        Advance();
        if (At(Tok::Name) && !IsReservedWord(Cur().text)) {
            if (Cur().text != name) Fail(1040);
            Advance();
        }
    }

    LoopTest ParseLoopTest() {
        if (IsWord("while")) return Advance(), LoopTest::While;
        if (IsWord("until")) return Advance(), LoopTest::Until;
        return LoopTest::None;
    }

    StmtPtr ParseDo(int line) {
        auto stmt = std::make_unique<DoStmt>(line);
        stmt->before = ParseLoopTest();
        if (stmt->before != LoopTest::None) stmt->condition = ParseExpression();
        if (!At(Tok::Newline) && !At(Tok::Colon) && !At(Tok::End)) Fail(1027);
        exits_.push_back(ExitKind::Do);
        ParseBlock(stmt->body, {"loop"});
        exits_.pop_back();
        Advance();
        stmt->after = ParseLoopTest();
        if (stmt->after != LoopTest::None) {
            if (stmt->before != LoopTest::None) Fail(1025);
            stmt->condition = ParseExpression();
        }
        return stmt;
    }

    StmtPtr ParseWhile(int line) {
        auto stmt = std::make_unique<WhileStmt>(line);
        stmt->condition = ParseExpression();
        EndOfStatement();
        ParseBlock(stmt->body, {"wend"});
        Advance();
        return stmt;
    }

    StmtPtr ParseExit(int line) {
        ExitKind kind;
        if (IsWord("do")) {
            kind = ExitKind::Do;
        } else if (IsWord("for")) {
            kind = ExitKind::For;
        } else if (IsWord("sub")) {
            kind = ExitKind::Sub;
        } else if (IsWord("function")) {
            kind = ExitKind::Function;
        } else {
            Fail(1039);
        }
        const bool valid = kind == ExitKind::Sub        ? procedure_ != nullptr && !procedure_->isFunction
                           : kind == ExitKind::Function ? procedure_ != nullptr && procedure_->isFunction
                                                        : std::find(exits_.begin(), exits_.end(), kind) != exits_.end();
        if (!valid) Fail(1039);
        Advance();
        return std::make_unique<ExitStmt>(kind, line);
    }

    // --- expressions ----------------------------------------------------------------------------------------------

    ExprPtr ParseExpression() {
        Guard guard(*this);
        return ParseImp();
    }

    template <class Next>
    ExprPtr LeftAssociative(Next next, std::initializer_list<std::pair<const char*, Op>> ops, bool words) {
        ExprPtr left = (this->*next)();
        while (true) {
            const Op* found = nullptr;
            for (const auto& entry : ops)
                if (words ? IsWord(entry.first) : IsPunct(entry.first)) found = &entry.second;
            if (found == nullptr) return left;
            const Op op = *found;
            const int line = Cur().line;
            Advance();
            Guard guard(*this);
            left = std::make_unique<BinaryExpr>(op, std::move(left), (this->*next)(), line);
        }
    }

    ExprPtr ParseImp() { return LeftAssociative(&Parser::ParseEqv, {{"imp", Op::Imp}}, true); }
    ExprPtr ParseEqv() { return LeftAssociative(&Parser::ParseXor, {{"eqv", Op::Eqv}}, true); }
    ExprPtr ParseXor() { return LeftAssociative(&Parser::ParseOr, {{"xor", Op::Xor}}, true); }
    ExprPtr ParseOr() { return LeftAssociative(&Parser::ParseAnd, {{"or", Op::Or}}, true); }
    ExprPtr ParseAnd() { return LeftAssociative(&Parser::ParseNot, {{"and", Op::And}}, true); }
    ExprPtr ParseNot() {
        if (IsWord("not")) {
            const int line = Cur().line;
            Advance();
            Guard guard(*this);
            return std::make_unique<UnaryExpr>(Op::Not, ParseNot(), line);
        }
        return ParseCompare();
    }
    ExprPtr ParseCompare() {
        ExprPtr left = ParseConcat();
        while (true) {
            static const std::pair<const char*, Op> kOps[] = {{"=", Op::Equal},      {"<>", Op::NotEqual},
                                                              {"<", Op::Less},       {">", Op::Greater},
                                                              {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}};
            std::optional<Op> op;
            for (auto [p, o] : kOps)
                if (IsPunct(p)) op = o;
            if (IsWord("is")) op = Op::Is;
            if (!op) return left;
            const int line = Cur().line;
            Advance();
            Guard guard(*this);
            left = std::make_unique<BinaryExpr>(*op, std::move(left), ParseConcat(), line);
        }
    }
    ExprPtr ParseConcat() { return LeftAssociative(&Parser::ParseAdditive, {{"&", Op::Concat}}, false); }
    ExprPtr ParseAdditive() { return LeftAssociative(&Parser::ParseMod, {{"+", Op::Add}, {"-", Op::Subtract}}, false); }
    ExprPtr ParseMod() { return LeftAssociative(&Parser::ParseIntDivide, {{"mod", Op::Mod}}, true); }
    ExprPtr ParseIntDivide() { return LeftAssociative(&Parser::ParseMultiplicative, {{"\\", Op::IntDivide}}, false); }
    ExprPtr ParseMultiplicative() {
        return LeftAssociative(&Parser::ParseUnary, {{"*", Op::Multiply}, {"/", Op::Divide}}, false);
    }
    ExprPtr ParseUnary() {
        Guard guard(*this);
        if (IsPunct("-")) {
            const int line = Cur().line;
            Advance();
            return std::make_unique<UnaryExpr>(Op::Negate, ParseUnary(), line);
        }
        if (IsPunct("+")) {
            Advance();
            return ParseUnary();
        }
        return ParsePower();
    }
    ExprPtr ParsePower() {
        ExprPtr left = ParsePostfix(false);
        while (IsPunct("^")) {
            const int line = Cur().line;
            Advance();
            Guard guard(*this);
            ExprPtr right;
            if (IsPunct("-")) {  // 2 ^ -1
                const int minusLine = Cur().line;
                Advance();
                right = std::make_unique<UnaryExpr>(Op::Negate, ParsePostfix(false), minusLine);
            } else {
                if (IsPunct("+")) Advance();
                right = ParsePostfix(false);
            }
            left = std::make_unique<BinaryExpr>(Op::Power, std::move(left), std::move(right), line);
        }
        return left;
    }

    ExprPtr ParsePostfix(bool statement) {
        Guard guard(*this);
        const int line = Cur().line;
        ExprPtr e;
        if (At(Tok::Number) || At(Tok::String) || At(Tok::Date)) {
            e = std::make_unique<LiteralExpr>(Cur().value, line);
            Advance();
            return e;
        }
        if (IsPunct("(")) {
            Advance();
            ExprPtr inner = ParseExpression();
            ExpectPunct(")", 1006);
            e = std::make_unique<ParenExpr>(std::move(inner), line);
            if (!statement) return e;
        } else if (IsPunct(".")) {
            Advance();
            if (!At(Tok::Name)) Fail(1010);
            e = std::make_unique<MemberExpr>(nullptr, Cur().text, Cur().display, line);
            Advance();
        } else if (At(Tok::Name)) {
            const QString& w = Cur().text;
            if (w == QLatin1String("true") || w == QLatin1String("false")) {
                e = std::make_unique<LiteralExpr>(Value::Boolean(w == QLatin1String("true")), line);
                Advance();
                return e;
            }
            if (w == QLatin1String("empty")) return Advance(), std::make_unique<LiteralExpr>(Value(), line);
            if (w == QLatin1String("null")) return Advance(), std::make_unique<LiteralExpr>(Value::Null(), line);
            if (w == QLatin1String("nothing")) return Advance(), std::make_unique<LiteralExpr>(Value::Nothing(), line);
            if (w == QLatin1String("new")) Fail(1002);
            if (IsReservedWord(w)) Fail(1023);
            e = MakeName(Cur().text, Cur().display, line);
            Advance();
        } else {
            Fail(1023);
        }
        while (true) {
            if (IsPunct("(")) {
                const int at = Cur().line;
                Advance();
                std::vector<ExprPtr> args;
                if (!IsPunct(")")) ParseArgumentsInto(args);
                ExpectPunct(")", 1006);
                e = std::make_unique<ApplyExpr>(std::move(e), std::move(args), at);
            } else if (IsPunct(".")) {
                Advance();
                if (!At(Tok::Name)) Fail(1010);
                e = std::make_unique<MemberExpr>(std::move(e), Cur().text, Cur().display, Cur().line);
                Advance();
            } else {
                return e;
            }
        }
    }

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::unique_ptr<Module> module_;
    Procedure* procedure_ = nullptr;
    std::vector<const NameExpr*>* names_ = nullptr;
    std::vector<ExitKind> exits_;
};

}  // namespace

int Procedure::SlotOf(const QString& lowered) const {
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i] == lowered) return static_cast<int>(i);
    return -1;
}

bool IsReservedWord(const QString& lowered) {
    return ReservedWords().contains(lowered);
}

std::unique_ptr<Module> Parse(const QString& text) {
    return Parser(Lexer(text).Run()).Run();
}

}  // namespace tv::script
