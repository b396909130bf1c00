// Levels of a block (mean, RMS, frequency, phase, band level) and the resistance and thermocouple curves.
#include "suite/units/estimators/levels.h"

#include "suite/units/estimators/spectra.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>

namespace tv::estimators {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The periodic Hann weight of sample n of a window of length n.
double Hann(std::size_t n, std::size_t length) {
    // Dividing by length rather than length - 1 makes the window periodic: length 4 gives 0, 0.5,
    // 1, 0.5. Sample 0 always weighs 0, so a window of one sample has no weight at all.
    return 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(n) / static_cast<double>(length));
}

// The one-sided power spectrum of the block without its mean, Hann-weighted and zero-padded to a power of two,
// scaled so that a band's sum is the mean square of the block's part in that band. Line k lies at k * rate / size.
struct Spectrum {
    std::vector<double> power;  // lines 0 .. size / 2
    std::size_t size = 0;       // the transform's length
};

Spectrum PowerSpectrum(std::span<const float> x) {
    Spectrum s;
    if (x.empty()) return s;
    // At least 4, otherwise the next power of two: 1000 samples give a transform of 1024 and 513
    // lines. Lines are therefore spaced by the padded size, while the true resolution still
    // follows x.size(); callers need both.
    s.size = std::max<std::size_t>(4, std::bit_ceil(x.size()));
    // The padding carries the mean, so that the segment's mean is the block's; the window is zero there.
    std::vector<float> padded(s.size, static_cast<float>(Mean(x))), window(s.size, 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i) {
        padded[i] = x[i];
        window[i] = static_cast<float>(Hann(i, x.size()));
    }
    s.power.assign(s.size / 2 + 1, 0.0);
    SegmentPowers(padded, window, s.power);
    return s;
}

// The smallest x in [low, high] with f(x) >= y, for an f that increases there; none when y lies outside f's range.
std::optional<double> Invert(const std::function<double(double)>& f, double low, double high, double y) {
    // The finiteness test comes first because a NaN would pass both comparisons. f must not fall
    // anywhere between low and high, or the bisection may settle on the wrong root.
    if (!std::isfinite(y) || y < f(low) || y > f(high)) return std::nullopt;
    // Each step halves the interval, so a span of 1050 degrees falls below 1e-10 after 44 steps;
    // the count of 200 only bounds the loop. When f(mid) equals y the upper end moves, which
    // steers towards the smallest solution.
    for (int i = 0; i < 200 && high - low > 1e-10; ++i) {
        const double mid = 0.5 * (low + high);
        (f(mid) < y ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

// Horner's scheme from the highest coefficient down; c[0] is the constant term. For {1, 2, 3} at t
// = 2 the sum runs 3, 8, 17. An empty list gives 0.
double Polynomial(std::span<const double> c, double t) {
    double sum = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        sum = sum * t + *it;
    return sum;
}

}  // namespace

double Mean(std::span<const float> x) {
    if (x.empty()) return 0;
    double sum = 0;
    for (float v : x)
        sum += v;
    return sum / static_cast<double>(x.size());
}

double Rms(std::span<const float> x) {
    if (x.empty()) return 0;
    // Each square is formed in double: a float sample of 1e20 would overflow if squared as a
    // float.
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double AcRms(std::span<const float> x) {
    if (x.empty()) return 0;
    // The mean is taken in a pass of its own and subtracted before squaring, so a small ripple on
    // a large offset is not lost in the difference of two large sums.
    const double m = Mean(x);
    double sum = 0;
    for (float v : x)
        sum += (v - m) * (v - m);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

std::vector<double> RisingCrossings(std::span<const float> x, double hysteresis) {
    std::vector<double> crossings;
    const double ac = AcRms(x);
    // Written as !(ac > 0) so that a NaN is refused along with a constant block; the second test
    // refuses an infinite level.
    if (!(ac > 0) || !std::isfinite(ac)) return crossings;
    const double m = Mean(x), h = hysteresis * ac;
    // Starting disarmed means that a block beginning just under the mean, within the hysteresis,
    // does not report its first rise.
    bool armed = false;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double before = x[i - 1] - m, now = x[i] - m;
        // Arming looks at the earlier sample of the pair, so a steep edge from far below the mean
        // to above it arms and counts in the same pass.
        if (before < -h) armed = true;
        // A sample exactly on the mean ends a crossing but cannot begin one, so it is counted
        // once. The strict sign of before also keeps the divisor below positive.
        if (armed && before < 0 && now >= 0) {
            // With i = 5, before = -1 and now = 3 the crossing lies at 4 + 1/4 = 4.25 samples.
            crossings.push_back(static_cast<double>(i - 1) + (-before) / (now - before));
            armed = false;
        }
    }
    return crossings;
}

std::optional<double> ZeroCrossingFrequency(std::span<const float> x, double rate) {
    const std::vector<double> c = RisingCrossings(x);
    if (c.size() < 2 || !(rate > 0)) return std::nullopt;
    // n crossings enclose n - 1 periods: crossings at 10, 30 and 50 at a rate of 1000 Hz give 2 *
    // 1000 / 40 = 50 Hz. Successive crossings strictly increase, so the divisor is not zero.
    return static_cast<double>(c.size() - 1) * rate / (c.back() - c.front());
}

std::optional<Line> LineAt(std::span<const float> x, double rate, double frequency) {
    if (!(rate > 0) || !(frequency > 0)) return std::nullopt;
    const double period = rate / frequency;
    const double periods = std::floor(static_cast<double>(x.size()) / period);
    if (periods < 1) return std::nullopt;
    // 1010 samples at 1000 Hz and a line at 30 Hz hold 30.3 periods; 30 are kept, which is 1000
    // samples starting at sample 10. The minimum keeps rounding from reaching past the block.
    const auto length = std::min(x.size(), static_cast<std::size_t>(std::llround(periods * period)));
    const std::size_t start = x.size() - length;
    const std::span<const float> part = x.subspan(start);
    const double m = Mean(part);
    const double w0 = kTwoPi * frequency / rate;
    double in = 0, quadrature = 0, weights = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double w = Hann(n, length), v = (part[n] - m) * w;
        // The phase counts from the block's start, not the part's, so skipping the first samples
        // does not shift the result. PhaseDifference relies on this to compare two blocks.
        const double phase = w0 * static_cast<double>(start + n);
        in += v * std::sin(phase);
        quadrature += v * std::cos(phase);
        weights += w;
    }
    if (!(weights > 0)) return std::nullopt;
    // A sin(wt + p) splits into A cos(p) sin(wt) + A sin(p) cos(wt), hence the order of the atan2
    // arguments. The factor 2 makes up for the mean of a squared sine being one half.
    return Line{2 * std::hypot(in, quadrature) / weights, std::atan2(quadrature, in)};
}

std::optional<double> PhaseDifference(std::span<const float> a, std::span<const float> b, double rate) {
    const std::optional<double> f = ZeroCrossingFrequency(a, rate);
    if (!f) return std::nullopt;
    // Both lines are taken at a's frequency; separate estimates would let the phases drift apart
    // along the block.
    const std::optional<Line> la = LineAt(a, rate, *f), lb = LineAt(b, rate, *f);
    // A line in b of less than a billionth of a's amplitude counts as absent, since its phase
    // would be little more than rounding.
    if (!la || !lb || !(la->amplitude > 0) || !(lb->amplitude > 1e-9 * la->amplitude)) return std::nullopt;
    // The remainder lies in [-pi, pi], and the next line moves -pi to pi so that opposite phase
    // has one value. Phases 3 and -3 differ by -6, which becomes about 0.283.
    double d = std::remainder(lb->phase - la->phase, kTwoPi);
    if (d <= -std::numbers::pi) d += kTwoPi;
    return d;
}

double BandLevel(std::span<const float> x, double rate, double frequency, double band) {
    const Spectrum s = PowerSpectrum(x);
    if (s.power.empty() || !(rate > 0)) return 0;
    const double lineHz = rate / static_cast<double>(s.size);
    const double half = std::max(0.5 * std::abs(band), 4 * rate / static_cast<double>(x.size()));
    const double low = std::max(0.0, frequency - half) / lineHz, high = (frequency + half) / lineHz;
    // This must precede the conversions to an integer below, which are undefined for values that
    // are not finite.
    if (!std::isfinite(low) || !std::isfinite(high)) return 0;
    const auto last = static_cast<double>(s.power.size() - 1);
    double sum = 0;
    for (auto k = static_cast<std::size_t>(std::ceil(std::min(low, last)));
         k <= static_cast<std::size_t>(std::min(high, last)); ++k)
        sum += s.power[k];
    return std::sqrt(sum);
}

std::optional<double> PeakFrequency(std::span<const float> x, double rate) {
    if (!(AcRms(x) > 0)) return std::nullopt;
    const Spectrum s = PowerSpectrum(x);
    if (s.power.size() < 3 || !(rate > 0)) return std::nullopt;
    // The window's own lobe around 0 Hz is passed over.
    const auto first = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::ceil(3.0 * static_cast<double>(s.size) / static_cast<double>(x.size()))));
    if (first + 1 >= s.power.size()) return std::nullopt;
    std::size_t k = first;
    for (std::size_t i = first; i + 1 < s.power.size(); ++i)
        if (s.power[i] > s.power[k]) k = i;
    if (!(s.power[k] > 0)) return std::nullopt;
    double offset = 0;
    // Logarithms need positive powers; where a neighbour is zero the offset stays 0 and the line's
    // own frequency is returned.
    if (k > 0 && s.power[k - 1] > 0 && s.power[k + 1] > 0) {
        const double l = std::log(s.power[k - 1]), c = std::log(s.power[k]), r = std::log(s.power[k + 1]);
        const double d = l - 2 * c + r;
        // The vertex of the parabola through the three logarithms: 1, 2, 1.5 give d = -1.5 and an
        // offset of 1/6 towards the stronger neighbour. The clamp matters at the first line
        // searched, whose lower neighbour may be stronger than it.
        if (d < 0) offset = std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
    }
    return (static_cast<double>(k) + offset) * rate / static_cast<double>(s.size);
}

// Resistance thermometers. Platinum: the Callendar–Van Dusen equation, W = 1 + A t + B t² (+ C (t - 100) t³ below
// 0 °C). Copper and nickel: the standard curves of the same tables for those metals.
namespace {

// The meaning of a, b and c depends on the type and is fixed by the formula in RtdW; they are not
// interchangeable between metals.
struct RtdCurve {
    double a, b, c;
    double low, high;  // °C
};

double RtdW(Rtd type, const RtdCurve& k, double t) {
    switch (type) {
        case Rtd::Pt1391:
        case Rtd::Pt1385:
            // The cubic factor is zero at 0 °C, so the two branches join without a step. For
            // Pt1385 at 100 °C: 1 + 0.39083 - 0.005775 = 1.385055.
            return 1 + k.a * t + k.b * t * t + (t < 0 ? k.c * (t - 100) * t * t * t : 0.0);
        case Rtd::Cu1428:
            return t >= 0 ? 1 + k.a * t : 1 + k.a * t + k.b * t * (t + 6.7) + k.c * t * t * t;
        case Rtd::Cu1426:
            return 1 + k.a * t;
        case Rtd::Ni1617:
            return 1 + k.a * t + k.b * t * t + (t >= 100 ? k.c * (t - 100) * t * t : 0.0);
    }
    return 1;
}

const RtdCurve& CurveOf(Rtd type) {
    static const std::array<RtdCurve, 5> curves{{
        {3.9690e-3, -5.841e-7, -4.330e-12, -200, 850},  // Pt, W100 = 1.391
        {3.9083e-3, -5.775e-7, -4.183e-12, -200, 850},  // Pt, W100 = 1.385
        {4.28e-3, -6.2032e-7, 8.5154e-10, -180, 200},   // Cu, W100 = 1.428
        {4.26e-3, 0, 0, -50, 200},                      // Cu, W100 = 1.426
        {5.4963e-3, 6.7556e-6, 9.2004e-9, -60, 180},    // Ni, W100 = 1.617
    }};
    // The enumerator's value is the row index, so the rows must stay in the order in which Rtd
    // declares its types.
    return curves[static_cast<std::size_t>(type)];
}

}  // namespace

// The formula is evaluated at whatever temperature is given; the curve's low and high limits are
// applied only by the inverse, RtdTemperature.
double RtdRatio(Rtd type, double celsius) {
    return RtdW(type, CurveOf(type), celsius);
}

std::optional<double> RtdTemperature(Rtd type, double w) {
    const RtdCurve& k = CurveOf(type);
    return Invert([&](double t) { return RtdW(type, k, t); }, k.low, k.high, w);
}

// Thermocouples: the reference polynomials of the international temperature scale of 1990, E in mV of t in °C, one
// polynomial per range; type K adds its exponential term above 0 °C.
namespace {

// Coefficients run from the constant term upwards, as Polynomial expects.
struct Range {
    double low, high;
    std::vector<double> c;
};

struct TcCurve {
    std::vector<Range> ranges;
    double invertFrom;  // the lowest temperature from which E rises steadily
};

// The tables are built once and live until the program ends, so the returned pointer stays valid.
// Each curve's ranges must ascend and meet end to end, because Emf picks the first one that
// reaches the temperature.
const TcCurve* TcCurveOf(Thermocouple type) {
    static const TcCurve r{
        {{-50,
          1064.18,
          {0, 0.528961729765E-02, 0.139166589782E-04, -0.238855693017E-07, 0.356916001063E-10, -0.462347666298E-13,
           0.500777441034E-16, -0.373105886191E-19, 0.157716482367E-22, -0.281038625251E-26}},
         {1064.18,
          1664.5,
          {0.295157925316E+01, -0.252061251332E-02, 0.159564501865E-04, -0.764085947576E-08, 0.205305291024E-11,
           -0.293359668173E-15}},
         {1664.5,
          1768.1,
          {0.152232118209E+03, -0.268819888545E+00, 0.171280280471E-03, -0.345895706453E-07, -0.934633971046E-14}}},
        -50};
    static const TcCurve s{
        {{-50,
          1064.18,
          {0, 0.540313308631E-02, 0.125934289740E-04, -0.232477968689E-07, 0.322028823036E-10, -0.331465196389E-13,
           0.255744251786E-16, -0.125068871393E-19, 0.271443176145E-23}},
         {1064.18,
          1664.5,
          {0.132900444085E+01, 0.334509311344E-02, 0.654805192818E-05, -0.164856259209E-08, 0.129989605174E-13}},
         {1664.5,
          1768.1,
          {0.146628232636E+03, -0.258430516752E+00, 0.163693574641E-03, -0.330439046987E-07, -0.943223690612E-14}}},
        -50};
    // This EMF first falls, to a minimum near 21 °C, and then rises, so one value may belong to
    // two temperatures. Inversion therefore starts at 50 °C, about 0.0023 mV, although the EMF
    // itself is given from 0 °C.
    static const TcCurve b{
        {{0,
          630.615,
          {0, -0.246508183460E-03, 0.590404211710E-05, -0.132579316360E-08, 0.156682919010E-11, -0.169445292400E-14,
           0.629903470940E-18}},
         {630.615,
          1820,
          {-0.389381686210E+01, 0.285717474700E-01, -0.848851047850E-04, 0.157852801640E-06, -0.168353448640E-09,
           0.111097940130E-12, -0.445154310330E-16, 0.989756408210E-20, -0.937913302890E-24}}},
        50};
    static const TcCurve j{{{-210,
                             760,
                             {0, 0.503811878150E-01, 0.304758369300E-04, -0.856810657200E-07, 0.132281952950E-09,
                              -0.170529583370E-12, 0.209480906970E-15, -0.125383953360E-18, 0.156317256970E-22}},
                            {760,
                             1200,
                             {0.296456256810E+03, -0.149761277860E+01, 0.317871039240E-02, -0.318476867010E-05,
                              0.157208190040E-08, -0.306913690560E-12}}},
                           -210};
    static const TcCurve t{
        {{-270,
          0,
          {0, 0.387481063640E-01, 0.441944343470E-04, 0.118443231050E-06, 0.200329735540E-07, 0.901380195590E-09,
           0.226511565930E-10, 0.360711542050E-12, 0.384939398830E-14, 0.282135219250E-16, 0.142515947790E-18,
           0.487686622860E-21, 0.107955392700E-23, 0.139450270620E-26, 0.797951539270E-30}},
         {0,
          400,
          {0, 0.387481063640E-01, 0.332922278800E-04, 0.206182434040E-06, -0.218822568460E-08, 0.109968809280E-10,
           -0.308157587720E-13, 0.454791352900E-16, -0.275129016730E-19}}},
        -270};
    static const TcCurve e{
        {{-270,
          0,
          {0, 0.586655087080E-01, 0.454109771240E-04, -0.779980486860E-06, -0.258001608430E-07, -0.594525830570E-09,
           -0.932140586670E-11, -0.102876055340E-12, -0.803701236210E-15, -0.439794973910E-17, -0.164147763550E-19,
           -0.396736195160E-22, -0.558273287210E-25, -0.346578420130E-28}},
         {0,
          1000,
          {0, 0.586655087100E-01, 0.450322755820E-04, 0.289084072120E-07, -0.330568966520E-09, 0.650244032700E-12,
           -0.191974955040E-15, -0.125366004970E-17, 0.214892175690E-20, -0.143880417820E-23, 0.359608994810E-27}}},
        -270};
    static const TcCurve k{
        {{-270,
          0,
          {0, 0.394501280250E-01, 0.236223735980E-04, -0.328589067840E-06, -0.499048287770E-08, -0.675090591730E-10,
           -0.574103274280E-12, -0.310888728940E-14, -0.104516093650E-16, -0.198892668780E-19, -0.163226974860E-22}},
         {0,
          1372,
          {-0.176004136860E-01, 0.389212049750E-01, 0.185587700320E-04, -0.994575928740E-07, 0.318409457190E-09,
           -0.560728448890E-12, 0.560750590590E-15, -0.320207200030E-18, 0.971511471520E-22, -0.121047212750E-25}}},
        -270};
    static const TcCurve n{
        {{-270,
          0,
          {0, 0.261591059620E-01, 0.109574842280E-04, -0.938411115540E-07, -0.464120397590E-10, -0.263033577160E-11,
           -0.226534380030E-13, -0.760893007910E-16, -0.934196678350E-19}},
         {0,
          1300,
          {0, 0.259293946010E-01, 0.157101418800E-04, 0.438256272370E-07, -0.252611697940E-09, 0.643118193390E-12,
           -0.100634715190E-14, 0.997453389920E-18, -0.608632456070E-21, 0.208492293390E-24, -0.306821961510E-28}}},
        -270};
    switch (type) {
        case Thermocouple::R:
            return &r;
        case Thermocouple::S:
            return &s;
        case Thermocouple::B:
            return &b;
        case Thermocouple::J:
            return &j;
        case Thermocouple::T:
            return &t;
        case Thermocouple::E:
            return &e;
        case Thermocouple::K:
            return &k;
        case Thermocouple::N:
            return &n;
        // A null curve is how both public functions learn that a type has no polynomial; they must
        // test for it before use.
        case Thermocouple::A:
        case Thermocouple::L:
            return nullptr;
    }
    return nullptr;
}

double Emf(Thermocouple type, const TcCurve& curve, double celsius) {
    // The last range is the fallback above the top limit. A temperature on a boundary belongs to
    // the lower range, as 1064.18 °C does for type R.
    const Range* range = &curve.ranges.back();
    for (const Range& r : curve.ranges)
        if (celsius <= r.high) {
            range = &r;
            break;
        }
    double e = Polynomial(range->c, celsius);
    // The condition matches the choice of range: exactly 0 °C uses the lower polynomial, which has
    // no such term. Just above 0 °C the term is about 0.0176 mV and cancels the upper polynomial's
    // constant of -0.0176, so the curve stays continuous.
    if (type == Thermocouple::K && celsius > 0) {
        const double u = celsius - 0.126968600000E+03;
        e += 0.118597600000E+00 * std::exp(-0.118343200000E-03 * u * u);
    }
    return e;
}

}  // namespace

std::optional<double> ThermocoupleEmf(Thermocouple type, double celsius) {
    const TcCurve* curve = TcCurveOf(type);
    // The negated comparisons also refuse a NaN temperature, which would otherwise reach the
    // polynomial.
    if (curve == nullptr || !(celsius >= curve->ranges.front().low) || !(celsius <= curve->ranges.back().high))
        return std::nullopt;
    return Emf(type, *curve, celsius);
}

std::optional<double> ThermocoupleTemperature(Thermocouple type, double millivolts) {
    const TcCurve* curve = TcCurveOf(type);
    if (curve == nullptr) return std::nullopt;
    // The search begins at invertFrom rather than at the first range's low end, since Invert needs
    // a rising function.
    return Invert([&](double t) { return Emf(type, *curve, t); }, curve->invertFrom, curve->ranges.back().high,
                  millivolts);
}

}  // namespace tv::estimators
