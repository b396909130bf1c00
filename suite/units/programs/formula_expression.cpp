// A recursive-descent parser into postfix code, and a block evaluator over a stack of whole blocks.
#include "suite/units/programs/formula_expression.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace tv::units {
namespace {

// Turns formula text into a flat list of stack steps and runs that list over whole blocks of
// samples. The parser walks the text once with a single cursor, from the loosest operators down to
// numbers and names, and emits an operator after its operands, so the evaluator needs no tree or
// precedence. The two function tables link the halves: a name found there puts its function
// pointer into the step. While emitting, the parser also records the deepest stack use, from which
// the evaluator sizes its buffers before the first step runs.
struct Function1 {
    const char* name;
    double (*f)(double);
};
struct Function2 {
    const char* name;
    double (*f)(double, double);
};

// Zero and NaN fail both comparisons and give 0.
double Sign(double x) {
    return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0;
}

// Names must be lower case, because Name() looks them up by a lower-cased key. The lambdas pick
// the double overload and convert to plain function pointers.
const Function1 kFunctions1[] = {
    {"sin", [](double x) { return std::sin(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"ln", [](double x) { return std::log(x); }},
    {"lg", [](double x) { return std::log10(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"abs", [](double x) { return std::fabs(x); }},
    {"sign", Sign},
    {"floor", [](double x) { return std::floor(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
};
// With a NaN operand, min and max return their first argument: min(1, sqrt(-1)) is 1, while
// min(sqrt(-1), 1) stays NaN and ends as 0.
const Function2 kFunctions2[] = {
    {"min", [](double a, double b) { return std::min(a, b); }},
    {"max", [](double a, double b) { return std::max(a, b); }},
    {"pow", [](double a, double b) { return std::pow(a, b); }},
    {"atan2", [](double a, double b) { return std::atan2(a, b); }},
};

}  // namespace

// Stands outside the unnamed namespace because FormulaExpression names it as a friend; inside, it
// would be another class without access to code_, channels_ and depth_.
class FormulaParser {
public:
    FormulaParser(const QString& text, FormulaExpression& out) : text_(text), out_(out) {}

    // False with the error filled in when the text is no formula.
    bool Run(FormulaExpression::Error& error) {
        SkipBlanks();
        if (AtEnd()) {
            Fail(QStringLiteral("Формула пуста"));
            return Report(error);
        }
        if (!Expression()) return Report(error);
        SkipBlanks();
        // A complete expression may stop before the text does: "2 3" parses as 2 and is refused
        // here at the 3.
        if (!AtEnd()) {
            Fail(QStringLiteral("Лишний знак «%1»").arg(text_[pos_]));
            return Report(error);
        }
        return true;
    }

private:
    using Op = FormulaExpression::Op;

    bool Report(FormulaExpression::Error& error) {
        error = error_;
        return false;
    }
    // Returns false so that a caller can fail in one statement. Callers up the chain pass that
    // false on without calling Fail again, so the innermost message and position survive.
    bool Fail(const QString& message) {
        error_ = {pos_, message};
        return false;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    void SkipBlanks() {
        while (!AtEnd() && text_[pos_].isSpace())
            ++pos_;
    }
    // The next character that is not blank, consumed when it is `c`.
    bool Take(QChar c) {
        // Blanks stay consumed even when the character does not match, so a following Fail points
        // at the next visible character.
        SkipBlanks();
        if (AtEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // `change` is the step's net effect on the stack height: 1 for a pushed value, 0 for a
    // one-operand step, -1 for a two-operand step. For 1+2*3 the height runs 1, 2, 3, 2, 1, so
    // out_.depth_ becomes 3.
    void Emit(FormulaExpression::Step step, int change) {
        out_.code_.push_back(step);
        depth_ += change;
        out_.depth_ = std::max(out_.depth_, depth_);
    }

    bool Expression() { return Chain(&FormulaParser::Term, {{u'+', Op::Add}, {u'-', Op::Subtract}}); }
    bool Term() { return Chain(&FormulaParser::Unary, {{u'*', Op::Multiply}, {u'/', Op::Divide}}); }

    // Operands of the next tighter level joined by left-associative operators.
    bool Chain(bool (FormulaParser::*operand)(), std::initializer_list<std::pair<char16_t, Op>> operators) {
        if (!(this->*operand)()) return false;
        for (;;) {
            // The search has a side effect: the predicate consumes the operator it matches, and
            // find_if stops there, so at most one is taken per round.
            const auto next = std::ranges::find_if(operators, [&](const auto& o) { return Take(QChar(o.first)); });
            if (next == operators.end()) return true;
            if (!(this->*operand)()) return false;
            // Emitting before the next operand is read makes the chain left-associative: 8-3-2
            // becomes 8 3 - 2 -, which is 3.
            Emit({next->second}, -1);
        }
    }

    // A sign binds looser than a power: -2^2 is -4, and 2^-1 is 0.5.
    bool Unary() {
        if (Take(u'-')) {
            if (!Unary()) return false;
            Emit({Op::Negate}, 0);
            return true;
        }
        if (Take(u'+')) return Unary();
        if (!Primary()) return false;
        if (Take(u'^')) {
            // The exponent goes back through Unary, which admits a sign and groups to the right:
            // 2^3^2 is 2^9 = 512.
            if (!Unary()) return false;
            Emit({Op::Power}, -1);
        }
        return true;
    }

    bool Primary() {
        SkipBlanks();
        if (AtEnd()) return Fail(QStringLiteral("Формула обрывается: ожидается число, имя или «(»"));
        const QChar c = text_[pos_];
        if (c.isDigit() || c == u'.') return Number();
        if (c == u'[') return Channel();
        if (c == u'(') {
            ++pos_;
            if (!Expression()) return false;
            if (!Take(u')')) return Fail(QStringLiteral("Нет закрывающей скобки «)»"));
            return true;
        }
        if (c.isLetter() || c == u'_') return Name();
        return Fail(QStringLiteral("Ожидается число, имя или «(», а не «%1»").arg(c));
    }

    bool Number() {
        const int start = pos_;
        auto digits = [&] {
            while (!AtEnd() && text_[pos_].isDigit())
                ++pos_;
        };
        digits();
        if (!AtEnd() && text_[pos_] == u'.') {
            ++pos_;
            digits();
        }
        if (!AtEnd() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
            const int mark = pos_++;
            if (!AtEnd() && (text_[pos_] == u'+' || text_[pos_] == u'-')) ++pos_;
            if (AtEnd() || !text_[pos_].isDigit()) {
                // Steps back to the letter, so "2e" yields the number 2 and leaves the e to the
                // caller, which finds no operator there.
                pos_ = mark;  // not an exponent after all
            } else {
                digits();
            }
        }
        bool ok = false;
        const double value = text_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok) {
            pos_ = start;
            return Fail(QStringLiteral("Неверное число «%1»").arg(text_.mid(start, pos_ - start + 1)));
        }
        Emit({Op::Number, value}, 1);
        return true;
    }

    bool Channel() {
        const int open = pos_++;
        // The name runs to the first closing bracket, so it may hold blanks, operators and digits
        // but no "]".
        const int close = text_.indexOf(u']', pos_);
        if (close < 0) {
            pos_ = open;
            return Fail(QStringLiteral("Нет закрывающей скобки «]» после имени канала"));
        }
        const QString name = text_.mid(pos_, close - pos_).trimmed();
        if (name.isEmpty()) {
            pos_ = open;
            return Fail(QStringLiteral("Пустое имя канала"));
        }
        pos_ = close + 1;
        std::vector<QString>& channels = out_.channels_;
        auto found = std::ranges::find(channels, name);
        // insert may move the vector's storage, so `found` takes the iterator it returns.
        // [A]+[B]*[A] lists A and B and emits the indices 0, 1, 0. Names are compared with letter
        // case here, so [A] and [a] are two entries.
        if (found == channels.end()) found = channels.insert(channels.end(), name);
        Emit({Op::Channel, 0, static_cast<int>(found - channels.begin())}, 1);
        return true;
    }

    bool Name() {
        const int start = pos_;
        // Digits belong to the name, so atan2 is read whole and not as atan followed by 2.
        while (!AtEnd() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
            ++pos_;
        const QString name = text_.mid(start, pos_ - start);
        const QString key = name.toLower();
        if (key == u"t") {
            Emit({Op::Time}, 1);
            return true;
        }
        if (key == u"pi") {
            Emit({Op::Number, std::numbers::pi}, 1);
            return true;
        }
        if (key == u"e") {
            Emit({Op::Number, std::numbers::e}, 1);
            return true;
        }
        for (const Function1& f : kFunctions1)
            if (key == QLatin1String(f.name)) {
                // The arguments emit their own steps first; the function's step must follow them
                // to find its operands on the stack.
                if (!Arguments(name, 1, start)) return false;
                Emit({Op::Function1, 0, 0, f.f}, 0);
                return true;
            }
        for (const Function2& f : kFunctions2)
            if (key == QLatin1String(f.name)) {
                if (!Arguments(name, 2, start)) return false;
                Emit({Op::Function2, 0, 0, nullptr, f.f}, -1);
                return true;
            }
        pos_ = start;
        return Fail(QStringLiteral("Неизвестное имя «%1»").arg(name));
    }

    // Succeeds when exactly `count` expressions stand between the parentheses. min(1) breaks off
    // at the missing comma and min(1,2,3) finds no ")" after the second; both report the error at
    // the function's name. An error inside an argument keeps its own position.
    bool Arguments(const QString& name, int count, int start) {
        if (!Take(u'(')) return Fail(QStringLiteral("После «%1» ожидается «(»").arg(name));
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !Take(u',')) break;
            if (!Expression()) return false;
            if (i + 1 == count && Take(u')')) return true;
        }
        pos_ = start;
        return Fail(QStringLiteral("Функции «%1» нужно аргументов: %2").arg(name).arg(count));
    }

    const QString& text_;
    FormulaExpression& out_;
    int pos_ = 0;
    // The current stack height; out_.depth_ keeps its maximum.
    int depth_ = 0;
    FormulaExpression::Error error_;
};

FormulaExpression FormulaExpression::Parse(const QString& text, Error* error) {
    FormulaExpression result;
    Error failure;
    if (!FormulaParser(text, result).Run(failure)) {
        if (error != nullptr) *error = failure;
        // Steps emitted before the error are dropped with `result`. Valid() tests for code, so a
        // half-parsed formula must not be returned.
        return {};
    }
    return result;
}

// `channels` must follow the order of Channels() and give at least n values for each entry.
// Elements of `out` beyond the shorter of `times` and `out` are left untouched.
void FormulaExpression::Evaluate(std::span<const double> times, std::span<const std::span<const float>> channels,
                                 std::span<float> out) const {
    const std::size_t n = std::min(times.size(), out.size());
    if (!Valid()) {
        std::fill_n(out.begin(), n, 0.0f);
        return;
    }
    // Kept per thread so that repeated blocks reuse the memory. Old values remain in it, but a
    // push overwrites all n elements of its level.
    thread_local std::vector<std::vector<double>> stack;
    if (stack.size() < static_cast<std::size_t>(depth_)) stack.resize(static_cast<std::size_t>(depth_));
    // Levels must be exactly n long, since the one-operand steps loop over the whole vector.
    for (auto& level : stack)
        level.resize(n);
    std::size_t top = 0;  // values on the stack
    auto binary = [&](auto f) {
        // The left operand lies below the right one and receives the result: for 7-2, a holds 7
        // and b holds 2. The references hold because the stack is not resized while steps run.
        std::vector<double>& a = stack[top - 2];
        const std::vector<double>& b = stack[top - 1];
        for (std::size_t i = 0; i < n; ++i)
            a[i] = f(a[i], b[i]);
        --top;
    };
    for (const Step& step : code_) {
        switch (step.op) {
            case Op::Number:
                std::fill_n(stack[top++].begin(), n, step.number);
                break;
            case Op::Time:
                std::copy_n(times.begin(), n, stack[top++].begin());
                break;
            case Op::Channel: {
                std::vector<double>& v = stack[top++];
                const std::span<const float> values = channels[static_cast<std::size_t>(step.index)];
                for (std::size_t i = 0; i < n; ++i)
                    v[i] = values[i];
                break;
            }
            case Op::Negate:
                for (double& x : stack[top - 1])
                    x = -x;
                break;
            case Op::Add:
                binary([](double a, double b) { return a + b; });
                break;
            case Op::Subtract:
                binary([](double a, double b) { return a - b; });
                break;
            case Op::Multiply:
                binary([](double a, double b) { return a * b; });
                break;
            case Op::Divide:
                binary([](double a, double b) { return a / b; });
                break;
            case Op::Power:
                binary([](double a, double b) { return std::pow(a, b); });
                break;
            case Op::Function1:
                for (double& x : stack[top - 1])
                    x = step.f1(x);
                break;
            case Op::Function2:
                binary(step.f2);
                break;
        }
    }
    // Parsed code has a net height of 1, so the one remaining value is at the bottom. Finiteness
    // is tested only here: an infinity inside the formula carries on, so 1/(1/0) gives 0 by
    // arithmetic, not by replacement.
    const std::vector<double>& result = stack[0];
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::isfinite(result[i]) ? static_cast<float>(result[i]) : 0.0f;
}

}  // namespace tv::units
