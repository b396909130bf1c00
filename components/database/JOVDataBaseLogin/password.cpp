// The access point's password digests and policy.
#include "components/database/JOVDataBaseLogin/password.h"

#include "components/scalar/common/md5.h"
#include "platform/files/settings.h"

namespace jov::access {

// Digests passwords with a salt shared by the whole process and decides which digests may log in.
// EnterPassword turns typed text into the digest to store, and PasswordMatches hashes a login
// attempt the same way and compares. Digests made under another salt therefore stop matching.
QString DefaultPasswordSalt() {
    return QStringLiteral("plumTigerOceanVelvetQ");
}

const QString& PasswordSalt() {
    // Initialised on the first call; a setting changed later is seen only after a restart.
    static const QString salt =
        tv::Settings(QString::fromLatin1(kSaltKey)).Text(QString::fromLatin1(kSaltName), DefaultPasswordSalt());
    return salt;
}

QString HashPassword(const QString& password, const QString& salt) {
    const QString text = password + salt;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first whatever the host's byte order: U+042F is appended as 2F 04.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    CMd5 md5;
    return md5.HexDigest(bytes);
}

QString HashPassword(const QString& password) {
    return HashPassword(password, PasswordSalt());
}

QString RejectedMarker() {
    // Computed rather than constant, because it changes with the salt.
    return HashPassword(QString());
}

bool IsRejectedDigest(const QString& digest) {
    return digest.isEmpty() || digest == RejectedMarker();
}

bool IsComplexEnough(const QString& password) {
    if (password.size() < 8) return false;
    bool upper = false, lower = false, digit = false, punct = false;
    for (QChar c : password) {
        const char16_t u = c.unicode();
        // Other characters, such as Cyrillic letters or a space, count towards the length but
        // towards no class: "abcdef1!" has three classes and passes, "Пароль12" has one and fails.
        if (u >= u'A' && u <= u'Z')
            upper = true;
        else if (u >= u'a' && u <= u'z')
            lower = true;
        else if (u >= u'0' && u <= u'9')
            digit = true;
        else if ((u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
                 (u >= 0x7B && u <= 0x7E))
            punct = true;
    }
    return int(upper) + int(lower) + int(digit) + int(punct) >= 3;
}

bool EnterPassword(const QString& entered, QString& digest) {
    if (entered == QStringView(kPasswordPlaceholder)) return false;
    const QString d = HashPassword(entered);
    // Compared before the complexity rule, so re-entering the current password keeps its digest
    // even if it is too simple.
    if (d == digest) return false;
    digest = IsComplexEnough(entered) ? d : RejectedMarker();
    return true;
}

bool PasswordMatches(const QString& password, const QString& digest) {
    // A stored marker of a refused password never matches, not even the empty password that it is the digest of.
    return !IsRejectedDigest(digest) && HashPassword(password) == digest;
}

}  // namespace jov::access
