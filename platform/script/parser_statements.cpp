// The grammar's statements: declarations, assignments and calls, If and Select, the loops and Exit.
#include "platform/script/parser_rules.h"

namespace tv::script {

// Reads one statement: its first word picks the rule, the rule appends a node to `block`, and the
// end of the statement is then checked but left unread. Rules with a body hand ParseBlock the
// words that close it and afterwards take the closing words themselves; expressions go to the
// expression rules. Along the way the rules share parser state: `procedure_` decides where a
// declaration is entered, `exits_` holds the open For and Do loops that Exit is checked against,
// and MakeName records the names used.
void Parser::ParseStatement(Block& block, bool moduleLevel) {
    Guard guard(*this);
    // The chain limit is meant for a single statement; without the reset, the operators of a long
    // program would add up to it.
    links_ = 0;
    const int line = Cur().line;
    if (!At(Tok::Name) && !IsPunct(".")) Fail(1024);
    // A copy, because the word is compared again after Advance has dropped its token, as when Set
    // is told from Let.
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
        if (call->kind != ExprKind::Name && call->kind != ExprKind::Apply && call->kind != ExprKind::Member) Fail(1010);
        EndOfStatement();
        block.push_back(std::make_unique<CallStmt>(std::move(call), line));
    } else if (word == QLatin1String("if")) {
        Advance();
        block.push_back(ParseIf(line));
        // ParseIf has checked its own ending in both of its forms.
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
            // Zero is the one target taken, and the token's kind is tested before its value is
            // read. This form leaves `resume` false.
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
        // ParseBlock stops in front of "End With", so two tokens are to be taken here.
        Advance();
        Advance();
        block.push_back(std::move(with));
    } else if (word == QLatin1String("erase")) {
        Advance();
        auto erase = std::make_unique<EraseStmt>(line);
        auto [name, shown] = Identifier();
        erase->target = MakeName(name, shown, line);
        // Looks one token ahead without consuming: the word counts as a Stop statement just when
        // nothing follows it, and it adds no node to the block.
        block.push_back(std::move(erase));
    } else if (word == QLatin1String("stop") && (Ahead(1).kind == Tok::Newline || Ahead(1).kind == Tok::Colon ||
                                                 Ahead(1).kind == Tok::End || IsWordAhead(1, "else"))) {
        // Stop halts where a debugger listens; without one the language goes on, and so does this engine.
        Advance();
    } else if (word == QLatin1String("class")) {
        Fail(1024);
    } else if (word == QLatin1String("loop")) {
        Fail(1038);  // a Loop that no Do opened: its block would have taken it
    } else if (word == QLatin1String("next")) {
        Fail(1055);
    } else if (IsReservedWord(word) && !IsPunct(".")) {
        Fail(1024);
    } else {
        block.push_back(ParseAssignmentOrCall(line));
    }
    // In a one-line If, Else may follow a statement with no separator: "If a Then b Else c".
    if (!IsWord("else")) EndOfStatement();
}

StmtPtr Parser::ParseDim(int line, bool moduleLevel) {
    auto dim = std::make_unique<DimStmt>(line);
    do {
        Declared d;
        std::tie(d.name, d.display) = Identifier();
        if (IsPunct("(")) {
            Advance();
            // "Dim a()" sets this and leaves `bounds` empty, which tells it from both "Dim a" and
            // "Dim a(5)".
            d.isArray = true;
            // A declaration's bounds are numbers written out; ReDim takes expressions.
            if (!IsPunct(")")) {
                while (true) {
                    if (!At(Tok::Number)) Fail(1026);
                    // Kept as a literal expression so that Dim and ReDim can fill the same list of
                    // bounds. A sign is a token of its own, so "Dim a(-1)" fails the test above.
                    d.bounds.push_back(std::make_unique<LiteralExpr>(Cur().value, Cur().line));
                    Advance();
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

// Enters a name in the current procedure, or in the module when there is none, and fails with 1041
// if it is taken.
void Parser::Declare(const QString& name, bool moduleLevel, bool constant) {
    // Both tests matter: ParseLineStatements passes `moduleLevel` as false even outside a
    // procedure, so a Dim in a one-line If there has no `procedure_` and must go on to the
    // module's names.
    if (procedure_ != nullptr && !moduleLevel) {
        // A function returns its value by assigning to its own name, so no local may take that
        // name.
        if (procedure_->SlotOf(name) > 0 || (procedure_->isFunction && name == procedure_->name)) Fail(1041);
        procedure_->AddCell(name, constant);
        return;
    }
    // The module's variables and constants share their names with its procedures and classes.
    if (moduleNames_.contains(name) || definedNames_.contains(name)) Fail(1041);
    moduleNames_.insert(name);
    (constant ? module_->constants : module_->globals).push_back(name);
}

// Nothing is declared here: the name is recorded as a use of the array, and Declare is not called.
StmtPtr Parser::ParseReDim(int line) {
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
            // At least one bound is needed, since ParseExpression fails on an empty pair of
            // parentheses.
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

StmtPtr Parser::ParseConst(int line, bool moduleLevel) {
    auto c = std::make_unique<ConstStmt>(line);
    do {
        auto [name, shown] = Identifier();
        ExpectPunct("=", 1011);
        ExprPtr value = ParseExpression();
        // Entered once the value has been read; the last argument puts a module's constant in
        // `constants` rather than `globals`.
        Declare(name, moduleLevel, true);
        c->items.push_back({MakeName(name, shown, line), std::move(value)});
        if (!IsPunct(",")) break;
        Advance();
    } while (true);
    return c;
}

StmtPtr Parser::ParseAssignment(int line, bool isSet) {
    // Read as a postfix, not as a full expression, which would take the "=" for a comparison and
    // swallow the whole assignment. An Apply target is an element, as in "Set a(1) = b".
    ExprPtr target = ParsePostfix(true);
    if (target->kind != ExprKind::Name && target->kind != ExprKind::Apply && target->kind != ExprKind::Member)
        Fail(1010);
    ExpectPunct("=", 1011);
    ExprPtr value = ParseExpression();
    return std::make_unique<AssignStmt>(std::move(target), std::move(value), isSet, line);
}

// A statement that starts with a name: an assignment, or a call with its arguments without parentheses.
StmtPtr Parser::ParseAssignmentOrCall(int line) {
    ExprPtr target = ParsePostfix(true);
    if (target->kind == ExprKind::Literal || target->kind == ExprKind::Paren) Fail(1024);
    // The first "=" assigns and later ones compare: "x = y = 1" stores the result of y = 1 in x.
    if (IsPunct("=")) {
        Advance();
        ExprPtr value = ParseExpression();
        return std::make_unique<AssignStmt>(std::move(target), std::move(value), false, line);
    }
    std::vector<ExprPtr> args;
    // ParsePostfix has already taken "(a)" for an argument list, so this branch undoes that where
    // a statement's end or a comma shows how the line was meant.
    if (target->kind == ExprKind::Apply && (AtStatementEnd() || IsPunct(","))) {
        // "f(a)" and "f (a), b": the parentheses belong to the first argument, which goes by value.
        auto* apply = static_cast<ApplyExpr*>(target.get());
        // "f(a, b)" as a statement needs Call; two arguments cannot be one parenthesised value.
        if (apply->args.size() > 1 && AtStatementEnd()) Fail(1044);
        if (apply->args.size() == 1) {
            // For "f (a), b" the Apply of f to a is taken apart: `args` gets a in a ParenExpr,
            // `target` becomes f, and b is appended below, giving f with two arguments.
            args.push_back(std::make_unique<ParenExpr>(std::move(apply->args.front()), line));
            // Destroys the old Apply node, so its argument has to be moved out first and `apply`
            // must not be used from here on.
            target = std::move(apply->target);
        } else if (apply->args.empty() && AtStatementEnd()) {
            // "f()" already is an Apply with no arguments and serves as the call unchanged.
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
    // A bare "f" is wrapped too, with an empty list, so that a name standing alone is a call.
    ExprPtr call = std::make_unique<ApplyExpr>(std::move(target), std::move(args), line);
    return std::make_unique<CallStmt>(std::move(call), line);
}

// Appends to what `args` holds, which the call for "f (a), b" relies on. It adds at least one
// argument, so callers first rule out an empty list. It stops at the first token after an argument
// that is not a comma and leaves that token to the caller.
void Parser::ParseArgumentsInto(std::vector<ExprPtr>& args) {
    while (true) {
        // An empty position, as in FormatNumber(x, 2, , , True), passes an argument not given.
        if (IsPunct(",") || IsPunct(")") || AtStatementEnd())
            args.push_back(std::make_unique<LiteralExpr>(Value::Missing(), Cur().line));
        else
            args.push_back(ParseExpression());
        if (!IsPunct(",")) break;
        Advance();
    }
}

StmtPtr Parser::ParseIf(int line) {
    auto stmt = std::make_unique<IfStmt>(line);
    ExprPtr condition = ParseExpression();
    ExpectWord("then", 1017);
    // What follows Then on its line decides the form. A colon counts as something, so "If a Then :
    // b" is the one-line form.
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
    // "elseif" and "else" stand for themselves, while "if" stands for "End If". The block leaves
    // its closing word unread, and the tests below look at it to tell which part comes next.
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
    // A block closed by Else or ElseIf was dealt with above, so only "End If" may stand here.
    ExpectWord("end", 1014);
    ExpectWord("if", 1012);
    EndOfStatement();
    return stmt;
}

// Reads statements up to the line's end, an Else or an "End If", and consumes none of these.
// Colons are skipped, so in "If a Then b : c" both b and c depend on a.
void Parser::ParseLineStatements(Block& block) {
    while (true) {
        if (At(Tok::Newline) || At(Tok::End) || IsWord("else")) return;
        if (At(Tok::Colon)) {
            Advance();
            continue;
        }
        // Must come before ParseStatement, which would take End for the start of a statement.
        if (IsWord("end") && IsWordAhead(1, "if")) return;
        ParseStatement(block, false);
    }
}

StmtPtr Parser::ParseSelect(int line) {
    ExpectWord("case", 1021);
    auto stmt = std::make_unique<SelectStmt>(line);
    stmt->subject = ParseExpression();
    EndOfStatement();
    // EndOfStatement only checks, so the line break and any blank lines before the first Case are
    // still to be skipped.
    SkipSeparators();
    while (IsWord("case")) {
        Advance();
        if (IsWord("else")) {
            Advance();
            // Kept apart from the body, because a Case Else with no statements leaves `otherwise`
            // empty.
            stmt->hasElse = true;
            ParseBlock(stmt->otherwise, {"select"});
            // Case Else runs to "End Select", so no further Case is read after it.
            break;
        }
        SelectStmt::Case c;
        while (true) {
            // "Case Is > a" and "Case a To b" belong to other dialects: "Is" opens no expression, and "To" ends
            // none.
            if (IsWord("is")) Fail(1002);
            // "Case 1, 2" gives one case with two tests and a single body.
            c.tests.push_back(ParseExpression());
            if (!IsPunct(",")) break;
            Advance();
        }
        EndOfStatement();
        if (At(Tok::Colon)) Advance();
        ParseBlock(c.body, {"case", "select"});
        stmt->cases.push_back(std::move(c));
    }
    ExpectWord("end", 1014);
    ExpectWord("select", 1022);
    return stmt;
}

StmtPtr Parser::ParseFor(int line) {
    auto stmt = std::make_unique<ForStmt>(line);
    auto [name, shown] = Identifier();
    stmt->counter = MakeName(name, shown, line);
    ExpectPunct("=", 1011);
    stmt->from = ParseExpression();
    ExpectWord("to", 1013);
    // The start value ended at To by itself, as To is no operator; Step ends this one in the same
    // way.
    stmt->to = ParseExpression();
    if (IsWord("step")) {
        Advance();
        stmt->step = ParseExpression();
    }
    ParseForBody(stmt->body, name);
    return stmt;
}

StmtPtr Parser::ParseForEach(int line) {
    // Takes the word Each, which ParseStatement only looked at to choose this rule.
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
void Parser::ParseForBody(Block& body, const QString& name) {
    EndOfStatement();
    // Open just while the body is read, so Exit For is accepted inside it and refused after Next
    // unless an outer For is still open.
    exits_.push_back(ExitKind::For);
    ParseBlock(body, {"next"});
    exits_.pop_back();
    Advance();
    // The name after Next is optional but must be this loop's own. A reserved word is left for the
    // statement's end check, as Else may follow in a one-line If.
    if (At(Tok::Name) && !IsReservedWord(Cur().text)) {
        if (Cur().text != name) Fail(1040);
        Advance();
    }
}

// Takes the keyword alone and leaves the condition to the caller; with None nothing is consumed.
LoopTest Parser::ParseLoopTest() {
    if (IsWord("while")) return Advance(), LoopTest::While;
    if (IsWord("until")) return Advance(), LoopTest::Until;
    return LoopTest::None;
}

StmtPtr Parser::ParseDo(int line) {
    auto stmt = std::make_unique<DoStmt>(line);
    stmt->before = ParseLoopTest();
    if (stmt->before != LoopTest::None) stmt->condition = ParseExpression();
    // After Do a While or an Until may come; after its condition, only the statement's end.
    if (!At(Tok::Newline) && !At(Tok::Colon) && !At(Tok::End)) Fail(stmt->before == LoopTest::None ? 1028 : 1025);
    exits_.push_back(ExitKind::Do);
    ParseBlock(stmt->body, {"loop"});
    exits_.pop_back();
    Advance();
    stmt->after = ParseLoopTest();
    if (stmt->after != LoopTest::None) {
        // There is one `condition` for both places, with `before` and `after` telling where it is
        // tested, so a loop may have a test at one end only.
        if (stmt->before != LoopTest::None) Fail(1025);
        stmt->condition = ParseExpression();
    }
    return stmt;
}

StmtPtr Parser::ParseWhile(int line) {
    auto stmt = std::make_unique<WhileStmt>(line);
    stmt->condition = ParseExpression();
    EndOfStatement();
    // Nothing is pushed on `exits_`, since Exit has no form for While: an Exit Do in this body
    // belongs to a Do loop around it.
    ParseBlock(stmt->body, {"wend"});
    Advance();
    return stmt;
}

StmtPtr Parser::ParseExit(int line) {
    ExitKind kind;
    if (IsWord("do")) {
        kind = ExitKind::Do;
    } else if (IsWord("for")) {
        kind = ExitKind::For;
    } else if (IsWord("sub")) {
        kind = ExitKind::Sub;
    } else if (IsWord("function")) {
        kind = ExitKind::Function;
    } else if (IsWord("property")) {
        kind = ExitKind::Property;
    } else {
        Fail(1039);
    }
    // Outside a procedure this falls back to Sub, which is why the checks below test `procedure_`
    // as well.
    const ProcKind in = procedure_ != nullptr ? procedure_->procKind : ProcKind::Sub;
    const bool inProperty = in == ProcKind::PropertyGet || in == ProcKind::PropertyLet || in == ProcKind::PropertySet;
    // The whole of `exits_` is searched, not just the innermost loop: in a Do inside a For it
    // holds For, Do, and Exit For is valid there.
    const bool valid = kind == ExitKind::Sub        ? procedure_ != nullptr && in == ProcKind::Sub
                       : kind == ExitKind::Function ? procedure_ != nullptr && in == ProcKind::Function
                       : kind == ExitKind::Property ? procedure_ != nullptr && inProperty
                                                    : std::find(exits_.begin(), exits_.end(), kind) != exits_.end();
    if (!valid) Fail(1039);
    Advance();
    return std::make_unique<ExitStmt>(kind, line);
}

}  // namespace tv::script
