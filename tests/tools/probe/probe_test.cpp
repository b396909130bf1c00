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

// A run hands the component its neighbour lists first, as the host's start does: a program has its "This", and a
// scenario's step on itself is bound.
TEST(Probe, ARunHandsTheNeighbourListsFirst) {
    const ProbeRun script =
        Probe({QStringLiteral("JOV.Script.1")},
              R"({"set":"ScriptText","value":"sub Initialization(param)\nThis.Send \"\", 7, 0\nend sub\n"}
{"run":true}
{"last":2}
)");
    ASSERT_EQ(script.exitCode, 0) << script.errors.constData();
    ASSERT_EQ(script.answers.size(), 3u);
    EXPECT_EQ(script.answers[1], QJsonObject({{"ok", true}}));
    EXPECT_EQ(script.answers[2].value(u"count").toInt(), 1);
    EXPECT_EQ(script.answers[2].value(u"int").toInt(), 7);

    const ProbeRun scenario = Probe({QStringLiteral("JOV.Assistant.1")}, R"({"set":"Caption","value":"Сценарий_1"}
{"set":"ScriptText","value":"Сценарий_1\tThis\tHappyEndString\tproperty\tLPCOLESTR\tГотово\t\n"}
{"run":true}
{"call":"Execute"}
{"last":2}
{"last":6}
)");
    ASSERT_EQ(scenario.exitCode, 0) << scenario.errors.constData();
    ASSERT_EQ(scenario.answers.size(), 6u);
    EXPECT_EQ(scenario.answers[4].value(u"text").toString(), QStringLiteral("Готово"));
    EXPECT_EQ(scenario.answers[5].value(u"int").toInt(), 1);
}

// Nobody can answer a modal window under the probe: the program editor that a failing program opens is closed at
// once, the request answers with an error that names it, and the probe goes on.
TEST(Probe, ClosesAModalWindowAndNamesIt) {
    const ProbeRun run = Probe({QStringLiteral("JOV.Script.1")},
                               R"({"set":"ScriptText","value":"sub Initialization(param)\nx = 1 / 0\nend sub\n"}
{"run":true}
{"get":"ScriptText"}
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    ASSERT_EQ(run.answers.size(), 3u);
    EXPECT_TRUE(run.answers[1].value(u"error").toString().contains(u"\"Программа\""))
        << run.answers[1].value(u"error").toString().toStdString();
    EXPECT_TRUE(run.answers[2].value(u"value").toString().contains(u"1 / 0"));
}

// The shock spectrum prints its warnings for frequencies above half the sampling rate on the standard output: the
// answers stay one JSON object a line there, and the warnings go to standard error.
TEST(Probe, WhatAComponentPrintsStaysOutOfTheAnswers) {
    QProcess process;
    process.start(QStringLiteral(TALVANE_PROBE), {QStringLiteral("JOV.ArrayAnalyzerSRS.1")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(R"({"set":"SamplingRate","value":1000}
{"set":"LastFrequency","value":4000}
{"run":true}
{"send":1,"floats":[1,0,0,0,0,0,0,0]}
{"last":2}
)");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0);
    const QByteArray errors = process.readAllStandardError();
    EXPECT_TRUE(errors.contains("eigenfrequency is not small")) << errors.constData();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    ASSERT_EQ(lines.size(), 6);  // five answers, each ended by its line break
    EXPECT_TRUE(lines.last().isEmpty());
    for (qsizetype i = 0; i < 5; ++i) {
        QJsonParseError parse{};
        EXPECT_TRUE(QJsonDocument::fromJson(lines[i], &parse).isObject()) << lines[i].constData();
    }
    EXPECT_GT(QJsonDocument::fromJson(lines[4]).object().value(u"count").toInt(), 0);
}

TEST(Probe, RefusesAnUnknownProgId) {
    const ProbeRun run = Probe({QStringLiteral("JOV.NoSuchThing.1")}, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.answers.empty());
    EXPECT_TRUE(run.errors.contains("JOV.NoSuchThing.1"));
}

}  // namespace
