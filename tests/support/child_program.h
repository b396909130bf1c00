// A program that a test starts beside itself, with its standard input and output on pipes. It is started with
// posix_spawn, which the thread sanitizer follows: Qt's own process start runs the child in the parent's memory through
// a clone that the sanitizer cannot see, and from then on it takes locked exchanges between threads for races.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace rig {

class ChildProgram {
public:
    // Starts `program` (looked up in PATH when it has no folder) with `args`; its standard error goes to the test's
    // own unless `keepErrors`, which collects it for Errors().
    ChildProgram(const QString& program, const QStringList& args, bool keepErrors = false);
    // Closes the program's input and waits a bounded time for its end; then it is killed.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0; }

    // Writes all of `bytes` to the program's input; false when it no longer reads.
    bool Write(QByteArrayView bytes);
    void CloseInput();
    // The next line of its output, with its line end; empty when none came within `timeoutMs` or the output ended.
    QByteArray ReadLine(int timeoutMs);

    // Closes the input and waits for the end, collecting what it writes; false when it had not ended within
    // `timeoutMs`, and it is killed then.
    bool Finish(int timeoutMs);
    // After Finish: the exit code, or -1 when the program did not end by itself.
    int ExitCode() const { return exitCode_; }
    // After Finish: the output that no ReadLine took, and the collected standard error.
    const QByteArray& Output() const { return output_; }
    const QByteArray& Errors() const { return errors_; }

private:
    // Reads what is there into the buffers, waiting at most `timeoutMs`; false when nothing more can come.
    bool Pump(int timeoutMs);
    // Waits at most `timeoutMs` for the program's end, then kills it; records how it ended.
    bool Reap(int timeoutMs);

    pid_t pid_ = -1;
    int inputFd_ = -1, outputFd_ = -1, errorsFd_ = -1;
    int exitCode_ = -1;
    bool ended_ = false, inTime_ = false;
    QByteArray output_, errors_;
};

}  // namespace rig
