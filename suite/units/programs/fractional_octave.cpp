// The fractional-octave unit program: its band series, its parameters, and each block computed from the band filter
// bank.
#include "suite/units/programs/fractional_octave.h"

#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/result_file.h"

#include <QTextStream>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tv::units {
namespace octave {

std::vector<estimators::Band> BandsFor(int fraction, double rate, double binWidth) {
    // The top band is the one whose lower edge lies below half the rate: it holds what lies between the two, so
    // that the bands share out the whole spectrum.
    const double halfBand = std::pow(10.0, 0.3 / (2 * fraction));
    return estimators::FractionalOctaveBands(fraction, binWidth, rate / 2 * halfBand * (1 - 1e-9), kMaxBands);
}

std::vector<estimators::Band> FilterBandsFor(int fraction, double rate) {
    // A band is kNarrowestBand wide where its centre is that width over (G^(1/2b) - G^(-1/2b)).
    const double g = std::pow(10.0, 0.3 / (2 * fraction));
    std::vector<estimators::Band> bands =
        estimators::FractionalOctaveBands(fraction, kNarrowestBand / (g - 1 / g), rate / 2 / g, kMaxBands + 2);
    std::erase_if(bands, [&](const estimators::Band& b) { return !(b.upper < rate / 2); });
    if (bands.size() > kMaxBands) bands.erase(bands.begin(), bands.end() - kMaxBands);
    return bands;
}

std::size_t SegmentFor(double rate, double averagingSeconds) {
    const double most = rate * std::min(averagingSeconds, 0.5);
    const auto n = most >= 1 ? std::bit_floor(static_cast<std::size_t>(most)) : std::size_t{1};
    return std::clamp<std::size_t>(n, 256, 65536);
}

float Shown(double power, const Settings& settings) {
    const double level = std::sqrt(std::max(power, 0.0)) * (settings.peak ? std::sqrt(2.0) : 1.0);
    if (!settings.decibels) return static_cast<float>(level);
    const double reference = settings.reference > 0 ? settings.reference : 1.0;
    return static_cast<float>(std::max(20 * std::log10(level / reference), -200.0));
}

}  // namespace octave

using namespace octave;

namespace {

const ProgramRegistration<FractionalOctaveProgram> registration(QString::fromLatin1(FractionalOctaveProgram::kName));

int FractionOf(double code) {
    switch (static_cast<int>(code)) {
        case 0:
            return 1;
        case 1:
            return 3;
        case 2:
            return 12;
        default:
            return 24;
    }
}

octave::Settings SettingsOf(const UnitParameters& p, double reference) {
    octave::Settings s;
    s.averagingSeconds = std::clamp(p.Value(octave::kAveraging, 1.0), 0.1, 100.0);
    s.fraction = FractionOf(p.Value(octave::kBandType, 1));
    s.peak = p.Value(octave::kLevelType, 0) != 0;
    s.decibels = p.Value(octave::kScale, 1) != 0;
    s.reference = reference;
    // Codes 0 .. 4: double differentiation, differentiation, none, integration, double integration.
    s.processing = 2 - std::clamp(p.Integer(octave::kProcessing, 2), 0, 4);
    const int correction = p.Integer(octave::kCorrection, 0);
    s.weighting = correction >= 1 && correction <= 4 ? static_cast<estimators::Weighting>(correction)
                                                     : estimators::Weighting::None;
    return s;
}

// The level for 0 dB of the channel with that id, 1 when it is gone.
double ReferenceOf(std::int32_t id) {
    const auto channel = id != 0 ? server::Server::Instance().ChannelById(id) : nullptr;
    return channel != nullptr ? channel->Spec().reference : 1.0;
}

}  // namespace

void FractionalOctaveProgram::OnParameter(std::int32_t index) {
    if (index == kOn || index == kOff) {
        on_.store(index == kOn);
        // Switched on again, the spectrum starts from the newest samples.
        if (index == kOn) restartStatistics_.store(true);
    } else if (index == kChannel) {
        const auto channel = server::Server::Instance().ChannelAt(Parameters().Integer(kChannel));
        boundId_.store(channel != nullptr ? channel->Id() : 0);
    } else if (index == kRestartStatistics) {
        restartStatistics_.store(true);
    } else if (index == kResultFile) {
        std::lock_guard lock(pathMutex_);
        pendingPath_ = Parameters().Text(kResultFile);
    }
}

void FractionalOctaveProgram::Restart() {
    bank_.reset();
    lastTime_ = lastBlock_ = -1;
    statistics_ = {};
}

// Passes the samples that arrived since the last look, at most the averaging time of them, through the bank; false
// when the channel gave none.
bool FractionalOctaveProgram::ReadNew(const UnitParameters& p, int fraction) {
    server::Server& server = server::Server::Instance();
    const std::int32_t id = boundId_.load();
    const std::shared_ptr<server::Channel> channel = id != 0 ? server.ChannelById(id) : nullptr;
    if (channel == nullptr) {
        // A vanished channel sends nothing, and its old spectrum is not shown again.
        channelId_ = 0;
        Restart();
        return false;
    }
    const double rate = channel->Spec().rate;
    const double averaging = std::clamp(p.Value(kAveraging, 1.0), 0.1, 100.0);
    if (channel->Id() != channelId_ || rate != rate_ || fraction != fraction_ || bank_ == nullptr ||
        bank_->AveragingSeconds() != averaging) {
        // Other bands or another signal: the statistics belong to what was before.
        Restart();
        channelId_ = channel->Id();
        rate_ = rate;
        fraction_ = fraction;
        bank_ = std::make_unique<estimators::BandFilterBank>(octave::FilterBandsFor(fraction, rate), rate, averaging);
    }
    const std::int64_t now = server.NowMs();
    const double t = channel->Time(now);
    if (t < 0 || (lastTime_ >= 0 && t <= lastTime_)) return false;
    const double since = lastTime_ >= 0 ? t - lastTime_ : averaging;
    auto n = static_cast<std::int64_t>(std::floor(since * rate + 0.5));
    n = std::clamp<std::int64_t>(
        n, 1, std::min<std::int64_t>(server::kHistoryLength, static_cast<std::int64_t>(averaging * rate) + 1));
    std::vector<float> samples;
    // A young channel holds fewer samples than asked for: halve until the read fits.
    for (; n >= 1; n /= 2) {
        samples.resize(static_cast<std::size_t>(n));
        if (channel->Read(0, t, static_cast<std::int32_t>(n), samples, now) == server::kReadOk) break;
    }
    if (n < 1) return false;
    for (float& v : samples)
        if (!std::isfinite(v)) v = 0;
    bank_->Push(samples);
    lastTime_ = t;
    return true;
}

void FractionalOctaveProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token) {
    if (!on_.load()) {
        Restart();
        return;
    }
    if (restartStatistics_.exchange(false)) Restart();
    const octave::Settings s = SettingsOf(p, ReferenceOf(boundId_.load()));
    if (!ReadNew(p, s.fraction) || bank_->Empty() || bank_->Bands().empty()) return;
    const double every = std::clamp(p.Value(kCalcTime, 100.0), 5.0, 100000.0) / 1000;
    if (lastBlock_ >= 0 && lastTime_ - lastBlock_ < every - 1e-9) return;
    lastBlock_ = lastTime_;

    const std::vector<estimators::Band>& bands = bank_->Bands();
    // Processing and correction weight each band at its exact centre, where a tone reads true.
    std::vector<double> plain = bank_->Powers();
    if (s.processing != 0)
        for (std::size_t i = 0; i < bands.size(); ++i)
            plain[i] *= estimators::ProcessingPowerGain(s.processing, bands[i].centre);
    std::vector<double> weighted = plain;
    for (std::size_t i = 0; i < bands.size(); ++i)
        weighted[i] *= estimators::WeightingPowerGain(s.weighting, bands[i].centre);

    const std::size_t m = bands.size();
    Statistics& st = statistics_;
    if (st.count == 0) {
        st.max.assign(m, 0.0);
        st.min.assign(m, std::numeric_limits<double>::infinity());
        st.sum.assign(m, 0.0);
    }
    ++st.count;
    for (std::size_t i = 0; i < m; ++i) {
        st.max[i] = std::max(st.max[i], weighted[i]);
        st.min[i] = std::min(st.min[i], weighted[i]);
        st.sum[i] += weighted[i];
    }
    const bool wanted[3] = {p.Value(kMaxFlag) != 0, p.Value(kMinFlag) != 0, p.Value(kMeanFlag) != 0};
    std::vector<float> block(5 * m + 2, 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        block[i] = octave::Shown(weighted[i], s);
        block[m + i] = static_cast<float>(bands[i].nominal);
        if (wanted[0]) block[2 * m + i] = octave::Shown(st.max[i], s);
        if (wanted[1]) block[3 * m + i] = octave::Shown(st.min[i], s);
        if (wanted[2]) block[4 * m + i] = octave::Shown(st.sum[i] / static_cast<double>(st.count), s);
    }
    double total = 0, corrected = 0;
    for (std::size_t i = 0; i < m; ++i) {
        total += plain[i];
        corrected += weighted[i];
    }
    block[5 * m] = octave::Shown(total, s);
    block[5 * m + 1] = octave::Shown(corrected, s);

    QString path;
    {
        std::lock_guard lock(pathMutex_);
        path = std::exchange(pendingPath_, QString());
    }
    if (!path.isEmpty()) WriteResultFile(path, block, m);
    out.Post(UnitResult::Floats(kSpectrumKind, block));
}

// One spectrum as text: a line for each band (nominal centre, level, maximum, minimum, mean), then both integral
// levels. Written aside and renamed, so a reader never sees half a file.
void FractionalOctaveProgram::WriteResultFile(const QString& path, std::span<const float> block, std::size_t m) const {
    QString text;
    QTextStream s(&text);
    s << "# band Hz\tlevel\tmaximum\tminimum\tmean\r\n";
    for (std::size_t i = 0; i < m; ++i)
        s << block[m + i] << '\t' << block[i] << '\t' << block[2 * m + i] << '\t' << block[3 * m + i] << '\t'
          << block[4 * m + i] << "\r\n";
    s << "# total\t" << block[5 * m] << "\r\n# corrected\t" << block[5 * m + 1] << "\r\n";
    s.flush();
    WriteProgramResult(Name(), path, text);
}

}  // namespace tv::units
