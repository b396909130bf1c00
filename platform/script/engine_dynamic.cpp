// Code given as text while the program runs: Eval's expression and Execute's statements in the running scope,
// ExecuteGlobal's in the global one, and GetRef's references to procedures.
#include "platform/script/engine_impl.h"
#include "platform/script/parser.h"

namespace tv::script {

namespace {

// An error in the given text is reported on the line of the call that gave it.
template <class F>
auto OnCallersLine(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (ScriptError& e) {
        e.line = 0;
        throw;
    }
}

}  // namespace

Value Engine::Impl::CallIntrinsic(Intrinsic which, const NameExpr& n, std::span<const ExprPtr> args) {
    if (args.size() != 1) ThrowNamed(450, n.display);
    const QString text = Scalar(Eval(*args[0])).ToString();
    switch (which) {
        case Intrinsic::Eval:
            return OnCallersLine([&] { return EvalText(text); });
        case Intrinsic::Execute:
        case Intrinsic::ExecuteGlobal:
            OnCallersLine([&] { ExecuteText(text, which == Intrinsic::ExecuteGlobal); });
            return {};
        case Intrinsic::GetRef: {
            const Procedure* proc = procedures_.value(text.toLower(), nullptr);
            if (proc == nullptr) throw ScriptError::Language(5);
            for (const std::shared_ptr<Module>& m : modules_)
                for (const auto& p : m->procedures)
                    if (p.get() == proc)
                        return Value::ObjectOf(
                            std::make_shared<ProcedureRef>(std::shared_ptr<const Procedure>(m, proc), self_));
            throw ScriptError::Language(5);
        }
    }
    throw ScriptError::Language(51);
}

Value Engine::Impl::EvalText(const QString& text) {
    const std::shared_ptr<Module> module = ParseExpressionText(text, CompilePoll());
    Frame* scope = frame_->proc != nullptr ? frame_ : nullptr;
    for (const NameExpr* n : module->names)
        Resolve(*n, frame_->proc, frame_->optionExplicit, scope);
    return Eval(*module->expression);
}

void Engine::Impl::ExecuteText(const QString& text, bool global) {
    std::shared_ptr<Module> module = Parse(text, CompilePoll());
    if (global || frame_->proc == nullptr) {
        Register(*module, true, true);
        Keep(module);
        RunModule(module);
        return;
    }
    // In a procedure: its procedures and classes join the program, its declarations are the procedure's own.
    Register(*module, true, false);
    Keep(module);
    Frame& frame = *frame_;
    const Procedure& proc = *frame.proc;
    for (const auto* names : {&module->globals, &module->constants})
        for (const QString& name : *names) {
            const bool known = proc.SlotOf(name) >= 0 || proc.implicitIndex.contains(name) ||
                               (proc.owner != nullptr && proc.owner->Find(name) != nullptr) ||
                               (frame.dynamic != nullptr && frame.dynamic->index.contains(name));
            if (known) continue;
            if (frame.dynamic == nullptr) frame.dynamic = std::make_unique<DynamicLocals>();
            frame.dynamic->index.insert(name, static_cast<int>(frame.dynamic->values.size()));
            frame.dynamic->values.emplace_back();
        }
    for (const NameExpr* n : module->names)
        Resolve(*n, &proc, frame.optionExplicit, &frame);
    // The text's own On Error and With end with it.
    const bool resumeNext = frame.resumeNext;
    const std::size_t with = frame.with.size();
    frame.resumeNext = false;
    struct Restore {
        Frame& frame;
        bool resumeNext;
        std::size_t with;
        ~Restore() {
            frame.resumeNext = resumeNext;
            frame.with.resize(with);
        }
    } restore{frame, resumeNext, with};
    ExecBlock(module->body);
}

}  // namespace tv::script
