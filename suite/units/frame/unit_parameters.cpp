// Parameter storage with item selection.
#include "suite/units/frame/unit_parameters.h"

#include <algorithm>

namespace tv::units {
namespace {

// The item count and the selected item arrive as doubles and are truncated toward zero. Neither can be negative, so
// a negative value reads as 0 (no items, the first item), as does a NaN or a value beyond 32 bits.
std::int32_t ItemNumber(double value) {
    return std::max(0, TruncateToInt32OrZero(value));
}

}  // namespace

void UnitParameters::SetValue(std::int32_t index, double value) {
    if (index == kItemCount) {
        itemCount_ = ItemNumber(value);
    } else if (index == kSelectItem) {
        selected_ = ItemNumber(value);
    } else {
        values_[{selected_, index}].value = value;
    }
}

void UnitParameters::SetText(std::int32_t index, QString text, double value) {
    Parameter& p = values_[{selected_, index}];
    p.text = std::move(text);
    p.value = value;
}

double UnitParameters::ItemValue(std::int32_t item, std::int32_t index, double fallback) const {
    const Parameter* p = Find(item, index);
    return p != nullptr ? p->value : fallback;
}

QString UnitParameters::ItemText(std::int32_t item, std::int32_t index) const {
    const Parameter* p = Find(item, index);
    return p != nullptr ? p->text : QString();
}

const UnitParameters::Parameter* UnitParameters::Find(std::int32_t item, std::int32_t index) const {
    auto it = values_.find({item, index});
    return it != values_.end() ? &it->second : nullptr;
}

}  // namespace tv::units
