// The rig, with shortcuts for the scalar components: creation that fails the test loudly, and the last value on a pin.
#pragma once

#include "tests/support/rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace scalar_test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// The values of sent records as floats, or as 32-bit integers.
inline std::vector<float> Floats(const std::vector<rig::Sent>& sent) {
    std::vector<float> values;
    values.reserve(sent.size());
    for (const rig::Sent& s : sent)
        values.push_back(s.AsFloat());
    return values;
}
inline std::vector<std::int32_t> Ints(const std::vector<rig::Sent>& sent) {
    std::vector<std::int32_t> values;
    values.reserve(sent.size());
    for (const rig::Sent& s : sent)
        values.push_back(s.AsInt());
    return values;
}

class ScalarTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }

    // A new instance of the same component with what a saved project keeps of `saved`.
    rig::Instance& Reloaded(rig::Instance& saved) { return rig_.SaveAndOpen(saved); }

    static QString HelpString(rig::Instance& c) { return c.Get(u"sHelpString")->ToText().value_or(QString()); }
    static float GetFloat(rig::Instance& c, QStringView name) { return c.Get(name)->ToFloat().value_or(kNaN); }
    static std::int32_t GetInt(rig::Instance& c, QStringView name) { return c.Get(name)->ToInt32().value_or(-999); }
    static std::size_t Count(rig::Instance& c, std::int32_t pin) { return c.SentOn(pin).size(); }

    rig::Rig rig_;
};

}  // namespace scalar_test
