// The interpreter's inside: the engine's state, its frames, the limits of a run and the small steps that every part
// of a run takes, and the Err object. Only the engine's files include this.
#pragma once

#include "platform/script/ast.h"
#include "platform/script/builtins.h"
#include "platform/script/engine.h"

#include <QHash>

#include <atomic>
#include <cstdint>
#include <deque>
#include <new>
#include <span>
#include <typeinfo>

namespace tv::script {

// Thrown when the host interrupts a run; On Error Resume Next does not catch it.
struct Interrupted {};

// The error that an interrupted run ends with.
ScriptError InterruptedError();

// What an object of the engine's own keeps of the engine: nothing once the engine is gone.
using EngineLink = std::weak_ptr<Engine::Impl*>;

// An instance of a class of the program. Its last reference going hands it to its engine, which runs its
// Class_Terminate at the next point where code may run, then frees it.
class ClassInstance final : public Object {
public:
    ClassInstance(std::shared_ptr<const ClassDecl> d, EngineLink e) : decl(std::move(d)), engine(std::move(e)) {}

    QString TypeName() const override { return decl->display; }
    Value Invoke(const QString& member, Access access, std::span<Argument> args) override;
    bool Has(const QString& member) const override;

    std::shared_ptr<const ClassDecl> decl;
    std::vector<Value> fields;
    EngineLink engine;
    bool terminated = false;  // Class_Terminate has run, or must not
    int chain = 0;            // how many terminates, each run from the one before, were running as it was made
};

// The deleter of every instance: the engine runs Class_Terminate before the instance goes.
struct InstanceDeleter {
    void operator()(ClassInstance* instance) const;
};

// What GetRef gives: a procedure that the program can pass on and call.
class ProcedureRef final : public Object {
public:
    ProcedureRef(std::shared_ptr<const Procedure> p, EngineLink e) : proc(std::move(p)), engine(std::move(e)) {}
    Value Invoke(const QString& member, Access access, std::span<Argument> args) override;

    std::shared_ptr<const Procedure> proc;
    EngineLink engine;
};

// The built-ins that reach the running scope, which the engine serves itself.
enum class Intrinsic : std::uint8_t { Eval, Execute, ExecuteGlobal, GetRef };

// What one engine's calls may take of the stack below the outermost run, and what must stay free below the lowest
// frame of any run on the thread, for the host's own calls: nested engines and small worker stacks both hit the
// second first.
constexpr std::uintptr_t kStackBudget = std::uintptr_t{4} << 20;
constexpr std::uintptr_t kStackReserve = std::uintptr_t{256} * 1024;
constexpr std::uint32_t kPollEvery = 0x3FFF;
// How long a chain of terminates may grow, each making the instance whose terminate comes next, before it fails
// with "Out of stack space" as the language's recursion of them does. The chain runs one terminate after another,
// so it is counted rather than measured. Only instances made inside a terminate and let go while one runs count:
// freeing a list of any length is no chain.
constexpr int kLongestTerminateChain = 1000;
// How many terminates may run one inside another, each from a statement of the one before, as the language runs
// them. Past this depth what a terminate's statements let go ends as that terminate returns, in the same order, so
// that a list whose terminates each let the next node go frees at any length.
constexpr int kDeepestTerminates = 64;
// Texts of this many characters and arrays of this many bytes or more count towards a look at the heap and a poll
// before the next step would take them: making them is work that no step count shows.
constexpr qsizetype kLargeText = qsizetype{1} << 16;
constexpr std::size_t kHeapLookEvery = std::size_t{16} << 20;
// The language's longest text, in characters.
constexpr qsizetype kLongestText = qsizetype{1} << 27;

// The lowest frame a run on this thread may have.
std::uintptr_t StackFloor();

// The bytes that the process's heap holds now, from the allocator's own count.
std::size_t HeapInUse();

[[noreturn]] void ThrowNamed(std::int32_t number, const QString& name);

// The Err object: the last error that On Error Resume Next let pass, and Raise.
class ErrObject final : public Object {
public:
    ScriptError current;

    QString TypeName() const override { return QStringLiteral("ErrObject"); }
    [[gnu::noinline]] void Clear() { current = {}; }

    Value Invoke(const QString& member, Access access, std::span<Argument> args) override {
        return InvokeErr(current, member, access, args);
    }
};

class Engine::Impl {
public:
    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // --- the engine's operations ------------------------------------------------------------------------------------

    void Reset();
    void AddObject(const QString& name, std::shared_ptr<Object> object);
    void AddCode(const QString& code);
    Value Run(const QString& name, std::vector<Value> args);

    bool HasProcedure(const QString& name) const { return procedures_.contains(name.toLower()); }

    std::vector<QString> ProcedureNames() const;

    ScriptError lastError_;
    std::atomic<bool> interrupt_{false};
    std::size_t memoryBudget_ = std::size_t{1} << 30;
    std::function<void()> poll_;
    BuiltinContext builtins_;
    int running_ = 0;
    int entered_ = 0;  // operations of the engine in progress: while none is, code may run at once

    // --- the program's objects ----------------------------------------------------------------------------------

    // An instance whose last reference went: its Class_Terminate runs now when nothing else runs, else at the next
    // statement's end.
    void Release(ClassInstance* instance);
    // Runs the Class_Terminate of every instance released so far; within a terminate, of those that its own code
    // released. A failing terminate keeps the others from none: the first error is thrown once they have run.
    void RunTerminates();
    // Frees the instances released so far without their Class_Terminate.
    void DropTerminates();
    bool TerminatesDue() const { return !released_.empty() || !terminating_.empty(); }
    // A call from outside the program's code: a run of its own when nothing runs.
    Value Outside(const std::function<Value()>& call);
    // Calls a procedure, of an instance's class when `me` is given, with arguments that may be variables.
    Value CallWith(const Procedure& proc, const std::shared_ptr<ClassInstance>& me, std::span<Object::Argument> args);
    // A member of an instance asked for from outside the program's code (a default value, a host's call).
    Value InvokeInstance(const std::shared_ptr<ClassInstance>& me, const QString& lowered, Object::Access access,
                         std::span<Object::Argument> args);

    struct Entered {
        explicit Entered(Impl& e) : engine(e) { ++engine.entered_; }
        ~Entered() { --engine.entered_; }
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
        Impl& engine;
    };

private:
    struct Slot {
        Value value;
        Value* ref = nullptr;  // a parameter passed by reference: the caller's variable
    };

    // The variables that Execute declared in a procedure, which its compiled frame does not have.
    struct DynamicLocals {
        QHash<QString, int> index;
        std::deque<Value> values;  // a deque, so that a reference to one survives the next
    };

    struct Frame {
        const Procedure* proc = nullptr;
        bool optionExplicit = false;
        bool resumeNext = false;
        std::vector<Slot> cells;
        std::shared_ptr<ClassInstance> me;  // the instance whose method runs
        std::unique_ptr<DynamicLocals> dynamic;
        std::vector<std::shared_ptr<Object>> with;
        std::vector<std::shared_ptr<ArrayData>> locked;  // arrays with an element passed by reference
        std::vector<std::vector<Slot>>* pool = nullptr;  // where the cells go back for the next call

        Frame() = default;
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        ~Frame() {
            for (auto& a : locked)
                --a->locks;
            if (pool != nullptr && pool->size() < kPooledFrames && cells.capacity() <= kPooledCells) {
                cells.clear();
                pool->push_back(std::move(cells));
            }
        }
    };
    // Calls reuse the cells of frames that are done, up to these many and this size.
    static constexpr std::size_t kPooledFrames = 64;
    static constexpr std::size_t kPooledCells = 64;

    enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProcedure };

    // Counts the runs in progress; the outermost one notes where the stack starts and frees retired code at its end.
    // An interrupt that came while nothing ran ends the next run as it starts; one that came during a run is spent
    // when the outermost run is over.
    struct RunGuard {
        explicit RunGuard(Impl& e) : engine(e) {
            if (engine.running_ == 0) {
                if (engine.interrupt_.exchange(false)) throw Interrupted{};
                engine.stackBase_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
                engine.heapBase_ = HeapInUse();
                engine.largeSinceLook_ = 0;
            }
            ++engine.running_;
        }
        ~RunGuard() {
            if (--engine.running_ == 0) {
                engine.retired_.clear();
                engine.interrupt_ = false;
            }
        }
        RunGuard(const RunGuard&) = delete;
        RunGuard& operator=(const RunGuard&) = delete;
        Impl& engine;
    };

    void Retire();
    void DeclareGlobal(const QString& name, bool constant);
    // Joins a compiled text's procedures, classes and names to the program's; `replace` lets it redefine them.
    void Register(const Module& module, bool replace, bool declareNames);
    // Keeps a registered text while it defines anything that outlives its statements.
    void Keep(const std::shared_ptr<Module>& module);
    // Runs a compiled text's own statements in a frame of the global scope.
    void RunModule(const std::shared_ptr<Module>& module);
    // Frees the globals, running the Class_Terminate of what they held while the code is still there.
    void ReleaseGlobals();
    // What a long compile calls between its tokens: the host's poll, and a stop.
    std::function<void()> CompilePoll();

    // --- names ------------------------------------------------------------------------------------------------------

    // `dynamic` is the frame of code that Eval or Execute runs in a procedure's scope: names unknown there become
    // variables of that frame alone.
    void Resolve(const NameExpr& n, const Procedure* proc, bool optionExplicit, Frame* dynamic = nullptr);
    void Bind(const NameExpr& n, const Procedure* proc, bool optionExplicit, Frame* dynamic);

    void Ensure(const NameExpr& n) {
        if (n.generation != generation_)
            Resolve(n, frame_->proc, frame_->optionExplicit, n.binding == Binding::Dynamic ? frame_ : nullptr);
    }

    void ResolveProcedure(const Procedure& proc) {
        if (proc.resolvedGeneration != generation_) ResolveNames(proc);
    }
    [[gnu::noinline]] void ResolveNames(const Procedure& proc);

    // The variable a name stands for, or null when it is no variable.
    Value* Variable(const NameExpr& n) {
        // A local of a procedure resolved for this code, the most common by far, takes the short way.
        if (n.generation == generation_ && n.binding == Binding::Local) {
            auto& cells = frame_->cells;
            if (static_cast<std::size_t>(n.slot) < cells.size()) {
                Slot& s = cells[static_cast<std::size_t>(n.slot)];
                return s.ref != nullptr ? s.ref : &s.value;
            }
        }
        return OtherVariable(n);
    }

    Value* OtherVariable(const NameExpr& n) {
        Ensure(n);
        switch (n.binding) {
            case Binding::Local: {
                auto& cells = frame_->cells;
                if (static_cast<std::size_t>(n.slot) >= cells.size()) cells.resize(n.slot + 1);  // code changed mid-run
                Slot& s = cells[static_cast<std::size_t>(n.slot)];
                return s.ref != nullptr ? s.ref : &s.value;
            }
            case Binding::Global:
                return &globals_[static_cast<std::size_t>(n.slot)];
            case Binding::Field:
                return &frame_->me->fields[static_cast<std::size_t>(n.slot)];
            case Binding::Dynamic:
                return &frame_->dynamic->values[static_cast<std::size_t>(n.slot)];
            default:
                return nullptr;
        }
    }

    static bool IsConstant(const NameExpr& n) { return n.constant; }

    std::shared_ptr<Object> ObjectAt(const NameExpr& n) const {
        return static_cast<Object*>(const_cast<void*>(n.target))->shared_from_this();
    }

    [[noreturn]] void Undefined(const NameExpr& n) const {
        if (n.name == QLatin1String("me")) ThrowNamed(424, n.display);  // Me outside a class
        ThrowNamed(500, n.display);
    }

    // Inside a function its name is the result; with arguments, or as a statement, it calls the function again.
    bool IsOwnResult(const NameExpr& n) const {
        return n.binding == Binding::Local && n.slot == 0 && frame_->proc != nullptr && frame_->proc->isFunction;
    }

    // --- steps --------------------------------------------------------------------------------------------------

    void Step() {
        if ((++steps_ & kPollEvery) == 0) Look();
    }

    void Look() {
        CheckHeap();
        if (poll_) poll_();
        if (interrupt_.load(std::memory_order_relaxed)) throw Interrupted{};
    }

    void CheckStack() const {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if ((stackBase_ > here && stackBase_ - here > kStackBudget) || here < StackFloor())
            throw ScriptError::Language(28);
    }

    // A run may grow the heap by its budget at most; what it holds beyond that fails as "Out of memory" before the
    // process runs out.
    void CheckHeap() {
        largeSinceLook_ = 0;
        const std::size_t now = HeapInUse();
        if (now > heapBase_ && now - heapBase_ > memoryBudget_) throw ScriptError::Language(7);
    }

    void NoteArray(const ArrayData& array) {
        const std::size_t bytes = array.elements.size() * sizeof(Value);
        if (bytes >= static_cast<std::size_t>(kLargeText)) NoteLarge(bytes);
    }

    // A copy of a value, an array copied deeply; copying a deep nesting is work that no step count shows either.
    Value CopyOf(const Value& v) {
        if (!v.IsArray()) return v;
        std::size_t made = 0;
        Value copy = v.Copy(&made);
        if (made >= static_cast<std::size_t>(kLargeText)) NoteLarge(made);
        return copy;
    }

    // Notes a large text or array just made; enough of them bring the next look at the heap forward.
    void NoteLarge(std::size_t bytes) {
        largeSinceLook_ += bytes;
        if (largeSinceLook_ >= kHeapLookEvery) Look();
    }

    // --- expressions --------------------------------------------------------------------------------------------

    // A value for an operator: an object stands for its default value.
    Value Scalar(Value v) {
        if (!v.IsObject()) return v;
        if (v.RawObject() == nullptr) throw ScriptError::Language(91);
        return v.RawObject()->Invoke(QString(), Object::Access::Get, {});
    }

    [[gnu::noinline]] bool Truth(const Expr& e) {
        const Value v = Scalar(Eval(e));
        if (v.IsNull()) return false;
        if (v.type() == Type::Boolean || v.type() == Type::Integer || v.type() == Type::Long) return v.RawInt() != 0;
        return v.ToBoolean();
    }

    // Evaluates what stands on a compound statement's own line. Under On Error Resume Next an error there resumes
    // with the statement after that line, which lies inside the statement: a failing If condition enters its
    // branch, a failing loop test its body, as the language does. Answers whether an error was let pass.
    template <class F>
    bool LetPass(int line, F&& evaluate) {
        if (!frame_->resumeNext) {
            evaluate();
            return false;
        }
        try {
            evaluate();
            return false;
        } catch (ScriptError& e) {
            if (e.line == 0) e.line = line;
            err_->current = e;
        } catch (const std::bad_alloc&) {
            ScriptError e = ScriptError::Language(7);
            e.line = line;
            err_->current = e;
        }
        return true;
    }

    // A condition on a statement's own line; one that fails under On Error Resume Next counts as met.
    bool Condition(const Expr& e) {
        if (!frame_->resumeNext) return Truth(e);
        return ConditionLetPass(e);
    }
    [[gnu::noinline]] bool ConditionLetPass(const Expr& e) {
        bool truth = true;
        LetPass(e.line, [&] { truth = Truth(e); });
        return truth;
    }

    Value Eval(const Expr& e);
    Value EvalBinary(const BinaryExpr& b);
    // `x op right`, the left operand already evaluated.
    Value Binary(Op op, const Value& x, const Expr& right);
    Value BinaryRight(Op op, const Value& x, const Expr& right);
    Value Operate(Op op, const Value& x, const Value& y);

    // What an operand reads in place, without a copy: a literal, or a variable. Null for anything else, which is
    // evaluated.
    const Value* Stored(const Expr& e) {
        if (e.kind == ExprKind::Literal) return &static_cast<const LiteralExpr&>(e).value;
        if (e.kind != ExprKind::Name) return nullptr;
        const auto& n = static_cast<const NameExpr&>(e);
        Ensure(n);
        return Variable(n);
    }

    // A text may not grow beyond the language's limit; `made` is what was just made of it (the whole of a new text,
    // the part appended to an old one).
    void CheckLength(const Value& v, qsizetype made = -1) {
        if (!v.IsString()) return;
        const qsizetype length = v.RawString().size();
        if (length > kLongestText) throw ScriptError::Language(14);
        if (made < 0) made = length;
        if (made >= kLargeText) NoteLarge(static_cast<std::size_t>(made) * sizeof(QChar));
    }

    Value EvalName(const NameExpr& n);
    std::shared_ptr<Object> ObjectOf(const MemberExpr& m);
    std::vector<std::int32_t> Indices(std::span<const ExprPtr> args);

    // Arguments of a member call: variables and array elements go by reference, anything else as a value.
    struct MemberArguments {
        std::vector<Value> temporaries;
        std::vector<Object::Argument> args;
    };
    void CollectArguments(std::span<const ExprPtr> exprs, MemberArguments& out, Frame& locks);
    // A member of an object by its name as written (empty for the default); `member` is the expression that names
    // it, which remembers what it found in a class of the program.
    Value CallMember(std::shared_ptr<Object> object, const QString& name, Object::Access access,
                     std::span<const ExprPtr> exprs, const Value* put = nullptr, bool isSet = false,
                     const MemberExpr* member = nullptr);
    // Calls deep in a recursion of the program pass through Eval, EvalApply, CallProcedure and the statements: what
    // only some of them need lies in frames of its own, so that each level of the program's calls takes less stack.
    Value EvalApply(const ApplyExpr& a, Object::Access access);
    [[gnu::noinline]] Value ApplyBuiltin(const Builtin& b, std::span<const ExprPtr> args);
    [[gnu::noinline]] Value EvalUnary(const UnaryExpr& u);
    Value Index(const Value& v, const QString& name, std::span<const ExprPtr> args, Object::Access access);
    Value CallBuiltin(const Builtin& b, std::span<Value> args);
    [[gnu::noinline]] Value* ReferenceTo(const Expr& e, Frame& locks);

    void PrepareFrame(Frame& frame, const Procedure& proc) {
        frame.proc = &proc;
        frame.optionExplicit = proc.optionExplicit;
        if (!spareCells_.empty()) {
            frame.cells = std::move(spareCells_.back());
            spareCells_.pop_back();
        }
        frame.pool = &spareCells_;
        frame.cells.resize(static_cast<std::size_t>(proc.frameSize));
    }

    [[gnu::noinline]] void PassArguments(Frame& frame, const Procedure& proc, std::span<const ExprPtr> args);
    Value CallProcedure(const Procedure& proc, std::span<const ExprPtr> args,
                        std::shared_ptr<ClassInstance> me = nullptr, const Value* put = nullptr);
    Value Enter(Frame& frame);

    // --- classes ------------------------------------------------------------------------------------------------

    Value MakeInstance(const NewExpr& n);
    static ClassInstance* AsInstance(const std::shared_ptr<Object>& object) {
        return object != nullptr && typeid(*object) == typeid(ClassInstance) ? static_cast<ClassInstance*>(object.get())
                                                                             : nullptr;
    }
    // The member of an instance's class that a name finds from outside it, or error 438.
    const ClassMember& PublicMember(const ClassInstance& instance, const QString& lowered, const QString& shown,
                                    const MemberExpr* site);
    // Reads, calls or writes a member of an instance from the program's code; `put` is the value assigned.
    // `outside`: through a dot, where only public members answer.
    Value InstanceMember(std::shared_ptr<ClassInstance> me, const ClassMember& member, Object::Access access,
                         std::span<const ExprPtr> args, const Value* put, bool isSet, bool outside);
    // The bare name of a member inside its class's own code.
    Value OwnMember(const NameExpr& n, Object::Access access, std::span<const ExprPtr> args, const Value* put = nullptr,
                    bool isSet = false) {
        return InstanceMember(frame_->me, *static_cast<const ClassMember*>(n.target), access, args, put, isSet, false);
    }

    // --- code given as text at run time -------------------------------------------------------------------------

    Value CallIntrinsic(Intrinsic which, const NameExpr& n, std::span<const ExprPtr> args);
    Value EvalText(const QString& text);
    void ExecuteText(const QString& text, bool global);

    // --- statements -----------------------------------------------------------------------------------------

    Flow ExecBlock(const Block& block);
    Flow Exec(const Stmt& s);
    void ExecCall(const Expr& call);
    void Assign(const AssignStmt& s);
    [[gnu::noinline]] void Constants(const ConstStmt& s);
    // What an assignment stores of an object or an array: the object itself for Set, else its default value; a copy
    // of an array.
    [[gnu::noinline]] void Settle(const AssignStmt& s, Value& value);
    [[gnu::noinline]] void AssignMember(const AssignStmt& s, Value& value);
    // A statement that ran out of memory: error 7 on its line, let pass under On Error Resume Next.
    [[gnu::noinline]] void OutOfMemoryAt(int line);
    bool AppendInPlace(const AssignStmt& s);
    std::vector<std::int32_t> Bounds(std::span<const ExprPtr> exprs);
    void Dim(const Declared& d);
    void ReDim(const Declared& d, bool preserve);
    [[gnu::noinline]] Flow With(const WithStmt& w);
    [[gnu::noinline]] void Erase(const EraseStmt& s);
    Flow Select(const SelectStmt& s);
    Flow For(const ForStmt& s);
    Flow ForEach(const ForEachStmt& s);
    Flow Do(const DoStmt& s);

    std::shared_ptr<Impl*> self_;  // what the engine's own objects hold a weak link to
    std::vector<std::shared_ptr<Module>> modules_;
    std::vector<std::shared_ptr<void>> retired_;
    QHash<QString, const Procedure*> procedures_;
    QHash<QString, std::shared_ptr<const ClassDecl>> classes_;
    // Instances whose terminate is due, the next first. What one step lets go (a statement, the freeing of an
    // instance) waits in `released_` in the order it went, and then runs before what was released earlier: the
    // language ends it within that step, depth first.
    std::deque<ClassInstance*> terminating_;
    std::vector<ClassInstance*> released_;
    int terminateChain_ = 0;     // the chain of the terminate running now, 0 outside any
    int terminatesRunning_ = 0;  // RunTerminates within RunTerminates
    std::vector<std::vector<Slot>> spareCells_;
    std::vector<const Procedure*> procedureOrder_;
    QHash<QString, int> globalIndex_;
    std::deque<Value> globals_;  // a deque, so that a reference to a global survives new globals
    std::vector<bool> globalConst_;
    QHash<QString, std::shared_ptr<Object>> objects_;
    std::shared_ptr<ErrObject> err_;
    std::uint64_t generation_ = 1;
    Frame* frame_ = nullptr;
    std::uint32_t steps_ = 0;
    std::uintptr_t stackBase_ = 0;
    std::size_t heapBase_ = 0;
    std::size_t largeSinceLook_ = 0;
};

}  // namespace tv::script
