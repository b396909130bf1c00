// The rig, with shortcuts for the array components.
#pragma once

#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace array_test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ArrayTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId, bool withOperator = false) {
        return rig_.Make(QString::fromUtf8(progId), withOperator);
    }

    // The last number sent on `pin`, or NaN when none was.
    static float LastNumber(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->AsFloat() : kNaN;
    }
    // The counts of the arrays reported to the host (event 164), oldest first.
    static std::vector<std::int32_t> ReportedCounts(rig::Instance& c) {
        std::vector<std::int32_t> counts;
        for (const rig::Event* e : c.EventsOf(jov::event::kPinValueArray))
            counts.push_back(e->args.at(2).ToInt32().value_or(-1));
        return counts;
    }

    rig::Rig rig_;
};

}  // namespace array_test
