// The threads of the test's own process, for tests that a worker is started once and joined when it should be.
#pragma once

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

namespace rig {

// The threads of this process that still run. A thread that was just joined may stay listed by the kernel for a
// moment after the join returned, its last exit steps coming after the join's wake: such a thread is passed over
// once it has left, and otherwise the count is taken again, for up to five seconds, until it is `expected`. A thread
// that was never joined stays counted, and the test sees it.
inline qsizetype Threads(qsizetype expected = -1) {
    const auto count = [] {
        qsizetype running = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly)) continue;  // gone since the list was read
            const QByteArray line = stat.readAll();
            // The state follows the name, which is in parentheses and may itself hold one.
            const qsizetype close = line.lastIndexOf(')');
            const char state = close >= 0 && close + 2 < line.size() ? line[close + 2] : 'R';
            if (state != 'Z' && state != 'X') ++running;
        }
        return running;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    qsizetype now = count();
    while (expected >= 0 && now != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = count();
    }
    return now;
}

}  // namespace rig
