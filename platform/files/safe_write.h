// Replacing a file so that a crash or a full disk never leaves it half written: the new content goes into a file
// beside it, is flushed to the disk and then renamed over the old one.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace tv {

// The writer puts the content into the device and answers whether it succeeded; only then is the old file replaced.
// False, with the reason in *error if given, when the file was left as it was.
[[nodiscard]] bool WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                   QString* error = nullptr);

[[nodiscard]] bool WriteFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr);

}  // namespace tv
