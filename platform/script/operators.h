// The language's operators over values: arithmetic with its type promotions, concatenation, comparisons and the
// bitwise logical operators. Objects reach them already replaced by their default values.
#pragma once

#include "platform/script/ast.h"
#include "platform/script/value.h"

#include <optional>

namespace tv::script {

// + - * / \ Mod ^
Value Arithmetic(Op op, const Value& a, const Value& b);
Value Concatenate(const Value& a, const Value& b);
// = <> < > <= >=: a Boolean, or Null when either side is Null.
Value Comparison(Op op, const Value& a, const Value& b);
// And Or Xor Eqv Imp
Value Logical(Op op, const Value& a, const Value& b);
Value Negation(const Value& v);
Value LogicalNot(const Value& v);

// -1, 0 or 1 as the comparison operators order two values; null when either is Null. `text` compares strings
// without regard to case.
std::optional<int> Order(const Value& a, const Value& b, bool text = false);

// A number in the narrowest of Integer, Long and Double that holds it.
Value FitWhole(double v);

}  // namespace tv::script
