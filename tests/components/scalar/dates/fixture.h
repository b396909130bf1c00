// The rig, with shortcuts for these components: creation that fails loudly, and the texts and numbers sent on a pin.
#pragma once

#include "tests/support/rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace scalar_dates_test {

class RigTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId, bool withOperator = false) {
        return rig_.Make(QString::fromUtf8(progId), withOperator);
    }

    static std::vector<QString> Texts(const rig::Instance& c, std::int32_t pin) {
        std::vector<QString> texts;
        for (const rig::Sent& s : c.SentOn(pin)) {
            // A value without text gets a placeholder instead of being skipped. The list keeps one
            // entry per sent value, and a missing text cannot pass for an empty one.
            const QString* text = s.typed ? s.typed->Text() : nullptr;
            texts.push_back(text != nullptr ? *text : QStringLiteral("<no text>"));
        }
        return texts;
    }
    static std::vector<float> Floats(const rig::Instance& c, std::int32_t pin) {
        std::vector<float> values;
        for (const rig::Sent& s : c.SentOn(pin))
            values.push_back(s.AsFloat());
        return values;
    }
    static QString LastText(const rig::Instance& c, std::int32_t pin) {
        const std::vector<QString> texts = Texts(c, pin);
        // The marker keeps "nothing was sent" apart from "an empty text was sent" in a failed
        // comparison.
        return texts.empty() ? QStringLiteral("<nothing>") : texts.back();
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own rig.
    rig::Rig rig_;
};

}  // namespace scalar_dates_test
