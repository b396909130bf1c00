// The multichannel check against channels of known constant levels: the value, maximum and colour of each way of
// judging, the list of maxima and its length, resets, quality flags, a block of more samples than a fixed buffer
// would hold, channels that vanish or move while running, and stopping at any moment.
#include "tests/components/channels/channels_fixture.h"

#include "base/contract.h"

#include <QDateTime>

#include <limits>

namespace channels_test {
namespace {

constexpr std::int32_t kList = 1, kThresholds = 2, kZeros = 3, kWidths = 4, kNumber = 5, kReset = 6, kNames = 7,
                       kMaximaValues = 8, kMaxima = 9, kMaximaTimes = 10, kColours = 11, kValues = 12, kQuality = 13,
                       kAllMaxima = 14, kAllTimes = 15, kResetEntry = 16;
constexpr float kGreen = 65280, kRed = 255, kGrey = 8421504, kNoSignal = 16776960, kQualityBad = 65535,
                kQualityDoubtful = 42495;

// Every sample is NaN.
struct NaNs final : tv::server::Source {
    void Fill(std::int64_t, double, std::span<float> out) const override {
        std::ranges::fill(out, std::numeric_limits<float>::quiet_NaN());
    }
};

class MultiCheckTest : public ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        a_ = AddLevel(QStringLiteral("Уровень A"), 2);
        b_ = AddLevel(QStringLiteral("Уровень B"), -3);
        c_ = AddLevel(QStringLiteral("Уровень C"), 1);
    }

    // A channel of constant level at 1024 Hz; its server position.
    std::int32_t AddLevel(const QString& name, double level, double rate = 1024) {
        tv::server::ChannelSpec spec;
        spec.name = name;
        spec.unit = QStringLiteral("В");
        spec.rate = rate;
        ids_.push_back(tv::server::Server::Instance().AddTestChannel(
            spec, tv::server::MakeTone({.frequency = 0, .amplitude = 0, .offset = level})));
        return server_.GetChannelCount() - 1;
    }

    rig::Instance& Check(const QString& list, const char* measure = "абсолютные", const char* method = "по диапазону",
                         const char* threshold = "выше") {
        rig::Instance& c = Make("JOV.MultiChanCheck.1");
        c.Set(u"MeasureType", QString::fromUtf8(measure));
        c.Set(u"CalcMethod", QString::fromUtf8(method));
        c.Set(u"ThresholdType", QString::fromUtf8(threshold));
        c.SendInt(kList, 0, jov::kind::kLabelledText, list);
        return c;
    }

    static std::vector<float> Floats(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
    static std::vector<QString> Texts(rig::Instance& c, std::int32_t pin) {
        std::vector<QString> texts;
        if (const rig::Sent* sent = c.Last(pin))
            for (std::int32_t i = 0; i < sent->count; ++i)
                texts.push_back(sent->array.StringAt(static_cast<std::size_t>(i)));
        return texts;
    }

    std::int32_t a_ = 0, b_ = 0, c_ = 0;
    std::vector<std::int32_t> ids_;
};

using ::testing::ElementsAre;
using ::testing::FloatEq;

// One entry on level 2: value = 2 - zero (absolute) or (2 - zero) / |width| * 100 (relative), the maximum of a new
// list starting at 0 in every mode, and the colour by the rule of the mode.
TEST_F(MultiCheckTest, EachWayOfJudgingGivesItsValueMaximumAndColour) {
    struct Row {
        const char *measure, *method, *threshold;
        float zero, width, limit;
        float value, maximum, colour;
    } rows[] = {
        {"абсолютные", "по диапазону", "выше", 0.5f, 1.5f, 0, 1.5f, 1.5f, kGreen},
        {"абсолютные", "по диапазону", "выше", 0, 1.5f, 0, 2, 2, kRed},
        {"относительные", "по диапазону", "выше", 0.5f, -1.5f, 0, 100, 100, kGreen},
        {"относительные", "по порогу", "выше", 0, 1, 0, 200, 200, kRed},
        {"относительные", "по диапазону", "выше", 0, 0, 0, 0, 0, kGreen},  // width 0: value 0
        {"абсолютные", "по порогу", "выше", 0, 1, 1.9f, 2, 2, kRed},
        {"абсолютные", "по порогу", "выше", 0, 1, 2.5f, 2, 2, kGreen},
        {"абсолютные", "по порогу", "ниже", 0, 1, -1, 2, 0, kGreen},  // 2 is not below the start of 0
        {"абсолютные", "по порогу", "ниже", 0, 1, 1.9f, 2, 0, kRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.measure) + " " + row.method + " " + row.threshold);
        rig::Instance& c = Check(QStringLiteral("Уровень A"), row.measure, row.method, row.threshold);
        rig_.Run(true);
        c.SendFloats(kZeros, {row.zero});
        c.SendFloats(kWidths, {row.width});
        c.SendFloats(kThresholds, {row.limit});
        rig_.Wait(2500);
        EXPECT_THAT(Floats(c, kValues), ElementsAre(FloatEq(row.value)));
        EXPECT_THAT(Floats(c, kAllMaxima), ElementsAre(FloatEq(row.maximum)));
        EXPECT_THAT(Floats(c, kColours), ElementsAre(row.colour));
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// Arrays that arrive while stopped are ignored, and a new list forgets them: the default width of 1e9 holds.
TEST_F(MultiCheckTest, ArraysCountOnlyWhileRunningAndANewListForgetsThem) {
    rig::Instance& c = Check(QStringLiteral("Уровень A"));
    c.SendFloats(kWidths, {0.1f});
    rig_.Run(true);
    rig_.Wait(2500);
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kGreen));
    c.SendFloats(kWidths, {0.1f});
    rig_.Wait(1100);
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kRed));
    c.SendInt(kList, 0, jov::kind::kLabelledText, QStringLiteral("Уровень A"));
    rig_.Wait(1200);
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kGreen));
}

// A new list fires no array reports: after a rebuild the host would take the buffers' indices for element addresses.
TEST_F(MultiCheckTest, ANewListFiresNoArrayReports) {
    rig::Instance& c = Make("JOV.MultiChanCheck.1");
    c.SetReportMode(true);
    c.SendInt(kList, 0, jov::kind::kLabelledText, QStringLiteral("Уровень A;Уровень B;"));
    EXPECT_TRUE(c.EventsOf(jov::event::kPinValueArray).empty());
}

// Disabled entries are grey with 0, unknown ones 16776960 with 0; the list of maxima orders by |maximum|, carries
// ReturnQuantity elements, and leaves the elements past the entries as they were.
TEST_F(MultiCheckTest, TheListOfMaximaIsOrderedAndAsLongAsAsked) {
    rig::Instance& c = Check(QStringLiteral("Уровень A;;Уровень B;-Уровень C;Нет такого;Уровень C"));
    c.Set(u"ReturnQuantity", 7);
    rig_.Run(true);
    rig_.Wait(2500);
    EXPECT_THAT(Floats(c, kValues), ElementsAre(2, -3, 0, 0, 1));
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kGreen, kGreen, kGrey, kNoSignal, kGreen));
    EXPECT_THAT(Texts(c, kNames), ElementsAre(u"Уровень B", u"Уровень A", u"Уровень C", u"-Уровень C", u"Нет такого",
                                              QString(), QString()));
    EXPECT_THAT(Floats(c, kMaxima), ElementsAre(-3, 2, 1, 0, 0, 0, 0));
    EXPECT_THAT(Floats(c, kMaximaValues), ElementsAre(-3, 2, 1, 0, 0, 0, 0));

    // Each time is the wall time of the pass that set the maximum, as local time.
    const QDateTime now = tv::Clock::WallNow();
    const auto parsed = [](const QString& text) {
        return QDateTime::fromString(text, QStringLiteral("HH:mm:ss dd-MM-yyyy"));
    };
    const std::vector<QString> times = Texts(c, kMaximaTimes);
    ASSERT_EQ(times.size(), 7u);
    EXPECT_LE(std::abs(parsed(times[0]).secsTo(now)), 2) << times[0].toStdString();
    EXPECT_EQ(Texts(c, kAllTimes).size(), 5u);
    EXPECT_EQ(Texts(c, kAllTimes)[0], times[1]);

    c.SendInt(kList, 0, jov::kind::kLabelledText, QStringLiteral("Уровень C"));
    rig_.Wait(1200);
    EXPECT_THAT(Texts(c, kNames), ElementsAre(u"Уровень C", u"Уровень A", u"Уровень C", u"-Уровень C", u"Нет такого",
                                              QString(), QString()))
        << "past the entries the list keeps what it held";

    c.Set(u"ReturnQuantity", -4);
    EXPECT_EQ(c.Get(u"ReturnQuantity")->ToInt32(), 0);
}

// 450 entries and a list of 450 maxima: the texts stop at the 400 that the host's string buffers hold, the numbers
// do not.
TEST_F(MultiCheckTest, TextsStopAtTheStringBuffers) {
    QStringList list;
    for (int i = 0; i < 450; ++i)
        list << (i % 2 == 0 ? QStringLiteral("Уровень A") : QStringLiteral("Уровень B"));
    rig::Instance& c = Check(list.join(u';'));
    c.Set(u"ReturnQuantity", 450);
    rig_.Run(true);
    rig_.Wait(2500);
    for (auto [pin, count] : {std::pair{kNames, 400},
                              {kMaximaTimes, 400},
                              {kAllTimes, 400},
                              {kMaxima, 450},
                              {kMaximaValues, 450},
                              {kColours, 450},
                              {kValues, 450},
                              {kAllMaxima, 450}}) {
        ASSERT_NE(c.Last(pin), nullptr) << pin;
        EXPECT_EQ(c.Last(pin)->count, count) << pin;
    }
    EXPECT_EQ(Texts(c, kNames)[399], QStringLiteral("Уровень A"));
    EXPECT_EQ(Floats(c, kMaxima)[449], 2.0f);
}

// Averaging over 10 s of a 10 kHz channel: a block of 100000 samples, twice what a fixed 50000-float buffer holds.
TEST_F(MultiCheckTest, ALongBlockIsAveragedWhole) {
    AddLevel(QStringLiteral("Быстрый"), 0.25, 10000);
    rig::Instance& c = Check(QStringLiteral("Быстрый"));
    c.Set(u"AverageTime", QStringLiteral("10 сек"));
    rig_.Run(true);
    rig_.Wait(9900);
    EXPECT_THAT(Floats(c, kValues), ElementsAre(0)) << "no block is complete yet";
    rig_.Wait(1200);
    EXPECT_THAT(Floats(c, kValues), ElementsAre(FloatEq(0.25f)));
}

// Pin 6 resets the maximum at a position of the list of maxima, pin 16 that of an entry, -1 every maximum to its
// start value; the number comes as a float or an integer and is held within the entries.
TEST_F(MultiCheckTest, ResetsTakeTheListPositionOrTheEntry) {
    rig::Instance& c = Check(QStringLiteral("Уровень A;Уровень B;Уровень C"));
    c.Set(u"AverageTime", QStringLiteral("10 сек"));  // one block in 10 s, so the resets show before the next
    rig_.Run(true);
    rig_.Wait(11100);
    ASSERT_THAT(Floats(c, kAllMaxima), ElementsAre(2, -3, 1));

    c.Send(kNumber, 0.9f);  // list position 0: B
    c.SendInt(kReset, 0, jov::kind::kLabelledText);
    c.SendInt(kReset, 1, jov::kind::kLabelledText);
    rig_.Wait(1200);
    EXPECT_THAT(Floats(c, kAllMaxima), ElementsAre(2, 0, 1));
    EXPECT_TRUE(Texts(c, kNames).empty()) << "ReturnQuantity 0 lists nothing";

    c.SendInt(kNumber, 2, jov::kind::kInteger);  // entry 2: C
    c.SendInt(kResetEntry, 1, jov::kind::kLabelledText);
    rig_.Wait(1200);
    EXPECT_THAT(Floats(c, kAllMaxima), ElementsAre(2, 0, 0));

    c.Set(u"CalcMethod", QStringLiteral("по порогу"));
    c.Set(u"ThresholdType", QStringLiteral("ниже"));
    c.Send(kNumber, -7.0f);  // held at -1: every maximum
    c.SendInt(kReset, 1, jov::kind::kLabelledText);
    rig_.Wait(1200);
    EXPECT_THAT(Floats(c, kAllMaxima), ElementsAre(1e9f, 1e9f, 1e9f));
}

// Flags are read by server channel number: 0 and 1.6 (rounded to 2) recolour; a channel past the flags sent keeps
// its colour, and so does a block of NaNs, whatever its flag.
TEST_F(MultiCheckTest, QualityFlagsRecolourOnlyWhereTheyExist) {
    tv::server::ChannelSpec spec;
    spec.name = QStringLiteral("Пропуски");
    spec.rate = 1024;
    tv::server::Server::Instance().AddTestChannel(spec, std::make_shared<NaNs>());
    const std::int32_t nans = server_.GetChannelCount() - 1;
    rig::Instance& c = Check(QStringLiteral("Уровень A;Уровень B;Уровень C;Пропуски"));
    rig_.Run(true);
    std::vector<float> flags(static_cast<std::size_t>(nans) + 1, 7.0f);
    flags[static_cast<std::size_t>(a_)] = 0;
    flags[static_cast<std::size_t>(b_)] = 1.6f;
    flags[static_cast<std::size_t>(nans)] = 0;
    flags.resize(static_cast<std::size_t>(c_));  // C and the NaNs have no flag now
    c.SendFloats(kQuality, flags);
    rig_.Wait(2500);
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kQualityBad, kQualityDoubtful, kGreen, kNoSignal));
    EXPECT_TRUE(std::isnan(Floats(c, kValues)[3]));

    flags.resize(static_cast<std::size_t>(nans) + 1, 0);
    c.SendFloats(kQuality, flags);
    rig_.Wait(1100);
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kQualityBad, kQualityDoubtful, kQualityBad, kNoSignal));
}

// A channel that goes is found missing at the next mapping, and one that moves up is read at its new position.
TEST_F(MultiCheckTest, ChannelsThatVanishOrMoveAreBoundAgain) {
    rig::Instance& c = Check(QStringLiteral("Уровень A;Уровень C"));
    rig_.Run(true);
    rig_.Wait(2500);
    ASSERT_THAT(Floats(c, kValues), ElementsAre(2, 1));
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(ids_[1]));  // B goes: C takes its position
    ASSERT_TRUE(tv::server::Server::Instance().RemoveChannel(ids_[0]));
    rig_.Wait(3000);
    EXPECT_THAT(Floats(c, kValues), ElementsAre(0, 1));
    EXPECT_THAT(Floats(c, kColours), ElementsAre(kNoSignal, kGreen));
}

// Nothing is sent once stopped; stopping and closing at any moment end the worker.
TEST_F(MultiCheckTest, StoppingAndClosingEndTheWorker) {
    rig::Instance& c = Check(QStringLiteral("Уровень A;Уровень B"));
    for (std::int64_t ms : {0, 30, 50, 1040, 2510}) {
        rig_.Run(true);
        rig_.Wait(ms);
        rig_.Run(false);
    }
    const std::size_t sent = c.SentOn(kValues).size();
    EXPECT_GT(sent, 0u);
    rig_.Wait(3000);
    EXPECT_EQ(c.SentOn(kValues).size(), sent);
    rig_.Run(true);
    rig_.Wait(1075);
    rig_.Destroy(&c);
    rig::Instance& d = Check(QStringLiteral("Уровень A"));
    rig_.Run(true);
    rig_.Destroy(&d);
}

TEST_F(MultiCheckTest, TheAveragingTimeIsOneOfThreeAndIsSaved) {
    rig::Instance& c = Make("JOV.MultiChanCheck.1");
    for (auto [text, shown] : {std::pair{"0.1 сек", "0.1 сек"}, {"1 сек", "1 сек"}, {"5 сек", "10 сек"}}) {
        c.Set(u"AverageTime", QString::fromUtf8(text));
        EXPECT_EQ(c.Get(u"AverageTime")->ToText().value_or(""), QString::fromUtf8(shown));
    }
    c.Set(u"AverageTime", QStringLiteral("0.1 сек"));
    EXPECT_EQ(Make("JOV.MultiChanCheck.1").Get(u"AverageTime")->ToText().value_or(""), QStringLiteral("1 сек"));
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_EQ(loaded.Get(u"AverageTime")->ToText().value_or(""), QStringLiteral("0.1 сек"));
}

}  // namespace
}  // namespace channels_test
