// Reads the files in blocks so that a large program file never sits in memory whole.
#include "host/shell/file_md5.h"

#include <QCryptographicHash>
#include <QFile>

namespace tv::shell {

void FileMd5::AddFile(const QString& path) {
    files_.append(path);
    computed_ = false;
}

QString FileMd5::Digest() {
    if (computed_) return digest_;
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const QString& path : files_) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        hash.addData(&file);
    }
    digest_ = QString::fromLatin1(hash.result().toHex());
    computed_ = true;
    return digest_;
}

}  // namespace tv::shell
