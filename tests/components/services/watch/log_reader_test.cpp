// The event-log reader on the rig over the suite's event log: a device component's failure arrives on its pins,
// only records written during the run and of its source are sent, each once, oldest first.
#include "suite/log/log_store.h"
#include "suite/server/server.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace services_test {
namespace {

constexpr char kReader[] = "JOV.WinLogRead.1";
enum Pin { kTime = 1, kText, kEventId };

class LogReaderTest : public ::testing::Test {
protected:
    static tv::LogStore Store(const QString& log = {}) {
        if (log.isEmpty()) return tv::LogStore(tv::LogStore::DefaultPath());
        return tv::LogStore(QFileInfo(tv::LogStore::DefaultPath()).path() + u'/' + log + QStringLiteral(".log"));
    }
    // The texts that reached pin 2 so far.
    static QStringList Texts(rig::Instance& r) {
        QStringList texts;
        for (const rig::Sent& s : r.SentOn(kText))
            texts.append(*s.typed->Text());
        return texts;
    }
    rig::Rig rig_;
};

TEST_F(LogReaderTest, ADeviceComponentsLostServerArrivesAsTimeTextAndId) {
    rig::Instance& reader = rig_.Make(QString::fromLatin1(kReader));
    EXPECT_EQ(reader.Get(u"SourseName")->ToText(), u"JOV"_qs);
    EXPECT_EQ(reader.Get(u"Path")->ToText(), u"Application"_qs);
    rig_.Run(true);
    tv::server::Server::Instance().SetConnectResult(-1);  // no free place for a connection
    rig_.Make(QStringLiteral("JOV.7020.1"));
    tv::server::Server::Instance().SetConnectResult(0);
    rig_.Wait(1000);

    ASSERT_EQ(reader.SentOn(kText).size(), 1u);
    EXPECT_TRUE(Texts(reader)[0].contains(u"нет свободного места для подключения к серверу"_qs))
        << Texts(reader)[0].toStdString();
    const tv::LogRecord written = Store().Records().back();
    EXPECT_EQ(written.text, Texts(reader)[0]);
    const rig::Sent& time = reader.SentOn(kTime).back();
    EXPECT_EQ(*time.typed->Text(), written.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs));
    // The failure's flag word is 0xC0020008: its low word is the event id.
    EXPECT_EQ(reader.Last(kEventId)->AsFloat(), 8.0f);
    EXPECT_EQ(reader.Last(kEventId)->kind, jov::kind::kFloat);
    // The time goes first, then the text, then the id.
    EXPECT_LT(time.order, reader.Last(kText)->order);
    EXPECT_LT(reader.Last(kText)->order, reader.Last(kEventId)->order);
}

// The mark follows the record numbers: what was there before the start, other sources and what was sent once are
// never sent; records of one second go out in their order.
TEST_F(LogReaderTest, OnlyNewRecordsOfTheSourceGoOutEachOnceOldestFirst) {
    ASSERT_TRUE(Store().Append(1, 0xC0020008, u"JOV"_qs, u"до запуска"_qs));
    rig::Instance& reader = rig_.Make(QString::fromLatin1(kReader));
    rig_.Run(true);
    ASSERT_TRUE(Store().Append(1, 0x400003E8, u"JOV"_qs, u"первое"_qs).has_value());
    ASSERT_TRUE(Store().Append(2, 0, u"Другой"_qs, u"чужое"_qs).has_value());
    ASSERT_TRUE(Store().Append(4, 1000, u"JOV"_qs, QString()).has_value());
    rig_.Wait(1000);
    EXPECT_EQ(Texts(reader), (QStringList{u"первое"_qs, QString()}));
    EXPECT_EQ(reader.SentOn(kEventId)[0].AsFloat(), 1000.0f);
    rig_.Wait(3000);
    EXPECT_EQ(reader.SentOn(kText).size(), 2u);

    // A stop and a new start skip what came in between.
    rig_.Run(false);
    ASSERT_TRUE(Store().Append(1, 0, u"JOV"_qs, u"в паузе"_qs).has_value());
    rig_.Run(true);
    ASSERT_TRUE(Store().Append(1, 0, u"JOV"_qs, u"снова"_qs).has_value());
    rig_.Wait(1000);
    EXPECT_EQ(Texts(reader).back(), u"снова"_qs);
    EXPECT_EQ(reader.SentOn(kText).size(), 3u);
}

TEST_F(LogReaderTest, AnEmptySourceTakesEveryRecordAndOtherLogsAreFilesBesideIt) {
    rig::Instance& all = rig_.Make(QString::fromLatin1(kReader));
    all.Set(u"SourseName", QString());
    rig::Instance& system = rig_.Make(QString::fromLatin1(kReader));
    system.Set(u"Path", u"System"_qs);
    system.Set(u"SourseName", u"Ядро"_qs);
    rig::Instance& nowhere = rig_.Make(QString::fromLatin1(kReader));
    nowhere.Set(u"Path", u"../log/events"_qs);
    rig_.Run(true);
    ASSERT_TRUE(Store().Append(1, 0, u"Другой"_qs, u"чужое"_qs).has_value());
    ASSERT_TRUE(Store(u"System"_qs).Append(1, 7, u"Ядро"_qs, u"системное"_qs).has_value());
    rig_.Wait(1000);
    EXPECT_EQ(Texts(all), QStringList{u"чужое"_qs});
    EXPECT_EQ(Texts(system), QStringList{u"системное"_qs});
    EXPECT_TRUE(nowhere.SentOn(kText).empty());
    rig_.Run(false);
    ASSERT_TRUE(Store().Append(1, 0, u"JOV"_qs, u"после"_qs).has_value());
    rig_.Wait(2000);
    EXPECT_EQ(Texts(all).size(), 1u);
}

// A log deleted while watched gives nothing; once it is written again its records are new.
TEST_F(LogReaderTest, ALogDeletedAndBegunAgainIsReadAgain) {
    ASSERT_TRUE(Store(u"Gone"_qs).Append(1, 0, u"JOV"_qs, u"старое"_qs).has_value());
    rig::Instance& reader = rig_.Make(QString::fromLatin1(kReader));
    reader.Set(u"Path", u"Gone"_qs);
    rig_.Run(true);
    ASSERT_TRUE(QFile::remove(Store(u"Gone"_qs).Path()));
    rig_.Wait(2000);
    EXPECT_TRUE(reader.SentOn(kText).empty());
    ASSERT_TRUE(Store(u"Gone"_qs).Append(1, 0, u"JOV"_qs, u"новое"_qs).has_value());
    rig_.Wait(1000);
    EXPECT_EQ(Texts(reader), QStringList{u"новое"_qs});
}

// Each poll reads on from the last record's line; when a writer drops the oldest half of the log meanwhile, that line
// is gone, and the reader still gives each newer record once.
TEST_F(LogReaderTest, ReadsOnAcrossALogThatDropsItsOldestHalf) {
    tv::LogStore small(Store(u"Short"_qs).Path(), 2048);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(small.Append(1, 0, u"JOV"_qs, QStringLiteral("до запуска %1").arg(i)).has_value());
    rig::Instance& reader = rig_.Make(QString::fromLatin1(kReader));
    reader.Set(u"Path", u"Short"_qs);
    rig_.Run(true);
    QStringList written;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 12; ++i) {
            written << QStringLiteral("запись %1.%2").arg(round).arg(i);
            ASSERT_TRUE(small.Append(1, 0, u"JOV"_qs, written.back()).has_value());
        }
        rig_.Wait(1000);
    }
    EXPECT_EQ(Texts(reader), written);
}

TEST_F(LogReaderTest, SourceAndLogSurviveAProject) {
    rig::Instance& reader = rig_.Make(QString::fromLatin1(kReader));
    reader.Set(u"SourseName", u"Насосная"_qs);
    reader.Set(u"Path", u"System"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(reader);
    EXPECT_EQ(opened.Get(u"SourseName")->ToText(), u"Насосная"_qs);
    EXPECT_EQ(opened.Get(u"Path")->ToText(), u"System"_qs);
    const std::vector<rig::PublishedPin>& pins = opened.Pins();
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].shortName, u"Дата/Время"_qs);
    EXPECT_EQ(pins[2].type, jov::PinType::OUT_SIGNAL);
    EXPECT_FLOAT_EQ(pins[2].y, 0.75f);
    EXPECT_EQ(pins[3].type, jov::PinType::IN_MANAGE);
}

}  // namespace
}  // namespace services_test
