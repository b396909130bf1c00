// Levels of a block of samples: mean, RMS, the frequency and phase of a periodic signal and the level in a band; and
// the standard curves that turn a resistance ratio or a thermocouple's EMF into a temperature.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace tv::estimators {

double Mean(std::span<const float> x);
// The root mean square, the mean included.
double Rms(std::span<const float> x);
// The root mean square about the mean.
double AcRms(std::span<const float> x);

// Rising crossings of the block's mean, in samples from the block's start, each linearly interpolated between the
// two samples around it. A crossing counts only after the signal has been below the mean by `hysteresis` times its
// AC RMS, so noise on a slow edge does not count twice. None for a block without AC.
std::vector<double> RisingCrossings(std::span<const float> x, double hysteresis = 0.1);

// The frequency from the first and last rising crossing and the whole periods between them; none with fewer than two
// crossings.
std::optional<double> ZeroCrossingFrequency(std::span<const float> x, double rate);

// The line at `frequency`: its amplitude and its phase in radians (of a sine: x = A sin(2 pi f t + phase), t = 0 at
// the block's start), from the largest whole number of periods at the block's end weighted with a Hann window. None
// when the block holds less than one period.
struct Line {
    double amplitude = 0;
    double phase = 0;
};
std::optional<Line> LineAt(std::span<const float> x, double rate, double frequency);

// The phase of b relative to a, in radians within (-pi, pi], at the frequency of a (by its crossings). None when a
// has no frequency, or either has no line there. Both blocks lie at the same sample times.
std::optional<double> PhaseDifference(std::span<const float> a, std::span<const float> b, double rate);

// The RMS of the part of x in the band [frequency - band / 2, frequency + band / 2]: a Hann-windowed spectrum of the
// whole block without its mean, zero-padded to a power of two, its power summed over the band. The band is widened to
// at least four lines of the block's resolution on either side, so that a line at the frequency is taken whole.
double BandLevel(std::span<const float> x, double rate, double frequency, double band);
// The frequency of the strongest line above the lowest lines of the same spectrum, refined between its neighbours;
// none for a block without AC.
std::optional<double> PeakFrequency(std::span<const float> x, double rate);

// Resistance thermometers: the ratio W(t) = R(t) / R(0 °C) of the standard curves, by the nominal W(100 °C).
enum class Rtd { Pt1391, Pt1385, Cu1428, Cu1426, Ni1617 };
double RtdRatio(Rtd type, double celsius);
// The temperature whose ratio is w, within the curve's range; none outside it.
std::optional<double> RtdTemperature(Rtd type, double w);

// Thermocouples by their letters. A and L have no curve here: they answer none.
enum class Thermocouple { R, S, B, J, T, E, K, N, A, L };
// The EMF in millivolts against a junction at 0 °C, within the curve's range; none outside it.
std::optional<double> ThermocoupleEmf(Thermocouple type, double celsius);
// The temperature of the EMF in millivolts (a junction at 0 °C), within the curve's range; none outside it.
std::optional<double> ThermocoupleTemperature(Thermocouple type, double millivolts);

}  // namespace tv::estimators
