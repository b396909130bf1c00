// talvane-probe as a developer drives it: JSON lines in, one JSON line out for each.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::vector<QJsonObject> answers;
    QByteArray errors;
};

ProbeRun Probe(const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(TALVANE_PROBE), args);
    ProbeRun run;
    if (!process.waitForStarted()) return run;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) run.answers.push_back(QJsonDocument::fromJson(line).object());
    return run;
}

TEST(Probe, AnswersEveryLine) {
    const ProbeRun run = Probe({QStringLiteral("JOV.Sum.1")}, R"({"describe":true}
{"set":"Second","value":4}
{"get":"Second"}
{"send":1,"float":2.5,"label":"in"}
{"last":3}
{"send":1,"float":"inf"}
{"last":3}
{"last":2}
{"get":"NoSuchProperty"}
{"run":true}
{"wait":100}
not json
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    ASSERT_EQ(run.answers.size(), 12u);
    const QJsonObject& describe = run.answers[0];
    const auto pins = describe.value(u"pins").toArray();
    ASSERT_EQ(pins.size(), 4);
    EXPECT_EQ(pins.last().toObject().value(u"type").toInt(), 20);
    EXPECT_FALSE(describe.value(u"properties").toArray().isEmpty());
    EXPECT_EQ(run.answers[1], QJsonObject({{"ok", true}}));
    EXPECT_EQ(run.answers[2].value(u"value").toDouble(), 4.0);
    EXPECT_EQ(run.answers[4].value(u"count").toInt(), 1);
    EXPECT_EQ(run.answers[4].value(u"float").toDouble(), 6.5);
    EXPECT_EQ(run.answers[4].value(u"kind").toInt(), 1);
    EXPECT_EQ(run.answers[6].value(u"float").toString(), QStringLiteral("inf"));
    EXPECT_EQ(run.answers[6].value(u"int").toInt(), 0x7F800000);
    EXPECT_EQ(run.answers[7], QJsonObject({{"count", 0}}));
    EXPECT_TRUE(run.answers[8].contains(u"error"));
    EXPECT_EQ(run.answers[9], QJsonObject({{"ok", true}}));
    EXPECT_EQ(run.answers[10], QJsonObject({{"ok", true}}));
    EXPECT_TRUE(run.answers[11].contains(u"error"));
}

TEST(Probe, RefusesAnUnknownProgId) {
    const ProbeRun run = Probe({QStringLiteral("JOV.NoSuchThing.1")}, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.answers.empty());
    EXPECT_TRUE(run.errors.contains("JOV.NoSuchThing.1"));
}

}  // namespace
