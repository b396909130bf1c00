// What the built-in functions of every group share: their arguments, their errors and the few helpers that more
// than one group takes.
#pragma once

#include "platform/script/builtins.h"
#include "platform/window/clock.h"

#include <QLocale>
#include <QTime>

#include <span>
#include <vector>

namespace tv::script {

using Args = std::span<Value>;

[[noreturn]] inline void Throw(std::int32_t number) {
    throw ScriptError::Language(number);
}

inline bool Given(Args args, std::size_t i) {
    return i < args.size() && args[i].type() != Type::Error;
}

inline Value MakeArray(std::vector<Value> values) {
    auto array = ArrayData::Make({static_cast<std::int32_t>(values.size()) - 1});
    array->elements = std::move(values);
    return Value::ArrayOf(std::move(array));
}

inline void NotNull(const Value& v) {
    if (v.IsNull()) Throw(94);
}

inline double SecondsOfDay() {
    const QTime t = Clock::WallNow().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

// The locale that SetLocale chose.
QLocale LocaleOf(const BuiltinContext& c);

// The built-ins of each group, as their tables list them.
std::span<const Builtin> StringBuiltins();
std::span<const Builtin> NumberBuiltins();
std::span<const Builtin> DateBuiltins();
std::span<const Builtin> ArrayBuiltins();

}  // namespace tv::script
