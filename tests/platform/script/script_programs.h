// What the tables of programs share: a case, how it runs `Main` after code of its own, and how a result is shown.
#pragma once

#include "platform/script/engine.h"

#include <gtest/gtest.h>

#include <string>

namespace script_programs {

struct Case {
    const char* name;
    const char* body;
    const char* expected;
};

// Runs `Main`, whose body is `body`, after `before`; answers "Type:text" of its result as TypeName and CStr give them,
// or "Object:" and the TypeName of an object.
inline QString RunMain(const QString& before, const QString& body) {
    tv::script::Engine e;
    e.AddCode(before + QStringLiteral("\nFunction Main()\n") + body + QStringLiteral("\nEnd Function\n"));
    e.AddCode(
        QStringLiteral("Function Show__(v)\nIf IsObject(v) Then\nShow__ = \"Object:\" & TypeName(v)\nElse\n"
                       "Show__ = TypeName(v) & \":\" & CStr(v)\nEnd If\nEnd Function\n"));
    return e.Run(QStringLiteral("Show__"), {e.Run(QStringLiteral("Main"))}).RawString();
}

template <class T>
std::string CaseName(const testing::TestParamInfo<T>& info) {
    return info.param.name;
}

}  // namespace script_programs
