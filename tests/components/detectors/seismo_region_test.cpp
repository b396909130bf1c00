// The seismic region in a rig: three stations around a known source give back its position and origin time, one or
// two give the zero result, results outside the region, of another mode or with a broken stamp are left out, the
// settings keep their limits, and a saved project keeps them.
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/station_decision.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "suite/clients/jov_path.h"
#include "tests/components/detectors/debug_lines.h"
#include "tests/components/detectors/seismic_network_fixture.h"
#include "tests/support/rig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

namespace seismo = jov::detectors::seismo;
namespace fixture = jov::detectors::seismo::network_fixture;
namespace schema = jov::configuration::schema;

constexpr auto kProgId = u"JOV.SeismoRegion.1";
enum Pin { kData = 1, kRestart, kOutput };

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const rig::Sent& s) {
    const auto* block = s.typed ? std::get_if<tv::Block>(&s.typed->payload) : nullptr;
    if (block == nullptr) return {};
    return {block->Bytes().begin(), block->Bytes().end()};
}

std::vector<Bytes> SentOfType(const rig::Instance& r, std::uint16_t id) {
    std::vector<Bytes> out;
    for (const rig::Sent& s : r.SentOn(kOutput))
        if (seismo::ReadField<std::uint32_t>(BytesOf(s), 4) == seismo::TypeWord(id)) out.push_back(BytesOf(s));
    return out;
}

class SeismoRegionTest : public ::testing::Test {
protected:
    struct NoSite final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) override {}
    };
    void SetUp() override {
        ASSERT_TRUE(data_.isValid());
        previous_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    void TearDown() override {
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }
    QString LogName() {
        tv::CDJovPath paths;
        EXPECT_TRUE(paths.Create(nullptr, &site_, 1701, {}, false));
        const QString folder = paths.GetPath(QStringLiteral("DirSignal"));
        paths.Destroy();
        return jov::logging::LogDatabaseName(folder,
                                             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }
    static void Send(rig::Instance& r, Bytes bytes) {
        tv::TypedValue v;
        v.kind = jov::kind::kStructure;
        v.SetDouble(-1.0);
        v.payload = tv::Block(std::move(bytes));
        r.SendTyped(kData, &v);
    }

    QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/seismoregion-XXXXXX")};
    QByteArray previous_;
    NoSite site_;
    rig::Rig rig_;
};

TEST_F(SeismoRegionTest, ThreeStationsAroundAKnownSourceGiveItBack) {
    rig::Instance& r = rig_.Make(kProgId);
    rig_.Run(true);
    const fixture::Network n = fixture::NetworkAround(55.47, 37.62);
    const fixture::Source q{n.gridLatitude + std::round((55.47 - n.gridLatitude) / 0.1) * 0.1,
                            n.gridLongitude + std::round((37.62 - n.gridLongitude) / 0.1) * 0.1, -12000, 1000.25};
    for (Bytes& s : fixture::Arrivals(n, q))
        Send(r, std::move(s));
    rig_.Wait(150);  // the zero result of the first two, and the search of all three
    rig_.Wait(150);
    const auto results = SentOfType(r, seismo::kRegionResultId);
    ASSERT_EQ(results.size(), 2u);
    const Bytes& zero = results.front();
    EXPECT_EQ(seismo::ReadField<double>(zero, seismo::region_result::kLatitude), 0.0);
    const Bytes& found = results.back();
    ASSERT_TRUE(schema::IsStructureValid(found));
    // The source's own grid point and depth, its origin within the picks' microseconds.
    EXPECT_NEAR(seismo::ReadField<double>(found, seismo::region_result::kLatitude), q.lat, 1e-6);
    EXPECT_NEAR(seismo::ReadField<double>(found, seismo::region_result::kLongitude), q.lon, 1e-6);
    EXPECT_NEAR(seismo::ReadField<double>(found, seismo::region_result::kDepth), 12, 1e-9) << "positive downwards";
    EXPECT_NEAR(fixture::OriginSeconds(found), q.origin, 1e-4);
    EXPECT_EQ(seismo::ReadShortName(found, seismo::region_result::kShortName), "Region MSK");
    const auto diagnostics = SentOfType(r, seismo::kRegionDiagnosticId);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_GT(seismo::ReadField<float>(diagnostics[0], seismo::region_diagnostic::kResidual), 0.0f);
    rig_.Run(false);
    rig_.Destroy(&r);
    const jov::logging::Logger log(LogName().toStdString(), {}, 0xA00000);
    EXPECT_EQ(log.ReadAll(seismo::TypeWord(seismo::kRegionResultId)).size(), 2u);
    EXPECT_EQ(log.ReadAll(seismo::TypeWord(seismo::kRegionDiagnosticId)).size(), 1u);
}

TEST_F(SeismoRegionTest, OnlyValidResultsOfTheRegionAndModeAreGathered) {
    rig::Instance& r = rig_.Make(kProgId);
    rig_.Run(true);
    Bytes outside = fixture::StationAt(49.999999, 37, 100, 100, 30, 6.8f, "South");
    Send(r, outside);
    Bytes badStamp = fixture::StationAt(55, 37, 100, 100, 30, 6.8f, "Broken");
    seismo::WriteField(std::span(badStamp), seismo::kTimeStampOffset + 8, std::uint32_t{1'500'000'000});
    schema::CloseStructure(badStamp);
    Send(r, badStamp);
    Bytes wrongSize = fixture::StationAt(55, 37, 100, 100, 30);
    wrongSize.resize(seismo::kRegionResultSize);
    Send(r, wrongSize);
    rig_.Wait(200);
    EXPECT_EQ(r.SentOn(kOutput).size(), 0u);

    // Two stations of one mode and one of another: only zero results, never a search.
    Send(r, fixture::StationAt(50, 37, 100, 100, 30, 6.8f, "A"));
    Send(r, fixture::StationAt(55, 37, 100, 101, 30, 6.8f, "B"));
    Bytes other = fixture::StationAt(55.5, 37.5, 100, 102, 30, 6.8f, "C");
    seismo::WriteField(std::span(other), seismo::station_result::kOperationCode, std::uint32_t{1});
    schema::CloseStructure(other);
    Send(r, other);
    rig_.Wait(200);
    EXPECT_EQ(SentOfType(r, seismo::kRegionDiagnosticId).size(), 0u);
    EXPECT_EQ(SentOfType(r, seismo::kRegionResultId).size(), 1u) << "one zero result for the quick arrivals";
    rig_.Run(false);
}

TEST_F(SeismoRegionTest, WindowAndSearchFailuresLetTheNextJobRun) {
    rig::Instance& r = rig_.Make(kProgId);
    rig_.Run(true);
    // 300 whole seconds apart is outside the window: three stations, but sets of one each.
    Send(r, fixture::StationAt(55, 37, 100, 100, 30, 6.8f, "A"));
    Send(r, fixture::StationAt(55.1, 37, 100, 400, 30, 6.8f, "B"));
    Send(r, fixture::StationAt(55.2, 37, 100, 700, 30, 6.8f, "C"));
    rig_.Wait(200);
    EXPECT_EQ(SentOfType(r, seismo::kRegionDiagnosticId).size(), 0u);
    // A set whose reference time would lie before 1970 makes the search throw: nothing is published for it, and
    // the next set is searched.
    r.ClearSent();
    Send(r, fixture::StationAt(55, 37, 100, -1'700'000'000 + 1, 30, 6.8f, "D"));
    Send(r, fixture::StationAt(55.1, 37, 100, -1'700'000'000 + 1, 30, 6.8f, "E"));
    Send(r, fixture::StationAt(55.2, 37, 100, -1'700'000'000 + 1, 30, 6.8f, "F"));
    const fixture::Network n = fixture::NetworkAround(55.47, 37.62);
    for (Bytes& s : fixture::Arrivals(n, {55.47, 37.62, -12000, 1000}))
        Send(r, std::move(s));
    rig_.Wait(200);
    rig_.Wait(200);
    rig_.Wait(200);
    EXPECT_EQ(SentOfType(r, seismo::kRegionDiagnosticId).size(), 1u);
    rig_.Run(false);
}

TEST_F(SeismoRegionTest, SettingsKeepTheirLimitsAndSurviveAProject) {
    rig::Instance& r = rig_.Make(kProgId);
    const std::pair<float, float> windows[] = {{7.9f, 10}, {612.0f, 500}, {-1, 500}, {250.7f, 250}};
    for (auto [set, expected] : windows) {
        r.Set(u"EventTimeWindow", set);
        EXPECT_EQ(r.Get(u"EventTimeWindow")->ToFloat(), expected) << set;
    }
    r.Set(u"ShortName", QString(32, QLatin1Char('x')));
    EXPECT_EQ(r.Get(u"ShortName")->ToText().value_or(QString()), QStringLiteral("Region MSK"));
    // In code page 1251 a Cyrillic letter takes one byte: 31 of them fit, 32 do not.
    r.Set(u"ShortName", QString(31, QChar(u'Ю')));
    EXPECT_EQ(r.Get(u"ShortName")->ToText().value_or(QString()), QString(31, QChar(u'Ю')));
    r.Set(u"ShortName", QString(32, QChar(u'Я')));
    EXPECT_EQ(r.Get(u"ShortName")->ToText().value_or(QString()), QString(31, QChar(u'Ю')));
    r.Set(u"ShortName", QString(31, QLatin1Char('y')));
    r.Set(u"MinLatitude", -95.0);
    EXPECT_EQ(r.Get(u"MinLatitude")->ToDouble(), -90.0);
    r.Set(u"ResidualThreshold", 10.0f);
    EXPECT_EQ(r.Get(u"ResidualThreshold")->ToFloat(), 15.0f);
    r.Set(u"MaxLongitude", 40.5);
    rig::Instance& opened = rig_.SaveAndOpen(r);
    for (const char16_t* name :
         {u"EventTimeWindow", u"ShortName", u"MinLatitude", u"ResidualThreshold", u"MaxLongitude"})
        EXPECT_EQ(*opened.Get(QStringView(name)), *r.Get(QStringView(name))) << QString::fromUtf16(name).toStdString();

    // While running the getters show the active values until a restart applies the settings.
    rig_.Run(true);
    opened.Set(u"MinLatitude", 51.0);
    EXPECT_EQ(opened.Get(u"MinLatitude")->ToDouble(), -90.0);
    opened.SendInt(kRestart, 1);
    EXPECT_EQ(opened.Get(u"MinLatitude")->ToDouble(), 51.0);
    rig_.Run(false);
}

// The debug text shows a station's time stamp as it is, whatever the local zone and its history (Moscow kept its
// local mean time in 1899).
TEST_F(SeismoRegionTest, TheStationTimeIsShownWhateverTheZone) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    tzset();
    rig::Instance& r = rig_.Make(kProgId);
    ASSERT_EQ(r.Set(u"bNeedOutputDebug", tv::VBool(true)), tv::HResult::Ok);
    rig_.Run(true);
    const fixture::Network n = fixture::NetworkAround(55.47, 37.62);
    Bytes first = fixture::Arrivals(n, {55.47, 37.62, -12000, 1000.25}).front();
    // The OLE date of the stamp, read as a plain calendar count from 30 December 1899, to the hundredth.
    const double date = seismo::StructureDate(first);
    const QString expected = QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc())
                                 .addMSecs(std::llround(date * 8'640'000) * 10)
                                 .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"))
                                 .chopped(1);
    const detector_test::DebugLines debug;
    Send(r, std::move(first));
    rig_.Run(false);
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
    EXPECT_TRUE(debug.Lines().contains(QStringLiteral("ULMAR: Region: station Tp = ") + expected))
        << expected.toStdString() << "\n"
        << debug.Lines().join(QLatin1Char('\n')).toStdString();
}

// Closing stops the running search and waits for it; nothing of it reaches a region made afterwards, which
// publishes its own result of the same stations once.
TEST_F(SeismoRegionTest, ClosingDuringASearchStopsItAndTheNextRegionWorks) {
    const fixture::Network n = fixture::NetworkAround(55.47, 37.62);
    rig::Instance& r = rig_.Make(kProgId);
    rig_.Run(true);
    for (Bytes& s : fixture::Arrivals(n, {55.47, 37.62, -12000, 1000}))
        Send(r, std::move(s));
    rig_.Wait(100);  // the search starts
    rig_.Destroy(&r);

    rig::Instance& next = rig_.Make(kProgId);
    rig_.Run(true);
    for (Bytes& s : fixture::Arrivals(n, {55.47, 37.62, -12000, 1000}))
        Send(next, std::move(s));
    rig_.Wait(150);  // the zero result of the first two, and the search of all three
    rig_.Wait(150);
    const auto results = SentOfType(next, seismo::kRegionResultId);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(seismo::ReadField<double>(results[0], seismo::region_result::kLatitude), 0.0);
    EXPECT_NEAR(seismo::ReadField<double>(results[1], seismo::region_result::kLatitude), 55.47, 0.1);
}

}  // namespace
