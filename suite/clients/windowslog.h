// The client of the suite's log control, and the record types and flag words that the program writes with.
// Without the control nothing is written, and nothing is read.
#pragma once

#include "suite/clients/control_client.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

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

    // One record of a log as a reader sees it.
    struct Entry {
        std::uint64_t number = 0;  // rises by one for every record of a log, never reused
        QDateTime time;            // UTC, to the millisecond
        std::int32_t type = 0;
        std::uint32_t flags = 0;
        QString source, text;
    };
    // The records of the log named `log` numbered above `after`, oldest first, and the newest number it holds;
    // false without the control or when there is no such log. May be called from a worker.
    bool Read(const QString& log, std::uint64_t after, std::vector<Entry>& entries, std::uint64_t& newest);
    // The same, read on from `offset`, the place in the log where the record numbered `after` begins, as the last
    // call left it; the call moves it to the newest record. An offset of -1 asks only for the newest number and its
    // place, found from the log's end. A place that no longer holds that record costs one read of the whole log.
    bool ReadFrom(const QString& log, std::uint64_t after, std::int64_t& offset, std::vector<Entry>& entries,
                  std::uint64_t& newest);
};

}  // namespace tv
