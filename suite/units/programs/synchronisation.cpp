// The synchronisation program behind the host's synchronisation service. No receiver is attached here, so it reports
// the clock alone: once a second one record of 80 bytes, little-endian, with the input port (text parameter 0) as
// UTF-16 at its start (up to 15 characters and a zero), the wall time in seconds since 1970-01-01 UTC at byte 32, and
// no fix: latitude, longitude, altitude, speed and the number of satellites are 0. The output port (1) and the baud
// rate (2) are kept; nothing is written to either port.
#include "platform/window/clock.h"
#include "suite/units/frame/unit_registry.h"

#include <QtEndian>

#include <algorithm>

namespace tv::units {
namespace {

constexpr Clock::Ms kPeriod = 1000;
constexpr std::size_t kRecordBytes = 80;
constexpr std::size_t kPortBytes = 32;
constexpr std::size_t kTimeAt = 32;

class Synchronisation final : public UnitProgram {
    enum Parameter : std::int32_t { kInputPort = 0 };

    void OnStarted() override { ComputeEvery(kPeriod); }
    std::uint32_t MaxBlockBytes() const override { return kRecordBytes; }

    void Compute(const UnitParameters& p, UnitOutput& output, std::stop_token) override {
        std::vector<std::uint8_t> record(kRecordBytes, 0);
        const QString port = p.Text(kInputPort).left(kPortBytes / 2 - 1);
        for (qsizetype i = 0; i < port.size(); ++i)
            qToLittleEndian(port.at(i).unicode(), record.data() + 2 * i);
        const double seconds = static_cast<double>(Clock::WallNow().toMSecsSinceEpoch()) / 1000.0;
        qToLittleEndian(seconds, record.data() + kTimeAt);
        output.Post(UnitResult::Raw(BlockType::Bytes, 0, record));
    }
};

const ProgramRegistration<Synchronisation> registration(QStringLiteral("Synchronization"));

}  // namespace
}  // namespace tv::units
