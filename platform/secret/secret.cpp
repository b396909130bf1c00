// The protected form is "$tv1$" followed by the Base64 of a random nonce and the sealed UTF-8 text
// (crypto_secretbox: XSalsa20 with Poly1305). The key is 32 random bytes in <config>/secret.key, mode 0600.
#include "platform/secret/secret.h"

#include "platform/files/settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>

namespace tv::secret {
namespace {

constexpr QStringView kMarker = u"$tv1$";

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool ReadExactly(int fd, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteExactly(int fd, const unsigned char* in, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the user's key; makes it when there is none. A key that others may read is tightened to the user alone
// before it is used; one that is not a regular file of the user's, or has the wrong size, is not used at all.
std::optional<Key> LoadKey() {
    if (sodium_init() < 0) return std::nullopt;
    const QByteArray path = QFile::encodeName(KeyPath());
    Key key{};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            const bool sound = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                               st.st_size == static_cast<off_t>(key.size()) &&
                               ((st.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0) &&
                               ReadExactly(fd, key.data(), key.size());
            ::close(fd);
            if (!sound) return std::nullopt;
            return key;
        }
        if (errno != ENOENT) return std::nullopt;
        if (!QDir().mkpath(QFileInfo(KeyPath()).absolutePath())) return std::nullopt;
        // Made aside and linked into place, so that two programs starting at once agree on one key.
        const QByteArray aside = path + ".new." + QByteArray::number(::getpid());
        const int out = ::open(aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) return std::nullopt;
        randombytes_buf(key.data(), key.size());
        const bool written = WriteExactly(out, key.data(), key.size()) && ::fsync(out) == 0;
        ::close(out);
        if (written && ::link(aside.constData(), path.constData()) != 0 && errno != EEXIST) {
            ::unlink(aside.constData());
            return std::nullopt;
        }
        ::unlink(aside.constData());
        if (!written) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Key> UserKey() {
    static std::mutex mutex;
    static std::optional<Key> key;
    const std::lock_guard lock(mutex);
    if (!key) key = LoadKey();
    return key;
}

constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// The sealed bytes of a protected form; empty when the text after the marker is no sealed message.
QByteArray SealedBytes(const QString& text) {
    const QByteArray sealed =
        QByteArray::fromBase64(text.mid(kMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return sealed.size() > kOverhead && sealed.toBase64() == text.mid(kMarker.size()).toLatin1() ? sealed
                                                                                                 : QByteArray();
}

// Whether a text has the whole shape of what Protect makes: the marker and a nonce, a tag and a message in the
// base64 form that Protect writes.
bool Sealed(const QString& text) {
    return IsProtected(text) && !SealedBytes(text).isEmpty();
}

}  // namespace

QString KeyPath() {
    return UserConfigFolder() + QStringLiteral("/secret.key");
}

bool IsProtected(const QString& text) {
    return text.startsWith(kMarker);
}

std::optional<QString> Protect(const QString& clear) {
    if (clear.isEmpty()) return QString();
    const std::optional<Key> key = UserKey();
    if (!key) return std::nullopt;
    const QByteArray message = clear.toUtf8();
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.data()),
                          static_cast<unsigned long long>(message.size()), nonce, key->data());
    return kMarker.toString() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> Keep(const QString& given) {
    if (IsProtected(given) && (Sealed(given) || Reveal(given))) return given;
    return Protect(given);
}

std::optional<QString> Reveal(const QString& text) {
    if (!IsProtected(text)) return text;
    const QByteArray sealed = SealedBytes(text);
    if (sealed.isEmpty()) return std::nullopt;
    const std::optional<Key> key = UserKey();
    if (!key) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - kOverhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce, key->data()) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

}  // namespace tv::secret
