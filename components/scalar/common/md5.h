// The MD5 digest of bytes or of a file as 32 lower-case hexadecimal digits, as the hash and login components send it.
#pragma once

#include <QByteArray>
#include <QString>

namespace jov {

class CMd5 {
public:
    // Digests the bytes; the text is kept, and later file requests return it again.
    QString HexDigest(const QByteArray& bytes);
    // The kept text once one was computed, whatever the path; otherwise the digest of the whole file. A file that
    // cannot be read gives the empty text and leaves nothing kept.
    QString FileHexDigest(const QString& path);

    bool Computed() const { return computed_; }

private:
    bool computed_ = false;
    QString digest_;
};

}  // namespace jov
