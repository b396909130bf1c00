// The seismic network's plain code: the station's and region's structures against their layouts, the station's
// decision over tables of sensor states, its robust statistics against values worked out by hand, and the hypocentre
// search against arrivals computed with an independent geodesy library.
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/hypocentre_search.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/detectors/common/seismo/region_config.h"
#include "components/detectors/common/seismo/station_decision.h"

#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/structures/common/schema_text_parser.h"
#include "components/structures/common/structure_tools.h"
#include "tests/components/detectors/seismic_network_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace jov::detectors::seismo {
namespace {

namespace schema = jov::configuration::schema;
using namespace network_fixture;

// A fixed base keeps the stamps repeatable. Tests speak of small offsets from it, so a record at
// second 204.95 is stamped kEpoch + 204 with 950,000,000 nanoseconds.
constexpr std::int64_t kEpoch = 1'700'000'000;  // some second of 2023

// A syntax error is reported through EXPECT rather than ASSERT, because the fatal form cannot be
// used in a function that returns a value. After an error the caller receives whatever list the
// parser left, so callers that index it should check its size first, as ExpectLayouts does.
std::vector<schema::StructureDescription> Parse(std::string_view text) {
    schema::SchemaTextParser parser;
    std::vector<schema::StructureDescription> list;
    EXPECT_TRUE(parser.Parse(text, list)) << parser.Error() << " line " << parser.Position().line;
    return list;
}

// One expected row per structure, in the order of the schema text. The offsets are compared as a
// whole vector, so a field added, removed or moved fails the comparison.
struct Layout {
    std::uint32_t type, size;
    std::vector<std::uint32_t> offsets;  // of the fields, group records left out
};

// Checks a schema text twice: once as parsed descriptions against the expected numbers, and once
// through CompileSchemas, whose output must itself be made of valid structures. The fatal size
// checks guard the indexing by s, but they leave only this helper; the calling test goes on.
void ExpectLayouts(std::string_view text, const std::vector<Layout>& expected) {
    const auto list = Parse(text);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t s = 0; s < list.size(); ++s) {
        EXPECT_EQ(list[s].DataType(), expected[s].type) << list[s].name;
        EXPECT_EQ(list[s].size, expected[s].size) << list[s].name;
        std::vector<std::uint32_t> offsets;
        // Elements with the group property mark where a group opens or ends. Their offsets would
        // put entries in the list that belong to no field.
        for (const auto& e : list[s].elements)
            if (!e.properties.contains(schema::kGroup)) offsets.push_back(e.offset);
        EXPECT_EQ(offsets, expected[s].offsets) << list[s].name;
    }
    const auto compiled = CompileSchemas(text);
    ASSERT_EQ(compiled.size(), expected.size());
    for (const auto& c : compiled)
        EXPECT_TRUE(schema::IsStructureValid(c));
}

TEST(NetworkStructures, StationSchemasLieWhereTheStationWrites) {
    namespace r = station_result;
    // The name takes the 32 bytes from 40 to 72, and the steps of 16 from 120 to 168 leave room
    // for four floats each in the acceleration, motion and period groups. The same vector serves
    // for the schema and for the offset constants, so neither can move without the other.
    const std::vector<std::uint32_t> result = {40,  72,  80,  88,  96,  100, 104, 108, 112,
                                               116, 120, 136, 152, 168, 176, 180, 184};
    ExpectLayouts(StationSchemaText(), {{0x10024, 144, {40, 72, 80, 88, 96, 104, 108, 112, 116, 120, 124, 128, 132}},
                                        {0x1002D, 200, result},
                                        {0x1003B, 80, {40, 44, 48, 64}}});
    // The station writes where the schema says.
    EXPECT_EQ((std::vector<std::uint32_t>{r::kShortName, r::kLatitude, r::kLongitude, r::kAltitude, r::kTypeEvent,
                                          r::kOperationCode, r::kVelocityP, r::kMagnitude, r::kDistance, r::kIntensity,
                                          r::kPeakAccel, r::kPeakMotion, r::kMainPeriod, r::kMileage, r::kMagnA,
                                          r::kMagnB, r::kMagnC}),
              result);
    // The configuration's second group is never closed; the third opens inside it and one end closes it. The event
    // result closes both of its groups.
    const auto list = Parse(StationSchemaText());
    // Collects the group marks in order: a title for a mark that opens a group and an empty string
    // for one that ends it. Count() is asked first because an end mark may carry no element to
    // read.
    const auto groups = [](const schema::StructureDescription& d) {
        std::vector<std::string> out;
        for (const auto& e : d.elements)
            if (e.properties.contains(schema::kGroup)) {
                const auto& v = e.properties.at(schema::kGroup).value;
                out.push_back(v.Count() ? v.ElementText(0) : "");
            }
        return out;
    };
    // Three titles against two empty strings: this uneven count is part of the expected text, so
    // balancing the groups in the schema would fail here.
    EXPECT_EQ(groups(list[0]),
              (std::vector<std::string>{"Station coordinates", "", "The coefficients for calculating the magnitude",
                                        "The coefficients for calculating distance", ""}));
    EXPECT_EQ(groups(list[1]), (std::vector<std::string>{"Station coordinates", "",
                                                         "The coefficients for calculating the magnitude", ""}));
    // A structure without a title yields an empty string, so the comparison below fails with a
    // readable difference instead of looking up an absent property.
    const auto title = [](const schema::StructureDescription& d) {
        return d.properties.contains(schema::kTitle) ? d.properties.at(schema::kTitle).value.ElementText(0)
                                                     : std::string();
    };
    EXPECT_EQ(title(list[0]), "Station configuration");
    EXPECT_EQ(title(list[1]), "Station event parameters");
    // The configuration's mileage keeps its two trailing blanks.
    const auto description = [](const schema::StructureDescription& d, const std::string& field) {
        // The first element that has both the name and a description wins. An unknown field falls
        // through to the empty string and so fails the caller's comparison.
        for (const auto& e : d.elements)
            if (e.name == field && e.properties.contains(schema::kDescription))
                return e.properties.at(schema::kDescription).value.ElementText(0);
        return std::string();
    };
    EXPECT_EQ(description(list[0], "mileage"), "Station pipe mileage, kilometers  ");
    EXPECT_EQ(description(list[2], "Intensity"), "Intensity, MSK-64");
}

TEST(NetworkStructures, RegionSchemasLieWhereTheRegionWrites) {
    // The first row is the region's configuration. Its offsets 72 to 108 are the literal ones that
    // the region configuration test reads back, so the two tests must change together.
    ExpectLayouts(RegionSchemaText(), {{0x1003D, 120, {40, 72, 80, 88, 96, 104, 108}},
                                       {0x1004E, 88, {40, 72, 76}},
                                       {0x1002F, 112, {40, 72, 80, 88, 96}},
                                       {0x10041, 72, {40, 44, 48, 52, 56}}});
}

TEST(NetworkStructures, ShortNamesKeepThirtyOneBytesAndATerminator) {
    std::array<std::uint8_t, kStationResultSize> s;
    // A non-zero filler tells bytes that were written as zero from bytes that were never touched.
    s.fill(0xAA);
    const std::string longName(40, 'N');
    WriteShortName(s, station_result::kShortName, longName);
    EXPECT_EQ(ReadShortName(s, station_result::kShortName), std::string(31, 'N'));
    EXPECT_EQ(s[station_result::kShortName + 31], 0);
    EXPECT_EQ(s[station_result::kShortName + 32], 0xAA) << "the next field is left alone";
    // The earlier write left an 'N' at byte 30 of the field. Finding zero there afterwards shows
    // that a shorter name clears the whole rest of the field instead of only adding a terminator
    // after \"ab\".
    WriteShortName(s, station_result::kShortName, "ab");
    EXPECT_EQ(ReadShortName(s, station_result::kShortName), "ab");
    EXPECT_EQ(s[station_result::kShortName + 30], 0);
    // A field beyond the buffer is neither read nor written.
    EXPECT_EQ(ReadShortName(std::span(s).first(60), 40), "");

    // A user's name goes in code page 1251, a byte a letter, so that 31 Cyrillic letters fit whole.
    WriteShortNameText(s, station_result::kShortName, QStringLiteral("Жёлтый"));
    // Six letters become six bytes, one for each; in UTF-8 they would take twelve.
    EXPECT_EQ(ReadShortName(s, station_result::kShortName), "\xC6\xB8\xEB\xF2\xFB\xE9");
    EXPECT_EQ(ReadShortNameText(s, station_result::kShortName), QStringLiteral("Жёлтый"));
    // Forty letters against room for 31: all 20 of the first letter stay and 11 of the second,
    // whose byte is 0xFF. Reading must therefore take 0xFF as a letter and not as an end mark.
    const QString letters = QString(20, QChar(u'Ж')) + QString(20, QChar(u'я'));
    WriteShortNameText(s, station_result::kShortName, letters);
    EXPECT_EQ(ReadShortName(s, station_result::kShortName), std::string(20, '\xC6') + std::string(11, '\xFF'));
    EXPECT_EQ(ReadShortNameText(s, station_result::kShortName), letters.left(31));
    // The double needs bytes 72 to 79 and the view stops at 75. Those bytes still hold the 0xAA
    // filler, so the 0.0 can come only from the bounds check.
    EXPECT_EQ(ReadField<double>(std::span(s).first(76), 72), 0.0);
}

TEST(StationStatistics, RobustValuesOfWorkedLists) {
    // The mean is 3.325 and the deviation 4.4507, so 10 lies 6.675 / 4.4507 = 1.4998 deviations
    // out. The second round has mean 1.1 and deviation 0.1, which keeps all three, and the largest
    // one left is the result.
    EXPECT_FLOAT_EQ(RobustMaximum({1, 1.1f, 1.2f, 10}), 1.2f);  // Gmax 1.4998 > 1.496 removes 10, then 1.0 < 1.155
    EXPECT_FLOAT_EQ(RobustMaximum({}), 0);
    EXPECT_FLOAT_EQ(RobustMaximum({3}), 3);
    // Two values lie equally far from their mean, 0.707 deviations each, so neither can stand out
    // and the larger is taken.
    EXPECT_FLOAT_EQ(RobustMaximum({3, 5}), 5);
    EXPECT_FLOAT_EQ(RobustMaximum({2, 2, 2}), 2) << "no deviation removes nothing";
    EXPECT_DOUBLE_EQ(RobustMean({}), 0);
    EXPECT_DOUBLE_EQ(RobustMean({4, 6}), 5);
    // The same rejection as for the maximum, followed by a mean: 10 goes and (1 + 1.1 + 1.2) / 3 =
    // 1.1 stays.
    EXPECT_NEAR(RobustMean({1, 1.1, 1.2, 10}), 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(RobustMean({0.001, 0.002, 0.0}), 0.001) << "a sum of squares below 1e-5 stops the rejection";
    // The smallest and the largest value are dropped before averaging, which leaves 0.03 alone.
    EXPECT_FLOAT_EQ(TrimmedMean({0.02f, 0.03f, 0.10f}), 0.03f);
    // The input is unordered on purpose: by size it is 0.02, 0.03, 0.04, 0.10, and the two inner
    // values give 0.035. Dropping the first and last by position would also give a wrong 0.03.
    EXPECT_FLOAT_EQ(TrimmedMean({0.10f, 0.02f, 0.04f, 0.03f}), 0.035f);
    // With two values nothing would be left after dropping both ends, so the plain mean is taken.
    EXPECT_FLOAT_EQ(TrimmedMean({0.02f, 0.04f}), 0.03f);
    EXPECT_FLOAT_EQ(TrimmedMean({}), 0);

    // The bounds double from degree to degree: degree k ends at 0.009375 x 2^k, and a value on the
    // bound belongs to the lower degree. So 0.3 = 0.009375 x 32 gives 5 and 4.8 = 0.009375 x 512
    // gives 9, while 25 lies past 19.2, the end of degree 11.
    const std::pair<float, float> intensities[] = {{0.009375f, 0}, {0.0094f, 1}, {0.01875f, 1}, {0.019f, 2},
                                                   {0.3f, 5},      {4.8f, 9},    {19.2f, 11},   {25, 12}};
    for (auto [a, expected] : intensities)
        EXPECT_EQ(IntensityOf(a), expected) << a;
}

TEST(StationStatistics, DistanceAndMagnitude) {
    const StationSettings s;
    // The delay times the P velocity, divided by the velocity ratio less one: 68 / 0.74 = 91.89. A
    // negative delay or velocity, or a ratio that makes the divisor zero, is answered by -1
    // instead of a distance.
    EXPECT_NEAR(StationDistance(10, 6.8f, 1.74f), 6.8 * 10 / 0.74, 1e-4);
    EXPECT_EQ(StationDistance(-1, 6.8f, 1.74f), -1);
    EXPECT_EQ(StationDistance(10, -6.8f, 1.74f), -1);
    EXPECT_EQ(StationDistance(10, 6.8f, 1.0f), -1) << "a ratio of 1 gives no distance";
    // With the default settings the distance term is 2 log10(1) = 0, the motion term is log10(1 x
    // 1000 / 1) = 3, and the constant 2.3 makes 5.3.
    EXPECT_NEAR(StationMagnitude(111.135f, 1, 1, s), 5.3, 1e-5);
    // A distance of zero sends the logarithm to minus infinity, and the limit turns that into 0.
    // This is a computed magnitude at its lower bound and must stay distinct from the -1 that
    // stands for missing input.
    EXPECT_EQ(StationMagnitude(0, 1, 1, s), 0) << "clamped";
    // Unlimited, this would come to about 7.9 + 12 + 2.3 = 22.2.
    EXPECT_EQ(StationMagnitude(1e6f, 1e6f, 0.001f, s), 9);
    EXPECT_EQ(StationMagnitude(100, 1, 0, s), -1) << "no vertical period measured";
    EXPECT_EQ(StationMagnitude(100, 1, -1, s), -1);
    EXPECT_EQ(StationMagnitude(100, -1, 1, s), -1);
    EXPECT_EQ(StationMagnitude(-1, 1, 1, s), -1);
}

// Records of the detector's structures, stamped at a second after kEpoch.
std::vector<std::uint8_t> EventRecord(std::uint32_t sensor, double second, float accel = 0.1f, double dTps = 5) {
    // Only the values that the decision and the station's result are checked on are filled. The
    // +12 picks the fourth float of a group and the +8 the third, so these offsets must match the
    // ones the tests read back.
    std::vector<std::uint8_t> r(kEventParamSize);
    OpenEventParam(r, sensor);
    WriteField(std::span(r), event_param::kPeakAccel + 12, accel);
    WriteField(std::span(r), event_param::kPeakMotion + 12, 1.0f);
    WriteField(std::span(r), event_param::kMainPeriod + 8, 1.0f);
    WriteField(std::span(r), event_param::kDTps, dTps);
    // The second is split into a whole part and nanoseconds. Rounding matters because 209.9 - 209
    // is not exactly 0.9 in binary, and truncation could lose a nanosecond.
    const auto whole = static_cast<std::int64_t>(std::floor(second));
    TimeStamp(kEpoch + whole, static_cast<std::uint32_t>(std::lround((second - whole) * 1e9)))
        .Write(std::span(r).subspan(kTimeStampOffset, 16));
    // Closing comes last, after the stamp: a field changed afterwards leaves the structure invalid
    // until it is closed again.
    schema::CloseStructure(r);
    return r;
}

// Code 0 reports a healthy sensor and any other code used here a faulty one. The stamp keeps whole
// seconds only, which is enough to place a fault before or after an event.
std::vector<std::uint8_t> FaultRecord(std::uint32_t sensor, std::uint32_t code, double second) {
    std::vector<std::uint8_t> r(kFaultParamSize);
    OpenFaultParam(r, sensor);
    WriteField(std::span(r), fault_param::kTypeFault, code);
    TimeStamp(kEpoch + static_cast<std::int64_t>(second), 0).Write(std::span(r).subspan(kTimeStampOffset, 16));
    schema::CloseStructure(r);
    return r;
}

// Splits the second exactly as EventRecord does, so that a date asked for and a record stamped at
// the same second agree.
double DateAt(double second) {
    const auto whole = static_cast<std::int64_t>(std::floor(second));
    return TimeStamp(kEpoch + whole, static_cast<std::uint32_t>(std::lround((second - whole) * 1e9))).ToDate();
}

TEST(StationDecision, MajorityAndUnanimityOverSensorStates) {
    struct Case {
        const char* what;
        std::int32_t criterion;
        std::vector<std::uint32_t> faults;  // sensors 1.. with their latest fault code before the event
        std::vector<std::uint32_t> reporting;
        bool decided;
    };
    // A majority is more than half of the enabled sensors, while unanimity wants the number of
    // records to equal theirs. That is why four records from three sensors are refused. Sensor 5
    // sent no fault report, so its event is not counted and two records of two sensors remain.
    const Case cases[] = {
        {"all three report, unanimous", kUnanimous, {0, 0, 0}, {1, 2, 3}, true},
        {"two of three, unanimous", kUnanimous, {0, 0, 0}, {1, 2}, false},
        {"two of three, majority", kMajority, {0, 0, 0}, {1, 2}, true},
        {"one of three, majority", kMajority, {0, 0, 0}, {1}, false},
        {"a faulty sensor does not count", kUnanimous, {0, 0, 4}, {1, 2}, true},
        {"a faulty sensor's event is ignored", kUnanimous, {0, 0, 4}, {1, 3}, false},
        {"a repeated record counts as a record", kUnanimous, {0, 0, 0}, {1, 2, 3, 3}, false},
        {"a sensor without fault reports is not enabled", kUnanimous, {0, 0}, {1, 2, 5}, true},
        {"every sensor faulty", kMajority, {7, 7}, {1, 2}, false},
        {"another criterion decides nothing", 2, {0, 0}, {1, 2}, false},
    };
    for (const Case& c : cases) {
        StationEventStore store;
        store.criterion = c.criterion;
        // Sensors are numbered from 1, so the code at index i belongs to sensor i + 1. Second 100
        // lies before every event, so each code is already in force when the decision is made.
        for (std::uint32_t i = 0; i < c.faults.size(); ++i)
            store.AddFaultRecord(FaultRecord(i + 1, c.faults[i], 100));
        // The events lie half a second apart, from 200.5 for sensor 1 to 202.5 for sensor 5. All
        // of them coincide with the date asked for, so only health and criterion decide a case.
        for (std::uint32_t sensor : c.reporting)
            store.AddEventRecord(EventRecord(sensor, 200 + 0.5 * sensor));
        // The output needs its header before the call, as the decision fills a structure that is
        // already open.
        std::vector<std::uint8_t> out(kEventParamSize);
        schema::OpenStructure(out, TypeWord(kEventParamId), kEventParamSize);
        EXPECT_EQ(store.DecideStationEvent(DateAt(201), out), c.decided) << c.what;
    }
}

TEST(StationDecision, CoincidenceHealthInTimeAndTheCombinedRecord) {
    StationEventStore store;
    store.AddFaultRecord(FaultRecord(1, 0, 100));
    store.AddFaultRecord(FaultRecord(2, 0, 100));
    store.AddFaultRecord(FaultRecord(2, 4, 300));  // after the event: sensor 2 still counts for it
    store.AddEventRecord(EventRecord(1, 200, 0.10f, 4));
    store.AddEventRecord(EventRecord(2, 209.9, 0.20f, 6));
    std::vector<std::uint8_t> out(kEventParamSize);
    schema::OpenStructure(out, TypeWord(kEventParamId), kEventParamSize);
    // Health is judged as of the date given: at 200 the fault of second 300 has not happened yet,
    // and at 400 it has, which leaves one sensor.
    EXPECT_EQ(store.EnabledSensors(DateAt(200)), 2);
    ASSERT_TRUE(store.DecideStationEvent(DateAt(200), out)) << "9.9 s apart coincide";
    // The fields combine differently: the peak is the larger of 0.10 and 0.20, whereas the delay
    // is the mean of 4 and 6 and the time the mean of 200 and 209.9.
    EXPECT_FLOAT_EQ(ReadField<float>(out, event_param::kPeakAccel + 12), 0.20f);
    EXPECT_DOUBLE_EQ(ReadField<double>(out, event_param::kDTps), 5.0);
    const TimeStamp t = TimeStamp::Read(std::span(out).subspan(kTimeStampOffset, 16));
    // The time passes through a double counted in days, whose step near 46,000 days is about 0.6
    // microseconds. An exact comparison would fail, and 1e-4 s is well above that step.
    EXPECT_NEAR(static_cast<double>(t.Seconds() - kEpoch) + t.Nanoseconds() / 1e9, 204.95, 1e-4);
    EXPECT_EQ(store.EnabledSensors(DateAt(400)), 1);

    // A separate store, because events added to the first would also be candidates for this
    // decision.
    StationEventStore apart;
    apart.AddFaultRecord(FaultRecord(1, 0, 100));
    apart.AddFaultRecord(FaultRecord(2, 0, 100));
    apart.AddEventRecord(EventRecord(1, 200));
    apart.AddEventRecord(EventRecord(2, 210.1));
    EXPECT_FALSE(apart.DecideStationEvent(DateAt(210.1), out)) << "10.1 s apart do not";

    // A reset empties the events and keeps each sensor's latest fault.
    store.Reset();
    // The same date succeeded before the reset, so the refusal comes from the missing events and
    // not from the sensors' health.
    EXPECT_FALSE(store.DecideStationEvent(DateAt(200), out));
    EXPECT_EQ(store.EnabledSensors(DateAt(400)), 1);
}

// Event times are OLE dates of some 46,000 days, where a sum of squares less n·m² loses a spread of seconds: the
// deviation is summed about the mean (docs/mends.md).
TEST(StationDecision, OutliersAmongEventTimesAreJudgedOnTheirSpreadInSeconds) {
    struct Case {
        const char* what;
        std::vector<double> seconds;
        double expected;
    };
    const Case cases[] = {
        // m = 102.02, Σ(x − m)² = 69.988, s = 4.1829: the farthest value lies 7.48 / s = 1.788 deviations out, past
        // the bound of 1.764 for five values, so 109.5 goes; then m = 100.15, s = 0.1291, and 0.15 / s = 1.162 stays
        // within the bound of 1.496 for four.
        {"five sensors, one late", {100.0, 100.1, 100.2, 100.3, 109.5}, 100.15},
        // Of three values none can lie more than 2 / sqrt(3) = 1.1547 deviations out, within the bound of 1.155 for
        // three: always the plain mean.
        {"three within three seconds", {100.65, 102.9, 101.31}, (100.65 + 102.9 + 101.31) / 3},
        {"three, one apart", {101.83, 100.47, 100.13}, (101.83 + 100.47 + 100.13) / 3},
    };
    for (const Case& c : cases) {
        StationEventStore store;
        std::vector<std::uint8_t> out(kEventParamSize);
        schema::OpenStructure(out, TypeWord(kEventParamId), kEventParamSize);
        // Each time gets a sensor of its own, reported healthy at second 50, so every event in the
        // list takes part.
        for (std::uint32_t i = 0; i < c.seconds.size(); ++i) {
            store.AddFaultRecord(FaultRecord(i + 1, 0, 50));
            store.AddEventRecord(EventRecord(i + 1, c.seconds[i]));
        }
        // The third time is near enough to all the others: 109.5 is 9.3 s from 100.2, still inside
        // the coincidence window of ten seconds. The late sensor is therefore counted in the
        // decision and is dropped only by the statistics on the times.
        ASSERT_TRUE(store.DecideStationEvent(DateAt(c.seconds[2]), out)) << c.what;
        const TimeStamp t = TimeStamp::Read(std::span(out).subspan(kTimeStampOffset, 16));
        EXPECT_NEAR(static_cast<double>(t.Seconds() - kEpoch) + t.Nanoseconds() / 1e9, c.expected, 1e-4) << c.what;
    }
}

TEST(StationResult, FilledFromTheCombinedRecord) {
    std::vector<std::uint8_t> result(kStationResultSize);
    schema::OpenStructure(result, TypeWord(kStationResultId), kStationResultSize);
    // The name is written before the fill and read after it, which shows that filling leaves the
    // caller's name in place.
    WriteShortName(result, station_result::kShortName, "Station 7");
    const auto combined = EventRecord(0, 50, 0.05f, 10);
    StationSettings settings;
    FillStationResult(result, combined, settings);
    // The test never closes the result itself, so filling must end by closing it.
    EXPECT_TRUE(schema::IsStructureValid(result));
    // A delay of 10 s with the default velocity and ratio: 6.8 x 10 / 0.74.
    EXPECT_NEAR(ReadField<float>(result, station_result::kDistance), 91.89, 0.01);
    EXPECT_EQ(ReadField<std::uint32_t>(result, station_result::kTypeEvent), 2u);
    // 0.05 lies above 0.0375, the end of degree 2, and below 0.075, the end of degree 3.
    EXPECT_EQ(ReadField<float>(result, station_result::kIntensity), 3.0f);
    EXPECT_EQ(ReadShortName(result, station_result::kShortName), "Station 7");
    // The same structure is filled again, so the zero event type has to overwrite the 2 of the
    // first fill. The mode itself goes out as the operation code.
    settings.mode = 3;
    FillStationResult(result, combined, settings);
    EXPECT_EQ(ReadField<std::uint32_t>(result, station_result::kTypeEvent), 0u);
    EXPECT_EQ(ReadField<std::uint32_t>(result, station_result::kOperationCode), 3u);
}

// All four components get one amplitude, so reading the fourth back is enough to see how records
// were combined.
std::vector<std::uint8_t> PeakRecord(std::uint32_t sensor, double second, float amplitude) {
    std::vector<std::uint8_t> r(kPeakAccelSize);
    OpenPeakAccel(r, sensor);
    WritePeakAccel(r, {amplitude, amplitude, amplitude, amplitude}, kEpoch + static_cast<std::int64_t>(second), 0);
    return r;
}

TEST(StationPeaks, FrontsCombineAndFaultsRenumberTheWindows) {
    PeakWindowStore store;
    // Only healthy sensors own a window, numbered in sensor order: sensor 1 has window 0 and
    // sensor 2 window 1, while sensors 3 and 4 have none.
    store.NoteFault(1, 0);
    store.NoteFault(2, 0);
    store.NoteFault(3, 5);
    store.NoteFault(4, 5);
    ASSERT_EQ(store.WindowCount(), 2);
    std::vector<std::uint8_t> out(kPeakAccelSize);
    ASSERT_TRUE(store.PushToTimeWindow(PeakRecord(1, 10, 0.02f)));
    // A combination takes the front of every window, so one empty window holds all the others
    // back.
    EXPECT_FALSE(store.CombineStationPeaks(out)) << "a window is empty";
    ASSERT_TRUE(store.PushToTimeWindow(PeakRecord(2, 11, 0.04f)));
    EXPECT_FALSE(store.PushToTimeWindow(PeakRecord(3, 11, 1))) << "a faulty sensor has no window";
    ASSERT_TRUE(store.CombineStationPeaks(out));
    EXPECT_TRUE(schema::IsStructureValid(out));
    // The fronts of seconds 10 and 11 average (0.02 + 0.04) / 2 = 0.03, and the result bears the
    // earlier of the two stamps.
    EXPECT_FLOAT_EQ(ReadField<float>(out, peak_accel::kPeakAccel + 12), 0.03f);
    EXPECT_EQ(TimeStamp::Read(std::span(out).subspan(kTimeStampOffset, 16)).Seconds(), kEpoch + 10);
    EXPECT_EQ(store.WindowSize(0), 0u) << "only the earliest front goes";
    EXPECT_EQ(store.WindowSize(1), 1u);
    // Sensor 2's 0.04 of second 11 is still the front of its window and meets sensor 1's new 0.06:
    // (0.04 + 0.06) / 2 = 0.05.
    ASSERT_TRUE(store.PushToTimeWindow(PeakRecord(1, 12, 0.06f)));
    ASSERT_TRUE(store.CombineStationPeaks(out));
    EXPECT_FLOAT_EQ(ReadField<float>(out, peak_accel::kPeakAccel + 12), 0.05f) << "the second front is used again";

    store.NoteFault(1, 0);
    EXPECT_EQ(store.WindowSize(1), 0u) << "a fault report empties every window";
    // Sensor 1 loses its window, so sensor 2 moves from window 1 to window 0. An index kept across
    // a fault report may point to another sensor.
    store.NoteFault(1, 3);
    EXPECT_EQ(store.WindowCount(), 1);
    ASSERT_TRUE(store.PushToTimeWindow(PeakRecord(2, 20, 1)));
    // Now both sensors are faulty. The remaining window keeps its record, but pushes from either
    // sensor are refused, so it cannot grow until a healthy report arrives.
    store.NoteFault(2, 3);
    EXPECT_EQ(store.WindowCount(), 1) << "no healthy sensor leaves the windows as they were";
    EXPECT_EQ(store.WindowSize(0), 1u);
    EXPECT_FALSE(store.PushToTimeWindow(PeakRecord(2, 21, 1)));
    EXPECT_FALSE(store.PushToTimeWindow(PeakRecord(1, 21, 1)));
    EXPECT_FALSE(store.SetSensorCount(272));
}

TEST(HypocentreSearch, ThreeStationsGiveBackAKnownSource) {
    struct Case {
        double lat, lon;  // the network's centre
        double alt, origin;
    };
    const Case cases[] = {{55.47, 37.62, -12000, 1000.25}, {51.03, 33.71, -25000, 4321.9}, {58.8, 40.15, -4000, 77}};
    for (const Case& c : cases) {
        const Network n = NetworkAround(c.lat, c.lon);
        // The centre is moved to the nearest 0.1 degree step counted from the grid's own origin,
        // so the source falls exactly on a point the search visits. Off the grid, the best point
        // could lie up to half a step away and the 1e-6 tolerance would fail.
        const Source q{n.gridLatitude + std::round((c.lat - n.gridLatitude) / 0.1) * 0.1,
                       n.gridLongitude + std::round((c.lon - n.gridLongitude) / 0.1) * 0.1, c.alt, c.origin};
        CFindHypo search;
        ASSERT_EQ(search.Run(Arrivals(n, q)), kDone);
        const auto r = search.ResultStructure();
        ASSERT_TRUE(schema::IsStructureValid(r));
        // The source's own grid point, its origin within the picks' microseconds, its depth in whole kilometres.
        EXPECT_NEAR(ReadField<double>(r, findhypo_result::kLatitude), q.lat, 1e-6) << q.lat;
        EXPECT_NEAR(ReadField<double>(r, findhypo_result::kLongitude), q.lon, 1e-6) << q.lon;
        EXPECT_NEAR(OriginSeconds(r), q.origin, 1e-4) << q.lat;
        // The source's altitude is in metres and the result's depth in kilometres with the same
        // sign: -12000 gives -12.
        EXPECT_NEAR(ReadField<double>(r, findhypo_result::kDepth), q.alt / 1000, 1e-9) << "negative below the surface";
        EXPECT_GT(ReadField<float>(search.DiagnosticStructure(), findhypo_diagnostic::kResidual), 0);
        // The magnitude: the mean over the stations of 2 log10(D / 111.135) + log10(1 mm x 1000 / 1 s) + 2.3, with D
        // each station's straight distance from the source.
        double magnitude = 0;
        for (const Site& site : n.sites) {
            const double km = StraightKm(q.lat, q.lon, q.alt, site.lat, site.lon, site.alt);
            // Each station's magnitude is limited to 0..9 before averaging, so limiting the mean
            // instead would not be the same. The 3 is log10(1000) for a motion of 1 mm and a
            // period of 1 s.
            magnitude += std::clamp(2 * std::log10(km / 111.135) + 3 + 2.3, 0.0, 9.0);
        }
        EXPECT_NEAR(ReadField<float>(r, findhypo_result::kMagnitude), magnitude / 3, 1e-5) << q.lat;
    }
}

// The first case of the known-source test, moved to the grid in the same way. The network passed
// in should be the one around 55.47, 37.62, or the point may lie outside its box.
Source GridSource(const Network& n) {
    return {n.gridLatitude + std::round((55.47 - n.gridLatitude) / 0.1) * 0.1,
            n.gridLongitude + std::round((37.62 - n.gridLongitude) / 0.1) * 0.1, -12000, 1000.25};
}

TEST(HypocentreSearch, RecordsWithoutAVelocityTakeNoPart) {
    const Network n = NetworkAround(55.47, 37.62);
    const Source q = GridSource(n);
    auto list = Arrivals(n, q);
    // A mode-change message of a fourth station: no velocity, no distance.
    list.push_back(StationAt(55.9, 37.9, 100, 900, 0, 0));
    CFindHypo search;
    ASSERT_EQ(search.Run(list), kDone);
    EXPECT_NEAR(ReadField<double>(search.ResultStructure(), findhypo_result::kLatitude), q.lat, 1e-6);
    EXPECT_NEAR(ReadField<double>(search.ResultStructure(), findhypo_result::kLongitude), q.lon, 1e-6);
    EXPECT_NEAR(OriginSeconds(search.ResultStructure()), q.origin, 1e-4);

    // Three records are still in the list, but only two can be used, so the search must count the
    // usable ones. Running the same object again also shows that zeros replace the earlier
    // solution.
    list.erase(list.begin());  // two with a velocity are left: the all-zero result
    ASSERT_EQ(search.Run(list), kDone);
    const auto r = search.ResultStructure();
    EXPECT_TRUE(schema::IsStructureValid(r));
    for (std::size_t offset : {findhypo_result::kLatitude, findhypo_result::kLongitude, findhypo_result::kDepth})
        EXPECT_EQ(ReadField<double>(r, offset), 0.0);
    EXPECT_EQ(ReadField<float>(r, findhypo_result::kMagnitude), 0.0f);
}

TEST(HypocentreSearch, NoAcceptedPointGivesTheAllZeroResult) {
    // Arrivals that no origin inside the time axis explains: every station's own distance far too short.
    const Network n = NetworkAround(55.47, 37.62);
    auto list = Arrivals(n, GridSource(n));
    // Closing again after the change is needed, or the records would be invalid and the search
    // would not be tested on their short distances.
    for (auto& s : list) {
        WriteField(std::span(s), station_result::kDistance, 1.0f);
        schema::CloseStructure(s);
    }
    CFindHypo search;
    // Finding no source is an ordinary outcome, not an error. A caller has to tell it from the
    // zero result or the residual.
    ASSERT_EQ(search.Run(list), kDone);
    const auto r = search.ResultStructure();
    EXPECT_EQ(ReadField<double>(r, findhypo_result::kLatitude), 0.0);
    EXPECT_EQ(ReadField<float>(r, findhypo_result::kMagnitude), 0.0f) << "no magnitude for a point never found";
    // This is the value the residual holds when no grid point has been accepted; a found point
    // brings it down.
    EXPECT_EQ(ReadField<float>(search.DiagnosticStructure(), findhypo_diagnostic::kResidual), 1e10f);
}

TEST(HypocentreSearch, PolarAndHugeDistancesKeepTheGridBounded) {
    // An infinite and a merely enormous distance are both tried, since either could make the
    // number of grid steps overflow or the loop endless if the box were not cut to the globe.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<StructureBytes> list = {StationAt(90, 0, 0, 100, 30), StationAt(89.9, 10, 0, 101, inf),
                                              StationAt(89.8, -20, 0, 102, 3e30f)};
    CFindHypo search;
    ASSERT_EQ(search.Run(list), kDone);
    // The bound comes to 10,800,001 points.
    EXPECT_LE(search.LastGridSize(), 1u + 3600u * 60 * 50) << "bounded by the valid latitudes and longitudes";
    const double lat = ReadField<double>(search.ResultStructure(), findhypo_result::kLatitude);
    // A NaN latitude fails both comparisons, so this also rules out a result that is not a number.
    // The zero of an empty result is allowed.
    EXPECT_TRUE(lat >= -90 && lat <= 90);
}

// A stop asked for ends the search before its first latitude, leaving the structures as they were; a station at a
// NaN place gives a box that is no number, and no grid at all.
TEST(HypocentreSearch, AStopOrANaNBoxEndsTheSearch) {
    const Network n = NetworkAround(55.47, 37.62);
    CFindHypo search;
    ASSERT_EQ(search.Run(Arrivals(n, GridSource(n))), kDone);
    // The bytes are copied because the second run works on the same object, and a view of its
    // structure would only be compared with itself.
    const std::vector<std::uint8_t> before(search.ResultStructure().begin(), search.ResultStructure().end());
    std::stop_source stop;
    // The stop is requested before Run starts, so the outcome does not depend on timing.
    stop.request_stop();
    EXPECT_EQ(search.Run(Arrivals(n, GridSource(n)), stop.get_token()), CFindHypo::kStopped);
    EXPECT_EQ(search.LastGridSize(), 0u);
    EXPECT_TRUE(std::ranges::equal(search.ResultStructure(), before));

    auto list = Arrivals(n, GridSource(n));
    // Only one station is spoiled, yet no grid is built, since the box is common to all of them.
    // Unlike the stopped run, this one finishes with kDone and replaces the earlier solution with
    // zeros.
    WriteField(std::span(list[0]), station_result::kLatitude, std::numeric_limits<double>::quiet_NaN());
    schema::CloseStructure(list[0]);
    ASSERT_EQ(search.Run(list), kDone);
    EXPECT_EQ(search.LastGridSize(), 0u);
    EXPECT_EQ(ReadField<double>(search.ResultStructure(), findhypo_result::kLatitude), 0.0);
}

TEST(HypocentreSearch, BoxesAxesAndGeocentricPoints) {
    SearchBox a;
    a.latitude.Set(50, 52);
    a.longitude.Set(30, 34);
    a.altitude.Set(-50000, -1000);
    SearchBox b = a;
    b.latitude.Set(51, 55);
    b.longitude.Set(40, 41);  // no overlap: stops here
    b.altitude.Set(-2000, 0);
    // The axes are cut in the order latitude, longitude, altitude, and the box is changed in
    // place. After a false return the latitude is already narrowed to 51..52 while the longitude
    // keeps 30..34, so the box must not be used as an intersection.
    EXPECT_FALSE(a.Intersect(b));
    EXPECT_EQ(a.latitude.Minimum(), 51);
    EXPECT_EQ(a.longitude.Minimum(), 30);
    EXPECT_EQ(a.altitude.Maximum(), -1000) << "the axes after the failing one are left";
    // The centre and half-width follow the narrowed range: 51..52 gives 51.5 and 0.5.
    EXPECT_EQ(a.latitude.Centre(), 51.5);
    EXPECT_EQ(a.latitude.HalfWidth(), 0.5);

    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    for (auto [lat, lon, alt] :
         {std::tuple{55.59, 37.13, 150.0}, std::tuple{-33.9, 151.2, -20000.0}, std::tuple{90.0, 0.0, 0.0}}) {
        const GeodeticPoint p(lat, lon, alt);
        double x, y, z;
        earth.Forward(lat, lon, alt, x, y, z);
        EXPECT_TRUE(p.valid);
        // Metres, so the agreement asked for is a micrometre. The places cover a station above the
        // surface, a deep point in the southern hemisphere and the pole.
        EXPECT_NEAR(p.x, x, 1e-6);
        EXPECT_NEAR(p.y, y, 1e-6);
        EXPECT_NEAR(p.z, z, 1e-6);
    }
    // Just past each limit: latitude beyond 90, longitude beyond 180, and a depth of 7,000 km,
    // which is more than the Earth's radius.
    EXPECT_FALSE(GeodeticPoint(90.1, 0, 0).valid);
    EXPECT_FALSE(GeodeticPoint(0, 180.5, 0).valid);
    EXPECT_FALSE(GeodeticPoint(0, 0, -7e6).valid);
}

TEST(HypocentreSearch, ConfigurationRoundTripsThroughItsStructure) {
    CFindHypo search;
    ASSERT_EQ(search.WriteConfiguration(), kDone);
    EXPECT_FLOAT_EQ(search.ConfiguredValue(4), 20.0f);
    // Setting the parameter limits 70 to 50, and the structure takes the new value when the
    // configuration is written again.
    search.Parameter(4).SetParameterValue(70);
    ASSERT_EQ(search.WriteConfiguration(), kDone);
    EXPECT_FLOAT_EQ(search.ConfiguredValue(4), 50.0f) << "limited to 15..50";
    std::vector<std::uint8_t> other(search.ConfigStructure().begin(), search.ConfigStructure().end());
    // Parameter 4 and this field are the same value seen from two sides: written here by offset,
    // read back below by index from another object.
    WriteField(std::span(other), findhypo_config::kResidualThreshold, 33.0f);
    schema::CloseStructure(other);
    CFindHypo loaded;
    EXPECT_EQ(loaded.LoadConfiguration(other), kDone);
    EXPECT_FLOAT_EQ(loaded.ConfiguredValue(4), 33.0f);
    // The word at offset 4 is the structure's type. Closing afterwards keeps the structure valid,
    // so the refusal can come only from its being of another kind.
    WriteField(std::span(other), 4, TypeWord(kFindHypoResultId));
    schema::CloseStructure(other);
    EXPECT_EQ(loaded.LoadConfiguration(other), kWrongConfiguration);
    // One bit is changed without closing again. The type is still wrong too, yet the answer is now
    // kNoSamples, which shows that validity is checked before the type.
    other[50] ^= 1;
    EXPECT_EQ(loaded.LoadConfiguration(other), kNoSamples);
}

TEST(RegionConfiguration, TheDefaultStructureAndTheLimits) {
    RegionConfiguration c;
    std::array<std::uint8_t, kRegionConfigSize> s{};
    c.Build(s);
    namespace f = region_config;
    EXPECT_TRUE(schema::IsStructureValid(s));
    EXPECT_EQ(ReadField<std::uint32_t>(s, 0), kRegionConfigSize);
    EXPECT_EQ(ReadField<std::uint32_t>(s, 4), 0x1003Du);
    EXPECT_EQ(ReadShortName(s, f::kShortName), "Region MSK");
    EXPECT_EQ(s[f::kShortName + 10], 0);
    // Literal offsets are used so that a shifted constant cannot hide a shifted field. They are
    // the ones the region's schema test expects.
    EXPECT_EQ(ReadField<double>(s, 72), 50.0);
    EXPECT_EQ(ReadField<double>(s, 80), 60.0);
    EXPECT_EQ(ReadField<double>(s, 88), 32.0);
    EXPECT_EQ(ReadField<double>(s, 96), 42.0);
    EXPECT_EQ(ReadField<std::uint32_t>(s, 104), 300u);
    EXPECT_EQ(ReadField<std::uint32_t>(s, 108), 0u);
    for (std::size_t i = 16; i < 24; ++i)
        EXPECT_EQ(s[i], 0xFF) << i;

    // Thirty-two characters leave no room for the terminator. The setter refuses the name and
    // keeps the old one, where WriteShortName would cut it to 31.
    EXPECT_FALSE(c.SetShortName(std::string(32, 'x')));
    EXPECT_EQ(c.shortName, "Region MSK");
    EXPECT_TRUE(c.SetShortName(std::string(31, 'y')));
    c.Build(s);
    EXPECT_EQ(ReadShortName(s, f::kShortName), std::string(31, 'y'));
    EXPECT_EQ(s[f::kShortName + 31], 0);

    // A value outside the limits is moved to the nearest one, here -90.
    c.minLatitude.Set(-91);
    EXPECT_EQ(c.minLatitude.value, -90);
    // NaN compares false with both limits, so limiting alone would let it through; it needs a case
    // of its own.
    c.minLatitude.Set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c.minLatitude.value, 50) << "NaN restores the default";
    // The cast gives 4,294,967,295, which is above the upper limit and so becomes 500 instead of
    // the lower limit.
    c.eventTimeWindow.Set(static_cast<std::uint32_t>(-1));
    EXPECT_EQ(c.eventTimeWindow.value, 500u) << "unsigned: -1 is the largest";
    c.eventTimeWindow.Set(7);
    EXPECT_EQ(c.eventTimeWindow.value, 10u);
    EXPECT_THROW(LimitedParameter<double>("", 0, 2, 1), std::invalid_argument);
}

TEST(RegionStore, EachStationGivesItsNearestResultWithinTheWindow) {
    RegionStationStore store;
    // The mode is written after StationAt has built the record, so the record has to be closed
    // once more.
    const auto at = [](const char* name, double second, std::uint32_t mode = 0) {
        auto s = StationAt(55, 37, 100, second, 30, 6.8f, name);
        WriteField(std::span(s), station_result::kOperationCode, mode);
        schema::CloseStructure(s);
        return s;
    };
    EXPECT_EQ(store.Gather(at("B", 1000 - 250), 300).size(), 1u);
    // The store now holds two results of B, but a set has at most one entry for each station, so
    // the size stays 1.
    EXPECT_EQ(store.Gather(at("B", 1000 - 20), 300).size(), 1u);
    EXPECT_EQ(store.Gather(at("C", 1000 - 300), 300).size(), 2u) << "B's earlier result is 50 s away";
    // B has results 250 s and 20 s away, both inside the window, and gives the one of second 980.
    // The window's end is exclusive, which leaves out C at 700.
    const auto set = store.Gather(at("A", 1000), 300);
    ASSERT_EQ(set.size(), 2u) << "C is exactly 300 s away";
    EXPECT_EQ(ReadShortName(set[0], station_result::kShortName), "A");
    // B was stored before A and still comes second, so the set is not in the order of arrival.
    EXPECT_EQ(ReadShortName(set[1], station_result::kShortName), "B");
    EXPECT_EQ(OriginSeconds(set[1]), 980) << "the nearer of B's two";
    // A's and B's results lie within the window too, but they were stored under mode 0, so D
    // stands alone.
    EXPECT_EQ(store.Gather(at("D", 1000, 1), 300).size(), 1u) << "modes never mix";
    store.Clear();
    EXPECT_EQ(store.Gather(at("A", 1000), 300).size(), 1u);
}

// Whole seconds decide only whether a result lies within the window; the nearest is chosen by the exact time.
TEST(RegionStore, TheNearestOfTwoResultsInOneSecondIsChosenByItsFraction) {
    RegionStationStore store;
    const auto at = [](const char* name, double second) { return StationAt(55, 37, 100, second, 30, 6.8f, name); };
    // Gather stores the result it is given as well as searching, so these calls are made only to
    // fill the store.
    store.Gather(at("B", 500.1), 300);
    store.Gather(at("B", 500.8), 300);
    // Against 500.7, B's two results are 0.6 s and 0.1 s away. In whole seconds both would be at
    // distance zero and the first stored would win.
    auto set = store.Gather(at("A", 500.7), 300);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_NEAR(OriginSeconds(set[1]), 500.8, 1e-6) << "0.1 s away, not the first stored of that second";
    // B is the reference itself now: its own new result is at distance zero, closer than its
    // stored 500.1, and A contributes its 500.7.
    set = store.Gather(at("B", 500.05), 300);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_NEAR(OriginSeconds(set[1]), 500.05, 1e-6) << "the new result itself, not B's earlier one of its second";
    // A has two results as well by now, 500.7 and this one, and its own new one wins at distance
    // zero.
    set = store.Gather(at("A", 500.0), 300);
    EXPECT_NEAR(OriginSeconds(set[0]), 500.0, 1e-6);
    EXPECT_NEAR(OriginSeconds(set[1]), 500.05, 1e-6) << "B's 500.05 is nearer than its 500.1";
}

}  // namespace
}  // namespace jov::detectors::seismo
