// The telemetry-receiver unit program: it listens on one port of the simulated lines in its own serial format and
// hands out every packet it receives as a float array of the bytes (kind 0). Packets are framed by synchronisation
// bytes (what lies between two synchronisation sequences, or before a pause of the line) or by a count of bytes.
// Characters sent in another format reach it only as noise, which it drops. It can also send: the lines of a file,
// or the text that its component hands over, each as one packet.
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/telemetry_line.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tv::units {
namespace {

using telemetry::LineChar;
using telemetry::Lines;
using telemetry::SerialFormat;

enum Param : std::int32_t {
    kPort = 0,
    kBaud = 1,
    kByteSize = 2,
    kParity = 3,
    kStopBits = 4,
    kFileLines = 5,
    kReceiveType = 6,
    kSyncBytes = 7,
    kByteCount = 8,
    kDevice = 9,
    kRead = 10,
    kWrite = 11,
    kCycle = 12,
    kPacketRate = 13,
    kFile = 14,
    kPacketsPerBeat = 15,
    kInputText = 16,
    kSource = 17,
    kOn = 255,
    kOff = 127,
    // What the program keeps among its parameters.
    kReceiving = 1000,
    kInputSerial = 1001,
};

constexpr std::int32_t kPacketKind = 0;
constexpr Clock::Ms kPoll = 20;
// A packet framed by synchronisation bytes also ends when the line has kept quiet for this many characters.
constexpr double kQuietChars = 4;
constexpr std::size_t kMaxPacket = 500'000;
constexpr double kMaxPacketRate = 1000;
constexpr double kMaxBacklog = 2.0;

// "00;7E;" and the like: hexadecimal bytes separated by ";"; items that are not a byte are skipped.
std::vector<std::uint8_t> SyncSequence(const QString& text) {
    std::vector<std::uint8_t> sequence;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const std::optional<std::uint64_t> v = ParseHex(item);
        if (v && *v <= 255) sequence.push_back(static_cast<std::uint8_t>(*v));
    }
    return sequence;
}

class TelemetryReceiverProgram final : public UnitProgram {
protected:
    void OnStarted() override { ComputeEvery(kPoll); }

    void OnParameter(std::int32_t index) override {
        if (index == kOn || index == kOff) {
            SetValue(kReceiving, index == kOn ? 1 : 0);
        } else if (index == kInputText) {
            SetValue(kInputSerial, Parameters().Value(kInputSerial) + 1);
        }
    }

    void Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) override;

private:
    void Listen(const UnitParameters& p, double now, UnitOutput& out);
    void Frame(const UnitParameters& p, const LineChar& c, UnitOutput& out);
    void Flush(UnitOutput& out);
    void Speak(const UnitParameters& p, double now, const std::stop_token& stop);
    void SendPacket(const UnitParameters& p, const QByteArray& bytes, double at);
    static SerialFormat Format(const UnitParameters& p) {
        return {TruncateToInt32Saturated(p.Value(kBaud, 2400)), TruncateToInt32Saturated(p.Value(kByteSize, 8)),
                TruncateToInt32Saturated(p.Value(kParity)), TruncateToInt32Saturated(p.Value(kStopBits))};
    }

    const std::uint64_t endpoint_ = Lines::NewEndpoint();
    std::int32_t port_ = -1;
    std::uint64_t cursor_ = 0;
    std::vector<std::uint8_t> packet_;
    std::size_t matched_ = 0;  // bytes of the synchronisation sequence seen in a row
    bool synced_ = false;      // a synchronisation sequence has been seen; bytes before it are no packet
    double lastEnd_ = 0;
    // Sending.
    double nextBeat_ = -1;
    std::size_t nextLine_ = 0;
    double inputSerial_ = 0;
};

const ProgramRegistration<TelemetryReceiverProgram> registration(QStringLiteral("TelemetryReceiver"));

void TelemetryReceiverProgram::Compute(const UnitParameters& p, UnitOutput& out, std::stop_token stop) {
    const double now = server::Server::Instance().Time();
    const std::int32_t port = TruncateToInt32Saturated(p.Value(kPort, 1));
    if (port != port_) {
        port_ = port;
        cursor_ = Lines::Instance().Tail(port);
        packet_.clear();
        matched_ = 0;
        synced_ = false;
    }
    const bool on = p.Value(kReceiving) != 0;
    if (on && p.Value(kRead, 1) != 0) {
        Listen(p, now, out);
    } else {
        cursor_ = Lines::Instance().Tail(port_);  // what came while not listening is not heard later
        packet_.clear();
        synced_ = false;
    }
    if (on && p.Value(kWrite, 1) != 0) {
        Speak(p, now, stop);
    } else {
        nextBeat_ = -1;
        inputSerial_ = p.Value(kInputSerial);
    }
}

void TelemetryReceiverProgram::Listen(const UnitParameters& p, double now, UnitOutput& out) {
    const SerialFormat format = Format(p);
    for (const LineChar& c : Lines::Instance().Receive(port_, endpoint_, cursor_, now)) {
        if (!(c.format == format)) continue;  // noise
        Frame(p, c, out);
        lastEnd_ = c.end;
    }
    if (TruncateToInt32Saturated(p.Value(kReceiveType)) == 0 && synced_ && !packet_.empty() && format.Valid() &&
        now - lastEnd_ > kQuietChars * format.CharSeconds())
        Flush(out);
}

void TelemetryReceiverProgram::Frame(const UnitParameters& p, const LineChar& c, UnitOutput& out) {
    if (TruncateToInt32Saturated(p.Value(kReceiveType)) == 1) {
        const auto count =
            static_cast<std::size_t>(std::clamp(TruncateToInt32Saturated(p.Value(kByteCount, 10)), 1, 500'000));
        packet_.push_back(c.value);
        if (packet_.size() >= count) Flush(out);
        return;
    }
    const std::vector<std::uint8_t> sync = SyncSequence(p.Text(kSyncBytes));
    if (sync.empty()) {  // no sequence: the pauses of the line alone cut the packets
        synced_ = true;
        packet_.push_back(c.value);
    } else {
        packet_.push_back(c.value);
        matched_ = c.value == sync[std::min(matched_, sync.size() - 1)] ? matched_ + 1 : (c.value == sync[0] ? 1 : 0);
        if (matched_ == sync.size()) {
            packet_.resize(packet_.size() - sync.size());
            if (synced_) Flush(out);
            packet_.clear();
            matched_ = 0;
            synced_ = true;
        }
    }
    if (packet_.size() >= kMaxPacket) Flush(out);
}

void TelemetryReceiverProgram::Flush(UnitOutput& out) {
    if (!packet_.empty()) {
        std::vector<float> values(packet_.begin(), packet_.end());
        out.Post(UnitResult::Floats(kPacketKind, values));
    }
    packet_.clear();
    matched_ = 0;
}

// Packets at the packet rate, this many at each beat: the file's lines (the first so many of them, again from the
// first when cycling) or the component's newest text once.
void TelemetryReceiverProgram::Speak(const UnitParameters& p, double now, const std::stop_token& stop) {
    if (TruncateToInt32Saturated(p.Value(kSource)) == 1) {
        const double serial = p.Value(kInputSerial);
        if (serial != inputSerial_) {
            inputSerial_ = serial;
            SendPacket(p, EncodeCp1251(p.Text(kInputText)), now);
        }
        return;
    }
    const double f = p.Value(kPacketRate, 50);
    if (!(f > 0) || !std::isfinite(f)) return;
    QFile file(p.Text(kFile));
    if (p.Text(kFile).isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    std::vector<QByteArray> lines;
    const std::int32_t limit = TruncateToInt32Saturated(p.Value(kFileLines, 10));
    while (!file.atEnd() && (limit <= 0 || std::cmp_less(lines.size(), limit)) && lines.size() < 100'000) {
        QByteArray line = file.readLine(65536);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.push_back(std::move(line));
    }
    if (lines.empty()) return;
    const double period = 1 / std::min(f, kMaxPacketRate);
    if (nextBeat_ < 0 || nextBeat_ < now - kMaxBacklog) nextBeat_ = now;
    const std::int32_t perBeat = std::clamp(TruncateToInt32Saturated(p.Value(kPacketsPerBeat, 1)), 1, 1000);
    const bool cycle = p.Value(kCycle, 1) != 0;
    while (nextBeat_ <= now && !stop.stop_requested()) {
        for (std::int32_t k = 0; k < perBeat; ++k) {
            if (nextLine_ >= lines.size()) {
                if (!cycle) return;
                nextLine_ = 0;
            }
            SendPacket(p, lines[nextLine_++], nextBeat_);
        }
        nextBeat_ += period;
    }
}

void TelemetryReceiverProgram::SendPacket(const UnitParameters& p, const QByteArray& bytes, double at) {
    std::vector<std::uint8_t> packet;
    if (TruncateToInt32Saturated(p.Value(kReceiveType)) == 0) packet = SyncSequence(p.Text(kSyncBytes));
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    Lines::Instance().Transmit(port_, endpoint_, Format(p), packet, at);
}

}  // namespace
}  // namespace tv::units
