// What the instrument components' tests share: a rig whose components talk to simulated instruments on
// pseudo-terminals. The port's writes are done when the stepped clock has moved on, but the bytes then cross the
// kernel and the instrument's thread in real time, so each check of what reached the instrument, and each answer
// that comes back, waits for them (bounded) instead of stepping the clock further.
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

// How long a check that something did not reach the instrument gives the line: long enough that on an idle
// machine anything written would have arrived; under load such a check can only pass where it should not.
inline constexpr std::chrono::milliseconds kGrace = 150ms;

class InstrumentTest : public ::testing::Test {
protected:
    // A simulated instrument of `kind` on a pseudo-terminal that stands for COM `port`.
    std::unique_ptr<PtyInstrument> Play(QStringView kind, int port = 1) {
        auto instrument = std::make_unique<PtyInstrument>(MakeModel(kind));
        EXPECT_TRUE(instrument->Ok());
        SetSerialDevicePath(port, instrument->Device());
        return instrument;
    }
    rig::Instance& Make(QStringView progId, int port = 1) {
        rig::Instance& instance = rig_.Make(progId);
        instance.Set(u"PortNumber", port);
        return instance;
    }

    // Steps the clock a poll period at a time until `text` has reached the instrument after position `from`;
    // answers the position after it, or -1.
    qsizetype StepUntil(const PtyInstrument& instrument, QByteArrayView text, qsizetype from = 0, int maxMs = 3000) {
        for (int t = 0; t < maxMs; t += 100) {
            if (const qsizetype at = instrument.WaitForReceived(text, from, 20ms); at >= 0) return at;
            rig_.Wait(100);
        }
        return instrument.WaitForReceived(text, from);
    }
    // True when `text` has not reached the instrument after `from` (see kGrace).
    static bool NotReceived(const PtyInstrument& instrument, QByteArrayView text, qsizetype from) {
        return instrument.WaitForReceived(text, from, kGrace) < 0;
    }
    // Delivers what the port's reader posts until `pin` has sent `count` values in all.
    static bool ReadUntil(const rig::Instance& instance, std::int32_t pin, std::size_t count) {
        return serial_test::DeliverUntil([&] { return instance.SentOn(pin).size() >= count; });
    }
    // Delivers what the port's reader posts for a while, for checks that something is not sent.
    static void DeliverForAWhile() {
        const auto end = std::chrono::steady_clock::now() + kGrace;
        while (std::chrono::steady_clock::now() < end) {
            tv::WaitForPosted(10ms);
            tv::DeliverPostedMessages();
        }
    }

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
