// Password digests of the access point: a salted MD5 of the password's UTF-16LE bytes, the marker of a password
// refused as too simple, the complexity rule applied when an administrator enters one, and the login comparison.
#pragma once

#include <QString>

namespace jov::access {

// The salt appended to every password before it is digested; a setting of the user's, read once when the library
// loads. Every installation that shares one users table must use the same value.
const QString& PasswordSalt();
// The salt's value where the setting is absent.
QString DefaultPasswordSalt();
// The key and value name under which the setting is kept.
inline constexpr const char* kSaltKey = "Database\\Access";
inline constexpr const char* kSaltName = "PasswordSalt";

// 32 lower-case hexadecimal digits: MD5 of the UTF-16LE code units of password + salt.
QString HashPassword(const QString& password, const QString& salt);
QString HashPassword(const QString& password);

// The digest stored for a password refused at entry: that of the empty password.
QString RejectedMarker();
// No acceptable password was set: an empty digest or the rejected marker.
bool IsRejectedDigest(const QString& digest);

// At least 8 code units and 3 of the classes upper-case Latin, lower-case Latin, decimal digit, ASCII punctuation.
bool IsComplexEnough(const QString& password);

// The placeholder that a password cell shows instead of the password.
inline constexpr char16_t kPasswordPlaceholder[] = u"************";

// What an entered password does to a stored digest: nothing for the placeholder or the current password (false),
// otherwise the digest becomes that of the password or, when it is too simple, the rejected marker (true: the
// password-changed flag is to be set).
bool EnterPassword(const QString& entered, QString& digest);

// Whether a password logs a user in: its digest equals the stored one, which must be neither empty nor the
// rejected marker.
bool PasswordMatches(const QString& password, const QString& digest);

}  // namespace jov::access
