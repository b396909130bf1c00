#include "suite/adc/simulated_modem.h"

#include "platform/window/clock.h"
#include "suite/adc/simulation.h"

namespace tv::adc::sim {
namespace {

constexpr int kTimeBytes = 12;
constexpr int kAkSetBytes = 7;
constexpr int kSurfacingSetBytes = 5;
constexpr std::uint8_t kWrongEcho = '?';

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

// A date-time from the bytes as the modem receives them; invalid when they name none.
QDateTime TimeOf(int year, int month, int day, int hour, int minute) {
    const QDate date(2000 + year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

SimulatedModem::SimulatedModem(std::int32_t type, std::int32_t number) : type_(type), number_(number) {
    const QDateTime wall = Clock::WallNow();
    akBase_ = QDateTime(wall.date(), QTime(wall.time().hour(), wall.time().minute(), wall.time().second()), Qt::UTC);
    akSetAt_ = Clock::Now();
    Simulation::SetUartPeer(
        type_, number_, [this](const QByteArray& written) { return Answer(written); }, [this] { Restart(); });
}

SimulatedModem::~SimulatedModem() {
    Simulation::SetUartPeer(type_, number_, nullptr);
}

QDateTime SimulatedModem::AkTimeLocked() const {
    return akBase_.addSecs((Clock::Now() - akSetAt_) / 1000);
}
QDateTime SimulatedModem::AkTime() const {
    std::lock_guard lock(mutex_);
    return AkTimeLocked();
}
void SimulatedModem::SetAkTime(const QDateTime& time) {
    std::lock_guard lock(mutex_);
    akBase_ = QDateTime(time.date(), time.time(), Qt::UTC);
    akSetAt_ = Clock::Now();
}
QDateTime SimulatedModem::SurfacingTime() const {
    std::lock_guard lock(mutex_);
    return surfacing_;
}
void SimulatedModem::SetSurfacingTime(const QDateTime& time) {
    std::lock_guard lock(mutex_);
    surfacing_ = time.isValid() ? QDateTime(time.date(), time.time(), Qt::UTC) : QDateTime();
}
void SimulatedModem::SetFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}
bool SimulatedModem::Asleep() const {
    std::lock_guard lock(mutex_);
    return asleep_;
}
std::int32_t SimulatedModem::Restarts() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}
QByteArray SimulatedModem::Heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

void SimulatedModem::Restart() {
    std::lock_guard lock(mutex_);
    ++restarts_;
    asleep_ = false;
    phase_ = Phase::Idle;
}

QByteArray SimulatedModem::Answer(const QByteArray& written) {
    std::lock_guard lock(mutex_);
    heard_.append(written);
    QByteArray answer;
    for (char c : written)
        answer.append(AnswerByte(static_cast<std::uint8_t>(c)));
    return answer;
}

// The reply to one byte, by the phase of the exchange.
QByteArray SimulatedModem::AnswerByte(std::uint8_t byte) {
    if (fault_ == Fault::Silent || asleep_) return {};
    auto echo = QByteArray(1, static_cast<char>(byte));
    switch (phase_) {
        case Phase::Idle:
            if (byte != 'R' && byte != 'S' && byte != 'A' && byte != 'E') return {};
            if (fault_ == Fault::WrongEcho) return QByteArray(1, static_cast<char>(kWrongEcho));
            if (byte == 'E') {
                asleep_ = true;
                return echo;
            }
            position_ = 0;
            if (byte == 'R') {
                frame_ = ReadFrame();
                phase_ = Phase::Reading;
                return echo + frame_.left(1);
            }
            frame_.clear();
            phase_ = byte == 'S' ? Phase::SettingAk : Phase::SettingSurfacing;
            return echo;
        case Phase::Reading:
            // The device echoes each time byte; the next follows only a right echo.
            if (static_cast<char>(byte) != frame_.at(position_)) {
                phase_ = Phase::Idle;
                return {};
            }
            if (++position_ == kTimeBytes) {
                phase_ = Phase::Idle;
                return {};
            }
            return frame_.mid(position_, 1);
        case Phase::SettingAk: {
            frame_.append(static_cast<char>(byte));
            if (frame_.size() < kAkSetBytes) return echo;
            phase_ = Phase::Idle;
            const auto at = [this](int i) { return static_cast<std::uint8_t>(frame_.at(i)); };
            const QDateTime time = TimeOf(at(5), at(4), at(3), at(1), at(0));
            if (at(6) == 'S' && time.isValid()) {
                akBase_ = time;
                akSetAt_ = Clock::Now();
            }
            return echo;
        }
        case Phase::SettingSurfacing: {
            frame_.append(static_cast<char>(byte));
            if (frame_.size() < kSurfacingSetBytes) return echo;
            phase_ = Phase::Idle;
            const auto at = [this](int i) { return static_cast<std::uint8_t>(frame_.at(i)); };
            const QDateTime time = TimeOf(at(4), at(3), at(2), at(1), at(0));
            if (time.isValid()) surfacing_ = time;
            return echo;
        }
    }
    return {};
}

// The 12 time bytes of a read, as the clock stands now; a surfacing time not set reads as zeros.
QByteArray SimulatedModem::ReadFrame() const {
    const QDateTime ak = AkTimeLocked();
    QByteArray frame;
    for (int v : {ak.time().second(), ak.time().minute(), ak.time().hour(), ak.date().dayOfWeek(), ak.date().day(),
                  ak.date().month(), ak.date().year() - 2000})
        frame.append(static_cast<char>(Byte(v)));
    if (surfacing_.isValid()) {
        for (int v : {surfacing_.time().minute(), surfacing_.time().hour(), surfacing_.date().day(),
                      surfacing_.date().month(), surfacing_.date().year() - 2000})
            frame.append(static_cast<char>(Byte(v)));
    } else {
        frame.append(QByteArray(kSurfacingSetBytes, '\0'));
    }
    return frame;
}

}  // namespace tv::adc::sim
