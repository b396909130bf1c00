// The pipeline control in a rig with the suite's pipe-strain unit behind it: the stations' and the region's results
// become a calculation whose arrays, progress, status and end come out on the pins, and a saved project keeps the
// chosen algorithm, which changes the result.
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"
#include "suite/units/frame/unit_program.h"
#include "tests/components/detectors/seismic_network_fixture.h"
#include "tests/support/rig.h"

#include "platform/files/paths.h"
#include "platform/files/settings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;
namespace nf = seismo::network_fixture;

constexpr auto kProgId = u"JOV.PipeControl.1";
enum Pin {
    kWait = 1,
    kMileageOut,
    kStressOut,
    kLimit1Out,
    kLimit2Out,
    kLimit3Out,
    kCalcOut,
    kProgressOut,
    kStatusOut,
    kShow,
    kSeismo,
    kEpicentre = 12,
    kClear,
    kEnvelopeOut
};

using Bytes = std::vector<std::uint8_t>;

// A station result at a mileage with a peak of `accel` m/s² at 1 s on X and Y.
Bytes Station(double lat, double mileage, const std::string& name, float accel = 1) {
    Bytes r = nf::StationAt(lat, 37, 0, 10, 20, 6.8f, name);
    namespace f = seismo::station_result;
    for (std::size_t j : {0u, 1u}) {
        seismo::WriteField(std::span(r), f::kPeakAccel + 4 * j, accel);
        seismo::WriteField(std::span(r), f::kMainPeriod + 4 * j, 1.0f);
    }
    seismo::WriteField(std::span(r), f::kMileage, mileage);
    schema::CloseStructure(r);
    return r;
}

Bytes Region(double lat, double lon, double depth) {
    Bytes r(seismo::kRegionResultSize);
    schema::OpenStructure(r, seismo::TypeWord(seismo::kRegionResultId), seismo::kRegionResultSize);
    namespace f = seismo::region_result;
    seismo::WriteField(std::span(r), f::kLatitude, lat);
    seismo::WriteField(std::span(r), f::kLongitude, lon);
    seismo::WriteField(std::span(r), f::kDepth, depth);
    seismo::WriteField(std::span(r), f::kMagnitude, 5.0f);
    jov::TimeStamp(nf::kNetworkEpoch, 0).Write(std::span(r).subspan(seismo::kTimeStampOffset, 16));
    schema::CloseStructure(r);
    return r;
}

class PipeControlTest : public ::testing::Test {
protected:
    static void Send(rig::Instance& c, int pin, Bytes bytes) {
        tv::TypedValue v;
        v.kind = jov::kind::kStructure;
        v.SetDouble(-1.0);
        v.payload = tv::Block(std::move(bytes));
        c.SendTyped(pin, &v);
    }
    void Settle() {
        for (int i = 0; i < 5; ++i)
            rig_.Wait(100);
        rig_.Wait(0);
    }
    // Two stations 10 km apart along the pipe, symmetric about the point above the hypocentre, and the region.
    void Calculate(rig::Instance& c, float accel = 1) {
        Send(c, kSeismo, Station(55.0, 0, "Юг", accel));
        Send(c, kSeismo, Station(55.1, 10, "Север", accel));
        Send(c, kEpicentre, Region(55.05, 37, 10));
        Settle();
    }

    rig::Rig rig_;
};

// Fifteen pins, two of them number 11; the rig keeps one pin per number, the later: the structure input.
TEST_F(PipeControlTest, PinsAsPublished) {
    rig::Instance& c = rig_.Make(kProgId);
    const auto& pins = c.Pins();
    ASSERT_EQ(pins.size(), 14u);
    EXPECT_EQ(pins[10].number, kSeismo);
    EXPECT_EQ(pins[10].type, jov::PinType::IN_STRUCTURE);
    EXPECT_EQ(pins[10].shortName, QStringLiteral("Seismo data"));
    EXPECT_EQ(pins[13].shortName, QStringLiteral("Envelope"));
    EXPECT_EQ(pins[8].type, jov::PinType::OUT_STRING);
}

TEST_F(PipeControlTest, StationsAndARegionGiveTheSectionsAndTheirLimits) {
    rig::Instance& c = rig_.Make(kProgId);
    rig_.Run(true);
    Calculate(c);
    ASSERT_EQ(c.SentOn(kMileageOut).size(), 1u);
    const std::vector<float> mileage = c.SentOn(kMileageOut).back().Floats();
    ASSERT_EQ(mileage.size(), 11u);
    EXPECT_FLOAT_EQ(mileage.back(), 10);
    const std::vector<float> stress = c.SentOn(kStressOut).back().Floats();
    ASSERT_EQ(stress.size(), 11u);
    // At a station: Young's modulus times a·T/2π over the apparent speed.
    EXPECT_NEAR(stress[0], 206000 / (2 * std::numbers::pi) / 6800, 1e-4);
    EXPECT_GT(stress[5], stress[0]) << "nearer the hypocentre";
    for (const auto& [pin, limit] : {std::pair{kLimit1Out, 360.0f}, {kLimit2Out, 460.0f}, {kLimit3Out, 590.0f}}) {
        ASSERT_EQ(c.SentOn(pin).size(), 1u);
        EXPECT_FLOAT_EQ(c.SentOn(pin).back().Floats().at(3), limit);
    }
    EXPECT_EQ(c.SentOn(kEnvelopeOut).back().Floats(), stress);
    EXPECT_FLOAT_EQ(c.SentOn(kProgressOut).back().AsFloat(), 100);
    ASSERT_EQ(c.SentOn(kCalcOut).size(), 1u);
    EXPECT_EQ(c.SentOn(kCalcOut).back().AsInt(), 1);
    // Each status block is delivered twice: the start, the saved protocol and the end give six.
    ASSERT_EQ(c.SentOn(kStatusOut).size(), 6u);
    const rig::Sent& typed = c.SentOn(kStatusOut).back();
    ASSERT_TRUE(typed.typed.has_value());
    ASSERT_NE(typed.typed->Text(), nullptr);
    EXPECT_EQ(*typed.typed->Text(), QStringLiteral("Расчёт НДС завершён"));
    EXPECT_EQ(c.SentOn(kStatusOut)[4].AsInt(), typed.typed->Text()->size());
}

// Saving and showing are on by default: the protocol goes to a file, and the status names it.
TEST_F(PipeControlTest, TheProtocolOfACalculationIsSavedAndNamed) {
    rig::Instance& c = rig_.Make(kProgId);
    rig_.Run(true);
    Calculate(c);
    const rig::Sent& named = c.SentOn(kStatusOut).at(3);
    ASSERT_TRUE(named.typed.has_value() && named.typed->Text() != nullptr);
    const QString prefix = QStringLiteral("Протокол расчёта: ");
    ASSERT_TRUE(named.typed->Text()->startsWith(prefix)) << named.typed->Text()->toStdString();
    QFile file(named.typed->Text()->mid(prefix.size()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Протокол расчёта НДС трубных секций\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nСевер\t55.100000\t37.000000\t")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\r\nГипоцентр\tширота 55.050000\tдолгота 37.000000\tглубина, км 10.000")));
    // Eleven sections, one line each, with the limits of the steel.
    EXPECT_EQ(text.count(QStringLiteral("\t360.0\t460.0\t590.0\t")), 11);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n10.000\t")));
}

// Off, nothing is written and the status has only its two stages; showing alone shows nothing. On again as the
// property grid puts it (true as -1), the next calculation is saved.
TEST_F(PipeControlTest, WithSavingOffNoProtocolIsWritten) {
    const QDir folder(tv::JoinPath(tv::UserDataFolder(), QStringLiteral("PipeStrain")));
    const auto protocols = [&folder] { return folder.entryList(QDir::Files).size(); };
    const auto before = protocols();
    rig::Instance& c = rig_.Make(kProgId);
    ASSERT_EQ(c.Set(u"SaveProtocol", tv::VBool(false)), tv::HResult::Ok);
    rig_.Run(true);
    Calculate(c);
    ASSERT_EQ(c.SentOn(kCalcOut).size(), 1u);
    EXPECT_EQ(c.SentOn(kStatusOut).size(), 4u);
    EXPECT_EQ(protocols(), before);
    ASSERT_EQ(c.Set(u"SaveProtocol", tv::VBool(true)), tv::HResult::Ok);
    Calculate(c);
    ASSERT_EQ(c.SentOn(kCalcOut).size(), 2u);
    EXPECT_EQ(c.SentOn(kStatusOut).size(), 10u);
    const rig::Sent& named = c.SentOn(kStatusOut).at(7);
    ASSERT_TRUE(named.typed.has_value() && named.typed->Text() != nullptr);
    const QString prefix = QStringLiteral("Протокол расчёта: ");
    ASSERT_TRUE(named.typed->Text()->startsWith(prefix)) << named.typed->Text()->toStdString();
    EXPECT_TRUE(QFile::exists(named.typed->Text()->mid(prefix.size())));
}

// The region's all-zero result ("one or two stations only") names no hypocentre: nothing is calculated.
TEST_F(PipeControlTest, TheRegionsZeroResultIsNoHypocentre) {
    rig::Instance& c = rig_.Make(kProgId);
    rig_.Run(true);
    Send(c, kSeismo, Station(55.0, 0, "Юг"));
    Send(c, kSeismo, Station(55.1, 10, "Север"));
    Bytes zero = Region(0, 0, 0);
    seismo::WriteField(std::span(zero), seismo::region_result::kMagnitude, 0.0f);
    schema::CloseStructure(zero);
    Send(c, kEpicentre, zero);
    Settle();
    EXPECT_TRUE(c.SentOn(kStressOut).empty());
    ASSERT_EQ(c.SentOn(kCalcOut).size(), 1u);
    EXPECT_EQ(c.SentOn(kCalcOut).back().AsInt(), 0);
    ASSERT_TRUE(c.SentOn(kStatusOut).back().typed.has_value());
    EXPECT_EQ(*c.SentOn(kStatusOut).back().typed->Text(), QStringLiteral("Нет данных об эпицентре для расчёта"));
}

// The wait time goes to the unit truncated toward zero; the unit leaves out readings older than that many seconds.
// A reading 2.5 s old is kept for 3 s and more, and for no limit (0 or less, or what no integer holds).
TEST_F(PipeControlTest, TheWaitTimeIsTruncatedAndAgesTheReadings) {
    const struct {
        float wait;
        bool calculated;
    } cases[] = {{2.9f, false}, {3.0f, true},     {-2.9f, true}, {0, true},
                 {NAN, true},   {INFINITY, true}, {3e9f, true},  {-3e9f, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.wait);
        rig::Instance& c = rig_.Make(kProgId);
        ASSERT_EQ(c.Set(u"SaveProtocol", tv::VBool(false)), tv::HResult::Ok);
        rig_.Run(true);
        c.Send(kWait, k.wait);
        Send(c, kSeismo, Station(55.0, 0, "Юг"));
        Send(c, kSeismo, Station(55.1, 10, "Север"));
        rig_.Wait(2500);
        Send(c, kEpicentre, Region(55.05, 37, 10));
        for (int i = 0; i < 6; ++i)
            rig_.Wait(0);
        ASSERT_EQ(c.SentOn(kCalcOut).size(), 1u);
        EXPECT_EQ(c.SentOn(kCalcOut).back().AsInt(), k.calculated ? 1 : 0);
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// A block longer than the 500,000 elements of the output buffer is cut to them: 600,001 sections of 1 km.
TEST_F(PipeControlTest, ALongerBlockIsCutToTheBuffer) {
    rig::Instance& c = rig_.Make(kProgId);
    ASSERT_EQ(c.Set(u"SaveProtocol", tv::VBool(false)), tv::HResult::Ok);
    rig_.Run(true);
    Send(c, kSeismo, Station(55.0, 0, "Юг"));
    Send(c, kSeismo, Station(55.1, 600'000, "Север"));
    Send(c, kEpicentre, Region(55.05, 37, 10));
    Settle();
    ASSERT_EQ(c.SentOn(kMileageOut).size(), 1u);
    EXPECT_EQ(c.SentOn(kMileageOut).back().count, 500'000);
    EXPECT_FLOAT_EQ(c.SentOn(kMileageOut).back().array.FloatAt(499'999), 499'999);
    EXPECT_EQ(c.SentOn(kStressOut).back().count, 500'000);
    EXPECT_EQ(c.SentOn(kEnvelopeOut).back().count, 500'000);
}

// Every calculation brings its own stations (the unit is cleared after each); the envelope keeps each section's
// largest stress.
TEST_F(PipeControlTest, EachEventIsCalculatedAfreshAndTheEnvelopeKeepsTheLargest) {
    rig::Instance& c = rig_.Make(kProgId);
    rig_.Run(true);
    Calculate(c, 2);
    ASSERT_EQ(c.SentOn(kStressOut).size(), 1u);
    const std::vector<float> strong = c.SentOn(kStressOut).back().Floats();  // the buffer is reused
    Calculate(c, 1);
    ASSERT_EQ(c.SentOn(kStressOut).size(), 2u);
    const std::vector<float> weak = c.SentOn(kStressOut).back().Floats();
    ASSERT_EQ(weak.size(), 11u);
    EXPECT_NEAR(weak[0], strong[0] / 2, 1e-5);
    EXPECT_EQ(c.SentOn(kEnvelopeOut).back().Floats(), strong);
    Send(c, kEpicentre, Region(55.05, 37, 10));  // no stations since the last calculation
    Settle();
    EXPECT_EQ(c.SentOn(kStressOut).size(), 2u);
    ASSERT_EQ(c.SentOn(kCalcOut).size(), 3u);
    EXPECT_EQ(c.SentOn(kCalcOut).back().AsInt(), 0);
}

TEST_F(PipeControlTest, StructuresOfAnotherTypeOrPinAreIgnored) {
    rig::Instance& c = rig_.Make(kProgId);
    rig_.Run(true);
    Send(c, kSeismo, Region(55.05, 37, 10));
    Send(c, kEpicentre, Station(55.0, 0, "Юг"));
    Send(c, kEpicentre, Bytes(112, 0));
    // Two stations and a region whose time stamp is no date (nanoseconds beyond a second).
    Send(c, kSeismo, Station(55.0, 0, "Юг"));
    Send(c, kSeismo, Station(55.1, 10, "Север"));
    Bytes badStamp = Region(55.05, 37, 10);
    seismo::WriteField(std::span(badStamp), seismo::kTimeStampOffset + 8, std::uint32_t{2'000'000'000});
    schema::CloseStructure(badStamp);
    Send(c, kEpicentre, badStamp);
    Settle();
    EXPECT_TRUE(c.SentOn(kMileageOut).empty());
    EXPECT_TRUE(c.SentOn(kCalcOut).empty());
}

// Equal X and Y make the vector sum √2 times the largest axis; the choice survives saving and opening.
TEST_F(PipeControlTest, ASavedProjectKeepsTheAlgorithmAndItsNumber) {
    // The exchange alone, with no setter after it, as a project whose typed properties were not stored.
    {
        rig::Instance& saved = rig_.Make(kProgId);
        ASSERT_EQ(saved.Set(u"Algorithm", QStringLiteral("Векторный")), tv::HResult::Ok);
        tv::PropertyStream stream;
        saved.Scheme().Save(stream);
        rig::Instance& loaded = rig_.MakeFromExchange(kProgId, stream);
        rig_.Run(true);
        Calculate(loaded);
        rig_.Run(false);
        ASSERT_EQ(loaded.SentOn(kStressOut).size(), 1u);
        EXPECT_NEAR(loaded.SentOn(kStressOut).back().Floats()[0],
                    std::sqrt(2.0) * 206000 / (2 * std::numbers::pi) / 6800, 1e-4);
    }
    rig::Instance& first = rig_.Make(kProgId);
    EXPECT_EQ(first.Get(u"Algorithm")->ToText(), QStringLiteral("Амплитудный"));
    ASSERT_EQ(first.Set(u"Algorithm", QStringLiteral("Векторный")), tv::HResult::Ok);
    ASSERT_EQ(first.Set(u"SaveProtocol", tv::VBool(false)), tv::HResult::Ok);
    rig::Instance& opened = rig_.SaveAndOpen(first);
    EXPECT_EQ(opened.Get(u"Algorithm")->ToText(), QStringLiteral("Векторный"));
    EXPECT_EQ(opened.Get(u"SaveProtocol")->ToInt32(), 0);
    rig_.Run(true);
    Calculate(opened);
    ASSERT_EQ(opened.SentOn(kStressOut).size(), 1u);
    EXPECT_NEAR(opened.SentOn(kStressOut).back().Floats()[0], std::sqrt(2.0) * 206000 / (2 * std::numbers::pi) / 6800,
                1e-4);
}

}  // namespace
