// A file held open for appending, opened anew whenever its name comes to point elsewhere.
#include "platform/files/append_file.h"

#include "platform/files/folders.h"
#include "platform/files/paths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tv {
namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const QByteArray& bytes, QString* error) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (error != nullptr) *error = Reason(written < 0 ? errno : ENOSPC);
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// The file's own status, asked of the kernel by descriptor alone: the C library's fstat goes through the call that
// takes a path (an empty one), which runs a name lookup for every write.
int StatusOf(int fd, struct stat& info) {
#ifdef SYS_fstat
    return static_cast<int>(::syscall(SYS_fstat, fd, &info));
#else
    return ::fstat(fd, &info);
#endif
}

}  // namespace

AppendFile::~AppendFile() {
    Close();
}

void AppendFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool AppendFile::Open(const QString& path, const QByteArray& header, QString* error) {
    Close();
    const QByteArray native = NativePath(path).toLocal8Bit();
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        EnsureFileFolder(path);
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    struct stat info {};
    if (fd < 0 || StatusOf(fd, info) != 0) {
        if (error != nullptr) *error = Reason(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (made && !WriteAll(fd, header, error)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    native_ = native;
    sinceNameCheck_ = 0;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

// A file without a link was deleted or replaced; the name itself is walked now and then.
bool AppendFile::StillNamed() {
    struct stat info {};
    if (StatusOf(fd_, info) != 0 || info.st_nlink == 0) return false;
    if (++sinceNameCheck_ < kNameCheck) return true;
    sinceNameCheck_ = 0;
    return ::stat(native_.constData(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

bool AppendFile::Append(const QString& path, const QByteArray& bytes, const QByteArray& header, QString* error) {
    const bool same = fd_ >= 0 && path == path_ && StillNamed();
    if (!same && !Open(path, header, error)) return false;
    if (WriteAll(fd_, bytes, error)) return true;
    Close();
    return false;
}

}  // namespace tv
