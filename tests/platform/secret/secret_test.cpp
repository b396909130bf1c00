#include "platform/secret/secret.h"

#include "platform/files/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace tv::secret {
namespace {

int ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

TEST(Secret, ClearTextsComeBackAndNeverShowInTheProtectedForm) {
    for (const QString& clear : {QStringLiteral("correct horse battery"), QStringLiteral("Пароль;DSN=x--'`\"")}) {
        const std::optional<QString> sealed = Protect(clear);
        ASSERT_TRUE(sealed);
        EXPECT_TRUE(IsProtected(*sealed));
        EXPECT_FALSE(sealed->contains(clear));
        EXPECT_EQ(Reveal(*sealed), clear);
        // A fresh nonce each time, yet both open.
        const std::optional<QString> again = Protect(clear);
        EXPECT_NE(again, sealed);
        EXPECT_EQ(Reveal(*again), clear);
    }
    EXPECT_EQ(Protect(QString()), QString());
    EXPECT_EQ(ModeOf(KeyPath()), 0600);
}

TEST(Secret, SettersKeepEitherFormAsTheProtectedOne) {
    const QString kept = Keep(QStringLiteral("secret")).value_or(QString());
    EXPECT_TRUE(IsProtected(kept));
    EXPECT_EQ(Keep(kept), kept);
    EXPECT_EQ(Reveal(kept), QStringLiteral("secret"));
    EXPECT_EQ(Keep(QString()), QString());
    // A text typed before it was kept is taken as the password itself.
    EXPECT_EQ(Reveal(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(Secret, DamagedFormsDoNotOpen) {
    const QString sealed = *Protect(QStringLiteral("secret"));
    QString flipped = sealed;
    const qsizetype middle = flipped.size() / 2;
    flipped[middle] = flipped[middle] == u'A' ? u'B' : u'A';
    for (const QString& bad :
         {flipped, sealed.left(sealed.size() / 2), QStringLiteral("$tv1$"), QStringLiteral("$tv1$!!not base64!!")})
        EXPECT_FALSE(Reveal(bad)) << bad.toStdString();
}

// The form sealed directly with libsodium under a given key.
QString SealedUnder(char keyByte, const QByteArray& message) {
    unsigned char key[crypto_secretbox_KEYBYTES];
    std::memset(key, keyByte, sizeof key);
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.data()),
                          message.size(), nonce, key);
    return QStringLiteral("$tv1$") + QString::fromLatin1(sealed.toBase64());
}

// A clear password that only begins like a protected form is protected like any other; a form sealed under
// another user's key keeps its shape, and is kept as it is (it does not open here).
TEST(Secret, ATextBeginningWithTheMarkerIsClearUnlessItIsASealedForm) {
    const QString sealed = *Protect(QStringLiteral("secret"));
    for (const QString& clear : {QStringLiteral("$tv1$"), QStringLiteral("$tv1$abc"),
                                 QStringLiteral("$tv1$!!not base64!!"), sealed.left(sealed.size() / 2)}) {
        const std::optional<QString> kept = Keep(clear);
        ASSERT_TRUE(kept) << clear.toStdString();
        EXPECT_NE(*kept, clear);
        EXPECT_EQ(Reveal(*kept), clear);
    }
    const QString foreign = SealedUnder('j', "x");
    EXPECT_EQ(Keep(foreign), foreign);
    EXPECT_FALSE(Reveal(foreign));
}

// Run in a process of its own, so that the key is read afresh.
TEST(SecretDeathTest, WithoutAKeyNothingIsKept) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The configuration folder would lie under a plain file: no key can be made there.
            const QString file = QFileInfo(UserConfigFolder() + QStringLiteral("/../../blocked")).absoluteFilePath();
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile blocker(file);
            if (!blocker.open(QIODevice::WriteOnly)) std::exit(2);
            blocker.close();
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(file + QStringLiteral("/config")));
            const bool none = !Keep(QStringLiteral("secret")) && !Protect(QStringLiteral("secret"));
            const bool empty = Keep(QString()) == QString();
            std::exit(none && empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Run in a process of its own, so that the key is read afresh.
TEST(SecretDeathTest, AKeyOthersMayReadIsTightenedAndUsedAndAForeignFormFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString folder = QFileInfo(UserConfigFolder() + QStringLiteral("/../../other")).absoluteFilePath();
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
            QDir().mkpath(QFileInfo(KeyPath()).absolutePath());
            QFile key(KeyPath());
            if (!key.open(QIODevice::WriteOnly) || key.write(QByteArray(32, 'k')) != 32) std::exit(2);
            key.close();
            ::chmod(QFile::encodeName(KeyPath()).constData(), 0644);
            const bool ours = Reveal(SealedUnder('k', "Пароль")) == QStringLiteral("Пароль");
            const bool foreign = !Reveal(SealedUnder('j', "x"));
            const bool tightened = ModeOf(KeyPath()) == 0600;
            std::exit(ours && foreign && tightened ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tv::secret
