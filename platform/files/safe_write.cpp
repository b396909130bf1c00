// Replacing a file so that a crash or a full disk never leaves it half written: the new content goes into a file
// beside it, is flushed to the disk and then renamed over the old one.
#include "platform/files/safe_write.h"

#include "platform/files/paths.h"

#include <QSaveFile>

namespace tv {

bool WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    const QString native = NativePath(path);
    if (native.isEmpty()) return fail(QStringLiteral("No file name given"));
    QSaveFile file(native);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (!writer(file)) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Writing was abandoned");
        file.cancelWriting();
        return fail(reason);
    }
    // The commit's own flush does not report a short write (a full disk, a size limit) and would rename the cut
    // file over the old one, so the buffer is flushed and tested first.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error) {
    return WriteFileSafely(
        path, [bytes](QIODevice& device) { return device.write(bytes.data(), bytes.size()) == bytes.size(); }, error);
}

}  // namespace tv
