// The multichannel oscilloscope on the rig with the server stand-in and the grid chart inside its operator
// instance: which channels a list selects, the interval limits, the trigger, the view kept in step with the chart
// both ways, the result file (also two at once, and without a channel that failed), and the saved settings.
#include "tests/components/channels/channels_fixture.h"

#include "base/contract.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace channels_test {
namespace {

enum Pin { kChannels = 1, kOnOff, kInterval, kXStart, kXLength, kYStart, kYLength, kWrite };
enum Grid : tv::DispId {
    kPoints = 7,
    kGraphs = 8,
    kXMax = 12,
    kXView = 13,
    kXLen = 14,
    kYView = 15,
    kYLen = 16,
    kSelect = 18,
    kShown = 20
};

tv::Control* Hosted(tv::Control* c) {
    if (c == nullptr) return nullptr;
    for (tv::Window* child : c->Children())
        if (child->ControlId() == 1001) return dynamic_cast<tv::Control*>(child);
    return nullptr;
}

class MultiOscTest : public ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        tv::server::ChannelSpec quiet;
        quiet.name = QStringLiteral("Тихий");
        quiet.unit = QStringLiteral("мВ");
        quiet.rate = kToneRate;
        // A tenth of the tone: it never reaches a trigger level of 0.5.
        quietId_ = tv::server::Server::Instance().AddTestChannel(
            quiet, tv::server::MakeTone({.frequency = 1, .amplitude = 0.1}));
        ASSERT_NE(quietId_, 0);
    }

    rig::Instance& Scope() {
        rig::Instance& c = *rig_.Create(u"JOV.MultiOsc.1", true);
        PushChannels(c);
        grid_ = Hosted(c.Operator());
        return c;
    }
    // Selected and running, after the first acquisition tick.
    rig::Instance& Running(const QString& channels) {
        rig_.Wait(3000);
        rig::Instance& c = Scope();
        c.Call(u"Установить список каналов", {channels});
        rig_.Run(true);
        rig_.Wait(100);
        return c;
    }

    double Chart(tv::DispId id) const {
        tv::Variant r;
        grid_->Invoke(id, tv::InvokeKind::PropertyGet, {}, &r);
        return r.ToDouble().value_or(-1e9);
    }
    void PutChart(tv::DispId id, tv::Variant v) const {
        tv::Variant arg[] = {std::move(v)};
        grid_->Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr);
    }
    // The chart's own rows (x, then each graph shown) as it writes them.
    std::vector<QStringList> ChartRows() const {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.txt"));
        tv::Variant r;
        tv::Variant arg[] = {path};
        grid_->Invoke(61, tv::InvokeKind::Method, arg, &r);
        std::vector<QStringList> rows;
        for (const QString& line : tv::ReadTextFileUtf8(path).value_or(QString()).split(u'\n', Qt::SkipEmptyParts))
            rows.push_back(line.split(u'\t'));
        return rows;
    }
    float Property(rig::Instance& c, QStringView name) { return c.Get(name)->ToFloat().value_or(-1e9f); }

    tv::Control* grid_ = nullptr;
    std::int32_t quietId_ = 0;
};

TEST_F(MultiOscTest, ListTextsSelectChannelsByExactName) {
    const struct {
        const char* text;
        int graphs;
    } cases[] = {
        {"Тестовый тон;Тихий", 2}, {"Тестовый тон;Тихий;", 2}, {"Тестовый тон;;Тихий", 2},
        {"тестовый тон;Тихий", 1}, {"Тихий;Тихий", 2},         {"Нет такого", 1},
    };
    rig::Instance& c = Running(QString());
    for (const auto& k : cases) {
        c.Call(u"Установить список каналов", {QString::fromUtf8(k.text)});
        rig_.Wait(100);
        EXPECT_EQ(Chart(kGraphs), k.graphs) << k.text;
    }
    // An empty selection leaves one graph and hides graph 1, beyond it: the first graph keeps what it showed.
    EXPECT_EQ(Chart(kGraphs), 1);
    EXPECT_EQ(Chart(kSelect), 1);

    QString seventy;
    for (int i = 0; i < 70; ++i)
        seventy += kToneName + u';';
    c.SendInt(kChannels, 0, jov::kind::kLabelledText, seventy);
    rig_.Wait(100);
    EXPECT_EQ(Chart(kGraphs), 60);
}

TEST_F(MultiOscTest, AChannelListedTwiceIsSelectedTwice) {
    rig_.Wait(3000);
    rig::Instance& c = Scope();
    c.Call(u"fillChannels", {toneId_, kToneName, QStringLiteral("В"), 1024.0f, 0.1f, 0});
    c.Call(u"Установить список каналов", {kToneName});
    EXPECT_TRUE(c.EventsOf(jov::event::kPinValueInt).empty());
    c.SetReportMode(true);  // the host watches the scheme instance
    tv::Variant text[] = {kToneName};
    c.Scheme().Invoke(1, tv::InvokeKind::Method, text, nullptr);
    ASSERT_EQ(c.EventsOf(jov::event::kPinValueInt).size(), 1u) << "the choice is reported in report mode only";
    EXPECT_EQ(c.EventsOf(jov::event::kPinValueInt)[0]->args[1], tv::Variant(std::int32_t{1}));
    rig_.Run(true);
    rig_.Wait(100);
    EXPECT_EQ(Chart(kGraphs), 2);
}

// 25 kHz with the server's 131072 samples: at most 65536 samples a read, 2.62144 s; at least 10 samples, 0.0004 s,
// raised to 1 ms.
TEST_F(MultiOscTest, TheIntervalStaysWithinWhatOneReadCanHold) {
    tv::server::ChannelSpec fast;
    fast.name = QStringLiteral("Быстрый");
    fast.rate = 25000;
    const auto fastId = tv::server::Server::Instance().AddTestChannel(fast, tv::server::MakeTone({.frequency = 50}));
    ASSERT_NE(fastId, 0);
    rig::Instance& c = Running(QStringLiteral("Быстрый"));
    EXPECT_EQ(Chart(kPoints), 25000);
    c.Set(u"Interval", 0.0005f);
    rig_.Wait(100);
    EXPECT_FLOAT_EQ(Property(c, u"Interval"), 0.001f);
    EXPECT_EQ(Chart(kPoints), 25);
    c.Set(u"Interval", 100.0f);
    rig_.Wait(100);
    const float longest = 65536 / 25000.0f;
    EXPECT_FLOAT_EQ(Property(c, u"Interval"), longest);
    EXPECT_NEAR(Chart(kXMax), longest, 1e-6);
    EXPECT_EQ(Chart(kPoints), std::floor(25000 * static_cast<double>(longest)));

    // Gone from the server: no rate, so nothing is read, nothing is drawn, and the interval stays.
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(fastId));
    rig_.Wait(100);
    EXPECT_FLOAT_EQ(Property(c, u"Interval"), longest);
    PutChart(kSelect, 0);
    EXPECT_EQ(Chart(kShown), 0);
}

// A triggered read takes 2m samples ending at the channel's time; each graph starts at the first rising sample above
// the level found so far in the tick (the quiet channel never crosses it and follows the tone), or at the block's
// start when none crosses.
TEST_F(MultiOscTest, TheTriggerAlignsEveryGraphOnTheFirstCrossing) {
    rig::Instance& c = Running(kToneName + QStringLiteral(";Тихий"));
    c.Set(u"Synchro", tv::VBool(true));
    for (const float level : {0.5f, 2.0f}) {
        c.Set(u"SynchroLevel", level);
        rig_.Wait(100);
        const auto first = std::llround(ToneTime() * kToneRate) - 2 * std::int64_t{1024} + 1;
        const auto tone = [&](std::int64_t j) { return Tone(static_cast<double>(first + j) / kToneRate); };
        std::int64_t offset = 0;
        if (level < 1)
            for (offset = 1; !(tone(offset) > level && tone(offset) > tone(offset - 1));)
                ++offset;
        const auto rows = ChartRows();
        ASSERT_EQ(rows.size(), 1024u);
        for (std::int64_t r : {0, 1, 500, 1023}) {
            ASSERT_EQ(rows[r].size(), 3);
            EXPECT_NEAR(rows[r][1].toDouble(), tone(offset + r), 1e-5) << level << " row " << r;
            EXPECT_NEAR(rows[r][2].toDouble(), 0.1 * tone(offset + r), 1e-5) << level << " row " << r;
        }
    }
}

// What the operator zooms on the chart comes back at the next tick, every time; what the pins change goes to it.
TEST_F(MultiOscTest, TheViewFollowsTheChartAndThePinsBothWays) {
    rig::Instance& c = Running(kToneName);
    ASSERT_DOUBLE_EQ(Chart(kXLen), 1.0);
    for (const auto& [start, length] : {std::pair{0.25, 0.5}, std::pair{0.3, 0.2}}) {
        PutChart(kXView, start);
        PutChart(kXLen, length);
        rig_.Wait(100);
        EXPECT_FLOAT_EQ(Property(c, u"Xstart"), static_cast<float>(start));
        EXPECT_FLOAT_EQ(Property(c, u"XInterval"), static_cast<float>(length));
    }
    c.Send(kXStart, 0.1f);
    c.Send(kXLength, 0.95f);  // shortened to what is left of the interval after the start
    rig_.Wait(100);
    EXPECT_NEAR(Chart(kXView), 0.05, 1e-6);
    EXPECT_NEAR(Chart(kXLen), 0.95, 1e-6);
    c.Send(kInterval, 0.5f);
    rig_.Wait(100);
    EXPECT_NEAR(Chart(kXMax), 0.5, 1e-6);
    EXPECT_NEAR(Chart(kXView), 0.0, 1e-6);
    EXPECT_NEAR(Chart(kXLen), 0.5, 1e-6);
    EXPECT_EQ(Chart(kPoints), 512);

    c.Send(kYStart, -2.0f);
    c.Send(kYLength, 4.0f);
    rig_.Wait(300);  // without autoscale the ticks leave the Y window alone
    EXPECT_NEAR(Chart(kYView), -2.0, 1e-6);
    EXPECT_NEAR(Chart(kYLen), 4.0, 1e-6);
}

TEST_F(MultiOscTest, ResultFilesHoldTheBlocksOfTheirOwnTick) {
    QTemporaryDir dir;
    tv::server::ChannelSpec doomed;
    doomed.name = QStringLiteral("Пропавший");
    doomed.rate = kToneRate;
    const auto doomedId = tv::server::Server::Instance().AddTestChannel(doomed, tv::server::MakeTone({.frequency = 3}));
    rig::Instance& a = Running(kToneName + QStringLiteral(";Тихий;Пропавший"));
    rig::Instance& b = Scope();
    b.Call(u"Установить список каналов", {QStringLiteral("Тихий")});
    a.Set(u"FileName", dir.filePath(QStringLiteral("a")));
    b.Set(u"FileName", dir.filePath(QStringLiteral("b.dtu")));
    rig_.Run(false);
    rig_.Run(true);
    a.SendInt(kWrite, 1);
    b.SendInt(kWrite, 1);
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(doomedId));
    rig_.Wait(100);
    const auto first = std::llround(ToneTime() * kToneRate) - 1024 + 1;
    rig_.Destroy(&a);  // joins the writers
    rig_.Destroy(&b);

    for (const auto& [file, names, units, scale] : {std::tuple{"a.dtu", "Время\tТестовый тон\tТихий", "c\tВ\tмВ", 1.0},
                                                    std::tuple{"b.dtu", "Время\tТихий", "c\tмВ", 0.1}}) {
        const auto bytes = tv::ReadTextFileUtf8(dir.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(bytes.has_value()) << file;
        const QStringList lines = bytes->split(u'\n');
        ASSERT_EQ(lines.size(), 7 + 1024 + 1) << file;
        EXPECT_EQ(lines[0], QStringLiteral("Временная реализация сигнала"));
        EXPECT_EQ(lines[1], QString());
        EXPECT_EQ(lines[2], QStringLiteral("Частотный диапазон - от 0Гц до 1024.000000Гц"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Дата:   \\d\\d-\\d\\d-\\d{4}$")).match(lines[3]).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Время:  [ \\d]\\d:\\d\\d:\\d\\d$")).match(lines[4]).hasMatch());
        EXPECT_EQ(lines[5], QString::fromUtf8(names)) << "a channel whose read failed has no column";
        EXPECT_EQ(lines[6], QString::fromUtf8(units));
        for (int r : {0, 1, 700, 1023}) {
            const QStringList row = lines[7 + r].split(u'\t');
            ASSERT_EQ(row.size(), scale == 1.0 ? 3 : 2);
            EXPECT_EQ(row[0], QString::asprintf("%f", static_cast<float>(r) * 1.0f / 1024.0f));
            EXPECT_NEAR(row.back().toDouble(), 0.1 * Tone(static_cast<double>(first + r) / kToneRate), 1e-5);
            EXPECT_NEAR(row[1].toDouble(), scale * Tone(static_cast<double>(first + r) / kToneRate), 1e-5);
        }
    }
}

// A new period counts from the next tick; the switch pin stops and starts the ticks.
TEST_F(MultiOscTest, TheUpdatePeriodAndTheSwitch) {
    rig::Instance& c = Running(kToneName);
    c.Set(u"Update", QStringLiteral("1 sec"));
    rig_.Wait(100);  // this tick restarts the timer
    c.Call(u"Установить список каналов", {kToneName + QStringLiteral(";Тихий")});
    rig_.Wait(900);
    EXPECT_EQ(Chart(kGraphs), 1);
    rig_.Wait(100);
    EXPECT_EQ(Chart(kGraphs), 2);
    c.SendInt(kOnOff, 0);
    c.Call(u"Установить список каналов", {kToneName});
    rig_.Wait(2000);
    EXPECT_EQ(Chart(kGraphs), 2);
    c.SendInt(kOnOff, 1);
    rig_.Wait(1000);
    EXPECT_EQ(Chart(kGraphs), 1);
}

TEST_F(MultiOscTest, PropertyRules) {
    rig::Instance& c = Scope();
    const struct {
        const char* name;
        const char* put;
        const char* got;
    } texts[] = {
        {"Update", "1 sec", "1 sec"}, {"Update", "0.1 sec", "0.1 sec"}, {"Update", "2 sec", "1 sec"},
        {"Decimation", "100", "100"}, {"Decimation", "abc", "100"},     {"Decimation", "-5", "100"},
        {"Decimation", "1", "1"},     {"FreqRange", "5 kHz", ""},
    };
    for (const auto& t : texts) {
        c.Set(QString::fromUtf8(t.name), QString::fromUtf8(t.put));
        EXPECT_EQ(c.Get(QString::fromUtf8(t.name))->ToText(), QString::fromUtf8(t.got)) << t.name << " " << t.put;
    }
    c.Set(u"Xstart", 0.0f);
    c.Set(u"XInterval", 0.5f);
    c.Set(u"Xstart", 0.9f);
    EXPECT_FLOAT_EQ(Property(c, u"Xstart"), 0.5f);
    c.Set(u"XInterval", 0.8f);
    EXPECT_FLOAT_EQ(Property(c, u"XInterval"), 0.5f);
    // Read back from a project in the order of the members: a short interval, then the start, then the length.
    c.Set(u"Interval", 0.25f);
    c.Set(u"Xstart", 0.0625f);
    c.Set(u"XInterval", 0.125f);
    EXPECT_FLOAT_EQ(Property(c, u"Xstart"), 0.0625f);
    EXPECT_FLOAT_EQ(Property(c, u"XInterval"), 0.125f);
    c.Set(u"Interval", 1.0f);
    c.Send(kInterval, 3.0f);
    EXPECT_FLOAT_EQ(Property(c, u"Interval"), 1.0f) << "the interval pin counts only while running";
    c.Send(kXStart, 0.25f);
    EXPECT_FLOAT_EQ(Property(c, u"Xstart"), 0.25f);

    c.Set(u"GraphColors", QStringLiteral("4294967295;-1;"));
    EXPECT_TRUE(c.Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("-1;-1;255;")))
        << "a colour keeps its 32 bits, given unsigned or signed";
    c.Set(u"GraphColors", QStringLiteral("4294967296;"));
    EXPECT_TRUE(c.Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("0;-1;255;"))) << "beyond them, no colour";
    c.Set(u"GraphColors", QStringLiteral("1;2;"));
    EXPECT_TRUE(c.Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("1;2;255;")));
    c.Set(u"GraphColors", QStringLiteral("7;8"));
    EXPECT_TRUE(c.Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("7;2;255;")));
    EXPECT_EQ(c.Get(u"GraphColors")->ToText()->count(u';'), 60);
}

// A stored exponent beyond what the factor's text shows, which no setter gives, keeps the default: full rate.
TEST_F(MultiOscTest, AStoredExponentBeyondTheSettersBoundKeepsTheDefault) {
    rig::Instance& saved = Scope();
    saved.Set(u"Decimation", QStringLiteral("100"));
    tv::PropertyStream stream;
    saved.Target().Save(stream);
    const auto k = std::ranges::find(stream.entries, u"Частота"_qs, &tv::PropertyStream::Entry::name);
    ASSERT_NE(k, stream.entries.end());
    const struct {
        std::int32_t stored;
        const char* shown;
    } cases[] = {{9, "1000000000"}, {-3, "0"}, {10, "1"}, {-10, "1"}, {20, "1"}};
    for (const auto& c : cases) {
        k->value = tv::Variant(c.stored);
        rig::Instance& opened = rig_.MakeFromExchange(u"JOV.MultiOsc.1", stream);
        EXPECT_EQ(opened.Get(u"Decimation")->ToText(), QString::fromUtf8(c.shown)) << c.stored;
    }
}

// A project saved before the trigger, the state and the autoscale existed restores what it holds.
TEST_F(MultiOscTest, OlderSavedSettingsRestoreWhatTheyHold) {
    rig::Instance& saved = Scope();
    saved.Set(u"Decimation", QStringLiteral("10"));
    saved.Set(u"Update", QStringLiteral("1 sec"));
    saved.Set(u"Interval", 2.0f);
    saved.Set(u"Xstart", 0.5f);
    saved.Set(u"YStart", -3.0f);
    saved.Set(u"GraphColors", QStringLiteral("11;12;"));
    saved.Set(u"FileName", QStringLiteral("osc"));
    saved.Set(u"Synchro", tv::VBool(true));
    rig::Instance& same = rig_.SaveAndOpen(saved);
    tv::PropertyStream stream;
    saved.Target().Save(stream);
    EXPECT_EQ(same.Get(u"Synchro")->ToBool(), true);

    ASSERT_EQ(stream.entries.front().name, u"_Version");
    stream.entries.front().value = tv::Variant(std::uint32_t{0x10000});
    std::erase_if(stream.entries, [](const auto& e) {
        return e.name == u"Синхронизация" || e.name == u"Уровень Синхронизации" || e.name == u"Состояние работы" ||
               e.name == u"Автомасштаб";
    });
    // Opened as the program opens it: the stream over the defaults, a property that the file keeps by name, then the
    // stream once more.
    rig::Instance& older = rig_.MakeFromExchange(u"JOV.MultiOsc.1", stream, true);
    PushChannels(older);
    older.Set(u"Autoscale", tv::VBool(true));
    older.Target().Load(stream);
    EXPECT_EQ(older.Get(u"Decimation")->ToText(), QStringLiteral("10"));
    EXPECT_EQ(older.Get(u"Update")->ToText(), QStringLiteral("1 sec"));
    EXPECT_FLOAT_EQ(Property(older, u"Interval"), 2.0f);
    EXPECT_FLOAT_EQ(Property(older, u"Xstart"), 0.5f);
    EXPECT_FLOAT_EQ(Property(older, u"YStart"), -3.0f);
    EXPECT_TRUE(older.Get(u"GraphColors")->ToText()->startsWith(QStringLiteral("11;12;255;")));
    EXPECT_EQ(older.Get(u"FileName")->ToText(), QStringLiteral("osc"));
    EXPECT_EQ(older.Get(u"Synchro")->ToBool(), false);
    EXPECT_EQ(older.Get(u"Autoscale")->ToBool(), true) << "a later setting keeps its value";
}

}  // namespace
}  // namespace channels_test
