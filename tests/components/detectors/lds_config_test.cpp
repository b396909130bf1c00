// LdsConfig over lds.xml: the full sample file, the group rules (an element out of place ends its group, a missing
// one keeps the value, a present one without its attribute sets 0), the caps, and a failed load that changes nothing.
#include "components/detectors/common/lds_config.h"

#include "platform/files/paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace jov::detectors::lds {
namespace {

class LdsConfigTest : public ::testing::Test {
protected:
    // Writes `xml` into the test's folder and loads it.
    bool LoadText(LdsConfig& config, const QByteArray& xml) {
        const QString path = folder.filePath(QStringLiteral("lds.xml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        return config.Load(path);
    }
    static QByteArray Line(const QByteArray& inside) {
        return "<Pipe><ID Value='1'/><bOnOff Value='1'/><ParamLine><ID Value='1'/><bOnOff Value='1'/>" + inside +
               "</ParamLine></Pipe>";
    }
    QTemporaryDir folder;
};

TEST_F(LdsConfigTest, TheSampleFileFillsEveryField) {
    LdsConfig config;
    ASSERT_TRUE(config.Load(QStringLiteral(LDS_SAMPLE)));
    EXPECT_EQ(config.pipeId, 7);
    EXPECT_TRUE(config.pipeOn);
    const ParamLine& line = config.line;
    EXPECT_EQ(line.id, 3);
    EXPECT_TRUE(line.on);
    EXPECT_FLOAT_EQ(line.constants.soundSpeed, 1.2f);
    EXPECT_FLOAT_EQ(line.constants.soundSpeedUncertainty, 0.1f);
    EXPECT_FALSE(line.constants.table);
    EXPECT_FLOAT_EQ(line.constants.maxPressure, 6.3f);
    EXPECT_FLOAT_EQ(line.constants.oilDensity, 850.5f);
    EXPECT_FLOAT_EQ(line.constants.innerDiameter, 0.5f);
    EXPECT_FLOAT_EQ(line.constants.minPumpFrequencyChange, 0.1f);
    EXPECT_FLOAT_EQ(line.constants.detectStartPressure, 1.5f);
    EXPECT_FLOAT_EQ(line.constants.detectStopPressure, 0.2f);
    EXPECT_EQ(line.constants.startPeriodMinutes, 20);
    // The line's tables follow the file's maximum flow of 250 m³/h; the configuration's own get no flows.
    EXPECT_FLOAT_EQ(line.tableA.entries[0].flow, 22.5f);
    EXPECT_FLOAT_EQ(line.tableB.entries[4].flow, 15.0f);
    EXPECT_EQ(config.tableA.entries[0].flow, 0.0f);

    ASSERT_EQ(line.sensors.size(), 3u);
    const ParamSS& first = line.sensors[0];
    EXPECT_EQ(first.serverName, QStringLiteral("KP00"));
    EXPECT_EQ(first.hydrophone.wavelet, 13);  // "sym3"
    EXPECT_EQ(first.hydrophone.waveletLevel, 5);
    EXPECT_FLOAT_EQ(first.hydrophone.factorCalibrLine2, 0.05f);
    EXPECT_TRUE(first.hydrophone.fftOn);
    EXPECT_EQ(first.hydrophone.fftWindow, 2);  // "Hann"
    EXPECT_EQ(first.hydrophone.fftOrder, 9);
    EXPECT_EQ(first.hydrophone.foftBandsPerOctave, 3);
    EXPECT_FLOAT_EQ(first.hydrophone.foftMinFrequency, 20.0f);
    EXPECT_FALSE(first.pressure.pressOn);
    EXPECT_FLOAT_EQ(first.pressure.factorCalibrLine, -1200.0f);
    // Position 1 has no element and keeps every default.
    EXPECT_EQ(line.sensors[1].serverName, QString());
    EXPECT_EQ(line.sensors[1].hydrophone.waveletLevel, 7);
    // Position 2 has no hydrophone element; its pressure detector is found by name all the same.
    const ParamSS& third = line.sensors[2];
    EXPECT_EQ(third.id, 3);
    EXPECT_FALSE(third.on);
    EXPECT_FLOAT_EQ(third.mileage, 10.0f);
    EXPECT_FLOAT_EQ(third.pressure.filterFrequency, 2.5f);
    EXPECT_TRUE(third.hydrophone.fdwtOn);

    EXPECT_DOUBLE_EQ(line.topLevel.lifeTime, 900);
    EXPECT_DOUBLE_EQ(line.topLevel.timeSrmcBefore, 1.5);
    EXPECT_DOUBLE_EQ(line.topLevel.timeSrmcAfter, 50);
    EXPECT_TRUE(line.topLevel.acoustic);
    EXPECT_FALSE(line.topLevel.profile);
    EXPECT_TRUE(line.topLevel.wave);

    QString name;
    ASSERT_TRUE(config.SensorChannelName(1, true, name));
    EXPECT_EQ(name, QStringLiteral("KP00-1S"));
    ASSERT_TRUE(config.SensorChannelName(3, false, name));
    EXPECT_EQ(name, QStringLiteral("KP10-1D"));
    EXPECT_FALSE(config.SensorChannelName(0, true, name));
    EXPECT_FALSE(config.SensorChannelName(4, true, name));
    std::int32_t channel = 5;
    EXPECT_FALSE(config.FindSensorChannel(nullptr, 1, true, channel));
    EXPECT_EQ(channel, -1);
}

TEST_F(LdsConfigTest, ValuesAndTheGroupRules) {
    LdsConfig config;
    ASSERT_TRUE(LoadText(config, Line("<NumberSensorsSystem Value='2'/>"
                                      "<ConstLine><SoundSpeed Value_km_c='1.1'/><MaxTrans Value_m3_h='0'/></ConstLine>"
                                      "<ParamSS_0><ID Value='0x10'/><bOnOff Value='on'/><Mileage Value_km='x'/>"
                                      "<NameOstrel Value='A'/><ParamHdr><bOnOff Value='1'/>"
                                      "<FDWT type='coif9'/><FOFT base='12'/></ParamHdr></ParamSS_0>"
                                      "<ParamSS_1><ID Value='300'/><Mileage Value_km='4'/><NameOstrel Value='B'/>"
                                      "</ParamSS_1>")));
    const ConstLine& constants = config.line.constants;
    EXPECT_FLOAT_EQ(constants.soundSpeed, 1.1f);
    EXPECT_EQ(constants.soundSpeedUncertainty, 0.0f);  // present element, missing attribute
    EXPECT_FLOAT_EQ(constants.maxPressure, 4.0f);      // after "MaxTrans" was out of place
    EXPECT_FLOAT_EQ(constants.maxFlow, 100.0f);
    const ParamSS& a = config.line.sensors[0];
    EXPECT_EQ(a.id, 16);
    EXPECT_FALSE(a.on);
    EXPECT_EQ(a.mileage, 0.0f);
    EXPECT_EQ(a.hydrophone.wavelet, 4);              // an unknown name keeps it
    EXPECT_EQ(a.hydrophone.waveletLevel, 0);         // "FDWT" without "level"
    EXPECT_EQ(a.hydrophone.foftBandsPerOctave, 12);  // "FFT" was missing, so "FOFT" ended the group unread
    const ParamSS& b = config.line.sensors[1];
    EXPECT_EQ(b.id, 44);  // 300 in 8 bits
    EXPECT_TRUE(b.on);    // "bOnOff" missing: the group ended at "Mileage"
    EXPECT_EQ(b.mileage, 0.0f);
    EXPECT_EQ(b.serverName, QString());

    // A flow of 0 or below is stored but derives no flows.
    LdsConfig flows;
    ASSERT_TRUE(LoadText(flows, Line("<NumberSensorsSystem Value='0'/><ConstLine><SoundSpeed/><MaxPressure/>"
                                     "<MaxTrans Value_m3_h='-5'/></ConstLine>")));
    EXPECT_EQ(flows.line.constants.maxFlow, -5.0f);
    EXPECT_FLOAT_EQ(flows.line.tableA.entries[0].flow, 9.0f);

    struct Bool {
        const char* text;
        bool value;
    };
    for (const Bool& c : {Bool{"yes", true}, Bool{"True", true}, Bool{"1", true}, Bool{"on", false}, Bool{"0", false},
                          Bool{"", false}}) {
        LdsConfig one;
        ASSERT_TRUE(LoadText(one, QByteArray("<Pipe><ID Value='1'/><bOnOff Value='") + c.text + "'/></Pipe>"));
        EXPECT_EQ(one.pipeOn, c.value) << c.text;
    }
}

TEST_F(LdsConfigTest, ACountBeyondTwoHundredFiftyFiveIsCappedAndPositionsDoNotWrap) {
    LdsConfig config;
    ASSERT_TRUE(LoadText(config, Line("<NumberSensorsSystem Value='4000000000'/>"
                                      "<ParamSS_0><ID Value='1'/><bOnOff Value='1'/><Mileage Value_km='1'/>"
                                      "<NameOstrel Value='First'/></ParamSS_0>")));
    ASSERT_EQ(config.line.sensors.size(), 255u);
    EXPECT_EQ(config.line.sensors[0].serverName, QStringLiteral("First"));
    EXPECT_EQ(config.line.sensors[254].serverName, QString());
}

TEST_F(LdsConfigTest, AFailedLoadChangesOnlyTheLoadedFlag) {
    LdsConfig config;
    ASSERT_TRUE(config.Load(QStringLiteral(LDS_SAMPLE)));
    const ParamSS* sensors = config.line.sensors.data();
    // Damaged XML whose readable start would make one sensor of another name.
    EXPECT_FALSE(LoadText(config, Line("<NumberSensorsSystem Value='1'/><ParamSS_0><ID Value='9'/>"
                                       "<bOnOff Value='1'/><Mileage Value_km='1'/><NameOstrel Value='X'/>")
                                      .chopped(20)));
    EXPECT_FALSE(config.Loaded());
    EXPECT_EQ(config.line.sensors.size(), 3u);
    EXPECT_EQ(config.line.sensors.data(), sensors);
    EXPECT_EQ(config.line.sensors[0].serverName, QStringLiteral("KP00"));
    QString name;
    EXPECT_FALSE(config.SensorChannelName(1, true, name));

    EXPECT_FALSE(config.Load(folder.filePath(QStringLiteral("missing.xml"))));
    EXPECT_EQ(config.line.id, 3);
    config.SetPath({});
    EXPECT_FALSE(config.Load());
    // A document without "Pipe" loads and keeps everything.
    EXPECT_TRUE(LoadText(config, "<Other/>"));
    EXPECT_EQ(config.line.sensors.size(), 3u);
}

// A bare file name is read beside the open project, whatever the process's working folder.
TEST_F(LdsConfigTest, ABareNameIsReadInTheProjectsFolder) {
    LdsConfig written;
    ASSERT_TRUE(LoadText(written, Line("<NumberSensorsSystem Value='1'/>")));
    LdsConfig config;
    tv::SetCurrentFolder(folder.path());
    EXPECT_TRUE(config.Load(QStringLiteral("lds.xml")));
    tv::SetCurrentFolder({});
    EXPECT_EQ(config.line.sensors.size(), 1u);
}

}  // namespace
}  // namespace jov::detectors::lds
