// The grammar's expressions, by precedence from Imp down to a literal or a name with its arguments and members.
#include "platform/script/parser_rules.h"

#include <optional>

namespace tv::script {

// Builds an expression tree by recursive descent: a binary rule reads its operands with the next
// tighter rule and folds them under its own operators, so precedence is simply the order in which
// the rules call one another. ParsePostfix, at the bottom, comes back to ParseExpression for
// parentheses and arguments. The rules share the token cursor and the counters for recursion,
// nesting and operator chains; passing a limit ends the compile with error 28. A token that
// continues nothing is left unread for the caller to judge.
ExprPtr Parser::ParseExpression() {
    Guard guard(*this);
    return ParseImp();
}

// Folds in a loop, so "a - b - c" becomes (a - b) - c. `words` tells whether the operators are
// spelled as names, like "mod", or as punctuation.
template <class Next>
ExprPtr Parser::LeftAssociative(Next next, std::initializer_list<std::pair<const char*, Op>> ops, bool words) {
    ExprPtr left = (this->*next)();
    while (true) {
        const Op* found = nullptr;
        for (const auto& entry : ops)
            if (words ? IsWord(entry.first) : IsPunct(entry.first)) found = &entry.second;
        if (found == nullptr) return left;
        const Op op = *found;
        const int line = Cur().line;
        // The loop adds no recursion for a long chain, yet the tree grows one level deeper to the
        // left with each operator, so the chain has a count of its own.
        Link();
        Advance();
        // Lives for one turn of the loop, so the depth covers reading this right operand and does
        // not add up along the chain.
        Guard guard(*this);
        left = std::make_unique<BinaryExpr>(op, std::move(left), (this->*next)(), line);
    }
}

ExprPtr Parser::ParseImp() {
    return LeftAssociative(&Parser::ParseEqv, {{"imp", Op::Imp}}, true);
}

ExprPtr Parser::ParseEqv() {
    return LeftAssociative(&Parser::ParseXor, {{"eqv", Op::Eqv}}, true);
}

ExprPtr Parser::ParseXor() {
    return LeftAssociative(&Parser::ParseOr, {{"xor", Op::Xor}}, true);
}

ExprPtr Parser::ParseOr() {
    return LeftAssociative(&Parser::ParseAnd, {{"or", Op::Or}}, true);
}

ExprPtr Parser::ParseAnd() {
    return LeftAssociative(&Parser::ParseNot, {{"and", Op::And}}, true);
}

// Not binds looser than comparison and tighter than And: "Not a = b And c" is (Not (a = b)) And c.
ExprPtr Parser::ParseNot() {
    if (IsWord("not")) {
        const int line = Cur().line;
        Advance();
        Guard guard(*this);
        const Level level(*this);  // a unary operator nests its operand, as a parenthesis does
        return std::make_unique<UnaryExpr>(Op::Not, ParseNot(), line);
    }
    return ParseCompare();
}

// Has its own loop because it mixes punctuation with the word Is. Comparisons chain to the left as
// well: "a = b = c" compares the result of a = b with c.
ExprPtr Parser::ParseCompare() {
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
        Link();
        Advance();
        Guard guard(*this);
        left = std::make_unique<BinaryExpr>(*op, std::move(left), ParseConcat(), line);
    }
}

ExprPtr Parser::ParseConcat() {
    return LeftAssociative(&Parser::ParseAdditive, {{"&", Op::Concat}}, false);
}

ExprPtr Parser::ParseAdditive() {
    return LeftAssociative(&Parser::ParseMod, {{"+", Op::Add}, {"-", Op::Subtract}}, false);
}

// Looser than the other multiplying operators: 10 Mod 2 * 3 is 10 Mod 6, which is 4.
ExprPtr Parser::ParseMod() {
    return LeftAssociative(&Parser::ParseIntDivide, {{"mod", Op::Mod}}, true);
}

ExprPtr Parser::ParseIntDivide() {
    return LeftAssociative(&Parser::ParseMultiplicative, {{"\\", Op::IntDivide}}, false);
}

ExprPtr Parser::ParseMultiplicative() {
    return LeftAssociative(&Parser::ParseUnary, {{"*", Op::Multiply}, {"/", Op::Divide}}, false);
}

// The sign is applied after the power, so -2 ^ 2 is -(2 ^ 2) = -4, while -a * b is (-a) * b.
ExprPtr Parser::ParseUnary() {
    Guard guard(*this);
    if (IsPunct("-")) {
        const int line = Cur().line;
        const Level level(*this);
        Advance();
        return std::make_unique<UnaryExpr>(Op::Negate, ParseUnary(), line);
    }
    if (IsPunct("+")) {
        // A plus leaves no node in the tree, but it still recurses and so counts as a level.
        const Level level(*this);
        Advance();
        return ParseUnary();
    }
    return ParsePower();
}

// Powers group to the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
ExprPtr Parser::ParsePower() {
    ExprPtr left = ParsePostfix(false);
    while (IsPunct("^")) {
        const int line = Cur().line;
        Link();
        Advance();
        Guard guard(*this);
        ExprPtr right;
        if (IsPunct("-")) {  // 2 ^ -1
            const int minusLine = Cur().line;
            Advance();
            // The sign covers just this operand: 2 ^ -1 ^ 2 is (2 ^ -1) ^ 2 = 0.25.
            right = std::make_unique<UnaryExpr>(Op::Negate, ParsePostfix(false), minusLine);
        } else {
            if (IsPunct("+")) Advance();
            right = ParsePostfix(false);
        }
        left = std::make_unique<BinaryExpr>(Op::Power, std::move(left), std::move(right), line);
    }
    return left;
}

// `statement` is true where a statement's target is read; there a parenthesis may go on into
// members and calls, while inside an expression it ends the operand. Literals and New return
// before the chain loop either way.
ExprPtr Parser::ParsePostfix(bool statement) {
    Guard guard(*this);
    const int line = Cur().line;
    ExprPtr e;
    if (At(Tok::Number) || At(Tok::String) || At(Tok::Date)) {
        e = std::make_unique<LiteralExpr>(Cur().value, line);
        Advance();
        return e;
    }
    if (IsPunct("(")) {
        const Level level(*this);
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
        // A reference into the current token, which Advance drops: `w` must not be read after it.
        const QString& w = Cur().text;
        if (w == QLatin1String("true") || w == QLatin1String("false")) {
            e = std::make_unique<LiteralExpr>(Value::Boolean(w == QLatin1String("true")), line);
            Advance();
            return e;
        }
        if (w == QLatin1String("empty")) return Advance(), std::make_unique<LiteralExpr>(Value(), line);
        if (w == QLatin1String("null")) return Advance(), std::make_unique<LiteralExpr>(Value::Null(), line);
        if (w == QLatin1String("nothing")) return Advance(), std::make_unique<LiteralExpr>(Value::Nothing(), line);
        if (w == QLatin1String("new")) {
            Advance();
            auto [name, shown] = Identifier();
            return std::make_unique<NewExpr>(name, shown, line);
        }
        if (IsReservedWord(w)) Fail(1023);
        e = MakeName(Cur().text, Cur().display, line);
        Advance();
    } else {
        Fail(1023);
    }
    // Calls and members chain to the left as operators do, and are counted as they are.
    for (int links = 0;; ++links) {
        // A chain of 200 links returns when `links` is 200; a 201st brings the next turn here with
        // 201 and fails.
        if (links > kDeepest) Fail(28);
        if (IsPunct("(")) {
            const int at = Cur().line;
            const Level level(*this);
            Advance();
            std::vector<ExprPtr> args;
            // ParseArgumentsInto adds a missing argument for an empty position, so without this
            // test "f()" would pass one argument instead of none.
            if (!IsPunct(")")) ParseArgumentsInto(args);
            ExpectPunct(")", 1006);
            e = std::make_unique<ApplyExpr>(std::move(e), std::move(args), at);
        } else if (IsPunct(".")) {
            Advance();
            // Any name will do after a dot, reserved words included, since a member cannot be
            // mistaken for a keyword there.
            if (!At(Tok::Name)) Fail(1010);
            e = std::make_unique<MemberExpr>(std::move(e), Cur().text, Cur().display, Cur().line);
            Advance();
        } else {
            return e;
        }
    }
}

}  // namespace tv::script
