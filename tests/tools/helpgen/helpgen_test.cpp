// talvane-helpgen as the build runs it: a component's page from the component itself, and a page for one that
// cannot be created.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run of the generator left behind. The exit code stays -1 unless the process ended
// normally, and a page that was not written reads as an empty string.
struct Generated {
    int exitCode = -1;
    QString page;
    QString index;
};

// Runs the real executable for one ProgID in a fresh output folder. An empty root or configHome
// leaves that variable as the test's own environment has it. The folder goes away with the local
// QTemporaryDir when this function returns, so both pages are read into strings first.
Generated Generate(const QString& progId, const QString& root = {}, const QString& configHome = {}) {
    QTemporaryDir out;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!root.isEmpty()) env.insert(QStringLiteral("TALVANE_ROOT"), root);
    if (!configHome.isEmpty()) env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TALVANE_HELPGEN), {QStringLiteral("--out"), out.path(), progId});
    process.waitForFinished(120000);
    Generated run;
    // A crashed process still has some exit code, so only a normal exit passes its code on; -1 can
    // then never be taken for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // A missing file gives an empty page, on which a check that some text is absent would pass;
    // that is why the tests assert the exit code first.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    run.page = read(out.filePath(progId + QStringLiteral(".html")));
    run.index = read(out.filePath(QStringLiteral("index.html")));
    return run;
}

TEST(HelpPages, DescribeTheComponentFromItsPinsAndProperties) {
    const Generated run = Generate(QStringLiteral("JOV.Sum.1"));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.page.contains(u"<h1>Сложение</h1>"));
    EXPECT_TRUE(run.page.contains(u"Складывает два операнда"));
    // Pins as the instance published them, with their types by name.
    EXPECT_TRUE(run.page.contains(u"<td>Вход 1</td><td><code>IN_SIGNAL</code>"));
    EXPECT_TRUE(run.page.contains(u"<td>Вход 2</td><td><code>IN_SIGNAL</code>"));
    EXPECT_TRUE(run.page.contains(u"<td>Выход</td><td><code>OUT_SIGNAL</code>"));
    // Properties with their types and the values a new instance has.
    EXPECT_TRUE(run.page.contains(
        u"<td><code>FirstReaction</code></td><td><code>VARIANT_BOOL</code> <span class=\"ro\">флаг</span></td>"
        u"<td>True</td>"));
    EXPECT_TRUE(run.page.contains(
        u"<td><code>First</code></td><td><code>float</code> <span class=\"ro\">число</span></td><td>1</td>"));
    EXPECT_TRUE(run.page.contains(u"<td><code>Second</code></td>"));
    // The index lists the whole catalogue even though a single ProgID was asked for.
    EXPECT_TRUE(run.index.contains(u"<a href=\"JOV.Sum.1.html\">Сложение</a>"));
    // Every member that all components share says what it is.
    const qsizetype common = run.page.indexOf(u"<h2>Общие свойства и методы</h2>");
    ASSERT_GE(common, 0);
    // The description is the last cell of a row, so an empty one directly before the row's end
    // marks an undocumented member. The common section closes the page, so everything from its
    // heading on belongs to it.
    EXPECT_FALSE(run.page.mid(common).contains(u"<td></td></tr>")) << run.page.mid(common).toStdString();
    EXPECT_TRUE(
        run.page.contains(u"<td><code>sHelpString</code></td><td><code>LPCOLESTR</code> "
                          u"<span class=\"ro\">текст</span></td>"));
}

// A colour's default as the property grid shows it, red; green; blue of the 0x00BBGGRR value.
TEST(HelpPages, GiveColoursAsTheGridShowsThem) {
    const Generated run = Generate(QStringLiteral("JOV.LampInd.1"));
    ASSERT_EQ(run.exitCode, 0);
    // Builds the full row up to the default value, so a match ties the value to its property and
    // not just to the page.
    const auto row = [](const char* name, const char* value) {
        return QStringLiteral(
                   "<td><code>%1</code></td><td><code>OLE_COLOR</code> <span class=\"ro\">цвет</span></td>"
                   "<td>%2</td>")
            .arg(QLatin1String(name), QLatin1String(value));
    };
    // The stored value is 0x0000FF00: the low byte 0 is red, the next, 255, green, and the third,
    // 0, blue.
    EXPECT_TRUE(run.page.contains(row("onColor", "0; 255; 0"))) << run.page.toStdString();
    EXPECT_TRUE(run.page.contains(row("offColor", "255; 0; 0")));
    EXPECT_TRUE(run.page.contains(row("DisableColor", "192; 192; 192")));
}

// A default inside the configuration folder of whoever writes the pages is given by the folder's rule.
TEST(HelpPages, GiveAFolderByItsRule) {
    // Set as XDG_CONFIG_HOME for the runs below, and so the folder that must be recognised inside
    // the default value.
    QTemporaryDir config;
    for (const char* progId : {"JOV.LdsTopLevel.1", "JOV.LdsPressureOne.1", "JOV.LdsHydrophoneOne.1"}) {
        const Generated run = Generate(QString::fromUtf8(progId), {}, config.path());
        ASSERT_EQ(run.exitCode, 0) << progId;
        EXPECT_TRUE(run.page.contains(u"<td>«$XDG_CONFIG_HOME/JOV/Talvane/Config/lds.xml»</td>")) << progId;
        // The rule must replace the path: the temporary folder's own name may not be left anywhere
        // on the page.
        EXPECT_FALSE(run.page.contains(config.path())) << progId;
    }
}

TEST(HelpPages, SayWhenAComponentCannotBeCreated) {
    QTemporaryDir root;
    // The generator looks for scada/_LibInfo.xml under its root, and QFile does not create missing
    // folders.
    QDir(root.path()).mkpath(QStringLiteral("scada"));
    QFile catalogue(root.filePath(QStringLiteral("scada/_LibInfo.xml")));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(R"(<?xml version="1.0"?>
<Library><Page root="Прочее" icon="1"><Component name="Пропавший" ProgID="JOV.Gone.1">
<Property inOperate="False" InDesign="True" help="Уже не поставляется" icon="?"/></Component></Page></Library>
)");
    // Closing flushes the text to disk before the child process reads it.
    catalogue.close();
    const Generated run = Generate(QStringLiteral("JOV.Gone.1"), root.path());
    // A component that cannot be created still gets its page, so the run counts as a success.
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.page.contains(u"<h1>Пропавший</h1>"));
    EXPECT_TRUE(run.page.contains(u"Компонент не удалось создать"));
    // The page ends after the note, so the pins heading must not appear at all.
    EXPECT_FALSE(run.page.contains(u"<h2>Контакты</h2>"));
}

}  // namespace
