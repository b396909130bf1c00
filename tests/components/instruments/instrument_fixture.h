// What the instrument components' tests share: a rig whose components talk to simulated instruments on
// pseudo-terminals. The port's reader and the simulated instrument look at their lines on the clock, and each step
// of it lets the port's writes finish, so a command, its answer and the piece that carries it back all cross within
// the steps of the test clock, however loaded the machine.
#pragma once

#include "components/instruments/common/serial_port.h"
#include "tests/components/instruments/serial_support.h"
#include "tests/support/rig.h"
#include "tools/simulated-instruments/pty_instrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace instruments_test {

using jov::simulated::Fault;
using jov::simulated::MakeModel;
using jov::simulated::PtyInstrument;
using namespace std::chrono_literals;

// How far the clock moves for a check that something was not sent or not taken: the port gathers what arrives every
// 20 ms of the clock and the simulated instrument looks at its line every 5 ms, so within this span anything written
// has reached the instrument and anything the instrument sent has reached the component. It stays below the poll
// period, so that no new query goes out meanwhile.
inline constexpr int kCrossMs = 50;

class InstrumentTest : public ::testing::Test {
protected:
    // A simulated instrument of `kind` on a pseudo-terminal that stands for COM `port`.
    std::unique_ptr<PtyInstrument> Play(QStringView kind, int port = 1) {
        auto instrument = std::make_unique<PtyInstrument>(MakeModel(kind));
        EXPECT_TRUE(instrument->Ok());
        EXPECT_TRUE(SetSerialDevicePath(port, instrument->Device()));
        return instrument;
    }
    rig::Instance& Make(QStringView progId, int port = 1) {
        rig::Instance& instance = rig_.Make(progId);
        instance.Set(u"PortNumber", port);
        return instance;
    }

    // Steps the clock 10 ms at a time until `text` has reached the instrument after position `from`; answers the
    // position after it, or -1 once `maxMs` have passed.
    qsizetype StepUntil(const PtyInstrument& instrument, QByteArrayView text, qsizetype from = 0, int maxMs = 3000) {
        for (int t = 0;; t += 10) {
            if (const qsizetype at = instrument.WaitForReceived(text, from, 0ms); at >= 0 || t >= maxMs) return at;
            rig_.Wait(10);
        }
    }
    // Steps the clock `ms` on, then tells whether `text` is still missing after position `from`. A command written
    // before the end of those steps has arrived by then, so the check fails when it was sent too early or at all.
    bool NotReceived(const PtyInstrument& instrument, QByteArrayView text, qsizetype from, int ms = kCrossMs) {
        rig_.Wait(ms);
        return instrument.WaitForReceived(text, from, 0ms) < 0;
    }
    // Delivers what the port's reader posts until `pin` has sent `count` values in all.
    static bool ReadUntil(const rig::Instance& instance, std::int32_t pin, std::size_t count) {
        return serial_test::DeliverUntil([&] { return instance.SentOn(pin).size() >= count; });
    }
    // Steps the clock until what the instrument sent has been read and handed on, for checks that it is not sent.
    void DeliverForAWhile() { rig_.Wait(kCrossMs); }

    static std::int32_t Int(rig::Instance& instance, QStringView name) {
        return instance.Get(name).value_or(tv::Variant()).ToInt32().value_or(-99);
    }
    static QString Text(rig::Instance& instance, QStringView name) {
        return instance.Get(name).value_or(tv::Variant()).ToText().value_or(QStringLiteral("?"));
    }
    static float Float(rig::Instance& instance, QStringView name) {
        return instance.Get(name).value_or(tv::Variant()).ToFloat().value_or(-99.0f);
    }

    rig::Rig rig_;
};

}  // namespace instruments_test
