// The language's grammar: a recursive-descent parser over the lexer's tokens, statement by statement.
// Nesting is bounded, so that no text, however deep, can exhaust the stack. Here the module, its procedures and
// blocks; the statements and the expressions have files of their own.
#include "platform/script/parser.h"

#include "platform/script/parser_rules.h"

#include <QSet>

namespace tv::script {

namespace {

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

}  // namespace

std::unique_ptr<Module> Parser::Run() {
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

bool Parser::StartsProcedure() const {
    int n = 0;
    if (IsWord("public") || IsWord("private")) {
        n = 1;
        if (IsWordAhead(1, "default")) n = 2;
    }
    return IsWordAhead(n, "sub") || IsWordAhead(n, "function");
}

void Parser::ParseProcedure() {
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

// Whether the statement here closes the block: "End <word>", or one of the block's own words.
bool Parser::Closes(std::initializer_list<const char*> ends) const {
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

void Parser::ParseBlock(Block& block, std::initializer_list<const char*> ends) {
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

int Procedure::SlotOf(const QString& lowered) const {
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i] == lowered) return static_cast<int>(i);
    return -1;
}

bool IsReservedWord(const QString& lowered) {
    return ReservedWords().contains(lowered);
}

std::unique_ptr<Module> Parse(const QString& text) {
    return Parser(Tokenize(text)).Run();
}

}  // namespace tv::script
