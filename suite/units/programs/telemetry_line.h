// The simulated serial lines between telemetry senders and receivers of one process. A line per port number carries
// characters, each with the serial format it was sent in and the server time at which its last bit leaves the wire;
// a line sends one character at a time, so a transmission waits until the line is free. Readers keep a cursor of
// their own and see only what ended by the time they ask; what they sent themselves they do not hear.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tv::units::telemetry {

// Parity codes 0 to 4: none, odd, even, mark, space. Stop bit codes: 0 one, 1 one and a half, 2 two.
struct SerialFormat {
    std::int32_t baud = 2400;
    std::int32_t byteSize = 8;
    std::int32_t parity = 0;
    std::int32_t stopBits = 0;

    bool operator==(const SerialFormat&) const = default;
    // A positive rate of at most 10 Mbaud, 5 to 8 data bits, known parity and stop bit codes.
    bool Valid() const;
    // Seconds one character takes: the start bit, the data bits, a parity bit unless none, the stop bits.
    double CharSeconds() const;
};

struct LineChar {
    std::uint8_t value = 0;
    double end = 0;  // seconds of server time
    SerialFormat format;
    std::uint64_t sender = 0;
};

class Lines {
public:
    // Characters a line keeps for slow readers; older ones are dropped.
    static constexpr std::size_t kCapacity = 1 << 18;

    static Lines& Instance();
    // A number that tells one end of the lines from another.
    static std::uint64_t NewEndpoint();

    // Puts the bytes on the port's line, each cut to the format's data bits, from `start` on or from when the line is
    // free, with a pause of `pause` seconds after the first `pauseAfter` bytes (none when it is 0 or beyond the
    // end). Answers when the last one leaves the wire; nothing is sent in an invalid format.
    double Transmit(std::int32_t port, std::uint64_t sender, const SerialFormat& format,
                    std::span<const std::uint8_t> bytes, double start, std::size_t pauseAfter = 0, double pause = 0);
    // The position after everything sent so far on the port: where a reader that comes now starts.
    std::uint64_t Tail(std::int32_t port);
    // The characters from `cursor` on that ended by `until` and that `reader` did not send; the cursor moves past them.
    std::vector<LineChar> Receive(std::int32_t port, std::uint64_t reader, std::uint64_t& cursor, double until);
    // All lines empty, for tests.
    void Reset();

private:
    struct Line;
    Lines();
    ~Lines();
    Line& LineOf(std::int32_t port);  // with the mutex held
    struct State;
    State* state_;
};

}  // namespace tv::units::telemetry
