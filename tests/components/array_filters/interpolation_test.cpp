// Interpolation: the three interpolators against values worked by hand, the natural spline's defining properties,
// and the component.
#include "components/array/common/interpolation.h"
#include "tests/components/array_filters/dsp_fixture.h"

using namespace dsp_test;
using namespace jov::array;

namespace {

constexpr const char* kProgId = "JOV.ArrayAnalyzerInterpolation.1";

std::vector<float> Resample(int kind, const std::vector<float>& x1, const std::vector<float>& y1,
                            const std::vector<float>& x2) {
    std::vector<float> y2(x2.size(), -999.0f);
    EXPECT_TRUE(MakeInterpolation(kind)->Interpolate(x1, y1, x2, y2));
    return y2;
}

TEST(Interpolation, HandWorkedValues) {
    const struct {
        const char* what;
        int kind;
        std::vector<float> x1, y1, x2, y2;
    } cases[] = {
        // Held at the ends, never extrapolated.
        {"linear", interpolation::kLinear, {1, 2, 3}, {10, 20, 30}, {0, 1.5f, 4, 2, 3}, {10, 15, 30, 20, 30}},
        {"logarithmic",
         interpolation::kLogarithmic,
         {1, 10, 100},
         {0, 1, 2},
         {1000, 31.6227766f, 0.5f, 10},
         {2, 1.5f, 0, 1}},
        // Two points: the straight line, extended beyond both ends.
        {"spline of two", interpolation::kSpline, {1, 3}, {2, 6}, {0, 2, 5}, {0, 4, 10}},
        // (-1, 0), (0, 1), (1, 0): the natural spline is 1 - 1.5 x^2 - 0.5 x^3 on [-1, 0], mirrored on [0, 1], and
        // goes on as those cubics beyond the ends.
        {"spline of three",
         interpolation::kSpline,
         {-1, 0, 1},
         {0, 1, 0},
         {-0.5f, 0.5f, -2, 2, 0},
         {0.6875f, 0.6875f, -1, -1, 1}},
        // A single point is its value everywhere.
        {"spline of one", interpolation::kSpline, {4}, {7}, {-1, 4, 9}, {7, 7, 7}},
    };
    for (const auto& c : cases) {
        const std::vector<float> y2 = Resample(c.kind, c.x1, c.y1, c.x2);
        for (std::size_t i = 0; i < y2.size(); ++i)
            EXPECT_NEAR(y2[i], c.y2[i], 1e-5f) << c.what << " at " << c.x2[i];
    }
}

// The natural spline in its moment form, S(x) = M0 (x1 - x)^3 / 6h + M1 (x - x0)^3 / 6h + (y0 - M0 h^2 / 6)(x1 - x) / h
// + (y1 - M1 h^2 / 6)(x - x0) / h on each segment, with the moments M solved in double by Gaussian elimination of
// the full system (M = 0 at both ends).
double MomentSpline(const std::vector<double>& x, const std::vector<double>& y, double at) {
    const std::size_t m = x.size();
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0.0));
    a[0][0] = a[m - 1][m - 1] = 1;
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        a[i][i - 1] = h0 / 6;
        a[i][i] = (h0 + h1) / 3;
        a[i][i + 1] = h1 / 6;
        a[i][m] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
    }
    for (std::size_t c = 0; c < m; ++c)
        for (std::size_t r = 0; r < m; ++r)
            if (r != c && a[r][c] != 0) {
                const double f = a[r][c] / a[c][c];
                for (std::size_t k = c; k <= m; ++k)
                    a[r][k] -= f * a[c][k];
            }
    std::size_t i = 1;
    while (i + 1 < m && at > x[i])
        ++i;
    const double h = x[i] - x[i - 1];
    const double m0 = a[i - 1][m] / a[i - 1][i - 1], m1 = a[i][m] / a[i][i];
    const double l = x[i] - at, r = at - x[i - 1];
    return m0 * l * l * l / (6 * h) + m1 * r * r * r / (6 * h) + (y[i - 1] - m0 * h * h / 6) * l / h +
           (y[i] - m1 * h * h / 6) * r / h;
}

TEST(Interpolation, NaturalSplineMatchesItsMomentForm) {
    // Unequal steps and values away from any polynomial; points inside, on and beyond the knots.
    const std::vector<double> x1{0, 0.7, 1.5, 2, 3.2, 4};
    const std::vector<double> y1{1, -0.5, 2, 2.5, 0, 1.5};
    const std::vector<float> x2{-0.5f, 0, 0.3f, 0.7f, 1.1f, 1.9f, 2.6f, 3.2f, 3.9f, 4, 4.6f};
    const std::vector<float> y2 = Resample(interpolation::kSpline, std::vector<float>(x1.begin(), x1.end()),
                                           std::vector<float>(y1.begin(), y1.end()), x2);
    for (std::size_t k = 0; k < x2.size(); ++k)
        EXPECT_NEAR(y2[k], MomentSpline(x1, y1, x2[k]), 1e-4) << "at " << x2[k];
}

TEST(Interpolation, KindsAndTheirObjects) {
    CLinearInterpolation linear;
    std::vector<float> y2{5};
    EXPECT_FALSE(linear.Interpolate(std::vector<float>{1}, std::vector<float>{1}, std::vector<float>{1}, y2));
    EXPECT_EQ(y2[0], 5);  // not usable before its kind is set
    EXPECT_FALSE(linear.SetType(interpolation::kSpline));
    EXPECT_TRUE(linear.SetType(interpolation::kLinear));
    EXPECT_TRUE(linear.SetType(interpolation::kSpline));  // once usable, another kind changes nothing
    EXPECT_EQ(linear.Kind(), interpolation::kLinear);
    EXPECT_FALSE(linear.Interpolate({}, std::vector<float>{1}, std::vector<float>{1}, y2));
    // Pairs of unequal lengths use the shorter one.
    EXPECT_EQ(Resample(interpolation::kLinear, {1, 2, 3}, {10, 20}, {3}), std::vector<float>{20});
}

class InterpolationComponentTest : public DspTest {};

TEST_F(InterpolationComponentTest, PinsTypeAndSettings) {
    rig::Instance& c = Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = c.Pins();
    ASSERT_EQ(pins.size(), 5u);
    const char* names[] = {"{ X1 }", "{ Y1 }", "{ X2 }", "{ Y2 }"};
    const float ys[] = {0.25f, 0.5f, 0.75f, 0.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(names[i]));
        EXPECT_FLOAT_EQ(pins[i].y, ys[i]);
        EXPECT_FALSE(pins[i].flagA || pins[i].flagB);
    }
    EXPECT_EQ(pins[3].type, jov::PinType::OUT_PARRAY);
    EXPECT_EQ(pins[4].type, jov::PinType::IN_MANAGE);  // the property-manager pin comes last
    EXPECT_TRUE(HelpString(c).startsWith(QStringLiteral("Интерполяция_")));

    const struct {
        const char* written;
        const char* read;
    } types[] = {{"Spline", "Spline"},
                 {"Linear (log.)", "Linear (log.)"},
                 {"Linear", "Linear"},
                 {"spline", "Linear"},
                 {"Spline", "Spline"}};
    EXPECT_EQ(c.Get(u"Type")->ToText(), QStringLiteral("Linear"));
    for (const auto& t : types) {
        c.Set(u"Type", QString::fromUtf8(t.written));
        EXPECT_EQ(c.Get(u"Type")->ToText(), QString::fromUtf8(t.read)) << t.written;
    }
    EXPECT_EQ(Reopen(c).Get(u"Type")->ToText(), QStringLiteral("Spline"));
}

TEST_F(InterpolationComponentTest, EveryArrivalComputesWithTheLatestThree) {
    rig::Instance& c = Make(kProgId);
    c.SendFloats(1, {1, 2, 3});
    c.SendFloats(2, {10, 20, 30});
    EXPECT_TRUE(c.SentOn(4).empty());  // X2 is missing
    c.SendFloats(3, {0, 1.5f, 4});
    EXPECT_EQ(LastFloats(c, 4), (std::vector<float>{10, 15, 30}));
    EXPECT_EQ(c.Last(4)->label, HelpString(c));

    // A change of kind takes effect at the next arrival.
    c.Set(u"Type", QStringLiteral("Spline"));
    EXPECT_EQ(c.SentOn(4).size(), 1u);
    c.SendFloats(2, {0, 10, 0});
    // (1, 0), (2, 10), (3, 0): the spline of three above, scaled by 10 and moved by 2.
    EXPECT_NEAR(LastFloats(c, 4)[1], 6.875f, 1e-5f);

    // A run-mode change forgets all three arrays.
    rig_.Run(true);
    c.SendFloats(3, {2});
    EXPECT_EQ(c.SentOn(4).size(), 2u);
}

TEST_F(InterpolationComponentTest, X1AndY1KeepTheirOwnCounts) {
    rig::Instance& c = Make(kProgId);
    // Y1 is the shorter, and a sender's view of five elements passed with count 2 is read as two.
    const tv::ArrayView y1 = tv::ArrayView::FromFloats(std::vector<float>{10, 20, 99, 99, 99});
    c.SendArray(2, y1, 2, jov::kind::kFloatArray);
    c.SendFloats(1, {1, 2, 3, 4, 5});
    c.SendFloats(3, {5, 1.5f});
    EXPECT_EQ(LastFloats(c, 4), (std::vector<float>{20, 15}));
    // Then a longer Y1 and a shorter X1.
    c.SendFloats(2, {10, 20, 30, 40, 50});
    c.SendFloats(1, {1, 2});
    EXPECT_EQ(LastFloats(c, 4), (std::vector<float>{20, 15}));

    // Empty, null and text arrays compute nothing.
    c.ClearSent();
    c.SendArray(3, tv::ArrayView::FromFloats(std::vector<float>{1}), 0, jov::kind::kFloatArray);
    c.SendArray(1, tv::ArrayView(), 3, jov::kind::kFloatArray);
    c.SendTexts(2, {QStringLiteral("1")});
    EXPECT_TRUE(c.SentOn(4).empty());
}

}  // namespace
