// Reads a program text into its parsed form, or fails with the compile error and its line.
#pragma once

#include "platform/script/ast.h"

#include <QString>

#include <memory>

namespace tv::script {

// Throws ScriptError (a compile error, with its line) when the text is not a program.
std::unique_ptr<Module> Parse(const QString& text);

// Whether a lower-cased word is one of the language's reserved words, which no variable may take.
bool IsReservedWord(const QString& lowered);

}  // namespace tv::script
