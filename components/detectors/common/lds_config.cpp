// Reading lds.xml. Each group of the file is read in a fixed order of child elements: the first child that is not
// the one expected ends its group, and what it would have set keeps its value. Comments are not read as nodes.
#include "components/detectors/common/lds_config.h"

#include "components/detectors/common/wavelets.h"

#include "suite/clients/ostrel.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <QFile>

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string_view>

namespace jov::detectors::lds {
namespace {

// The wavelet names in the order of their stored index.
constexpr std::array<std::string_view, 3> kWindows{"Hamming", "Hann", "Bartlett"};  // 1, 2, 3

// The children of one element, taken in order while each is the one expected.
class Group {
public:
    explicit Group(pugi::xml_node parent) : next_(parent.first_child()) {}

    // The next child when it is an element of that name; otherwise nothing, now and for the rest of the group.
    pugi::xml_node Take(const char* name) {
        if (!open_ || next_.type() != pugi::node_element || std::strcmp(next_.name(), name) != 0) {
            open_ = false;
            return {};
        }
        return std::exchange(next_, next_.next_sibling());
    }
    bool Open() const { return open_; }

private:
    pugi::xml_node next_;
    bool open_ = true;
};

// Attribute values; a missing attribute reads as 0, false or empty.
bool Bool(pugi::xml_node node, const char* name) {
    return node.attribute(name).as_bool(false);
}
std::uint8_t Byte(pugi::xml_node node, const char* name) {
    return static_cast<std::uint8_t>(node.attribute(name).as_uint(0));
}
std::int32_t Int(pugi::xml_node node, const char* name) {
    return node.attribute(name).as_int(0);
}
QString Text(pugi::xml_node node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}
double Double(pugi::xml_node node, const char* name) {
    return tv::LeadingNumber(Text(node, name));
}
float Float(pugi::xml_node node, const char* name) {
    return static_cast<float>(Double(node, name));
}

// The index of `name` in a table, plus `base`; `keep` when it is not there.
template <std::size_t N>
std::int32_t IndexOf(const std::array<std::string_view, N>& table, const char* name, std::int32_t base,
                     std::int32_t keep) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == name) return static_cast<std::int32_t>(i) + base;
    return keep;
}

void ReadConstLine(pugi::xml_node element, ConstLine& line) {
    Group group(element);
    if (auto n = group.Take("SoundSpeed")) {
        line.soundSpeed = Float(n, "Value_km_c");
        line.soundSpeedUncertainty = Float(n, "Uncertainty_km_c");
        line.table = Bool(n, "bTable");
    }
    if (auto n = group.Take("MaxPressure")) line.maxPressure = Float(n, "Value_MPa");
    if (auto n = group.Take("MaxTrans")) line.maxFlow = Float(n, "Value_m3_h");
    if (auto n = group.Take("DensityOil")) line.oilDensity = Float(n, "Value_kg_m3");
    if (auto n = group.Take("InnerDiameter")) line.innerDiameter = Float(n, "Value_m");
    if (auto n = group.Take("MinDeltaFreqPump")) line.minPumpFrequencyChange = Float(n, "Value_Hz");
    if (auto n = group.Take("PressureForDetect")) {
        line.detectStartPressure = Float(n, "Value_Start_MPa");
        line.detectStopPressure = Float(n, "Value_Stop_MPa");
    }
}

void ReadHydrophone(pugi::xml_node element, ParamHdr& h) {
    Group group(element);
    if (auto n = group.Take("bOnOff")) h.on = Bool(n, "Value");
    if (auto n = group.Take("FDWT")) {
        h.fdwtOn = Bool(n, "bOnOff");
        h.wavelet = IndexOf(kWaveletNames, n.attribute("type").value(), 0, h.wavelet);
        h.waveletLevel = Int(n, "level");
        h.fdwtAlfa = Float(n, "alfa");
        h.fdwtMinNumBandPercent = Float(n, "minNumBand_Percent");
        h.factorCalibrLine2 = Float(n, "FactorCalibrLine2");
    }
    if (auto n = group.Take("FFT")) {
        h.fftOn = Bool(n, "bOnOff");
        h.fftWindow = IndexOf(kWindows, n.attribute("type").value(), 1, h.fftWindow);
        h.fftOrder = Int(n, "order");
        h.fftAlfa = Float(n, "alfa");
        h.fftMinNumBandPercent = Float(n, "minNumBand_Percent");
    }
    if (auto n = group.Take("FOFT")) {
        h.foftOn = Bool(n, "bOnOff");
        // "1/12" gives 12 bands per octave; a text without "/" leaves them.
        const QString base = Text(n, "base");
        if (const qsizetype slash = base.indexOf(u'/'); slash >= 0)
            h.foftBandsPerOctave = tv::LeadingInteger(QStringView(base).mid(slash + 1).trimmed());
        h.foftMinFrequency = Float(n, "minFreq");
        h.foftAlfa = Float(n, "alfa");
        h.foftMinNumBandPercent = Float(n, "minNumBand_Percent");
    }
}

void ReadPressure(pugi::xml_node element, ParamPrs& p) {
    Group group(element);
    if (auto n = group.Take("bOnOff")) p.on = Bool(n, "Value");
    if (auto n = group.Take("Press")) {
        p.pressOn = Bool(n, "bOnOff");
        p.filterFrequency = Float(n, "FreqFiltr_Hz");
        p.pressureStep = Float(n, "DeltaPress_MPa");
        p.factorCalibrLine = Float(n, "FactorCalibrLine");
    }
}

void ReadSensor(pugi::xml_node element, ParamSS& s) {
    Group group(element);
    if (auto n = group.Take("ID")) s.id = Byte(n, "Value");
    if (auto n = group.Take("bOnOff")) s.on = Bool(n, "Value");
    if (auto n = group.Take("Mileage")) s.mileage = Float(n, "Value_km");
    if (auto n = group.Take("NameOstrel"))
        s.serverName = Text(n, "Value");
    else
        return;
    if (auto n = group.Take("ParamHdr")) ReadHydrophone(n, s.hydrophone);
    // The pressure detector is found by name, also when the hydrophone's element is missing or out of place.
    if (auto n = element.child("ParamPrs")) ReadPressure(n, s.pressure);
}

void ReadTopLevel(pugi::xml_node element, ParamTopLevel& t) {
    Group group(element);
    if (auto n = group.Take("ParamTimeFiltr")) {
        t.lifeTime = Double(n, "LifeTime_sec");
        t.maxPause = Double(n, "MaxPause_sec");
        t.minDuration = Double(n, "MinDuration_sec");
        t.timerResultFast = Double(n, "TimerResultFast_sec");
        t.timerResultSlow = Double(n, "TimerResultSlow_sec");
        t.timeSrmcBefore = Double(n, "TimeSRMC_before_sec");
        t.timeSrmcAfter = Double(n, "TimeSRMC_after_sec");
    }
    if (auto n = group.Take("ParamAcst")) t.acoustic = Bool(n, "bOnOff");
    if (auto n = group.Take("ParamProf")) t.profile = Bool(n, "bOnOff");
    if (auto n = group.Take("ParamWave")) t.wave = Bool(n, "bOnOff");
}

}  // namespace

LeakRateTable LeakRateTable::A() {
    return {5, {{300, 0, 9.0f}, {600, 0, 7.2f}, {900, 0, 5.4f}, {1200, 0, 3.6f}, {1500, 0, 1.8f}}};
}
LeakRateTable LeakRateTable::B() {
    return {5, {{300, 0, 20.0f}, {600, 0, 20.0f}, {900, 0, 15.0f}, {1200, 0, 10.0f}, {1500, 0, 6.0f}}};
}

LdsConfig::LdsConfig() {
    SetMaxTrans(line.constants.maxFlow);
}

void LdsConfig::SetMaxTrans(float value) {
    if (!(value > 0)) return;
    line.constants.maxFlow = value;
    for (LeakRateTable* table : {&line.tableA, &line.tableB})
        for (LeakRateRow& row : table->entries)
            row.flow = row.percentage * value * 0.01f;
}

bool LdsConfig::Load(const QString& path) {
    if (!path.isEmpty()) path_ = path;
    loaded_ = !path_.isEmpty();
    if (!loaded_) return false;

    // A bare name, as the examples give it, is the file beside the open project.
    QFile file(tv::MakeFullPath(path_));
    pugi::xml_document document;
    loaded_ = file.open(QIODevice::ReadOnly);
    if (loaded_) {
        const QByteArray bytes = file.readAll();
        loaded_ = document.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // What a failed parse leaves of the document is not read: the sensors that a top level points into stay.
    if (!loaded_) return false;

    const pugi::xml_node pipe = document.child("Pipe");
    if (!pipe) return true;
    Group top(pipe);
    if (auto n = top.Take("ID")) pipeId = Byte(n, "Value");
    if (auto n = top.Take("bOnOff")) pipeOn = Bool(n, "Value");
    const pugi::xml_node element = top.Take("ParamLine");
    if (!element) return true;

    Group group(element);
    if (auto n = group.Take("ID")) line.id = Byte(n, "Value");
    if (auto n = group.Take("bOnOff")) line.on = Bool(n, "Value");
    const pugi::xml_node count = group.Take("NumberSensorsSystem");
    if (!count) return true;
    line.sensors.resize(std::min(count.attribute("Value").as_uint(0), kMaxSensors));
    if (auto n = group.Take("ConstLine")) ReadConstLine(n, line.constants);
    SetMaxTrans(line.constants.maxFlow);
    for (std::size_t i = 0; i < line.sensors.size(); ++i) {
        const std::string name = "ParamSS_" + std::to_string(i);
        if (auto n = element.child(name.c_str())) ReadSensor(n, line.sensors[i]);
    }
    if (auto n = element.child("ParamTopLevel")) ReadTopLevel(n, line.topLevel);
    return true;
}

bool LdsConfig::SensorChannelName(std::uint32_t id, bool pressure, QString& name) const {
    if (!loaded_ || line.sensors.empty() || id - 1 >= line.sensors.size()) return false;
    name = line.sensors[id - 1].serverName + (pressure ? QStringLiteral("-1S") : QStringLiteral("-1D"));
    return true;
}

bool LdsConfig::FindSensorChannel(tv::CDOstrel* server, std::uint32_t id, bool pressure, std::int32_t& channel) const {
    channel = -1;
    QString name;
    if (server == nullptr || !SensorChannelName(id, pressure, name)) return false;
    const std::int32_t count = server->GetChannelCount();
    for (std::int32_t c = 0; c < count; ++c) {
        if (server->GetChannelName(c) == name) {
            channel = c;
            return true;
        }
    }
    return false;
}

}  // namespace jov::detectors::lds
