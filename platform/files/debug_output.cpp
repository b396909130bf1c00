// The debug output's file: held open for the process, written under a lock, moved aside when it grows too big.
#include "platform/files/debug_output.h"

#include "platform/files/append_file.h"
#include "platform/files/settings.h"
#include "platform/window/clock.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace tv {
namespace {

struct DebugFile {
    std::mutex lock;
    AppendFile file;
};

DebugFile& Shared() {
    static DebugFile shared;
    return shared;
}

}  // namespace

QString DebugOutputPath() {
    return UserDataFolder() + QStringLiteral("/log/debug.log");
}

void DebugOutput(const QString& line) {
    const QByteArray bytes =
        (Clock::WallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + line + u'\n').toUtf8();
    DebugFile& debug = Shared();
    const std::lock_guard guard(debug.lock);
    const QString path = DebugOutputPath();
    // The size is asked of the file each time: another program of the user's may write it too, or move it aside.
    const qint64 size = QFileInfo(path).size();
    if (size > 0 && size + bytes.size() > kDebugOutputBytes) {
        debug.file.Close();
        const QString aside = path + QStringLiteral(".1");
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
    (void)debug.file.Append(path, bytes);
}

}  // namespace tv
