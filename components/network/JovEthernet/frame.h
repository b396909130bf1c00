// The exchange's wire frames: a tag (u32 0x89ABCDEF), a payload length in bytes (signed 32-bit) and the payload,
// every field little-endian, no reply. The reader takes bytes as they come and hands out whole payloads.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>
#include <vector>

namespace jov::network {

inline constexpr std::uint32_t kFrameTag = 0x89ABCDEF;
// A payload longer than this cannot be a packet of the exchange: the host buffer holds 500000 values.
inline constexpr std::int32_t kMaxPayload = 2000000;

// A frame carrying the bits of `values`.
QByteArray EncodeFrame(std::span<const float> values);

class FrameReader {
public:
    // Takes the next bytes of the stream and appends every payload completed by them; false once the stream is
    // broken (a wrong tag, or a length outside 0 to kMaxPayload), after which nothing more is read.
    bool Feed(std::span<const char> bytes, std::vector<QByteArray>& payloads);

private:
    enum class State { Tag, Length, Payload, Broken };
    bool ReadWord(std::span<const char>& bytes, std::uint32_t& word);

    State state_ = State::Tag;
    QByteArray word_;     // the bytes of a tag or length read so far
    QByteArray payload_;  // the payload being collected, sized when its length came
    qsizetype copied_ = 0;
};

}  // namespace jov::network
