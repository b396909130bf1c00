// The parser's class: the cursor over the tokens and the rules of the grammar, whose statements and expressions
// are told in files of their own. Only the parser's files include this.
#pragma once

#include "platform/script/ast.h"
#include "platform/script/lexer.h"
#include "platform/script/parser.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tv::script {

constexpr int kDeepest = 200;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::unique_ptr<Module> Run();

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

    bool StartsProcedure() const;

    void ParseProcedure();

    // --- blocks -----------------------------------------------------------------------------------------------------

    bool Closes(std::initializer_list<const char*> ends) const;

    void ParseBlock(Block& block, std::initializer_list<const char*> ends);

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

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::unique_ptr<Module> module_;
    Procedure* procedure_ = nullptr;
    std::vector<const NameExpr*>* names_ = nullptr;
    std::vector<ExitKind> exits_;
};

}  // namespace tv::script
