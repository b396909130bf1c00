// Passwords that projects, property grids and scripts carry. They only ever see a password's protected form: the
// clear text sealed (authenticated encryption) under a key of the user's own, which lives in the user's
// configuration folder, readable by that user alone, and is made on first use. A component keeps the protected
// form, gives it from its getter, accepts either form in its setter (Keep) and opens it (Reveal) only at the moment
// it hands the password to a server.
#pragma once

#include <QString>

#include <optional>

namespace tv::secret {

// True when the text has the shape of a protected form. Whether it opens is another matter (Reveal).
bool IsProtected(const QString& text);

// The protected form of a clear text; an empty text stays empty, so that "no password" reads as such. Null when
// the user's key can be neither read nor made.
std::optional<QString> Protect(const QString& clear);

// What a setter stores: a protected form as given, a clear text protected. A text that merely begins like a
// protected form is clear text unless it opens or has a sealed form's whole shape (one sealed under another
// user's key, which Reveal then refuses). Null when the key is not to be had, so that a clear password is never
// kept: the caller reports it.
[[nodiscard]] std::optional<QString> Keep(const QString& given);

// The clear text of a protected form, and any other text as it stands (a password typed before it was kept). Null
// when a protected form does not open: another user's key, or the text was damaged.
std::optional<QString> Reveal(const QString& text);

// The key file, for the user's information and for tests.
QString KeyPath();

}  // namespace tv::secret
