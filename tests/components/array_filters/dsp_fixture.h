// Helpers for the filter, fit, shock spectrum and interpolation tests: sines, amplitudes, the closed-form
// Butterworth response, and a project's round trip of a component's settings.
#pragma once

#include "tests/components/array/array_fixture.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace dsp_test {

template <class T = float>
std::vector<T> Sine(std::size_t n, double frequency, double rate, double amplitude = 1.0) {
    std::vector<T> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<T>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return x;
}

// The amplitude of a sine from the root mean square of whole periods of it.
template <class T>
double Amplitude(std::span<const T> x) {
    double sum = 0;
    for (T v : x)
        sum += static_cast<double>(v) * static_cast<double>(v);
    return std::sqrt(2 * sum / static_cast<double>(x.size()));
}
template <class T>
double TailAmplitude(const std::vector<T>& x, std::size_t tail) {
    return Amplitude(std::span<const T>(x).last(tail));
}

// |H| of a digital Butterworth low-pass or high-pass of `order` at f, designed by the bilinear transform with its
// cut-off at fc (all relative to the rate).
inline double ButterworthGain(bool lowPass, int order, double f, double fc) {
    const double ratio = std::tan(std::numbers::pi * f) / std::tan(std::numbers::pi * fc);
    const double q = lowPass ? ratio : 1 / ratio;
    return 1 / std::sqrt(1 + std::pow(q, 2 * order));
}

class DspTest : public array_test::ArrayTest {
protected:
    // A new instance with the settings of `saved`, as a saved project brings it back.
    rig::Instance& Reopen(rig::Instance& saved) { return rig_.SaveAndOpen(saved); }

    static QString HelpString(rig::Instance& c) { return c.Get(u"sHelpString")->ToText().value_or(QString()); }
    static std::vector<float> LastFloats(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
};

}  // namespace dsp_test
