// The MD5 digest of bytes or of a file.
#include "components/scalar/common/md5.h"

#include "platform/files/paths.h"

#include <QCryptographicHash>
#include <QFile>

namespace jov {

QString CMd5::HexDigest(const QByteArray& bytes) {
    digest_ = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    computed_ = true;
    return digest_;
}

QString CMd5::FileHexDigest(const QString& path) {
    if (computed_) return digest_;
    QFile file(tv::NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Read in pieces, so that a file larger than memory is digested too.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) return {};
    digest_ = QString::fromLatin1(hash.result().toHex());
    computed_ = true;
    return digest_;
}

}  // namespace jov
