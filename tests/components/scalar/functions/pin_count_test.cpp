// Components whose pins follow a count: the adder, the multiple AND and OR, the maximum/minimum. Their values, the
// rebuilt pins and what the host hears of them, the count's bounds, and links that outlive a rebuild.
#include "tests/components/scalar/scalar_fixture.h"

#include "base/contract.h"

namespace scalar_test {
namespace {

class PinCountTest : public ScalarTest {
protected:
    // The pin notices fired since `from`, as (number, blank) in their order.
    static std::vector<std::pair<std::int32_t, bool>> PinNotices(rig::Instance& c, std::size_t from) {
        std::vector<std::pair<std::int32_t, bool>> notices;
        for (std::size_t i = from; i < c.Events().size(); ++i) {
            const rig::Event& e = c.Events()[i];
            if (e.id != jov::event::kContactPinInformation) continue;
            notices.emplace_back(e.args[1].ToInt32().value_or(-1),
                                 e.args[2].ToText().value_or(QStringLiteral("?")).isEmpty());
        }
        return notices;
    }
    static std::vector<std::pair<std::int32_t, bool>> Notices(std::initializer_list<std::int32_t> blank,
                                                              std::int32_t published) {
        std::vector<std::pair<std::int32_t, bool>> notices;
        for (std::int32_t n : blank)
            notices.emplace_back(n, true);
        for (std::int32_t n = 1; n <= published; ++n)
            notices.emplace_back(n, false);
        return notices;
    }
    static std::size_t GeometryEvents(rig::Instance& c) { return c.EventsOf(jov::event::kComponentGeometry).size(); }
};

TEST_F(PinCountTest, AdderSendsOncePerCompleteSet) {
    rig::Instance& adder = Make("JOV.Adder.1");
    adder.Set(u"Input", 3);
    adder.Send(2, 1);
    adder.Send(2, 2);
    adder.Send(3, 3);
    EXPECT_EQ(Count(adder, 1), 0u);
    adder.Send(4, 4);
    ASSERT_EQ(Count(adder, 1), 1u);
    EXPECT_EQ(adder.Last(1)->AsFloat(), 9) << "the latest value of an input counts";
    adder.Send(3, 1);
    EXPECT_EQ(Count(adder, 1), 1u);
    // A start discards the partial set.
    rig_.Run(true);
    adder.Send(2, 1);
    adder.Send(4, 1);
    EXPECT_EQ(Count(adder, 1), 1u);
    adder.Send(3, 1);
    EXPECT_EQ(adder.Last(1)->AsFloat(), 3);
}

TEST_F(PinCountTest, FewerPinsAreToldGoneBeforeThePinsArePublished) {
    struct Case {
        const char* progId;
        const char* property;
        std::int32_t from, to;
        std::vector<std::pair<std::int32_t, bool>> notices;
        std::optional<std::int32_t> height;  // none: the block keeps its height
    } cases[] = {
        {"JOV.Adder.1", "Input", 4, 2, Notices({4, 5}, 3), 52},
        {"JOV.LogicalAndPoly.1", "Input", 5, 3, Notices({2, 3, 4, 5, 6}, 4), 68},
        {"JOV.LogicalOrPoly.1", "Input", 5, 3, Notices({2, 3, 4, 5, 6}, 4), 68},
        {"JOV.JovMinMax.1", "NumberInput", 5, 3, Notices({2, 3, 4, 5, 6}, 4), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        const std::int32_t created = GetInt(component, u"Height");
        component.Set(QString::fromUtf8(c.property), c.from);
        const std::size_t mark = component.Events().size();
        const std::size_t geometry = GeometryEvents(component);
        component.Set(QString::fromUtf8(c.property), c.to);
        EXPECT_EQ(PinNotices(component, mark), c.notices);
        EXPECT_EQ(GetInt(component, u"Height"), c.height.value_or(created));
        EXPECT_GT(GeometryEvents(component), geometry);
    }
}

TEST_F(PinCountTest, AdderPinsFollowTheCount) {
    rig::Instance& adder = Make("JOV.Adder.1");
    adder.Set(u"Input", 3);
    const auto& pins = adder.Pins();
    ASSERT_GE(pins.size(), 4u);
    EXPECT_EQ(pins[0].shortName, u"Выход");
    EXPECT_EQ(pins[0].side, jov::PinSide::Right);
    EXPECT_EQ(pins[3].shortName, u"Вход 3");
    EXPECT_FLOAT_EQ(pins[3].y, 0.75f);
    EXPECT_FALSE(pins[3].flagA);
    EXPECT_EQ(GetInt(adder, u"Height"), 68);
    adder.Set(u"Input", 1);
    EXPECT_EQ(GetInt(adder, u"Height"), 40);
}

// A count is bounded by what the host can hold for one component; a negative one builds no inputs.
TEST_F(PinCountTest, CountsStayWithinTheHostsPins) {
    rig::Instance& adder = Make("JOV.Adder.1");
    adder.Set(u"Input", 1000);
    EXPECT_EQ(GetInt(adder, u"Input"), jov::kMaxPins - 1);
    EXPECT_EQ(adder.Pins().back().number, jov::kMaxPins);
    adder.Set(u"Input", -5);
    adder.Send(2, 1);
    EXPECT_EQ(Count(adder, 1), 0u);

    rig::Instance& logicalAnd = Make("JOV.LogicalAndPoly.1");
    logicalAnd.Set(u"Input", 1000);
    EXPECT_EQ(GetInt(logicalAnd, u"Input"), jov::kMaxPins - 1);
    logicalAnd.Set(u"Input", 1);
    EXPECT_EQ(GetInt(logicalAnd, u"Input"), 2);

    rig::Instance& minMax = Make("JOV.JovMinMax.1");
    minMax.Set(u"NumberInput", 300);
    EXPECT_EQ(GetInt(minMax, u"NumberInput"), 271) << "as many as the aligner has queues";
    minMax.Set(u"NumberInput", 1);
    EXPECT_EQ(GetInt(minMax, u"NumberInput"), 2);
}

// Link ends stay with their pin numbers: the pins that remain are still linked, hear values and are asked to resend
// at a start.
TEST_F(PinCountTest, LinksToRemainingPinsSurviveARebuild) {
    rig::Instance& adder = Make("JOV.Adder.1");
    adder.Set(u"Input", 4);
    adder.Set(u"Input", 2);
    adder.Send(2, 1);
    adder.Send(3, 2);
    ASSERT_EQ(Count(adder, 1), 1u);
    EXPECT_EQ(adder.Last(1)->AsFloat(), 3);
    adder.Send(5, 10);  // an input that went away
    adder.Send(2, 1);
    EXPECT_EQ(Count(adder, 1), 1u);

    const int before = adder.ResendRequests(2);
    rig_.Run(true);
    EXPECT_GT(adder.ResendRequests(2), before);
}

TEST_F(PinCountTest, MultipleLogicFoldsEveryInput) {
    rig::Instance& logicalAnd = Make("JOV.LogicalAndPoly.1");
    logicalAnd.Set(u"Input", 3);
    for (std::int32_t pin = 2; pin <= 4; ++pin)
        logicalAnd.SendInt(pin, pin == 4 ? 3 : 1);
    EXPECT_EQ(logicalAnd.Last(1)->AsInt(), 1);
    EXPECT_EQ(logicalAnd.Last(1)->kind, jov::kind::kInteger);
    logicalAnd.SendInt(3, 2);
    EXPECT_EQ(logicalAnd.Last(1)->AsInt(), 0);

    rig::Instance& logicalOr = Make("JOV.LogicalOrPoly.1");
    logicalOr.SendInt(2, 0);
    logicalOr.SendInt(3, 2);
    EXPECT_EQ(logicalOr.Last(1)->AsInt(), 2);

    // After a start, inputs not heard from count as 0 and every value sends at once.
    rig_.Run(true);
    logicalAnd.ClearSent();
    logicalAnd.SendInt(2, 1);
    ASSERT_EQ(Count(logicalAnd, 1), 1u);
    EXPECT_EQ(logicalAnd.Last(1)->AsInt(), 0);
}

TEST_F(PinCountTest, OrResendsOnAnyInputAndOnlyOnAll) {
    rig::Instance& logicalAnd = Make("JOV.LogicalAndPoly.1");
    rig::Instance& logicalOr = Make("JOV.LogicalOrPoly.1");
    for (rig::Instance* c : {&logicalAnd, &logicalOr}) {
        c->RequestResend(1);
        EXPECT_EQ(Count(*c, 1), 0u) << c->ProgId().toStdString();
        c->SendInt(2, 1);
        c->ClearSent();
        c->RequestResend(1);
    }
    EXPECT_EQ(Count(logicalAnd, 1), 0u);
    ASSERT_EQ(Count(logicalOr, 1), 1u);
    EXPECT_EQ(logicalOr.Last(1)->AsInt(), 1);
    logicalAnd.SendInt(3, 1);
    logicalAnd.ClearSent();
    logicalAnd.RequestResend(1);
    ASSERT_EQ(Count(logicalAnd, 1), 1u);
    EXPECT_EQ(logicalAnd.Last(1)->AsInt(), 1);
}

TEST_F(PinCountTest, MinMaxReducesAlignedSets) {
    rig::Instance& minMax = Make("JOV.JovMinMax.1");
    minMax.Send(2, 1);
    EXPECT_EQ(Count(minMax, 1), 0u);
    rig_.Run(true);
    minMax.Send(2, 1);
    minMax.Send(2, 5);
    minMax.Send(3, 2);
    minMax.SendInt(4, 9);  // an integer is not queued
    EXPECT_EQ(Count(minMax, 1), 0u);
    minMax.Send(4, 0);
    ASSERT_EQ(Count(minMax, 1), 1u);
    EXPECT_EQ(minMax.Last(1)->AsFloat(), 2);
    minMax.Send(3, 4);
    minMax.Send(4, 3);
    EXPECT_EQ(minMax.Last(1)->AsFloat(), 5);

    rig_.Run(false);
    minMax.Set(u"MinMax", "максимальное");
    EXPECT_EQ(minMax.Get(u"MinMax")->ToText(), u"Минимальное");
    rig_.Run(true);
    for (auto [pin, value] : {std::pair{2, 1.5f}, {3, -2.0f}, {4, 7.0f}})
        minMax.Send(pin, value);
    EXPECT_EQ(minMax.Last(1)->AsFloat(), -2);
}

TEST_F(PinCountTest, MinMaxSettingsWhileRunningAndItsWindow) {
    rig::Instance& minMax = Make("JOV.JovMinMax.1");
    minMax.Set(u"BuffersSizeMax", 5);
    EXPECT_EQ(GetInt(minMax, u"BuffersSizeMax"), 10);
    minMax.Set(u"BuffersSizeMax", 500);
    EXPECT_EQ(GetInt(minMax, u"BuffersSizeMax"), 100);
    minMax.Set(u"BuffersSizeMax", 10);

    rig_.Run(true);
    minMax.Set(u"NumberInput", 5);
    minMax.Set(u"MinMax", "Минимальное");
    EXPECT_EQ(GetInt(minMax, u"NumberInput"), 3);
    EXPECT_EQ(minMax.Get(u"MinMax")->ToText(), u"Максимальное");

    // Eleven values on input 1 keep the last ten: the first set starts from the second value.
    for (int i = 1; i <= 11; ++i)
        minMax.Send(2, static_cast<float>(i));
    minMax.Send(3, -100);
    minMax.Send(4, -100);
    EXPECT_EQ(minMax.Last(1)->AsFloat(), 2);
}

// Only the setter raises a count to two: a stored count of one is built as it stands, and then every value is its own
// extreme.
TEST_F(PinCountTest, MinMaxBuildsAStoredCountOfOne) {
    rig::Instance& saved = Make("JOV.JovMinMax.1");
    tv::PropertyStream stream;
    saved.Scheme().Save(stream);
    const auto count = std::find_if(stream.entries.begin(), stream.entries.end(),
                                    [](const auto& e) { return e.name == u"Количество входов"; });
    ASSERT_NE(count, stream.entries.end());
    count->value = tv::Variant(std::int32_t{1});

    rig::Instance& loaded = rig_.MakeFromExchange(u"JOV.JovMinMax.1", stream);
    EXPECT_EQ(GetInt(loaded, u"NumberInput"), 1);
    rig_.Run(true);
    loaded.Send(2, 4);
    ASSERT_FALSE(loaded.SentOn(1).empty());
    EXPECT_EQ(loaded.Last(1)->AsFloat(), 4);
}

}  // namespace
}  // namespace scalar_test
