// The interpreter: it walks the parsed program with frames of cells, resolves each name once per change of the
// code, passes variables and array elements by reference, and turns every failure into the language's error with
// its line. Code replaced during a run stays alive until the outermost run is over.
// Its expressions and calls, and its statements, have files of their own.
#include "platform/script/engine.h"

#include "platform/automation/control.h"
#include "platform/automation/registry.h"
#include "platform/script/dispatch_object.h"
#include "platform/script/engine_impl.h"
#include "platform/script/parser.h"
#include "platform/script/regexp.h"

#include <malloc.h>
#include <pthread.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's runtime serves this; not every compiler ships the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tv::script {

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

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator serves every block, and the C library's counts stay at nothing.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

ScriptError InterruptedError() {
    ScriptError e;
    e.hresult = Engine::kInterrupted;
    e.number = static_cast<std::int32_t>(Engine::kInterrupted);
    e.description = QStringLiteral("Script execution was interrupted");
    e.source = QStringLiteral("VBScript runtime error");
    return e;
}

[[noreturn]] void ThrowNamed(std::int32_t number, const QString& name) {
    throw ScriptError::Language(number, ErrorDescription(number) + QStringLiteral(": '%1'").arg(name));
}

Engine::Impl::Impl() : self_(std::make_shared<Impl*>(this)) {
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

// Instances still alive go without their Class_Terminate: the objects that the host gave the program may be gone
// by now.
Engine::Impl::~Impl() {
    self_.reset();
    DropTerminates();
}

void Engine::Impl::Reset() {
    if (running_ == 0) ReleaseGlobals();
    Retire();
    procedures_.clear();
    procedureOrder_.clear();
    classes_.clear();
    globalIndex_.clear();
    globalConst_.clear();
    objects_.clear();
    err_->Clear();
    ++generation_;
}

void Engine::Impl::ReleaseGlobals() {
    std::deque<Value> held;
    held.swap(globals_);
    globals_.resize(held.size());  // what a Class_Terminate reads of them is Empty
    held.clear();
    if (!TerminatesDue() || interrupt_.load()) return;  // a stop that waits for the next run is not spent here
    try {
        RunGuard guard(*this);
        RunTerminates();
    } catch (...) {
        // A failing Class_Terminate ends no reset.
    }
}

void Engine::Impl::AddObject(const QString& name, std::shared_ptr<Object> object) {
    const QString key = name.toLower();
    if (key.isEmpty() || object == nullptr) throw ScriptError::Language(5);
    objects_.insert(key, std::move(object));
    ++generation_;
}

std::function<void()> Engine::Impl::CompilePoll() {
    // A stop that came while nothing ran belongs to the next run, not to this compile.
    const bool pending = running_ == 0 && interrupt_.load();
    // The compile's tree counts against the memory budget as a run's values do.
    const std::size_t heapBase = HeapInUse();
    return [this, pending, heapBase] {
        if (poll_) poll_();
        if (!pending && interrupt_.load(std::memory_order_relaxed)) throw Interrupted{};
        const std::size_t now = HeapInUse();
        if (now > heapBase && now - heapBase > memoryBudget_) throw ScriptError::Language(7);
    };
}

void Engine::Impl::AddCode(const QString& code) {
    std::shared_ptr<Module> module;
    try {
        module = Parse(code, CompilePoll());
    } catch (const Interrupted&) {
        if (running_ == 0) interrupt_ = false;  // spent on the compile it ended
        throw;
    }
    Register(*module, false, true);
    Keep(module);
    RunGuard guard(*this);
    RunModule(std::move(module));
    RunTerminates();
}

void Engine::Impl::Register(const Module& module, bool replace, bool declareNames) {
    if (!replace) {
        for (const auto& proc : module.procedures)
            if (procedures_.contains(proc->name) || globalIndex_.contains(proc->name) || classes_.contains(proc->name))
                throw ScriptError::Compile(1041, proc->line);
        for (const auto& decl : module.classes)
            if (procedures_.contains(decl->name) || globalIndex_.contains(decl->name) || classes_.contains(decl->name))
                throw ScriptError::Compile(1041, decl->line);
    }
    for (const auto& proc : module.procedures) {
        proc->optionExplicit = module.optionExplicit;
        if (!procedures_.contains(proc->name))
            procedureOrder_.push_back(proc.get());
        else
            std::replace(procedureOrder_.begin(), procedureOrder_.end(), procedures_.value(proc->name),
                         static_cast<const Procedure*>(proc.get()));
        procedures_.insert(proc->name, proc.get());
    }
    for (const auto& decl : module.classes) {
        for (const auto& method : decl->procedures)
            method->optionExplicit = module.optionExplicit;
        classes_.insert(decl->name, decl);
    }
    if (declareNames) {
        for (const QString& g : module.globals)
            DeclareGlobal(g, false);
        for (const QString& c : module.constants)
            DeclareGlobal(c, true);
    }
    if (!module.procedures.empty() || !module.classes.empty() || (declareNames && !module.globals.empty()) ||
        (declareNames && !module.constants.empty()))
        ++generation_;
}

void Engine::Impl::Keep(const std::shared_ptr<Module>& module) {
    // A text that defines nothing is done with once its statements have run.
    if (!module->procedures.empty() || !module->classes.empty()) modules_.push_back(module);
}

void Engine::Impl::RunModule(const std::shared_ptr<Module>& module) {
    Frame frame;
    frame.optionExplicit = module->optionExplicit;
    Frame* saved = frame_;
    frame_ = &frame;
    try {
        ExecBlock(module->body);
    } catch (...) {
        frame_ = saved;
        throw;
    }
    frame_ = saved;
}

Value Engine::Impl::Run(const QString& name, std::vector<Value> args) {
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
    Value result;
    {
        Frame frame;
        PrepareFrame(frame, proc);
        for (std::size_t i = 0; i < args.size(); ++i)
            frame.cells[i + 1].value = std::move(args[i]);
        result = Enter(frame);
    }
    try {
        RunTerminates();
    } catch (ScriptError& e) {
        if (e.line == 0) e.line = proc.endLine;  // what the procedure's locals held ended as it did
        throw;
    }
    return result;
}

std::vector<QString> Engine::Impl::ProcedureNames() const {
    std::vector<QString> names;
    for (const Procedure* p : procedureOrder_)
        names.push_back(p->display);
    return names;
}

// Code and variables that a running program may still be using are kept until the run is over.
void Engine::Impl::Retire() {
    struct Retired {
        std::vector<std::shared_ptr<Module>> modules;
        std::deque<Value> globals;
    };
    if (running_ > 0) {
        auto r = std::make_shared<Retired>(Retired{std::move(modules_), std::move(globals_)});
        retired_.push_back(std::move(r));
    }
    modules_.clear();
    globals_.clear();
}

void Engine::Impl::DeclareGlobal(const QString& name, bool constant) {
    if (globalIndex_.contains(name)) return;
    globalIndex_.insert(name, static_cast<int>(globals_.size()));
    globals_.emplace_back();
    globalConst_.push_back(constant);
}

void Engine::Impl::Resolve(const NameExpr& n, const Procedure* proc, bool optionExplicit, Frame* dynamic) {
    Bind(n, proc, optionExplicit, dynamic);
    n.constant =
        n.binding == Binding::Constant ||
        (n.binding == Binding::Global && globalConst_[static_cast<std::size_t>(n.slot)]) ||
        (n.binding == Binding::Local && proc != nullptr && n.slot < static_cast<int>(proc->constCells.size()) &&
         proc->constCells[static_cast<std::size_t>(n.slot)]);
}

void Engine::Impl::Bind(const NameExpr& n, const Procedure* proc, bool optionExplicit, Frame* dynamic) {
    n.generation = generation_;
    n.binding = Binding::Unresolved;
    n.target = nullptr;
    if (proc != nullptr) {
        const int slot = proc->isFunction && n.name == proc->name ? 0 : proc->SlotOf(n.name);
        if (slot >= 0) {
            n.binding = Binding::Local;
            n.slot = slot;
            return;
        }
        if (const ClassDecl* owner = proc->owner) {
            if (n.name == QLatin1String("me")) {
                n.binding = Binding::Me;
                return;
            }
            if (const ClassMember* m = owner->Find(n.name)) {
                n.binding = m->field >= 0 ? Binding::Field : Binding::Method;
                n.slot = m->field;
                n.target = m;
                return;
            }
        }
        if (dynamic != nullptr && dynamic->dynamic != nullptr) {
            if (auto d = dynamic->dynamic->index.constFind(n.name); d != dynamic->dynamic->index.constEnd()) {
                n.binding = Binding::Dynamic;
                n.slot = *d;
                return;
            }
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
    static const QHash<QString, Intrinsic> kIntrinsics = {
        {QStringLiteral("eval"), Intrinsic::Eval},
        {QStringLiteral("execute"), Intrinsic::Execute},
        {QStringLiteral("executeglobal"), Intrinsic::ExecuteGlobal},
        {QStringLiteral("getref"), Intrinsic::GetRef},
    };
    if (auto i = kIntrinsics.constFind(n.name); i != kIntrinsics.constEnd()) {
        n.binding = Binding::Intrinsic;
        n.slot = static_cast<int>(*i);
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
    // Last, a name used without a declaration: a variable of its own, unless Option Explicit forbids it.
    if (proc != nullptr && proc->implicitIndex.contains(n.name)) {
        n.binding = Binding::Local;
        n.slot = proc->implicitIndex.value(n.name);
        return;
    }
    if (optionExplicit || n.name == QLatin1String("me")) return;
    if (proc != nullptr && dynamic != nullptr) {
        // Code that Execute runs in a procedure adds variables to that call alone.
        if (dynamic->dynamic == nullptr) dynamic->dynamic = std::make_unique<DynamicLocals>();
        DynamicLocals& locals = *dynamic->dynamic;
        n.binding = Binding::Dynamic;
        n.slot = static_cast<int>(locals.values.size());
        locals.index.insert(n.name, n.slot);
        locals.values.emplace_back();
    } else if (proc != nullptr) {
        n.binding = Binding::Local;
        n.slot = proc->ImplicitSlot(n.name);
    } else {
        DeclareGlobal(n.name, false);
        n.binding = Binding::Global;
        n.slot = globalIndex_.value(n.name);
    }
}

void Engine::Impl::ResolveNames(const Procedure& proc) {
    proc.implicitNames.clear();
    proc.implicitIndex.clear();
    for (const NameExpr* n : proc.names)
        Resolve(*n, &proc, proc.optionExplicit);
    proc.frameSize = static_cast<int>(proc.cells.size() + proc.implicitNames.size());
    proc.resolvedGeneration = generation_;
}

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
    const Engine::Impl::Entered entered(impl);
    impl.lastError_ = {};
    try {
        return f();
    } catch (const ScriptError& e) {
        impl.lastError_ = e;
    } catch (const Interrupted&) {
        impl.lastError_ = InterruptedError();
    } catch (const std::bad_alloc&) {
        impl.lastError_ = ScriptError::Language(7);
    }
    throw impl.lastError_;
}

}  // namespace

void Engine::Reset() {
    const Impl::Entered entered(*impl_);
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
