// The threads of the test's own process, for tests that a worker is started once and joined when it should be.
#pragma once

#include <QDir>
#include <QFile>

namespace rig {

// The threads of this process that have not begun to exit. A thread's join returns once the thread has left its
// own code, while the kernel may list it for a moment longer; by then the kernel has marked it exiting (the flag
// PF_EXITING in its stat), so it is passed over here, as is one that has left the list since it was read.
inline qsizetype Threads() {
    constexpr unsigned long kExiting = 0x4;  // PF_EXITING
    qsizetype running = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;  // gone since the list was read
        // The fields after the name, which is in parentheses and may itself hold one: the state, then five
        // numbers, then the flags.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 7) continue;
        const char state = fields[0].isEmpty() ? 'R' : fields[0][0];
        const unsigned long flags = fields[6].toULong();
        if (state != 'Z' && state != 'X' && (flags & kExiting) == 0) ++running;
    }
    return running;
}

}  // namespace rig
