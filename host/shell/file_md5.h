// The MD5 digest of a list of files, read whole and fed into one digest, as the splash window shows it.
#pragma once

#include <QString>
#include <QStringList>

namespace tv::shell {

class FileMd5 {
public:
    void AddFile(const QString& path);
    // 32 lower-case hexadecimal digits; the files are read on the first request. A file that cannot be opened adds
    // nothing.
    QString Digest();

private:
    QStringList files_;
    QString digest_;
    bool computed_ = false;
};

}  // namespace tv::shell
