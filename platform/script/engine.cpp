// The interpreter: it walks the parsed program with frames of cells, resolves each name once per change of the
// code, passes variables and array elements by reference, and turns every failure into the language's error with
// its line. Code replaced during a run stays alive until the outermost run is over.
#include "platform/script/engine.h"

#include "platform/automation/control.h"
#include "platform/automation/registry.h"
#include "platform/script/builtins.h"
#include "platform/script/dispatch_object.h"
#include "platform/script/operators.h"
#include "platform/script/parser.h"

#include <QHash>

#include <atomic>
#include <deque>
#include <new>

#include <malloc.h>
#include <pthread.h>
#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime serves this; not every compiler ships the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tv::script {

namespace {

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
std::uintptr_t StackFloor() {
    thread_local const std::uintptr_t floor = [] {
        pthread_attr_t attr;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
        }
        return low != nullptr ? reinterpret_cast<std::uintptr_t>(low) + kStackReserve : std::uintptr_t{0};
    }();
    return floor;
}

// The bytes that the process's heap holds now, from the allocator's own count.
std::size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator serves every block, and the C library's counts stay at nothing.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

[[noreturn]] void ThrowNamed(std::int32_t number, const QString& name) {
    throw ScriptError::Language(number, ErrorDescription(number) + QStringLiteral(": '%1'").arg(name));
}

// The Err object: the last error that On Error Resume Next let pass, and Raise.
class ErrObject final : public Object {
public:
    ScriptError current;

    QString TypeName() const override { return QStringLiteral("ErrObject"); }
    void Clear() { current = {}; }

    Value Invoke(const QString& member, Access access, std::span<Argument> args) override {
        const QString name = member.toLower();
        const bool put = access == Access::Put;
        if (name.isEmpty() || name == QLatin1String("number")) {
            if (put) {
                current.number = args.back().value->ToLong();
                return {};
            }
            return Value::Long(current.number);
        }
        if (name == QLatin1String("description")) {
            if (put) current.description = args.back().value->ToString();
            return put ? Value() : Value::String(current.description);
        }
        if (name == QLatin1String("source")) {
            if (put) current.source = args.back().value->ToString();
            return put ? Value() : Value::String(current.source);
        }
        if (name == QLatin1String("helpfile")) return put ? Value() : Value::String(QString());
        if (name == QLatin1String("helpcontext")) return put ? Value() : Value::Long(0);
        if (name == QLatin1String("clear") && !put) {
            Clear();
            return {};
        }
        if (name == QLatin1String("raise") && !put) {
            if (args.empty() || args.size() > 5) ThrowNamed(450, QStringLiteral("Raise"));
            const std::int32_t number = args[0].value->ToLong();
            if (number == 0) throw ScriptError::Language(5);
            ScriptError e = number > 0 && number < 65536 ? ScriptError::Language(number) : ScriptError{};
            e.number = number;
            if (number < 0 || number >= 65536) e.hresult = static_cast<std::uint32_t>(number);
            if (args.size() > 1 && !args[1].value->IsEmpty()) e.source = args[1].value->ToString();
            if (args.size() > 2 && !args[2].value->IsEmpty()) e.description = args[2].value->ToString();
            throw e;
        }
        ThrowNamed(438, member);
    }
};

}  // namespace

class Engine::Impl {
public:
    Impl() {
        err_ = std::make_shared<ErrObject>();
        builtins_.createObject = [](const QString& progId) -> std::shared_ptr<Object> {
            const auto classId = classes::ClassIdFromProgId(progId);
            if (!classId) return nullptr;
            std::unique_ptr<Control> control = classes::Create(*classId);
            if (control == nullptr) return nullptr;
            control->InitNew();
            return std::make_shared<DispatchObject>(std::move(control));
        };
    }

    // --- the engine's operations ------------------------------------------------------------------------------------

    void Reset() {
        Retire();
        procedures_.clear();
        procedureOrder_.clear();
        globalIndex_.clear();
        globalConst_.clear();
        objects_.clear();
        err_->Clear();
        ++generation_;
    }

    void AddObject(const QString& name, std::shared_ptr<Object> object) {
        const QString key = name.toLower();
        if (key.isEmpty() || object == nullptr) throw ScriptError::Language(5);
        objects_.insert(key, std::move(object));
        ++generation_;
    }

    void AddCode(const QString& code) {
        std::unique_ptr<Module> module = Parse(code);
        for (const auto& proc : module->procedures)
            if (procedures_.contains(proc->name) || globalIndex_.contains(proc->name))
                throw ScriptError::Compile(1041, proc->line);
        for (const auto& proc : module->procedures) {
            proc->optionExplicit = module->optionExplicit;
            procedures_.insert(proc->name, proc.get());
            procedureOrder_.push_back(proc.get());
        }
        for (const QString& g : module->globals)
            DeclareGlobal(g, false);
        for (const QString& c : module->constants)
            DeclareGlobal(c, true);
        ++generation_;
        const Module& added = *module;
        modules_.push_back(std::move(module));
        RunGuard guard(*this);
        Frame frame;
        frame.optionExplicit = added.optionExplicit;
        Frame* saved = frame_;
        frame_ = &frame;
        try {
            ExecBlock(added.body);
        } catch (...) {
            frame_ = saved;
            throw;
        }
        frame_ = saved;
    }

    Value Run(const QString& name, std::vector<Value> args) {
        const auto it = procedures_.constFind(name.toLower());
        if (it == procedures_.constEnd()) {
            ScriptError e;
            e.hresult = kUnknownName;
            e.number = static_cast<std::int32_t>(kUnknownName);
            e.description = QStringLiteral("Unknown name");
            throw e;
        }
        const Procedure& proc = **it;
        if (args.size() != proc.params.size()) ThrowNamed(450, proc.display);
        RunGuard guard(*this);
        ResolveProcedure(proc);
        Frame frame;
        PrepareFrame(frame, proc);
        for (std::size_t i = 0; i < args.size(); ++i)
            frame.cells[i + 1].value = std::move(args[i]);
        return Enter(frame);
    }

    bool HasProcedure(const QString& name) const { return procedures_.contains(name.toLower()); }

    std::vector<QString> ProcedureNames() const {
        std::vector<QString> names;
        for (const Procedure* p : procedureOrder_)
            names.push_back(p->display);
        return names;
    }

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

    // Code and variables that a running program may still be using are kept until the run is over.
    void Retire() {
        struct Retired {
            std::vector<std::unique_ptr<Module>> modules;
            std::deque<Value> globals;
        };
        if (running_ > 0) {
            auto r = std::make_shared<Retired>(Retired{std::move(modules_), std::move(globals_)});
            retired_.push_back(std::move(r));
        }
        modules_.clear();
        globals_.clear();
    }

    void DeclareGlobal(const QString& name, bool constant) {
        if (globalIndex_.contains(name)) return;
        globalIndex_.insert(name, static_cast<int>(globals_.size()));
        globals_.emplace_back();
        globalConst_.push_back(constant);
    }

    // --- names ------------------------------------------------------------------------------------------------------

    void Resolve(const NameExpr& n, const Procedure* proc, bool optionExplicit) {
        n.generation = generation_;
        n.binding = Binding::Unresolved;
        n.target = nullptr;
        if (proc != nullptr) {
            int slot = proc->isFunction && n.name == proc->name ? 0 : proc->SlotOf(n.name);
            if (slot < 0) {
                for (std::size_t i = 0; i < proc->implicitNames.size(); ++i)
                    if (proc->implicitNames[i] == n.name) slot = static_cast<int>(proc->cells.size() + i);
            }
            if (slot >= 0) {
                n.binding = Binding::Local;
                n.slot = slot;
                return;
            }
        }
        if (auto g = globalIndex_.constFind(n.name); g != globalIndex_.constEnd()) {
            n.binding = Binding::Global;
            n.slot = *g;
            return;
        }
        if (auto p = procedures_.constFind(n.name); p != procedures_.constEnd()) {
            n.binding = Binding::Procedure;
            n.target = *p;
            return;
        }
        if (n.name == QLatin1String("err")) {
            n.binding = Binding::Object;
            n.target = err_.get();
            return;
        }
        if (auto o = objects_.constFind(n.name); o != objects_.constEnd()) {
            n.binding = Binding::Object;
            n.target = o->get();
            return;
        }
        if (const Builtin* b = FindBuiltin(n.name)) {
            n.binding = Binding::Builtin;
            n.target = b;
            return;
        }
        if (const Value* c = FindConstant(n.name)) {
            n.binding = Binding::Constant;
            n.target = c;
            return;
        }
        if (optionExplicit) return;
        if (proc != nullptr) {
            proc->implicitNames.push_back(n.name);
            n.binding = Binding::Local;
            n.slot = static_cast<int>(proc->cells.size() + proc->implicitNames.size() - 1);
        } else {
            DeclareGlobal(n.name, false);
            n.binding = Binding::Global;
            n.slot = globalIndex_.value(n.name);
        }
    }

    void Ensure(const NameExpr& n) {
        if (n.generation != generation_) Resolve(n, frame_->proc, frame_->optionExplicit);
    }

    void ResolveProcedure(const Procedure& proc) {
        if (proc.resolvedGeneration == generation_) return;
        proc.implicitNames.clear();
        for (const NameExpr* n : proc.names)
            Resolve(*n, &proc, proc.optionExplicit);
        proc.frameSize = static_cast<int>(proc.cells.size() + proc.implicitNames.size());
        proc.resolvedGeneration = generation_;
    }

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

    Value Eval(const Expr& e) {
        switch (e.kind) {
            case ExprKind::Literal:
                return static_cast<const LiteralExpr&>(e).value;
            case ExprKind::Name:
                return EvalName(static_cast<const NameExpr&>(e));
            case ExprKind::Apply:
                return EvalApply(static_cast<const ApplyExpr&>(e), Object::Access::Get);
            case ExprKind::Member: {
                const auto& m = static_cast<const MemberExpr&>(e);
                std::shared_ptr<Object> object = ObjectOf(m);
                return object->Invoke(m.display, Object::Access::Get, {});
            }
            case ExprKind::Unary: {
                const auto& u = static_cast<const UnaryExpr&>(e);
                const Value v = Scalar(Eval(*u.operand));
                return u.op == Op::Negate ? Negation(v) : LogicalNot(v);
            }
            case ExprKind::Binary:
                return EvalBinary(static_cast<const BinaryExpr&>(e));
            case ExprKind::Paren:
                return Eval(*static_cast<const ParenExpr&>(e).inner);
        }
        throw ScriptError::Language(51);
    }

    Value EvalBinary(const BinaryExpr& b) {
        if (b.op == Op::Is) {
            const Value x = Eval(*b.left), y = Eval(*b.right);
            if (!x.IsObject() || !y.IsObject()) throw ScriptError::Language(424);
            const void* a = x.RawObject() ? x.RawObject()->Identity() : nullptr;
            const void* c = y.RawObject() ? y.RawObject()->Identity() : nullptr;
            return Value::Boolean(a == c);
        }
        const Value x = Scalar(Eval(*b.left));
        const Value y = Scalar(Eval(*b.right));
        switch (b.op) {
            case Op::Concat: {
                if (x.IsString() && y.IsString() && x.RawString().size() + y.RawString().size() > kLongestText)
                    throw ScriptError::Language(14);
                Value r = Concatenate(x, y);
                CheckLength(r);
                return r;
            }
            case Op::Equal:
            case Op::NotEqual:
            case Op::Less:
            case Op::Greater:
            case Op::LessEqual:
            case Op::GreaterEqual:
                return Comparison(b.op, x, y);
            case Op::And:
            case Op::Or:
            case Op::Xor:
            case Op::Eqv:
            case Op::Imp:
                return Logical(b.op, x, y);
            default: {
                Value r = Arithmetic(b.op, x, y);
                CheckLength(r);
                return r;
            }
        }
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

    Value EvalName(const NameExpr& n) {
        Ensure(n);
        switch (n.binding) {
            case Binding::Local:
            case Binding::Global:
                return *Variable(n);
            case Binding::Procedure:
                return CallProcedure(*static_cast<const Procedure*>(n.target), {});
            case Binding::Object:
                return Value::ObjectOf(ObjectAt(n));
            case Binding::Builtin:
                return CallBuiltin(*static_cast<const Builtin*>(n.target), {});
            case Binding::Constant:
                return *static_cast<const Value*>(n.target);
            case Binding::Unresolved:
                break;
        }
        Undefined(n);
    }

    // The object before a member's dot, or the With object for ".name".
    std::shared_ptr<Object> ObjectOf(const MemberExpr& m) {
        if (m.object == nullptr) {
            if (frame_->with.empty()) throw ScriptError::Language(424);
            return frame_->with.back();
        }
        const Value v = Eval(*m.object);
        if (!v.IsObject())
            ThrowNamed(424,
                       m.object->kind == ExprKind::Name ? static_cast<const NameExpr&>(*m.object).display : m.display);
        if (v.RawObject() == nullptr) throw ScriptError::Language(91);
        return v.RawObject();
    }

    std::vector<std::int32_t> Indices(std::span<const ExprPtr> args) {
        std::vector<std::int32_t> indices;
        indices.reserve(args.size());
        for (const ExprPtr& a : args)
            indices.push_back(Scalar(Eval(*a)).ToLong());
        return indices;
    }

    // Arguments of a member call: variables and array elements go by reference, anything else as a value.
    struct MemberArguments {
        std::vector<Value> temporaries;
        std::vector<Object::Argument> args;
    };
    void CollectArguments(std::span<const ExprPtr> exprs, MemberArguments& out, Frame& locks) {
        out.temporaries.reserve(exprs.size() + 1);
        for (const ExprPtr& e : exprs) {
            if (Value* ref = ReferenceTo(*e, locks)) {
                out.args.push_back({ref, true});
            } else {
                out.temporaries.push_back(Eval(*e));
                out.args.push_back({&out.temporaries.back(), false});
            }
        }
    }

    Value CallMember(const std::shared_ptr<Object>& object, const QString& name, Object::Access access,
                     std::span<const ExprPtr> exprs, const Value* put = nullptr) {
        Frame locks;  // holds the arrays whose elements the call may write
        MemberArguments a;
        CollectArguments(exprs, a, locks);
        if (put != nullptr) {
            a.temporaries.push_back(*put);
            a.args.push_back({&a.temporaries.back(), false});
        }
        return object->Invoke(name, access, a.args);
    }

    Value EvalApply(const ApplyExpr& a, Object::Access access) {
        if (a.target->kind == ExprKind::Member) {
            const auto& m = static_cast<const MemberExpr&>(*a.target);
            return CallMember(ObjectOf(m), m.display, access, a.args);
        }
        if (a.target->kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(*a.target);
            Ensure(n);
            if (IsOwnResult(n)) return CallProcedure(*frame_->proc, a.args);
            switch (n.binding) {
                case Binding::Local:
                case Binding::Global:
                    return Index(*Variable(n), n.display, a.args, access);
                case Binding::Procedure:
                    return CallProcedure(*static_cast<const Procedure*>(n.target), a.args);
                case Binding::Builtin: {
                    const auto* b = static_cast<const Builtin*>(n.target);
                    std::vector<Value> values;
                    values.reserve(a.args.size());
                    for (const ExprPtr& e : a.args)
                        values.push_back(b->takesObjects ? Eval(*e) : Scalar(Eval(*e)));
                    return CallBuiltin(*b, values);
                }
                case Binding::Object:
                    return CallMember(ObjectAt(n), QString(), access, a.args);
                case Binding::Constant:
                    ThrowNamed(13, n.display);
                case Binding::Unresolved:
                    Undefined(n);
            }
        }
        const Value v = Eval(*a.target);
        return Index(v, QString(), a.args, access);
    }

    // `v(args)`: an element of an array, or the default member of an object.
    Value Index(const Value& v, const QString& name, std::span<const ExprPtr> args, Object::Access access) {
        if (v.IsArray()) {
            const std::vector<std::int32_t> indices = Indices(args);
            const ArrayData& array = *v.RawArray();
            return array.elements[array.Offset(indices)];
        }
        if (v.IsObject()) {
            if (v.RawObject() == nullptr) throw ScriptError::Language(91);
            return CallMember(v.RawObject(), QString(), access, args);
        }
        if (name.isEmpty()) throw ScriptError::Language(13);
        ThrowNamed(13, name);
    }

    Value CallBuiltin(const Builtin& b, std::span<Value> args) {
        if (static_cast<int>(args.size()) < b.fewest || static_cast<int>(args.size()) > b.most)
            ThrowNamed(450, QString::fromLatin1(b.name));
        Value r = b.function(builtins_, args);
        CheckLength(r);
        if (r.IsArray()) NoteArray(*r.RawArray());
        return r;
    }

    // Where an argument passed by reference points: a variable, or an element of an array in a variable (the array
    // is locked against resizing meanwhile). Null for anything else, which goes as a value.
    Value* ReferenceTo(const Expr& e, Frame& locks) {
        if (e.kind == ExprKind::Name) {
            const auto& n = static_cast<const NameExpr&>(e);
            Value* v = Variable(n);
            return v != nullptr && !IsConstant(n) ? v : nullptr;
        }
        if (e.kind == ExprKind::Apply) {
            const auto& a = static_cast<const ApplyExpr&>(e);
            if (a.target->kind != ExprKind::Name) return nullptr;
            Value* v = Variable(static_cast<const NameExpr&>(*a.target));
            if (v == nullptr || !v->IsArray()) return nullptr;
            std::shared_ptr<ArrayData> array = v->RawArray();
            const std::size_t offset = array->Offset(Indices(a.args));
            ++array->locks;
            locks.locked.push_back(array);
            return &array->elements[offset];
        }
        return nullptr;
    }

    void PrepareFrame(Frame& frame, const Procedure& proc) {
        frame.proc = &proc;
        frame.optionExplicit = proc.optionExplicit;
        frame.cells.resize(static_cast<std::size_t>(proc.frameSize));
    }

    Value CallProcedure(const Procedure& proc, std::span<const ExprPtr> args) {
        if (args.size() != proc.params.size()) ThrowNamed(450, proc.display);
        ResolveProcedure(proc);
        Frame frame;
        PrepareFrame(frame, proc);
        for (std::size_t i = 0; i < args.size(); ++i) {
            Slot& slot = frame.cells[i + 1];
            if (proc.params[i].byRef && (slot.ref = ReferenceTo(*args[i], frame)) != nullptr) continue;
            slot.value = Eval(*args[i]).Copy();
        }
        return Enter(frame);
    }

    Value Enter(Frame& frame) {
        CheckStack();
        Step();
        Frame* saved = frame_;
        frame_ = &frame;
        try {
            ExecBlock(frame.proc->body);
        } catch (...) {
            frame_ = saved;
            throw;
        }
        frame_ = saved;
        return std::move(frame.cells[0].value);
    }

    // --- statements -----------------------------------------------------------------------------------------

    Flow ExecBlock(const Block& block) {
        for (const StmtPtr& stmt : block) {
            try {
                Step();
                const Flow flow = Exec(*stmt);
                if (flow != Flow::Normal) return flow;
            } catch (ScriptError& e) {
                if (e.line == 0) e.line = stmt->line;
                if (!frame_->resumeNext) throw;
                err_->current = e;
            } catch (const std::bad_alloc&) {
                ScriptError e = ScriptError::Language(7);
                e.line = stmt->line;
                if (!frame_->resumeNext) throw e;
                err_->current = e;
            }
        }
        return Flow::Normal;
    }

    Flow Exec(const Stmt& s) {
        switch (s.kind) {
            case StmtKind::Assign:
                Assign(static_cast<const AssignStmt&>(s));
                return Flow::Normal;
            case StmtKind::Call:
                ExecCall(*static_cast<const CallStmt&>(s).call);
                return Flow::Normal;
            case StmtKind::Dim:
                for (const Declared& d : static_cast<const DimStmt&>(s).names)
                    Dim(d);
                return Flow::Normal;
            case StmtKind::ReDim: {
                const auto& r = static_cast<const ReDimStmt&>(s);
                for (const Declared& d : r.names)
                    ReDim(d, r.preserve);
                return Flow::Normal;
            }
            case StmtKind::Const:
                for (const ConstStmt::Item& item : static_cast<const ConstStmt&>(s).items) {
                    Value v = Scalar(Eval(*item.value));
                    if (Value* slot = Variable(static_cast<const NameExpr&>(*item.target))) *slot = std::move(v);
                }
                return Flow::Normal;
            case StmtKind::If: {
                const auto& i = static_cast<const IfStmt&>(s);
                for (const IfStmt::Branch& b : i.branches)
                    if (Condition(*b.condition)) return ExecBlock(b.body);
                return ExecBlock(i.otherwise);
            }
            case StmtKind::Select:
                return Select(static_cast<const SelectStmt&>(s));
            case StmtKind::For:
                return For(static_cast<const ForStmt&>(s));
            case StmtKind::ForEach:
                return ForEach(static_cast<const ForEachStmt&>(s));
            case StmtKind::Do:
                return Do(static_cast<const DoStmt&>(s));
            case StmtKind::While: {
                const auto& w = static_cast<const WhileStmt&>(s);
                while (Condition(*w.condition)) {
                    const Flow flow = ExecBlock(w.body);
                    if (flow != Flow::Normal) return flow;
                    Step();
                }
                return Flow::Normal;
            }
            case StmtKind::Exit:
                switch (static_cast<const ExitStmt&>(s).what) {
                    case ExitKind::Do:
                        return Flow::ExitDo;
                    case ExitKind::For:
                        return Flow::ExitFor;
                    default:
                        return Flow::ExitProcedure;
                }
            case StmtKind::OnError:
                frame_->resumeNext = static_cast<const OnErrorStmt&>(s).resumeNext;
                err_->Clear();
                return Flow::Normal;
            case StmtKind::With: {
                const auto& w = static_cast<const WithStmt&>(s);
                std::shared_ptr<Object> object;
                const bool failed = LetPass(w.line, [&] {
                    const Value v = Eval(*w.object);
                    if (!v.IsObject()) throw ScriptError::Language(424);
                    if (v.RawObject() == nullptr) throw ScriptError::Language(91);
                    object = v.RawObject();
                });
                // Without its object the body still runs; each ".member" in it then fails on its own.
                if (failed) return ExecBlock(w.body);
                frame_->with.push_back(std::move(object));
                struct Pop {
                    std::vector<std::shared_ptr<Object>>& with;
                    ~Pop() { with.pop_back(); }
                } pop{frame_->with};
                return ExecBlock(w.body);
            }
            case StmtKind::Erase: {
                const auto& n = static_cast<const NameExpr&>(*static_cast<const EraseStmt&>(s).target);
                Value* v = Variable(n);
                if (v == nullptr || !v->IsArray()) ThrowNamed(13, n.display);
                ArrayData& array = *v->RawArray();
                if (array.locks > 0) throw ScriptError::Language(10);
                if (array.fixed) {
                    for (Value& e : array.elements)
                        e = Value();
                } else {
                    *v = Value::ArrayOf(ArrayData::Make({}));
                }
                return Flow::Normal;
            }
        }
        return Flow::Normal;
    }

    void ExecCall(const Expr& call) {
        switch (call.kind) {
            case ExprKind::Apply: {
                const auto& a = static_cast<const ApplyExpr&>(call);
                if (a.target->kind == ExprKind::Name) {
                    const auto& n = static_cast<const NameExpr&>(*a.target);
                    Ensure(n);
                    if (IsOwnResult(n)) {
                        CallProcedure(*frame_->proc, a.args);
                        return;
                    }
                    if (n.binding == Binding::Local || n.binding == Binding::Global) {
                        Value* v = Variable(n);
                        if (v->IsObject() && v->RawObject() != nullptr) {
                            CallMember(v->RawObject(), QString(), Object::Access::Call, a.args);
                            return;
                        }
                        ThrowNamed(13, n.display);
                    }
                }
                EvalApply(a, Object::Access::Call);
                return;
            }
            case ExprKind::Member: {
                const auto& m = static_cast<const MemberExpr&>(call);
                ObjectOf(m)->Invoke(m.display, Object::Access::Call, {});
                return;
            }
            case ExprKind::Name: {
                const auto& n = static_cast<const NameExpr&>(call);
                Ensure(n);
                if (n.binding == Binding::Local || n.binding == Binding::Global) ThrowNamed(13, n.display);
                EvalName(n);
                return;
            }
            default:
                throw ScriptError::Language(1024);
        }
    }

    void Assign(const AssignStmt& s) {
        // `s = s & x` appends in place, so that building a text in a loop takes linear time.
        if (!s.isSet && s.target->kind == ExprKind::Name && s.value->kind == ExprKind::Binary) {
            const auto& b = static_cast<const BinaryExpr&>(*s.value);
            const auto& n = static_cast<const NameExpr&>(*s.target);
            if (b.op == Op::Concat && b.left->kind == ExprKind::Name &&
                static_cast<const NameExpr&>(*b.left).name == n.name) {
                Value* v = Variable(n);
                if (v != nullptr && v->IsString() && !IsConstant(n)) {
                    const Value right = Scalar(Eval(*b.right));
                    v = Variable(n);  // the right side may have run code
                    if (v->IsString()) {
                        const QString added = right.IsNull() ? QString() : right.ToString();
                        // Refused before it is made: appending reserves room to grow, up to twice the text.
                        if (v->RawString().size() + added.size() > kLongestText) throw ScriptError::Language(14);
                        v->MutableString().append(added);
                        CheckLength(*v, added.size());
                        return;
                    }
                }
            }
        }
        Value value = Eval(*s.value);
        if (s.isSet) {
            if (!value.IsObject()) throw ScriptError::Language(424);
        } else {
            value = Scalar(std::move(value)).Copy();
        }
        switch (s.target->kind) {
            case ExprKind::Name: {
                const auto& n = static_cast<const NameExpr&>(*s.target);
                Ensure(n);
                if (n.binding == Binding::Unresolved) Undefined(n);
                Value* v = Variable(n);
                if (v == nullptr || IsConstant(n)) ThrowNamed(501, n.display);
                *v = std::move(value);
                return;
            }
            case ExprKind::Member: {
                const auto& m = static_cast<const MemberExpr&>(*s.target);
                CallMember(ObjectOf(m), m.display, Object::Access::Put, {}, &value);
                return;
            }
            case ExprKind::Apply: {
                const auto& a = static_cast<const ApplyExpr&>(*s.target);
                if (a.target->kind == ExprKind::Member) {
                    const auto& m = static_cast<const MemberExpr&>(*a.target);
                    CallMember(ObjectOf(m), m.display, Object::Access::Put, a.args, &value);
                    return;
                }
                if (a.target->kind == ExprKind::Name) {
                    const auto& n = static_cast<const NameExpr&>(*a.target);
                    Ensure(n);
                    if (n.binding == Binding::Unresolved) Undefined(n);
                    if (Value* v = Variable(n)) {
                        if (v->IsArray()) {
                            std::shared_ptr<ArrayData> array = v->RawArray();
                            const std::size_t offset = array->Offset(Indices(a.args));
                            array->elements[offset] = std::move(value);
                            return;
                        }
                        if (v->IsObject() && v->RawObject() != nullptr) {
                            CallMember(v->RawObject(), QString(), Object::Access::Put, a.args, &value);
                            return;
                        }
                    }
                    if (n.binding == Binding::Object) {
                        CallMember(ObjectAt(n), QString(), Object::Access::Put, a.args, &value);
                        return;
                    }
                    ThrowNamed(13, n.display);
                }
                throw ScriptError::Language(501);
            }
            default:
                throw ScriptError::Language(501);
        }
    }

    std::vector<std::int32_t> Bounds(std::span<const ExprPtr> exprs) {
        std::vector<std::int32_t> upper;
        for (const ExprPtr& e : exprs)
            upper.push_back(Scalar(Eval(*e)).ToLong());
        return upper;
    }

    void Dim(const Declared& d) {
        if (!d.isArray) return;
        Value* v = Variable(*d.ref);
        if (v == nullptr || v->IsArray()) return;
        auto array = ArrayData::Make(Bounds(d.bounds));
        NoteArray(*array);
        array->fixed = !d.bounds.empty();
        *v = Value::ArrayOf(std::move(array));
    }

    void ReDim(const Declared& d, bool preserve) {
        Value* v = Variable(*d.ref);
        if (v == nullptr) Undefined(*d.ref);
        const std::vector<std::int32_t> upper = Bounds(d.bounds);
        if (v->IsArray()) {
            const ArrayData& old = *v->RawArray();
            if (old.fixed || old.locks > 0) throw ScriptError::Language(10);
        }
        auto array = ArrayData::Make(upper);
        NoteArray(*array);
        v = Variable(*d.ref);
        if (preserve && v->IsArray() && !v->RawArray()->upper.empty()) {
            ArrayData& old = *v->RawArray();
            if (old.upper.size() != upper.size()) throw ScriptError::Language(9);
            for (std::size_t i = 0; i + 1 < upper.size(); ++i)
                if (old.upper[i] != upper[i]) throw ScriptError::Language(9);
            // The first index runs fastest, so the elements that stay keep their offsets.
            const std::size_t kept = std::min(old.elements.size(), array->elements.size());
            for (std::size_t i = 0; i < kept; ++i)
                array->elements[i] = std::move(old.elements[i]);
        }
        *v = Value::ArrayOf(std::move(array));
    }

    // A subject that fails under On Error Resume Next is Empty to the tests; a test that fails enters its case.
    Flow Select(const SelectStmt& s) {
        Value subject;
        LetPass(s.subject->line, [&] { subject = Scalar(Eval(*s.subject)); });
        for (const SelectStmt::Case& c : s.cases) {
            for (const SelectStmt::Test& t : c.tests) {
                bool match = true;
                LetPass(t.value->line, [&] {
                    const Value a = Scalar(Eval(*t.value));
                    if (t.upper != nullptr) {
                        const Value b = Scalar(Eval(*t.upper));
                        const auto low = Order(subject, a), high = Order(subject, b);
                        match = low && high && *low >= 0 && *high <= 0;
                    } else if (t.compare != Op::Equal) {
                        const Value r = Comparison(t.compare, subject, a);
                        match = !r.IsNull() && r.ToBoolean();
                    } else {
                        const auto o = Order(subject, a);
                        match = o && *o == 0;
                    }
                });
                if (match) return ExecBlock(c.body);
            }
        }
        return s.hasElse ? ExecBlock(s.otherwise) : Flow::Normal;
    }

    Flow For(const ForStmt& s) {
        const auto& counterName = static_cast<const NameExpr&>(*s.counter);
        Value from, to, step = Value::Integer(1);
        double last = 0, by = 1;
        // A For line that fails under On Error Resume Next resumes in the body, which then runs once: the loop has
        // no bounds to go on with.
        const bool failed = LetPass(s.line, [&] {
            from = Scalar(Eval(*s.from));
            to = Scalar(Eval(*s.to));
            if (s.step != nullptr) step = Scalar(Eval(*s.step));
            last = to.ToDouble();
            by = step.ToDouble();
        });
        Value* counter = Variable(counterName);
        if (counter == nullptr || IsConstant(counterName)) ThrowNamed(1040, counterName.display);
        if (failed) {
            const Flow flow = ExecBlock(s.body);
            return flow == Flow::ExitFor ? Flow::Normal : flow;
        }
        *counter = from.IsString() ? Value::Double(from.ToDouble()) : from;
        while (true) {
            const double at = counter->ToDouble();
            if (by >= 0 ? at > last : at < last) return Flow::Normal;
            const Flow flow = ExecBlock(s.body);
            if (flow == Flow::ExitFor) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
            Step();
            counter = Variable(counterName);
            *counter = Arithmetic(Op::Add, Scalar(*counter), step);
        }
    }

    Flow ForEach(const ForEachStmt& s) {
        const auto& elementName = static_cast<const NameExpr&>(*s.element);
        std::vector<Value> members;
        // As with For, a For Each line that fails under On Error Resume Next runs the body once.
        const bool failed = LetPass(s.line, [&] {
            const Value group = Eval(*s.group);
            if (group.IsArray()) {
                members = group.RawArray()->elements;
            } else if (group.IsObject() && group.RawObject() != nullptr) {
                auto list = group.RawObject()->Members();
                if (!list) throw ScriptError::Language(451);
                members = std::move(*list);
            } else {
                throw ScriptError::Language(451);
            }
        });
        if (failed) {
            const Flow flow = ExecBlock(s.body);
            return flow == Flow::ExitFor ? Flow::Normal : flow;
        }
        for (Value& m : members) {
            Value* element = Variable(elementName);
            if (element == nullptr) ThrowNamed(1040, elementName.display);
            *element = std::move(m);
            const Flow flow = ExecBlock(s.body);
            if (flow == Flow::ExitFor) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
        }
        return Flow::Normal;
    }

    Flow Do(const DoStmt& s) {
        // A test that fails under On Error Resume Next goes on with the statement after its line: into the body
        // at the Do line, out of the loop at the Loop line.
        const auto passes = [&](LoopTest test, bool onError) {
            if (test == LoopTest::None) return true;
            bool truth = false;
            if (LetPass(s.condition->line, [&] { truth = Truth(*s.condition); })) return onError;
            return test == LoopTest::While ? truth : !truth;
        };
        while (true) {
            if (!passes(s.before, true)) return Flow::Normal;
            const Flow flow = ExecBlock(s.body);
            if (flow == Flow::ExitDo) return Flow::Normal;
            if (flow != Flow::Normal) return flow;
            if (!passes(s.after, false)) return Flow::Normal;
            Step();
        }
    }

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

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

void Engine::SetLanguage(const QString& language) {
    if (language.compare(QLatin1String("VBScript"), Qt::CaseInsensitive) != 0) {
        impl_->lastError_ = ScriptError::Language(5);
        throw impl_->lastError_;
    }
}

QString Engine::Language() const {
    return QStringLiteral("VBScript");
}

namespace {

// Runs an operation of the engine, keeping its error as the last one and throwing it.
template <class F>
auto Recorded(Engine::Impl& impl, F&& f) -> decltype(f()) {
    impl.lastError_ = {};
    try {
        return f();
    } catch (const ScriptError& e) {
        impl.lastError_ = e;
    } catch (const Interrupted&) {
        ScriptError e;
        e.hresult = Engine::kInterrupted;
        e.number = static_cast<std::int32_t>(Engine::kInterrupted);
        e.description = QStringLiteral("Script execution was interrupted");
        e.source = QStringLiteral("VBScript runtime error");
        impl.lastError_ = e;
    } catch (const std::bad_alloc&) {
        impl.lastError_ = ScriptError::Language(7);
    }
    throw impl.lastError_;
}

}  // namespace

void Engine::Reset() {
    impl_->Reset();
    impl_->lastError_ = {};
}

void Engine::AddObject(const QString& name, std::shared_ptr<Object> object) {
    Recorded(*impl_, [&] { impl_->AddObject(name, std::move(object)); });
}

void Engine::AddCode(const QString& code) {
    Recorded(*impl_, [&] { impl_->AddCode(code); });
}

Value Engine::Run(const QString& procedure, std::vector<Value> args) {
    return Recorded(*impl_, [&] { return impl_->Run(procedure, std::move(args)); });
}

bool Engine::HasProcedure(const QString& name) const {
    return impl_->HasProcedure(name);
}

std::vector<QString> Engine::ProcedureNames() const {
    return impl_->ProcedureNames();
}

const ScriptError& Engine::Error() const {
    return impl_->lastError_;
}

void Engine::Interrupt() {
    impl_->interrupt_ = true;
}

void Engine::SetMemoryBudget(std::size_t bytes) {
    impl_->memoryBudget_ = bytes;
}

void Engine::SetPoll(std::function<void()> poll) {
    impl_->poll_ = std::move(poll);
}

void Engine::SetOwnerWindow(WindowHandle window) {
    impl_->builtins_.owner = window;
}

void Engine::SetObjectFactory(std::function<std::shared_ptr<Object>(const QString& progId)> factory) {
    impl_->builtins_.createObject = std::move(factory);
}

}  // namespace tv::script
