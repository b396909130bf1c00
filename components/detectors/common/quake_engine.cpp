// The earthquake engine: the run of one block and its stages.
#include "components/detectors/common/quake_engine.h"

#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/moving_average.h"
#include "components/detectors/common/quake_dumps.h"
#include "components/detectors/common/wavelet_packets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace jov::detectors::quake {
namespace {

// Turns one block of three-axis samples into a P onset, an S onset, a distance, a magnitude and an
// event code. AnalyseQuakeBlock hands the parameter block to an Analysis object, whose Stages
// method calls the free functions below in a fixed order and stops at the first stage that fails.
// Results go back through the same parameter block, and its xyz arrays are rewritten on the way.
// The order matters because buffers change meaning: the raw samples become displacement and the
// amplitude series is overwritten, so whatever needs the earlier contents has to run first.
constexpr double kSecondsPerDay = 86400.0;
constexpr double kTwoThirdsPi = 2.0943951023931953;
constexpr int kDb2 = 2;
constexpr int kDenoiseLevel = 4;

// Negative counts become 0 here, since a direct conversion to the unsigned type would wrap to a
// huge size.
std::size_t Size(int n) {
    return static_cast<std::size_t>(std::max(n, 0));
}

// The largest value of s[from, to), clamped to the series; 0 for an empty stretch.
float MaxOf(std::span<const float> s, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(s.size()));
    if (from >= to) return 0;
    return *std::max_element(s.begin() + from, s.begin() + to);
}

// The first index of the largest value; 0 for an empty series.
int MaxIndex(std::span<const float> s) {
    if (s.empty()) return 0;
    return static_cast<int>(std::max_element(s.begin(), s.end()) - s.begin());
}

// Sums in double so that a long float series does not lose its low digits; the empty case avoids
// dividing 0 by 0.
double Mean(std::span<const float> s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (const float x : s)
        sum += x;
    return sum / static_cast<double>(s.size());
}

// The sample standard deviation (n - 1 in the denominator), 0 for fewer than two samples.
double StdDev(std::span<const float> s, double mean) {
    if (s.size() < 2) return 0;
    double squares = 0;
    for (const float x : s)
        squares += (x - mean) * (x - mean);
    return std::sqrt(squares / static_cast<double>(s.size() - 1));
}

// A three-column dump of `count` samples from the time and date of its first one; nothing without NeedDTU.
void DumpAxes(const QuakeCalcParams& p, const char* file, const char* title,
              const std::array<std::span<float>, 3>& data, const std::array<QString, 3>& names,
              const std::array<QString, 3>& units, double date, double time, int count) {
    if (!p.NeedDTU) return;
    DtuDump dump;
    dump.fileName = QString::fromUtf8(file);
    dump.title = QString::fromUtf8(title);
    // The dump holds views and not samples, so the arrays must stay alive and unchanged until
    // WriteDtuDump returns.
    for (int c = 0; c < 3; ++c)
        dump.data[c] = data[c];
    dump.names = names;
    dump.units = units;
    dump.date = date;
    dump.time = time;
    WriteDtuDump(dump, p, count);
}

const std::array<QString, 3> kAxisNames = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
// The displacement tables carry this unit whatever unit the server reports for the channels.
const std::array<QString, 3> kMillimetres = {QStringLiteral("мм"), QStringLiteral("мм"), QStringLiteral("мм")};

// The state of a single run. It keeps a reference to the caller's parameters, which must outlive
// it, and owns the working buffers, each n samples long once Allocate has succeeded.
class Analysis {
public:
    explicit Analysis(QuakeCalcParams& p) : p_(p) {}

    // Every exit writes the summary, a failed allocation inside a stage too.
    std::int32_t Run() {
        // Preset to the failure code, so an allocation that throws in a stage leaves the right
        // value behind.
        std::int32_t code = kNoMemory;
        try {
            code = Stages();
        } catch (const std::bad_alloc&) {
        }
        // This call stands outside the try block: a std::bad_alloc thrown while the summary is
        // written passes to AnalyseQuakeBlock, which returns kNoMemory.
        WriteParamDump(run_, p_, code);
        return code;
    }

private:
    std::int32_t Stages();
    bool Allocate();
    std::int32_t ReadRaw();
    // A dump of the three axes with the server's names and units.
    void Dump(const char* file, const char* title, const std::array<std::span<float>, 3>& data) {
        DumpAxes(p_, file, title, data, run_.names, run_.units, p_.startDate, p_.startSec, p_.n);
    }
    void DumpOne(const char* file, const char* title, std::span<const float> data, const QString& name,
                 const QString& unit);

    QuakeCalcParams& p_;
    QuakeRunScalars run_;
    // raw_ holds the server's samples, then the centred ones, and finally displacement. band_
    // keeps the input as it was before denoising and later serves as scratch. amplitude_ is the
    // vector length of the input until CalcDisplacement replaces it with that of the displacement.
    std::vector<float> raw_[3], band_[3], amplitude_, eigen_, smooth_;
};

// The zero fill is part of the contract: eigen_ and smooth_ are written only over part of their
// length, and the later searches read the rest as 0.
bool Analysis::Allocate() {
    try {
        for (int c = 0; c < 3; ++c) {
            raw_[c].assign(Size(p_.n), 0.0f);
            band_[c].assign(Size(p_.n), 0.0f);
        }
        amplitude_.assign(Size(p_.n), 0.0f);
        eigen_.assign(Size(p_.n), 0.0f);
        smooth_.assign(Size(p_.n), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Analysis::DumpOne(const char* file, const char* title, std::span<const float> data, const QString& name,
                       const QString& unit) {
    if (!p_.NeedDTU) return;
    DtuDump dump;
    dump.fileName = QString::fromUtf8(file);
    dump.title = QString::fromUtf8(title);
    dump.columns = 1;
    dump.data[0] = data;
    dump.names[0] = name;
    dump.units[0] = unit;
    dump.date = p_.startDate;
    dump.time = p_.startSec;
    WriteDtuDump(dump, p_, p_.n);
}

std::int32_t Analysis::ReadRaw() {
    for (int c = 0; c < 3; ++c) {
        // The first channel with a nonzero result ends the run, and the channels after it are not
        // read.
        run_.readResults[c] = p_.server->GetData(p_.Channel(c), p_.readTime, raw_[c]);
        if (run_.readResults[c] != 0) return kNotDelivered;
    }
    Dump("0_DataServer.dtu", "Исходные сигналы с сервера", {raw_[0], raw_[1], raw_[2]});
    const int m = p_.PreHistory;
    for (int c = 0; c < 3; ++c) {
        // Only the first m samples are taken as noise, so a shift of the mean in the event part
        // survives the centring and can be measured later. Stages has already made sure that 0 < m
        // < n.
        const std::span<const float> noise = std::span<const float>(raw_[c]).first(Size(m));
        const double mean = Mean(noise);
        const double sigma = StdDev(noise, mean);
        for (float& x : raw_[c])
            x = static_cast<float>(x - mean);
        // Standard error of the noise mean: a deviation of 2 over 100 samples gives 2 / 10 = 0.2.
        run_.standardErrors[c] = static_cast<float>(sigma / std::sqrt(static_cast<double>(m)));
    }
    Dump("1_DataServer.dtu", "Центрированные сигналы с сервера", {raw_[0], raw_[1], raw_[2]});
    float range[3];
    for (int c = 0; c < 3; ++c) {
        const auto [low, high] = std::minmax_element(raw_[c].begin(), raw_[c].end());
        range[c] = *high - *low;
    }
    const float a = p_.AmplitudeRation;
    // Accepts a ratio within 1 - a to 1 + a. With a = 0.2, ranges 82 over 100 pass, but 100 over
    // 82 is about 1.22 and fails, so it matters which range is on top. A flat channel below gives
    // infinity or NaN, and both fail. X against Y is tested too, because two axes may each be
    // close to Z and still lie too far from each other.
    const auto within = [a](float top, float bottom) {
        const float ratio = top / bottom;
        return ratio >= 1 - a && ratio <= 1 + a;
    };
    if (!within(range[0], range[2]) || !within(range[1], range[2]) || !within(range[0], range[1])) return kRangesDiffer;
    return 0;
}

std::int32_t Analysis::Stages() {
    // The results are cleared before any check, so an early exit cannot leave values of a previous
    // block in these fields.
    p_.eventType = kNotAnalysed;
    p_.magnitude = p_.distance = p_.bearing = -1;
    p_.periodX = p_.periodY = p_.periodZ = 0;
    p_.maxDispP = p_.maxDispS = 0;
    p_.probFalseMean = 0;
    p_.tpDate = p_.tsDate = 0;

    // The names are fetched before the block is checked, so the summary of a rejected block can
    // still show them. A null server is reported only after the size checks and the allocation.
    if (p_.server != nullptr) {
        for (int c = 0; c < 3; ++c) {
            run_.names[c] = p_.server->ChannelName(p_.Channel(c));
            run_.units[c] = p_.server->ChannelUnit(p_.Channel(c));
        }
    }
    const int n = p_.n, m = p_.PreHistory;
    const bool arrays =
        n > 0 && std::all_of(p_.xyz.begin(), p_.xyz.end(), [n](std::span<float> a) { return a.size() >= Size(n); });
    // The statistics of the pre-event samples mean nothing unless 0 < m < n: the guard comes before them.
    if (!arrays || m <= 0 || m >= n) return kBadBlock;
    if (!Allocate()) return kNoMemory;
    // The raw block gives the false-event measure and the displacement: without the server there is nothing to
    // measure them by.
    if (p_.server == nullptr) return kNotDelivered;
    if (const std::int32_t code = ReadRaw(); code != 0) return code;

    // Views cut to exactly n samples; writing through them changes the caller's arrays, while
    // samples past n stay as they are.
    const std::array<std::span<float>, 3> xyz = {p_.xyz[0].first(Size(n)), p_.xyz[1].first(Size(n)),
                                                 p_.xyz[2].first(Size(n))};
    for (int i = 0; i < n; ++i) {
        const float x = xyz[0][i], y = xyz[1][i], z = xyz[2][i];
        amplitude_[Size(i)] = std::sqrt(x * x + y * y + z * z);
    }
    // The combined amplitude takes the X channel's name without its last character, so "ABX" would
    // become "AB".
    DumpOne("3_DataAmplBefore.dtu", "Амплитуда сигнала после полосовой фильтрации", amplitude_,
            run_.names[0].left(std::max<qsizetype>(run_.names[0].size() - 1, 0)), run_.units[0]);
    // The denoising below overwrites xyz, and the polarization stage needs the motion as it was
    // before that.
    for (int c = 0; c < 3; ++c)
        std::copy(xyz[c].begin(), xyz[c].end(), band_[c].begin());
    Dump("2_DataBefore.dtu", "Сигналы после полосовой фильтрации", xyz);

    // The false-event measure: how far the mean of the event part lies from the pre-event noise.
    float prob = 0;
    // The worst axis decides. r is the shift of the mean in units of seven standard errors, and r
    // * r / (r * r + 1) maps it into 0 to 1: a shift of 7 standard errors gives 0.5, one of 21
    // gives r = 3 and 0.9.
    for (int c = 0; c < 3; ++c) {
        const double mu = Mean(std::span<const float>(raw_[c]).subspan(Size(m)));
        const double r = std::fabs(mu) / (7.0 * run_.standardErrors[c]);
        const double q = r * r / (r * r + 1);
        if (q > prob) prob = static_cast<float>(q);
    }
    p_.probFalseMean = prob;
    // Taken now because CalcDisplacement reuses amplitude_; SetEventParameters later compares this
    // value with the strong-event threshold.
    run_.maxAmp = MaxOf(amplitude_, 0, n);

    // The P onset: the first sample that survives the denoising against the pre-event noise.
    int tp = 0;
    // The same arrays are source and destination, so from here on xyz holds the denoised signals.
    if (!FindDenoisedOnset({xyz[0], xyz[1], xyz[2]}, xyz, n, m, &tp, nullptr)) return kBadBlock;
    run_.tp = tp;
    const bool inside = tp < n;
    if (inside) {
        run_.tpSec = p_.startSec + tp * p_.dt;
        // Dates count in days, so seconds are divided by 86400: tp = 500 at a step of 0.01 s adds
        // 5 / 86400 of a day.
        p_.tpDate = p_.startDate + tp * p_.dt / kSecondsPerDay;
    }
    Dump("4_DataAfterFiltrNoise.dtu", "Cигнал после вейвлет-фильтрации фоновых шумов", xyz);
    if (!inside) return kPOnsetOutside;

    // Polarization: the smallest eigenvalue of the band-filtered motion over a window of W samples.
    const int w = p_.TimeAverage;
    // Entry i describes samples i to i + w - 1, so the last w entries stay 0, as do those before
    // tp. A window without a usable eigenvalue stores -1, below any real result.
    for (int i = tp; i < n - w; ++i) {
        float value = -1;
        CalcMinEigenvalue(std::span<const float>(band_[0]).subspan(Size(i)),
                          std::span<const float>(band_[1]).subspan(Size(i)),
                          std::span<const float>(band_[2]).subspan(Size(i)), w, &value);
        eigen_[i] = value;
    }
    DumpOne("5_SelfNumberBefore.dtu", "Cобственное число эллипсоида", eigen_, QStringLiteral("Собственное число"), {});
    // The maximum is sought among the first n - tp entries, as the detector always has.
    const int tsMax = MaxIndex(std::span<const float>(eigen_).first(Size(n - tp)));
    run_.tsMax = tsMax;
    run_.maxS = eigen_[Size(tsMax)];
    // Index 0 also comes back when no entry is above 0, for example when the block is too short
    // after tp for a single window.
    if (tsMax == 0) return kPolarizationAtStart;

    // Smoothing stops just before the peak, so smooth_ keeps its zeros from tsMax on.
    SmoothEigenvalues(eigen_, tp, tsMax, w, smooth_);
    DumpOne("6_SelfNumberAfter.dtu", "Cобственное число эллипсоида после фильтрации", smooth_,
            QStringLiteral("Собственное число"), {});

    // Searching forward from the P onset, the first confirmed rise after a fall marks the end of
    // the P phase. Index 0 stands for "not found", here and in the backward search.
    const int tpEnd = FindRiseAfterPeak(p_.ThresholdZigZag, smooth_, tp, tsMax);
    run_.tpEnd = tpEnd;
    if (tpEnd == 0) {
        p_.eventType = kNoEvent;
        return kResultNoEvent;
    }
    if (tpEnd < tp) {
        p_.eventType = kNoEvent;
        return kPOnsetOutside;
    }
    run_.maxP = MaxOf(smooth_, tp, tpEnd);
    // This backward search acts as a check and is recorded in run_; the S onset itself comes from
    // the second denoising.
    const int tsStart = FindRiseBeforePeak(p_.ThresholdZigZag, smooth_, tsMax, tp);
    run_.tsStart = tsStart;
    if (tsStart == 0) {
        p_.eventType = kNoEvent;
        return kResultNoEvent;
    }
    if (tsStart < tp) {
        p_.eventType = kNoEvent;
        return kSBeforeP;
    }

    // The S onset: the same denoising after tp, with the P phase as the noise.
    int r = 0;
    // These views start at tp, so the onset found in them is relative to tp and has to be shifted
    // back: tp = 500 and r = 300 give ts = 800. The noise stretch is tpEnd - tp samples, at least
    // 2, because the forward search cannot return anything before tp + 2.
    const auto after = [&](int c) { return xyz[c].subspan(Size(tp)); };
    if (!FindDenoisedOnset({after(0), after(1), after(2)}, {after(0), after(1), after(2)}, n - tp, tpEnd - tp, nullptr,
                           &r))
        return kNoSOnset;
    const int ts = tp + r;
    run_.ts = ts;
    Dump("7_DataAfterFiltrPphase.dtu", "Cигнал после вейвлет-фильтрации P-фазы", xyz);
    // An S onset that does not lie beyond the P phase is no event; tsDate is set after this check
    // and so stays 0 here.
    if (ts <= tpEnd) {
        p_.eventType = kNoEvent;
        return kResultNoEvent;
    }
    run_.tsSec = p_.startSec + ts * p_.dt;
    p_.tsDate = p_.startDate + ts * p_.dt / kSecondsPerDay;
    // Up to this point maxP and maxS held maxima of the eigenvalue; now they become signal
    // amplitudes. This has to precede CalcDisplacement, which overwrites amplitude_.
    run_.maxP = MaxOf(amplitude_, tp, tpEnd);
    run_.maxS = MaxOf(amplitude_, ts, n);

    DisplacementResult displacement;
    const std::array<std::span<float>, 3> raw = {raw_[0], raw_[1], raw_[2]};
    const std::array<std::span<float>, 3> work = {band_[0], band_[1], band_[2]};
    // On return raw_ holds displacement and band_ holds its squares, so neither original signal is
    // available any more.
    if (!CalcDisplacement(p_, raw, work, amplitude_, tp, tpEnd - tp, ts, n - ts, &displacement))
        return kDisplacementFailed;
    p_.maxDispP = displacement.maxP;
    p_.maxDispS = displacement.maxS;
    // The periods need the displacement and the index of its Z peak, and the magnitude needs the Z
    // period and both displacement maxima, hence this order.
    CalcMainPeriods(p_, raw, work, displacement.reference);
    SetEventParameters(p_, run_.tpSec, run_.tsSec, run_.maxAmp);
    return p_.eventType;
}

}  // namespace

// The outer catch covers what Run does not: building the Analysis object and writing the summary.
std::int32_t AnalyseQuakeBlock(QuakeCalcParams& params) {
    try {
        return Analysis(params).Run();
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

// Denoises three axes and looks for onsets in what is left. The first m samples set the
// thresholds, so m must be at least 1 and below count. Either result pointer may be null, but not
// both. Sources and outputs may be the same arrays, since each axis is read completely before it
// is written. A false result does not mean the outputs are untouched: axes finished before the
// failure have been replaced.
bool FindDenoisedOnset(const std::array<std::span<const float>, 3>& sources, const std::array<std::span<float>, 3>& out,
                       int count, int m, int* first, int* second) {
    if (count <= 0 || m < 1 || m >= count || (first == nullptr && second == nullptr)) return false;
    const auto c = Size(count);
    if (std::any_of(sources.begin(), sources.end(), [c](auto s) { return s.size() < c; })) return false;
    std::vector<float> scratch[3];
    std::array<std::span<float>, 3> destinations = out;
    for (int k = 0; k < 3; ++k) {
        // An output that is too short is no error: that axis goes to scratch memory, because the
        // energy below needs all three.
        if (destinations[k].size() < c) {
            scratch[k].assign(c, 0.0f);
            destinations[k] = scratch[k];
        }
    }
    {
        // The inner scope releases the transform's memory before the energy series is allocated.
        COncePacketFDWT transform;
        if (transform.Setup(kDb2, kDenoiseLevel, true, count) < 0) return false;
        for (int k = 0; k < 3; ++k) {
            // The steps depend on each other: the thresholds are taken from the coefficients of
            // the forward transform, and the inverse must see them already zeroed. Where nothing
            // survives, the rebuilt signal is zero, which is what the onset search tests for.
            if (!transform.Forward(sources[k].first(c)) || !transform.CalcThresholds(m) ||
                !transform.ZeroBelowThresholds() || !transform.Inverse(transform.Level0()))
                return false;
            const std::span<const float> kept = transform.Level0().first(c);
            // Level0 belongs to the transform, so the axis is copied out before Restart prepares
            // it for the next one.
            std::copy(kept.begin(), kept.end(), destinations[k].begin());
            if (k < 2 && !transform.Restart()) return false;
        }
    }
    // Squares cannot cancel between axes, so one surviving axis is enough to make a sample
    // nonzero. No root is taken, as only zeros and the position of the maximum matter.
    std::vector<float> energy(c);
    for (std::size_t i = 0; i < c; ++i)
        energy[i] = destinations[0][i] * destinations[0][i] + destinations[1][i] * destinations[1][i] +
                    destinations[2][i] * destinations[2][i];
    return PickEnergyOnsets(energy, first, second);
}

// The test for nonzero is exact, without a tolerance, and a NaN counts as nonzero. If the first
// onset is wanted and the whole series is zero, the function returns before looking for the
// second. An onset that is not found leaves its target unchanged.
bool PickEnergyOnsets(std::span<const float> energy, int* first, int* second) {
    bool found = false;
    if (first != nullptr) {
        const auto it = std::find_if(energy.begin(), energy.end(), [](float e) { return !(e == 0.0f); });
        if (it == energy.end()) return false;
        *first = static_cast<int>(it - energy.begin());
        found = true;
    }
    if (second != nullptr) {
        const int k = MaxIndex(energy);
        for (int i = k - 1; i >= 1; --i) {
            if (!(energy[Size(i)] == 0.0f)) {
                *second = i + 1;
                found = true;
                break;
            }
        }
    }
    return found;
}

// A trailing mean: out[i] averages the w entries before i and leaves out e[i] itself. The sum is
// divided by w even when fewer entries exist. With w = 4 and e jumping from 0 to 8 at index t, the
// output is 0 at t, 2 at t + 1 and reaches 8 at t + 4. Entries outside from to to - 1 are not
// touched.
void SmoothEigenvalues(std::span<const float> e, int from, int to, int w, std::span<float> out) {
    from = std::max(from, 0);
    to = std::min({to, static_cast<int>(e.size()), static_cast<int>(out.size())});
    for (int i = from; i < to; ++i) {
        double sum = 0;
        for (int j = std::max(i - w, 0); j < i; ++j)
            sum += e[Size(j)];
        out[Size(i)] = w > 0 ? static_cast<float>(sum / w) : 0.0f;
    }
}

// A bubble sort over the first count values. The ascending case also swaps equal neighbours, which
// does no harm because the number of passes is fixed.
void SortDoubles(std::span<double> v, int count, bool ascending) {
    count = std::min(count, static_cast<int>(v.size()));
    for (int pass = 1; pass < count; ++pass)
        for (int j = 0; j < count - pass; ++j)
            if (ascending ? !(v[Size(j + 1)] > v[Size(j)]) : v[Size(j + 1)] > v[Size(j)])
                std::swap(v[Size(j)], v[Size(j + 1)]);
}

// Smallest eigenvalue of the 3 x 3 covariance matrix of the first w samples, found as a root of
// its characteristic cubic. On failure it returns false and stores -1; value may be null.
bool CalcMinEigenvalue(std::span<const float> x, std::span<const float> y, std::span<const float> z, int w,
                       float* value) {
    const auto fail = [value] {
        if (value != nullptr) *value = -1;
        return false;
    };
    const auto count = Size(w);
    if (w <= 0 || x.size() < count || y.size() < count || z.size() < count) return fail();
    std::vector<double> axes[3];
    const std::span<const float> windows[3] = {x.first(count), y.first(count), z.first(count)};
    for (int c = 0; c < 3; ++c) {
        axes[c].assign(windows[c].begin(), windows[c].end());
        // Works on double copies, so the caller's samples stay as they are and the products keep
        // their precision. The covariances divide by w, unlike StdDev, which divides by n - 1.
        const double mean = std::accumulate(axes[c].begin(), axes[c].end(), 0.0) / w;
        for (double& v : axes[c])
            v -= mean;
    }
    const auto cov = [&](int a, int b) {
        return std::inner_product(axes[a].begin(), axes[a].end(), axes[b].begin(), 0.0) / w;
    };
    const double cxx = cov(0, 0), cyy = cov(1, 1), czz = cov(2, 2), cxy = cov(0, 1), cxz = cov(0, 2), cyz = cov(1, 2);
    // Coefficients of l^3 + a l^2 + b l + d = 0. A diagonal matrix 1, 2, 3 gives a = -6, b = 11, d
    // = -6, then q = 1/3, r = 0 and disc = 1/27.
    const double a = -(cxx + cyy + czz);
    const double b = cxx * cyy + cxx * czz + cyy * czz - cxy * cxy - cxz * cxz - cyz * cyz;
    const double d = cxz * cxz * cyy + cxy * cxy * czz + cyz * cyz * cxx - cxx * cyy * czz - 2 * cxy * cxz * cyz;
    const double q = (a * a - 3 * b) / 9;
    const double r = (2 * a * a * a - 9 * a * b + 27 * d) / 54;
    const double disc = q * q * q - r * r;
    double l[3];
    // Three distinct real roots, by the trigonometric formula. In the example theta is pi / 2 and
    // the roots come out as 1, 3, 2, in no sorted order.
    if (disc > 0 && q > 0) {
        const double theta = std::acos(r / (std::sqrt(q) * q));
        l[0] = -2 * std::sqrt(q) * std::cos(theta / 3) - a / 3;
        l[1] = -2 * std::sqrt(q) * std::cos(theta / 3 + kTwoThirdsPi) - a / 3;
        l[2] = -2 * std::sqrt(q) * std::cos(theta / 3 - kTwoThirdsPi) - a / 3;
    } else if (disc > 0) {
        l[0] = l[1] = l[2] = -a / 3;
    } else if (disc == 0) {
        // A repeated root: the diagonal 4, 1, 1 gives q = 1, r = -1 and s = -1, hence 4, 1, 1. A
        // window without motion also arrives here, with all roots 0.
        const double s = std::cbrt(r);
        l[0] = -2 * s - a / 3;
        l[1] = l[2] = s - a / 3;
    } else {
        // A symmetric matrix has only real eigenvalues, so a negative disc can come only from
        // rounding or NaN input.
        return fail();
    }
    // Written as negations so that NaN fails as well. Motion confined to a plane has a zero
    // eigenvalue and counts as a failure too.
    if (!(l[0] > 0) || !(l[1] > 0) || !(l[2] > 0)) return fail();
    // Two swaps are enough to bring the smallest root to l[2]: 1, 3, 2 becomes 3, 1, 2 and then 3,
    // 2, 1.
    if (l[0] < l[1]) std::swap(l[0], l[1]);
    if (l[2] > l[1]) std::swap(l[1], l[2]);
    SortDoubles(l, 2, false);
    if (value != nullptr) *value = static_cast<float>(l[2]);
    return true;
}

// First looks for a fall, then for the rise after it, and returns the index where that rise began,
// or 0. With zigZag = 2, start = 0, end = 10 and 1 3 5 4 3 2 3 4 5 6, the fall begins at index 3
// and is confirmed through 5; the rise begins at 6 and is confirmed through 8, so 6 is returned.
// If the series already falls at start, the first part is skipped.
int FindRiseAfterPeak(int zigZag, std::span<const float> s, int start, int end) {
    const int size = static_cast<int>(s.size());
    end = std::min(end, size);
    if (start < 0 || start + 1 >= size) return 0;
    float cur = s[Size(start + 1)], prev = cur;
    int i = start + 2;
    if (!(s[Size(start + 1)] < s[Size(start)])) {
        // The falling edge, confirmed over the next Z samples.
        for (;;) {
            if (i >= end) return 0;
            prev = cur;
            cur = s[Size(i)];
            if (!(prev > cur)) {
                ++i;
                continue;
            }
            // Only the start of an edge is bounded by end; its confirmation may read further, up
            // to the end of the series.
            const int limit = i + zigZag;
            ++i;
            while (i <= limit && i < size) {
                prev = cur;
                cur = s[Size(i)];
                if (cur > prev) break;
                ++i;
            }
            if (prev > cur) break;
            ++i;
        }
    }
    // The rising edge: the last rise that began, confirmed or not.
    int candidate = 0;
    if (i >= end) return 0;
    for (;;) {
        prev = cur;
        cur = s[Size(i)];
        if (cur > prev) {
            candidate = i;
            const int limit = i + zigZag;
            ++i;
            while (i <= limit && i < size) {
                prev = cur;
                cur = s[Size(i)];
                if (prev > cur) break;
                ++i;
            }
            // Confirmed only if the last pair compared still rises; a drop or a flat last pair
            // sends the search on, with the candidate kept.
            if (cur > prev) return candidate;
        }
        ++i;
        if (i >= end) return candidate;
    }
}

// The mirror image of FindRiseAfterPeak, walking towards lower indices: a "rise" here is a value
// larger than its right-hand neighbour. A candidate always lies above lower, though its
// confirmation may read below that, down to index 0.
int FindRiseBeforePeak(int zigZag, std::span<const float> s, int start, int lower) {
    const int size = static_cast<int>(s.size());
    // With lower at least -1, the tests i <= lower also stop the walk before a negative index is
    // read.
    lower = std::max(lower, -1);
    if (start < 1 || start >= size) return 0;
    float cur = s[Size(start - 1)], prev = cur;
    int i = start - 2;
    if (!(s[Size(start - 1)] < s[Size(start)])) {
        for (;;) {
            if (i <= lower) return 0;
            prev = cur;
            cur = s[Size(i)];
            if (!(prev > cur)) {
                --i;
                continue;
            }
            const int limit = i - zigZag;
            --i;
            while (i >= limit && i >= 0) {
                prev = cur;
                cur = s[Size(i)];
                if (cur > prev) break;
                --i;
            }
            if (prev > cur) break;
            --i;
        }
    }
    int candidate = 0;
    if (i <= lower) return 0;
    for (;;) {
        prev = cur;
        cur = s[Size(i)];
        if (cur > prev) {
            candidate = i;
            const int limit = i - zigZag;
            --i;
            while (i >= limit && i >= 0) {
                prev = cur;
                cur = s[Size(i)];
                if (prev > cur) break;
                --i;
            }
            if (cur > prev) return candidate;
        }
        --i;
        if (i <= lower) return candidate;
    }
}

// Moves one sample in the given direction and treats a run of equal values as a single point. It
// returns false if that run reaches the edge of the series, as nothing beyond it shows where the
// signal goes. The cursor may have moved even then.
bool StepOverPlateau(std::span<const float> s, int& cursor, bool forward, int* index, float* value) {
    const int count = static_cast<int>(s.size());
    if (cursor < 0 || cursor >= count) return false;
    if (forward ? cursor >= count - 1 : cursor <= 0) return false;
    cursor += forward ? 1 : -1;
    const float v = s[Size(cursor)];
    int reported = cursor;
    const int step = forward ? 1 : -1;
    int j = cursor + step;
    while (j >= 0 && j < count && s[Size(j)] == v)
        j += step;
    if (j < 0 || j >= count) return false;
    if (std::abs(j - cursor) > 1) {
        // The middle of the run stands for it: equal values at 4 to 7 give 4 + 4 / 2 = 6 going
        // forward and 7 - 4 / 2 = 5 going back.
        reported = cursor + (j - cursor) / 2;
        cursor = j;
    }
    if (index != nullptr) *index = reported;
    if (value != nullptr) *value = v;
    return true;
}

// Slides a window of three points and reports the middle one when it is strictly above (kind 1) or
// below (kind -1) both others; wanted = 0 takes either. In 1 2 4 3 5 6 from index 0, a forward
// search for -1 passes the maximum at 2 and returns index 3. The start itself is never reported,
// and found is left unchanged on failure.
bool FindZigZagExtremum(std::span<const float> s, int start, bool forward, int wanted, Extremum* found) {
    const int count = static_cast<int>(s.size());
    if (count <= 2 || start < 0 || start >= count) return false;
    float prev = s[Size(start)];
    int cursor = start;
    int ia = 0, ib = 0;
    float va = 0, vb = 0;
    if (!StepOverPlateau(s, cursor, forward, &ia, &va) || !StepOverPlateau(s, cursor, forward, &ib, &vb)) return false;
    for (;;) {
        int kind = 0;
        if (prev > va && vb > va) kind = -1;
        if (va > prev && va > vb) kind = 1;
        if (kind != 0 && (wanted == 0 || wanted == kind)) {
            if (found != nullptr) *found = {ia, va, kind};
            return true;
        }
        prev = va;
        ia = ib;
        va = vb;
        if (!StepOverPlateau(s, cursor, forward, &ib, &vb)) return false;
    }
}

// Integrates the raw signals twice, in place, to get displacement, and prepares xyz for output.
// Invalid array sizes skip the computation but not the output step, so nOut is set either way.
bool CalcDisplacement(QuakeCalcParams& p, const std::array<std::span<float>, 3>& raw,
                      const std::array<std::span<float>, 3>& work, std::span<float> amplitude, int tp, int pLength,
                      int ts, int sLength, DisplacementResult* result) {
    const int n = p.n;
    const auto count = Size(n);
    const bool ok = std::all_of(raw.begin(), raw.end(), [count](auto a) { return count > 0 && a.size() >= count; }) &&
                    std::all_of(work.begin(), work.end(), [count](auto a) { return a.size() >= count; }) &&
                    amplitude.size() >= count &&
                    std::all_of(p.xyz.begin(), p.xyz.end(), [count](auto a) { return a.size() >= count; });
    DisplacementResult out;
    if (ok) {
        // Must come before the integration: the output carries the centred server signals, and raw
        // is about to lose them.
        for (int c = 0; c < 3; ++c)
            std::copy_n(raw[c].begin(), count, p.xyz[c].begin());
        CIirFiltrBand band;
        band.SetSampleRate(&p.sampleRate);
        const float lower = p.FminForMag > 0 ? p.FminForMag : 0.0f;
        const float upper = p.FmaxForMag > 0 ? p.FmaxForMag : 0.0f;
        // If the band cannot be set up, the filter passes do nothing and the integration still
        // goes ahead.
        const bool bandReady = band.Init(lower, upper);
        // Each pass of the band starts from an empty delay line.
        const auto filter = [&](std::span<float> data) {
            if (bandReady && band.Init(lower, upper)) band.Filtration(data.data(), n);
        };
        CIirFiltrSimple integrator;
        integrator.SetSampleRate(&p.sampleRate);
        const QString unit = p.server != nullptr ? p.server->ChannelUnit(p.channelX) : QString();
        // The unit of the X channel alone chooses the scaling for all three axes, and only the
        // first integration uses it.
        const int velocityKind = unit.contains(u'g') ? array::iir::kIntegral9807 : array::iir::kIntegral1000;
        for (int c = 0; c < 3; ++c) {
            const std::span<float> d = raw[c].first(count);
            // A constant offset would turn into a ramp after one integration and a parabola after
            // two. The band runs before, between and after the integrations to hold back such slow
            // drift.
            const double mean = Mean(d);
            for (float& x : d)
                x = static_cast<float>(x - mean);
            filter(d);
            if (integrator.SetFilter(velocityKind, 0)) integrator.Filtration(d.data(), n);
            filter(d);
            if (integrator.SetFilter(array::iir::kIntegral, 0)) integrator.Filtration(d.data(), n);
            filter(d);
        }
        for (int c = 0; c < 3; ++c) {
            for (std::size_t i = 0; i < count; ++i)
                work[c][i] = raw[c][i] * raw[c][i];
            // The place of the largest vertical displacement, of either sign, from which
            // CalcMainPeriods searches on every axis.
            if (c == 2) out.reference = MaxIndex(work[c].first(count));
        }
        for (std::size_t i = 0; i < count; ++i)
            amplitude[i] = std::sqrt(work[0][i] + work[1][i] + work[2][i]);
        out.maxP = MaxOf(amplitude.first(count), tp, tp + pLength);
        out.maxS = MaxOf(amplitude.first(count), ts, ts + sLength);
        DumpAxes(p, "8_0_mm_comp.dtu", "Компоненты сигнала перемещения", raw, kAxisNames, kMillimetres, p.startDate,
                 p.startSec, n);
    }
    // The data for the pins, in every case: the block from the P onset on.
    const int from = std::clamp(tp, 0, std::max(n, 0));
    // With n = 1000 and tp = 300 there are 700 samples to deliver.
    p.nOut = std::max(n, 0) - from;
    for (int c = 0; c < 3; ++c) {
        if (from == 0 || p.xyz[c].size() < count) continue;  // from 0 the data already lie in front
        // The ranges may overlap; copying front to back is valid because the destination starts
        // before the source. Samples from nOut on keep their old contents.
        std::copy(p.xyz[c].begin() + from, p.xyz[c].begin() + static_cast<std::ptrdiff_t>(count), p.xyz[c].begin());
    }
    if (p.NeedDTU && std::all_of(p.xyz.begin(), p.xyz.end(), [count](auto a) { return a.size() >= count; })) {
        std::array<QString, 3> units;
        for (int c = 0; c < 3; ++c)
            units[c] = p.server != nullptr ? p.server->ChannelUnit(p.Channel(c)) : QString();
        DumpAxes(p, "9_SignalForArray.dtu", "Cигналы, подаваемые на ножки компонента", p.xyz, kAxisNames, units,
                 p.tpDate, p.startSec + from * p.dt, p.nOut);
    }
    if (result != nullptr) *result = out;
    if (!ok) p.maxDispP = p.maxDispS = 0;
    return ok;
}

// Measures, for each axis, the length of the strongest full swing near the displacement peak. An
// axis without enough extrema around that point keeps a period of 0.
bool CalcMainPeriods(QuakeCalcParams& p, const std::array<std::span<float>, 3>& displacement,
                     const std::array<std::span<float>, 3>& work, int reference) {
    const int n = p.n;
    const auto count = Size(n);
    // In single precision, as the settings are: 100 Hz x 0.7 s is 70 samples, not 69.99.
    const float product = p.sampleRate * p.TimeAverageForMainPeriod;
    // Converting a NaN or an out-of-range float to int is undefined, so such products become
    // length 0 and are refused below.
    const int length = std::isfinite(product) && std::fabs(product) < 1e9 ? static_cast<int>(product) : 0;
    // The negated test also refuses a NaN rate, which protects the division by sampleRate at the
    // end of the loop.
    if (!(p.sampleRate > 0) || length <= 2) return false;
    CMovingAverageFiltr smoothing;
    smoothing.SetLength(length);
    bool result = false;
    for (int c = 0; c < 3; ++c) {
        float& period = p.Period(c);
        period = 0;
        if (displacement[c].size() < count || work[c].size() < count) continue;
        result = smoothing.Filtration(displacement[c].first(count));
        if (!result) continue;
        const std::span<const float> smoothed = smoothing.Output();
        std::copy(smoothed.begin(), smoothed.end(), work[c].begin());
        const std::span<const float> w = work[c].first(count);

        Extremum b, f, centre, p1, p2, n1, n2;
        if (!FindZigZagExtremum(w, reference, false, 0, &b) || !FindZigZagExtremum(w, reference, true, 0, &f)) continue;
        // Neighbours of the same kind enclose an extremum of the opposite kind, and that one
        // becomes the centre. Otherwise the nearer one is taken: reference 50 with neighbours at
        // 46 and 58 picks 46, and a tie picks the later one.
        if (b.kind == f.kind) {
            if (!FindZigZagExtremum(w, b.index, true, -b.kind, &centre)) continue;
        } else {
            centre = (f.index - reference) > (reference - b.index) ? b : f;
        }
        // Two alternating extrema are needed on each side, giving the sequence p2, p1, centre, n1,
        // n2.
        if (!FindZigZagExtremum(w, centre.index, false, -centre.kind, &p1) ||
            !FindZigZagExtremum(w, p1.index, false, centre.kind, &p2) ||
            !FindZigZagExtremum(w, centre.index, true, -centre.kind, &n1) ||
            !FindZigZagExtremum(w, n1.index, true, centre.kind, &n2))
            continue;
        // Each sum covers two successive half swings, which is one full cycle, and the cycle with
        // the largest sum sets the period.
        const float back = std::fabs(p1.value - p2.value) + std::fabs(p1.value - centre.value);
        const float middle = std::fabs(centre.value - p1.value) + std::fabs(centre.value - n1.value);
        const float forward = std::fabs(n1.value - centre.value) + std::fabs(n1.value - n2.value);
        int samples;
        // Ties favour the forward cycle, then the middle one. For indices 10, 22, 35, 50, 61 the
        // lengths are 26 forward, 28 in the middle and 25 back; the middle one at 100 Hz gives
        // 0.28 s.
        if (forward >= back && forward >= middle)
            samples = n2.index - centre.index;
        else if (middle >= back && middle >= forward)
            samples = n1.index - p1.index;
        else
            samples = centre.index - p2.index;
        period = static_cast<float>(samples / p.sampleRate);
    }
    DumpAxes(p, "8_1_mm_filter.dtu", "Компоненты сигнала перемещения после сглаживания", work, kAxisNames, kMillimetres,
             p.startDate, p.startSec, n);
    return result;
}

// S lags P by (distance / SpeedPhaseP) * (k - 1), so delay / (k - 1) is the travel time of P. With
// k = 1.5, a delay of 10 s and a P speed of 6, that is 20 s and a distance of 120, and the origin
// lies 20 s before the P onset. k must differ from 1.
void SetEventParameters(QuakeCalcParams& p, double tpSec, double tsSec, float maxAmp) {
    const double delay = tsSec - tpSec;
    const double k = p.RatioSpeedPSpeedS;
    p.t0Date = p.tpDate - (delay / kSecondsPerDay) / (k - 1);
    p.distance = static_cast<float>(p.SpeedPhaseP * delay / (k - 1));
    // A period of 0 means none was found on Z; 1 takes its place to avoid a division by zero.
    const float period = p.periodZ != 0 ? p.periodZ : 1.0f;
    const float displacement = p.maxDispP > p.maxDispS ? p.maxDispP : p.maxDispS;
    // At a distance of 111.165 the first term vanishes, so a displacement of 0.1 with period 1
    // gives log10(100) = 2 plus Magn_B and Magn_C.
    float magnitude = std::log10(p.distance / 111.165f) * p.Magn_A + std::log10(displacement * 1000.0f / period) +
                      p.Magn_B + p.Magn_C;
    // Zero displacement makes the logarithm minus infinity, which ends up as 0 here; the result
    // always lies within 0 to 9.
    if (!(magnitude >= 0)) magnitude = 0;  // a NaN too
    if (magnitude > 9) magnitude = 9;
    p.magnitude = magnitude;
    p.bearing = 0;
    // Compares the peak of the input signal before denoising, not the displacement; a value equal
    // to the threshold is still a weak event.
    p.eventType = maxAmp > p.ThresholdAccelEvent ? kStrongEvent : kWeakEvent;
}

}  // namespace jov::detectors::quake
