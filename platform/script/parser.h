// Reads a program text into its parsed form, or fails with the compile error and its line.
#pragma once

#include "platform/script/ast.h"

#include <QString>

#include <functional>
#include <memory>

namespace tv::script {

// Throws ScriptError (a compile error, with its line) when the text is not a program. `poll`, when given, is called
// every few thousand tokens of a long text; what it throws ends the compile.
std::unique_ptr<Module> Parse(const QString& text, std::function<void()> poll = {});

// A text that Eval is given: one expression, in the module's `expression`.
std::unique_ptr<Module> ParseExpressionText(const QString& text, std::function<void()> poll = {});

// Whether a lower-cased word is one of the language's reserved words, which no variable may take.
bool IsReservedWord(const QString& lowered);

}  // namespace tv::script
