// The numbered parameters of a running unit program. Each holds a number and a text (text parameters come with a
// number beside them). Programs that serve several components address them as items: index -1 sets the number of
// items, index -2 selects the item that the following writes go to; a program without items uses item 0 alone.
#pragma once

#include "platform/files/numbers.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

namespace tv::units {

class UnitParameters {
public:
    static constexpr std::int32_t kItemCount = -1;
    static constexpr std::int32_t kSelectItem = -2;

    struct Parameter {
        double value = 0;
        QString text;
    };

    void SetValue(std::int32_t index, double value);
    void SetText(std::int32_t index, QString text, double value = 0);

    // The selected item's parameter, or the fallback when it was never written.
    double Value(std::int32_t index, double fallback = 0) const { return ItemValue(selected_, index, fallback); }
    // The same as a whole number (a channel, a count, a code), truncated toward zero; a NaN or a value beyond 32 bits
    // gives the indefinite integer, which names no channel and no code.
    std::int32_t Integer(std::int32_t index, std::int32_t fallback = 0) const {
        return TruncateToInt32(Value(index, fallback));
    }
    QString Text(std::int32_t index) const { return ItemText(selected_, index); }
    // An item's parameter as Integer reads it.
    std::int32_t ItemInteger(std::int32_t item, std::int32_t index, std::int32_t fallback = 0) const {
        return TruncateToInt32(ItemValue(item, index, fallback));
    }
    bool Has(std::int32_t index) const { return Find(selected_, index) != nullptr; }

    double ItemValue(std::int32_t item, std::int32_t index, double fallback = 0) const;
    QString ItemText(std::int32_t item, std::int32_t index) const;

    std::int32_t ItemCount() const { return itemCount_; }
    std::int32_t SelectedItem() const { return selected_; }

private:
    const Parameter* Find(std::int32_t item, std::int32_t index) const;

    std::map<std::pair<std::int32_t, std::int32_t>, Parameter> values_;  // by (item, index)
    std::int32_t itemCount_ = 0;
    std::int32_t selected_ = 0;
};

}  // namespace tv::units
