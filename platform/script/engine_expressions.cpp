// The interpreter's expressions and calls: values of names, members and operators, arguments by reference, and the
// frames that procedures are entered with.
#include "platform/script/engine_impl.h"

#include "platform/script/operators.h"

#include <optional>

namespace tv::script {

Value Engine::Impl::Eval(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Literal:
            return static_cast<const LiteralExpr&>(e).value;
        case ExprKind::Name:
            return EvalName(static_cast<const NameExpr&>(e));
        case ExprKind::Apply:
            return EvalApply(static_cast<const ApplyExpr&>(e), Object::Access::Get);
        case ExprKind::Member: {
            const auto& m = static_cast<const MemberExpr&>(e);
            return CallMember(ObjectOf(m), m.display, Object::Access::Get, {}, nullptr, false, &m);
        }
        case ExprKind::Unary:
            return EvalUnary(static_cast<const UnaryExpr&>(e));
        case ExprKind::Binary:
            return EvalBinary(static_cast<const BinaryExpr&>(e));
        case ExprKind::Paren:
            return Eval(*static_cast<const ParenExpr&>(e).inner);
        case ExprKind::New:
            return MakeInstance(static_cast<const NewExpr&>(e));
    }
    throw ScriptError::Language(51);
}

Value Engine::Impl::EvalUnary(const UnaryExpr& u) {
    std::optional<Value> evaluated;
    const Value* v = Stored(*u.operand);
    if (v == nullptr || v->IsObject()) v = &evaluated.emplace(Scalar(v == nullptr ? Eval(*u.operand) : *v));
    return u.op == Op::Negate ? Negation(*v) : LogicalNot(*v);
}

// A chain of operators is walked along its left spine with a list of its links, however long it is; only the
// operands on the right recurse, and the parser bounds how deep they nest.
Value Engine::Impl::EvalBinary(const BinaryExpr& top) {
    if (top.left->kind != ExprKind::Binary) {
        // Two variables or literals are read in place; a left one only when nothing on the right can change it.
        if (const Value* right = Stored(*top.right); right != nullptr && !right->IsObject())
            if (const Value* left = Stored(*top.left)) return Binary(top.op, *left, *top.right);
        return Binary(top.op, Eval(*top.left), *top.right);
    }
    std::vector<const BinaryExpr*> spine;
    const Expr* e = &top;
    while (e->kind == ExprKind::Binary) {
        const auto& b = static_cast<const BinaryExpr&>(*e);
        spine.push_back(&b);
        e = b.left.get();
    }
    Value acc = Eval(*e);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        acc = Binary((*it)->op, acc, *(*it)->right);
    return acc;
}

Value Engine::Impl::Binary(Op op, const Value& left, const Expr& right) {
    if (op == Op::Is) {
        const Value y = Eval(right);
        if (!left.IsObject() || !y.IsObject()) throw ScriptError::Language(424);
        const void* a = left.RawObject() ? left.RawObject()->Identity() : nullptr;
        const void* c = y.RawObject() ? y.RawObject()->Identity() : nullptr;
        return Value::Boolean(a == c);
    }
    // Objects stand for their default values.
    if (left.IsObject()) return BinaryRight(op, Scalar(left), right);
    return BinaryRight(op, left, right);
}

// Everything but an object is used where it lies, or as it was evaluated, without a copy.
Value Engine::Impl::BinaryRight(Op op, const Value& x, const Expr& right) {
    if (const Value* y = Stored(right)) return y->IsObject() ? Operate(op, x, Scalar(*y)) : Operate(op, x, *y);
    Value y = Eval(right);
    if (y.IsObject()) y = Scalar(y);
    return Operate(op, x, y);
}

Value Engine::Impl::Operate(Op op, const Value& x, const Value& y) {
    switch (op) {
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
            return Comparison(op, x, y);
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eqv:
        case Op::Imp:
            return Logical(op, x, y);
        default: {
            Value r = Arithmetic(op, x, y);
            CheckLength(r);
            return r;
        }
    }
}

Value Engine::Impl::EvalName(const NameExpr& n) {
    Ensure(n);
    switch (n.binding) {
        case Binding::Local:
        case Binding::Global:
        case Binding::Field:
        case Binding::Dynamic:
            return *Variable(n);
        case Binding::Procedure:
            return CallProcedure(*static_cast<const Procedure*>(n.target), {});
        case Binding::Method:
            return OwnMember(n, Object::Access::Get, {});
        case Binding::Me:
            return Value::ObjectOf(frame_->me);
        case Binding::Intrinsic:
            return CallIntrinsic(static_cast<Intrinsic>(n.slot), n, {});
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
std::shared_ptr<Object> Engine::Impl::ObjectOf(const MemberExpr& m) {
    if (m.object == nullptr) {
        if (frame_->with.empty()) throw ScriptError::Language(424);
        return frame_->with.back();
    }
    // A variable's object is taken from where it lies, without a copy of the value around it.
    std::optional<Value> evaluated;
    const Value* v = Stored(*m.object);
    if (v == nullptr) v = &evaluated.emplace(Eval(*m.object));
    // A member of Nothing wants an object just as a member of a number does.
    if (!v->IsObject() || v->RawObject() == nullptr)
        ThrowNamed(424, m.object->kind == ExprKind::Name ? static_cast<const NameExpr&>(*m.object).display : m.display);
    return v->RawObject();
}

std::vector<std::int32_t> Engine::Impl::Indices(std::span<const ExprPtr> args) {
    std::vector<std::int32_t> indices;
    indices.reserve(args.size());
    for (const ExprPtr& a : args)
        indices.push_back(Scalar(Eval(*a)).ToLong());
    return indices;
}

void Engine::Impl::CollectArguments(std::span<const ExprPtr> exprs, MemberArguments& out, Frame& locks) {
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

Value Engine::Impl::CallMember(std::shared_ptr<Object> object, const QString& name, Object::Access access,
                               std::span<const ExprPtr> exprs, const Value* put, bool isSet, const MemberExpr* member) {
    if (ClassInstance* instance = AsInstance(object)) {
        const ClassMember& found = member != nullptr ? PublicMember(*instance, member->name, name, member)
                                                     : PublicMember(*instance, name.toLower(), name, nullptr);
        return InstanceMember(std::static_pointer_cast<ClassInstance>(std::move(object)), found, access, exprs, put,
                              isSet, true);
    }
    Frame locks;  // holds the arrays whose elements the call may write
    MemberArguments a;
    CollectArguments(exprs, a, locks);
    if (put != nullptr) {
        a.temporaries.push_back(*put);
        a.args.push_back({&a.temporaries.back(), false});
    }
    return object->Invoke(name, access, a.args);
}

Value Engine::Impl::EvalApply(const ApplyExpr& a, Object::Access access) {
    if (a.target->kind == ExprKind::Member) {
        const auto& m = static_cast<const MemberExpr&>(*a.target);
        return CallMember(ObjectOf(m), m.display, access, a.args, nullptr, false, &m);
    }
    if (a.target->kind == ExprKind::Name) {
        const auto& n = static_cast<const NameExpr&>(*a.target);
        Ensure(n);
        if (IsOwnResult(n)) return CallProcedure(*frame_->proc, a.args);
        switch (n.binding) {
            case Binding::Local:
            case Binding::Global:
            case Binding::Field:
            case Binding::Dynamic:
                return Index(*Variable(n), n.display, a.args, access);
            case Binding::Procedure:
                return CallProcedure(*static_cast<const Procedure*>(n.target), a.args);
            case Binding::Method:
                return OwnMember(n, access, a.args);
            case Binding::Me:
                return Index(Value::ObjectOf(frame_->me), n.display, a.args, access);
            case Binding::Intrinsic:
                return CallIntrinsic(static_cast<Intrinsic>(n.slot), n, a.args);
            case Binding::Builtin:
                return ApplyBuiltin(*static_cast<const Builtin*>(n.target), a.args);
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

Value Engine::Impl::ApplyBuiltin(const Builtin& b, std::span<const ExprPtr> args) {
    const auto argument = [&](const ExprPtr& e) {
        Value v = Eval(*e);
        if (!b.takesObjects && v.IsObject()) v = Scalar(v);
        return v;
    };
    // One argument, the most common, lies on the stack.
    if (args.size() == 1) {
        Value one = argument(args[0]);
        return CallBuiltin(b, std::span<Value>(&one, 1));
    }
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ExprPtr& e : args)
        values.push_back(argument(e));
    return CallBuiltin(b, values);
}

// `v(args)`: an element of an array, or the default member of an object.
Value Engine::Impl::Index(const Value& v, const QString& name, std::span<const ExprPtr> args, Object::Access access) {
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

Value Engine::Impl::CallBuiltin(const Builtin& b, std::span<Value> args) {
    if (static_cast<int>(args.size()) < b.fewest || static_cast<int>(args.size()) > b.most)
        ThrowNamed(450, QString::fromLatin1(b.name));
    Value r = b.function(builtins_, args);
    CheckLength(r);
    if (r.IsArray()) NoteArray(*r.RawArray());
    return r;
}

// Where an argument passed by reference points: a variable, or an element of an array in a variable (the array
// is locked against resizing meanwhile). Null for anything else, which goes as a value.
Value* Engine::Impl::ReferenceTo(const Expr& e, Frame& locks) {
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

Value Engine::Impl::CallProcedure(const Procedure& proc, std::span<const ExprPtr> args,
                                  std::shared_ptr<ClassInstance> me, const Value* put) {
    const std::size_t given = args.size() + (put != nullptr ? 1 : 0);
    if (given != proc.params.size()) ThrowNamed(450, proc.display);
    ResolveProcedure(proc);
    Frame frame;
    PrepareFrame(frame, proc);
    if (!args.empty()) PassArguments(frame, proc, args);
    if (put != nullptr) frame.cells[given].value = *put;  // a property's value, passed by value
    // A method that calls another of its class by its bare name passes its own instance on.
    if (me != nullptr)
        frame.me = std::move(me);
    else if (proc.owner != nullptr)
        frame.me = frame_->me;
    return Enter(frame);
}

void Engine::Impl::PassArguments(Frame& frame, const Procedure& proc, std::span<const ExprPtr> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        Slot& slot = frame.cells[i + 1];
        if (proc.params[i].byRef && (slot.ref = ReferenceTo(*args[i], frame)) != nullptr) continue;
        slot.value = Eval(*args[i]);
        if (slot.value.IsArray()) slot.value = CopyOf(slot.value);  // an array passed by value is the callee's own
    }
}

Value Engine::Impl::Enter(Frame& frame) {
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

}  // namespace tv::script
