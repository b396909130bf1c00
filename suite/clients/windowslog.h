// The client of the suite's log control, and the record types and flag words that the program writes with.
// Without the control nothing is written.
#pragma once

#include "suite/clients/control_client.h"

#include <cstdint>

namespace tv {

namespace logrecord {
// Record types.
inline constexpr std::int32_t kFailure = 1;
inline constexpr std::int32_t kWarning = 2;  // also a failed read or a missing path control
inline constexpr std::int32_t kProgress = 4;
// Flag words.
inline constexpr std::uint32_t kFailureFlags = 0xC0020008;
inline constexpr std::uint32_t kOpcFailureFlags = 0xC002000C;
inline constexpr std::uint32_t kProgressFlags = 0x000200D8;
}  // namespace logrecord

class CDWindowslog : public ControlClient {
public:
    static const QUuid kClassId;

    CDWindowslog() : ControlClient(kClassId) {}

    void Write(std::int32_t type, std::uint32_t flags, const QString& text);
};

}  // namespace tv
