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

// A text that fails: the error's number, its line and the start of its description (none to leave it unchecked).
struct Failure {
    const char* name;
    const char* code;
    std::int32_t number;
    int line;
    const char* description = nullptr;
};

// Adds `code`, the failure's text as it is to run, and checks the error it ends with.
inline void ExpectFailure(const Failure& f, const QString& code) {
    tv::script::Engine e;
    EXPECT_THROW(e.AddCode(code), tv::script::ScriptError) << f.code;
    const tv::script::ScriptError& error = e.Error();
    EXPECT_EQ(error.number, f.number) << qPrintable(error.description);
    EXPECT_EQ(error.line, f.line);
    if (f.description != nullptr) {
        EXPECT_TRUE(error.description.startsWith(QString::fromUtf8(f.description))) << qPrintable(error.description);
    }
    EXPECT_EQ(error.hresult, 0x800A0000u | static_cast<std::uint32_t>(f.number));
}

template <class T>
std::string CaseName(const testing::TestParamInfo<T>& info) {
    return info.param.name;
}

// Adds every prefix of `program` to an engine of its own: none may crash, and each error that one ends in has a line
// and a description.
inline void ExpectEveryPrefixFailsWithALine(const QString& program) {
    for (qsizetype cut = 0; cut <= program.size(); ++cut) {
        tv::script::Engine e;
        try {
            e.AddCode(program.left(cut));
        } catch (const tv::script::ScriptError& error) {
            EXPECT_GE(error.line, 1) << cut;
            EXPECT_FALSE(error.description.isEmpty()) << cut;
        }
    }
}

}  // namespace script_programs
