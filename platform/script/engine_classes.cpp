// The program's own classes: instances with their variables, members reached by name or as the default, the
// properties' Get, Let and Set, Class_Initialize as New makes an instance and Class_Terminate as its last reference
// goes; and the procedure references that GetRef gives.
#include "platform/script/engine_impl.h"
#include "platform/script/regexp.h"

#include <optional>

namespace tv::script {

void InstanceDeleter::operator()(ClassInstance* instance) const {
    if (!instance->terminated && instance->decl->terminate != nullptr) {
        if (const auto engine = instance->engine.lock()) {
            (*engine)->Release(instance);
            return;
        }
    }
    // An instance may hold the only reference to the next, as a linked list does: what it held is freed in order,
    // each with what it alone held, one after the other rather than each inside the one before.
    std::vector<Value> fields = std::move(instance->fields);
    delete instance;
    FreeInOrder(std::move(fields));
}

Value ClassInstance::Invoke(const QString& member, Access access, std::span<Argument> args) {
    const auto link = engine.lock();
    if (link == nullptr) throw ScriptError::Language(424);
    const auto me = std::static_pointer_cast<ClassInstance>(shared_from_this());
    return (*link)->Outside([&] { return (*link)->InvokeInstance(me, member.toLower(), access, args); });
}

bool ClassInstance::Has(const QString& member) const {
    const ClassMember* m = decl->Find(member.toLower());
    if (m == nullptr) return false;
    if (m->field >= 0) return m->isPublic;
    for (const Procedure* p : {m->read, m->let, m->assign})
        if (p != nullptr && p->isPublic) return true;
    return false;
}

Value ProcedureRef::Invoke(const QString& member, Access, std::span<Argument> args) {
    if (!member.isEmpty()) ThrowNamed(438, member);
    const auto link = engine.lock();
    if (link == nullptr) throw ScriptError::Language(424);
    return (*link)->Outside([&] { return (*link)->CallWith(*proc, nullptr, args); });
}

Value Engine::Impl::Outside(const std::function<Value()>& call) {
    if (running_ > 0) return call();
    // The host calls in while nothing runs: this is a run of its own, with its limits and its stop.
    const Entered entered(*this);
    try {
        RunGuard guard(*this);
        Value result = call();
        RunTerminates();
        return result;
    } catch (const Interrupted&) {
        throw InterruptedError();
    }
}

void Engine::Impl::Release(ClassInstance* instance) {
    // Let go where no terminate runs, it begins no chain, whichever terminate made it.
    if (terminateChain_ == 0) instance->chain = 0;
    released_.push_back(instance);
    if (entered_ > 0) return;
    // Released by the host while nothing runs: the terminate runs at once, and what it fails with stays here.
    const Entered entered(*this);
    try {
        RunGuard guard(*this);
        RunTerminates();
    } catch (...) {
        DropTerminates();
    }
}

void Engine::Impl::RunTerminates() {
    // A terminate run from another's code ends what its own statements let go; what was due before waits for the
    // outer one.
    const std::size_t floor = terminatesRunning_ > 0 ? terminating_.size() : 0;
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    } running{terminatesRunning_};
    const auto takeReleased = [this] {
        terminating_.insert(terminating_.begin(), released_.begin(), released_.end());
        released_.clear();
    };
    takeReleased();
    std::optional<ScriptError> failure;
    while (terminating_.size() > floor) {
        ClassInstance* raw = terminating_.front();
        terminating_.pop_front();
        raw->terminated = true;
        if (raw->chain >= kLongestTerminateChain) {
            delete raw;  // a terminate that makes the next without end recurses in the language
            if (!failure) failure = ScriptError::Language(28);
        } else {
            struct Chain {
                int& now;
                const int saved;
                ~Chain() { now = saved; }
            } chain{terminateChain_, terminateChain_};
            terminateChain_ = raw->chain + 1;
            try {
                // Me for the terminate; the instance goes when this last reference does, unless the code kept it.
                const std::shared_ptr<ClassInstance> me(raw, InstanceDeleter{});
                CallWith(*raw->decl->terminate, me, {});
            } catch (const ScriptError& e) {
                if (!failure) failure = e;
            } catch (const std::bad_alloc&) {
                if (!failure) failure = ScriptError::Language(7);
            }
        }
        // What the instance held goes now, within its own release.
        takeReleased();
    }
    if (failure) throw *failure;
}

void Engine::Impl::DropTerminates() {
    while (TerminatesDue()) {
        terminating_.insert(terminating_.end(), released_.begin(), released_.end());
        released_.clear();
        while (!terminating_.empty()) {
            ClassInstance* raw = terminating_.front();
            terminating_.pop_front();
            raw->terminated = true;
            delete raw;  // what it held may join the queue, and goes the same way
        }
    }
}

Value Engine::Impl::CallWith(const Procedure& proc, const std::shared_ptr<ClassInstance>& me,
                             std::span<Object::Argument> args) {
    if (args.size() != proc.params.size()) ThrowNamed(450, proc.display);
    ResolveProcedure(proc);
    Frame frame;
    PrepareFrame(frame, proc);
    frame.me = me;
    for (std::size_t i = 0; i < args.size(); ++i) {
        Slot& slot = frame.cells[i + 1];
        if (proc.params[i].byRef && args[i].byRef)
            slot.ref = args[i].value;
        else
            slot.value = CopyOf(*args[i].value);
    }
    return Enter(frame);
}

Value Engine::Impl::MakeInstance(const NewExpr& n) {
    const auto it = classes_.constFind(n.name);
    if (it == classes_.constEnd()) {
        if (n.name == QLatin1String("regexp")) return Value::ObjectOf(MakeRegExp());
        ThrowNamed(506, n.display);
    }
    const std::shared_ptr<const ClassDecl>& decl = *it;
    auto* raw = new ClassInstance(decl, self_);
    raw->chain = terminateChain_;
    const std::shared_ptr<ClassInstance> instance(raw, InstanceDeleter{});
    instance->fields.resize(decl->fields.size());
    for (std::size_t i = 0; i < decl->fields.size(); ++i) {
        const ClassDecl::Field& field = decl->fields[i];
        if (!field.isArray) continue;
        auto array = ArrayData::Make(field.bounds);
        NoteArray(*array);
        array->fixed = !field.bounds.empty();
        instance->fields[i] = Value::ArrayOf(std::move(array));
    }
    if (decl->initialize != nullptr) {
        try {
            CallWith(*decl->initialize, instance, {});
        } catch (...) {
            instance->terminated = true;  // an instance that was never made is not ended either
            throw;
        }
    }
    return Value::ObjectOf(instance);
}

const ClassMember& Engine::Impl::PublicMember(const ClassInstance& instance, const QString& lowered,
                                              const QString& shown, const MemberExpr* site) {
    const ClassDecl& decl = *instance.decl;
    if (site != nullptr && site->cachedClass == decl.id)
        return decl.members[static_cast<std::size_t>(site->cachedMember)];
    const int index = lowered.isEmpty() ? decl.defaultMember : decl.memberIndex.value(lowered, -1);
    if (index < 0) {
        if (lowered.isEmpty()) throw ScriptError::Language(438);
        ThrowNamed(438, shown);
    }
    const ClassMember& member = decl.members[static_cast<std::size_t>(index)];
    if (member.field >= 0 && !member.isPublic) ThrowNamed(438, shown);
    if (site != nullptr) {
        site->cachedClass = decl.id;
        site->cachedMember = index;
    }
    return member;
}

Value Engine::Impl::InstanceMember(std::shared_ptr<ClassInstance> me, const ClassMember& member, Object::Access access,
                                   std::span<const ExprPtr> args, const Value* put, bool isSet, bool outside) {
    if (member.field >= 0) {
        Value& field = me->fields[static_cast<std::size_t>(member.field)];
        if (put == nullptr) return args.empty() ? field : Index(field, member.display, args, access);
        if (args.empty()) {
            field = *put;
            return {};
        }
        if (field.IsArray()) {
            const std::shared_ptr<ArrayData> array = field.RawArray();
            const std::size_t offset = array->Offset(Indices(args));
            array->elements[offset] = *put;
            return {};
        }
        if (field.IsObject() && field.RawObject() != nullptr)
            return CallMember(field.RawObject(), QString(), Object::Access::Put, args, put, isSet);
        ThrowNamed(13, member.display);
    }
    // A property that cannot be read, or written in the way asked, is an invalid property assignment.
    const Procedure* proc = put == nullptr ? member.read : isSet ? member.assign : member.let;
    if (proc == nullptr) ThrowNamed(450, member.display);
    if (outside && !proc->isPublic) ThrowNamed(438, member.display);
    return CallProcedure(*proc, args, std::move(me), put);
}

Value Engine::Impl::InvokeInstance(const std::shared_ptr<ClassInstance>& me, const QString& lowered,
                                   Object::Access access, std::span<Object::Argument> args) {
    const ClassMember& member = PublicMember(*me, lowered, lowered, nullptr);
    const bool put = access == Object::Access::Put;
    if (member.field >= 0) {
        Value& field = me->fields[static_cast<std::size_t>(member.field)];
        if (put && args.size() == 1) {
            field = CopyOf(*args.back().value);
            return {};
        }
        const std::size_t indexCount = put ? args.size() - 1 : args.size();
        if (indexCount == 0) return field;
        if (field.IsArray()) {
            std::vector<std::int32_t> indices;
            for (std::size_t i = 0; i < indexCount; ++i)
                indices.push_back(Scalar(*args[i].value).ToLong());
            const std::shared_ptr<ArrayData> array = field.RawArray();
            Value& element = array->elements[array->Offset(indices)];
            if (!put) return element;
            element = CopyOf(*args.back().value);
            return {};
        }
        if (field.IsObject() && field.RawObject() != nullptr) return field.RawObject()->Invoke(QString(), access, args);
        ThrowNamed(13, member.display);
    }
    const Procedure* proc = member.read;
    if (put) {
        const bool isSet = args.back().value->IsObject() && member.assign != nullptr;
        proc = isSet ? member.assign : member.let;
    }
    if (proc == nullptr) ThrowNamed(450, member.display);
    if (!proc->isPublic) ThrowNamed(438, member.display);
    return CallWith(*proc, me, args);
}

}  // namespace tv::script
