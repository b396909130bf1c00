// Pins, their publication, link ends and script names.
#include "tests/base/probe.h"

namespace probe {
namespace {

using Links = Scene;
using jov::dispid::kUniqueIdent;
using jov::event::kContactPinInformation;
using jov::event::kRefreshStandardSize;
using jov::message::kPublishPins;
using jov::message::kUnlinkPeer;
using tv::Variant;

// A scheme component publishes its pins only once it has an identifier, which is the first
// argument of each event. An operator instance publishes none even with one.
TEST_F(Links, PublishesEveryPinWithTheManagerPinLast) {
    Probe& c = Scheme();
    Send(c, kPublishPins);
    EXPECT_TRUE(host.Of(kContactPinInformation).empty());  // no identifier yet

    c.PutProperty(kUniqueIdent, Variant(9));
    Send(c, kPublishPins, 0, 1);
    const auto pins = host.Of(kContactPinInformation);
    ASSERT_EQ(pins.size(), 7u);
    EXPECT_EQ(pins[0].args[0], Variant(9));
    EXPECT_EQ(pins[0].args[2], Variant(QStringLiteral("Вход")));
    EXPECT_EQ(pins[0].args[9], Variant(tv::VBool(true)));
    EXPECT_EQ(pins[0].args[10], Variant(tv::VBool(false)));
    // All eleven arguments of the manager pin are compared, so a change in their order or types
    // shows here.
    const std::vector<Variant> manager = {9,
                                          kManager,
                                          QString(),
                                          QStringLiteral("Контакт связи с менеджером свойств"),
                                          0.5f,
                                          1.0f,
                                          static_cast<std::int32_t>(jov::PinSide::Bottom),
                                          static_cast<std::int32_t>(jov::PinType::IN_MANAGE),
                                          jov::kind::kManager,
                                          tv::VBool(false),
                                          tv::VBool(false)};
    EXPECT_EQ(pins.back().args, manager);
    // The size request must be the very last event. Sent earlier, it would reach the host before
    // all pins were known.
    EXPECT_EQ(host.events.back().id, kRefreshStandardSize);  // the standard size follows the pins

    host.events.clear();
    Probe& op = Operator();
    op.PutProperty(kUniqueIdent, Variant(10));
    Send(op, kPublishPins);
    EXPECT_TRUE(host.Of(kContactPinInformation).empty());
}

// Each link adds an entry at both ends, and a repeated link is kept as a second entry. A pin
// counts as connected while at least one entry still uses it.
TEST_F(Links, LinkEndsAndTheConnectedFlag) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    Link(a, kOut, b, kIn);
    Link(a, kOut, b, kIn);
    Link(a, kOut, c, kIn);
    ASSERT_EQ(a.Links().size(), 3u);
    EXPECT_EQ(a.Links()[0].peerPin, kIn);
    // With the pins as first built, a pin's index in the list is its number minus one.
    EXPECT_TRUE(a.Pins()[kOut - 1].connected);
    EXPECT_FALSE(a.Pins()[kIn - 1].connected);

    // The message carries the peer's window and this component's own pin. Both must match an
    // entry, so kIn fails here although it is the peer's pin.
    Send(a, kUnlinkPeer, b.Handle(), kIn);  // the wrong pin removes nothing
    Send(a, kUnlinkPeer, b.Handle(), 99);
    EXPECT_EQ(a.Links().size(), 3u);
    // One message clears every entry for that window and pin, so the three links drop to one.
    Send(a, kUnlinkPeer, b.Handle(), kOut);  // both ends to b
    ASSERT_EQ(a.Links().size(), 1u);
    EXPECT_EQ(a.Links()[0].peerWindow, c.Handle());
    EXPECT_TRUE(a.Pins()[kOut - 1].connected);  // c is still there
    Send(a, kUnlinkPeer, c.Handle(), kOut);
    EXPECT_FALSE(a.Pins()[kOut - 1].connected);
}

TEST_F(Links, RebuiltPinsAreFoundByNumber) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    // After the rebuild kOut sits at index 0 and kIn at index 1. Code that took number minus one
    // as the index would mark the wrong pin, so it has to search by number.
    a.RemoveAllPins();
    a.AddPin(jov::Output(kOut, PinType::OUT_SIGNAL, "Выход", ""));
    a.AddPin(jov::Input(kIn, PinType::IN_SIGNAL, "Вход", ""));
    Link(b, kOut, a, kIn);
    EXPECT_TRUE(a.Pins()[1].connected);
    Send(a, kUnlinkPeer, b.Handle(), kIn);
    EXPECT_FALSE(a.Pins()[1].connected);
    EXPECT_FALSE(a.Pins()[0].connected);
}

TEST_F(Links, MarksLinksToAnotherPage) {
    Probe& a = Scheme();
    Probe& near = Scheme();
    // The far component's view belongs to the second frame, while the other two share one view.
    // Both ends of the crossing link get the mark.
    Probe& far = Scheme(&otherDesign);
    Link(a, kOut, near, kIn);
    EXPECT_FALSE(a.Pins()[kOut - 1].linkedToAnotherPage);
    Link(a, kFlag, far, kIn);
    EXPECT_TRUE(a.Pins()[kFlag - 1].linkedToAnotherPage);
    EXPECT_TRUE(far.Pins()[kIn - 1].linkedToAnotherPage);
}

TEST_F(Links, AnEndWithoutAnInterfaceIsKeptAndSkipped) {
    Probe& a = Scheme();
    // No window has this handle, so the host leaves its answer untouched and the link's interface
    // stays null. The entry is kept all the same.
    a.connectionInfo(static_cast<std::int32_t>(a.Handle()), kOut, 0x7FFFFFF0, kIn);
    ASSERT_EQ(a.Links().size(), 1u);
    EXPECT_EQ(a.Links()[0].peerDispatch.object, nullptr);
    EXPECT_TRUE(a.ScriptObjects().empty());
    // Nothing is expected of the call beyond returning: sending has to step over the null
    // interface.
    a.SendValue(kOut, {}, 1, jov::kind::kInteger);
}

TEST_F(Links, ContactCaption) {
    Probe& c = Scheme();
    EXPECT_EQ(c.ContactCaption(kIn), QStringLiteral("Вход\tВходное значение"));
    // A known pin gives its name, a tab and its description; an unknown number gives the
    // placeholder.
    EXPECT_EQ(c.ContactCaption(99), QStringLiteral("-.-"));
}

TEST_F(Links, ScriptNames) {
    Probe& c = Scheme();
    // Outside script mode the caption is not converted and a fixed text comes back.
    EXPECT_EQ(c.CaptionToScriptName(QStringLiteral("Сумма 1")), QStringLiteral("b_isScript not Supported"));
    c.SetScriptMode(true);
    // The cases fix the rules: letters become lower case, inner spaces turn into underscores,
    // hyphens stay, a leading space and the hard and soft signs vanish, and a leading digit gets
    // an m, as in m2_kanala.
    const std::pair<const char*, const char*> cases[] = {
        {"Сумма 1", "summa_1"},           {"2 канала", "m2_kanala"},
        {"Ёмкость-Ж", "emkost-zh"},       {" пуск", "pusk"},
        {"Щука Цифра", "shuka_tsifra"},   {"Съёмный объём", "semnii_obem"},
        {"Юла Яма Эхо", "yula_yama_eho"}, {"Mixed Чаша 7", "mixed_chasha_7"},
    };
    for (const auto& [caption, name] : cases)
        EXPECT_EQ(c.CaptionToScriptName(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;
}

TEST_F(Links, ScriptObjectsFollowTheLinks) {
    Probe& a = Scheme();
    a.SetScriptMode(true);
    Probe& b = Scheme();
    // The caption is set before linking, because the host answers an interface request with the
    // caption of that moment.
    b.SetCaption(QStringLiteral("Сумма 1"));
    Probe& far = Scheme(&otherDesign);
    far.SetCaption(QStringLiteral("Пуск"));
    Link(a, kOut, b, kIn);
    Link(a, kFlag, far, kIn);
    ASSERT_EQ(a.ScriptObjects().size(), 2u);
    EXPECT_EQ(a.ScriptObjects()[0].name, QStringLiteral("summa_1_D"));
    EXPECT_EQ(a.ScriptObjects()[0].window, b.Handle());
    EXPECT_EQ(a.ScriptObjects()[1].name, QStringLiteral("pusk_L"));
    EXPECT_EQ(b.ScriptObjects().size(), 1u);  // registered under an empty name outside script mode
    EXPECT_EQ(b.ScriptObjects()[0].name, QString());

    // A null object is refused with an empty string. A valid one is added and its name comes back
    // with a space on each side.
    EXPECT_EQ(a.AddScriptObject(QStringLiteral("x"), {}), QString());
    EXPECT_EQ(a.AddScriptObject(QStringLiteral("x"), b.Self()), QStringLiteral(" x "));
    Send(a, kUnlinkPeer, b.Handle(), kOut);
    // Of the three entries only the one made by the link goes. The entry x stays, though it refers
    // to the same component.
    ASSERT_EQ(a.ScriptObjects().size(), 2u);
    EXPECT_EQ(a.ScriptObjects()[0].name, QStringLiteral("pusk_L"));
}

}  // namespace
}  // namespace probe
