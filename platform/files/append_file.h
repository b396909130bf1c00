// A file that takes text at its end again and again, as a journal does, held open between the writes.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace tv {

// Appends to the file a path names, keeping it open for the next time. Before each write the open file is asked
// whether it still has a name: one deleted, or replaced by a rewrite (a new file renamed over it), is let go and the
// path opened anew, so those writes land where the name points, as if the file were opened for each one. Whether
// the path still names the open file is looked up by the name only every kNameCheck writes, since that costs a walk
// of the path: a file renamed away takes at most that many more lines before they go to the name again. Each write
// reaches the file before Append returns; nothing is buffered.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Writes `bytes` at the end of the file; a file that had to be made (its folder too) gets `header` first.
    // False, with the reason in *error if given, when the file cannot be opened or written.
    [[nodiscard]] bool Append(const QString& path, const QByteArray& bytes, const QByteArray& header = {},
                              QString* error = nullptr);
    void Close();

    static constexpr int kNameCheck = 64;

private:
    bool Open(const QString& path, const QByteArray& header, QString* error);
    bool StillNamed();

    int fd_ = -1;
    QString path_;
    QByteArray native_;
    int sinceNameCheck_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace tv
