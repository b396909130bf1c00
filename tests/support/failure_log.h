// What a test needs to see a component's failure in the event log: a path that cannot be written and the failures
// recorded under a component's caption since the test began. A test that uses it links talvane_logstore and builds
// Windowslog.
#pragma once

#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rig {

// A path that cannot be written, since its folder is a file of `dir`.
inline QString Unwritable(const QTemporaryDir& dir, const QString& name) {
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
    if (blocker.open(QIODevice::WriteOnly)) blocker.close();
    return blocker.fileName() + u'/' + name;
}

// The failures that components record in the event log from now on: a count of those that name an instance's caption
// and hold a text. The log outlives a test, so what was there before is not looked at.
class FailureLog {
public:
    int Count(Instance& in, const QString& text) const {
        return Count(in.Get(u"Caption")->ToText().value_or(QString()), text);
    }
    // The same by the caption itself, for what an instance records as it closes.
    int Count(const QString& caption, const QString& text) const {
        tv::LogPosition at = start_;
        int found = 0;
        for (const tv::LogRecord& r : Store().RecordsAfter(at))
            found += r.text.contains(QStringLiteral(": %1: ").arg(caption) + text) &&
                     r.flags == tv::logrecord::kFailureFlags;
        return found;
    }

private:
    static tv::LogStore Store() { return tv::LogStore(tv::LogStore::DefaultPath()); }
    tv::LogPosition start_ = Store().End();
};

}  // namespace rig
