// LdsConfig: one component's copy of lds.xml, the description of a leak-detection system on one pipeline (the line's
// constants, its leak-rate tables, a parameter set per sensor and the top level's timing). Built with the defaults
// below and filled from the file at every run start; what the file does not reach keeps its value.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tv {
class CDOstrel;
}

namespace jov::detectors::lds {

struct LeakRateRow {
    std::int32_t time = 0;  // seconds
    float flow = 0;         // m³/h
    float percentage = 0;   // percent of the maximum flow
};

struct LeakRateTable {
    std::uint8_t rows = 5;
    std::vector<LeakRateRow> entries;

    // Table A: 9.0, 7.2, 5.4, 3.6 and 1.8 percent; table B: 20, 20, 15, 10 and 6; both at 300 s to 1500 s.
    static LeakRateTable A();
    static LeakRateTable B();
};

struct ConstLine {
    bool table = true;                     // "bTable"
    std::int32_t startPeriodMinutes = 20;  // the sensors' start mode; not in the file
    float soundSpeed = 1.05f;              // km/s
    float soundSpeedUncertainty = 0.15f;   // km/s
    float maxPressure = 4.0f;              // MPa
    float maxFlow = 100.0f;                // m³/h
    float oilDensity = 840.2f;             // kg/m³
    float innerDiameter = 0.15f;           // m
    float minPumpFrequencyChange = 0.05f;  // Hz
    float detectStartPressure = 1.0f;      // MPa
    float detectStopPressure = 0.0f;       // MPa
};

struct ParamTopLevel {
    double lifeTime = 1800;  // seconds, as all of these
    double maxPause = 10;
    double minDuration = 60;
    double timerResultFast = 10;
    double timerResultSlow = 60;
    double timeSrmcBefore = 2;
    double timeSrmcAfter = 100;
    bool acoustic = true;  // "ParamAcst"
    bool profile = true;   // "ParamProf"
    bool wave = true;      // "ParamWave"
};

// The hydrophone detector of a sensor.
struct ParamHdr {
    bool on = true;
    bool fdwtOn = true;
    std::int32_t wavelet = 4;  // index into the wavelet names: "db4"
    std::int32_t waveletLevel = 7;
    float fdwtAlfa = 2.0f;
    float fdwtMinNumBandPercent = 5.0f;
    float factorCalibrLine2 = 0.03f;
    bool fftOn = false;
    std::int32_t fftWindow = 1;  // 1 Hamming, 2 Hann, 3 Bartlett
    std::int32_t fftOrder = 7;
    float fftAlfa = 2.0f;
    float fftMinNumBandPercent = 5.0f;
    bool foftOn = false;
    std::int32_t foftBandsPerOctave = 12;
    float foftMinFrequency = 1.0f;  // Hz
    float foftAlfa = 2.0f;
    float foftMinNumBandPercent = 5.0f;
};

// The pressure detector of a sensor.
struct ParamPrs {
    bool on = true;
    bool pressOn = true;
    float filterFrequency = 5.0f;  // Hz, "FreqFiltr_Hz"
    float pressureStep = 0.0f;     // MPa, "DeltaPress_MPa"
    float factorCalibrLine = -1300.0f;
};

// One sensor: a pressure detector and a hydrophone detector at one place on the line.
struct ParamSS {
    bool on = true;
    std::uint8_t id = 1;   // 1-based
    float mileage = 0.0f;  // km along the line
    QString serverName;    // "NameOstrel"
    ParamHdr hydrophone;
    ParamPrs pressure;
};

struct ParamLine {
    bool on = true;
    bool detectionEnabled = false;  // the top level's; a load leaves it
    std::uint8_t id = 1;
    ConstLine constants;
    LeakRateTable tableA = LeakRateTable::A();
    LeakRateTable tableB = LeakRateTable::B();
    ParamTopLevel topLevel;
    std::vector<ParamSS> sensors;
};

class LdsConfig {
public:
    // Sensor ids and positions are 8 bits wide, so no file describes more sensors than this.
    static constexpr std::uint32_t kMaxSensors = 255;
    static constexpr const char16_t* kDefaultPath = u"c:\\Morvik\\Config\\lds.xml";

    LdsConfig();

    // Reads the file at `path` (or, for an empty text, at the stored path, which a given one replaces). True when
    // the file was read and parsed; a file that fails changes nothing but the loaded flag.
    bool Load(const QString& path = {});
    bool Loaded() const { return loaded_; }
    const QString& Path() const { return path_; }
    void SetPath(const QString& path) { path_ = path; }

    // Stores a positive maximum flow and derives the flows of both line tables from it; others change nothing.
    void SetMaxTrans(float value);

    // The server channel of sensor `id` (1-based): its "NameOstrel" followed by "-1S" for the pressure channel or
    // "-1D" for the hydrophone's. False while nothing is loaded or when there is no such sensor.
    bool SensorChannelName(std::uint32_t id, bool pressure, QString& name) const;
    // That channel's number on the server (-1 when none): the first channel whose name equals it exactly.
    bool FindSensorChannel(tv::CDOstrel* server, std::uint32_t id, bool pressure, std::int32_t& channel) const;

    LeakRateTable tableA = LeakRateTable::A();  // these two get no flows
    LeakRateTable tableB = LeakRateTable::B();
    bool pipeOn = true;
    std::uint8_t pipeId = 1;
    ParamLine line;

private:
    bool loaded_ = false;
    QString path_{QString::fromUtf16(kDefaultPath)};
};

}  // namespace jov::detectors::lds
