// A simulated acoustic modem at the far end of a device's UART, named as simulated: nothing it answers comes from a
// real modem. It keeps two date-times, its own clock (the "AK" time, which runs with tv::Clock) and the surfacing
// time, and answers the one-letter commands byte by byte as the modem component speaks them:
//
//   'R'  echoes 'R', then sends its 12 time bytes one at a time, each after the echo of the one before: AK second,
//        minute, hour, day of the week (1 Monday), day, month, year − 2000; surfacing minute, hour, day, month,
//        year − 2000. A wrong echo ends the reply.
//   'S'  echoes 'S' and then every byte it gets; after minute, hour, a byte it ignores, day, month, year and a
//        closing 'S' its clock reads that time, at second 0.
//   'A'  echoes 'A' and then every byte it gets; after minute, hour, day, month and year the surfacing time is set.
//   'E'  echoes 'E' and falls asleep: it answers nothing more until the device restarts it (AdqResetAM).
//
// A time that is no valid date-time is not taken. Any other letter gets no answer. Tests make it fail on purpose:
// silent (it hears and answers nothing) or with a wrong first echo.
#pragma once

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <mutex>

namespace tv::adc::sim {

class SimulatedModem {
public:
    enum class Fault { None, Silent, WrongEcho };

    // Attached to the UART of a device of the simulation, which must have one; its clock starts at the wall time of
    // tv::Clock and no surfacing time is set (it reads as zeros).
    SimulatedModem(std::int32_t type, std::int32_t number);
    // Detached again: the UART has no far end that answers.
    ~SimulatedModem();
    SimulatedModem(const SimulatedModem&) = delete;
    SimulatedModem& operator=(const SimulatedModem&) = delete;

    // Its clock now, and the surfacing time (invalid while none is set); both without a time zone, to the second.
    QDateTime AkTime() const;
    void SetAkTime(const QDateTime& time);
    QDateTime SurfacingTime() const;
    void SetSurfacingTime(const QDateTime& time);

    void SetFault(Fault fault);
    bool Asleep() const;
    std::int32_t Restarts() const;
    // Every byte the device wrote to it since it was attached, in order.
    QByteArray Heard() const;

private:
    enum class Phase { Idle, Reading, SettingAk, SettingSurfacing };

    QByteArray Answer(const QByteArray& written);
    QByteArray AnswerByte(std::uint8_t byte);
    void Restart();
    QByteArray ReadFrame() const;
    QDateTime AkTimeLocked() const;

    std::int32_t type_, number_;
    mutable std::mutex mutex_;
    QDateTime akBase_;
    std::int64_t akSetAt_ = 0;  // tv::Clock time of akBase_
    QDateTime surfacing_;
    Fault fault_ = Fault::None;
    bool asleep_ = false;
    std::int32_t restarts_ = 0;
    QByteArray heard_;
    Phase phase_ = Phase::Idle;
    QByteArray frame_;  // the time bytes of a reply being read, or the bytes of a time being set
    int position_ = 0;
};

}  // namespace tv::adc::sim
