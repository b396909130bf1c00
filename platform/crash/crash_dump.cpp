// The async-signal-safe dump writer and the handler that calls it.
#include "platform/crash/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tv::crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t kNameCapacity = 4096;
constexpr int kMaxFrames = 128;

char gName[kNameCapacity];
// The handler's own stack: a stack overflow leaves none to run on.
alignas(16) char gAlternateStack[64 * 1024];

// Writes the whole text, retrying when interrupted; a failing descriptor gives up quietly.
void Put(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

void Put(int fd, const char* text) {
    Put(fd, text, std::strlen(text));
}

// Unsigned decimal or hexadecimal into the caller's buffer, zero-terminated, without the C library's formatting.
const char* Number(unsigned long long value, unsigned base, char (&buffer)[32]) {
    char* end = buffer + sizeof buffer - 1;
    *end = '\0';
    char* p = end;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        *--p = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    return p;
}

void PutNumber(int fd, long long value) {
    char buffer[32];
    if (value < 0) Put(fd, "-");
    Put(fd, Number(value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value, 10, buffer));
}

void PutHex(int fd, unsigned long long value) {
    char buffer[32];
    Put(fd, "0x");
    Put(fd, Number(value, 16, buffer));
}

// Two or four digits, zero-padded.
void Digits(char*& out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out += count;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGSYS:
            return "SIGSYS";
        default:
            return "signal";
    }
}

// The executable mappings of files: the program and every library loaded, each with the range it lies at.
void PutModules(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char chunk[4096];
    char line[1024];
    std::size_t length = 0;
    auto flush = [&] {
        line[length] = '\0';
        // "start-end perms offset dev inode path": code is mapped with x, a file's path starts with a slash.
        const char* perms = std::strchr(line, ' ');
        const char* path = std::strchr(line, '/');
        if (perms != nullptr && path != nullptr && perms[3] == 'x') {
            Put(fd, line, static_cast<std::size_t>(perms - line));
            Put(fd, " ");
            Put(fd, path);
            Put(fd, "\n");
        }
        length = 0;
    };
    for (;;) {
        const ssize_t got = ::read(maps, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                flush();
            } else if (length + 1 < sizeof line) {
                line[length++] = chunk[i];
            }
        }
    }
    if (length > 0) flush();
    ::close(maps);
}

void OnFatalSignal(int signal, siginfo_t* info, void* /*context*/) {
    const int savedErrno = errno;
    // A writer that fails leaves nothing behind and changes nothing of how the process ends.
    WriteCrashDump(gName, signal, info);
    errno = savedErrno;
    // The default action, as if no handler had been there: the signal is raised again and, pending until the
    // handler returns, ends the process as it says (with a core where the system keeps one).
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

}  // namespace

void FormatDumpSuffix(std::time_t moment, char* out) {
    // Days since 1970-01-01 into a civil date (the proleptic Gregorian calendar), then the time of day.
    long long days = moment / 86400;
    long long seconds = moment % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));

    char* p = out;
    *p++ = '_';
    Digits(p, year, 4);
    Digits(p, month, 2);
    Digits(p, day, 2);
    *p++ = '_';
    Digits(p, static_cast<int>(seconds / 3600), 2);
    Digits(p, static_cast<int>(seconds / 60 % 60), 2);
    Digits(p, static_cast<int>(seconds % 60), 2);
    std::memcpy(p, "_jov.dmp", 9);
}

int WriteCrashDump(const char* name, int signal, const siginfo_t* info) {
    char path[kNameCapacity + kSuffixSize];
    const std::size_t length = strnlen(name, kNameCapacity - 1);
    std::memcpy(path, name, length);
    FormatDumpSuffix(::time(nullptr), path + length);

    // A new file every time: two failures in the same second leave the later dump.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    Put(fd, "signal: ");
    PutNumber(fd, signal);
    Put(fd, " ");
    Put(fd, SignalName(signal));
    Put(fd, "\n");
    if (info != nullptr) {
        Put(fd, "code: ");
        PutNumber(fd, info->si_code);
        Put(fd, "\naddress: ");
        PutHex(fd, reinterpret_cast<unsigned long long>(info->si_addr));
        Put(fd, "\n");
    }
    Put(fd, "process: ");
    PutNumber(fd, ::getpid());
    Put(fd, "\nthread: ");
    PutNumber(fd, static_cast<long long>(::syscall(SYS_gettid)));
    Put(fd, "\n\nbacktrace:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    Put(fd, "\nmodules:\n");
    PutModules(fd);
    ::close(fd);
    return 0;
}

void InstallCrashDumpFilter(const char* name) {
    const std::size_t length = strnlen(name, kNameCapacity - 1);
    std::memcpy(gName, name, length);
    gName[length] = '\0';
    // The first backtrace loads the unwinder; that must not happen inside the handler.
    void* warm[1];
    ::backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
}

}  // namespace tv::crash
