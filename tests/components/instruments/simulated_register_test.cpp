// The simulated instruments' program with --register: the COM numbers it stores in the user's settings name its
// devices while it runs, and hold again what they held before once it has ended, by the end of its input or by a
// signal. The program runs with a settings folder of the test's own, whose file the test reads as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

class SimulatedRegister : public ::testing::TestWithParam<int> {
protected:
    QString SettingsFile() const { return config_.filePath(QStringLiteral("JOV/Talvane.conf")); }

    // The device stored for a COM number, empty when none is.
    QString Stored(int com) const {
        QFile file(SettingsFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray key = "Ports\\COM" + QByteArray::number(com) + '=';
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(key)) return QString::fromUtf8(line.mid(key.size()).trimmed());
        return {};
    }

    QTemporaryDir config_;
};

// The parameter: the signal that ends the program, or 0 for the end of its input.
TEST_P(SimulatedRegister, TheStoredPortsAreGivenBackAtTheEnd) {
    ASSERT_TRUE(config_.isValid());
    ASSERT_TRUE(QDir().mkpath(config_.filePath(QStringLiteral("JOV"))));
    QFile settings(SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Serial]\nPorts\\COM2=/dev/ttyUSB7\n");
    settings.close();

    QProcess instruments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    instruments.setProcessEnvironment(environment);
    instruments.start(QStringLiteral(TALVANE_SIMULATED_INSTRUMENTS),
                      {QStringLiteral("--register"), QStringLiteral("ppe3323"), QStringLiteral("a34401a")});
    ASSERT_TRUE(instruments.waitForStarted());
    QStringList devices;
    while (devices.size() < 2 && instruments.waitForReadyRead(30000))
        while (instruments.canReadLine())
            devices << QString::fromUtf8(instruments.readLine()).section(u'\t', 1, 1);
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

}  // namespace
