// The built-in functions on arrays: their bounds and Array.
#include "platform/script/builtins_support.h"

namespace tv::script {

namespace {

// --- arrays
// ------------------------------------------------------------------------------------------------------------------

std::size_t Dimension(Args a, const ArrayData& array) {
    // The second argument counts dimensions from 1, so UBound(x, 2) reads upper[1]. A number below
    // 1 or past the array's dimensions raises error 9, which keeps the index in range.
    const std::int32_t d = Given(a, 1) ? a[1].ToLong() : 1;
    if (d < 1 || static_cast<std::size_t>(d) > array.upper.size()) Throw(9);
    return static_cast<std::size_t>(d - 1);
}

Value UBound(BuiltinContext&, Args a) {
    if (!a[0].IsArray()) Throw(13);
    const ArrayData& array = *a[0].RawArray();
    return Value::Long(array.upper[Dimension(a, array)]);
}

Value LBound(BuiltinContext&, Args a) {
    if (!a[0].IsArray()) Throw(13);
    // Called for its check alone: the lower bound is 0 in every dimension, yet LBound(x, 3) of a
    // two-dimensional array must still raise error 9.
    Dimension(a, *a[0].RawArray());
    return Value::Long(0);
}

Value ArrayOf(BuiltinContext&, Args a) {
    std::vector<Value> values;
    values.reserve(a.size());
    for (const Value& v : a)
        values.push_back(v.Copy());
    return MakeArray(std::move(values));
}

constexpr int kMany = 1 << 16;

// The last field lets arrays arrive as given, so the IsArray tests above can see them.
constexpr Builtin kArrayBuiltins[] = {
    {"ubound", 1, 2, UBound, true},
    {"lbound", 1, 2, LBound, true},
    {"array", 0, kMany, ArrayOf, true},
};

}  // namespace

std::span<const Builtin> ArrayBuiltins() {
    return kArrayBuiltins;
}

}  // namespace tv::script
