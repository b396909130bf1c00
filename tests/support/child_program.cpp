// The pipes and the process of a program started beside a test.
#include "tests/support/child_program.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rig {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end.
int Remaining(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The -1 makes a second call harmless; closing the same number twice could hit a descriptor opened
// since.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ChildProgram::ChildProgram(const QString& program, const QStringList& args, bool keepErrors) {
    // A program that stops reading must fail the write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Without keepErrors the error pair stays at -1, which the later steps take as no pipe.
    int in[2], out[2], err[2] = {-1, -1};
    // The flag keeps the test's own pipe ends out of the program. If it inherited the write end of
    // its input, it would never see that input end.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0 || (keepErrors && ::pipe2(err, O_CLOEXEC) != 0)) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) ::close(fd);
        return;
    }
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& arg : args)
        texts.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    // The pointers lead into texts, which must stay unchanged until the program has been spawned.
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (keepErrors) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = -1;
    // The result is an error number, not -1 with errno. On failure pid_ keeps its -1, and
    // Started() is false.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The test must not keep the write ends, or reading would never reach the end of the output.
    if (err[1] >= 0) ::close(err[1]);
    inputFd_ = in[1];
    outputFd_ = out[0];
    errorsFd_ = err[0];
    if (failed != 0) {
        CloseFd(inputFd_);
        CloseFd(outputFd_);
        CloseFd(errorsFd_);
        return;
    }
    pid_ = pid;
}

ChildProgram::~ChildProgram() {
    if (Started() && !ended_) Finish(30000);
    CloseFd(inputFd_);
    CloseFd(outputFd_);
    CloseFd(errorsFd_);
}

bool ChildProgram::Write(QByteArrayView bytes) {
    while (!bytes.isEmpty() && inputFd_ >= 0) {
        const ssize_t written = ::write(inputFd_, bytes.data(), static_cast<size_t>(bytes.size()));
        // A signal that interrupts the write is no failure, and a partial write goes on with the
        // rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.sliced(written);
    }
    return bytes.isEmpty();
}

void ChildProgram::CloseInput() {
    CloseFd(inputFd_);
}

bool ChildProgram::Pump(int timeoutMs) {
    pollfd fds[2];
    // Pointers to the members, so that the loop below can pick the matching buffer and mark a
    // finished pipe closed.
    int* owners[2];
    nfds_t count = 0;
    for (int* fd : {&outputFd_, &errorsFd_}) {
        if (*fd < 0) continue;
        fds[count] = {*fd, POLLIN, 0};
        owners[count++] = fd;
    }
    if (count == 0) return false;
    const int ready = ::poll(fds, count, timeoutMs);
    // An interrupted poll skips the reading and still returns true, so the caller tries again.
    if (ready < 0 && errno != EINTR) return false;
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
        // A hang-up also sets revents, and the read then returns 0, which closes that pipe.
        if (fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(*owners[i], buffer, sizeof buffer);
        if (got > 0)
            (owners[i] == &outputFd_ ? output_ : errors_).append(buffer, got);
        else if (got == 0 || errno != EINTR)
            CloseFd(*owners[i]);
    }
    return outputFd_ >= 0 || errorsFd_ >= 0;
}

QByteArray ChildProgram::ReadLine(int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const qsizetype end = output_.indexOf('\n'); end >= 0) {
            QByteArray line = output_.first(end + 1);
            output_.remove(0, end + 1);
            return line;
        }
        const int left = Remaining(deadline);
        // A last line without a line end is not returned here; it stays in the buffer for
        // Output().
        if (left == 0 || outputFd_ < 0 || !Pump(left)) return {};
    }
}

bool ChildProgram::Finish(int timeoutMs) {
    // A repeated call gives the first outcome again.
    if (!Started() || ended_) return ended_ && inTime_;
    CloseInput();
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Reading while waiting keeps the program from blocking on a full pipe and so never ending.
    while ((outputFd_ >= 0 || errorsFd_ >= 0) && Remaining(deadline) > 0)
        Pump(Remaining(deadline));
    return Reap(Remaining(deadline));
}

bool ChildProgram::Reap(int timeoutMs) {
    bool inTime = true;
    // A descriptor that becomes readable when the program ends, so that the wait can be bounded without a sleep.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
        pollfd exited{pidfd, POLLIN, 0};
        inTime = ::poll(&exited, 1, timeoutMs) > 0;
        ::close(pidfd);
    }
    if (!inTime) ::kill(pid_, SIGKILL);
    int status = 0;
    // Waited for even after a kill, so that no zombie process remains.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    inTime_ = inTime;
    // An end by a signal gives -1 too, even when it came in time.
    exitCode_ = inTime && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return inTime;
}

}  // namespace rig
