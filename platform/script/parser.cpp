// The language's grammar: a recursive-descent parser over the lexer's tokens, statement by statement.
// Nesting is bounded, so that no text, however deep, can exhaust the stack. Here the module, its procedures and
// blocks; the statements and the expressions have files of their own.
#include "platform/script/parser.h"

#include "platform/script/parser_rules.h"

#include <optional>

namespace tv::script {

namespace {

// Built on the first call and shared after that. The entries are lower-case, so a lookup must use
// lowered text. "property", "default", "get" and "let" are not in the set: they mean something
// only in certain places, where the parser tests for them itself.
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

// One pass over the text: classes and procedures are stored apart, and every other statement joins
// the module's body in the order written. The finished module is moved out, so the parser no
// longer holds one afterwards.
std::unique_ptr<Module> Parser::Run() {
    module_ = std::make_unique<Module>();
    names_ = &module_->names;
    SkipSeparators();
    // Option Explicit counts only here, ahead of everything but separators; the loop below refuses
    // a later Option with 1042.
    if (IsWord("option")) {
        Advance();
        ExpectWord("explicit", 1002);
        module_->optionExplicit = true;
        EndOfStatement();
        SkipSeparators();
    }
    while (!At(Tok::End)) {
        if (IsWord("option")) Fail(1042);
        if (IsWord("class")) {
            ParseClass();
        } else if (StartsProcedure()) {
            // Read before the modifier is consumed, since the word is gone after Advance. A
            // procedure without a modifier is public.
            const bool isPublic = !IsWord("private");
            if (IsWord("public") || IsWord("private")) Advance();
            // StartsProcedure lets "Public Default Sub" and "Property" through on purpose, so that
            // they fail here with 1048 and are not tried as statements.
            if (IsWord("default")) Fail(1048);
            if (IsWord("property")) Fail(1048);
            auto proc = ParseProcedure(nullptr, isPublic, false);
            // The name is checked only once the whole procedure has been read, so the error
            // carries the procedure's own line; the current token is already past its End.
            // Procedures and classes share definedNames_, so a Sub cannot take the name of a class
            // either.
            if (definedNames_.contains(proc->name) || moduleNames_.contains(proc->name))
                throw ScriptError::Compile(1041, proc->line);
            definedNames_.insert(proc->name);
            module_->procedures.push_back(std::move(proc));
        } else {
            ParseStatement(module_->body, true);
        }
        SkipSeparators();
    }
    return std::move(module_);
}

// The expression must fill the whole text: any token left behind it, a Newline included, fails
// with 1025.
std::unique_ptr<Module> Parser::RunExpression() {
    module_ = std::make_unique<Module>();
    names_ = &module_->names;
    module_->expression = ParseExpression();
    if (!At(Tok::End)) Fail(1025);
    return std::move(module_);
}

// Only looks ahead and consumes nothing. n counts the modifiers to step over: 0 for "Sub", 1 for
// "Private Sub", 2 for "Public Default Function". "Private x" gives false and is left to be read
// as a statement.
bool Parser::StartsProcedure() {
    std::size_t n = 0;
    if (IsWord("public") || IsWord("private")) {
        n = 1;
        if (IsWordAhead(1, "default")) n = 2;
    }
    return IsWordAhead(n, "sub") || IsWordAhead(n, "function") || IsWordAhead(n, "property");
}

// Entered on the word Sub, Function or Property, with the modifiers already consumed; returns
// after the line of the matching End. owner is null for a procedure of the module. While the body
// is read, procedure_ and names_ point into the new procedure, so procedures cannot nest.
std::unique_ptr<Procedure> Parser::ParseProcedure(ClassDecl* owner, bool isPublic, bool isDefault) {
    const int line = Cur().line;
    auto proc = std::make_unique<Procedure>();
    const char* endWord = "sub";
    if (IsWord("function")) {
        proc->procKind = ProcKind::Function;
        endWord = "function";
    } else if (IsWord("property")) {
        if (owner == nullptr) Fail(1048);
        Advance();
        if (IsWord("get")) {
            proc->procKind = ProcKind::PropertyGet;
        } else if (IsWord("let")) {
            proc->procKind = ProcKind::PropertyLet;
        } else if (IsWord("set")) {
            proc->procKind = ProcKind::PropertySet;
        } else {
            Fail(1049);
        }
        endWord = "property";
    }
    Advance();
    auto [name, shown] = Identifier();
    proc->name = name;
    proc->display = shown;
    // A Property Get hands back a value just as a Function does, so both get a named result cell.
    proc->isFunction = proc->procKind == ProcKind::Function || proc->procKind == ProcKind::PropertyGet;
    proc->isPublic = isPublic;
    proc->owner = owner;
    proc->line = line;
    // Cell 0 is the result in every procedure and stays nameless where there is none, so
    // parameters start at slot 1: Function f(a, b) has f, a, b in 0, 1, 2. constCells keeps one
    // entry per cell.
    proc->cells.push_back(proc->isFunction ? name : QString());  // the result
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
            // Slot 0 is the result and not a parameter, so only slots from 1 up count as a
            // duplicate: f(a, a) fails with 1041.
            if (proc->SlotOf(p.name) > 0) Fail(1041);
            proc->AddCell(p.name, false);
            proc->params.push_back(p);
            if (!IsPunct(",")) break;
            Advance();
        }
        ExpectPunct(")", 1006);
    }
    const bool setter = proc->procKind == ProcKind::PropertyLet || proc->procKind == ProcKind::PropertySet;
    // A Let or Set needs at least the parameter that receives the assigned value.
    if (setter && proc->params.empty()) Fail(1054);
    if (owner != nullptr && (name == QLatin1String("class_initialize") || name == QLatin1String("class_terminate")) &&
        !proc->params.empty())
        Fail(1053);
    if (isDefault && setter) Fail(1058);
    EndOfStatement();
    // Switched only after the header is complete and before the body, whose statements are parsed
    // against this state. exits_ starts empty for each procedure.
    procedure_ = proc.get();
    names_ = &proc->names;
    exits_.clear();
    ParseBlock(proc->body, {endWord, "sub", "function", "property"}, false);  // the wrong End is told as such below
    proc->endLine = Cur().line;
    ExpectWord("end", 1014);
    // The block stops at the End of any kind of procedure, so a Function closed by "End Sub"
    // arrives here and fails with 1015 instead of running on through the text.
    ExpectWord(endWord, proc->procKind == ProcKind::Function ? 1015 : proc->procKind == ProcKind::Sub ? 1016 : 1050);
    EndOfStatement();
    // Back to the module's names, or the statements after this procedure would be read against a
    // finished procedure's table.
    procedure_ = nullptr;
    names_ = &module_->names;
    return proc;
}

void Parser::ParseClass() {
    const int line = Cur().line;
    Advance();
    auto decl = std::make_shared<ClassDecl>();
    std::tie(decl->name, decl->display) = Identifier();
    decl->line = line;
    // Unlike a procedure, a class claims its name before its body is read, so a duplicate fails at
    // the head.
    if (definedNames_.contains(decl->name) || moduleNames_.contains(decl->name)) Fail(1041);
    definedNames_.insert(decl->name);
    EndOfStatement();
    while (true) {
        SkipSeparators();
        // Tested before the members, or a missing End Class would be reported by ParseClassMember
        // as 1024.
        if (At(Tok::End)) Fail(1014);
        if (IsWord("end")) {
            Advance();
            ExpectWord("class", 1047);
            EndOfStatement();
            break;
        }
        ParseClassMember(*decl);
    }
    module_->classes.push_back(std::move(decl));
}

// Reads one member line. "Dim x" and a bare "Sub" are public; "Private Dim x" fails with 1010, a
// bare "x" with 1024, and Default without a written Public with 1057.
void Parser::ParseClassMember(ClassDecl& decl) {
    const int line = Cur().line;
    bool isPublic = true, isDefault = false, modified = false;
    if (IsWord("public") || IsWord("private")) {
        isPublic = IsWord("public");
        modified = true;
        Advance();
    }
    if (IsWord("default")) {
        if (!isPublic || !modified) Fail(1057);
        isDefault = true;
        Advance();
    }
    if (IsWord("sub") || IsWord("function") || IsWord("property")) {
        AddMethod(decl, ParseProcedure(&decl, isPublic, isDefault), isDefault);
        return;
    }
    if (isDefault) Fail(1010);
    if (IsWord("dim")) {
        if (modified) Fail(1010);
        Advance();
    } else if (!modified) {
        Fail(1024);
    }
    ParseFields(decl, isPublic, line);
}

// The variables of a class: `Private a, b(3)`; an array's bounds are whole numbers written out.
void Parser::ParseFields(ClassDecl& decl, bool isPublic, int line) {
    while (true) {
        auto [name, shown] = Identifier();
        ClassDecl::Field field;
        if (IsPunct("(")) {
            Advance();
            field.isArray = true;
            while (!IsPunct(")")) {
                // Only a number token will do: b(n) fails here with 1026, while b(2 + 1) stops at
                // the + and fails below with 1006. Empty brackets give an array with no bounds.
                if (!At(Tok::Number)) Fail(1026);
                try {
                    field.bounds.push_back(Cur().value.ToLong());
                } catch (ScriptError& e) {
                    e.line = Cur().line;  // a bound beyond a Long overflows, as Dim's does when it runs
                    throw;
                }
                Advance();
                if (!IsPunct(",")) break;
                Advance();
            }
            ExpectPunct(")", 1006);
        }
        // memberIndex holds fields and methods alike, so a field can share its name with neither.
        if (decl.memberIndex.contains(name)) throw ScriptError::Compile(1041, line);
        ClassMember member;
        member.display = shown;
        member.isPublic = isPublic;
        // Both indexes are taken before the push, so they name the entry about to be added. They
        // drift apart once methods are present: after one Sub, the first field is member 1 but
        // field 0.
        member.field = static_cast<int>(decl.fields.size());
        decl.fields.push_back(std::move(field));
        decl.memberIndex.insert(name, static_cast<int>(decl.members.size()));
        decl.members.push_back(std::move(member));
        if (!IsPunct(",")) break;
        Advance();
    }
    EndOfStatement();
}

// A procedure joins the member of its name: the properties Get, Let and Set of a name share it, and nothing else may.
void Parser::AddMethod(ClassDecl& decl, std::unique_ptr<Procedure> proc, bool isDefault) {
    // Stays valid when proc is moved into decl.procedures at the end, because the move passes on
    // ownership and leaves the object where it is.
    const Procedure* p = proc.get();
    int index = decl.memberIndex.value(p->name, -1);
    if (index < 0) {
        index = static_cast<int>(decl.members.size());
        decl.memberIndex.insert(p->name, index);
        // The member's spelling and visibility come from the first procedure of the name; a later
        // Let or Set does not change them here.
        decl.members.push_back({p->display, p->isPublic});
    }
    ClassMember& member = decl.members[static_cast<std::size_t>(index)];
    const auto redefined = [&] { throw ScriptError::Compile(1041, p->line); };
    if (member.field >= 0) redefined();
    // A reference to the pointer itself, so that the assignment below fills the chosen place. Sub,
    // Function and Property Get all share read.
    const Procedure*& slot = p->procKind == ProcKind::PropertyLet   ? member.let
                             : p->procKind == ProcKind::PropertySet ? member.assign
                                                                    : member.read;
    if (slot != nullptr) redefined();
    const bool property = p->procKind == ProcKind::PropertyGet || p->procKind == ProcKind::PropertyLet ||
                          p->procKind == ProcKind::PropertySet;
    if (!property && (member.let != nullptr || member.assign != nullptr)) redefined();
    // Matters for a Let or Set only, as a second reader has already failed above: they may join a
    // Property Get, but not a Sub or Function.
    if (member.read != nullptr && (member.read->procKind == ProcKind::PropertyGet) != property) redefined();
    // Filled before the counts are compared, so the check works in whichever order the parts are
    // written: a Get x(i) has one parameter, so Let x(i, v) must have two.
    slot = p;
    // A Let or Set takes the Get's arguments and the value.
    for (const Procedure* setter : {member.let, member.assign})
        if (setter != nullptr && member.read != nullptr && setter->params.size() != member.read->params.size() + 1)
            throw ScriptError::Compile(1051, p->line);
    if (isDefault) {
        if (decl.defaultMember >= 0) throw ScriptError::Compile(1052, p->line);
        decl.defaultMember = index;
    }
    if (p->name == QLatin1String("class_initialize")) decl.initialize = p;
    if (p->name == QLatin1String("class_terminate")) decl.terminate = p;
    decl.procedures.push_back(std::move(proc));
}

// Whether the statement here closes the block: "End <word>", or one of the block's own words.
bool Parser::Closes(std::initializer_list<const char*> ends) {
    for (const char* e : ends) {
        const QLatin1String word(e);
        // These words close a block standing alone; any other needs End before it. With "else" and
        // "if" as ends, Else and End If close the block, while a new If opens a nested one.
        // Nothing is consumed.
        if (word == QLatin1String("loop") || word == QLatin1String("next") || word == QLatin1String("wend") ||
            word == QLatin1String("case") || word == QLatin1String("else") || word == QLatin1String("elseif")) {
            if (IsWord(e)) return true;
        } else if (IsWord("end") && IsWordAhead(1, e)) {
            return true;
        }
    }
    return false;
}

// Appends statements until a closing word and leaves that word unread for the caller to check.
// ends must not be empty, and its first word decides which error a missing end gives.
void Parser::ParseBlock(Block& block, std::initializer_list<const char*> ends, bool nested) {
    Guard guard(*this);
    // A procedure's body is no level of its own: its blocks count from the first.
    std::optional<Level> level;
    // Held in an optional so that the level is taken only for a nested block, yet lasts until this
    // function returns or throws.
    if (nested) level.emplace(*this);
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
        // A procedure may not begin inside a block. When an End Sub is forgotten, the next Sub is
        // therefore where the compile stops, with 1024.
        if (StartsProcedure()) Fail(1024);
        ParseStatement(block, false);
    }
}

// Expects lowered text: "dim" is found, "Dim" is not.
bool IsReservedWord(const QString& lowered) {
    return ReservedWords().contains(lowered);
}

// Each text gets a fresh Parser, so no names carry over from one compile to the next. An exception
// thrown by poll ends the compile and reaches the caller.
std::unique_ptr<Module> Parse(const QString& text, std::function<void()> poll) {
    return Parser(text, std::move(poll)).Run();
}

// The module returned has only its expression filled; its body, classes and procedures stay empty.
std::unique_ptr<Module> ParseExpressionText(const QString& text, std::function<void()> poll) {
    return Parser(text, std::move(poll)).RunExpression();
}

}  // namespace tv::script
