// The network's structures as schema text, with the names, descriptions, defaults and limits that stored structures
// and the tools that edit them rely on (their misspellings included).
#include "components/detectors/common/seismo/network_structures.h"

#include "components/detectors/common/seismo/detector_schemas.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/station_decision.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/cp1251.h"

#include <algorithm>
#include <cstring>

namespace jov::detectors::seismo {

namespace {

// Supplies the schema texts of the station and region structures, moves short names in and out of
// their 32-byte fields, and turns incoming bytes into a checked copy. The text forms of the name
// functions convert to or from code page 1251 and leave bounds and cutting to the byte forms.
// Field order and widths in the texts must agree with the offset constants in the header, since
// code reads and writes by those offsets: in the station result, shortName at 40 takes 32 bytes,
// the three f64 coordinates follow at 72, 80 and 88, and typeEvent lands at 96.
constexpr std::string_view kStationText = R"schema(
struct Ssm_str_cfg_Station : 0x10024 {
  title "Station configuration"
  char shortName[32] { description "Station Short Name" default "Station 1" control 1 }
  group "Station coordinates"
  f64 latitude { description "Station Latitude, degrees" default 55.59 minimum -90 maximum 90 control 1 }
  f64 longitude { description "Station Longitude, degrees" default 37.13 minimum -180 maximum 180 control 1 }
  f64 altitude { description "Station Altitude, meters above sea level" default 150 minimum -417.5 maximum 8848
    control 1 }
  end_group
  f64 mileage { description "Station pipe mileage, kilometers  " default 0 minimum 0 maximum 10000 control 1 }
  u32 work_mode { description "Code of sesmostation operation mode" default 0 minimum 0 maximum 3 control 3 }
  group "The coefficients for calculating the magnitude"
  f32 magn_A { description "multiplikatiynfy factor for calculating the magnitude" default 2 minimum 2 maximum 2
    control 1 }
  f32 magn_B { description "additive factor for calculating the magnitude" default 2.3 minimum 2.1 maximum 2.5
    control 1 }
  f32 magn_C { description "correction factor for calculating the magnitude" default 0 minimum -2 maximum 2
    control 1 }
  group "The coefficients for calculating distance"
  f32 velocity_P { description "velocity of P-phase of seismic wave" default 6.8 minimum 6.8 maximum 6.8 control 1 }
  f32 ratio_PS { description "ratio of velocity of P and S phases of sesmic wave" default 1.74 minimum 1.74
    maximum 1.74 control 1 }
  end_group
  f32 threshold { description "threshold of seismic type: strog or weak" default 0.03 minimum 0.001 maximum 8
    control 1 }
  u32 bNeedOutputDebug { description "Need OutputDebug data" default 0 list 0, 1 control 3 }
}
struct Ssm_str_res_Station : 0x1002D {
  title "Station event parameters"
  char shortName[32] { description "Station Short Name" default "Station 1" control 1 }
  group "Station coordinates"
  f64 latitude { description "Station Latitude, degrees" default 55.59 minimum -90 maximum 90 control 1 }
  f64 longitude { description "Station Longitude, degrees" default 37.13 minimum -180 maximum 180 control 1 }
  f64 altitude { description "Station Altitude, meters above sea level" default 150 minimum -417.5 maximum 8848
    control 1 }
  end_group
  u32 typeEvent { description "Event Code" control 3 string_list "Low", "Strong" }
  u32 operationCode { description "Station Operation Code" control 3
    string_list "Normal", "Simulation", "TestSensors" }
  f32 velocityP { description "VelocityP, km/s" default 6.8 minimum 6.8 maximum 6.8 control 1 }
  f32 magnitude { description "The value of magnitude of the earthquake, unit Richter scale" default 0 minimum 0
    maximum 9 control 1 }
  f32 distance { description "The value of distance to hypocenter, km" default 0 control 1 }
  f32 intensity { description "Intensity, MSK-64" default 0 minimum 0 maximum 12 control 1 }
  f32 peakAccelXYZA[4] {
    description "The peak value of the acceleration of the event (0 - x, 1 - y, 2 - z, 3 - ampl), m/c2" }
  f32 peakMotionXYZA[4] {
    description "The peak value of the motion of the event (0 - x, 1 - y, 2 - z, 3 - ampl), mm" }
  f32 mainPeriodXYZ[4] { description "The main period of the event (0 - x, 1 - y, 2 - z), sec" }
  f64 mileage { description "Station pipe mileage, kilometers" default 0 minimum 0 maximum 10000 control 1 }
  group "The coefficients for calculating the magnitude"
  f32 magn_A { description "multiplikatiynfy factor for calculating the magnitude" default 2 minimum 2 maximum 2
    control 1 }
  f32 magn_B { description "additive factor for calculating the magnitude" default 2.3 minimum 2.1 maximum 2.5
    control 1 }
  f32 magn_C { description "correction factor for calculating the magnitude" default 0 minimum -2 maximum 2
    control 1 }
  end_group
}
)schema";

// The same agreement with the header holds here: in the region configuration four f64 limits
// follow the name from 72, which puts eventTimeWindow at 104, its kEventTimeWindow. Its default
// 300 and range 10 to 500 are repeated in RegionConfiguration, so a change to one has to be made
// in the other. The low 16 bits of the number after each struct name equal the id constant, as
// 0x1003D does for kRegionConfigId, 0x3D. Where minimum equals maximum, as for precisionDepth, the
// range admits a single value.
constexpr std::string_view kRegionText = R"schema(
struct Ssm_cfg_Region : 0x1003D {
  title "Region configuration"
  description "Region configuration"
  char regionShortName[32] { description "Region Short Name" default "Region MSK" control 1 }
  group "Region coordinates"
  f64 minLatitude { description "Min region latitude, degree" default 50 control 1 minimum -90 maximum 90 }
  f64 maxLatitude { description "Max region latitude, degree" default 60 control 1 minimum -90 maximum 90 }
  f64 minLongitude { description "Min region longitude, degree" default 32 control 1 minimum -180 maximum 180 }
  f64 maxLongitude { description "Max region longitude, degree" default 42 control 1 minimum -180 maximum 180 }
  end_group
  u32 eventTimeWindow { description "Event time window, sec" default 300 control 1 minimum 10 maximum 500 }
  u32 bNeedOutputDebug { description "Need OutputDebug data" default 0 control 3 list 0, 1 }
}
struct Ssm_dia_Region : 0x1004E {
  title "Region diagnostic parameters"
  description "Region event parameters"
  char regionShortName[32] { description "Region Short Name" control 1 }
  u32 numberStationsInCalc { description "The number of stations in the calculations" control 1 }
  f32 residual { description "Residual in the calculations, km" control 1 }
}
struct Ssm_res_Region : 0x1002F {
  title "Region event parameters"
  description "Region event parameters"
  char regionShortName[32] { description "Region Short Name" control 1 }
  group "Hypocenter coordinates"
  f64 hypoLatitude { description "Hypocenter Latitude, degree" control 1 }
  f64 hypoLongitude { description "Hypocenter Longitude, degree" control 1 }
  f64 hypoDepth { description "Hypocenter Depth, km" control 1 }
  f32 magnitude { description "Magnitude, Richter scale" control 1 }
}
struct Ssm_cfg_Algr_FindHypo : 0x10041 {
  title "Configuration"
  description "ULMAR. Configuration algorithm FindHypo"
  f32 precisionLatitude { description "The precision of determining the latitude of the earthquake, degree"
    default 0.01 control 1 minimum 0.01 maximum 0.01 }
  f32 precisionLongitude { description "The precision of determining the longitude of the earthquake, degree"
    default 0.01 control 1 minimum 0.01 maximum 0.01 }
  f32 precisionDepth { description "The precision of depth the longitude of the earthquake, km"
    default 1 control 1 minimum 1 maximum 1 }
  f32 precisionT0 { description "The precision of time beginning of the earthquake, sec"
    default 0.1 control 1 minimum 0.1 maximum 0.1 }
  f32 residualThreshold { description "The threshold value of the residual, km"
    default 20 control 1 minimum 15 maximum 50 }
}
)schema";

}  // namespace

// Joins the station's own two structures with the peak record's schema, which is kept elsewhere,
// so that the caller registers one text.
std::string_view StationSchemaText() {
    // Built on the first call and kept for the rest of the program, because the returned view owns
    // nothing; a plain local string would leave it dangling.
    static const std::string text = std::string(kStationText) + std::string(PeakRecordSchemaText());
    return text;
}

std::string_view RegionSchemaText() {
    // The view refers to a literal with static lifetime, so no joined copy has to be held as for
    // the station.
    return kRegionText;
}

// Does nothing, and reports nothing, when the whole 32-byte field does not fit at the offset; a
// caller that needs to know must check the size itself.
void WriteShortName(std::span<std::uint8_t> s, std::size_t offset, std::string_view name) {
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end. With 120 bytes, offset 40 leaves 80 and passes, while offset 100 leaves
    // 20 and is refused.
    if (offset > s.size() || s.size() - offset < kShortNameSize) return;
    std::uint8_t* field = s.data() + offset;
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminating zero that the copy below does not write.
    std::memset(field, 0, kShortNameSize);
    // A 40-byte name is cut to its first 31 bytes, so the last byte of the field stays zero; an
    // empty name leaves the field all zero.
    std::memcpy(field, name.data(), std::min(name.size(), kShortNameSize - 1));
}

// An empty string comes back both for an empty field and for one that does not fit in the
// structure; the two cannot be told apart here.
std::string ReadShortName(std::span<const std::uint8_t> s, std::size_t offset) {
    if (offset > s.size() || s.size() - offset < kShortNameSize) return {};
    const char* field = reinterpret_cast<const char*>(s.data() + offset);
    // The length is bounded by the field, so a name that another writer stored without a
    // terminator gives 32 bytes instead of running on into the next field.
    return std::string(field, strnlen(field, kShortNameSize));
}

// Encodes before cutting, so the limit of 31 counts stored bytes and not the UTF-16 units of the
// QString.
void WriteShortNameText(std::span<std::uint8_t> s, std::size_t offset, const QString& name) {
    const QByteArray bytes = tv::EncodeCp1251(name);
    // The view borrows from `bytes`, which has to outlive the call; a temporary array held only
    // through a view would already be gone.
    WriteShortName(s, offset, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString ReadShortNameText(std::span<const std::uint8_t> s, std::size_t offset) {
    const std::string bytes = ReadShortName(s, offset);
    return tv::DecodeCp1251(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The caller pairs the id with its size, such as kStationResultId with kStationResultSize, 200.
// The answer is a buffer of its own, independent of the incoming span.
std::optional<std::vector<std::uint8_t>> CopyStructureAs(std::span<const std::uint8_t> incoming, std::uint16_t id,
                                                         std::uint32_t size) {
    namespace schema = jov::configuration::schema;
    // Checked before anything is allocated or copied, so that a damaged block never reaches the
    // copying step.
    if (!schema::IsStructureValid(incoming)) return std::nullopt;
    // Allocated outside the try block, so running out of memory here reaches the caller as an
    // exception and is not taken for a bad structure.
    std::vector<std::uint8_t> copy(size);
    try {
        // The blank is opened and closed with the expected type and size before the copy, so that
        // it is a complete structure of the wanted kind when the incoming one is put into it.
        schema::OpenStructure(copy, TypeWord(id), size);
        schema::CloseStructure(copy);
        schema::CopyStructure(copy, incoming);
        // The first check covered only the incoming bytes; this one covers the result after the
        // copy.
        if (!schema::IsStructureValid(copy)) return std::nullopt;
        // Called only for the exception it raises on a bad stamp; the date itself is dropped.
        StructureDate(copy);  // a stamp that cannot be a date is no record either
    } catch (const std::exception&) {
        // Failures thrown by the structure tools become the same empty answer as a failed check,
        // so callers have one case to handle.
        return std::nullopt;
    }
    return copy;
}

}  // namespace jov::detectors::seismo
