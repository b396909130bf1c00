// The simulated serial lines between the telemetry senders and receivers of one process.
#include "suite/units/programs/telemetry_line.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>

namespace tv::units::telemetry {

bool SerialFormat::Valid() const {
    return baud > 0 && baud <= 10'000'000 && byteSize >= 5 && byteSize <= 8 && parity >= 0 && parity <= 4 &&
           stopBits >= 0 && stopBits <= 2;
}

// Valid() has to hold first, since the baud rate divides. With 8 data bits, no parity and stop
// code 0 a character is 10 bits, so about 4.17 ms at 2400 baud.
double SerialFormat::CharSeconds() const {
    const double stop = stopBits == 0 ? 1.0 : stopBits == 1 ? 1.5 : 2.0;
    return (1.0 + byteSize + (parity != 0 ? 1.0 : 0.0) + stop) / baud;
}

struct Lines::Line {
    std::deque<LineChar> chars;
    // Rises by one with each character dropped from the front, so positions stay absolute and
    // readers' cursors keep their meaning.
    std::uint64_t first = 0;  // the position of chars.front()
    double freeAt = 0;        // when the last character leaves the wire
};

struct Lines::State {
    std::mutex mutex;
    std::map<std::int32_t, Line> lines;
};

Lines::Lines() : state_(new State) {}
Lines::~Lines() {
    delete state_;
}

Lines& Lines::Instance() {
    static Lines* lines = new Lines;  // never destroyed: unit workers may still talk while the process ends
    return *lines;
}

std::uint64_t Lines::NewEndpoint() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// A port's first use creates its line, empty and free from time 0, so no port needs opening.
Lines::Line& Lines::LineOf(std::int32_t port) {
    return state_->lines[port];
}

double Lines::Transmit(std::int32_t port, std::uint64_t sender, const SerialFormat& format,
                       std::span<const std::uint8_t> bytes, double start, std::size_t pauseAfter, double pause) {
    std::lock_guard lock(state_->mutex);
    Line& line = LineOf(port);
    // Checked before any arithmetic: an infinite start would get into freeAt and keep the line
    // busy for good.
    if (!format.Valid() || !std::isfinite(start)) return line.freeAt;
    const double step = format.CharSeconds();
    // With 7 data bits the mask is 127, so 0xC1 goes out as 0x41.
    const auto mask = static_cast<std::uint8_t>((1u << format.byteSize) - 1u);
    double t = std::max(start, line.freeAt);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == pauseAfter && i > 0 && std::isfinite(pause) && pause > 0) t += pause;
        t += step;
        line.chars.push_back({static_cast<std::uint8_t>(bytes[i] & mask), t, format, sender});
    }
    line.freeAt = t;
    while (line.chars.size() > kCapacity) {
        line.chars.pop_front();
        ++line.first;
    }
    return t;
}

std::uint64_t Lines::Tail(std::int32_t port) {
    std::lock_guard lock(state_->mutex);
    const Line& line = LineOf(port);
    return line.first + line.chars.size();
}

std::vector<LineChar> Lines::Receive(std::int32_t port, std::uint64_t reader, std::uint64_t& cursor, double until) {
    std::lock_guard lock(state_->mutex);
    const Line& line = LineOf(port);
    std::vector<LineChar> heard;
    // A reader that fell behind the dropped characters resumes at the oldest one kept; without
    // this the unsigned subtraction below would wrap.
    cursor = std::max(cursor, line.first);
    for (std::uint64_t k = cursor - line.first; k < line.chars.size(); ++k) {
        const LineChar& c = line.chars[static_cast<std::size_t>(k)];
        // End times never decrease along a line, because each transmission starts no earlier than
        // freeAt, so the first unfinished character ends the search.
        if (c.end > until) break;
        if (c.sender != reader) heard.push_back(c);
        cursor = line.first + k + 1;
    }
    return heard;
}

// Positions start again from 0, so cursors taken earlier no longer match.
void Lines::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace tv::units::telemetry
