// The file hash and the random number on the rig.
#include "tests/components/scalar/dates/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace scalar_dates_test {
namespace {

using ::testing::ElementsAre;

class HashTest : public RigTest {
protected:
    // The local QFile closes when the function returns, so the bytes are on disk before the
    // component opens the path. The open check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString Write(const char* name, const QByteArray& bytes) {
        QString path = dir_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The folder and the files in it are deleted with the fixture, so paths from Write are valid
    // only within one test.
    QTemporaryDir dir_;
};

TEST_F(HashTest, SendsTheDigestThatMd5sumComputes) {
    QByteArray bytes;
    // Since 7 is odd, i * 7 % 256 runs through all 256 byte values before it repeats. Zero bytes
    // and line ends are therefore in the data, and a text-mode read or a stop at the first zero
    // would change the digest.
    for (int i = 0; i < 100000; ++i)
        bytes.append(static_cast<char>(i * 7 % 256));
    const QString path = Write("data.bin", bytes);
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    // This test needs an md5sum program on the path; if it cannot be started, the wait returns
    // false and the test stops here.
    ASSERT_TRUE(md5sum.waitForFinished());
    // The tool prints the digest, spaces and then the file name, so the part before the first
    // space is the digest. The length check below catches an empty or error output.
    const QString expected = QString::fromLatin1(md5sum.readAllStandardOutput()).section(u' ', 0, 0);
    ASSERT_EQ(expected.size(), 32);

    rig::Instance& hash = Make("JOV.HashCalc.1");
    hash.Set(u"FileName", path);
    hash.SendInt(1, 0);  // any value, a 0 included
    EXPECT_THAT(Texts(hash, 2), ElementsAre(expected));
    EXPECT_EQ(hash.Last(2)->typed->kind, jov::kind::kText);
}

TEST_F(HashTest, RfcMessageInAFileAndAnEmptyFile) {
    rig::Instance& hash = Make("JOV.HashCalc.1");
    hash.Set(u"FileName", Write("abc.txt", "abc"));
    hash.SendInt(1, 1);
    // The same instance hashes a second file, so its digest must start afresh on each pulse; state
    // left from "abc" would spoil the digest of the empty file.
    hash.Set(u"FileName", Write("empty.txt", {}));
    hash.SendInt(1, 1);
    EXPECT_THAT(Texts(hash, 2), ElementsAre(QStringLiteral("900150983cd24fb0d6963f7d28e17f72"),
                                            QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")));
}

TEST_F(HashTest, UnreadableFileSendsEmptyTextAndNoNameSendsNothing) {
    rig::Instance& hash = Make("JOV.HashCalc.1");
    // No FileName has been set yet, and this case stays silent, unlike a name that cannot be read,
    // which is answered with an empty text.
    hash.SendInt(1, 1);
    EXPECT_TRUE(hash.SentOn(2).empty());
    hash.Set(u"FileName", dir_.filePath(QStringLiteral("missing.bin")));
    hash.SendInt(1, 1);
    hash.Set(u"FileName", dir_.path());  // a folder
    hash.SendInt(1, 1);
    EXPECT_THAT(Texts(hash, 2), ElementsAre(QString(), QString()));
}

TEST_F(HashTest, HashTypeTakesOnlyExactlyMd5) {
    rig::Instance& hash = Make("JOV.HashCalc.1");
    EXPECT_EQ(hash.Get(u"HashType")->ToText(), QStringLiteral("MD5"));
    // Both a different case and another algorithm's name are ignored, leaving the earlier value in
    // place.
    hash.Set(u"HashType", QStringLiteral("md5"));
    hash.Set(u"HashType", QStringLiteral("SHA1"));
    EXPECT_EQ(hash.Get(u"HashType")->ToText(), QStringLiteral("MD5"));
}

class RandomTest : public RigTest {
protected:
    std::vector<float> Draw(rig::Instance& random, int n) {
        // Earlier output is dropped first, so the returned list holds only the values of this call
        // and its size can be compared with n.
        random.ClearSent();
        for (int i = 0; i < n; ++i)
            random.SendInt(1, 1);
        return Floats(random, 2);
    }
};

TEST_F(RandomTest, DefaultsDrawFromMinusOneToOne) {
    rig::Instance& random = Make("JOV.RandomFloat.1");
    const std::vector<float> values = Draw(random, 2000);
    ASSERT_EQ(values.size(), 2000u);
    // Each extreme starts at the opposite end of the interval, so the first draw replaces both.
    float lo = 1, hi = -1;
    for (float v : values) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Spread over the interval, not stuck.
    EXPECT_LT(lo, -0.9f);
    // With uniform draws, the chance that all 2000 miss the top twentieth of the interval is
    // 0.95^2000, below 1e-44, so a failure here means a real fault in the spread.
    EXPECT_GT(hi, 0.9f);
    EXPECT_EQ(random.Last(2)->kind, jov::kind::kFloat);
}

TEST_F(RandomTest, OnlyAPulseOfOneDraws) {
    rig::Instance& random = Make("JOV.RandomFloat.1");
    random.SendInt(1, 2);
    random.SendInt(1, 0);
    EXPECT_TRUE(random.SentOn(2).empty());
}

TEST_F(RandomTest, EqualReversedAndInfiniteBoundsEnd) {
    rig::Instance& random = Make("JOV.RandomFloat.1");
    random.Set(u"MinimumOfDistribution", 3.0f);
    random.Set(u"MaximumOfDistribution", 3.0f);
    // The interval from 3 up to but not including 3 is empty, so equal bounds must give the bound
    // itself.
    EXPECT_THAT(Draw(random, 3), ElementsAre(3.0f, 3.0f, 3.0f));

    random.Set(u"MinimumOfDistribution", 10.0f);
    random.Set(u"MaximumOfDistribution", 5.0f);
    for (float v : Draw(random, 200)) {
        EXPECT_GE(v, 5.0f);
        EXPECT_LT(v, 10.0f);
    }
    // The draw puts reversed bounds in order for itself; the stored properties stay as they were
    // set.
    EXPECT_EQ(random.Get(u"MinimumOfDistribution")->ToFloat(), 10.0f);

    // Large finite bounds of opposite signs: their span overflows single precision, not the draw.
    random.Set(u"MinimumOfDistribution", -3e38f);
    // The span is 6e38, while the largest float is about 3.4e38.
    random.Set(u"MaximumOfDistribution", 3e38f);
    float lo = 0, hi = 0;
    for (float v : Draw(random, 200)) {
        EXPECT_GE(v, -3e38f);
        EXPECT_LT(v, 3e38f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -1e38f);
    EXPECT_GT(hi, 1e38f);

    // An infinite bound leaves no usable interval. The pulse must still be answered once, with
    // NaN, and must not loop in search of a fitting value.
    random.Set(u"MaximumOfDistribution", std::numeric_limits<float>::infinity());
    const std::vector<float> values = Draw(random, 1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(std::isnan(values[0]));
}

TEST_F(RandomTest, ResendRequestAsksThePulseSource) {
    rig::Instance& random = Make("JOV.RandomFloat.1");
    rig_.Run(true);
    // The count is taken after the start and compared as a difference, so requests made while
    // starting do not matter.
    const int before = random.ResendRequests(1);
    random.RequestResend(2);
    EXPECT_EQ(random.ResendRequests(1), before + 1);
    // A 0 fills the pin without drawing a number, since only 1 draws. From here on a request on
    // pin 2 is no longer passed back, and it is not answered with a number either.
    random.SendInt(1, 0);  // the pin holds a value now
    random.RequestResend(2);
    EXPECT_EQ(random.ResendRequests(1), before + 1);
    EXPECT_TRUE(random.SentOn(2).empty());
}

}  // namespace
}  // namespace scalar_dates_test
