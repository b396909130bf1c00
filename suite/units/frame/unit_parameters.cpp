// Parameter storage with item selection.
#include "suite/units/frame/unit_parameters.h"

#include <cmath>
#include <limits>

namespace tv::units {
namespace {

// Counts and item numbers arrive as doubles; anything that is not a whole number in range reads as 0.
std::int32_t WholeNumber(double value) {
    if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void UnitParameters::SetValue(std::int32_t index, double value) {
    if (index == kItemCount) {
        itemCount_ = WholeNumber(value);
    } else if (index == kSelectItem) {
        selected_ = WholeNumber(value);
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
