// The RS-232 interface carrying a line at 115,200 baud: a thread at the far end of a pseudo-terminal writes bytes
// at the line's pace (ten bits a byte) while the component hands every delivery on as a text and an array. Counts
// what was lost and the share of a core the whole process took.
#include "components/instruments/common/serial_port.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "tests/support/rig.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

constexpr int kBaud = 115200;
constexpr int kBytesPerSecond = kBaud / 10;
constexpr auto kSlice = milliseconds(10);
constexpr auto kRunFor = seconds(3);
enum Pin { kOnOff = 2, kTextOut = 3, kBytesOut = 6 };

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Printable bytes, so that the texts on the output carry them back unchanged.
char ByteAt(std::int64_t i) {
    return static_cast<char>(0x20 + i % 95);
}

void BM_SerialThroughput(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    if (!SetSerialDevicePath(9, QString::fromLocal8Bit(name))) {
        state.SkipWithError("the port's setting cannot be stored");
        ::close(master);
        ::close(slave);
        return;
    }
    rig::Rig rig;
    // The rig steps a test clock; here the line runs in real time, so the port's reader looks at it on the real
    // clock, as it does in the program.
    tv::Clock::SetManual(false);
    rig::Instance& port = rig.Make(u"JOV.ComPort.1");
    port.Set(u"PortNumber", 9);
    port.Set(u"Bode", QString::number(kBaud));
    rig.Run(true);
    port.SendInt(kOnOff, 1);

    std::int64_t writtenTotal = 0, received = 0, wrong = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        port.ClearSent();
        std::atomic<bool> done{false};
        std::int64_t written = 0;
        const std::int64_t total = kBytesPerSecond * duration_cast<milliseconds>(kRunFor).count() / 1000;
        const double cpu0 = ProcessSeconds();
        const auto start = steady_clock::now();
        // The far end writes each slice of the line's bytes when its time has come.
        std::thread line([&] {
            std::int64_t sent = 0;
            QByteArray slice;
            while (sent < total) {
                const auto due = start + duration_cast<steady_clock::duration>(
                                             duration<double>(static_cast<double>(sent) / kBytesPerSecond));
                std::this_thread::sleep_until(due);
                const std::int64_t n = std::min<std::int64_t>(total - sent, kBytesPerSecond * kSlice.count() / 1000);
                slice.resize(n);
                for (std::int64_t i = 0; i < n; ++i)
                    slice[static_cast<qsizetype>(i)] = ByteAt(sent + i);
                if (::write(master, slice.constData(), static_cast<size_t>(n)) != n) break;
                sent += n;
            }
            written = sent;
            done = true;
        });
        // The GUI thread takes what the reader posts, waiting for it rather than spinning.
        std::int64_t bytes = 0;
        const auto deadline = start + kRunFor + seconds(2);
        while (steady_clock::now() < deadline && !(done && bytes >= written)) {
            tv::WaitForPosted(milliseconds(50));
            tv::DeliverPostedMessages();
            bytes = 0;
            for (const rig::Sent& sent : port.SentOn(kBytesOut))
                bytes += sent.count;
        }
        line.join();
        wall += duration<double>(steady_clock::now() - start).count();
        cpu += ProcessSeconds() - cpu0;
        received += bytes;
        writtenTotal += written;
        std::int64_t at = 0;
        for (const rig::Sent& sent : port.SentOn(kTextOut)) {
            const QString* text = sent.typed ? sent.typed->Text() : nullptr;
            for (qsizetype i = 0; text != nullptr && i < text->size(); ++i, ++at)
                if (text->at(i) != QLatin1Char(ByteAt(at))) ++wrong;
        }
        wrong += std::abs(written - at);
    }
    rig.Run(false);
    ::close(master);
    ::close(slave);
    state.counters["core%"] = 100 * cpu / wall;
    state.counters["bytes/s"] = static_cast<double>(received) / wall;
    state.counters["lost"] = static_cast<double>(writtenTotal - received);
    state.counters["wrong"] = static_cast<double>(wrong);
}

}  // namespace

BENCHMARK(BM_SerialThroughput)->Name("Serial/Throughput")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
