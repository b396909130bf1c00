// The telemetry-sender unit program: up to ten serial lines, line n on port n + 1 of the simulated lines, each sending
// a frame on every beat: the beats come at the follow frequency, or with external synchronisation at each crossing
// of the synchronisation level by a server channel. A frame is the synchronisation byte 0 and the payload: the record
// of the frame file that the mode selects, or without a usable file the line value and the mode as text.
#include "platform/files/numbers.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/telemetry_line.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tv::units {
namespace {

using telemetry::Lines;
using telemetry::SerialFormat;

enum Param : std::int32_t {
    kLineCount = 0,
    kFollowFrequency = 1,
    kFileName = 2,
    kMode = 3,
    kExternalSync = 4,
    kSyncChannel = 5,
    kSyncLevel = 6,
    kSyncFront = 7,
    kLine = 10,
    kFirstLineField = 11,  // line value, baud rate, parity, byte size, stop bits, flag, delay, inner delay, its place
    kLastLineField = 19,
    kOn = 255,
    kOff = 127,
    // What the program keeps among its parameters, so that a computation sees it with the rest.
    kSending = 1000,
    kSendingSince = 1001,
    kLineTable = 1100,  // + line × 20 + field index
};

enum Field : std::int32_t {
    kValue = 11,
    kBaud = 12,
    kParity = 13,
    kByteSize = 14,
    kStopBits = 15,
    kFlag = 16,
    kDelay = 17,
    kInnerDelay = 18,
    kInnerPlace = 19
};

constexpr std::int32_t kLines = 10;
constexpr std::uint8_t kSyncByte = 0;
constexpr double kMaxFrequency = 1000;
// A sender that falls further behind than this resumes with the next beat from now.
constexpr double kMaxBacklog = 2.0;
constexpr Clock::Ms kPoll = 10;

class TelemetrySenderProgram final : public UnitProgram {
protected:
    void OnStarted() override { ComputeEvery(kPoll); }

    void OnParameter(std::int32_t index) override {
        if (index >= kFirstLineField && index <= kLastLineField) {
            const std::int32_t line = TruncateToInt32Saturated(Parameters().Value(kLine));
            if (line >= 0 && line < kLines) SetValue(kLineTable + line * 20 + index, Parameters().Value(index));
        } else if (index == kOn || index == kOff) {
            const bool on = index == kOn;
            if (on && Parameters().Value(kSending) == 0) SetValue(kSendingSince, server::Server::Instance().Time());
            SetValue(kSending, on ? 1 : 0);
        }
    }

    void Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) override;

private:
    static double Field(const UnitParameters& p, std::int32_t line, std::int32_t field, double fallback) {
        return p.Value(kLineTable + line * 20 + field, fallback);
    }
    std::vector<std::uint8_t> Payload(const UnitParameters& p, std::int32_t line);
    void SendFrames(const UnitParameters& p, double beat);
    void ExternalBeats(const UnitParameters& p, double now, const std::stop_token& stop);
    void LoadFile(const QString& name);

    const std::uint64_t endpoint_ = Lines::NewEndpoint();
    std::optional<double> nextBeat_;
    // External synchronisation: the channel followed, the time of its last sample looked at and that sample.
    std::int32_t syncId_ = 0;
    double syncTime_ = -1;
    float syncLast_ = 0;
    QString fileName_;
    std::vector<std::vector<std::uint8_t>> records_;
};

const ProgramRegistration<TelemetrySenderProgram> registration(QStringLiteral("TelemetrySender"));

void TelemetrySenderProgram::Compute(const UnitParameters& p, UnitOutput&, std::stop_token stop) {
    server::Server& server = server::Server::Instance();
    const double now = server.Time();
    if (p.Value(kSending) == 0) {
        nextBeat_.reset();
        syncTime_ = -1;
        return;
    }
    LoadFile(p.Text(kFileName));
    if (p.Value(kExternalSync) != 0) {
        nextBeat_.reset();
        ExternalBeats(p, now, stop);
        return;
    }
    syncTime_ = -1;
    const double f = p.Value(kFollowFrequency, 1);
    if (!(f > 0) || !std::isfinite(f)) {
        nextBeat_.reset();
        return;
    }
    const double period = 1 / std::min(f, kMaxFrequency);
    if (!nextBeat_) nextBeat_ = std::max(p.Value(kSendingSince, now), now - kMaxBacklog);
    if (*nextBeat_ < now - kMaxBacklog) nextBeat_ = now;
    while (*nextBeat_ <= now && !stop.stop_requested()) {
        SendFrames(p, *nextBeat_);
        *nextBeat_ += period;
    }
}

// Beats at the crossings of the level, in the chosen direction, by the samples that arrived since the last look.
void TelemetrySenderProgram::ExternalBeats(const UnitParameters& p, double, const std::stop_token& stop) {
    server::Server& server = server::Server::Instance();
    const std::shared_ptr<server::Channel> channel = server.ChannelAt(TruncateToInt32Saturated(p.Value(kSyncChannel)));
    if (channel == nullptr) return;
    if (channel->Id() != syncId_) {
        syncId_ = channel->Id();
        syncTime_ = -1;
    }
    const std::int64_t nowMs = server.NowMs();
    const double t = channel->Time(nowMs);
    const double rate = channel->Spec().rate;
    if (t < 0 || !(rate > 0)) return;
    auto n = static_cast<std::int64_t>(std::floor((syncTime_ < 0 ? 0 : t - syncTime_) * rate + 0.5));
    if (syncTime_ < 0) n = 1;
    n = std::clamp<std::int64_t>(n, 0, std::min<std::int64_t>(server::kHistoryLength, 1 << 20));
    if (n == 0) return;
    std::vector<float> samples(static_cast<std::size_t>(n));
    if (channel->Read(0, t, static_cast<std::int32_t>(n), samples, nowMs) != server::kReadOk) return;
    const float level = static_cast<float>(p.Value(kSyncLevel));
    const bool falling = p.Value(kSyncFront) != 0;
    const bool first = syncTime_ < 0;
    for (std::size_t i = 0; i < samples.size() && !stop.stop_requested(); ++i) {
        const float v = samples[i];
        if (!first) {
            const bool crossed = falling ? (syncLast_ > level && v <= level) : (syncLast_ < level && v >= level);
            if (crossed) SendFrames(p, t - static_cast<double>(samples.size() - 1 - i) / rate);
        }
        syncLast_ = v;
    }
    syncTime_ = t;
}

void TelemetrySenderProgram::SendFrames(const UnitParameters& p, double beat) {
    const std::int32_t count = std::clamp(TruncateToInt32Saturated(p.Value(kLineCount, 1)), 0, kLines);
    for (std::int32_t line = 0; line < count; ++line) {
        if (TruncateToInt32Saturated(Field(p, line, kFlag, 0)) != 0) continue;  // a flagged line keeps silent
        const SerialFormat format{TruncateToInt32Saturated(Field(p, line, kBaud, 2400)),
                                  TruncateToInt32Saturated(Field(p, line, kByteSize, 8)),
                                  TruncateToInt32Saturated(Field(p, line, kParity, 0)),
                                  TruncateToInt32Saturated(Field(p, line, kStopBits, 0))};
        const double delay = Field(p, line, kDelay, 0) / 1000;
        const double inner = Field(p, line, kInnerDelay, 0) / 1000;
        const std::int32_t place = TruncateToInt32Saturated(Field(p, line, kInnerPlace, 0));
        const std::vector<std::uint8_t> frame = Payload(p, line);
        Lines::Instance().Transmit(line + 1, endpoint_, format, frame, beat + (std::isfinite(delay) ? delay : 0),
                                   place > 0 ? static_cast<std::size_t>(place) : 0, inner);
    }
}

std::vector<std::uint8_t> TelemetrySenderProgram::Payload(const UnitParameters& p, std::int32_t line) {
    std::vector<std::uint8_t> frame{kSyncByte};
    const std::int32_t mode = TruncateToInt32Saturated(p.Value(kMode));
    if (!records_.empty()) {
        const auto n = static_cast<std::int64_t>(records_.size());
        const std::vector<std::uint8_t>& record = records_[static_cast<std::size_t>(((mode % n) + n) % n)];
        frame.insert(frame.end(), record.begin(), record.end());
        return frame;
    }
    const QByteArray text = QByteArray::number(TruncateToInt32Saturated(Field(p, line, kValue, 0))) + ';' +
                            QByteArray::number(mode) + "\r\n";
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

// Each line of the file that holds at least one byte value is a record; values are decimal (0x for hexadecimal),
// separated by blanks, commas or semicolons; items that are not a byte are skipped.
void TelemetrySenderProgram::LoadFile(const QString& name) {
    if (name == fileName_) return;
    fileName_ = name;
    records_.clear();
    QFile file(name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    while (!file.atEnd() && records_.size() < 4096) {
        const QString line = QString::fromLatin1(file.readLine(4096)).trimmed();
        std::vector<std::uint8_t> record;
        for (const QString& item : line.split(separators, Qt::SkipEmptyParts)) {
            std::optional<std::uint64_t> v;
            if (item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                v = ParseHex(QStringView(item).sliced(2));
            else if (const auto n = ParseInteger(item); n && *n >= 0)
                v = static_cast<std::uint64_t>(*n);
            if (v && *v <= 255) record.push_back(static_cast<std::uint8_t>(*v));
        }
        if (!record.empty()) records_.push_back(std::move(record));
    }
}

}  // namespace
}  // namespace tv::units
