// The language's built-in functions and constants.
#pragma once

#include "platform/script/value.h"
#include "platform/window/handle.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace tv::script {

// What the built-ins need of the engine that runs them.
struct BuiltinContext {
    WindowHandle owner = 0;
    std::function<std::shared_ptr<Object>(const QString&)> createObject;
    // Rnd's generator: a 24-bit linear congruence, seeded as the language seeds it.
    std::uint32_t rndSeed = 0x50000;
    float lastRnd = 0;
    // The locale of SetLocale, as its identifier; the names of months and days and the currency sign follow it.
    std::int32_t locale = kSystemLocale;
    static constexpr std::int32_t kSystemLocale = 1049;  // Russian (Russia)
};

using BuiltinFunction = Value (*)(BuiltinContext&, std::span<Value>);

struct Builtin {
    const char* name;
    int fewest;
    int most;
    BuiltinFunction function;
    bool takesObjects = false;  // its arguments reach it as given, objects and arrays included
};

// The built-in function of a lower-cased name, or null.
const Builtin* FindBuiltin(const QString& lowered);
// The built-in constant of a lower-cased name (vbCrLf, vbYesNo, ...), or null.
const Value* FindConstant(const QString& lowered);

// The members of the Err object over the error it holds: Number (its default), Description, Source, HelpFile,
// HelpContext, Raise and Clear.
Value InvokeErr(ScriptError& current, const QString& member, Object::Access access, std::span<Object::Argument> args);

}  // namespace tv::script
