// The station detector's structures as schema text, with the names, descriptions, defaults and limits that stored
// structures and the tools that edit them rely on.
#include "components/detectors/common/seismo/detector_schemas.h"

#include "components/structures/common/binary_schema.h"
#include "components/structures/common/schema_text_parser.h"

#include <string>

namespace jov::detectors::seismo {

namespace {

// Holds the structures' schemas as text and compiles such text into binary schemas, one byte
// vector per structure. The accessors hand out views of text that lives as long as the program,
// and CompileSchemas takes any of them. Field order and types in the three configuration
// structures must agree with the tables in detector_config.cpp, which write four bytes per field
// in row order and repeat the defaults. The raw strings need their own delimiter because
// descriptions such as "(0 - off, 1 - on)" contain a parenthesis followed by a quote, which would
// end a plain raw string.
constexpr std::string_view kText = R"schema(
struct Ssm_res_Algr_Custom : 0x10045 {
  title "Result"
  description "ULMAR. The structure of the result algorithm"
  f32 value { description "The current value of the algorithm" control 1 }
  u32 result { description "Code: 0 - seismic event, != 1 - false event" control 1 }
  f32 valueMin { description "The minimum value of the algorithm" control 1 }
  f32 valueThreshold { description "The threshold value of the algorithm" control 1 }
  char name[64] { description "The mame of algorithm" }
}
struct Ssm_cfg_Detector_Calc : 0x10049 {
  f32 timeAverTxyz { description "Time averaging for calculation main periods, sec"
    default 0.5 minimum 0.1 maximum 2.0 control 1 }
  f32 timeAverZigZag { description "Time zig-zag for determination extremum, sec"
    default 1.0 minimum 0.5 maximum 5.0 control 1 }
  f32 preHistory { description "The size of pre-history, part of STA" default 2.0 minimum 1.0 maximum 5.0 control 1 }
  u32 levelFDWT { description "Level FDWT for wavelet-filtration" default 4 list 4, 5, 6, 7, 8, 9, 10 control 3 }
  u32 typeFDWT { description "Type FDWT for wavelet-filtration" default 2 control 3
    string_list "Haar", "db1", "db2", "db3", "db4", "db5", "db6", "db7", "db8", "db9", "db10", "sym1", "sym2", "sym3",
      "sym4", "sym5", "sym6", "sym7", "coif1", "coif2", "coif3", "coif4", "coif5" }
  f32 bandFreqForMagn_F1 { description "Frequency band for calculation magnitude, low value, Hz"
    default 0.2 minimum 0.1 maximum 2.0 control 1 }
  f32 bandFreqForMagn_F2 { description "Frequency band for calculation magnitude, high value, Hz"
    default 20.0 minimum 10.0 maximum 30.0 control 1 }
  f32 accelThreshold { description "The value of acceleration threshold, m/c2"
    default 0.03 minimum 0.01 maximum 0.3 control 1 }
  f32 numZeroMax { description "The allowable number of zero values signal, percent"
    default 17.0 minimum 5.0 maximum 50.0 control 1 }
}
struct Ssm_cfg_Detector_Sens : 0x1004A {
  u32 bActivete { description "Work sensor (0 - off, 1 - on)" default 1 list 0, 1 control 3 }
  u32 ID { description "ID sensor" default 1 minimum 1 control 1 }
  u32 sensorType { description "Type sensor" default 0 list 0, 1, 2 string_list "accsel", "velosity", "geofon"
    control 3 }
  f32 bandFreq_F1 { description "Frequency band, low value, Hz" default 1.0 minimum 0.1 maximum 2.0 control 1 }
  f32 bandFreq_F2 { description "Frequency band, high value, Hz" default 10.0 minimum 1.0 maximum 30.0 control 1 }
  f32 minValueP { description "The minimum value of channel power, mV" default 2000 minimum 1000 maximum 4000
    control 1 }
  f32 maxValueP { description "The maximum value of channel power, mV" default 4000 minimum 3000 maximum 5000
    control 1 }
  f32 maxValueXYZ { description "The maximum value of channels X, Y, Z, m/c2" default 20.0 minimum 10.0 maximum 30.0
    control 1 }
  f32 maxConstValueXYZ { description "The maximum constant value of channels X, Y, Z, m/c2"
    default 0.4 minimum 0.1 maximum 1.0 control 1 }
  u32 bNeedDiagn { description "Need diagnostic data" default 0 list 0, 1 control 3 }
  u32 bNeedResult { description "Need result data" default 0 list 0, 1 control 3 }
  u32 bNeedOutputDebug { description "Need OutputDebug data" default 0 list 0, 1 control 3 }
  u32 bNeedDTU { description "Need DTU-files" default 0 list 0, 1 control 3 }
}
struct Ssm_cfg_Detector_STA : 0x1004B {
  f32 timeSTA { description "Duration short time, sec" default 10.0 minimum 1.0 maximum 50.0 control 1 }
  f32 timeLTA { description "Duration long time, sec" default 190.0 minimum 20.0 maximum 999.0 control 1 }
  f32 threshold { description "The threshold of detector STA/LTA" default 3.0 minimum 2.0 maximum 60.0 control 1 }
  u32 bRemoveOneComponentEvent { description "Removing one component events" default 0 list 0, 1 control 3 }
  f32 factor { description "The factor of detector STA/LTA" default 0.8 minimum 0.5 maximum 0.99 control 1 }
  u32 size { description "The buffer size of detector STA/LTA" default 25000 minimum 20000 maximum 50000 control 1 }
  f32 minDurationEvent { description "Minimum the duration of the event, the part of duration STA"
    default 2.0 minimum 1.0 maximum 1000.0 control 1 }
}
struct Ssm_dia_Detector : 0x1004C {
  f32 numZero { description "The number of zero values signal, percent" control 1 }
}
struct Ssm_str_EventParam : 0x10019 {
  u32 sensorID { description "ID sensor" default 1 minimum 1 control 1 }
  s32 typeEvent { description "The type of event" default 7 minimum -1 maximum 0 control 1 }
  f32 peakAccelXYZA[4] {
    description "The peak value of the acceleration of the event (0 - x, 1 - y, 2 - z, 3 - ampl), m/c2"
    default 0 minimum 0 maximum 19 control 1 }
  f32 peakVelocityXYZA[4] {
    description "The peak value of the velocity of the event (0 - x, 1 - y, 2 - z, 3 - ampl), m/c"
    default 0 minimum 0 control 1 }
  f32 peakMotionXYZA[4] {
    description "The peak value of the motion of the event (0 - x, 1 - y, 2 - z, 3 - ampl), mm"
    default 0 minimum 0 maximum 100 control 1 }
  f32 mainPeriodXYZ[4] { description "The main period of the event (0 - x, 1 - y, 2 - z), sec"
    default 1 minimum 0.01 maximum 100 control 1 }
  f64 dTps { description "The difference between the time of entry into P- and S-phase, sec"
    default 0 minimum -1 maximum 100 control 1 }
}
struct Ssm_str_FaultParam : 0x1001A {
  u32 sensorID { description "ID sensor" minimum 1 control 1 }
  u32 typeFault { description "The type of fault" control 1 }
}
)schema";

// The peak record, which the station detector sends and the station combines.
constexpr std::string_view kPeakText = R"schema(
struct Ssm_str_PeakAccel : 0x1003B {
  u32 sensorID { description "ID sensor" control 1 }
  u32 quality { description "The quality of data" control 1 }
  f32 peakAccelXYZA[4] { description "The peak value of the acceleration (0 - x, 1 - y, 2 - z, 3 - ampl), m/c2"
    control 1 }
  u32 Intensity { description "Intensity, MSK-64" default 0 minimum 0 maximum 12 control 1 }
}
)schema";

// The unipolar-click check's configuration and diagnostic; the description of valueUpY is the one that stored
// schemas carry.
constexpr std::string_view kClickText = R"schema(
struct Ssm_cfg_Algr_EUC_2 : 0x10051 {
  title "EliminateUnipolarClicks_2"
  description "ULMAR.EliminateUnipolarClicks_2 algorithm configuration."
  f32 thresholdRatio { description "The threshold value of the ratio" default 5 minimum 1 maximum 10 control 1 }
}
struct Ssm_dia_Algr_EUC_2 : 0x10052 {
  f32 meanX { description "The value of mean X" control 1 }
  f32 deltaMeanX { description "The value of delta mean X" control 1 }
  f32 valueUpX { description "The value of valueUp X" control 1 }
  f32 valueDownX { description "The value of valueDown X" control 1 }
  f32 ratioX { description "The values of ratio X" control 1 }
  f32 meanY { description "The value of mean Y" control 1 }
  f32 deltaMeanY { description "The value of delta mean Y" control 1 }
  f32 valueUpY { description "The value of valueUp X" control 1 }
  f32 valueDownY { description "The value of valueDown Y" control 1 }
  f32 ratioY { description "The values of ratio Y" control 1 }
  f32 meanZ { description "The value of mean Z" control 1 }
  f32 deltaMeanZ { description "The value of delta mean Z" control 1 }
  f32 valueUpZ { description "The value of valueUp Z" control 1 }
  f32 valueDownZ { description "The value of valueDown Z" control 1 }
  f32 ratioZ { description "The values of ratio Z" control 1 }
}
)schema";

}  // namespace

// The peak record on its own, for a component that needs this structure without the detector's
// others. DetectorSchemaText already contains it, so compiling both texts and joining the results
// would list structure 0x1003B twice. The view points at a constant and needs no owner.
std::string_view PeakRecordSchemaText() {
    return kPeakText;
}

// Seven structures of the detector followed by the peak record as the eighth. The unipolar-click
// structures are not among them, so a component that writes those as well has to compile
// ClickCheckSchemaText too and join the two lists.
std::string_view DetectorSchemaText() {
    // Static because the function returns a view: a plain local string would be gone by the time
    // the caller reads it. The text is joined once, on the first call, and the language makes that
    // safe when several threads call at the same time. The first part ends with a line break and
    // the second starts with one, so the last structure of one and the first of the other stay
    // apart.
    static const std::string text = std::string(kText) + std::string(kPeakText);
    return text;
}

// Two structures: the configuration with its single ratio threshold, and the diagnostic with
// fifteen floats, five per axis in the same order for X, Y and Z. Code that fills the diagnostic
// must keep that order, in which ratioX is the fifth value, ratioY the tenth and ratioZ the
// fifteenth.
std::string_view ClickCheckSchemaText() {
    return kClickText;
}

// All or nothing: one structure that does not parse costs the schemas of the whole text, not just
// its own. The result is empty then, just as for a text that yields no structures, so a caller
// that must tell the two apart cannot do it from the list. The vectors own their bytes and do not
// depend on the text afterwards. Their type is the one OpenComponentLog takes for its compiled
// schemas.
std::vector<std::vector<std::uint8_t>> CompileSchemas(std::string_view text) {
    namespace schema = jov::configuration::schema;
    schema::SchemaTextParser parser;
    std::vector<schema::StructureDescription> list;
    // Mistakes in the schema text first show here, at run time, since to the compiler it is just a
    // string. Descriptions that the parser may have put into the list before it failed are dropped
    // with it.
    if (!parser.Parse(text, list)) return {};
    std::vector<std::vector<std::uint8_t>> compiled;
    compiled.reserve(list.size());
    // Keeps the order of the parsed list, so entry k of the result is the schema of description k.
    // Nothing is skipped or merged, which is why the reserved size is exact.
    for (const schema::StructureDescription& d : list)
        compiled.push_back(schema::WriteBinarySchema(d));
    return compiled;
}

}  // namespace jov::detectors::seismo
