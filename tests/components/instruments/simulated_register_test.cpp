// The simulated instruments' program with --register: the COM numbers it stores in the user's settings name its
// devices while it runs, and hold again what they held before once it has ended, by the end of its input or by a
// signal, also when two such programs store the same number. The program runs with a settings folder of the test's
// own, whose file the test reads as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// A settings folder of the test's own, and the programs started with it.
class RegisterFixture {
protected:
    QString SettingsFile() const { return config_.filePath(QStringLiteral("JOV/Talvane.conf")); }

    void WriteSettings(const QByteArray& text) {
        ASSERT_TRUE(config_.isValid());
        ASSERT_TRUE(QDir().mkpath(config_.filePath(QStringLiteral("JOV"))));
        QFile settings(SettingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(text);
    }

    // Starts the program with --register and the kinds given; answers the devices it printed, one for each kind.
    QStringList Start(QProcess& instruments, const QStringList& kinds) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        instruments.setProcessEnvironment(environment);
        instruments.start(QStringLiteral(TALVANE_SIMULATED_INSTRUMENTS),
                          QStringList{QStringLiteral("--register")} + kinds);
        QStringList devices;
        if (!instruments.waitForStarted()) return devices;
        while (devices.size() < kinds.size() && instruments.waitForReadyRead(30000))
            while (instruments.canReadLine())
                devices << QString::fromUtf8(instruments.readLine()).section(u'\t', 1, 1);
        return devices;
    }

    // Ends the program by the end of its input and answers whether it ended well.
    static bool End(QProcess& instruments) {
        instruments.closeWriteChannel();
        return instruments.waitForFinished(30000) && instruments.exitStatus() == QProcess::NormalExit &&
               instruments.exitCode() == 0;
    }

    // The device stored for a COM number, empty when none is.
    QString Stored(int com) const {
        QFile file(SettingsFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray key = "Ports\\COM" + QByteArray::number(com) + '=';
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(key)) return QString::fromUtf8(line.mid(key.size()).trimmed());
        return {};
    }

    QByteArray SettingsText() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir config_;
};

class SimulatedRegister : public RegisterFixture, public ::testing::TestWithParam<int> {};

// The parameter: the signal that ends the program, or 0 for the end of its input.
TEST_P(SimulatedRegister, TheStoredPortsAreGivenBackAtTheEnd) {
    WriteSettings("[Serial]\nPorts\\COM2=/dev/ttyUSB7\n");
    QProcess instruments;
    const QStringList devices = Start(instruments, {QStringLiteral("ppe3323"), QStringLiteral("a34401a")});
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(Stored(1), devices[0]);
    EXPECT_EQ(Stored(2), devices[1]);

    if (GetParam() != 0)
        ::kill(static_cast<pid_t>(instruments.processId()), GetParam());
    else
        instruments.closeWriteChannel();
    ASSERT_TRUE(instruments.waitForFinished(30000));
    EXPECT_EQ(instruments.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instruments.exitCode(), 0);
    EXPECT_EQ(Stored(1), QString());
    EXPECT_EQ(Stored(2), QStringLiteral("/dev/ttyUSB7"));
}

INSTANTIATE_TEST_SUITE_P(InputEndsOrSignal, SimulatedRegister, ::testing::Values(0, SIGTERM, SIGQUIT));

// Two programs that store COM1 at once: the second holds it while both run, and COM1 gets back what the first found
// once both have ended, in the order they started or the other way round; the one that ends first while the other
// still runs leaves COM1 naming the other's device. The parameter: whether the first to start ends first.
class SimulatedRegisterTwice : public RegisterFixture, public ::testing::TestWithParam<bool> {};

TEST_P(SimulatedRegisterTwice, TheLastToEndGivesBackWhatTheFirstFound) {
    WriteSettings("[Serial]\nPorts\\COM1=/dev/ttyUSB7\n");
    QProcess first, second;
    const QStringList firstDevices = Start(first, {QStringLiteral("lps305")});
    ASSERT_EQ(firstDevices.size(), 1);
    const QStringList secondDevices = Start(second, {QStringLiteral("lps305")});
    ASSERT_EQ(secondDevices.size(), 1);
    EXPECT_EQ(Stored(1), secondDevices[0]);

    QProcess& early = GetParam() ? first : second;
    QProcess& late = GetParam() ? second : first;
    ASSERT_TRUE(End(early));
    EXPECT_EQ(Stored(1), (GetParam() ? secondDevices : firstDevices)[0]);
    ASSERT_TRUE(End(late));
    EXPECT_EQ(Stored(1), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_FALSE(SettingsText().contains("Simulated")) << SettingsText().constData();
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, SimulatedRegisterTwice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InTheOrderTheyStarted" : "TheOtherWayRound";
                         });

}  // namespace
