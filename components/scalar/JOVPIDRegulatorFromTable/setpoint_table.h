// The table regulator's set-point table: values and times (seconds) read in place from the senders' arrays, the
// segment look-up and the interpolation. Every index stays inside both arrays, whatever their lengths.
#pragma once

#include "platform/automation/array.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace jov::scalar {

class SetPointTable {
public:
    void SetValues(const tv::ArrayView& values) {
        values_ = values;
        max_ = -1e7f;
        min_ = 1e7f;
        for (float v : values_.Floats()) {
            max_ = std::max(max_, v);
            min_ = std::min(min_, v);
        }
    }
    void SetTimes(const tv::ArrayView& times) { times_ = times; }

    bool Complete() const { return values_.Count() > 0 && times_.Count() > 0; }
    // The rows that both arrays hold.
    std::size_t Rows() const { return std::min(values_.Count(), times_.Count()); }
    float Value(std::size_t row) const { return values_.FloatAt(row); }
    float Time(std::size_t row) const { return times_.FloatAt(row); }
    // The last time of the times array (the drawing's full scale).
    float LastTime() const { return times_.FloatAt(times_.Count() - 1); }
    float Max() const { return max_; }
    float Min() const { return min_; }

    // The upper row of `segment`, kept inside the table (a one-row table has the single row 0).
    std::size_t UpperRow(std::int32_t segment) const {
        return std::min(static_cast<std::size_t>(std::max(segment, 1)), Rows() - 1);
    }

    // The set point at `seconds` on `segment`; a segment of zero length gives its end value.
    float SetPointAt(std::int32_t segment, float seconds) const {
        const std::size_t i = UpperRow(segment);
        const std::size_t lower = i > 0 ? i - 1 : 0;
        const float t0 = Time(lower), t1 = Time(i), v0 = Value(lower), v1 = Value(i);
        if (t1 - t0 == 0.0f) return v1;
        return v0 + (v1 - v0) * (seconds - t0) / (t1 - t0);
    }

    // The segment that holds whole second `seconds`: the first row whose time is later, at least 1; none when the
    // table is over.
    std::optional<std::int32_t> FindSegment(float seconds) const {
        for (std::size_t row = 0; row < Rows(); ++row)
            if (Time(row) > seconds) return std::max<std::int32_t>(static_cast<std::int32_t>(row), 1);
        return std::nullopt;
    }

private:
    tv::ArrayView values_;
    tv::ArrayView times_;
    float max_ = -1e7f;
    float min_ = 1e7f;
};

}  // namespace jov::scalar
