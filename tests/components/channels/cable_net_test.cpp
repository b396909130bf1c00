// The circuit check's arithmetic: effective resistances against their closed forms, the net file's rules and the
// rounding of results.
#include "suite/units/programs/cable_net.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tv::units::cable;

TEST(CableNet, EffectiveResistanceMatchesTheClosedForms) {
    // Each of p and q is a group of points taken as one node, so the resistance is measured
    // between two joined sets rather than two single points. An ohms of infinity stands for no
    // path at all.
    struct Case {
        const char* what;
        Harness network;
        QStringList p, q;
        double ohms;
    };
    const double inf = INFINITY;
    // Worked values: the parallel case is 1/4 + 1/4 + 1/2 = 1 siemens, so 1 ohm. In the balanced
    // bridge both arms divide 1:2, which leaves 3 and 6 ohms in parallel, 2 ohms. The two leaks
    // are also 3 beside 6.
    const Case cases[] = {
        {"series", {{"a", "m", 1}, {"m", "b", 2}}, {"a"}, {"b"}, 3},
        {"parallel", {{"a", "b", 4}, {"a", "b", 4}, {"a", "b", 2}}, {"a"}, {"b"}, 1},
        // A balanced Wheatstone bridge carries nothing through its middle branch.
        {"bridge", {{"a", "c", 1}, {"a", "d", 2}, {"c", "b", 2}, {"d", "b", 4}, {"c", "d", 7}}, {"a"}, {"b"}, 2},
        // The unbalanced bridge of five unit resistors but one of 2 in the middle: 1 ohm by symmetry.
        {"symmetric bridge",
         {{"a", "c", 1}, {"a", "d", 1}, {"c", "b", 1}, {"d", "b", 1}, {"c", "d", 2}},
         {"a"},
         {"b"},
         1},
        {"open", {{"a", "m", 1}, {"n", "b", 1}}, {"a"}, {"b"}, inf},
        {"a loose branch carries nothing", {{"a", "b", 5}, {"a", "x", 1}, {"x", "y", 1}}, {"a"}, {"b"}, 5},
        {"groups joined: two leaks in parallel", {{"a", "", 3}, {"b", "c", 6}}, {"a", "b"}, {"", "c"}, 2},
        {"groups sharing a point", {{"a", "b", 5}}, {"a", "b"}, {"b"}, 0},
        // A wire inside a group does not count.
        {"wire inside the group", {{"a", "b", 0.1}, {"b", "", 1e8}}, {"a", "b"}, {""}, 1e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double r = EffectiveResistance(c.network, c.p, c.q);
        // Infinity is tested apart because the difference of two infinities is NaN, which no
        // tolerance can judge. The tolerance below is relative, so the case that expects 0 must
        // give exactly 0.
        if (std::isinf(c.ohms))
            EXPECT_TRUE(std::isinf(r)) << r;
        else
            EXPECT_NEAR(r, c.ohms, c.ohms * 1e-9);
    }
}

TEST(CableNet, ReadsCircuitsAndProfiles) {
    // The text mixes both line endings, a comment, an empty line and spaces around fields. None of
    // these may become a circuit or stay in a name.
    const NetReading reading = ParseNet(
        u"# a comment\r\n X1:1 ; X2:1 \r\n\r\nX1:2;X2:2\n[Жёсткий]\n"
        u"сопротивление;0;0.5\nИзоляция; 100 ;5000\n");
    ASSERT_TRUE(reading.net) << reading.error.toStdString();
    ASSERT_EQ(reading.net->circuits.size(), 2u);
    EXPECT_EQ(reading.net->circuits[0].a, QStringLiteral("X1:1"));
    EXPECT_EQ(reading.net->circuits[0].b, QStringLiteral("X2:1"));
    // The heading is written with a capital and looked up in lower case, since profiles are kept
    // under lower-case names. The limits sit in one slot per check type, and a check that the
    // profile has no line for keeps an empty slot.
    const auto& profile = reading.net->profiles.at(QStringLiteral("жёсткий"));
    ASSERT_TRUE(profile[0]);
    EXPECT_DOUBLE_EQ(profile[0]->high, 0.5);
    ASSERT_TRUE(profile[1]);
    EXPECT_DOUBLE_EQ(profile[1]->low, 100);
    EXPECT_FALSE(profile[2]);
}

TEST(CableNet, RefusesWhatItCannotRead) {
    // Errors count lines from 1 and quote the whole line. The refused profile lines cover a limit
    // that is no number, an unknown check and a low limit above the high one (10 over 5).
    const struct {
        const char16_t* text;
        const char* error;
    } cases[] = {
        {u"", "в нём нет ни одной цепи"},
        {u"# only a comment\n", "в нём нет ни одной цепи"},
        {u"X1:1;X2:1\nX1:2\n", "строка 2 не понята: «X1:2»"},
        {u"X1:1;X2:1;X3:1\n", "строка 1 не понята: «X1:1;X2:1;X3:1»"},
        {u"X1:1;X2:1\n[]\n", "строка 2 не понята: «[]»"},
        {u"X1:1;X2:1\n[p]\nИзоляция;abc;5\n", "строка 3 не понята: «Изоляция;abc;5»"},
        {u"X1:1;X2:1\n[p]\nНапряжение;1;5\n", "строка 3 не понята: «Напряжение;1;5»"},
        {u"X1:1;X2:1\n[p]\nИзоляция;10;5\n", "строка 3 не понята: «Изоляция;10;5»"},
    };
    for (const auto& c : cases) {
        const NetReading reading = ParseNet(QString::fromUtf16(c.text));
        EXPECT_FALSE(reading.net);
        EXPECT_EQ(reading.error, QString::fromUtf8(c.error));
    }
    QString many;
    // The loop includes kMaxCircuits itself, so the text holds one circuit more than allowed. One
    // arg() fills both %1 marks, giving A0;B0, A1;B1 and so on.
    for (int i = 0; i <= kMaxCircuits; ++i)
        many += QStringLiteral("A%1;B%1\n").arg(i);
    EXPECT_EQ(ParseNet(many).error, QStringLiteral("цепей больше 1000"));
}

TEST(CableNet, RoundsToThreeSignificantDigits) {
    EXPECT_DOUBLE_EQ(RoundResult(2.0 / 3), 0.667);
    EXPECT_DOUBLE_EQ(RoundResult(123456), 123000);
    // Leading zeros do not count as digits: 0.0012345 keeps 1, 2 and 3 and becomes 0.00123, and
    // the sign is kept.
    EXPECT_DOUBLE_EQ(RoundResult(-0.0012345), -0.00123);
    EXPECT_DOUBLE_EQ(RoundResult(100), 100);
    EXPECT_DOUBLE_EQ(RoundResult(0), 0);
}

// A stop ends a pass over the largest net the tester takes without measuring it through.
TEST(CableNet, AStopEndsALongPass) {
    QString text;
    // Exactly kMaxCircuits lines, the most that ParseNet still accepts.
    for (int i = 0; i < kMaxCircuits; ++i)
        text += QStringLiteral("A:%1;B:%1\n").arg(i);
    const NetReading reading = ParseNet(text);
    ASSERT_TRUE(reading.net) << reading.error.toStdString();
    std::stop_source source;
    // The stop is requested before the pass starts, so the outcome does not depend on timing.
    source.request_stop();
    const CheckReport report = RunCheck(*reading.net, SoundCable(*reading.net),
                                        CheckSettings{.type = CheckType::Continuity}, source.get_token());
    EXPECT_FALSE(report.ok);
    // A stopped pass gives no partial values, and its empty message tells it from a failure that
    // has something to say.
    EXPECT_TRUE(report.values.empty());
    EXPECT_TRUE(report.message.isEmpty());
}

}  // namespace
