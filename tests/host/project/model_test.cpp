// The project model without views: pin-type table, look-ups, contact slots, block layout and selection.
#include "host/project/common.h"

#include "host/project/frame_messages.h"
#include "platform/window/post.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using jov::PinSide;
using jov::PinType;

// The table gives the structure types no name; 15, 16 and those past them have none in the contract either.
TEST(PinTypes, NamesColoursAndMarksOfAFewTypes) {
    EXPECT_EQ(GetPinTypeName(Number(PinType::OUT_SIGNAL)), "OUT_SIGNAL");
    EXPECT_EQ(GetPinTypeName(Number(PinType::IN_MANAGE)), "IN_MANAGE");
    EXPECT_EQ(GetPinTypeName(Number(PinType::IN_DOUBLE)), "IN_DOUBLE");
    for (int type : {0, 15, 16, Number(PinType::OUT_STRUCTURE), Number(PinType::IN_STRUCTURE), 29, -1})
        EXPECT_EQ(GetPinTypeName(type), "FORBIDDEN") << type;

    EXPECT_EQ(GetLinkColor(Number(PinType::IN_BOOL)), 0x000080u);
    // OUT_POWER has one fill here and another from ContactLookOf, 0x959500 against 0xC8C800, so
    // neither look-up can stand in for the other.
    EXPECT_EQ(GetContactFillColor(Number(PinType::OUT_POWER)), 0x959500u);
    EXPECT_EQ(ContactLookOf(Number(PinType::OUT_POWER)).fillColor, 0xC8C800u);
    EXPECT_EQ(ContactLookOf(Number(PinType::OUT_CONTROLS)).linkColor, 0x48B4AFu);
    EXPECT_STREQ(ContactLookOf(Number(PinType::IN_ALL)).mark, "...");
    EXPECT_STREQ(ContactLookOf(Number(PinType::IN_PARRAY)).mark, "A");
    EXPECT_EQ(ContactLookOf(Number(PinType::IN_PARRAY)).fillColor, 0xFFDFDFu);
    EXPECT_EQ(GetLinkColor(Number(PinType::OUT_STRUCTURE)), 0x781478u);
    EXPECT_EQ(ContactLookOf(Number(PinType::IN_STRUCTURE)).linkColor, 0u);
    EXPECT_EQ(GetLinkColor(99), 0xFF8000u);
    EXPECT_EQ(GetContactFillColor(99), 0xFFFFFFu);
}

TEST(PinTypes, LinkColourFromBothEnds) {
    const int outAll = Number(PinType::OUT_ALL), inAll = Number(PinType::IN_ALL);
    EXPECT_EQ(LinkLookOf(outAll, Number(PinType::IN_STRING)).color, 0x000000u);  // ALL takes the other end's colour
    EXPECT_EQ(LinkLookOf(Number(PinType::OUT_STRING), inAll).color, 0x000000u);
    EXPECT_EQ(LinkLookOf(outAll, inAll).color, 0x00DC00u);
    for (auto [first, second] : {std::pair{Number(PinType::OUT_SIGNAL), Number(PinType::IN_MANAGE)},
                                 std::pair{Number(PinType::OUT_MANAGE), Number(PinType::IN_STRING)}}) {
        const LinkLook look = LinkLookOf(first, second);
        EXPECT_EQ(look.color, 0x098AFFu);
        EXPECT_TRUE(look.vertical);
    }
}

TEST(ContactSlots, ValueTextsByPinTypeAndKind) {
    ContactSlot slot;
    // For an ALL pin the kind of the last value chooses the text: an integer here prints as FALSE
    // because lastInteger is still zero, a float prints with six decimals, and a float array gets
    // dashes.
    slot.pinType = Number(PinType::IN_ALL);
    slot.valueKind = jov::kind::kInteger;
    EXPECT_EQ(FormatContactValue(slot), "FALSE");
    slot.valueKind = jov::kind::kFloat;
    slot.lastFloat = 2.5f;
    EXPECT_EQ(FormatContactValue(slot), "2.500000");
    slot.valueKind = jov::kind::kFloatArray;
    EXPECT_EQ(FormatContactValue(slot), "---");
    // The pin type goes before the kind: valueKind still says float array, yet a BOOL pin prints
    // lastInteger as TRUE.
    slot.pinType = Number(PinType::OUT_BOOL);
    slot.lastInteger = 1;
    EXPECT_EQ(FormatContactValue(slot), "TRUE");
    slot.pinType = Number(PinType::OUT_CONTROLS);
    EXPECT_EQ(FormatContactValue(slot), "---");
}

// A model whose records have real windows, so liveness tests answer as they will with controls.
class ModelTest : public ::testing::Test {
protected:
    // Adds a record to the model and gives it a real window, which the fixture owns. Records and
    // windows grow together, so windows[index] belongs to record index only while a test adds its
    // components through this method alone.
    int AddLive(const QUuid& guid, const QString& progId) {
        auto window = std::make_unique<Window>();
        window->CreateWindowAs(nullptr, 1, {}, false);
        CompRecord record(guid);
        record.progId = progId;
        const int index = model.AddComponent(record);
        model.SetInstance(index, {true, window->Handle(), nullptr});
        windows.push_back(std::move(window));
        return index;
    }

    CCommon model;
    std::vector<std::unique_ptr<Window>> windows;
};

TEST_F(ModelTest, FindTwinTakesTheLastOtherLiveRecordOfTheSameGuidAndProgId) {
    const QUuid guid = QUuid::createUuid();
    const int a = AddLive(guid, "JOV.Sum.1");
    const int b = AddLive(guid, "JOV.Sum.1");
    const int c = AddLive(guid, "JOV.Sum.1");
    AddLive(guid, "JOV.Other.1");
    AddLive(QUuid::createUuid(), "JOV.Sum.1");
    // Records a, b and c have the indices 0, 1 and 2. The twin of a is 2 rather than 1 because the
    // last match wins; for c the record itself is left out, so the answer is 1.
    EXPECT_EQ(model.FindTwin(a), c);
    EXPECT_EQ(model.FindTwin(c), b);
    windows[c]->DestroyWindow();
    // A record whose own window is gone has no twin, even though a and b still match it. It also
    // drops out as a candidate, so a falls back to b.
    EXPECT_EQ(model.FindTwin(c), -1);
    EXPECT_EQ(model.FindTwin(a), b);
    model.SetGuid(b, QUuid::createUuid());
    EXPECT_EQ(model.FindTwin(a), -1);
}

TEST_F(ModelTest, FindByIdentifierAndWindow) {
    const int a = AddLive(QUuid::createUuid(), "JOV.Sum.1");
    const int b = AddLive(QUuid::createUuid(), "JOV.Sum.1");
    model.SetIdentifier(a, 77);
    model.SetIdentifier(b, 77);
    // Identifiers may repeat. Here the first live record wins, the opposite of FindTwin, and
    // destroying its window passes the identifier on to the next one.
    EXPECT_EQ(model.FindComponentByIdent(77), a);
    windows[a]->DestroyWindow();
    EXPECT_EQ(model.FindComponentByIdent(77), b);
    // The two look-ups report a miss differently: 0xFFFF by identifier, -1 by window. A caller
    // that tests for the wrong one would take a miss for an index.
    EXPECT_EQ(model.FindComponentByIdent(78), 0xFFFF);
    EXPECT_EQ(model.FindComponentByWindow(windows[b]->Handle()), b);
    // The window stays alive here, so the miss comes from the cleared record and not from a dead
    // handle.
    model.ClearRecord(b);
    EXPECT_EQ(model.FindComponentByWindow(windows[b]->Handle()), -1);
    EXPECT_EQ(model.ComponentCount(), 2);  // deleting keeps the record and every index
}

// Sides and pin types as a component publishes them.
constexpr int kLeft = Number(PinSide::Left), kRight = Number(PinSide::Right);
constexpr int kSignalOut = Number(PinType::OUT_SIGNAL), kSignalIn = Number(PinType::IN_SIGNAL);

TEST_F(ModelTest, PinsOutsideOneToAHundredAreIgnored) {
    const int a = AddLive(QUuid::createUuid(), "JOV.Sum.1");
    for (int pin : {0, -1, 101, 1000000}) {
        EXPECT_FALSE(model.SetContact(a, pin, "x", "", 0, 0.5f, kLeft, kSignalIn, jov::kind::kFloat, false)) << pin;
        // Contact returns null for a refused number, so its callers have to check the pointer.
        EXPECT_EQ(model.Component(a).Contact(pin), nullptr);
    }
    EXPECT_TRUE(model.SetContact(a, 100, "last", "", 1, 0.5f, kRight, kSignalOut, jov::kind::kFloat, false));
    EXPECT_EQ(model.Component(a).Contact(100)->shortName, "last");
    EXPECT_FALSE(model.SetContact(-3, 1, "x", "", 0, 0.5f, kLeft, kSignalIn, jov::kind::kFloat, false));
}

TEST_F(ModelTest, BlockHeightFollowsThePins) {
    const int a = AddLive(QUuid::createUuid(), "JOV.Sum.1");
    model.Component(a).instanceRect = {10, -20, 72, 30};
    model.SetContact(a, 1, "in", "", 0, 0.5f, kLeft, kSignalIn, jov::kind::kFloat, false);
    // SetContact lays the block out at once, without a separate call. The left, top and right
    // edges stay those of instanceRect; only the bottom moves, from 30 to 32, which makes the
    // height 52.
    EXPECT_EQ(model.Component(a).blockRect, (Rect{10, -20, 72, 32}));
    // Pins 2 and 3 go left and 4 to 8 go right, all with the type OUT_SIGNAL, so the three inputs
    // counted below are the pins on the left side, not those of an input type.
    for (int pin = 2; pin <= 8; ++pin)
        model.SetContact(a, pin, "p", "", 1, 0.5f, pin <= 3 ? kLeft : kRight, kSignalOut, jov::kind::kFloat, false);
    EXPECT_EQ(model.Component(a).blockRect.Height(), 100);  // 3 inputs, 5 outputs
    const ContactSlot* slot = model.Component(a).Contact(1);
    EXPECT_EQ(slot->fillColor, 0xA6FFA6u);
    EXPECT_FLOAT_EQ(slot->y, 0.5f);
}

TEST_F(ModelTest, ClearSelectionClearsEveryFlagAndTellsTheFrame) {
    struct Frame : Window {
        WParam last = 0;
        int count = 0;
        LResult WindowProc(Message m, WParam w, LParam l) override {
            if (m == frame::kShowProperties) last = w, ++count;
            return Window::WindowProc(m, w, l);
        }
    } frame;
    frame.CreateWindowAs(nullptr, 1, {}, false);
    model.mainFrameWindow = frame.Handle();
    const int a = AddLive(QUuid::createUuid(), "JOV.A.1");
    model.Component(a).selected = true;
    model.selectedComponents = {a};
    const int l = model.AddLink({});
    model.Link(l).selected = true;
    model.selectedLinks = {l};
    model.ClearSelection();
    // The frame is told by a posted message, so nothing reaches its WindowProc until the queue is
    // delivered; without this call count would still be 0.
    DeliverPostedMessages();
    EXPECT_FALSE(model.Component(a).selected);
    EXPECT_FALSE(model.Link(l).selected);
    EXPECT_TRUE(model.selectedComponents.empty() && model.selectedLinks.empty());
    EXPECT_EQ(frame.count, 1);
    EXPECT_EQ(frame.last, static_cast<WParam>(-1));
}

TEST_F(ModelTest, AMoveFindsASelectedComponentWithinTenPixels) {
    const int a = AddLive(QUuid::createUuid(), "JOV.A.1");
    const int b = AddLive(QUuid::createUuid(), "JOV.B.1");
    model.Component(a).blockRect = {0, 0, 50, 50};
    model.Component(b).blockRect = {100, 100, 150, 150};
    model.selectedComponents = {a, b};
    // The point is 5 pixels left of b's block and 45 right of a's, so only b lies within ten. The
    // offset is the pointer minus the left edge, 95 - 100 = -5, negative because the pointer is
    // outside the block.
    model.BeginMoveSelection(95, 120, 0, 0, false);
    EXPECT_TRUE(model.underMouse);
    EXPECT_EQ(model.selectedUnderMouse, 1);
    EXPECT_EQ(model.Component(b).leftOffset, -5);
    model.BeginMoveSelection(300, 300, 0, 0, false);
    EXPECT_EQ(model.selectedUnderMouse, CCommon::kNoSelectedUnderMouse);
}

TEST(Pages, NewPageNamesPadTheNumber) {
    // The number is padded with a space to two characters, so 3 has two spaces before it and 12
    // has one.
    EXPECT_EQ(NewPageName(3), "Страница  3");
    EXPECT_EQ(NewPageName(12), "Страница 12");
}

}  // namespace
}  // namespace tv
