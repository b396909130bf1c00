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

}  // namespace tv::script
