// The interpreter's statements: blocks with their errors let pass or not, assignments, calls, declarations, the
// conditionals and the loops.
#include "platform/script/engine_impl.h"

#include "platform/script/operators.h"

namespace tv::script {

// The first flow other than Normal ends the block and goes up as a return value until a construct
// that answers to it turns it back to Normal: ExitDo passes through an If and a For unchanged and
// stops at Do. The try stands inside the loop, so under resumeNext an error costs the rest of its
// own statement and the block goes on with the next one.
Engine::Impl::Flow Engine::Impl::ExecBlock(const Block& block) {
    for (const StmtPtr& stmt : block) {
        try {
            // Inside the try, so a ScriptError out of Step gets this statement's line and meets
            // the same resumeNext test as one from the statement itself.
            Step();
            const Flow flow = Exec(*stmt);
            // Instances that the statement let go end here, before the next statement runs; deep in terminates,
            // as the one running returns.
            if (!released_.empty() && terminatesRunning_ < kDeepestTerminates) RunTerminates();
            if (flow != Flow::Normal) return flow;
        } catch (ScriptError& e) {
            if (e.line == 0) e.line = stmt->line;
            // The flag is read when the error arrives, not when the block starts, so an OnError
            // statement earlier in the same block already counts.
            if (!frame_->resumeNext) throw;
            err_->current = e;
        } catch (const std::bad_alloc&) {
            OutOfMemoryAt(stmt->line);
        }
    }
    return Flow::Normal;
}

// Turns a failed allocation into script error 7 and then treats it as ExecBlock treats a
// ScriptError. When it throws, the line is already set, so the blocks further out leave it alone.
void Engine::Impl::OutOfMemoryAt(int line) {
    ScriptError e = ScriptError::Language(7);
    e.line = line;
    if (!frame_->resumeNext) throw e;
    err_->current = e;
}

Engine::Impl::Flow Engine::Impl::Exec(const Stmt& s) {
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
            Constants(static_cast<const ConstStmt&>(s));
            return Flow::Normal;
        case StmtKind::If: {
            const auto& i = static_cast<const IfStmt&>(s);
            // The first branch whose condition holds is run, and the conditions after it are not
            // evaluated. An empty otherwise block simply gives Normal.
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
        // While answers to no exit of its own: ExitDo or ExitFor raised in its body ends this loop
        // and goes on up to the enclosing Do or For.
        case StmtKind::While: {
            const auto& w = static_cast<const WhileStmt&>(s);
            while (Condition(*w.condition)) {
                const Flow flow = ExecBlock(w.body);
                if (flow != Flow::Normal) return flow;
                // Called on each pass, so that a loop with an empty body, which never reaches the
                // Step in ExecBlock, still steps.
                Step();
            }
            return Flow::Normal;
        }
        // Exit does no unwinding itself. It names what to leave, and the blocks and loops in
        // between return until that construct is reached.
        case StmtKind::Exit:
            switch (static_cast<const ExitStmt&>(s).what) {
                case ExitKind::Do:
                    return Flow::ExitDo;
                case ExitKind::For:
                    return Flow::ExitFor;
                default:
                    // Leaving a procedure by Exit clears Err, as On Error does.
                    err_->Clear();
                    return Flow::ExitProcedure;
            }
        case StmtKind::OnError:
            // The switch belongs to the frame, so it governs the blocks that run with this frame.
            // Err is cleared whether the switch goes on or off.
            frame_->resumeNext = static_cast<const OnErrorStmt&>(s).resumeNext;
            err_->Clear();
            return Flow::Normal;
        case StmtKind::With:
            return With(static_cast<const WithStmt&>(s));
        case StmtKind::Erase:
            Erase(static_cast<const EraseStmt&>(s));
            return Flow::Normal;
    }
    return Flow::Normal;
}

// Stores straight into the slot, without the IsConstant test that Assign makes; that is how a
// constant gets its value although later assignments to it are refused. The value is evaluated
// before the slot is looked up, so no pointer is held while script code may run.
void Engine::Impl::Constants(const ConstStmt& s) {
    for (const ConstStmt::Item& item : s.items) {
        Value v = Scalar(Eval(*item.value));
        if (Value* slot = Variable(static_cast<const NameExpr&>(*item.target))) *slot = std::move(v);
    }
}

// The object is evaluated once and then held by a shared_ptr on the frame's stack, so it lives
// until the body ends even if the body reassigns the variable it came from. A value that is no
// object gives error 424, an object value holding null gives 91.
Engine::Impl::Flow Engine::Impl::With(const WithStmt& w) {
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
    // The destructor takes the object off on every way out, exceptions included, so an enclosing
    // With finds its own object on top again. It holds the vector itself rather than going through
    // frame_, which calls in the body may change for a time.
    struct Pop {
        std::vector<std::shared_ptr<Object>>& with;
        ~Pop() { with.pop_back(); }
    } pop{frame_->with};
    return ExecBlock(w.body);
}

// A fixed array keeps its shape and has its elements set to Empty; another array is replaced by
// one without dimensions, which a ReDim can size again.
void Engine::Impl::Erase(const EraseStmt& s) {
    const auto& n = static_cast<const NameExpr&>(*s.target);
    Value* v = Variable(n);
    if (v == nullptr || !v->IsArray()) ThrowNamed(13, n.display);
    // This reference points into what *v holds, so it must not be used once the last branch has
    // replaced *v.
    ArrayData& array = *v->RawArray();
    // Tested ahead of both branches, so a locked array is neither cleared nor replaced.
    if (array.locks > 0) throw ScriptError::Language(10);
    if (array.fixed) {
        for (Value& e : array.elements)
            e = Value();
    } else {
        *v = Value::ArrayOf(ArrayData::Make({}));
    }
}

// Runs a call that stands as a statement, so results are dropped. What a name means is settled in
// order: the running procedure itself, then a variable, then whatever the general evaluation
// finds.
void Engine::Impl::ExecCall(const Expr& call) {
    switch (call.kind) {
        case ExprKind::Apply: {
            const auto& a = static_cast<const ApplyExpr&>(call);
            if (a.target->kind == ExprKind::Name) {
                const auto& n = static_cast<const NameExpr&>(*a.target);
                Ensure(n);
                // With an argument list the running procedure's own name is a call to itself. This
                // has to come before the variable lookup, which could take the name for the
                // procedure's result.
                if (IsOwnResult(n)) {
                    CallProcedure(*frame_->proc, a.args);
                    return;
                }
                if (Value* v = Variable(n)) {
                    if (v->IsObject() && v->RawObject() != nullptr) {
                        const std::shared_ptr<Object> object = v->RawObject();  // the call may reassign v
                        CallMember(object, QString(), Object::Access::Call, a.args);
                        return;
                    }
                    // A variable that holds no object can't be called: with x = 5, the statement
                    // "x 1" ends here with error 13.
                    ThrowNamed(13, n.display);
                }
            }
            EvalApply(a, Object::Access::Call);
            return;
        }
        case ExprKind::Member: {
            const auto& m = static_cast<const MemberExpr&>(call);
            CallMember(ObjectOf(m), m.display, Object::Access::Call, {}, nullptr, false, &m);
            return;
        }
        case ExprKind::Name: {
            const auto& n = static_cast<const NameExpr&>(call);
            Ensure(n);
            // Without arguments a variable is refused whatever it holds, an object included,
            // unlike in the Apply case above.
            if (Variable(n) != nullptr) ThrowNamed(13, n.display);
            if (n.binding == Binding::Method) {
                OwnMember(n, Object::Access::Call, {});
                return;
            }
            EvalName(n);
            return;
        }
        // Other expressions, such as a sum, can't stand as a statement.
        default:
            throw ScriptError::Language(1024);
    }
}

// `s = s & x & y` appends in place, so that building a text in a loop takes linear time. Answers whether it did.
bool Engine::Impl::AppendInPlace(const AssignStmt& s) {
    // Every "return false" in this method comes before anything on the right side is evaluated.
    // Assign then evaluates the whole expression afresh, so a later "return false" would run the
    // calls in it twice.
    if (s.isSet || s.target->kind != ExprKind::Name || s.value->kind != ExprKind::Binary) return false;
    const auto& n = static_cast<const NameExpr&>(*s.target);
    const auto concat = [](const Expr* e) {
        return e->kind == ExprKind::Binary && static_cast<const BinaryExpr*>(e)->op == Op::Concat;
    };
    if (!concat(s.value.get())) return false;
    const Expr* e = s.value.get();
    // The chain leans left: "s & x & y" is (s & x) & y, so going down the left operands ends at s.
    // "s = x & s" ends at x and is left to the ordinary path.
    while (concat(e))
        e = static_cast<const BinaryExpr*>(e)->left.get();
    if (e->kind != ExprKind::Name || static_cast<const NameExpr&>(*e).name != n.name) return false;
    Value* v = Variable(n);
    if (v == nullptr || !v->IsString() || IsConstant(n)) return false;
    std::vector<const Expr*> parts;  // the chain's right operands, last first
    for (e = s.value.get(); concat(e); e = static_cast<const BinaryExpr*>(e)->left.get())
        parts.push_back(static_cast<const BinaryExpr*>(e)->right.get());
    QString added;
    // Walks the parts backwards to evaluate them in written order: for "s = s & x & y" parts holds
    // y, x, and added becomes the text of x followed by that of y.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        const Value right = Scalar(Eval(**it));
        // A Null part adds nothing. The result can't become Null by it, because the variable was
        // found to hold a string.
        if (!right.IsNull()) added += right.ToString();
        // Tested after each part, so an overlong chain stops early instead of collecting all its
        // text first.
        if (added.size() > kLongestText) throw ScriptError::Language(14);
    }
    v = Variable(n);  // the right side may have run code
    if (!v->IsString()) {
        *v = Concatenate(Scalar(*v), Value::String(added));
        CheckLength(*v);
        return true;
    }
    // Refused before it is made: appending reserves room to grow, up to twice the text.
    if (v->RawString().size() + added.size() > kLongestText) throw ScriptError::Language(14);
    v->MutableString().append(added);
    CheckLength(*v, added.size());
    return true;
}

// The value is evaluated before the target is looked up, because evaluation may run script code
// that changes variables; a pointer taken earlier might no longer hold. The target's own arguments
// are evaluated later, in AssignMember.
void Engine::Impl::Assign(const AssignStmt& s) {
    if (AppendInPlace(s)) return;
    Value value = Eval(*s.value);
    // The common cases skip Settle: a plain value without Set and an object with Set are stored as
    // they are. An object without Set, a non-object with Set, and an array have to go through it.
    if (s.isSet != value.IsObject() || value.IsArray()) Settle(s, value);
    switch (s.target->kind) {
        case ExprKind::Name: {
            const auto& n = static_cast<const NameExpr&>(*s.target);
            Ensure(n);
            if (n.binding == Binding::Unresolved) Undefined(n);
            if (n.binding == Binding::Method) {
                OwnMember(n, Object::Access::Put, {}, &value, s.isSet);
                return;
            }
            Value* v = Variable(n);
            // Names that lead to no variable and names of constants can't be assigned; both give
            // error 501 with the name as written.
            if (v == nullptr || IsConstant(n)) ThrowNamed(501, n.display);
            *v = std::move(value);
            return;
        }
        case ExprKind::Member:
        case ExprKind::Apply:
            AssignMember(s, value);
            return;
        default:
            throw ScriptError::Language(501);
    }
}

// Brings the value into the form that the kind of assignment allows. Set takes objects only and
// answers anything else, arrays included, with error 424. Without Set an object gives way to what
// Scalar makes of it, and an array is copied, so that after b = a a write to b(0) leaves a alone.
void Engine::Impl::Settle(const AssignStmt& s, Value& value) {
    if (s.isSet) {
        if (!value.IsObject()) throw ScriptError::Language(424);
    } else {
        if (value.IsObject()) value = Scalar(value);
        if (value.IsArray()) value = CopyOf(value);  // arrays are values
    }
}

// Stores into a member or an indexed target. The value goes along by pointer together with isSet,
// so that the receiving member can tell the two kinds of assignment apart.
void Engine::Impl::AssignMember(const AssignStmt& s, Value& value) {
    switch (s.target->kind) {
        case ExprKind::Member: {
            const auto& m = static_cast<const MemberExpr&>(*s.target);
            CallMember(ObjectOf(m), m.display, Object::Access::Put, {}, &value, s.isSet, &m);
            return;
        }
        case ExprKind::Apply: {
            const auto& a = static_cast<const ApplyExpr&>(*s.target);
            if (a.target->kind == ExprKind::Member) {
                const auto& m = static_cast<const MemberExpr&>(*a.target);
                // "o.p(1) = 5" is one Put on p with the argument 1 and the value 5; p is not read
                // first and then indexed.
                CallMember(ObjectOf(m), m.display, Object::Access::Put, a.args, &value, s.isSet, &m);
                return;
            }
            if (a.target->kind == ExprKind::Name) {
                const auto& n = static_cast<const NameExpr&>(*a.target);
                Ensure(n);
                if (n.binding == Binding::Unresolved) Undefined(n);
                if (n.binding == Binding::Method) {
                    OwnMember(n, Object::Access::Put, a.args, &value, s.isSet);
                    return;
                }
                if (Value* v = Variable(n)) {
                    if (v->IsArray()) {
                        // The copied pointer keeps the array alive while the indices are
                        // evaluated, as that may run code which gives the variable another value.
                        std::shared_ptr<ArrayData> array = v->RawArray();
                        // Worked out in a statement of its own: an index that fails throws here,
                        // before the value is moved away.
                        const std::size_t offset = array->Offset(Indices(a.args));
                        array->elements[offset] = std::move(value);
                        return;
                    }
                    if (v->IsObject() && v->RawObject() != nullptr) {
                        CallMember(v->RawObject(), QString(), Object::Access::Put, a.args, &value, s.isSet);
                        return;
                    }
                }
                if (n.binding == Binding::Object) {
                    CallMember(ObjectAt(n), QString(), Object::Access::Put, a.args, &value, s.isSet);
                    return;
                }
                // The name is known but can't take arguments: with x = 5, "x(1) = 2" gives error
                // 13.
                ThrowNamed(13, n.display);
            }
            throw ScriptError::Language(501);
        }
        default:
            throw ScriptError::Language(501);
    }
}

std::vector<std::int32_t> Engine::Impl::Bounds(std::span<const ExprPtr> exprs) {
    std::vector<std::int32_t> upper;
    for (const ExprPtr& e : exprs)
        upper.push_back(Scalar(Eval(*e)).ToLong());
    return upper;
}

// Names declared without parentheses need nothing here; for the others the array is made when the
// statement runs.
void Engine::Impl::Dim(const Declared& d) {
    if (!d.isArray) return;
    Value* v = Variable(*d.ref);
    // A Dim that runs again, as in a loop body, finds its array there and leaves the elements
    // alone.
    if (v == nullptr || v->IsArray()) return;
    auto array = ArrayData::Make(Bounds(d.bounds));
    NoteArray(*array);
    // "Dim a(3)" makes a fixed array, which ReDim refuses and Erase only clears. "Dim a()" has no
    // bounds and stays open to ReDim.
    array->fixed = !d.bounds.empty();
    *v = Value::ArrayOf(std::move(array));
}

void Engine::Impl::ReDim(const Declared& d, bool preserve) {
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
    // Preserve has nothing to carry over from a value that is no array or from an array without
    // dimensions; the new array is then used as it is.
    if (preserve && v->IsArray() && !v->RawArray()->upper.empty()) {
        ArrayData& old = *v->RawArray();
        if (old.upper.size() != upper.size()) throw ScriptError::Language(9);
        // Only the last bound may change, since the loop stops one short of it: from a(2, 3),
        // "ReDim Preserve a(2, 5)" passes and a(3, 3) gives error 9.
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
Engine::Impl::Flow Engine::Impl::Select(const SelectStmt& s) {
    // The subject is evaluated once, the tests in written order and only until one matches. It
    // starts Empty and stays so if its evaluation fails and is let pass.
    Value subject;
    LetPass(s.subject->line, [&] { subject = Scalar(Eval(*s.subject)); });
    for (const SelectStmt::Case& c : s.cases) {
        for (const ExprPtr& t : c.tests) {
            // Starts as true and is overwritten only after the comparison has succeeded, so a test
            // whose error is let pass counts as a match.
            bool match = true;
            LetPass(t->line, [&] {
                const auto o = Order(subject, Scalar(Eval(*t)));
                // A comparison without an order, where o is empty, is no match.
                match = o && *o == 0;
            });
            if (match) return ExecBlock(c.body);
        }
    }
    return s.hasElse ? ExecBlock(s.otherwise) : Flow::Normal;
}

Engine::Impl::Flow Engine::Impl::For(const ForStmt& s) {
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
    // Looked up after the limits, whose evaluation may have run code. An unusable counter gives
    // error 1040 even when the For line itself was let pass.
    Value* counter = Variable(counterName);
    if (counter == nullptr || IsConstant(counterName)) ThrowNamed(1040, counterName.display);
    if (failed) {
        const Flow flow = ExecBlock(s.body);
        return flow == Flow::ExitFor ? Flow::Normal : flow;
    }
    *counter = from.IsString() ? Value::Double(from.ToDouble()) : from;
    while (true) {
        const double at = counter->ToDouble();
        // Tested before each pass, with the sign of the step deciding the direction: "5 To 1"
        // never runs the body, while with Step -1 it runs five times. A step of 0 counts as
        // upward, so a start not above the limit loops until something leaves the loop.
        if (by >= 0 ? at > last : at < last) return Flow::Normal;
        const Flow flow = ExecBlock(s.body);
        if (flow == Flow::ExitFor) return Flow::Normal;
        if (flow != Flow::Normal) return flow;
        Step();
        // The body may have changed the counter, so it is looked up again and the step is added to
        // its present value. After an undisturbed "1 To 3" the counter is left at 4.
        counter = Variable(counterName);
        // The body may even have put an object into the counter; the sum then starts from its
        // scalar value.
        if (counter->IsObject())
            *counter = Arithmetic(Op::Add, Scalar(*counter), step);
        else
            *counter = Arithmetic(Op::Add, *counter, step);
    }
}

Engine::Impl::Flow Engine::Impl::ForEach(const ForEachStmt& s) {
    const auto& elementName = static_cast<const NameExpr&>(*s.element);
    std::vector<Value> members;
    // As with For, a For Each line that fails under On Error Resume Next runs the body once.
    const bool failed = LetPass(s.line, [&] {
        const Value group = Eval(*s.group);
        if (group.IsArray()) {
            // The list of elements is copied before the first pass, so a ReDim or Erase of the
            // array in the body neither shortens nor lengthens the loop.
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
        // Looked up on each pass, as the body may run any code. An empty group never gets here and
        // leaves the element variable untouched; otherwise the variable still holds the last value
        // given to it when the loop ends.
        Value* element = Variable(elementName);
        if (element == nullptr) ThrowNamed(1040, elementName.display);
        *element = std::move(m);
        const Flow flow = ExecBlock(s.body);
        if (flow == Flow::ExitFor) return Flow::Normal;
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

Engine::Impl::Flow Engine::Impl::Do(const DoStmt& s) {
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
        // The test at the end comes after the body, so "Loop While False" has run it once, where
        // "Do While False" does not run it at all.
        if (!passes(s.after, false)) return Flow::Normal;
        Step();
    }
}

}  // namespace tv::script
