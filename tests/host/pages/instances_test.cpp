// Component instances made by the model in the page views: real components from the build's libraries and the
// hosting probes, their identity, geometry and twins, their pins in the contact slots, links wired on every pairing
// and a value that travels from two constants through a sum into the watch pane's slot.
#include "tests/host/pages/page_fixture.h"

#include "base/contract.h"
#include "host/project/pin_types.h"
#include "platform/window/post.h"

#include <bit>

namespace tv {
namespace {

namespace dispid = jov::dispid;
namespace message = jov::message;

using InstanceTest = PageTest;

TEST_F(InstanceTest, RealComponentsAreCreatedAsTheirLibrariesSay) {
    for (const char* progId : {"JOV.Const.1", "JOV.Sum.1"}) {
        const InstanceFlags flags = FlagsOf(progId);
        EXPECT_TRUE(flags.scheme) << progId;
        const Dropped d = Drop(progId);
        ASSERT_GE(d.scheme, 0) << progId;
        EXPECT_EQ(d.op >= 0, flags.operatorView) << progId;
        const CompRecord& r = model.Component(d.scheme);
        EXPECT_EQ(r.progId, progId);
        EXPECT_FALSE(r.isOperatorView);
        EXPECT_EQ(ControlOf(d.scheme).ControlId(), CCommon::kFirstControlId + d.scheme);
        EXPECT_EQ(ControlOf(d.scheme).Parent(), &*design);
        EXPECT_FALSE(ControlOf(d.scheme).IsWindowEnabled());  // the views enable their instances when running
        EXPECT_FALSE(ControlOf(d.scheme).IsWindowVisible());
        // The identifier is the window handle, written into the control too.
        EXPECT_EQ(r.Identifier(), static_cast<int>(ControlOf(d.scheme).Handle()));
        EXPECT_EQ(Get(d.scheme, u"uniqueIdent").ToInt32(), r.Identifier());
        EXPECT_EQ(r.caption, Get(d.scheme, u"Caption").ToText());
        EXPECT_FALSE(r.caption.isEmpty());
    }
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(design->OwnWindows().size(), 2u);
}

TEST_F(InstanceTest, ASumPublishesItsPinsIntoTheContactSlots) {
    const int sum = Drop("JOV.Sum.1", 10, 20).scheme;
    const CompRecord& r = model.Component(sum);
    // Placed at (10, 20) without scrolling: scheme coordinates grow upwards; two inputs make the least height.
    EXPECT_EQ(r.blockRect, (Rect{10, -20, 72, 32}));
    EXPECT_EQ(r.instanceRect, r.blockRect);
    const ContactSlot* in1 = r.Contact(1);
    const ContactSlot* out = r.Contact(3);
    const ContactSlot* manager = r.Contact(4);
    ASSERT_TRUE(in1 && out && manager);
    EXPECT_TRUE(in1->present);
    EXPECT_TRUE(Is(in1->side, jov::PinSide::Left));
    EXPECT_TRUE(Is(in1->pinType, jov::PinType::IN_SIGNAL));
    EXPECT_EQ(in1->valueKind, jov::kind::kFloat);
    EXPECT_TRUE(Is(out->side, jov::PinSide::Right));
    EXPECT_TRUE(Is(out->pinType, jov::PinType::OUT_SIGNAL));
    EXPECT_EQ(out->linkColor, ContactLookOf(out->pinType).linkColor);
    EXPECT_TRUE(Is(manager->side, jov::PinSide::Bottom));
    EXPECT_TRUE(Is(manager->pinType, jov::PinType::IN_MANAGE));
    EXPECT_EQ(manager->valueKind, jov::kind::kManager);
    EXPECT_EQ(r.Contact(5), nullptr);
}

TEST_F(InstanceTest, ScrollingMovesTheDropPoint) {
    design->SetScrollPosition(100, 40);
    const int sum = Drop("JOV.Sum.1", 10, 20).scheme;
    EXPECT_EQ(model.Component(sum).blockRect.left, 110);
    EXPECT_EQ(model.Component(sum).blockRect.top, -60);
}

TEST_F(InstanceTest, TwoConstantsFeedASumWhoseReportArrivesInTheSlot) {
    const int a = Drop("JOV.Const.1", 0, 0).scheme;
    const int b = Drop("JOV.Const.1", 0, 100).scheme;
    const int sum = Drop("JOV.Sum.1", 200, 50).scheme;
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(sum, 0);
    Set(a, u"Value", 2.0f);
    Set(b, u"Value", 3.5f);
    model.ConnectInstances(a, 1, sum, 1);
    model.ConnectInstances(b, 1, sum, 2);

    // The watch pane debugs the sum: its instance reports what it receives and sends.
    model.Component(sum).isDebug = true;
    ControlOf(sum).SendMessage(message::kReportMode, 1, 1);

    model.StartRun();
    DeliverPostedMessages();
    EXPECT_TRUE(model.running);
    const ContactSlot* result = model.Component(sum).Contact(3);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->valueKind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(result->lastFloat, 5.5f);
    EXPECT_FLOAT_EQ(model.Component(sum).Contact(1)->lastFloat, 2.0f);
    EXPECT_EQ(FormatContactValue(*result), "5.500000");
    EXPECT_TRUE(ControlOf(sum).IsWindowEnabled());

    // While it runs, a new value goes straight through.
    Set(b, u"Value", 10.0f);
    EXPECT_FLOAT_EQ(model.Component(sum).Contact(3)->lastFloat, 12.0f);

    model.StopRun();
    EXPECT_FALSE(model.running);
    EXPECT_FALSE(ControlOf(sum).IsWindowEnabled());
}

TEST_F(InstanceTest, LinksAreWiredOnEveryPairingOfTheInstances) {
    const Dropped from = Drop(hostprobe::kTwin, 0, 0);
    const Dropped to = Drop(hostprobe::kTwin, 300, 0);
    ASSERT_GE(from.op, 0);
    ASSERT_GE(to.op, 0);
    model.ConnectInstances(from.scheme, hostprobe::Probe::kOut, to.scheme, hostprobe::Probe::kIn);
    const auto ends = [&](int index) { return As<hostprobe::Probe>(index).Links().size(); };
    // Each instance of each end holds one link end for each instance of the other end.
    for (int index : {from.scheme, from.op, to.scheme, to.op})
        EXPECT_EQ(ends(index), 2u) << index;
    for (const jov::LinkRecord& end : As<hostprobe::Probe>(to.op).Links()) {
        EXPECT_EQ(end.ownPin, hostprobe::Probe::kIn);
        EXPECT_EQ(end.peerPin, hostprobe::Probe::kOut);
        EXPECT_TRUE(end.peerDispatch);  // the host answered GetJovIDispatch
    }

    // A component without a twin gets the pairings that exist.
    const int single = Create(hostprobe::kProbe, true, 600, 0);
    model.ConnectInstances(from.op, hostprobe::Probe::kOut, single, hostprobe::Probe::kIn);
    EXPECT_EQ(ends(single), 2u);
    EXPECT_EQ(ends(from.op), 3u);
}

TEST_F(InstanceTest, AComponentWithAnOperatorAppearanceGetsTwinInstances) {
    run->SetBackColor(0x123456);
    const Dropped d = Drop(hostprobe::kTwin, 40, 30);
    ASSERT_GE(d.op, 0);
    ASSERT_GE(d.scheme, 0);
    const CompRecord& op = model.Component(d.op);
    const CompRecord& scheme = model.Component(d.scheme);
    EXPECT_EQ(op.Guid(), scheme.Guid());
    EXPECT_EQ(model.FindTwin(d.scheme), d.op);
    EXPECT_EQ(model.FindTwin(d.op), d.scheme);
    EXPECT_EQ(scheme.twinWindow, ControlOf(d.op).Handle());
    EXPECT_EQ(Get(d.scheme, u"SecondIdent").ToInt32(), static_cast<int>(ControlOf(d.op).Handle()));
    EXPECT_EQ(Get(d.op, u"SecondIdent").ToInt32(), static_cast<int>(ControlOf(d.scheme).Handle()));

    // The run view made an operator instance of it, with the page colour, in its place.
    EXPECT_TRUE(op.isOperatorView);
    EXPECT_TRUE(As<hostprobe::Probe>(d.op).IsOperatorInstance());
    EXPECT_FALSE(As<hostprobe::Probe>(d.scheme).IsOperatorInstance());
    EXPECT_EQ(op.color, 0x123456u);
    EXPECT_EQ(As<hostprobe::Probe>(d.op).BaseBackColor(), 0x123456u);
    EXPECT_EQ(ControlOf(d.op).WindowRect().left, 40);
    EXPECT_EQ(Get(d.op, u"LeftX").ToInt32(), 40);
    EXPECT_EQ(op.instanceRect.left, 40);
    EXPECT_FALSE(op.labelVisible);
    EXPECT_TRUE(scheme.labelVisible);
    // Only the scheme instance publishes pins.
    EXPECT_EQ(op.Contact(1), nullptr);
    EXPECT_NE(scheme.Contact(1), nullptr);
    EXPECT_EQ(run->OwnWindows(), std::vector<WindowHandle>{ControlOf(d.op).Handle()});
    EXPECT_EQ(design->OwnWindows(), std::vector<WindowHandle>{ControlOf(d.scheme).Handle()});
}

TEST_F(InstanceTest, LoadingCreatesWithTheStoredGuid) {
    const QUuid guid = QUuid::createUuid();
    const QUuid classId = *classes::ClassIdFromProgId(QString::fromUtf8(hostprobe::kTwin));
    const int op = model.CreateComponentWithGuid(&*run, true, hostprobe::kTwin, guid, classId);
    const int scheme = model.CreateComponentWithGuid(&*design, false, hostprobe::kTwin, guid, classId);
    EXPECT_EQ(model.Component(op).Guid(), guid);
    EXPECT_EQ(model.FindTwin(scheme), op);
    EXPECT_TRUE(model.Component(op).isOperatorView);
    EXPECT_FALSE(ControlOf(scheme).IsWindowEnabled());
    // The view's list takes only operator instances here.
    EXPECT_EQ(run->OwnWindows().size(), 1u);
    EXPECT_TRUE(design->OwnWindows().empty());
    // No identifier, no pins until the loader finishes the instance.
    EXPECT_EQ(model.Component(scheme).Identifier(), 0);

    // A class that cannot be made leaves a record with its window object and no window, in no view.
    const int missing =
        model.CreateComponentWithGuid(&*design, false, "JOV.Missing.1", QUuid::createUuid(), QUuid::createUuid());
    EXPECT_TRUE(model.Component(missing).HasWindowObject());
    EXPECT_FALSE(model.HasWindow(missing));
    EXPECT_EQ(model.Component(missing).page, -1);
}

TEST_F(InstanceTest, NothingIsCreatedWithoutAViewOrAClass) {
    model.creatingClassId = QUuid::createUuid();
    EXPECT_EQ(model.CreateComponent(false, &*design, 0, 0, true, 0, 0), -1);
    model.creatingClassId = *classes::ClassIdFromProgId(u"JOV.Sum.1");
    EXPECT_EQ(model.CreateComponent(false, nullptr, 0, 0, true, 0, 0), -1);
    design->DestroyWindow();
    EXPECT_EQ(model.CreateComponent(false, &*design, 0, 0, true, 0, 0), -1);
    EXPECT_EQ(model.ComponentCount(), 0);
}

TEST_F(InstanceTest, RefreshingRepublishesOnlyInTheInstancesView) {
    const int probe = Create(hostprobe::kProbe, true);
    hostprobe::Journal().clear();
    model.RefreshComponent(probe, &*run, std::nullopt);
    EXPECT_TRUE(hostprobe::JournalOf("publish").empty());
    Set(probe, u"Caption", QStringLiteral("Новое"));
    model.RefreshComponent(probe, &*design, std::nullopt);
    EXPECT_EQ(hostprobe::JournalOf("publish").size(), 1u);
    EXPECT_EQ(model.Component(probe).caption, "Новое");
}

TEST_F(InstanceTest, ClosingAViewClosesItsInstances) {
    const int client = Create(hostprobe::kServerClient, true);
    ASSERT_EQ(model.serverClients.size(), 1u);
    EXPECT_EQ(model.serverClients[0], ControlOf(client).Handle());
    design->CloseInstances();
    // The closing instance took itself off the server's list through the view.
    EXPECT_TRUE(model.serverClients.empty());
    EXPECT_FALSE(model.HasWindow(client));
    EXPECT_TRUE(model.Component(client).HasWindowObject());
}

TEST_F(InstanceTest, PollingCallsTheComponentsPollMethod) {
    const int probe = Create(hostprobe::kProbe, true);
    model.PollComponent(ControlOf(probe).Handle());
    model.PollComponent(ControlOf(probe).Handle());
    model.PollComponent(0);
    EXPECT_EQ(As<hostprobe::Probe>(probe).polls, 2);
    // A component without the method fails harmlessly.
    const int sum = Create("JOV.Sum.1", true);
    model.PollComponent(ControlOf(sum).Handle());
}

}  // namespace
}  // namespace tv
