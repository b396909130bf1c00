// The inter-page link and the hub: every kind passes as it came, the partner menu, and the hub's pin placement.
#include "components/network/JovExternalConnect/pair_request.h"
#include "platform/window/window.h"
#include "tests/components/network/menu_answers.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>
#include <QCursor>

#include <vector>

namespace network_test {
namespace {

using Route = rig::Sent::Route;

// A partner's window that keeps the messages posted to it.
class PartnerWindow final : public tv::Window {
public:
    // The window is created at once, because the tests hand its handle to a link as the address of
    // a partner.
    PartnerWindow() { CreateWindowAs(nullptr, 0, {}, false); }
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Other messages leave no trace here, and this one too still goes on to the base class.
        if (message == jov::relay::kPairRequest) received.push_back({wParam, lParam});
        return tv::Window::WindowProc(message, wParam, lParam);
    }
    // Pairs of wParam and lParam in order of arrival. Nothing empties the list by itself, so a
    // test clears it before each choice it wants to count.
    std::vector<std::pair<tv::WParam, tv::LParam>> received;
};

class RelayTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId)); }
    // The handle is narrowed to 32 bits, the integer type in which these tests pass windows to
    // FillNaibList.
    static std::int32_t Window(rig::Instance& c) { return static_cast<std::int32_t>(c.Scheme().Handle()); }

    // Sends one value of every road into `pin` and checks that each left `out` by the same road, as it came.
    static void ExpectEveryKindPasses(rig::Instance& c, std::int32_t pin, std::int32_t out) {
        // Emptying the record first lets the checks below use fixed indices and an exact count,
        // and lets one component go through this helper twice.
        c.ClearSent();
        c.SendBits(pin, 0x40490FDB, jov::kind::kFloat, u"float"_qs);
        c.SendBits(pin, 7, jov::kind::kLabelledText, u"labelled"_qs);
        c.SendDouble(pin, 0.1, 15, u"double"_qs);  // a kind without a name passes as it is
        c.SendText(pin, u"текст"_qs, u"typed"_qs);
        c.SendTexts(pin, {u"один"_qs, u"два"_qs}, u"texts"_qs);
        c.SendFloats(pin, {1, 2, 3}, u"floats"_qs);
        c.SendTyped(pin, nullptr);  // no record: nothing to pass
        const std::vector<rig::Sent>& sent = c.SentOn(out);
        // Seven sends give six records, as the null one adds none. A failed ASSERT returns only
        // from this helper, so the calling test goes on after it.
        ASSERT_EQ(sent.size(), 6u);
        EXPECT_EQ(sent[0].route, Route::Value);
        EXPECT_EQ(sent[0].kind, jov::kind::kFloat);
        // Compared as raw bits, so even a change that a float comparison would let through is
        // caught.
        EXPECT_EQ(sent[0].bits, 0x40490FDBu);
        EXPECT_EQ(sent[0].label, u"float"_qs);
        EXPECT_EQ(sent[1].kind, jov::kind::kLabelledText);
        EXPECT_EQ(sent[1].bits, 7u);
        EXPECT_EQ(sent[1].label, u"labelled"_qs);
        ASSERT_EQ(sent[2].route, Route::Double);
        // Exact equality shows that the value was never narrowed: 0.1 taken through a float would
        // come back as about 0.1000000015.
        EXPECT_EQ(sent[2].value, 0.1);
        EXPECT_EQ(sent[2].kind, 15);
        // The route is settled first, since the next line dereferences the typed record.
        ASSERT_EQ(sent[3].route, Route::Typed);
        EXPECT_EQ(*sent[3].typed->Text(), u"текст"_qs);
        EXPECT_EQ(sent[3].label, u"typed"_qs);
        ASSERT_EQ(sent[4].route, Route::Array);
        EXPECT_EQ(sent[4].kind, jov::kind::kStringArray);  // a text array stays one
        EXPECT_EQ(sent[4].count, 2);
        EXPECT_EQ(sent[4].array.StringAt(1), u"два"_qs);
        EXPECT_EQ(sent[5].kind, jov::kind::kFloatArray);
        EXPECT_EQ(sent[5].Floats(), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(sent[5].label, u"floats"_qs);
    }

    rig::Rig rig_;
};

TEST_F(RelayTest, InterPageLinkRelaysEveryKindBothWays) {
    rig::Instance& link = Make("JOV.ExternalConnect.1");
    // Pins() counts from 0 while pin numbers count from 1, so entry 0 is pin 1 and entry 1 is pin
    // 2.
    ASSERT_EQ(link.Pins().size(), 3u);
    EXPECT_EQ(link.Pins()[0].type, jov::PinType::IN_ALL);
    EXPECT_EQ(link.Pins()[1].type, jov::PinType::OUT_ALL);
    ExpectEveryKindPasses(link, 1, 2);
    ExpectEveryKindPasses(link, 2, 1);
    // The second pass cleared the records of the first, so whatever stood here would have come
    // from the values sent into pin 2.
    EXPECT_TRUE(link.SentOn(2).empty());  // nothing echoes back to where it came from
}

TEST_F(RelayTest, HubPassesEveryKindFromItsInputOnly) {
    rig::Instance& hub = Make("JOV.Hub.1");
    ExpectEveryKindPasses(hub, 1, 2);
    // The pass above left six records on pin 2, which would spoil the check for emptiness.
    hub.ClearSent();
    hub.Send(2, 1.5f);
    hub.SendDouble(2, 2.5);
    EXPECT_TRUE(hub.SentOn(1).empty());
    EXPECT_TRUE(hub.SentOn(2).empty());
}

TEST_F(RelayTest, PartnerListKeepsOthersAndEmptiesOnZero) {
    MenuAnswers menu;
    rig::Instance& link = Make("JOV.ExternalConnect.1");
    link.Call(u"FillNaibList", {Window(link), u"сам"_qs});  // its own window: left out
    link.Call(u"FillNaibList", {std::int32_t{90001}, u"Связь 2"_qs});
    link.Call(u"FillNaibList", {std::int32_t{90002}, u"Связь 3"_qs});
    QCursor::setPos(321, 123);
    link.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(menu.at, std::pair(321, 123)) << "the menu opens at the pointer";
    ASSERT_EQ(menu.shown.size(), 2u);
    EXPECT_EQ(menu.shown[0].text, u"Связь 2"_qs);
    // Ids start at 1001 and follow the order of the list. The link's own window, though named
    // first, uses up no id: the second call gets 1001 and the third 1002.
    EXPECT_EQ(menu.shown[0].id, 1001);
    EXPECT_EQ(menu.shown[1].id, 1002);
    EXPECT_FALSE(menu.shown[0].checked);

    // A window of 0 adds no entry but drops those gathered so far.
    link.Call(u"FillNaibList", {std::int32_t{0}, QString()});
    link.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    // The count goes from 1 to 2, so the menu opens even when it has nothing to list.
    EXPECT_EQ(menu.opened, 2);
    EXPECT_TRUE(menu.shown.empty());

    // The arguments start out non-empty and nonzero, so that cleared values can be told from
    // untouched ones. The results are read back from the variants passed by reference.
    QString text = u"x"_qs;
    std::int32_t first = 5, second = 6;
    tv::Variant a(text), b(first), c(second);
    ASSERT_TRUE(link.Call(u"PrepareDataForRequest", {tv::Variant::Ref(a), tv::Variant::Ref(b), tv::Variant::Ref(c)}));
    EXPECT_EQ(a.ToText(), QString());
    EXPECT_EQ(b.ToInt32(), 0);
    EXPECT_EQ(c.ToInt32(), 0);
}

// Choosing an unlinked partner asks it to pair its facing pin; a linked one is checked and asks nothing.
TEST_F(RelayTest, ChoosingAPartnerPostsThePairingRequest) {
    MenuAnswers menu;
    PartnerWindow partner;
    rig::Instance& link = Make("JOV.ExternalConnect.1");
    rig::Instance& linked = Make("JOV.ExternalConnect.1");
    // This connection is what makes the second entry a linked one; the partner window stays
    // unlinked.
    rig_.Connect(link, 2, linked, 1);
    link.Call(u"FillNaibList", {static_cast<std::int32_t>(partner.Handle()), u"Связь 2"_qs});
    link.Call(u"FillNaibList", {Window(linked), u"Связь 3"_qs});

    // The role decides which pin is asked for: a link that is no receiver wants the partner's
    // input, pin 1, and a receiver wants its output, pin 2.
    for (const bool receiver : {false, true}) {
        link.Set(u"Receiver", tv::VBool(receiver));
        partner.received.clear();
        menu.choice = 1001;
        link.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
        // The request is posted, not sent, so it can be looked for only after the rig has waited.
        rig_.Wait(1);
        ASSERT_EQ(partner.received.size(), 1u) << receiver;
        EXPECT_EQ(partner.received[0].first, jov::relay::kSecondEnd);
        EXPECT_EQ(partner.received[0].second, receiver ? 2 : 1);
    }
    ASSERT_EQ(menu.shown.size(), 2u);
    EXPECT_FALSE(menu.shown[0].checked);
    EXPECT_TRUE(menu.shown[1].checked);

    // The request of the last round is still in the list and has to go before the next choice.
    partner.received.clear();
    menu.choice = 1002;
    link.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    rig_.Wait(1);
    EXPECT_TRUE(partner.received.empty());
}

TEST_F(RelayTest, InterPageLinkKeepsItsRole) {
    rig::Instance& link = Make("JOV.ExternalConnect.1");
    EXPECT_EQ(link.Get(u"Receiver")->ToBool(), false);
    // True differs from the default checked above, so a role lost in saving would show.
    link.Set(u"Receiver", tv::VBool(true));
    rig::Instance& opened = rig_.SaveAndOpen(link);
    EXPECT_EQ(opened.Get(u"Receiver")->ToBool(), true);
}

TEST_F(RelayTest, HubPlacesItsPinsBySideTexts) {
    // One pair of side texts with the side and height expected for each pin. Heights are
    // fractions: a pin alone on its side lies at 0.5, two that share a side at 1/3 and 2/3.
    struct Case {
        const char16_t* input;
        const char16_t* output;
        jov::PinSide inSide, outSide;
        float inY, outY;
    };
    const Case cases[] = {
        {u"Слева", u"Справа", jov::PinSide::Left, jov::PinSide::Right, 0.5f, 0.5f},
        {u"Справа", u"Слева", jov::PinSide::Right, jov::PinSide::Left, 0.5f, 0.5f},
        // Both on one side: the pin set last lies lower.
        {u"Справа", u"Справа", jov::PinSide::Right, jov::PinSide::Right, 1.0f / 3, 2.0f / 3},
        {u"Слева", u"Слева", jov::PinSide::Left, jov::PinSide::Left, 1.0f / 3, 2.0f / 3},
        // Texts are compared exactly: another case moves nothing.
        {u"справа", u"Справа", jov::PinSide::Left, jov::PinSide::Right, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // Each case takes a new hub, so no placement carries over from the case before.
        rig::Instance& hub = Make("JOV.Hub.1");
        // The input is set before the output, which is why the input is the upper pin in the cases
        // that share a side.
        hub.Set(u"Input", QString::fromUtf16(c.input));
        hub.Set(u"Output", QString::fromUtf16(c.output));
        const auto input = QString::fromUtf16(c.input);
        ASSERT_GE(hub.Pins().size(), 2u);
        EXPECT_EQ(hub.Pins()[0].side, c.inSide) << input.toStdString();
        EXPECT_EQ(hub.Pins()[0].x, c.inSide == jov::PinSide::Left ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(hub.Pins()[0].y, c.inY) << input.toStdString();
        EXPECT_EQ(hub.Pins()[1].side, c.outSide);
        EXPECT_FLOAT_EQ(hub.Pins()[1].y, c.outY) << input.toStdString();
        EXPECT_FALSE(hub.EventsOf(jov::event::kComponentGeometry).empty());
        // The text is kept as given even when it moves nothing: "справа" reads back unchanged
        // while the pin stays on the left.
        EXPECT_EQ(hub.Get(u"Input")->ToText(), input);
    }
}

TEST_F(RelayTest, HubSwapsStackedPinsAndKeepsItsSides) {
    rig::Instance& hub = Make("JOV.Hub.1");
    hub.Set(u"Input", u"Справа"_qs);   // both right, the input lower
    hub.Set(u"Output", u"Справа"_qs);  // set again: the output lower
    EXPECT_FLOAT_EQ(hub.Pins()[1].y, 2.0f / 3);
    // Setting the same text again still counts as the latest placement: the input goes from 1/3 to
    // 2/3 and the output from 2/3 to 1/3. A setter that returned early on an unchanged text would
    // break this.
    hub.Set(u"Input", u"Справа"_qs);
    EXPECT_FLOAT_EQ(hub.Pins()[0].y, 2.0f / 3);
    EXPECT_FLOAT_EQ(hub.Pins()[1].y, 1.0f / 3);

    // Texts and sides must survive the project; which pin lies lower after opening is not checked.
    rig::Instance& opened = rig_.SaveAndOpen(hub);
    EXPECT_EQ(opened.Get(u"Input")->ToText(), u"Справа"_qs);
    EXPECT_EQ(opened.Get(u"Output")->ToText(), u"Справа"_qs);
    EXPECT_EQ(opened.Pins()[0].side, jov::PinSide::Right);
    EXPECT_EQ(opened.Pins()[1].side, jov::PinSide::Right);
}

}  // namespace
}  // namespace network_test
