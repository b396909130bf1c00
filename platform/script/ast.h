// The parsed form of a program: expressions and statements as plain nodes that the interpreter walks. Names are
// kept lower-cased; a name node remembers what it resolved to until the engine's code changes.
#pragma once

#include "platform/script/value.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tv::script {

struct Procedure;
struct ClassDecl;

// --- expressions ---------------------------------------------------------------------------------------------------

enum class ExprKind : std::uint8_t { Literal, Name, Apply, Member, Unary, Binary, Paren, New };

enum class Op : std::uint8_t {
    Power,
    Negate,
    Multiply,
    Divide,
    IntDivide,
    Mod,
    Add,
    Subtract,
    Concat,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Is,
    Not,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

// What a name stands for, found at its first evaluation.
enum class Binding : std::uint8_t {
    Unresolved,
    Local,      // a slot of the procedure's frame
    Global,     // a slot of the engine's globals
    Procedure,  // a Sub or Function of the program
    Object,     // a named object of the engine
    Builtin,    // a built-in function
    Constant,   // a built-in constant
    Field,      // a variable of the instance whose method runs
    Method,     // a procedure or property of that instance's class
    Me,         // the instance itself
    Dynamic,    // a variable that Execute made in the running procedure's frame
    Intrinsic,  // Eval, Execute, ExecuteGlobal or GetRef, which reach the running scope
};

struct Expr {
    explicit Expr(ExprKind k, int l) : kind(k), line(l) {}
    virtual ~Expr() = default;
    ExprKind kind;
    int line;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr final : Expr {
    LiteralExpr(Value v, int l) : Expr(ExprKind::Literal, l), value(std::move(v)) {}
    Value value;
};

struct NameExpr final : Expr {
    NameExpr(QString n, QString shown, int l)
        : Expr(ExprKind::Name, l), name(std::move(n)), display(std::move(shown)) {}
    QString name;     // lower-cased
    QString display;  // as written, for messages
    // The resolution, valid while `generation` equals the engine's.
    mutable std::uint64_t generation = 0;
    mutable Binding binding = Binding::Unresolved;
    mutable int slot = -1;
    mutable const void* target = nullptr;
    mutable bool constant = false;  // a Const, which no assignment may change
};

// `f(a, b)`: a call of a procedure or a built-in, or an index into an array, or a member's default.
struct ApplyExpr final : Expr {
    ApplyExpr(ExprPtr t, std::vector<ExprPtr> a, int l)
        : Expr(ExprKind::Apply, l), target(std::move(t)), args(std::move(a)) {}
    ExprPtr target;  // a NameExpr or a MemberExpr
    std::vector<ExprPtr> args;
};

// `o.name`, or `.name` inside With (object null).
struct MemberExpr final : Expr {
    MemberExpr(ExprPtr o, QString n, QString shown, int l)
        : Expr(ExprKind::Member, l), object(std::move(o)), name(std::move(n)), display(std::move(shown)) {}
    ExprPtr object;
    QString name;
    QString display;
    // The member of a program's class that the name found last time, for the class it found it in.
    mutable std::uint64_t cachedClass = 0;  // the class's id
    mutable int cachedMember = -1;
};

struct UnaryExpr final : Expr {
    UnaryExpr(Op o, ExprPtr e, int l) : Expr(ExprKind::Unary, l), op(o), operand(std::move(e)) {}
    Op op;
    ExprPtr operand;
};

// Operators of one precedence chain to the left, `a + b + c` being ((a + b) + c), so a long flat expression is a deep
// left spine: it is freed link by link here and evaluated along its spine, never by recursion down it. Everything
// else in an expression is nested only as deep as the parser allows.
struct BinaryExpr final : Expr {
    BinaryExpr(Op o, ExprPtr a, ExprPtr b, int l)
        : Expr(ExprKind::Binary, l), op(o), left(std::move(a)), right(std::move(b)) {}
    ~BinaryExpr() override {
        ExprPtr next = std::move(left);
        while (next != nullptr && next->kind == ExprKind::Binary) {
            ExprPtr below = std::move(static_cast<BinaryExpr&>(*next).left);
            next = std::move(below);  // frees the link above, whose left is gone
        }
    }
    Op op;
    ExprPtr left, right;
};

// `(e)`: the value of e; as an argument it is passed by value.
struct ParenExpr final : Expr {
    ParenExpr(ExprPtr e, int l) : Expr(ExprKind::Paren, l), inner(std::move(e)) {}
    ExprPtr inner;
};

// `New Name`: an instance of a class of the program, or of the language's own RegExp.
struct NewExpr final : Expr {
    NewExpr(QString n, QString shown, int l) : Expr(ExprKind::New, l), name(std::move(n)), display(std::move(shown)) {}
    QString name;
    QString display;
};

// --- statements ----------------------------------------------------------------------------------------------------

enum class StmtKind : std::uint8_t {
    Assign,
    Call,
    Dim,
    ReDim,
    Const,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    OnError,
    With,
    Erase,
};

struct Stmt {
    Stmt(StmtKind k, int l) : kind(k), line(l) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    int line;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt final : Stmt {
    AssignStmt(ExprPtr t, ExprPtr v, bool s, int l)
        : Stmt(StmtKind::Assign, l), target(std::move(t)), value(std::move(v)), isSet(s) {}
    ExprPtr target;
    ExprPtr value;
    bool isSet;
};

struct CallStmt final : Stmt {
    CallStmt(ExprPtr c, int l) : Stmt(StmtKind::Call, l), call(std::move(c)) {}
    ExprPtr call;  // a NameExpr, an ApplyExpr or a MemberExpr
};

struct Declared {
    QString name;
    QString display;
    std::vector<ExprPtr> bounds;    // Dim a(3, 4); ReDim
    bool isArray = false;           // Dim a() or Dim a(3)
    std::unique_ptr<NameExpr> ref;  // the variable, resolved like any name
};

struct DimStmt final : Stmt {
    explicit DimStmt(int l) : Stmt(StmtKind::Dim, l) {}
    std::vector<Declared> names;
};

struct ReDimStmt final : Stmt {
    explicit ReDimStmt(int l) : Stmt(StmtKind::ReDim, l) {}
    bool preserve = false;
    std::vector<Declared> names;
};

struct ConstStmt final : Stmt {
    explicit ConstStmt(int l) : Stmt(StmtKind::Const, l) {}
    struct Item {
        ExprPtr target;  // a NameExpr
        ExprPtr value;
    };
    std::vector<Item> items;
};

struct IfStmt final : Stmt {
    explicit IfStmt(int l) : Stmt(StmtKind::If, l) {}
    struct Branch {
        ExprPtr condition;
        Block body;
    };
    std::vector<Branch> branches;
    Block otherwise;
};

struct SelectStmt final : Stmt {
    explicit SelectStmt(int l) : Stmt(StmtKind::Select, l) {}
    struct Case {
        std::vector<ExprPtr> tests;  // the values of its list, each compared for equality
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    bool hasElse = false;
    Block otherwise;
};

struct ForStmt final : Stmt {
    explicit ForStmt(int l) : Stmt(StmtKind::For, l) {}
    ExprPtr counter;  // a NameExpr
    ExprPtr from, to, step;
    Block body;
};

struct ForEachStmt final : Stmt {
    explicit ForEachStmt(int l) : Stmt(StmtKind::ForEach, l) {}
    ExprPtr element;  // a NameExpr
    ExprPtr group;
    Block body;
};

enum class LoopTest : std::uint8_t { None, While, Until };

struct DoStmt final : Stmt {
    explicit DoStmt(int l) : Stmt(StmtKind::Do, l) {}
    LoopTest before = LoopTest::None, after = LoopTest::None;
    ExprPtr condition;
    Block body;
};

struct WhileStmt final : Stmt {
    explicit WhileStmt(int l) : Stmt(StmtKind::While, l) {}
    ExprPtr condition;
    Block body;
};

enum class ExitKind : std::uint8_t { Do, For, Sub, Function, Property };

struct ExitStmt final : Stmt {
    ExitStmt(ExitKind k, int l) : Stmt(StmtKind::Exit, l), what(k) {}
    ExitKind what;
};

struct OnErrorStmt final : Stmt {
    OnErrorStmt(bool r, int l) : Stmt(StmtKind::OnError, l), resumeNext(r) {}
    bool resumeNext;
};

struct WithStmt final : Stmt {
    explicit WithStmt(int l) : Stmt(StmtKind::With, l) {}
    ExprPtr object;
    Block body;
};

struct EraseStmt final : Stmt {
    explicit EraseStmt(int l) : Stmt(StmtKind::Erase, l) {}
    ExprPtr target;  // a NameExpr
};

// --- procedures and code blocks --------------------------------------------------------------------------------------

struct Parameter {
    QString name;
    bool byRef = true;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Procedure {
    QString name;  // lower-cased
    QString display;
    bool isFunction = false;  // it has a result: a Function or a Property Get
    ProcKind procKind = ProcKind::Sub;
    bool isPublic = true;
    const ClassDecl* owner = nullptr;  // the class whose method it is
    int line = 0;
    int endLine = 0;  // the line of its End, where its locals go
    std::vector<Parameter> params;
    Block body;
    // The frame: slot 0 is a function's result, then the parameters, then what the body declares.
    std::vector<QString> cells;
    std::vector<bool> constCells;
    // The slots of the cells by name, once there are more than a few to search: most procedures have only a few,
    // and a table for each of 100,000 small ones would cost more than it finds.
    QHash<QString, int> cellIndex;
    static constexpr std::size_t kCellsSearched = 16;
    // Every name the body reads or writes, resolved together before a call, so that a frame never grows.
    std::vector<const NameExpr*> names;
    bool optionExplicit = false;
    // Names used without a declaration become locals of their own, found when the procedure is first called.
    mutable std::vector<QString> implicitNames;
    mutable QHash<QString, int> implicitIndex;
    mutable std::uint64_t resolvedGeneration = 0;
    mutable int frameSize = 0;

    // The slot of a parameter or a declared name, or -1.
    int SlotOf(const QString& lowered) const {
        if (cells.size() > kCellsSearched) return cellIndex.value(lowered, -1);
        for (std::size_t i = 1; i < cells.size(); ++i)  // slot 0, the result, is found by the procedure's name
            if (cells[i] == lowered) return static_cast<int>(i);
        return -1;
    }
    void AddCell(const QString& lowered, bool constant) {
        cells.push_back(lowered);
        constCells.push_back(constant);
        if (cells.size() == kCellsSearched + 1) {
            for (std::size_t i = 1; i < cells.size(); ++i)
                cellIndex.insert(cells[i], static_cast<int>(i));
        } else if (cells.size() > kCellsSearched + 1) {
            cellIndex.insert(lowered, static_cast<int>(cells.size() - 1));
        }
    }
    // The slot of a name used without a declaration, made when first seen.
    int ImplicitSlot(const QString& lowered) const {
        if (auto it = implicitIndex.constFind(lowered); it != implicitIndex.constEnd()) return *it;
        const int slot = static_cast<int>(cells.size() + implicitNames.size());
        implicitNames.push_back(lowered);
        implicitIndex.insert(lowered, slot);
        return slot;
    }
};

// A name of a class: a variable of each instance, or its procedures (a Function or Sub, or the properties of a name).
struct ClassMember {
    QString display;
    bool isPublic = true;
    int field = -1;                     // the variable's index in an instance
    const Procedure* read = nullptr;    // a Function, a Sub or a Property Get
    const Procedure* let = nullptr;     // Property Let
    const Procedure* assign = nullptr;  // Property Set
};

struct ClassDecl {
    ClassDecl() : id(NextId()) {}
    QString name;  // lower-cased
    QString display;
    int line = 0;
    const std::uint64_t id;  // never reused, unlike an address
    std::vector<std::unique_ptr<Procedure>> procedures;
    struct Field {
        std::vector<std::int32_t> bounds;  // Private a(3): an array of these bounds
        bool isArray = false;
    };
    std::vector<Field> fields;
    std::vector<ClassMember> members;
    QHash<QString, int> memberIndex;
    int defaultMember = -1;
    const Procedure* initialize = nullptr;
    const Procedure* terminate = nullptr;

    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    const ClassMember* Find(const QString& lowered) const {
        const int i = memberIndex.value(lowered, -1);
        return i < 0 ? nullptr : &members[static_cast<std::size_t>(i)];
    }
};

// One text given to the engine: its procedures, its module-level statements and the names those declare.
struct Module {
    bool optionExplicit = false;
    std::vector<std::unique_ptr<Procedure>> procedures;
    std::vector<std::shared_ptr<const ClassDecl>> classes;  // shared with their instances, which may outlive the code
    ExprPtr expression;                                     // the text that Eval was given
    Block body;
    std::vector<QString> globals;  // declared with Dim, Private or Public at module level
    std::vector<QString> constants;
    std::vector<const NameExpr*> names;  // of the module-level statements
};

}  // namespace tv::script
