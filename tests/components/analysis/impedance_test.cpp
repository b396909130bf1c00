// Impedance of a tube measurement on the rig: a transfer function made from a known reflection coefficient by the
// two-microphone formula gives that coefficient back, with α = 1 - |R|² and Z = ρc (1 + R) / (1 - R); arrays that
// cannot be used send nothing.
#include "base/contract.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;
enum Pin { kReH12 = 1, kImH12, kFrequency, kAlpha, kReR, kImR, kReZ, kImZ };

constexpr double kS = 0.05, kX1 = 0.15, kD = 0.1, kC = 343, kRho = 1.2;

// The transfer function between the microphones in front of a sample of reflection coefficient r, at f Hz: the
// incident and the reflected wave, with the tube's losses in the wave number.
Complex H12Of(Complex r, double f) {
    const Complex j(0, 1);
    const Complex k = 2 * std::numbers::pi * f / kC - j * 0.0194 * std::sqrt(f) / (kC * kD);
    const Complex incident = std::exp(-j * k * kS), reflected = std::exp(j * k * kS);
    const Complex rAtMicrophones = r * std::exp(-2.0 * j * k * kX1);
    return (incident + rAtMicrophones * reflected) / (1.0 + rAtMicrophones);
}

class Impedance : public ::testing::Test {
protected:
    rig::Instance& Make(bool withTube = true) {
        rig::Instance& c = rig_.Make(u"JOV.Impedance.1");
        if (withTube) {
            c.Set(u"Distance", static_cast<float>(kS));
            c.Set(u"EndMicrDistance", static_cast<float>(kX1));
            c.Set(u"TubeDiametr", static_cast<float>(kD));
            c.Set(u"SoundSpeed", static_cast<float>(kC));
            c.Set(u"AirDensity", static_cast<float>(kRho));
        }
        return c;
    }
    // H12 of the coefficients at the frequencies, sent frequencies first.
    static void Feed(rig::Instance& c, const std::vector<Complex>& r, const std::vector<float>& f) {
        std::vector<float> re, im;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const Complex h = H12Of(r[i], f[i]);
            re.push_back(static_cast<float>(h.real()));
            im.push_back(static_cast<float>(h.imag()));
        }
        c.SendFloats(kFrequency, f);
        c.SendFloats(kReH12, re);
        c.SendFloats(kImH12, im);
    }
    static std::vector<float> Last(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }

    rig::Rig rig_;
};

TEST_F(Impedance, AKnownReflectionComesBackWithItsAbsorptionAndImpedance) {
    rig::Instance& c = Make();
    c.Set(u"sHelpString", QStringLiteral("α;;Re R"));
    const std::vector<Complex> r = {{0.5, 0.2}, {-0.3, 0.1}, {0.8, 0}, {0, 0}, {0.1, -0.6}};
    const std::vector<float> f = {100, 250, 500, 1000, 2000};
    Feed(c, r, f);
    // Each of the three arrivals after the first two computes.
    EXPECT_EQ(c.SentOn(kAlpha).size(), 1u);
    const std::vector<float> alpha = Last(c, kAlpha), reR = Last(c, kReR), imR = Last(c, kImR), reZ = Last(c, kReZ),
                             imZ = Last(c, kImZ);
    ASSERT_EQ(alpha.size(), r.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(f[i]);
        const Complex z = kRho * kC * (1.0 + r[i]) / (1.0 - r[i]);
        EXPECT_NEAR(reR[i], r[i].real(), 2e-4);
        EXPECT_NEAR(imR[i], r[i].imag(), 2e-4);
        EXPECT_NEAR(alpha[i], 1 - std::norm(r[i]), 4e-4);
        EXPECT_NEAR(reZ[i], z.real(), 2e-3 * std::abs(z));
        EXPECT_NEAR(imZ[i], z.imag(), 2e-3 * std::abs(z));
    }
    EXPECT_EQ(c.Last(kAlpha)->label, QStringLiteral("α"));
    EXPECT_EQ(c.Last(kReR)->label, QStringLiteral("Re R"));
    EXPECT_EQ(c.Last(kImR)->label, QStringLiteral("α;;Re R"));
    EXPECT_EQ(c.Last(kImZ)->kind, jov::kind::kFloatArray);

    // A new frequency series of another length: the outputs follow it. A property alone recomputes nothing.
    Feed(c, {{0.2, 0.2}, {0.4, -0.1}, {0, 0}}, {300, 600, 900});
    EXPECT_EQ(Last(c, kReZ).size(), 3u);
    EXPECT_NEAR(Last(c, kReR)[1], 0.4, 2e-4);
    const std::size_t sent = c.SentOn(kAlpha).size();
    c.Set(u"SoundSpeed", 340.0f);
    EXPECT_EQ(c.SentOn(kAlpha).size(), sent);
}

TEST_F(Impedance, UnusableArraysOrATubeWithoutMeasuresSendNothing) {
    const std::vector<float> f = {100, 200, 300}, two = {0.5f, 0.5f}, three = {0.5f, 0.5f, 0.5f};
    const struct {
        const char* name;
        bool tube;
        const char16_t* zero;  // a measure set to 0 afterwards
        std::vector<float> re, im;
    } table[] = {
        {"as created", false, nullptr, three, three},
        {"no distance", true, u"Distance", three, three},
        {"no sound speed", true, u"SoundSpeed", three, three},
        {"no diameter", true, u"TubeDiametr", three, three},
        {"Re shorter than the series", true, nullptr, two, three},
        {"Im shorter than the series", true, nullptr, three, two},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        rig::Instance& c = Make(row.tube);
        if (row.zero != nullptr) c.Set(row.zero, 0.0f);
        c.SetReportMode(true);
        c.SendFloats(kFrequency, f);
        c.SendFloats(kReH12, row.re);
        c.SendFloats(kImH12, row.im);
        for (std::int32_t pin = kAlpha; pin <= kImZ; ++pin)
            EXPECT_TRUE(c.SentOn(pin).empty()) << pin;
        // What arrived is still reported to the host, by its own count.
        const auto reports = c.EventsOf(jov::event::kPinValueArray);
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[0]->args[2].ToInt32(), 3);
        EXPECT_EQ(reports[1]->args[2].ToInt32(), static_cast<std::int32_t>(row.re.size()));
    }
}

}  // namespace
