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

namespace tv::script {

// Thrown when the host interrupts a run; On Error Resume Next does not catch it.
struct Interrupted {};

// What one engine's calls may take of the stack below the outermost run, and what must stay free below the lowest
// frame of any run on the thread, for the host's own calls: nested engines and small worker stacks both hit the
// second first.
constexpr std::uintptr_t kStackBudget = std::uintptr_t{1} << 20;
constexpr std::uintptr_t kStackReserve = std::uintptr_t{256} * 1024;
constexpr std::uint32_t kPollEvery = 0x3FFF;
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
    void Clear() { current = {}; }

    Value Invoke(const QString& member, Access access, std::span<Argument> args) override {
        return InvokeErr(current, member, access, args);
    }
};

class Engine::Impl {
public:
    Impl();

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

private:
    struct Slot {
        Value value;
        Value* ref = nullptr;  // a parameter passed by reference: the caller's variable
    };

    struct Frame {
        const Procedure* proc = nullptr;
        bool optionExplicit = false;
        bool resumeNext = false;
        std::vector<Slot> cells;
        std::vector<std::shared_ptr<Object>> with;
        std::vector<std::shared_ptr<ArrayData>> locked;  // arrays with an element passed by reference

        Frame() = default;
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        ~Frame() {
            for (auto& a : locked)
                --a->locks;
        }
    };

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

    // --- names ------------------------------------------------------------------------------------------------------

    void Resolve(const NameExpr& n, const Procedure* proc, bool optionExplicit);

    void Ensure(const NameExpr& n) {
        if (n.generation != generation_) Resolve(n, frame_->proc, frame_->optionExplicit);
    }

    void ResolveProcedure(const Procedure& proc);

    // The variable a name stands for, or null when it is no variable.
    Value* Variable(const NameExpr& n) {
        Ensure(n);
        if (n.binding == Binding::Local) {
            auto& cells = frame_->cells;
            if (static_cast<std::size_t>(n.slot) >= cells.size()) cells.resize(n.slot + 1);  // code changed mid-run
            Slot& s = cells[n.slot];
            return s.ref != nullptr ? s.ref : &s.value;
        }
        if (n.binding == Binding::Global) return &globals_[n.slot];
        return nullptr;
    }

    bool IsConstant(const NameExpr& n) const {
        if (n.binding == Binding::Global) return globalConst_[n.slot];
        if (n.binding == Binding::Local && frame_->proc != nullptr &&
            n.slot < static_cast<int>(frame_->proc->constCells.size()))
            return frame_->proc->constCells[n.slot];
        return n.binding == Binding::Constant;
    }

    std::shared_ptr<Object> ObjectAt(const NameExpr& n) const {
        return static_cast<Object*>(const_cast<void*>(n.target))->shared_from_this();
    }

    [[noreturn]] void Undefined(const NameExpr& n) const { ThrowNamed(500, n.display); }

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

    bool Truth(const Expr& e) {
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
        bool truth = true;
        LetPass(e.line, [&] { truth = Truth(e); });
        return truth;
    }

    Value Eval(const Expr& e);
    Value EvalBinary(const BinaryExpr& b);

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
    Value CallMember(const std::shared_ptr<Object>& object, const QString& name, Object::Access access,
                     std::span<const ExprPtr> exprs, const Value* put = nullptr);
    Value EvalApply(const ApplyExpr& a, Object::Access access);
    Value Index(const Value& v, const QString& name, std::span<const ExprPtr> args, Object::Access access);
    Value CallBuiltin(const Builtin& b, std::span<Value> args);
    Value* ReferenceTo(const Expr& e, Frame& locks);

    void PrepareFrame(Frame& frame, const Procedure& proc) {
        frame.proc = &proc;
        frame.optionExplicit = proc.optionExplicit;
        frame.cells.resize(static_cast<std::size_t>(proc.frameSize));
    }

    Value CallProcedure(const Procedure& proc, std::span<const ExprPtr> args);
    Value Enter(Frame& frame);

    // --- statements -----------------------------------------------------------------------------------------

    Flow ExecBlock(const Block& block);
    Flow Exec(const Stmt& s);
    void ExecCall(const Expr& call);
    void Assign(const AssignStmt& s);
    std::vector<std::int32_t> Bounds(std::span<const ExprPtr> exprs);
    void Dim(const Declared& d);
    void ReDim(const Declared& d, bool preserve);
    Flow Select(const SelectStmt& s);
    Flow For(const ForStmt& s);
    Flow ForEach(const ForEachStmt& s);
    Flow Do(const DoStmt& s);

    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::shared_ptr<void>> retired_;
    QHash<QString, const Procedure*> procedures_;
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
