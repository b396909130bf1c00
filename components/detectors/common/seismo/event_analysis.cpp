// One event window analysed from its filtered and raw signals.
#include "components/detectors/common/seismo/event_analysis.h"

#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/iir_designs.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/event_measures.h"
#include "components/detectors/common/seismo/false_checks.h"
#include "components/detectors/common/seismo/signal_arrays.h"
#include "platform/files/debug_output.h"
#include "platform/files/text_files.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace jov::detectors::seismo {

namespace {

// Largest absolute value, found from the two extremes: samples from -5 to 3 give 5. An empty
// signal gives 0, since its extremes could not be dereferenced.
float PeakMagnitude(std::span<const float> s) {
    if (s.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    return std::max(std::abs(*lo), std::abs(*hi));
}

// The result only refers to the vectors' samples, so it must not be used after one of them is
// resized or destroyed.
Axes View(const std::array<std::vector<float>, 3>& a) {
    return {a[0], a[1], a[2]};
}

// What "Param.txt" reports beyond the result; 0 for the steps that did not run.
struct ParamValues {
    double tp = 0, tpEnd = 0, tsStart = 0, ts = 0, tsMaxPolar = 0;
    int sizeEvent = 0, numZero = 0;
    float zeroPercent = 0, background = 0, maxPolar = 0;
};

// The diagnostic files of one analysis, into its dump folder.
class Dumps {
public:
    // Holds a reference, so the input must outlive this object. Params therefore reads the input
    // as it stands when called, after the analysis has changed its signals.
    explicit Dumps(const AnalysisInput& in) : in_(in) {}
    bool On() const { return !in_.dumpFolder.isEmpty(); }

    void Axes3(const char* file, const QString& title, const std::array<std::vector<float>, 3>& s) const {
        if (!On() || s[0].size() != s[1].size() || s[0].size() != s[2].size()) return;
        // The dump carries pointers into the caller's arrays, not copies, which is enough because
        // it is written before this method returns.
        SignalDump dump = Base(title, static_cast<std::uint32_t>(s[0].size()));
        dump.x = s[0].data();
        dump.y = s[1].data();
        dump.z = s[2].data();
        dump.columns = 3;
        for (std::size_t k = 0; k < 3; ++k) {
            dump.names[k] = in_.names[k];
            dump.units[k] = in_.units[k];
        }
        Write(file, dump);
    }
    void Axes3(const char* file, const QString& title, const std::array<std::vector<float>, 4>& s) const {
        Axes3(file, title, std::array<std::vector<float>, 3>{s[0], s[1], s[2]});
    }
    // Motion in mm, named by its axes.
    void Motion(const char* file, const QString& title, const std::array<std::vector<float>, 4>& s) const {
        if (!On()) return;
        SignalDump dump = Base(title, static_cast<std::uint32_t>(s[0].size()));
        dump.x = s[0].data();
        dump.y = s[1].data();
        dump.z = s[2].data();
        dump.columns = 3;
        const char* names[] = {"X", "Y", "Z"};
        for (std::size_t k = 0; k < 3; ++k) {
            dump.names[k] = QString::fromLatin1(names[k]);
            dump.units[k] = QStringLiteral("mm");
        }
        Write(file, dump);
    }
    void One(const char* file, const QString& title, const float* x, std::uint32_t n, const QString& name,
             const QString& unit) const {
        if (!On() || x == nullptr) return;
        SignalDump dump = Base(title, n);
        dump.x = x;
        dump.names[0] = name;
        dump.units[0] = unit;
        Write(file, dump);
    }

    // Called after every analysis, refused ones included, so it has to cope with values that were
    // never set and with a sample rate that is not positive.
    void Params(const AnalysisResult& out, const ParamValues& p, double f) const {
        if (!On()) return;
        const double step = f > 0 ? 1 / f : 1;
        const auto date = [step](double d) { return FormatDateTime(d, step).toUtf8(); };
        const QByteArray x = (in_.names[0] + QStringLiteral("YZ")).toUtf8();
        // The arguments must follow the order and types of the format exactly. The byte arrays
        // made by date() are temporaries that live until the end of this statement, so their
        // pointers are valid for the call but could not be kept in variables.
        const QString text = QString::asprintf(
            "%s\nsize = %d\nPreHistory = %d\nt0    = %.2f\ntp    = %.2f, %s\ntp_End = %.2f\n(tp_End - tp) = %.2f\n\n"
            "ts_Start = %.2f\nts = %.2f, %s\nts_MaxPolar = %.2f\n(ts-tp) = %.2f\n\nsizeEvent = %d\n"
            "numZero = %d, %f \n\nminSignalPolar = %g\nmaxSignalPolar = %g\nmaxAmplAccel = %g м/с^2\n"
            "maxAmplMotion = %g мм\n\nTx_sec=\"%.2f\" Ty_sec=\"%.2f\" Tz_sec=\"%.2f\"\n\nТип события = %d\n",
            x.constData(), static_cast<int>(in_.filtered[0].size()), in_.preHistorySamples, in_.startTime, p.tp,
            date(out.tpDate).constData(), p.tpEnd, p.tpEnd - p.tp, p.tsStart, p.ts, date(out.tsDate).constData(),
            p.tsMaxPolar, p.ts - p.tp, p.sizeEvent, p.numZero, double(p.zeroPercent), double(p.background),
            double(p.maxPolar), double(out.maxAccel), double(out.maxMotion), double(out.mainPeriod[0]),
            double(out.mainPeriod[1]), double(out.mainPeriod[2]), out.eventType);
        // A dump is for setting up a station: one that cannot be written is passed over, silently, as the analysis
        // does with every dump it cannot open (unlike the earthquake engine's dumps, which are told).
        (void)tv::WriteTextFile(in_.dumpFolder + QStringLiteral("Param.txt"), text, tv::TextEncoding::Utf8WithBom,
                                tv::LineEnds::CrLf);
    }

private:
    SignalDump Base(const QString& title, std::uint32_t n) const {
        SignalDump dump;
        dump.title = title;
        dump.startDate = in_.startDate;
        dump.t0 = in_.startTime;
        dump.count = n;
        dump.sampleRate = in_.sampleRate;
        return dump;
    }
    void Write(const char* file, const SignalDump& dump) const {
        // Passed over silently too, as Param.txt is.
        (void)WriteSignalDump(in_.dumpFolder + QString::fromLatin1(file), dump);
    }

    const AnalysisInput& in_;
};

}  // namespace

// The steps for each axis are: remove the mean, band-pass, integrate to velocity, band-pass,
// integrate to displacement, band-pass. When a filter fails on a later axis, the arrays and peaks
// of the axes already finished keep their values, while the amplitude stays at 0 and maxMotion is
// not written.
bool ComputeMotion(const std::array<std::span<const float>, 3>& raw, double rate, float low, float high, bool unitIsG,
                   std::array<std::vector<float>, 4>* motion, std::array<float, 3>* peak, float* maxMotion) {
    const std::size_t n = raw[0].size();
    if (motion == nullptr || peak == nullptr || maxMotion == nullptr || n == 0 || raw[1].size() != n ||
        raw[2].size() != n)
        return false;
    for (auto& m : *motion)
        m.assign(n, 0.0f);
    CIirFiltrBandDouble band;
    CIirFiltrSimpleDouble integrator;
    if (!band.SetSampleRate(&rate) || !band.Init(low, high) || !integrator.SetSampleRate(&rate)) return false;
    // The same band filter serves every pass of every axis, so its two halves are reset before
    // each one; otherwise the end of one signal would leak into the start of the next.
    const auto restart = [&band] { return band.HighPass()->Reset() && band.LowPass()->Reset(); };
    std::vector<double> work(n);
    std::array<std::vector<float>, 3> squares;
    bool all = true;
    for (std::size_t k = 0; k < 3 && all; ++k) {
        // A constant offset would grow without bound when integrated twice: 0.01 m/s² over 10 s
        // becomes 0.1 m/s, then 0.5 m of false displacement. The sum and the work buffer are in
        // double to keep rounding errors small.
        const double mean = std::accumulate(raw[k].begin(), raw[k].end(), 0.0) / double(n);
        for (std::size_t i = 0; i < n; ++i)
            work[i] = raw[k][i] - mean;
        const int count = static_cast<int>(n);
        // The chain stops at the first step that fails. The band-pass after each integration takes
        // out the slow drift that integrating builds up. The first integration picks its filter by
        // the input's unit; the second no longer depends on it.
        all = restart() && band.Filtration(work.data(), count) && integrator.SetFilter(unitIsG ? 5 : 6, 0) &&
              integrator.Filtration(work.data(), count) && restart() && band.Filtration(work.data(), count) &&
              integrator.SetFilter(4, 0) && integrator.Filtration(work.data(), count) && restart() &&
              band.Filtration(work.data(), count);
        if (!all) break;
        auto& m = (*motion)[k];
        std::transform(work.begin(), work.end(), m.begin(), [](double v) { return static_cast<float>(v); });
        (*peak)[k] = PeakMagnitude(m);
    }
    if (!all) return false;
    auto& amplitude = (*motion)[3];
    // Length of the displacement vector at each sample: 3, 4 and 12 mm give 13 mm. Its maximum can
    // exceed every single-axis peak, and is lower than their combination when the axes peak at
    // different times.
    for (std::size_t i = 0; i < n; ++i)
        amplitude[i] = std::sqrt((*motion)[0][i] * (*motion)[0][i] + (*motion)[1][i] * (*motion)[1][i] +
                                 (*motion)[2][i] * (*motion)[2][i]);
    *maxMotion = *std::max_element(amplitude.begin(), amplitude.end());
    return true;
}

namespace {

// Before each stage eventType is set to the verdict that an early return from that stage should
// carry, so the order of these assignments matters as much as the tests. The signals in
// `in.filtered` are changed on the way, so whatever needs them as received must come before the
// first FindWaveEntry.
AnalysisResult Analyse(AnalysisInput& in, ParamValues& pv, const Dumps& dumps) {
    AnalysisResult out;  // step 1: every output cleared, peaks included
    const AnalysisSettings& s = in.settings;
    const double f = in.sampleRate;
    const double t0 = in.startTime;
    const std::size_t n = in.filtered[0].size();
    const int count = static_cast<int>(n);
    // The zigzag averaging time in whole samples, rounded down: 1 s at 200 samples per second
    // gives 200.
    const int w = static_cast<int>(std::floor(s.timeAverZigZag * f));

    out.eventType = kEventError;
    if (n == 0 || in.filtered[1].size() != n || in.filtered[2].size() != n || !(f > 0)) return out;
    std::array<std::vector<float>, 3> raw;
    bool rawRead = static_cast<bool>(in.readRaw);
    for (int k = 0; k < 3; ++k) {
        raw[std::size_t(k)].assign(n, 0.0f);
        // After the first axis that cannot be read, the remaining ones are not requested. The
        // failure is acted on only further down, so that a window that is too short is reported as
        // kSmallTime even when its raw samples are missing.
        rawRead = rawRead && in.readRaw(k, raw[std::size_t(k)]);
    }
    dumps.Axes3("0_Ostrel.dtu", QStringLiteral("Исходные сигналы с сервера"), raw);
    dumps.Axes3("1_Filtr.dtu", QStringLiteral("Исходные отфильтрованные сигналы"), in.filtered);

    out.eventType = kSmallTime;
    // The duration is measured in pre-histories, not seconds: with 1000 samples of pre-history and
    // a minimum of 2, a window of 3000 samples gives 3 - 1 = 2 and is refused, and 3001 samples
    // pass. A pre-history of zero or less is refused first, which also avoids the division.
    if (in.preHistorySamples <= 0 ||
        static_cast<float>(n) / static_cast<float>(in.preHistorySamples) - 1 <= s.minDurationEvent)
        return out;
    out.eventType = kEventError;
    if (!rawRead) return out;

    std::vector<float> amplitude(n);
    if (!VectorAmplitude(View(in.filtered), amplitude, count)) return out;
    // The acceleration peaks are taken here, before the denoising below rewrites the signals, and
    // are part of the result even when the event is later judged false.
    for (std::size_t k = 0; k < 3; ++k)
        out.peakAccel[k] = PeakMagnitude(in.filtered[k]);
    out.maxAccel = *std::max_element(amplitude.begin(), amplitude.end());
    dumps.One("2_FiltrAmpl.dtu", QStringLiteral("Амплитуда отфильтрованнго сигнала"), amplitude.data(),
              std::uint32_t(n), QStringLiteral("Амплитуда"), in.units[0]);

    // The false-event checks.
    out.eventType = kFalseEvent;
    // With no checks in the list there is no verdict, and the event is returned as kFalseEvent.
    bool verdict = !in.checks.empty();
    for (const auto& [check, enabled] : in.checks) {
        if (check == nullptr || !enabled || check->Prepare() != kDone) continue;
        // Each check chooses its own input, the raw samples or the band-filtered ones, and both
        // have n samples per axis.
        const auto& use = check->useRawSignals ? raw : in.filtered;
        const std::int32_t status =
            check->Calculate(use[0].data(), use[1].data(), use[2].data(), static_cast<std::uint32_t>(n));
        check->StampResults(in.endDate);
        verdict = status == kDone;
        // Only a check that finished and found a false event adds its weight. Two checks of weight
        // 0.5 reach the limit of 1 together, where either alone would let the event through.
        if (status == kDone && check->Result() != 0) out.falseWeight += check->weight;
        if (status == kDone && in.debug)
            tv::DebugOutput(QString::asprintf("ULMAR sens %u: Algr = %s, value = %f, event = %d", in.sensorId,
                                              check->Name().c_str(), double(check->Value()),
                                              check->Result() != 0 ? 1 : 0));
    }
    // Only an enabled last entry of the right type is used. Otherwise this stays null, and the
    // background step and the S entry are left out, while the P entry, the displacement and the
    // periods are still computed.
    auto* polarization = in.checks.empty() || !in.checks.back().enabled
                             ? nullptr
                             : dynamic_cast<CFalseEventPolarization*>(in.checks.back().check);
    if (polarization != nullptr)
        dumps.One("3_Polar0.dtu", QStringLiteral("Исходный сигнал поляризации"), polarization->AxisMax().Data(),
                  std::min<std::uint32_t>(polarization->AxisMax().Size(), std::uint32_t(n)), QStringLiteral("AxisMax"),
                  QStringLiteral("m/c2"));
    if (!verdict || out.falseWeight >= 1.0f) return out;

    // The P entry in the denoised signals.
    int i = 0;
    // Input and output are the same arrays: from here on the filtered signals are the denoised
    // ones.
    const AxesOut inPlace{in.filtered[0], in.filtered[1], in.filtered[2]};
    out.eventType = kEventError;
    if (!FindWaveEntry(View(in.filtered), inPlace, count, in.preHistorySamples, static_cast<int>(s.typeFdwt),
                       static_cast<int>(s.levelFdwt), &i) ||
        i >= count)
        return out;
    // Uses the maximum measured before denoising, so the strength does not depend on how much the
    // wavelet step removed. A peak equal to the threshold counts as strong.
    out.eventType = out.maxAccel >= s.accelThreshold ? kStrongEvent : kMinorEvent;

    // Past the background level of the polarization signal. An entry at the window's first sample has no background
    // before it to measure, and stays where it is.
    const SmartArray* polar = polarization != nullptr ? &polarization->AxisMax() : nullptr;
    // The polarization samples are indexed by the window's own positions, so the step runs only
    // when both have the same length.
    if (polar != nullptr && polar->Size() == n && i > 0) {
        const float m = *std::max_element(polar->Data(), polar->Data() + i);
        pv.background = m;
        if (m > 0) {
            float sd = 0;
            // The deviation divides by i - 1, so a single background sample leaves it at 0. For
            // background samples 1, 2 and 3 the maximum is 3, the mean 2 and the deviation 1,
            // which puts the threshold at 3 + 2 * 1 = 5.
            if (i >= 2) {
                const double mean = std::accumulate(polar->Data(), polar->Data() + i, 0.0) / i;
                double sum = 0;
                for (int k = 0; k < i; ++k)
                    sum += ((*polar)[std::uint32_t(k)] - mean) * ((*polar)[std::uint32_t(k)] - mean);
                sd = static_cast<float>(std::sqrt(sum / (i - 1)));
            }
            const float thr = m + 2 * sd;
            pv.background = thr;
            // Moves the P entry forward to the first sample above the threshold and blanks what it
            // passes. If no sample exceeds it, i reaches count, the event size becomes 0 and the
            // zero test below fails.
            while (i < count && (*polar)[std::uint32_t(i)] <= thr) {
                for (auto& a : in.filtered)
                    a[std::size_t(i)] = 0;
                amplitude[std::size_t(i)] = 0;
                ++i;
            }
        }
    }
    const int sizeEvent = count - i;
    const double tp = i / f + t0;
    (void)VectorAmplitude(View(in.filtered), amplitude, count);
    dumps.Axes3("7_P_S.dtu", QStringLiteral("Cигналы без фоновых шумов"), in.filtered);
    // Counts samples whose amplitude is exactly 0, starting at the P entry, so the blanked
    // background before it does not add to the share. The amplitude has just been recomputed from
    // the denoised signals.
    const int numZero = static_cast<int>(std::count(amplitude.begin() + i, amplitude.end(), 0.0f));
    const float zeroPercent = sizeEvent > 0 ? static_cast<float>(numZero) * 100.0f / sizeEvent : 0.0f;
    // Passing needs some zero samples but a share below the limit. With a limit of 17, 100 zeros
    // in 1000 samples (10 %) pass, 200 (20 %) fail, and none at all fails too.
    const bool zeroTest = s.numZeroMax > zeroPercent && sizeEvent > 0 && numZero > 0;
    out.numZeroPercent = zeroPercent;
    out.detectorResult = zeroTest ? 0 : 1;
    // Scales the share so that the limit itself maps to the acceleration threshold: 8.5 % with a
    // limit of 17 and a threshold of 0.03 gives 0.015.
    out.detectorValue = s.numZeroMax > 0 ? s.accelThreshold * zeroPercent / s.numZeroMax : 0.0f;
    if (!zeroTest) out.eventType = kFalseEventPolar;
    pv.tp = tp;
    pv.sizeEvent = sizeEvent;
    pv.numZero = numZero;
    pv.zeroPercent = zeroPercent;
    if (in.debug)
        tv::DebugOutput(
            QString::asprintf("ULMAR sens %u: FunctionSecond, zeroResultPercent = %.2f, numZero = %d, sizeEvent = %d",
                              in.sensorId, double(zeroPercent), numZero, sizeEvent));

    // A displacement that cannot be computed leaves its axes at 0; the periods and the S entry follow all the same.
    std::array<std::vector<float>, 4> motion;
    // Sized beforehand so that the search for the maximum below has samples to work on even if the
    // computation fails.
    for (auto& m : motion)
        m.assign(n, 0.0f);
    (void)ComputeMotion({raw[0], raw[1], raw[2]}, f, s.magnF1, s.magnF2, in.unitIsG, &motion, &out.peakMotion,
                        &out.maxMotion);
    out.tpTime = tp;
    // OLE dates count days, so the offset in seconds is divided by 86400: 43.2 s after the start
    // adds 0.0005.
    out.tpDate = (tp - t0) / 86400 + in.startDate;
    // An event that failed the zero test still returns its displacement peaks and P time, but no
    // periods and no S entry.
    if (!zeroTest) return out;
    dumps.Motion("5_Motion.dtu", QStringLiteral("Сигнал перемещения"), motion);
    dumps.One("6_MotionAmpl.dtu", QStringLiteral("Амплитуда перемещения"), motion[3].data(), std::uint32_t(n),
              QStringLiteral("Амплитуда"), QStringLiteral("mm"));
    // The sample of the largest displacement, handed to ComputeMainPeriods as its position in the
    // window; it is 0 when the displacement is all zeros.
    const int j = static_cast<int>(std::max_element(motion[3].begin(), motion[3].end()) - motion[3].begin());
    (void)ComputeMainPeriods({motion[0], motion[1], motion[2]}, j, f, s.timeAverTxyz, &out.mainPeriod);

    // The S entry, from the polarization signal.
    if (polarization == nullptr || polar->Size() != n || i >= count) return out;
    // The peak is searched only from the P entry onwards, and before SmoothEnvelope runs. `polar`
    // refers to the check's own buffer, so the steps after that call read it as the smoothing left
    // it.
    const int jMax =
        i + static_cast<int>(std::max_element(polar->Data() + i, polar->Data() + count) - (polar->Data() + i));
    pv.maxPolar = (*polar)[std::uint32_t(jMax)];
    pv.tsMaxPolar = jMax / f + t0;
    polarization->SmoothEnvelope();
    dumps.One("4_Polar1.dtu", QStringLiteral("Усреднённый сигнал поляризации"), polar->Data(), std::uint32_t(n),
              QStringLiteral("AxisMax"), QStringLiteral("m/c2"));
    const std::span<const float> p(polar->Data(), n);
    // Searches from the P entry towards the peak; the second search below goes from the peak back.
    // Both troughs must lie strictly between the two, or the result is returned without an S entry
    // and with dTps at -1.
    const int a = FindZigZagTrough(p, i, jMax, w);
    pv.tpEnd = a / f + t0;
    if (!(i < a && a < jMax)) return out;
    const int b = FindZigZagTrough(p, jMax, i, w);
    if (!(i < b && b < jMax)) return out;
    pv.tsStart = std::max(a, b) / f + t0;
    // The S search sees only the samples from the P entry on, so positions in the tail are smaller
    // by i than those in the window. The trough becomes a - i, the tail's pre-history, and i is
    // added back to the entry that is found.
    const std::size_t from = std::size_t(i);
    const Axes tail{std::span<const float>(in.filtered[0]).subspan(from),
                    std::span<const float>(in.filtered[1]).subspan(from),
                    std::span<const float>(in.filtered[2]).subspan(from)};
    const AxesOut tailOut{std::span<float>(in.filtered[0]).subspan(from),
                          std::span<float>(in.filtered[1]).subspan(from),
                          std::span<float>(in.filtered[2]).subspan(from)};
    int sEntry = 0;
    if (!FindWaveEntry(tail, tailOut, count - i, a - i, static_cast<int>(s.typeFdwt), static_cast<int>(s.levelFdwt),
                       &sEntry))
        return out;
    const double ts = (sEntry + i) / f + t0;
    pv.ts = ts;
    dumps.Axes3("8_S.dtu", QStringLiteral("Cигналы без Р-фазы"), in.filtered);
    // The interval is accepted only when the S entry lies after P and before the polarization
    // peak; otherwise it stays -1, though the S time is still returned. With i = 500, sEntry = 300
    // and 100 samples per second, S is 8 s into the window and dTps is 3 s.
    if (i < sEntry + i && sEntry + i < jMax) out.dTps = sEntry / f;
    out.tsTime = ts;
    out.tsDate = (ts - t0) / 86400 + in.startDate;
    return out;
}

}  // namespace

AnalysisResult AnalyseEvent(AnalysisInput& in) {
    if (in.debug) tv::DebugOutput(QString::asprintf("ULMAR sens %u: FunctionSecond", in.sensorId));
    ParamValues values;
    const Dumps dumps(in);
    // Every early return of Analyse ends up here, so the parameter file is written for refused
    // windows as well, with zeros for the steps not reached.
    const AnalysisResult out = Analyse(in, values, dumps);
    dumps.Params(out, values, in.sampleRate);
    return out;
}

}  // namespace jov::detectors::seismo
