// Least-squares fits: each model recovering known coefficients, and the component that wires them.
#include "components/array/common/least_squares.h"
#include "tests/components/array/filters/dsp_fixture.h"

#include <functional>

using namespace dsp_test;
using jov::array::FitCoefficients;
using jov::array::FitLeastSquares;
using jov::array::FitModel;

namespace {

constexpr const char* kProgId = "JOV.ArrayAnalyzerLSFit.1";

struct ModelCase {
    const char* name;
    FitModel model;
    std::function<double(double)> f;  // the formula with K and B below
    float k, b;
    std::vector<float> x;
};

const std::vector<float> kX{1, 2, 3, 4};
const std::vector<float> kNegative{-4, -3, -2, -1};

const ModelCase kModels[] = {
    {"Linear", FitModel::Linear, [](double x) { return 2 * x + 3; }, 2, 3, kX},
    {"Linear far from 0", FitModel::Linear, [](double x) { return -0.5 * x + 7; }, -0.5f, 7, {10000, 10001, 10002}},
    {"Power", FitModel::Power, [](double x) { return 5 * x * x; }, 5, 2, kX},
    {"Exponential", FitModel::Exponential, [](double x) { return 2 * std::exp(0.5 * x); }, 0.5f, 2, kX},
    {"Fractional-linear", FitModel::FractionalLinear, [](double x) { return 1 / (2 * x + 3); }, 2, 3, kX},
    {"Fractional-rational", FitModel::FractionalRational, [](double x) { return x / (2 * x + 3); }, 2, 3, kX},
    // Negative values are valid data for both fractional models.
    {"Fractional-linear below 0", FitModel::FractionalLinear, [](double x) { return 1 / (-2 * x + 1); }, -2, 1, kX},
    {"Fractional-rational below 0", FitModel::FractionalRational, [](double x) { return x / (3 * x - 1); }, 3, -1,
     kNegative},
};

std::vector<float> Apply(const std::function<double(double)>& f, const std::vector<float>& x) {
    std::vector<float> y;
    y.reserve(x.size());
    for (float v : x)
        y.push_back(static_cast<float>(f(v)));
    return y;
}

TEST(LeastSquares, EachModelRecoversItsCoefficients) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        const std::vector<float> y = Apply(c.f, c.x);
        std::vector<float> fitted(c.x.size());
        const std::optional<FitCoefficients> fit = FitLeastSquares(c.model, c.x, y, fitted);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->k, c.k, 1e-4f * (1 + std::abs(c.k)));
        EXPECT_NEAR(fit->b, c.b, 2e-3f * (1 + std::abs(c.b)));
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(fitted[i], y[i], 1e-3f * (1 + std::abs(y[i]))) << i;
    }
}

TEST(LeastSquares, ScatteredPointsGetTheRegressionLine) {
    // (0, 1), (1, 3), (2, 2): mean x 1, mean y 2, Sxy 1, Sxx 2, so slope 0.5 and intercept 1.5.
    std::vector<float> fitted(3);
    const auto fit =
        FitLeastSquares(FitModel::Linear, std::vector<float>{0, 1, 2}, std::vector<float>{1, 3, 2}, fitted);
    ASSERT_TRUE(fit.has_value());
    EXPECT_FLOAT_EQ(fit->k, 0.5f);
    EXPECT_FLOAT_EQ(fit->b, 1.5f);
    EXPECT_EQ(fitted, (std::vector<float>{1.5f, 2, 2.5f}));
    // Logarithmic and Hyperbolic have no computation.
    for (FitModel model : {FitModel::Logarithmic, FitModel::Hyperbolic})
        EXPECT_FALSE(FitLeastSquares(model, std::vector<float>{1, 2}, std::vector<float>{1, 2}, fitted).has_value());
}

class LeastSquaresComponentTest : public DspTest {};

TEST_F(LeastSquaresComponentTest, Pins) {
    rig::Instance& fit = Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = fit.Pins();
    ASSERT_EQ(pins.size(), 7u);
    using enum jov::PinType;
    const struct {
        const char* shortName;
        jov::PinType type;
        float y;
    } expected[] = {{"{ Y }", IN_PARRAY, 1.0f / 3}, {"{ Х }", IN_PARRAY, 2.0f / 3}, {"{ Y }", OUT_PARRAY, 0.2f},
                    {"{ X }", OUT_PARRAY, 0.4f},    {"K", OUT_SIGNAL, 0.6f},        {"B", OUT_SIGNAL, 0.8f}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(expected[i].shortName)) << i;
        EXPECT_EQ(pins[i].type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(pins[i].y, expected[i].y) << i;
    }
    EXPECT_NE(pins[1].shortName, QStringLiteral("{ X }"));  // the input's letter is the Cyrillic one
    EXPECT_EQ(pins[3].description, QStringLiteral("Размерность массива"));
    EXPECT_TRUE(HelpString(fit).startsWith(QStringLiteral("МНК_")));
}

TEST_F(LeastSquaresComponentTest, SendsFittedYXKAndB) {
    rig::Instance& fit = Make(kProgId);
    rig_.Run(true);
    fit.SendFloats(2, kX);
    EXPECT_TRUE(fit.SentOn(3).empty());  // only one input since the start
    fit.SendFloats(1, {5, 7, 9, 11});
    ASSERT_EQ(fit.SentOn(3).size(), 1u);
    EXPECT_EQ(LastFloats(fit, 3), (std::vector<float>{5, 7, 9, 11}));
    EXPECT_EQ(LastFloats(fit, 4), kX);
    EXPECT_FLOAT_EQ(fit.Last(5)->AsFloat(), 2.0f);
    EXPECT_FLOAT_EQ(fit.Last(6)->AsFloat(), 3.0f);
    EXPECT_EQ(fit.Last(5)->kind, jov::kind::kFloat);
    EXPECT_EQ(fit.Last(6)->label, HelpString(fit));

    // Unequal lengths send nothing; a run-mode change forgets both arrays.
    fit.ClearSent();
    fit.SendFloats(2, {1, 2, 3});
    rig_.Run(false);
    rig_.Run(true);
    fit.SendFloats(1, {5, 7, 9});
    for (std::int32_t pin = 3; pin <= 6; ++pin)
        EXPECT_TRUE(fit.SentOn(pin).empty()) << pin;
}

TEST_F(LeastSquaresComponentTest, TypeSelectsTheModel) {
    rig::Instance& fit = Make(kProgId);
    EXPECT_EQ(fit.Get(u"Type")->ToText(), QStringLiteral("Linear"));
    const std::vector<float> y = Apply([](double x) { return 5 * x * x; }, kX);
    fit.SendFloats(1, y);
    fit.SendFloats(2, kX);                           // fitted while stopped too, as every arrival is
    EXPECT_FLOAT_EQ(fit.Last(5)->AsFloat(), 25.0f);  // the line through 5, 20, 45, 80: slope 25

    // Stopped, a change only stores; running, it fits the kept pair at once.
    fit.ClearSent();
    fit.Set(u"Type", QStringLiteral("Power"));
    EXPECT_TRUE(fit.SentOn(5).empty());
    rig_.Run(true);
    fit.SendFloats(1, y);
    fit.SendFloats(2, kX);
    fit.Set(u"Type", QStringLiteral("Exponential"));
    fit.ClearSent();
    fit.Set(u"Type", QStringLiteral("Power"));
    ASSERT_EQ(fit.SentOn(5).size(), 1u);
    EXPECT_NEAR(fit.Last(5)->AsFloat(), 5.0f, 1e-4f);
    EXPECT_NEAR(fit.Last(6)->AsFloat(), 2.0f, 1e-4f);

    // Logarithmic, Hyperbolic and any unknown name are stored but fit nothing, and send nothing: sending the output
    // buffers as they stand, with K = B = 0, would pass the earlier Power fit off as a fit by these models.
    const struct {
        const char* written;
        const char* read;
    } names[] = {
        {"Logarithmic", "Logarithmic"}, {"Hyperbolic", "Hyperbolic"}, {"power", "Hyperbolic"}, {"", "Hyperbolic"}};
    for (const auto& n : names) {
        fit.ClearSent();
        fit.Set(u"Type", QString::fromUtf8(n.written));
        EXPECT_EQ(fit.Get(u"Type")->ToText(), QString::fromUtf8(n.read)) << n.written;
        for (std::int32_t pin = 3; pin <= 6; ++pin)
            EXPECT_TRUE(fit.SentOn(pin).empty()) << n.written << " on " << pin;
    }
}

TEST_F(LeastSquaresComponentTest, TheModelSurvivesSavingAndOpening) {
    rig::Instance& fit = Make(kProgId);
    fit.Set(u"Type", QStringLiteral("Fractional-rational"));
    rig::Instance& loaded = rig_.SaveAndOpen(fit);  // the index travels in the property stream alone
    EXPECT_EQ(loaded.Get(u"Type")->ToText(), QStringLiteral("Fractional-rational"));
}

TEST_F(LeastSquaresComponentTest, RaisedCountsAndBadArrays) {
    rig::Instance& fit = Make(kProgId);
    rig_.Run(true);
    fit.SetReportMode(true);
    // Count 0 is raised to one element on both inputs: a pair of one point each is fitted (K and B are not finite).
    const tv::ArrayView one = tv::ArrayView::FromFloats(std::vector<float>{4, 9});
    fit.SendArray(1, one, 0, jov::kind::kFloatArray);
    fit.SendArray(2, one, 0, jov::kind::kFloatArray);
    ASSERT_EQ(fit.SentOn(4).size(), 1u);
    EXPECT_EQ(LastFloats(fit, 4), std::vector<float>{4});
    EXPECT_EQ(ReportedCounts(fit), (std::vector<std::int32_t>{1, 1, 1, 1}));
    // Texts and a null view send nothing.
    fit.ClearSent();
    fit.SendTexts(1, {QStringLiteral("1")});
    fit.SendArray(2, tv::ArrayView(), 1, jov::kind::kFloatArray);
    EXPECT_TRUE(fit.SentOn(3).empty());
}

}  // namespace
