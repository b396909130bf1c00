// The exchange's wire frames.
#include "components/network/JovEthernet/frame.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace jov::network {

// Converts between float arrays and the byte stream, with one function writing a frame and a
// resumable state machine reading frames back. EncodeFrame fills all the uninitialized bytes
// itself, so three values give a length field of 12 and a frame of 20 bytes. Feed goes from tag to
// length to payload and back to tag, and its position survives between calls, so a frame may be
// split at any byte. ReadWord gathers the two header words for it.
QByteArray EncodeFrame(std::span<const float> values) {
    const auto length = static_cast<std::int32_t>(values.size() * sizeof(float));
    QByteArray frame(8 + length, Qt::Uninitialized);
    qToLittleEndian(kFrameTag, frame.data());
    qToLittleEndian(length, frame.data() + 4);
    char* out = frame.data() + 8;
    for (const float v : values) {
        qToLittleEndian(std::bit_cast<std::uint32_t>(v), out);
        out += 4;
    }
    return frame;
}

bool FrameReader::ReadWord(std::span<const char>& bytes, std::uint32_t& word) {
    // Takes only what the word still lacks: with 3 bytes kept from the last call and 5 arriving,
    // it takes 1 and leaves 4 for the next field.
    const auto take = std::min<std::size_t>(4 - static_cast<std::size_t>(word_.size()), bytes.size());
    word_.append(bytes.data(), static_cast<qsizetype>(take));
    bytes = bytes.subspan(take);
    if (word_.size() < 4) return false;
    word = qFromLittleEndian<std::uint32_t>(word_.constData());
    word_.clear();
    return true;
}

bool FrameReader::Feed(std::span<const char> bytes, std::vector<QByteArray>& payloads) {
    // Payloads completed earlier in the same call stay in the vector even when a later bad word
    // makes the result false.
    while (state_ != State::Broken) {
        std::uint32_t word = 0;
        switch (state_) {
            case State::Tag:
                if (bytes.empty() || !ReadWord(bytes, word)) return true;
                state_ = word == kFrameTag ? State::Length : State::Broken;
                break;
            case State::Length: {
                if (bytes.empty() || !ReadWord(bytes, word)) return true;
                const auto length = static_cast<std::int32_t>(word);
                if (length < 0 || length > kMaxPayload) {
                    state_ = State::Broken;
                    break;
                }
                if (length == 0) {  // an empty frame delivers nothing
                    state_ = State::Tag;
                    break;
                }
                payload_ = QByteArray(length, Qt::Uninitialized);
                copied_ = 0;
                state_ = State::Payload;
                break;
            }
            case State::Payload: {
                if (bytes.empty()) return true;
                const auto take =
                    std::min<std::size_t>(static_cast<std::size_t>(payload_.size() - copied_), bytes.size());
                std::memcpy(payload_.data() + copied_, bytes.data(), take);
                copied_ += static_cast<qsizetype>(take);
                bytes = bytes.subspan(take);
                // Only a full payload is handed out, so its uninitialized tail is never seen by
                // the caller.
                if (copied_ == payload_.size()) {
                    payloads.push_back(std::move(payload_));
                    payload_ = QByteArray();
                    state_ = State::Tag;
                }
                break;
            }
            case State::Broken:
                break;
        }
    }
    return false;
}

}  // namespace jov::network
