// The station detector's settings sets, their structures and what applying them gives the checks; the layout of its
// output structures.
#include "components/detectors/common/seismo/detector_config.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_checks.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace jov::detectors::seismo {
namespace {

namespace schema = jov::configuration::schema;

// Reads through memcpy, so an offset needs no alignment for T. Nothing checks the range: offset +
// sizeof(T) must stay within the span, and T must be trivially copyable.
template <class T>
T At(std::span<const std::uint8_t> s, std::size_t offset) {
    T v;
    std::memcpy(&v, s.data() + offset, sizeof(T));
    return v;
}

TEST(DetectorConfig, WritesAreClampedNeverRefused) {
    auto sta = MakeStaConfig();
    // One object takes all the puts in turn. 10000 rises to the lower bound 20000 and 60000 falls
    // to the upper bound 50000; -1 ends at the upper bound, not the lower one, and 30000 lies
    // within the range and stays.
    for (const auto& [put, stored] :
         std::vector<std::pair<double, double>>{{10000, 20000}, {60000, 50000}, {-1, 50000}, {30000, 30000}}) {
        sta.Set(kBufferSize, put);
        EXPECT_EQ(sta.Unsigned(kBufferSize), stored) << put;
    }
    auto calc = MakeCalcConfig();
    calc.Set(kLevelFdwt, 20);  // the schema's list of 4 to 10 is a hint for editors only
    EXPECT_EQ(calc.Unsigned(kLevelFdwt), 20u);
    auto sens = MakeSensConfig();
    EXPECT_EQ(sens.Float(kBandF1), 1.0f);
    sens.Set(kBandF1, 0.05);
    EXPECT_FLOAT_EQ(sens.Float(kBandF1), 0.1f);
    // A range whose lower bound 5 exceeds its upper bound 4 throws on construction. With
    // kNoDefault, the value starts at the lower bound, here 3.
    EXPECT_THROW(UnsignedParameter("", 5, 4, 0), std::invalid_argument);
    EXPECT_EQ(UnsignedParameter("", 3, 9, UnsignedParameter::kNoDefault).value, 3u);
}

TEST(DetectorConfig, StructuresHoldTheFieldsAtTheirOffsets) {
    const auto sens = MakeSensConfig().ToStructure(), sta = MakeStaConfig().ToStructure(),
               calc = MakeCalcConfig().ToStructure();
    struct Layout {
        std::span<const std::uint8_t> s;
        std::uint32_t size, type;
    };
    for (const Layout& l : {Layout{sens, 104, 0x1004A}, Layout{sta, 80, 0x1004B}, Layout{calc, 88, 0x10049}}) {
        EXPECT_TRUE(schema::IsStructureValid(l.s));
        EXPECT_EQ(At<std::uint32_t>(l.s, 0), l.size);
        EXPECT_EQ(At<std::uint32_t>(l.s, 4), l.type);
        // The last 8 bytes are the footer and the word before them is padding. In the 88-byte
        // structure that word is at 76, straight after numZeroMax at 40 + 32 = 72.
        EXPECT_EQ(At<std::uint32_t>(l.s, l.size - 12), 0u);  // the padding before the footer
    }
    // Fields start after a 40-byte header, so in 40 + n the n is the field's offset within its own
    // block.
    EXPECT_EQ(At<std::uint32_t>(sens, 40), 1u);          // bActivete
    EXPECT_EQ(At<std::uint32_t>(sens, 44), 1u);          // ID
    EXPECT_EQ(At<float>(sens, 40 + 12), 1.0f);           // bandFreq_F1
    EXPECT_EQ(At<float>(sens, 40 + 32), 0.4f);           // maxConstValueXYZ
    EXPECT_EQ(At<std::uint32_t>(sta, 40 + 20), 25000u);  // size
    EXPECT_EQ(At<float>(sta, 40 + 24), 2.0f);            // minDurationEvent
    EXPECT_EQ(At<std::uint32_t>(calc, 40 + 16), 2u);     // typeFDWT
    EXPECT_FLOAT_EQ(At<float>(calc, 40 + 28), 0.03f);    // accelThreshold
    EXPECT_EQ(At<float>(calc, 40 + 32), 17.0f);          // numZeroMax
}

TEST(DetectorConfig, ApplyingPassesValuesToTheChecks) {
    auto sens = MakeSensConfig(), sta = MakeStaConfig(), calc = MakeCalcConfig();
    CAmplRatio ampl;
    CBroadBandNoise noise;
    CFalseEventCorrelation correlation;
    CEliminateUnipolarClicks_2 clicks;
    CFalseEventPolarization polarization;
    // The polarization check is in the list like the others and is also passed by its own type
    // below, since it alone is tested for a pre-history time.
    CCustomFalseEvent* const checks[] = {&ampl, &noise, &correlation, &clicks, &polarization};
    sens.Set(kBandF1, 0.5);
    const auto applied = ApplyConfiguration(sens, sta, calc, checks, &polarization);
    EXPECT_EQ(At<float>(applied.sens, 40 + 12), 0.5f);
    EXPECT_EQ(polarization.Parameter(CFalseEventPolarization::kTimePreHistory).value, 20.0f);
    EXPECT_EQ(At<float>(polarization.ConfigStructure(), 40 + 8), 20.0f);
    for (const CCustomFalseEvent* check : checks) {
        // 0.03 is the accelThreshold that an untouched calc set holds; every check in the list
        // must receive it, not just the first.
        EXPECT_FLOAT_EQ(check->ValueThreshold(), 0.03f);
        EXPECT_FLOAT_EQ(check->ValueMin(), 0.01f);
        EXPECT_TRUE(schema::IsStructureValid(check->ConfigStructure()));
        EXPECT_TRUE(schema::IsStructureValid(check->ResultStructure()));
    }
    EXPECT_EQ(At<float>(ampl.ConfigStructure(), 40), 10.0f);
    // The image keeps what was applied until the next apply.
    sens.Set(kBandF1, 2);
    EXPECT_EQ(At<float>(applied.sens, 40 + 12), 0.5f);
}

TEST(DetectorStructures, EventFaultAndPeakLayouts) {
    std::vector<std::uint8_t> event(kEventParamSize), fault(kFaultParamSize), peak(kPeakAccelSize);
    OpenEventParam(event, 7);
    EventMeasurement m;
    m.peakAccel = {0.1f, 0.2f, 0.3f, 0.4f};
    m.peakMotion = {1, 2, 3, 4};
    m.mainPeriod = {0.5f, 0.6f, 0.7f};
    m.dTps = 3.25;
    WriteEventMeasurement(event, kStrongEvent, m);
    EXPECT_TRUE(schema::IsStructureValid(event));
    EXPECT_EQ(At<std::uint32_t>(event, 4), 0x10019u);
    EXPECT_EQ(At<std::uint32_t>(event, 40), 7u);
    EXPECT_EQ(At<std::int32_t>(event, 44), 2);
    // The blocks follow one another: four accelerations from 48, four velocities from 64, four
    // displacements from 80 and three periods from 96. These end at 108, and the double starts at
    // 112, a multiple of 8.
    EXPECT_EQ(At<float>(event, 48 + 12), 0.4f);
    EXPECT_EQ(At<float>(event, 64), 0.0f);  // velocity is never written
    EXPECT_EQ(At<float>(event, 80 + 8), 3.0f);
    EXPECT_EQ(At<float>(event, 96 + 4), 0.6f);
    EXPECT_EQ(At<double>(event, 112), 3.25);

    // A later start or refusal carries no peak of the earlier event, the displacement included.
    ResetEventParam(event, kLargeTime, 45000.5);
    EXPECT_TRUE(schema::IsStructureValid(event));
    EXPECT_EQ(EventTypeOf(event), kLargeTime);
    // Samples the first and fourth value of both peak blocks and the first period, so a reset that
    // cleared only the three axes would fail at 60 or 92.
    for (std::size_t offset : {48u, 60u, 80u, 92u, 96u})
        EXPECT_EQ(At<float>(event, offset), 0.0f) << offset;
    // dTps goes back to -1, not to 0 like the peaks.
    EXPECT_EQ(At<double>(event, 112), -1.0);
    // The 16-byte time stamp lies inside the header at 24, and the reset fills it from the date it
    // is given.
    EXPECT_NE(TimeStamp::Read(std::span(event).subspan(24, 16)).Seconds(), 0);

    OpenFaultParam(fault, 7);
    // Until WriteFault runs, the code is all ones, which differs from a written code of 0.
    EXPECT_EQ(At<std::uint32_t>(fault, 44), 0xFFFFFFFFu);
    WriteFault(fault, kFaultNoChannelX, 45000.5);
    EXPECT_TRUE(schema::IsStructureValid(fault));
    EXPECT_EQ(At<std::uint32_t>(fault, 4), 0x1001Au);
    EXPECT_EQ(At<std::uint32_t>(fault, 44), 13u);

    OpenPeakAccel(peak, 7);
    WritePeakAccel(peak, {1, 2, 3, 4}, 1700000000, 0);
    EXPECT_TRUE(schema::IsStructureValid(peak));
    EXPECT_EQ(At<std::uint32_t>(peak, 4), 0x1003Bu);
    EXPECT_EQ(At<float>(peak, 48 + 12), 4.0f);
    EXPECT_EQ(At<std::uint32_t>(peak, 64), 0u);
    EXPECT_EQ(TimeStamp::Read(std::span(peak).subspan(24, 16)).Seconds(), 1700000000);

    EXPECT_EQ(EventTypeName(-1), "Error");
    EXPECT_EQ(EventTypeName(7), "StartEvent");
    // A type without a name comes back as its number in decimal.
    EXPECT_EQ(EventTypeName(12), "12");
}

}  // namespace
}  // namespace jov::detectors::seismo
