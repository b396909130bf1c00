// The mutation steps, the replay lines and the guard that reports a case which kills or stalls the process.
#include "tests/files/mutation.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with __SANITIZE_ macros, Clang through __has_feature. The call with
// an argument sits in an #if of its own, because a preprocessor without __has_feature could not
// parse it in the same condition.
#define FILES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FILES_SANITIZED 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define FILES_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FILES_ADDRESS_SANITIZED 1
#endif
#endif

#ifdef FILES_SANITIZED
#include <sanitizer/common_interface_defs.h>
// A single allocation of this size from a reader is absurd; the sanitizer reports it with its stack.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:allocator_may_return_null=0";
}
extern "C" const char* __ubsan_default_options() {
    // Without halt_on_error the sanitizer would print undefined behaviour and go on, and the case
    // that caused it could still pass.
    return "halt_on_error=1:print_stacktrace=1";
}
#endif

#ifdef FILES_ADDRESS_SANITIZED
// The sanitizer's runtime serves these; not every compiler ships the header that declares them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);
#endif

namespace files {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x5EED'F11E'2026'0001ull;
constexpr int kDefaultCases = 300;
// More memory than this after a case, above what the process held before its round, counts as absurd.
constexpr long kMostGrowthKiB = 1024L * 1024L;
#ifdef FILES_SANITIZED
// Sanitized code runs several times slower, so a case gets four times as long.
constexpr int kCaseSeconds = 120;
#else
constexpr int kCaseSeconds = 30;
#endif

// Spreads neighbouring inputs such as case numbers 0, 1, 2 over the whole 64-bit range. The
// addition comes first because the later steps would turn 0 into 0.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Written out instead of using std::hash, whose values may differ between standard libraries; a
// replay line needs the same value for the same kind.
std::uint64_t Hash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Base 0 lets strtoull read "0x10" as 16 and "010" as 8. Text left over after the number, as in
// "300x", makes the whole value count as absent, so the default stays.
std::optional<std::uint64_t> EnvNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0') return std::nullopt;
    return value;
}

struct Settings {
    int cases = kDefaultCases;
    std::uint64_t seed = kDefaultSeed;
    std::optional<int> only;
};

Settings ReadSettings() {
    Settings s;
    if (const auto cases = EnvNumber("TALVANE_FILES_CASES"))
        s.cases = static_cast<int>(std::min<std::uint64_t>(*cases, 10'000'000));
    if (const auto seed = EnvNumber("TALVANE_FILES_SEED")) s.seed = *seed;
    if (const auto only = EnvNumber("TALVANE_FILES_CASE")) s.only = static_cast<int>(*only);
    return s;
}

// Answers 0 to n - 1, and 0 for n = 0 without taking a draw, so a caller that indexes must rule
// out an empty range itself. Plain remainder keeps replays the same where
// std::uniform_int_distribution may differ between libraries.
std::size_t Below(std::mt19937_64& rng, std::size_t n) {
    return n == 0 ? 0 : static_cast<std::size_t>(rng() % n);
}

// ---- the steps

using Step = bool (*)(QByteArray&, const Layout&, std::mt19937_64&, std::string&);

// One to eight flips, each at its own random place; the same bit drawn twice is restored. The
// length stays as it was.
bool FlipBits(QByteArray& bytes, const Layout&, std::mt19937_64& rng, std::string& how) {
    if (bytes.isEmpty()) return false;
    const int flips = 1 + static_cast<int>(Below(rng, 8));
    how += "flip bits at";
    for (int i = 0; i < flips; ++i) {
        const std::size_t at = Below(rng, static_cast<std::size_t>(bytes.size()));
        bytes[static_cast<qsizetype>(at)] = static_cast<char>(bytes[static_cast<qsizetype>(at)] ^ (1 << Below(rng, 8)));
        how += ' ' + std::to_string(at);
    }
    return true;
}

bool Overwrite(QByteArray& bytes, const Layout&, std::mt19937_64& rng, std::string& how) {
    if (bytes.isEmpty()) return false;
    const std::size_t at = Below(rng, static_cast<std::size_t>(bytes.size()));
    // Clipped at the end of the data: with 100 bytes, a start at 95 and 16 drawn, 5 bytes are
    // overwritten.
    const std::size_t n = std::min<std::size_t>(1 + Below(rng, 16), static_cast<std::size_t>(bytes.size()) - at);
    for (std::size_t i = 0; i < n; ++i)
        bytes[static_cast<qsizetype>(at + i)] = static_cast<char>(rng());
    how += "overwrite " + std::to_string(n) + " bytes at " + std::to_string(at);
    return true;
}

bool Cut(QByteArray& bytes, const Layout& layout, std::mt19937_64& rng, std::string& how) {
    if (bytes.isEmpty()) return false;
    std::size_t at = Below(rng, static_cast<std::size_t>(bytes.size()));
    // Half the cuts fall where a piece begins or ends, where readers decide what comes next.
    if (!layout.pieces.empty() && rng() % 2 == 0) {
        const Piece& p = layout.pieces[Below(rng, layout.pieces.size())];
        // The limit of size - 1 makes every cut remove at least one byte: a piece ending at 100 in
        // a file of 100 bytes cuts to 99. A piece beginning at 0 can empty the file.
        at = std::min<std::size_t>(rng() % 2 ? p.begin : p.end, static_cast<std::size_t>(bytes.size()) - 1);
    }
    bytes.truncate(static_cast<qsizetype>(at));
    how += "cut to " + std::to_string(at);
    return true;
}

bool Insert(QByteArray& bytes, const Layout&, std::mt19937_64& rng, std::string& how) {
    // The extra 1 allows insertion after the last byte and lets this step work on empty bytes,
    // where the others refuse.
    const std::size_t at = Below(rng, static_cast<std::size_t>(bytes.size()) + 1);
    const std::size_t n = 1 + Below(rng, 64);
    QByteArray inserted;
    if (!bytes.isEmpty() && rng() % 2 == 0) {
        const std::size_t from = Below(rng, static_cast<std::size_t>(bytes.size()));
        // Near the end mid() returns fewer than n bytes, which is why the message below reports
        // the size of the inserted array and not n.
        inserted = bytes.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(n));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            inserted.append(static_cast<char>(rng()));
    }
    bytes.insert(static_cast<qsizetype>(at), inserted);
    how += "insert " + std::to_string(inserted.size()) + " bytes at " + std::to_string(at);
    return true;
}

// Needs begin <= end, since mid() takes a length of -1 as everything up to the end.
QByteArray Mid(const QByteArray& bytes, const Piece& p) {
    return bytes.mid(static_cast<qsizetype>(p.begin), static_cast<qsizetype>(p.end - p.begin));
}

std::string Span(const Piece& p) {
    return std::to_string(p.begin) + ".." + std::to_string(p.end);
}

// A piece of the layout that lies inside the bytes and is not empty.
std::optional<Piece> AnyPiece(const QByteArray& bytes, const Layout& layout, std::mt19937_64& rng) {
    if (layout.pieces.empty()) return std::nullopt;
    Piece p = layout.pieces[Below(rng, layout.pieces.size())];
    // A piece 90..120 over 100 bytes becomes 90..100; one that begins at or past the end is
    // refused below.
    p.end = std::min<std::size_t>(p.end, static_cast<std::size_t>(bytes.size()));
    if (p.begin >= p.end) return std::nullopt;
    return p;
}

bool Repeat(QByteArray& bytes, const Layout& layout, std::mt19937_64& rng, std::string& how) {
    const auto p = AnyPiece(bytes, layout, rng);
    if (!p) return false;
    // One time in four 2 to 31 copies are added, otherwise one. The count is of added copies, so
    // "1 times" leaves the piece in the file twice.
    const int times = rng() % 4 == 0 ? 2 + static_cast<int>(Below(rng, 30)) : 1;
    const QByteArray copy = Mid(bytes, *p).repeated(times);
    bytes.insert(static_cast<qsizetype>(p->end), copy);
    how += "repeat " + Span(*p) + ' ' + std::to_string(times) + " times";
    return true;
}

bool Swap(QByteArray& bytes, const Layout& layout, std::mt19937_64& rng, std::string& how) {
    auto a = AnyPiece(bytes, layout, rng);
    auto b = AnyPiece(bytes, layout, rng);
    if (!a || !b) return false;
    if (b->begin < a->begin) std::swap(a, b);
    // Refuses overlapping pieces and the same piece drawn twice. Neighbours such as 0..10 and
    // 10..25 pass, with an empty middle.
    if (a->end > b->begin) return false;
    const QByteArray first = Mid(bytes, *a), second = Mid(bytes, *b);
    // For 0..10 and 20..25 in 30 bytes the new order is 20..25, 10..20, 0..10, 25..30, so the
    // length does not change.
    bytes = bytes.left(static_cast<qsizetype>(a->begin)) + second + Mid(bytes, {a->end, b->begin}) + first +
            bytes.mid(static_cast<qsizetype>(b->end));
    how += "swap " + Span(*a) + " with " + Span(*b);
    return true;
}

bool Drop(QByteArray& bytes, const Layout& layout, std::mt19937_64& rng, std::string& how) {
    const auto p = AnyPiece(bytes, layout, rng);
    if (!p) return false;
    bytes.remove(static_cast<qsizetype>(p->begin), static_cast<qsizetype>(p->end - p->begin));
    how += "drop " + Span(*p);
    return true;
}

bool Extreme(QByteArray& bytes, const Layout& layout, std::mt19937_64& rng, std::string& how) {
    if (layout.numbers.empty()) return false;
    const Number n = layout.numbers[Below(rng, layout.numbers.size())];
    if (n.offset + n.width > static_cast<std::size_t>(bytes.size())) return false;
    if (n.text) {
        static constexpr std::array<const char*, 12> kTexts{
            "0",     "-1",     "4294967295", "2147483648", "-2147483649", "99999999999999999999999",
            "1e308", "1e-320", "nan",        "inf",        "65535",       "-0"};
        const char* text = kTexts[Below(rng, kTexts.size())];
        // The text may be longer or shorter than the digits it replaces, so everything after it
        // can move; the binary branch below keeps the length.
        bytes.replace(static_cast<qsizetype>(n.offset), static_cast<qsizetype>(n.width), text);
        how += "set the number at " + std::to_string(n.offset) + " to " + text;
        return true;
    }
    // Shifting a 64-bit value by 64 is undefined, so a width of 8 gets its full mask directly.
    const std::uint64_t all = n.width >= 8 ? ~0ull : (1ull << (8 * n.width)) - 1;
    // For a width of 2 these are 0, 1, 65535, 32767, 32768 and a random value: the unsigned limit
    // and both sides of the signed one.
    const std::array<std::uint64_t, 6> values{0, 1, all, all >> 1, (all >> 1) + 1, rng() & all};
    const std::uint64_t value = values[Below(rng, values.size())];
    for (std::size_t i = 0; i < n.width; ++i)
        bytes[static_cast<qsizetype>(n.offset + i)] = static_cast<char>(value >> (8 * i));
    how += "set " + std::to_string(n.width) + " bytes at " + std::to_string(n.offset) + " to " + std::to_string(value);
    return true;
}

// A step that cannot apply returns false before it touches the bytes or the text, so Mutate can
// simply draw another. The order and number of entries decide what a seed produces; changing
// either makes old replay lines give other damage.
constexpr std::array<Step, 8> kSteps{FlipBits, Overwrite, Cut, Insert, Repeat, Swap, Drop, Extreme};

// ---- the guard

char gCaseLine[1024] = {};
// Set only once gCaseLine is complete and cleared after the case, so a death between cases names
// none. It is atomic because the watchdog's thread reads it too.
std::atomic<bool> gCaseRunning{false};

// Runs inside signal handlers, so it uses plain write() and a buffer filled beforehand; stdio or
// an allocation could deadlock there.
void WriteCaseLine() {
    if (!gCaseRunning.load()) return;
    static const char kPrefix[] = "\nthe failing case: ";
    (void)!write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    (void)!write(STDERR_FILENO, gCaseLine, std::strlen(gCaseLine));
    (void)!write(STDERR_FILENO, "\n", 1);
}

#ifndef FILES_SANITIZED
void OnFatalSignal(int signal) {
    WriteCaseLine();
    // With the default action back in place the second raise ends the process by the same signal,
    // so whoever started it still sees the real cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// Watches that each case ends in time; one that does not is reported and the process ends.
class Watchdog {
public:
    // The first call installs the crash reporting and starts the thread, so RunRound makes it
    // before its first case.
    static Watchdog& Get() {
        static Watchdog* watchdog = new Watchdog;  // lives to the end of the process, as its thread does
        return *watchdog;
    }
    void Begin() {
        std::lock_guard lock(mutex_);
        started_ = std::chrono::steady_clock::now();
        running_ = true;
    }
    void End() {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

private:
    Watchdog() {
#ifdef FILES_SANITIZED
        // The fatal signals are left to the sanitizer, which needs them for its own report; it
        // calls back as it dies.
        __sanitizer_set_death_callback(WriteCaseLine);
#else
        for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(s, OnFatalSignal);
#endif
        std::thread([this] { Watch(); }).detach();
    }
    void Watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Nothing notifies wake_, so this is a tick of about one second that releases the
            // mutex for Begin and End meanwhile. A late case is noticed up to about a second after
            // its limit.
            wake_.wait_for(lock, std::chrono::seconds(1));
            if (running_ && std::chrono::steady_clock::now() - started_ > std::chrono::seconds(kCaseSeconds)) {
                std::fprintf(stderr, "\na case ran longer than %d s", kCaseSeconds);
                WriteCaseLine();
                // Ends without destructors or exit handlers, as the stuck reader is still running
                // in another thread. The mutex is still held, so a case finishing just now waits
                // in End and its line stays valid while it is printed.
                std::_Exit(3);
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point started_;
    bool running_ = false;
};

#ifdef FILES_ADDRESS_SANITIZED
// The address sanitizer holds freed blocks back to catch late uses, and its resident size grows by several times
// that hold-back whatever the readers keep; so under it the peak is the heap's own: the most bytes that live
// allocations held at once, counted by its allocation hooks from the start of the process.
std::atomic<std::int64_t> gHeapBytes{0};
std::atomic<std::int64_t> gHeapPeak{0};

void OnAllocated(const volatile void*, std::size_t size) {
    const std::int64_t now = gHeapBytes.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = gHeapPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends when this total is stored or another thread
    // has stored one at least as high.
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
    }
}

// The hook runs before the block is released, so its size can still be asked for; the hook itself
// is given only the address.
void OnFreed(const volatile void* block) {
    gHeapBytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
}

[[maybe_unused]] const int gHooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocated, OnFreed);

long PeakKiB() {
    return static_cast<long>(gHeapPeak.load() / 1024);
}
#else
// A high-water mark that never falls, in KiB on Linux.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
#endif

}  // namespace

Layout TextLayout(const QByteArray& text) {
    Layout layout;
    std::size_t line = 0;
    const auto size = static_cast<std::size_t>(text.size());
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[static_cast<qsizetype>(i)];
        if (c == '\n') {
            layout.pieces.push_back({line, i + 1});
            line = i + 1;
        }
        // Only the first digit of a run starts a number. Signs and points are not part of it, so
        // "-4.5" gives two numbers, 4 and 5.
        if (c >= '0' && c <= '9' &&
            (i == 0 || text[static_cast<qsizetype>(i - 1)] < '0' || text[static_cast<qsizetype>(i - 1)] > '9')) {
            std::size_t end = i;
            while (end < size && text[static_cast<qsizetype>(end)] >= '0' && text[static_cast<qsizetype>(end)] <= '9')
                ++end;
            layout.numbers.push_back({i, end - i, true});
        }
    }
    if (line < size) layout.pieces.push_back({line, size});
    return layout;
}

Mutation Mutate(const QByteArray& good, const std::function<Layout(const QByteArray&)>& layoutOf, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Mutation m{good, {}};
    const int steps = 1 + static_cast<int>(Below(rng, 3));
    // A refused step costs a try but does not count as done. The limit of 20 ends the loop when
    // little applies, so fewer steps than drawn may result.
    for (int done = 0, tries = 0; done < steps && tries < 20; ++tries) {
        const Layout layout = layoutOf(m.bytes);
        std::string how;
        if (!kSteps[Below(rng, kSteps.size())](m.bytes, layout, rng, how)) continue;
        if (!m.how.empty()) m.how += "; ";
        m.how += how;
        ++done;
    }
    return m;
}

RoundResult RunRound(std::string_view kind, const std::vector<Sample>& samples, const Opener& open) {
    const Settings settings = ReadSettings();
    Watchdog& watchdog = Watchdog::Get();
    RoundResult result;
    long baseline = PeakKiB();
    for (int index = 0; index < settings.cases; ++index) {
        if (settings.only && *settings.only != index) continue;
        // No generator carries over from one case to the next, so case 57 run alone gets the seed
        // it has in a full round.
        const std::uint64_t seed = SplitMix(settings.seed ^ Hash(kind) ^ SplitMix(static_cast<std::uint64_t>(index)));
        std::mt19937_64 rng(seed);
        // Needs at least one sample. The choice depends on their number, so adding a sample
        // changes what older replay lines open.
        const Sample& sample = samples[Below(rng, samples.size())];
        // The damage gets a seed of its own, so the opener's later draws do not depend on how many
        // the steps took.
        const Mutation m = Mutate(sample.bytes, sample.layoutOf, rng());
        const std::string line = std::string(kind) + " case " + std::to_string(index) + " of sample \"" + sample.name +
                                 "\" (" + m.how + "); replay with TALVANE_FILES_SEED=" + std::to_string(settings.seed) +
                                 " TALVANE_FILES_CASE=" + std::to_string(index);
        // A line longer than the buffer is cut here; a failure recorded below keeps the full text.
        std::snprintf(gCaseLine, sizeof gCaseLine, "%s", line.c_str());
        gCaseRunning = true;
        watchdog.Begin();
        std::optional<std::string> failure = open(sample, m.bytes, rng);
        watchdog.End();
        gCaseRunning = false;
        if (const long peak = PeakKiB(); peak - baseline > kMostGrowthKiB) {
            if (!failure) failure = "the process grew to " + std::to_string(peak / 1024) + " MiB";
            // The peak stays high after a bad case, so the baseline moves up to it. From 200 MiB a
            // peak of 1300 fails; the next failure then needs more than 2324, and later cases are
            // not blamed for this one.
            baseline = peak;
        }
        if (failure) result.failures.push_back(*failure + "\n  " + line);
        ++result.cases;
    }
    return result;
}

void ExpectNoFailures(const RoundResult& round) {
    // A round that ran nothing must not pass, as when TALVANE_FILES_CASE is 500 and there are 300
    // cases.
    EXPECT_GT(round.cases, 0);
    const std::size_t shown = std::min<std::size_t>(round.failures.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        ADD_FAILURE() << round.failures[i];
    if (round.failures.size() > shown) ADD_FAILURE() << round.failures.size() - shown << " more cases failed";
}

}  // namespace files
