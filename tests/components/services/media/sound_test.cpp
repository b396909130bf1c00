// The sound alarm: wave files read alone (a valid one made by sox), then the component's commands, its resolution of
// file names and its record of files it cannot play.
#include "components/services/JovSound/wave_sound.h"
#include "suite/log/log_store.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace services_test {
namespace {

using jov::services::ParseWave;

// A canonical 44-byte header and `frames` frames of 16-bit samples; `dataLength` overrides the size it states.
QByteArray Wave(int channels, int rate, int bits, int frames, int tag = 1, qint64 dataLength = -1) {
    const int frameBytes = channels * bits / 8;
    const quint32 length =
        dataLength >= 0 ? static_cast<quint32>(dataLength) : static_cast<quint32>(frames * frameBytes);
    QByteArray b("RIFF\0\0\0\0WAVEfmt ", 16);
    auto put32 = [&b](quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&b](quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    put32(16);
    put16(static_cast<quint16>(tag));
    put16(static_cast<quint16>(channels));
    put32(static_cast<quint32>(rate));
    put32(static_cast<quint32>(rate * frameBytes));
    put16(static_cast<quint16>(frameBytes));
    put16(static_cast<quint16>(bits));
    b += "data";
    put32(length);
    b += QByteArray(frames * frameBytes, '\x11');
    qToLittleEndian(static_cast<quint32>(b.size() - 8), b.data() + 4);
    return b;
}

// The tones that the alarm clock, the operator message and this fallback are made of: 16-bit mono samples of
// round(0.3 * 32767 * sin(2 pi f i / rate)), round(rate * seconds) of them, sequences played one after the other.
TEST(WaveSoundTest, SineTonesAndTheirSequences) {
    const tv::PcmSound tone = tv::SineTone(1000, 0.1);
    EXPECT_EQ(tone.rate, 22050);
    EXPECT_EQ(tone.channels, 1);
    EXPECT_EQ(tone.bits, 16);
    ASSERT_EQ(tone.Frames(), 2205);
    for (const int i : {0, 1, 5, 11, 2204}) {
        const double expected = std::round(0.3 * 32767 * std::sin(2 * M_PI * 1000 * i / 22050.0));
        EXPECT_EQ(qFromLittleEndian<qint16>(tone.samples.constData() + 2 * i), expected) << i;
    }
    EXPECT_EQ(jov::services::DefaultSound().Frames(), 6615) << "0.3 s of 880 Hz";
    tv::PcmSound call;
    tv::AppendSound(call, tv::SineTone(500, 0.25));
    tv::AppendSound(call, tone);
    EXPECT_EQ(call.Frames(), 5513 + 2205);
    EXPECT_EQ(call.samples.right(tone.samples.size()), tone.samples);
    tv::SoundPlayer player;  // without a sound device nothing sounds and nothing fails
    player.Play(call);
    player.Play(tv::PcmSound{});
    player.Stop();
}

TEST(WaveSoundTest, DamagedAndUnplayableFilesSayWhy) {
    QByteArray noData = Wave(1, 8000, 16, 0);
    noData.chop(8);
    QByteArray junkAfterFormat = Wave(1, 8000, 16, 4);
    junkAfterFormat.insert(36, QByteArray("LIST\xff\xff\xff\x7f", 8));  // a chunk longer than the file
    const struct {
        QByteArray bytes;
        const char16_t* words;
    } cases[] = {
        {QByteArray(), u"не файл WAV"},
        {QByteArray("RIFF\x10\0\0\0AVI LIST", 16), u"не файл WAV"},
        {Wave(1, 8000, 16, 100, 1, 400), u"длиннее файла"},  // cut short: 200 of 400 bytes
        {noData, u"нет блока данных"},
        {junkAfterFormat, u"длиннее файла"},
        {Wave(1, 8000, 16, 10, 0x11), u"сжатый"},
        {Wave(1, 8000, 12, 10), u"неподдерживаемый"},
        {Wave(0, 8000, 16, 0), u"неподдерживаемый"},
        {Wave(1, 0, 16, 10), u"неподдерживаемый"},
        {QByteArray("RIFF\x04\0\0\0WAVEdata\x02\0\0\0\0\0", 22), u"до блока формата"},
    };
    for (const auto& c : cases) {
        const auto parse = ParseWave(c.bytes);
        EXPECT_FALSE(parse.sound) << QString::fromUtf16(c.words).toStdString();
        EXPECT_TRUE(parse.failure.contains(QString::fromUtf16(c.words))) << parse.failure.toStdString();
    }
}

TEST(WaveSoundTest, AFileMadeBySoxIsReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/tone.wav"_qs;
    // 0.25 s of a stereo 16-bit sine at 11025 Hz: 2756.25 frames, which sox rounds to 2756.
    const QStringList args{u"-n"_qs, u"-r"_qs, u"11025"_qs, u"-c"_qs,   u"2"_qs,    u"-b"_qs,
                           u"16"_qs, path,     u"synth"_qs, u"0.25"_qs, u"sine"_qs, u"440"_qs};
    ASSERT_EQ(QProcess::execute(u"sox"_qs, args), 0) << "sox is needed (scripts/packages.txt)";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto parse = ParseWave(file.readAll());
    ASSERT_TRUE(parse.sound) << parse.failure.toStdString();
    EXPECT_EQ(parse.sound->rate, 11025);
    EXPECT_EQ(parse.sound->channels, 2);
    EXPECT_EQ(parse.sound->bits, 16);
    EXPECT_EQ(parse.sound->Frames(), 2756);
    // An odd byte beyond the last whole frame is dropped, not played.
    const auto odd = ParseWave(Wave(2, 8000, 16, 3, 1, 13) + '\x22');
    ASSERT_TRUE(odd.sound);
    EXPECT_EQ(odd.sound->Frames(), 3);
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(saved_); }

    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.path() + u"/"_qs + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int Recorded(const QString& words) const {
        int n = 0;
        for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
            n += r.text.contains(words) && r.text.contains(dir_.path());
        return n;
    }

    QTemporaryDir dir_;
    QString saved_;
    rig::Rig rig_;
};

// Relative names go into the current folder at each command; what cannot be played is recorded there.
TEST_F(SoundTest, FilesAreResolvedAtEachCommandAndFailuresAreRecorded) {
    rig::Instance& sound = rig_.Make(u"JOV.Sound.1");
    sound.Set(u"FileName", u"alarm.wav"_qs);
    sound.SendInt(1, 1);  // stopped: ignored
    rig_.Wait(10);
    EXPECT_EQ(Recorded(u"alarm.wav"_qs), 0);
    rig_.Run(true);
    sound.SendInt(1, 1);
    rig_.Wait(10);
    EXPECT_EQ(Recorded(dir_.path() + u"/alarm.wav\": нет файла"_qs), 1);
    WriteFile(u"alarm.wav"_qs, Wave(1, 8000, 16, 100, 1, 400));
    sound.SendInt(1, 1);
    rig_.Wait(10);
    EXPECT_EQ(Recorded(u"alarm.wav\": файл WAV повреждён"_qs), 1);
    WriteFile(u"alarm.wav"_qs, Wave(1, 8000, 16, 100));
    for (const std::int32_t command : {1, 1, 0, 2})
        sound.SendInt(1, command);
    rig_.Wait(10);
    EXPECT_EQ(Recorded(u"alarm.wav"_qs), 2);  // a playable file is not recorded
}

// A stop that comes while the file is still being read leaves it unplayed, so no failure is recorded for it.
TEST_F(SoundTest, AStopBeforeTheReadEndsCancelsThePlay) {
    rig::Instance& sound = rig_.Make(u"JOV.Sound.1");
    sound.Set(u"FileName", u"missing.wav"_qs);
    rig_.Run(true);
    sound.SendInt(1, 1);
    sound.SendInt(1, 0);
    rig_.Wait(10);
    EXPECT_EQ(Recorded(u"missing.wav"_qs), 0);
}

TEST_F(SoundTest, TheFileNameIsKept) {
    rig::Instance& sound = rig_.Make(u"JOV.Sound.1");
    EXPECT_EQ(sound.Get(u"FileName")->ToText(), QString());
    sound.Set(u"FileName", u"..\\звуки\\тревога.wav"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(sound);
    EXPECT_EQ(opened.Get(u"FileName")->ToText(), u"..\\звуки\\тревога.wav"_qs);
    ASSERT_EQ(opened.Pins().size(), 2u);
    EXPECT_EQ(opened.Pins()[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(opened.Pins()[1].type, jov::PinType::IN_MANAGE);
}

}  // namespace
}  // namespace services_test
