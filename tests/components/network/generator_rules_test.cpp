// The ranges and couplings of the synchronous generator's settings pages, with values from the page rules' closed
// forms: the level limit of 10 V, the sweep's octave relation, the radio pulse's period bounds.
#include "components/network/JOVSynchroGenerator/generator_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace {

using namespace jov::network::synchro;

const FieldRule& Rule(int kind, std::string_view label) {
    for (const FieldRule& rule : PageRules(kind))
        if (label == rule.label) return rule;
    ADD_FAILURE() << "no field " << label;
    return PageRules(0).front();
}

TEST(SynchroGeneratorPages, RangesFollowTheOtherFields) {
    const GeneratorTable t;
    struct Case {
        int kind;
        const char* label;
        double minimum, maximum, step;
    } cases[] = {
        {0, "Уровень, В", 0, 10 / std::sqrt(2.0), 1e-4},
        {0, "Смещение, В", -(10 - std::sqrt(2.0)), 10 - std::sqrt(2.0), 1e-4},
        {0, "Фаза, град", 0, 360, 0.1},
        {1, "Уровень, В", 0, 10, 1e-4},
        {1, "Смещение, В", -10, 9, 1e-4},
        {3, "Длительность, с", 1, std::log2(10.0) / 0.1 * 60, 0.1},
        {3, "Скрость, окт/мин", 0.1, std::log2(10.0) * 60, 0.01},
        {3, "Кон. частота, Гц", 0.01, 500000, 0.01},
        {4, "Частота зап., Гц", 0.5, 500000, 0.01},
        {4, "Частота сл., Гц", 0.01, 100, 0.01},
        {4, "Количество пер.", 0, 10, 1},
        {2, "Сжатие, %", -1000, 90, 0.1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Range r = Rule(k.kind, k.label).range(t, 0);
        EXPECT_NEAR(r.minimum, k.minimum, 1e-9);
        EXPECT_NEAR(r.maximum, k.maximum, 1e-6);
        EXPECT_DOUBLE_EQ(r.step, k.step);
    }
    // No periods count as half a period: the fill's lower bound is 1 / (repetition × 0.5).
    GeneratorTable none;
    none.radioPulse[0].periods = 0;
    none.radioPulse[0].repetitionFrequency = 0.5f;
    EXPECT_NEAR(Rule(4, "Частота зап., Гц").range(none, 0).minimum, 4.0, 1e-9);
}

TEST(SynchroGeneratorPages, SweepFieldsStayCoupled) {
    GeneratorTable t;
    // Meeting the start frequency from above moves the end 0.01 Hz above it.
    EXPECT_TRUE(Rule(3, "Кон. частота, Гц").take(t, 0, 1.0));
    EXPECT_FLOAT_EQ(t.logFreqMod[0].endFrequency, 1.01f);
    // Meeting the end frequency from below moves the start 0.01 Hz below it.
    GeneratorTable u;
    EXPECT_TRUE(Rule(3, "Нач. частота, Гц").take(u, 0, 10.0));
    EXPECT_FLOAT_EQ(u.logFreqMod[0].startFrequency, 9.99f);
    EXPECT_NEAR(u.logFreqMod[0].duration, std::log2(10 / 9.99) / 19.93 * 60, 1e-6);

    GeneratorTable v;
    EXPECT_TRUE(Rule(3, "Длительность, с").take(v, 0, 20.0));
    EXPECT_NEAR(v.logFreqMod[0].speed, std::log2(10.0) / 20 * 60, 1e-5);  // 9.97 as shown
    EXPECT_TRUE(Rule(3, "Скрость, окт/мин").take(v, 0, std::log2(10.0) * 6));
    EXPECT_NEAR(v.logFreqMod[0].duration, 10.0, 1e-5);
}

TEST(SynchroGeneratorPages, ZeroThatWouldLeaveACoupledFieldInfiniteIsRefused) {
    struct Case {
        const char* label;
        double value;
    } cases[] = {{"Нач. частота, Гц", 0},
                 {"Кон. частота, Гц", 0},
                 {"Кон. частота, Гц", -5},
                 {"Длительность, с", 0},
                 {"Скрость, окт/мин", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        GeneratorTable t;
        EXPECT_FALSE(Rule(3, k.label).take(t, 0, k.value));
        const LogFreqModSettings fresh;
        EXPECT_EQ(t.logFreqMod[0].startFrequency, fresh.startFrequency);
        EXPECT_EQ(t.logFreqMod[0].endFrequency, fresh.endFrequency);
        EXPECT_EQ(t.logFreqMod[0].duration, fresh.duration);
        EXPECT_EQ(t.logFreqMod[0].speed, fresh.speed);
    }
}

}  // namespace
