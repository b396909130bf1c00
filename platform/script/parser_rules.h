// The parser's class: the cursor over the tokens and the rules of the grammar, whose statements and expressions
// are told in files of their own. Only the parser's files include this.
#pragma once

#include "platform/script/ast.h"
#include "platform/script/lexer.h"
#include "platform/script/parser.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tv::script {

// How deep a text may nest what its writer sees as levels: parentheses, calls within calls' arguments, blocks,
// unary operators.
constexpr int kDeepest = 200;
// How deep the parser itself may recurse: a level above takes a few of its calls, operands on the right one each.
constexpr int kDeepestRecursion = 8 * kDeepest;
// How many operators one statement may chain; beyond, the text is refused as too deep to run.
constexpr int kLongestChain = 100000;

// The lowest frame a run on this thread may have; the parser keeps above it as calls do.
std::uintptr_t StackFloor();

class Parser {
public:
    Parser(const QString& text, std::function<void()> poll) : lexer_(text, std::move(poll)) {
        tokens_.push_back(lexer_.Next());
    }

    std::unique_ptr<Module> Run();
    std::unique_ptr<Module> RunExpression();

private:
    struct Guard {
        explicit Guard(Parser& p) : parser(p) {
            if (++parser.depth_ > kDeepestRecursion ||
                reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < StackFloor())
                throw ScriptError::Compile(28, parser.Cur().line);
        }
        ~Guard() { --parser.depth_; }
        Parser& parser;
    };
    // One level of nesting as the text shows it.
    struct Level {
        explicit Level(Parser& p) : parser(p) {
            if (++parser.levels_ > kDeepest) throw ScriptError::Compile(28, parser.Cur().line);
        }
        ~Level() { --parser.levels_; }
        Parser& parser;
    };

    // --- tokens ---------------------------------------------------------------------------------------------------

    const Token& Cur() const { return tokens_.front(); }
    const Token& Ahead(std::size_t n) {
        while (tokens_.size() <= n && tokens_.back().kind != Tok::End)
            tokens_.push_back(lexer_.Next());
        return tokens_[std::min(n, tokens_.size() - 1)];
    }
    void Advance() {
        if (tokens_.size() == 1) {
            if (tokens_.front().kind == Tok::End) return;
            tokens_.push_back(lexer_.Next());
        }
        tokens_.pop_front();
    }
    bool At(Tok kind) const { return Cur().kind == kind; }
    bool IsWord(const char* word) const { return Cur().kind == Tok::Name && Cur().text == QLatin1String(word); }
    bool IsWordAhead(std::size_t n, const char* word) {
        const Token& t = Ahead(n);
        return t.kind == Tok::Name && t.text == QLatin1String(word);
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

    // One more operator in the statement's chains.
    void Link() {
        if (++links_ > kLongestChain) Fail(28);
    }

    // --- procedures and classes -----------------------------------------------------------------------------------

    bool StartsProcedure();

    // A Sub, Function or Property with its header's modifiers read; `owner` is its class, or null.
    std::unique_ptr<Procedure> ParseProcedure(ClassDecl* owner, bool isPublic, bool isDefault);

    void ParseClass();
    void ParseClassMember(ClassDecl& decl);
    void ParseFields(ClassDecl& decl, bool isPublic, int line);
    void AddMethod(ClassDecl& decl, std::unique_ptr<Procedure> proc, bool isDefault);

    // --- blocks -----------------------------------------------------------------------------------------------------

    bool Closes(std::initializer_list<const char*> ends);

    void ParseBlock(Block& block, std::initializer_list<const char*> ends, bool nested = true);

    // --- statements -----------------------------------------------------------------------------------------------

    void ParseStatement(Block& block, bool moduleLevel);
    StmtPtr ParseDim(int line, bool moduleLevel);
    void Declare(const QString& name, bool moduleLevel, bool constant);
    StmtPtr ParseReDim(int line);
    StmtPtr ParseConst(int line, bool moduleLevel);
    StmtPtr ParseAssignment(int line, bool isSet);
    StmtPtr ParseAssignmentOrCall(int line);
    void ParseArgumentsInto(std::vector<ExprPtr>& args);
    StmtPtr ParseIf(int line);
    void ParseLineStatements(Block& block);
    StmtPtr ParseSelect(int line);
    StmtPtr ParseFor(int line);
    StmtPtr ParseForEach(int line);
    void ParseForBody(Block& body, const QString& name);
    LoopTest ParseLoopTest();
    StmtPtr ParseDo(int line);
    StmtPtr ParseWhile(int line);
    StmtPtr ParseExit(int line);

    // --- expressions ----------------------------------------------------------------------------------------------

    ExprPtr ParseExpression();
    template <class Next>
    ExprPtr LeftAssociative(Next next, std::initializer_list<std::pair<const char*, Op>> ops, bool words);
    ExprPtr ParseImp();
    ExprPtr ParseEqv();
    ExprPtr ParseXor();
    ExprPtr ParseOr();
    ExprPtr ParseAnd();
    ExprPtr ParseNot();
    ExprPtr ParseCompare();
    ExprPtr ParseConcat();
    ExprPtr ParseAdditive();
    ExprPtr ParseMod();
    ExprPtr ParseIntDivide();
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr ParsePower();
    ExprPtr ParsePostfix(bool statement);

    Lexer lexer_;
    std::deque<Token> tokens_;  // the current token and those looked ahead at
    int depth_ = 0;
    int levels_ = 0;
    int links_ = 0;
    std::unique_ptr<Module> module_;
    QSet<QString> moduleNames_;   // declared at module level
    QSet<QString> definedNames_;  // the module's procedures and classes, which no two may share
    Procedure* procedure_ = nullptr;
    std::vector<const NameExpr*>* names_ = nullptr;
    std::vector<ExitKind> exits_;
};

}  // namespace tv::script
