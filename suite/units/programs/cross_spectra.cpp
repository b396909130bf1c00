// The narrow-band and fractional-octave cross spectrum unit programs over a pair of server channels.
#include "suite/units/programs/cross_spectra.h"

#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/fractional_octave.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <numeric>

namespace tv::units {
namespace cross {

namespace {

constexpr double kSlack = 1e-6;

// Original samples per decimated one. At 50000 Hz, k = 2 gives 100, so a step of 0.002 s.
double DecimationOf(int k) {
    return std::pow(10.0, k);
}

}  // namespace

// Turns a position into a channel id, which Read then looks up anew each time. An id of 0 stands
// for no channel and makes Read answer Broken.
void ChannelPair::Bind(int side, std::int32_t position) {
    const auto channel = server::Server::Instance().ChannelAt(position);
    ids_[side].store(channel != nullptr ? channel->Id() : 0);
}

// Delivers the samples of both channels that follow the last successful read, taken at identical
// times on the first channel's grid. next_ is the grid index of the first sample not yet handed
// out; a negative value means that a new stretch begins. Samples means both vectors are filled to
// one length, Nothing that the caller should try again later, and Broken that the pair cannot be
// read together at all.
ChannelPair::Outcome ChannelPair::Read(int decimation, double firstSeconds, std::size_t firstSamples,
                                       std::vector<float>& first, std::vector<float>& second, bool& fresh) {
    fresh = false;
    server::Server& server = server::Server::Instance();
    // Each id is loaded once, so the lookups and the comparison with readIds_ below see the same
    // values even if Bind stores a new one meanwhile.
    const std::int32_t ids[2] = {ids_[0].load(), ids_[1].load()};
    const auto a = ids[0] != 0 ? server.ChannelById(ids[0]) : nullptr;
    const auto b = ids[1] != 0 ? server.ChannelById(ids[1]) : nullptr;
    const double rate = a != nullptr ? a->Spec().rate : 0;
    // Written as !(rate > 0) so that a NaN rate fails too. The rates must be equal because one
    // step serves both channels.
    if (a == nullptr || b == nullptr || !(rate > 0) || b->Spec().rate != rate) {
        Forget();
        return Outcome::Broken;
    }
    // next_ counts in steps of the old grid, so it means nothing once the pair, the decimation or
    // the rate changes.
    if (ids[0] != readIds_[0] || ids[1] != readIds_[1] || decimation != decimation_ || rate != baseRate_) {
        Forget();
        readIds_[0] = ids[0];
        readIds_[1] = ids[1];
        decimation_ = decimation;
        baseRate_ = rate;
    }
    const double step = DecimationOf(decimation) / rate;  // seconds between samples at the decimation
    rate_ = 1 / step;
    // The fallback of 1 keeps the references positive; the octave program divides by their
    // product.
    references_[0] = a->Spec().reference > 0 ? a->Spec().reference : 1.0;
    references_[1] = b->Spec().reference > 0 ? b->Spec().reference : 1.0;

    const std::int64_t now = server.NowMs();
    // The earlier of the two newest times, since beyond it one channel has no data to pair with
    // the other's.
    const double newest = std::min(a->Time(now), b->Time(now));
    if (newest < 0) return Outcome::Nothing;
    const double start = a->StartTime();
    const auto last = static_cast<std::int64_t>(std::floor((newest - start) / step + kSlack));
    // The larger of the two demands wins: 1 s at a step of 0.0005 s is 2000 samples, but a caller
    // that also asks for 2048 gets 2048, as far as the history allows.
    const auto wanted =
        std::max(static_cast<std::int64_t>(std::ceil(firstSeconds / step)),
                 static_cast<std::int64_t>(std::min<std::size_t>(firstSamples, server::kHistoryLength)));
    if (next_ >= 0 && last - next_ + 1 > server::kHistoryLength) Forget();  // fell behind what is held
    if (next_ < 0) {
        // Tells the caller that these samples do not continue the earlier ones, so an average
        // begun before must be dropped. With last = 999 and 400 samples wanted, next_ becomes 600
        // and the stretch is 600 to 999.
        fresh = true;
        next_ = last - std::clamp<std::int64_t>(wanted, 1, server::kHistoryLength) + 1;
    }
    // A decimated history ends a little before the newest sample, and a young channel holds fewer samples than the
    // first read asks for: the read backs off its end, and its start, until both channels answer.
    for (std::int64_t end = last; end >= last - 2 && end >= next_; --end) {
        // Each retry halves the stretch by moving its start and keeping its end: from 600 with end
        // 999 it goes to 800, 900, 950 and so on.
        for (std::int64_t from = next_; from <= end; from = std::midpoint(from, end + 1)) {
            const auto count = static_cast<std::int32_t>(end - from + 1);
            first.resize(static_cast<std::size_t>(count));
            second.resize(static_cast<std::size_t>(count));
            const double time = start + static_cast<double>(end) * step;
            const std::int32_t ra = a->Read(decimation, time, count, first, now);
            // The second channel is read only if the first answered; otherwise the first's failure
            // stands for both in the tests below.
            const std::int32_t rb = ra == server::kReadOk ? b->Read(decimation, time, count, second, now) : ra;
            if (ra == server::kReadOk && rb == server::kReadOk) {
                // A single NaN would spread over every line of its segment's transform, and an
                // exponential average would never lose it again.
                for (std::vector<float>* side : {&first, &second})
                    for (float& v : *side)
                        if (!std::isfinite(v)) v = 0;
                // Counts from the end actually read, not from last, so samples skipped by backing
                // off are fetched next time.
                next_ = end + 1;
                return Outcome::Samples;
            }
            // Moving the start cannot help when it is the end that has not arrived.
            if (ra == server::kNotYet || rb == server::kNotYet) break;  // try an earlier end
            // Only a fresh stretch may give up its oldest samples. A continuing one would leave a
            // gap, and the average would join samples that were not neighbours.
            if (!fresh) {
                // What was asked for is gone already: start a new stretch at the next read.
                Forget();
                return Outcome::Nothing;
            }
            // The midpoint of end and end + 1 rounds down to end, so without this the loop would
            // repeat the last try forever.
            if (from == end) break;
        }
    }
    // Reached when no new sample has come or no attempt succeeded. next_ is kept, so the next call
    // asks again from the same place.
    return Outcome::Nothing;
}

// In exponential mode the inner spectrum averages just one segment, and Push does the weighting
// into s11_, s22_ and s12_. In linear mode the inner spectrum does the averaging itself. At least
// one average is enforced because Push divides by the number.
CrossAverage::CrossAverage(std::size_t segment, estimators::Window window, std::size_t averages, bool exponential)
    : segment_(segment),
      averages_(std::max<std::size_t>(averages, 1)),
      window_(window),
      exponential_(exponential),
      spectrum_(segment, window, exponential ? 1 : averages_),
      untilSegment_(segment),
      s11_(segment / 2 + 1, 0.0),
      s22_(segment / 2 + 1, 0.0),
      s12_(segment / 2 + 1) {}

// The samples go in up to each segment's end, so that every segment is seen as it is taken: the first after a whole
// segment, each further one half a segment later.
bool CrossAverage::Push(std::span<const float> first, std::span<const float> second) {
    const std::size_t n = std::min(first.size(), second.size());
    bool took = false;
    for (std::size_t at = 0; at < n;) {
        // With a segment of 1024, a push of 2000 samples goes in as parts of 1024, 512 and 464.
        // Two segments are taken, and untilSegment_ is left at 48 for the next push.
        const std::size_t part = std::min(untilSegment_, n - at);
        spectrum_.Push(first.subspan(at, part), second.subspan(at, part));
        at += part;
        untilSegment_ -= part;
        if (untilSegment_ != 0) break;
        untilSegment_ = segment_ / 2;
        took = true;
        ++taken_;
        if (!exponential_) continue;
        // The weights run 1, 1/2, 1/3 and then stay at 1/averages_. The start is thus a plain
        // mean, and the zeros the sums begin with leave no trace in it.
        const double w = std::max(1.0 / static_cast<double>(taken_), 1.0 / static_cast<double>(averages_));
        for (std::size_t k = 0; k < s11_.size(); ++k) {
            s11_[k] += w * (spectrum_.First()[k] - s11_[k]);
            s22_[k] += w * (spectrum_.Second()[k] - s22_[k]);
            s12_[k] += w * (spectrum_.Cross()[k] - s12_[k]);
        }
    }
    // True if at least one segment was completed; the programs post results only then.
    return took;
}

// Works on its own copy, so what is silenced here stays in the running average and can count again
// later.
PairSpectra SpectraOf(const CrossAverage& average) {
    PairSpectra s{average.First(), average.Second(), average.Cross()};
    // Float samples carry some 140 dB; what lies 120 dB below the other channel is the transform's rounding.
    constexpr double kSilent = 1e-12;
    const double p1 = std::accumulate(s.s11.begin(), s.s11.end(), 0.0);
    const double p2 = std::accumulate(s.s22.begin(), s.s22.end(), 0.0);
    const auto silence = [&](std::vector<double>& quiet) {
        std::fill(quiet.begin(), quiet.end(), 0.0);
        std::fill(s.s12.begin(), s.s12.end(), std::complex<double>());
    };
    // Powers of 1e-14 and 1 silence the first channel and the cross spectrum. Without this, two
    // rounding residues could show a high coherence.
    if (p1 <= kSilent * p2) silence(s.s11);
    if (p2 <= kSilent * p1) silence(s.s22);
    // Likewise a line of a channel that holds nothing beside the channel's whole power.
    for (std::size_t k = 0; k < s.s12.size(); ++k)
        if (s.s11[k] <= kSilent * p1 || s.s22[k] <= kSilent * p2) {
            // Each power is cleared only if it is itself negligible, but the cross line goes as
            // soon as either is.
            s.s11[k] = s.s11[k] <= kSilent * p1 ? 0.0 : s.s11[k];
            s.s22[k] = s.s22[k] <= kSilent * p2 ? 0.0 : s.s22[k];
            s.s12[k] = {};
        }
    return s;
}

// The squared cross magnitude over both powers: 2, 8 and a cross value of 4 give 16 / 16 = 1.
// Rounding above 1 is cut off, and a silenced line gives 0 instead of dividing by zero.
double CoherenceOf(double s11, double s22, std::complex<double> s12) {
    const double d = s11 * s22;
    return d > 0 ? std::min(std::norm(s12) / d, 1.0) : 0.0;
}

double PhaseDegrees(std::complex<double> s12) {
    return std::arg(s12) * 180 / std::numbers::pi;
}

// The power of two that holds at least two samples per line: 1000 lines need 2000 samples and get
// 2048. The transform then has 1025 lines, so indexing the requested ones stays in range.
std::size_t SegmentForLines(std::int32_t lines) {
    return std::bit_ceil(2 * static_cast<std::size_t>(std::clamp(lines, narrow::kMinLines, narrow::kMaxLines)));
}

}  // namespace cross

namespace {

const ProgramRegistration<CrossSpectrumProgram> narrowRegistration(QString::fromLatin1(CrossSpectrumProgram::kName));
const ProgramRegistration<CrossOctaveProgram> octaveRegistration(QString::fromLatin1(CrossOctaveProgram::kName));

// The inner clamp comes before the cast because converting a double outside int's range is
// undefined. NaN and infinity give the fallback, and fractions are cut: 2.9 becomes 2.
int Clamped(const UnitParameters& p, std::int32_t index, int fallback, int lowest, int highest) {
    const double v = p.Value(index, fallback);
    return std::isfinite(v) ? std::clamp(static_cast<int>(std::clamp(v, -1e9, 1e9)), lowest, highest) : fallback;
}

double ClampedValue(const UnitParameters& p, std::int32_t index, double fallback, double lowest, double highest) {
    const double v = p.Value(index, fallback);
    return std::isfinite(v) ? std::clamp(v, lowest, highest) : fallback;
}

// Half-overlapping segments that the averaging time holds, at least one. A linear average holds each of them
// (`held`), so their lines are kept to about a million in all: a long averaging time of fine lines would hold
// gigabytes.
std::size_t AveragesFor(double seconds, double rate, std::size_t segment, bool held) {
    constexpr std::size_t kHeldLines = std::size_t{1} << 20;
    // Ten seconds at 2048 Hz with segments of 2048 hold 2 * 10 - 1 = 19 of them.
    const auto wanted =
        static_cast<std::size_t>(std::max(1.0, std::round(2 * seconds * rate / static_cast<double>(segment) - 1)));
    // A segment of 2048 has 1025 lines, which caps a linear average at 1023 segments.
    return held ? std::min(wanted, std::max<std::size_t>(1, kHeldLines / (segment / 2 + 1))) : wanted;
}

// Writes the text aside and renames it, so a reader never sees half a file.
void WriteResult(const QString& program, const QString& path, const QString& header,
                 std::span<const std::vector<float>> columns) {
    QString text;
    QTextStream s(&text);
    s << header << "\r\n";
    // The first column sets the row count, so the others must be at least as long.
    const std::size_t rows = columns.empty() ? 0 : columns.front().size();
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            s << (c == 0 ? "" : "\t") << columns[c][i];
        s << "\r\n";
    }
    s.flush();
    WriteProgramResult(program, path, text);
}

}  // namespace

// Only records requests; Running and TakePath act on them from within Compute. A second file path
// given before the first is taken replaces it.
void CrossProgramBase::OnParameter(std::int32_t index) {
    if (index == indices_.on || index == indices_.off) {
        on_.store(index == indices_.on);
        if (index == indices_.on) restart_.store(true);
    } else if (index == indices_.first || index == indices_.second) {
        pair_.Bind(index == indices_.first ? 0 : 1, Parameters().Integer(index));
    } else if (index == indices_.restart) {
        restart_.store(true);
    } else if (index == indices_.file) {
        std::lock_guard lock(pathMutex_);
        pendingPath_ = Parameters().Text(index);
    }
}

// Drops the average and the read position while the program is off or when a restart is pending,
// so nothing from before carries over. A restart is used up by the exchange, and the same Compute
// call goes on with fresh data. While off, the short circuit leaves the restart flag untouched.
bool CrossProgramBase::Running() {
    const bool on = on_.load();
    if (!on || restart_.exchange(false)) {
        average_.reset();
        pair_.Forget();
    }
    return on;
}

// Taking the path clears it, so one request writes one file.
QString CrossProgramBase::TakePath() {
    std::lock_guard lock(pathMutex_);
    return std::exchange(pendingPath_, QString());
}

namespace nb = cross::narrow;

CrossSpectrumProgram::CrossSpectrumProgram()
    : CrossProgramBase({nb::kFirstChannel, nb::kSecondChannel, nb::kRestart, nb::kResultFile, nb::kOn, nb::kOff}) {}

void CrossSpectrumProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) {
    if (!Running()) return;
    const int range = Clamped(p, nb::kRange, 0, 0, 4);
    const double seconds = ClampedValue(p, nb::kAveraging, 1.0, 0.1, 1000.0);
    // The parameter is a segment length in samples, and half of it is the number of lines shown:
    // 2000 gives 1000 lines.
    const auto lines = static_cast<std::int32_t>(
        std::lround(ClampedValue(p, nb::kSegment, 2000, 2 * nb::kMinLines, 2 * nb::kMaxLines) / 2));
    const std::size_t n = cross::SegmentForLines(lines);
    const auto window = static_cast<estimators::Window>(Clamped(p, nb::kWindow, 1, 0, 5));
    // Codes 0 .. 4: double differentiation, differentiation, none, integration, double integration.
    const int order = 2 - Clamped(p, nb::kProcessing, 2, 0, 4);
    const bool exponential = p.Value(nb::kAveragingType, 0) != 0;

    std::vector<float> a, b;
    bool fresh = false;
    // Asking for n samples lets the first read fill a whole segment even when the averaging time
    // is shorter than one.
    const auto outcome = pair_.Read(range, seconds, n, a, b, fresh);
    if (outcome == cross::ChannelPair::Outcome::Broken) {
        average_.reset();
        return;
    }
    const double rate = pair_.Rate();
    const std::size_t averages = AveragesFor(seconds, rate, n, !exponential);
    // This must precede the test of the outcome. A new stretch is reported as fresh once, possibly
    // together with Nothing, and skipping the rebuild then would add its samples to the old
    // average.
    if (average_ == nullptr || fresh || average_->Segment() != n || average_->WindowKind() != window ||
        average_->Averages() != averages || average_->Exponential() != exponential)
        average_ = std::make_unique<cross::CrossAverage>(n, window, averages, exponential);
    if (outcome != cross::ChannelPair::Outcome::Samples || !average_->Push(a, b)) return;

    const auto count = static_cast<std::size_t>(lines);
    std::vector<float> f(count), power(count), re(count), im(count), phase(count), coherence(count), hre(count),
        him(count);
    const double binWidth = rate / static_cast<double>(n);
    const cross::PairSpectra s = cross::SpectraOf(*average_);
    for (std::size_t k = 0; k < count; ++k) {
        const double frequency = static_cast<double>(k) * binWidth;
        // Both channels are processed alike: the powers take the gain, the phase, coherence and transfer stay.
        const double gain = estimators::ProcessingPowerGain(order, frequency);
        const double s11 = s.s11[k], s22 = s.s22[k];
        const std::complex<double> s12 = s.s12[k];
        // The gain is left out because it would cancel in the quotient. A line without power in
        // the first channel gives 0.
        const std::complex<double> h = s11 > 0 ? s12 / s11 : std::complex<double>();
        f[k] = static_cast<float>(frequency);
        power[k] = static_cast<float>(gain * std::abs(s12));
        re[k] = static_cast<float>(gain * s12.real());
        im[k] = static_cast<float>(gain * s12.imag());
        phase[k] = static_cast<float>(cross::PhaseDegrees(s12));
        coherence[k] = static_cast<float>(cross::CoherenceOf(s11, s22, s12));
        hre[k] = static_cast<float>(h.real());
        him[k] = static_cast<float>(h.imag());
    }
    out.Post(UnitResult::Floats(nb::kFrequencies, f));
    out.Post(UnitResult::Floats(nb::kCrossSpectrum, power));
    // Optional blocks are off by default here. Their values are computed regardless, since the
    // result file holds all the columns.
    const auto wanted = [&](std::int32_t flag) { return p.Value(flag, 0) != 0; };
    if (wanted(nb::kRealFlag)) out.Post(UnitResult::Floats(nb::kReal, re));
    if (wanted(nb::kImaginaryFlag)) out.Post(UnitResult::Floats(nb::kImaginary, im));
    if (wanted(nb::kPhaseFlag)) out.Post(UnitResult::Floats(nb::kPhase, phase));
    if (wanted(nb::kCoherenceFlag)) out.Post(UnitResult::Floats(nb::kCoherence, coherence));
    if (wanted(nb::kTransferFlag)) {
        out.Post(UnitResult::Floats(nb::kTransferReal, hre));
        out.Post(UnitResult::Floats(nb::kTransferImaginary, him));
    }
    // Taken only once a result exists, so a requested path waits through the calls that return
    // early.
    if (const QString path = TakePath(); !path.isEmpty()) {
        const std::vector<float> columns[] = {f, power, re, im, phase, coherence, hre, him};
        WriteResult(Name(), path,
                    QStringLiteral("# frequency Hz\tcross power\treal\timaginary\tphase deg\tcoherence\tH12 real\t"
                                   "H12 imaginary"),
                    columns);
    }
}

namespace ob = cross::octave;

CrossOctaveProgram::CrossOctaveProgram()
    : CrossProgramBase({ob::kFirstChannel, ob::kSecondChannel, ob::kRestart, ob::kResultFile, ob::kOn, ob::kOff}) {}

void CrossOctaveProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) {
    if (!Running()) return;
    const double seconds = ClampedValue(p, ob::kAveraging, 1.0, 0.1, 100.0);
    static constexpr int kFractions[] = {1, 3, 12, 24};
    const int fraction = kFractions[Clamped(p, ob::kBandType, 1, 0, 3)];
    const bool decibels = p.Value(ob::kScale, 0) != 0;

    std::vector<float> a, b;
    bool fresh = false;
    // No sample count is asked for, because the segment length depends on the rate, which is known
    // only after this read.
    const auto outcome = pair_.Read(0, seconds, 0, a, b, fresh);
    if (outcome == cross::ChannelPair::Outcome::Broken) {
        average_.reset();
        return;
    }
    const double rate = pair_.Rate();
    const std::size_t n = octave::SegmentFor(rate, seconds);
    const std::size_t averages = AveragesFor(seconds, rate, n, true);
    if (average_ == nullptr || fresh || average_->Segment() != n || average_->Averages() != averages)
        average_ = std::make_unique<cross::CrossAverage>(n, estimators::Window::Hann, averages, false);
    if (outcome != cross::ChannelPair::Outcome::Samples || !average_->Push(a, b)) return;

    const double binWidth = rate / static_cast<double>(n);
    static_assert(octave::kMaxBands <= kMaxBands, "six sections of the band count fit the front-end's read area");
    const std::vector<estimators::Band> bands = octave::BandsFor(fraction, rate, binWidth);
    if (bands.empty()) return;
    const cross::PairSpectra s = cross::SpectraOf(*average_);
    const std::vector<std::complex<double>>& s12 = s.s12;
    // BandPowers gets the real and imaginary parts separately, and they are rejoined for each
    // band. Phase and coherence thus come from the band's complex value, not from values of single
    // lines.
    std::vector<double> re(s12.size()), im(s12.size());
    for (std::size_t k = 0; k < s12.size(); ++k) {
        re[k] = s12[k].real();
        im[k] = s12[k].imag();
    }
    const std::vector<double> p11 = estimators::BandPowers(s.s11, binWidth, bands);
    const std::vector<double> p22 = estimators::BandPowers(s.s22, binWidth, bands);
    const std::vector<double> bandRe = estimators::BandPowers(re, binWidth, bands);
    const std::vector<double> bandIm = estimators::BandPowers(im, binWidth, bands);

    const std::size_t m = bands.size();
    // The cross spectrum carries the units of both channels, so its decibel reference is the
    // product of both.
    const double reference = pair_.Reference(0) * pair_.Reference(1);
    const auto wanted = [&](std::int32_t flag) { return p.Value(flag, 1) != 0; };
    // Sections of m values each: band, spectrum, real, imaginary, phase, coherence. With 10 bands,
    // the phase of band 3 is at 43. An unwanted section stays zero but keeps its place, so the
    // offsets never shift.
    std::vector<float> block(static_cast<std::size_t>(ob::kSections) * m, 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        const std::complex<double> c(bandRe[i], bandIm[i]);
        const double magnitude = std::abs(c);
        block[i] = static_cast<float>(bands[i].nominal);
        // The factor is 10 because the magnitude is already a power: 0.001 against a reference of
        // 1 gives -30 dB. The floor of -200 also stands in for the logarithm of zero.
        block[m + i] = static_cast<float>(!decibels       ? magnitude
                                          : magnitude > 0 ? std::max(10 * std::log10(magnitude / reference), -200.0)
                                                          : -200.0);
        if (wanted(ob::kRealFlag)) block[2 * m + i] = static_cast<float>(c.real());
        if (wanted(ob::kImaginaryFlag)) block[3 * m + i] = static_cast<float>(c.imag());
        if (wanted(ob::kPhaseFlag)) block[4 * m + i] = static_cast<float>(cross::PhaseDegrees(c));
        if (wanted(ob::kCoherenceFlag)) block[5 * m + i] = static_cast<float>(cross::CoherenceOf(p11[i], p22[i], c));
    }
    // The columns are cut from the block, so a section that was switched off is written as zeros.
    if (const QString path = TakePath(); !path.isEmpty()) {
        std::vector<std::vector<float>> columns;
        for (std::size_t s = 0; s < static_cast<std::size_t>(ob::kSections); ++s)
            columns.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(s * m),
                                 block.begin() + static_cast<std::ptrdiff_t>((s + 1) * m));
        WriteResult(Name(), path, QStringLiteral("# band Hz\tcross spectrum\treal\timaginary\tphase deg\tcoherence"),
                    columns);
    }
    out.Post(UnitResult::Floats(0, block));
}

}  // namespace tv::units
