// What the components under test write to the debug output, read back from its file for the tests that read their
// debug lines.
#pragma once

#include "platform/files/debug_output.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace detector_test {

// The lines that the debug output's file takes while this lives, each without the time in front of it.
class DebugLines {
public:
    DebugLines() : from_(QFileInfo(tv::DebugOutputPath()).size()) {}
    QStringList Lines() const {
        // "yyyy-MM-dd HH:mm:ss.zzz " before each line.
        constexpr qsizetype kStamp = 24;
        QFile file(tv::DebugOutputPath());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from_)) return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
            lines << line.mid(kStamp);
        return lines;
    }
    int Count(const QString& pattern) const {
        return static_cast<int>(Lines().filter(QRegularExpression(pattern)).size());
    }

private:
    qint64 from_;
};

}  // namespace detector_test
