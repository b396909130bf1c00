// The page views' answers to component events: array buffers, server clients and channel lists, value reports,
// peer interfaces, GUIDs and component information, requests handed to other parts, the run view's own events,
// locating a component and the hand-over of the selection between the two views.
#include "tests/host/pages/page_fixture.h"

#include "base/contract.h"
#include "host/project/text_forms.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <algorithm>

namespace tv {
namespace {

namespace event = jov::event;
using hostprobe::Probe;

// Records what the views hand on.
struct RecordingHooks final : PageHooks {
    struct Call {
        std::string hook;
        const CBasic* view = nullptr;
        DispId id = 0;
        std::vector<Variant> args;
    };
    std::vector<Call> calls;
    std::vector<std::vector<QString>> opcItems;
    std::vector<int> reported, geometry, centred;
    std::vector<bool> blinks;
    int propertiesCleared = 0;
    std::vector<const CBasic*> transfers;

    void Keep(std::string hook, CBasic& view, DispId id, std::span<Variant> args) {
        Call c{std::move(hook), &view, id, {}};
        for (const Variant& a : args)
            c.args.push_back(a.Deref());
        calls.push_back(std::move(c));
    }
    std::vector<Call> Of(const std::string& hook) const {
        std::vector<Call> found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                     [&](const Call& c) { return c.hook == hook; });
        return found;
    }
    void OnPageRequest(CBasic& v, Control&, DispId id, std::span<Variant> a) override { Keep("page", v, id, a); }
    void OnLinkRequest(CBasic& v, Control&, DispId id, std::span<Variant> a) override { Keep("link", v, id, a); }
    void OnUnitService(CBasic& v, Control&, DispId id, std::span<Variant> a) override { Keep("unit", v, id, a); }
    void OnPropertyManager(CBasic& v, Control&, DispId id, std::span<Variant> a) override { Keep("manager", v, id, a); }
    void RegisterOpcItem(const Variant&, std::uint8_t, const QString& server, const QString& item,
                         const QString& host) override {
        opcItems.push_back({server, item, host});
    }
    void OnValueReported(int index) override { reported.push_back(index); }
    void OnBlockGeometry(int index) override { geometry.push_back(index); }
    void CentreOnComponent(CBasic&, int index) override { centred.push_back(index); }
    void FillBlink(CBasic&, int, bool red) override { blinks.push_back(red); }
    void ClearProperties() override { ++propertiesCleared; }
    void TransferStatesToTwins(CBasic& from) override { transfers.push_back(&from); }
};

// A simulated client of the measurement server, with the client class's methods: three channels on two devices.
struct FakeServerClient {
    struct Channel {
        std::int32_t id;
        QString name;
        std::int32_t deviceType, deviceNumber;
    };
    std::vector<Channel> channels{{0x10001, "U1", 5, 1}, {0x10002, "U2", 5, 1}, {0x20001, "I1", 5, 2}};
    std::vector<DispId> requests;

    bool HasWindow() const { return true; }
    std::int32_t GetChannelCount() { return static_cast<std::int32_t>(channels.size()); }
    std::int32_t GetChannelId(std::int32_t i, std::int32_t& id) { return id = channels.at(i).id, 0; }
    QString GetChannelName(std::int32_t i) { return channels.at(i).name; }
    float GetChannelFrequency(std::int32_t) { return 1000; }
    QString GetChannelUnit(std::int32_t) { return QStringLiteral("В"); }
    float GetChannelAuxValue(std::int32_t) { return 0.5f; }
    std::int32_t GetChannelType(std::int32_t) { return 1; }
    std::int32_t GetChannelDeviceType(std::int32_t i) { return channels.at(i).deviceType; }
    std::int32_t GetChannelDeviceNumber(std::int32_t i) { return channels.at(i).deviceNumber; }
    bool AnswerRequest(DispId event, std::span<Variant> args) {
        requests.push_back(event);
        if (event == jov::event::kGetMaxQuanDac && !args.empty() && args[0].IsByRef())
            args[0].Deref() = Variant(std::int32_t{8});
        return true;
    }
};

class EventTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        design->SetHooks(&hooks);
        run->SetHooks(&hooks);
    }
    std::int32_t HandleOf(int index) const { return static_cast<std::int32_t>(ControlOf(index).Handle()); }

    RecordingHooks hooks;
};

// --- array buffers ----------------------------------------------------------------------------------------------

TEST_F(EventTest, EveryRequestGetsItsOwnZeroedBufferThatTheDesignViewKeeps) {
    const int first = Create(hostprobe::kArrays, true);
    const int second = Create(hostprobe::kArrays, true);
    Probe& a = As<Probe>(first);
    Probe& b = As<Probe>(second);
    const ArrayBuffers& buffers = design->Buffers();
    ASSERT_EQ(buffers.Floats().size(), 4u);
    EXPECT_EQ(a.floatsIndex, 0);
    EXPECT_EQ(a.moreFloatsIndex, 1);
    EXPECT_EQ(b.floatsIndex, 2);
    for (const tv::ArrayView* view : {&a.floats, &a.moreFloats, &b.floats}) {
        EXPECT_EQ(view->Count(), static_cast<std::size_t>(jov::kArrayCapacity));  // also when 100 were asked
        const auto values = view->Floats();
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0; }));
    }
    EXPECT_FALSE(a.floats.SameStorage(b.floats));
    EXPECT_FALSE(a.floats.SameStorage(a.moreFloats));
    EXPECT_TRUE(a.floats.SameStorage(buffers.Floats()[0].view));
    EXPECT_EQ(buffers.Floats()[0].owner, ControlOf(first).Handle());
    EXPECT_EQ(buffers.Floats()[1].capacity, 100);
    EXPECT_EQ(a.strings.Count(), 10u);
    EXPECT_EQ(a.strings.StringAt(9), "");
    EXPECT_EQ(a.doubles.Count(), 20u);
    EXPECT_EQ(buffers.Strings().size(), 2u);
    EXPECT_EQ(buffers.Doubles().size(), 2u);

    // The buffers go with the page; a component that kept one still reads it.
    a.floats.WritableFloats()[7] = 1.5f;
    design->SendMessage(msg::kClose);
    EXPECT_TRUE(design->Buffers().Floats().empty());
    EXPECT_FLOAT_EQ(a.floats.FloatAt(7), 1.5f);
}

TEST_F(EventTest, TheRunViewHandsOutNoBuffers) {
    const int op = Create(hostprobe::kArrays, false);
    EXPECT_TRUE(As<Probe>(op).floats.IsNull());
    EXPECT_EQ(As<Probe>(op).floatsIndex, -1);
    EXPECT_TRUE(design->Buffers().Floats().empty());
}

// --- the server and its clients ---------------------------------------------------------------------------------

TEST_F(EventTest, ConnectToServerAddsAndRemovesEveryMatchingEntry) {
    const int probe = Create(hostprobe::kProbe, true);
    Control& sender = ControlOf(probe);
    for (std::int32_t value : {70, 70, 71, 70})
        Fire(sender, event::kConnectToServer, std::int32_t{1}, value);
    ASSERT_EQ(model.serverClients.size(), 4u);
    Fire(sender, event::kConnectToServer, std::int32_t{0}, std::int32_t{99});  // unknown: nothing
    Fire(sender, event::kConnectToServer, std::int32_t{2}, std::int32_t{70});  // other states: nothing
    EXPECT_EQ(model.serverClients.size(), 4u);
    Fire(sender, event::kConnectToServer, std::int32_t{0}, std::int32_t{70});
    ASSERT_EQ(model.serverClients.size(), 1u);
    EXPECT_EQ(model.serverClients[0], 71u);

    const int op = Create(hostprobe::kTwin, false);
    Fire(ControlOf(op), event::kConnectToServer, std::int32_t{0}, std::int32_t{71});
    EXPECT_TRUE(model.serverClients.empty());
}

TEST_F(EventTest, AServerClientGetsTheChannelListWhenItIsCreatedAndWhenItAsks) {
    FakeServerClient server;
    ChannelServerOf<FakeServerClient> adapter(server);
    model.server = &adapter;
    const int client = Create(hostprobe::kServerClient, true);
    const Probe& probe = As<Probe>(client);
    const jov::ChannelDeviceLists& lists = probe.ChannelLists();
    ASSERT_EQ(lists.newChannels.size(), 3u);
    EXPECT_EQ(lists.newChannels[0].name, "U1");
    EXPECT_EQ(lists.newChannels[2].id, 0x20001);
    EXPECT_EQ(lists.newChannels[1].unit, "В");
    // Two channels of one device give one fillDevices.
    ASSERT_EQ(lists.newDevices.size(), 2u);
    EXPECT_EQ(lists.newDevices[0].idHighWord, 1);
    EXPECT_EQ(lists.newDevices[1].number, 2);

    server.channels.pop_back();
    const int other = Create(hostprobe::kProbe, true);
    Fire(ControlOf(other), event::kRequestChannels, HandleOf(client));
    EXPECT_EQ(lists.newChannels.size(), 2u);
    EXPECT_TRUE(model.ServerClientRefresh(ControlOf(client).Handle()));
    EXPECT_FALSE(model.ServerClientRefresh(ControlOf(other).Handle()));

    // The server's component requests go to the server.
    std::int32_t outputs = 0;
    Fire(ControlOf(other), event::kGetMaxQuanDac, Out(outputs));
    EXPECT_EQ(outputs, 8);
    model.server = nullptr;
}

TEST_F(EventTest, AClientThatRefusesDevicesIsNamedAndStillGetsItsChannels) {
    FakeServerClient server;
    ChannelServerOf<FakeServerClient> adapter(server);
    model.server = &adapter;
    const int client = Create(hostprobe::kOldServerClient, true);
    EXPECT_EQ(As<Probe>(client).ChannelLists().newChannels.size(), 3u);
    ASSERT_EQ(questions.messages.size(), 2u);  // once for each device
    EXPECT_EQ(questions.messages[0],
              QStringLiteral("Внимание!|Вы используете устаревшую версию компонента ") + hostprobe::kOldServerClient);
    model.server = nullptr;
}

TEST_F(EventTest, WithoutAServerTheListsArePushedEmpty) {
    const int client = Create(hostprobe::kServerClient, true);
    EXPECT_TRUE(As<Probe>(client).ChannelLists().newChannels.empty());
    std::int32_t outputs = 3;
    Fire(ControlOf(client), event::kGetMaxQuanDac, Out(outputs));
    EXPECT_EQ(outputs, 3);
}

// --- value reports ----------------------------------------------------------------------------------------------

TEST_F(EventTest, EveryReportStoresItsKind) {
    const int probe = Create(hostprobe::kProbe, true);
    Control& sender = ControlOf(probe);
    const auto slot = [&] { return model.Component(probe).Contact(Probe::kAll); };
    const std::int32_t host = static_cast<std::int32_t>(design->Handle());
    const std::int32_t pin = Probe::kAll;

    Fire(sender, event::kPinValueInt, host, pin, std::int32_t{1});
    EXPECT_EQ(slot()->valueKind, jov::kind::kInteger);
    EXPECT_EQ(FormatContactValue(*slot()), "TRUE");
    Fire(sender, event::kPinValueText, host, pin, QStringLiteral("готово"));
    EXPECT_EQ(slot()->valueKind, jov::kind::kText);
    EXPECT_EQ(FormatContactValue(*slot()), "готово");
    Fire(sender, event::kPinValueFloat, host, pin, 0.25f);
    EXPECT_EQ(slot()->valueKind, jov::kind::kFloat);
    EXPECT_EQ(FormatContactValue(*slot()), "0.250000");
    const ArrayView array = ArrayView::FromFloats(std::vector<float>{1, 2, 3});
    Fire(sender, event::kPinValueArray, host, pin, std::int32_t{3}, array);
    EXPECT_EQ(slot()->valueKind, jov::kind::kFloatArray);
    EXPECT_FLOAT_EQ(slot()->lastFloat, 3);
    // The slot keeps its own copy of the elements: the sender's memory is its own again after the call.
    EXPECT_FALSE(slot()->lastArray.SameStorage(array));
    EXPECT_EQ(slot()->lastArray.Count(), 3u);
    EXPECT_FLOAT_EQ(slot()->lastArray.FloatAt(2), 3);
    EXPECT_EQ(FormatContactValue(*slot()), "---");
    EXPECT_EQ(hooks.reported, (std::vector<int>{probe, probe, probe, probe}));
}

TEST_F(EventTest, ReportsOnPinsOutsideOneToAHundredAreIgnored) {
    const int probe = Create(hostprobe::kProbe, true);
    for (std::int32_t pin : {0, -1, 101, 5000})
        Fire(ControlOf(probe), event::kPinValueFloat, std::int32_t{0}, pin, 1.0f);
    EXPECT_TRUE(hooks.reported.empty());
    EXPECT_EQ(model.Component(probe).Contacts().size(), 4u);  // the published pins only
    Fire(ControlOf(probe), event::kPinValueFloat, std::int32_t{0}, std::int32_t{100}, 1.0f);
    EXPECT_EQ(model.Component(probe).Contacts().size(), 100u);
}

TEST_F(EventTest, AnOperatorInstancesReportReachesItsTwinsSlotToo) {
    const Dropped d = Drop(hostprobe::kTwin);
    Probe& op = As<Probe>(d.op);
    op.SetReportMode(true);
    // A value arrives at the operator instance's input; it doubles it and reports both pins.
    op.QueryReceiver()->RefreshData(
        Arrival{0, Probe::kIn, QString(), std::bit_cast<std::uint32_t>(1.25f), jov::kind::kFloat});
    for (int index : {d.op, d.scheme}) {
        EXPECT_FLOAT_EQ(model.Component(index).Contact(Probe::kIn)->lastFloat, 1.25f) << index;
        EXPECT_FLOAT_EQ(model.Component(index).Contact(Probe::kOut)->lastFloat, 2.5f) << index;
    }
    // The scheme instance's report stays its own.
    Fire(ControlOf(d.scheme), event::kPinValueFloat, std::int32_t{0}, std::int32_t{Probe::kOut}, 9.0f);
    EXPECT_FLOAT_EQ(model.Component(d.op).Contact(Probe::kOut)->lastFloat, 2.5f);
}

// --- peers, GUIDs and component information --------------------------------------------------------------------

TEST_F(EventTest, PeerInterfacesAreGivenOnlyForLiveComponents) {
    const int a = Create(hostprobe::kProbe, true);
    const int b = Create(hostprobe::kProbe, true);
    const auto ask = [&](std::int32_t window) {
        DispatchRef peer;
        QString caption = QStringLiteral("unchanged");
        Fire(ControlOf(a), event::kGetJovIDispatch, window, Out(peer), Out(caption));
        return std::pair{peer, caption};
    };
    const auto [peer, caption] = ask(HandleOf(b));
    EXPECT_EQ(peer.Get(), &ControlOf(b));
    EXPECT_EQ(caption, model.Component(b).caption);

    // Not a component of the project, no window, a window that went: nothing is called and nothing answered.
    for (std::int32_t window : {static_cast<std::int32_t>(mainFrame.Handle()), 0, 12345}) {
        const auto [none, text] = ask(window);
        EXPECT_EQ(none.object, nullptr) << window;
        EXPECT_EQ(text, "unchanged") << window;
    }
    const std::int32_t gone = HandleOf(b);
    design->DestroyInstance(static_cast<WindowHandle>(gone));
    EXPECT_EQ(ask(gone).second, "unchanged");
}

TEST_F(EventTest, GeneratorParametersGoOnlyToLiveComponents) {
    const int a = Create(hostprobe::kProbe, true);
    const int b = Create(hostprobe::kProbe, true);
    Fire(ControlOf(a), event::kChangeGenParam, HandleOf(b), std::int32_t{4}, 0.5f, QString());
    const auto calls = hostprobe::JournalOf("genparam");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, 4);
    EXPECT_DOUBLE_EQ(calls[0].number, 0.5);

    const std::int32_t gone = HandleOf(b);
    design->DestroyInstance(static_cast<WindowHandle>(gone));
    for (std::int32_t window : {gone, static_cast<std::int32_t>(mainFrame.Handle()), 0})
        Fire(ControlOf(a), event::kChangeGenParam, window, std::int32_t{4}, 0.5f, QString());
    EXPECT_EQ(hostprobe::JournalOf("genparam").size(), 1u);
}

TEST_F(EventTest, GetGuidAnswersTheLastRecordsGuid) {
    const int first = Create(hostprobe::kProbe, true);
    const int last = Create(hostprobe::kProbe, true);
    QString guid;
    Fire(ControlOf(first), event::kGetGuid, std::int32_t{0}, Out(guid));
    EXPECT_EQ(guid, GuidText(model.Component(last).Guid()));
    EXPECT_EQ(guid.size(), 38);
    EXPECT_NE(guid, GuidText(model.Component(first).Guid()));

    // Only the design view answers it.
    const int op = Create(hostprobe::kTwin, false);
    QString none;
    Fire(ControlOf(op), event::kGetGuid, std::int32_t{0}, Out(none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(EventTest, ComponentInformationIsByTheWindowOfALiveComponent) {
    const int a = Create(hostprobe::kProbe, true);
    const int sum = Create("JOV.Sum.1", true);
    QString caption, progId;
    Fire(ControlOf(a), event::kGetComponentInfo, HandleOf(sum), Out(caption), Out(progId));
    EXPECT_EQ(caption, model.Component(sum).caption);
    EXPECT_EQ(progId, "JOV.Sum.1");

    const std::int32_t gone = HandleOf(sum);
    design->DestroyInstance(static_cast<WindowHandle>(gone));
    QString after = QStringLiteral("unchanged");
    Fire(ControlOf(a), event::kGetComponentInfo, gone, Out(after), Out(progId));
    EXPECT_EQ(after, "unchanged");
}

TEST_F(EventTest, PinsAreStoredForTheirOwnComponentWithinOneToAHundred) {
    const int a = Create(hostprobe::kProbe, true);
    const int b = Create(hostprobe::kProbe, true);
    const auto publish = [&](int on, std::int32_t pin) {
        Fire(ControlOf(a), event::kContactPinInformation, std::int32_t{model.Component(on).Identifier()}, pin,
             QStringLiteral("P"), QStringLiteral("Пин"), 0.0f, 0.5f, std::int32_t{Number(jov::PinSide::Left)},
             std::int32_t{Number(jov::PinType::IN_SIGNAL)}, jov::kind::kFloat, VBool(true), VBool(false));
    };
    publish(b, 7);
    ASSERT_NE(model.Component(b).Contact(7), nullptr);
    EXPECT_EQ(model.Component(b).Contact(7)->shortName, "P");
    EXPECT_TRUE(model.Component(b).Contact(7)->flagA);
    EXPECT_EQ(model.Component(a).Contact(7), nullptr);
    publish(b, 101);
    publish(b, 0);
    EXPECT_EQ(model.Component(b).Contacts().size(), 7u);
}

// --- requests answered in place --------------------------------------------------------------------------------

TEST_F(EventTest, RegistrationTellsEveryComponentTheUserLevel) {
    const int a = Create(hostprobe::kProbe, true);
    const int op = Create(hostprobe::kTwin, false);
    Set(a, u"queue", std::int32_t{7});
    std::int32_t answer = 0;
    Fire(ControlOf(op), event::kRegistration, QStringLiteral("оператор"), std::int32_t{3}, Out(answer));
    const auto levels = hostprobe::JournalOf("level");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].value, 3);
    EXPECT_EQ(model.Component(a).loadOrder, 7);
}

TEST_F(EventTest, ProjectNameScrollPositionAndOffsets) {
    const int a = Create(hostprobe::kProbe, true);
    const int op = Create(hostprobe::kTwin, false);
    model.projectPath = QStringLiteral("/data/Проект.tpx");
    QString name;
    Fire(ControlOf(op), event::kGetProjectName, Out(name));
    EXPECT_EQ(name, "Проект.tpx");

    design->SetScrollPosition(5, 9);
    std::int32_t first = 0, second = 0;
    Fire(ControlOf(a), event::kGetScrollPosition, Out(first), Out(second));
    EXPECT_EQ(first, 9);  // vertical first
    EXPECT_EQ(second, 5);

    design->SetMenuPoint(30, 40);
    design->SetMousePoint(1, 2);
    run->SetMousePoint(11, 12);
    std::int32_t x = 0, y = 0;
    Fire(ControlOf(a), event::kGetViewOffsets, Out(x), Out(y));
    EXPECT_EQ(std::pair(x, y), std::pair(30, 40));  // the design view's last right click
    Fire(ControlOf(op), event::kGetViewOffsets, Out(x), Out(y));
    EXPECT_EQ(std::pair(x, y), std::pair(11, 12));  // the run view's last mouse point

    mainFrame.DestroyWindow();
    QString unchanged = QStringLiteral("unchanged");
    Fire(ControlOf(op), event::kGetProjectName, Out(unchanged));
    EXPECT_EQ(unchanged, "unchanged");
}

TEST_F(EventTest, OpcInputItemsAreRegisteredOneByOne) {
    const int a = Create(hostprobe::kProbe, true);
    const auto changed = [&](const char* servers, const char* items, const char* hosts) {
        hooks.opcItems.clear();
        Fire(ControlOf(a), event::kInputDataChanged, 1.0f, std::uint8_t{192}, QString::fromUtf8(servers),
             QString::fromUtf8(items), QString::fromUtf8(hosts));
        return hooks.opcItems;
    };
    using Items = std::vector<std::vector<QString>>;
    EXPECT_EQ(changed("S", "a;b;c", "H"), (Items{{"S", "a", "H"}, {"S", "b", "H"}, {"S", "c", "H"}}));
    EXPECT_EQ(changed("S1;S2", "a;b", "H"), (Items{{"S1", "a", "H"}, {"S2", "b", "H"}}));
    EXPECT_TRUE(changed("S", "", "H").empty());
}

TEST_F(EventTest, RequestsOfOtherPartsGoToTheirHooks) {
    const int a = Create(hostprobe::kProbe, true);
    const int op = Create(hostprobe::kTwin, false);
    Fire(ControlOf(a), event::kSetPageGrid, VBool(true));
    Fire(ControlOf(op), event::kShowPage, QStringLiteral("Страница  2"));
    std::int32_t value = 0;
    Fire(ControlOf(a), event::kGetCompPropertyLong, HandleOf(op), std::int32_t{232}, Out(value));
    Fire(ControlOf(a), event::kConnectorPoint, 1, 2, 3, 4, 5, 6, 7);
    Fire(ControlOf(op), event::kConnectorPoint, 1, 2, 3, 4, 5, 6, 7);  // not in the run view's map
    Fire(ControlOf(a), event::kFilterRegistration, std::int32_t{1});
    Fire(ControlOf(a), event::kFirstUnitServiceEvent, std::int32_t{1});
    EXPECT_EQ(hooks.Of("page").size(), 2u);
    EXPECT_EQ(hooks.Of("manager").size(), 1u);
    ASSERT_EQ(hooks.Of("link").size(), 1u);
    EXPECT_EQ(hooks.Of("link")[0].view, &*design);
    EXPECT_EQ(hooks.Of("unit").size(), 2u);
}

TEST_F(EventTest, AveragingAndCalculationTimesArriveAsFloatsInBothViews) {
    const int a = Create(hostprobe::kProbe, true);
    const int op = Create(hostprobe::kTwin, false);
    Fire(ControlOf(a), event::kAverageTime, std::int32_t{1}, 0.25f);
    Fire(ControlOf(op), event::kAverageTime, std::int32_t{1}, 0.25f);
    Fire(ControlOf(op), event::kCalculationTime, std::int32_t{1}, 1.5f);
    const auto calls = hooks.Of("unit");
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.args.back().Type(), VarType::R4);
        EXPECT_EQ(call.args.front(), Variant(std::int32_t{1}));
    }
    EXPECT_EQ(calls[1].view, &*run);
    EXPECT_FLOAT_EQ(*calls[1].args.back().ToFloat(), 0.25f);
    EXPECT_FLOAT_EQ(*calls[2].args.back().ToFloat(), 1.5f);
}

// --- the run view -----------------------------------------------------------------------------------------------

TEST_F(EventTest, OnlyTheRunViewMakesOperatorInstances) {
    const int op = Create(hostprobe::kProbe, false);
    const int scheme = Create(hostprobe::kProbe, true);
    EXPECT_TRUE(As<Probe>(op).IsOperatorInstance());
    EXPECT_FALSE(As<Probe>(scheme).IsOperatorInstance());
}

TEST_F(EventTest, ShowPropertiesAsksTheFrameForTheFirstSelected) {
    const int op = Create(hostprobe::kTwin, false);
    Fire(ControlOf(op), event::kShowProperties);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.showProperties, 0);
    model.selectedComponents = {op};
    Fire(ControlOf(op), event::kShowProperties);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.showProperties, 1);
    EXPECT_EQ(mainFrame.lastShown, static_cast<WParam>(op));
}

TEST_F(EventTest, AnOperatorInstanceThatResizesItselfIsMovedAndSelected) {
    const Dropped d = Drop(hostprobe::kTwin, 100, 50);
    run->SetScrollPosition(10, 20);
    model.selectedComponents = {d.scheme};
    hostprobe::Journal().clear();
    Set(d.op, u"Width", std::uint32_t{150});
    const CompRecord& r = model.Component(d.op);
    EXPECT_EQ(r.instanceRect.left, 100);
    EXPECT_EQ(r.instanceRect.Width(), 150);
    EXPECT_EQ(ControlOf(d.op).WindowRect(), (Rect::FromSize(90, 30, 150, r.instanceRect.Height())));
    EXPECT_EQ(model.selectedComponents, std::vector<int>{d.op});
    EXPECT_EQ(hostprobe::JournalOf("publish").size(), 1u);  // refreshed

    // The design view only lets the block's picture go.
    Set(d.scheme, u"Width", std::uint32_t{150});
    EXPECT_EQ(hooks.geometry, std::vector<int>{d.scheme});
}

// --- locating, captions and the interface switch ---------------------------------------------------------------

TEST_F(EventTest, ALocatedComponentBlinksSixTimesThenRedrawsItself) {
    const int a = Create(hostprobe::kProbe, true);
    const int b = Create(hostprobe::kProbe, true);
    model.selectedComponents = {a};
    model.Component(a).selected = true;
    design->SetOperatorLayout(true);  // the sender asks for the blink
    design->SendMessage(CBasic::kLocateComponent, static_cast<WParam>(b));
    EXPECT_EQ(model.selectedComponents, std::vector<int>{b});
    EXPECT_FALSE(model.Component(a).selected);
    EXPECT_TRUE(model.Component(b).selected);
    EXPECT_EQ(design->LocatedIndex(), b);
    EXPECT_EQ(hooks.centred, std::vector<int>{b});
    // The design view is back in its own layout.
    EXPECT_FALSE(design->OperatorLayout());

    hostprobe::Journal().clear();
    for (int i = 0; i < 8; ++i)
        Clock::Advance(400);
    EXPECT_EQ(hooks.blinks, (std::vector<bool>{true, false, true, false, true, false}));
    const auto published = hostprobe::JournalOf("publish");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].value, 1);

    // Without the request there is no blink.
    hooks.blinks.clear();
    design->SendMessage(CBasic::kLocateComponent, static_cast<WParam>(a));
    Clock::Advance(3000);
    EXPECT_TRUE(hooks.blinks.empty());
    design->SendMessage(CBasic::kLocateComponent, static_cast<WParam>(99));  // no such record
    EXPECT_EQ(design->LocatedIndex(), a);

    // The run view's own layout is the operator layout: its components, which have windows, always blink.
    const int op = Create(hostprobe::kTwin, false);
    run->SendMessage(CBasic::kLocateComponent, static_cast<WParam>(op));
    EXPECT_TRUE(run->OperatorLayout());
    Clock::Advance(3000);
    EXPECT_EQ(hooks.blinks.size(), 6u);
}

TEST_F(EventTest, ACaptionChangeReachesTheRecord) {
    const int a = Create(hostprobe::kProbe, true);
    Set(a, u"Caption", QStringLiteral("Насос"));
    EXPECT_NE(model.Component(a).caption, "Насос");
    DeliverPostedMessages();
    EXPECT_EQ(model.Component(a).caption, "Насос");
}

TEST_F(EventTest, EachViewKeepsItsSelectionAcrossTheSwitch) {
    const Dropped one = Drop(hostprobe::kTwin, 0, 0);
    const Dropped two = Drop(hostprobe::kTwin, 100, 0);
    ControlOf(one.op).EnableWindow(true);
    model.selectedComponents = {one.scheme, two.scheme};
    model.Component(one.scheme).selected = model.Component(two.scheme).selected = true;

    design->HandOverTo(*run, false);
    EXPECT_EQ(design->SavedSelection(), (std::vector<int>{one.scheme, two.scheme}));
    EXPECT_TRUE(model.selectedComponents.empty());
    EXPECT_FALSE(model.Component(one.scheme).selected);
    EXPECT_FALSE(ControlOf(one.op).IsWindowEnabled());  // arranged, not operated
    EXPECT_EQ(hooks.propertiesCleared, 1);
    EXPECT_EQ(hooks.transfers, std::vector<const CBasic*>{&*design});

    model.selectedComponents = {two.op};
    model.Component(two.op).selected = true;
    run->HandOverTo(*design, false);
    EXPECT_EQ(model.selectedComponents, (std::vector<int>{one.scheme, two.scheme}));
    EXPECT_TRUE(model.Component(one.scheme).selected);
    EXPECT_FALSE(model.Component(two.op).selected);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.showProperties, 1);
    EXPECT_EQ(mainFrame.lastShown, static_cast<WParam>(one.scheme));

    // A running project keeps its operator windows working when the run view is shown.
    ControlOf(two.op).EnableWindow(true);
    design->HandOverTo(*run, true);
    EXPECT_EQ(model.selectedComponents, std::vector<int>{two.op});
    EXPECT_TRUE(ControlOf(two.op).IsWindowEnabled());
}

TEST_F(EventTest, ComponentsByIndexAndViewRectangles) {
    const int a = Create(hostprobe::kProbe, true);
    const int op = Create(hostprobe::kTwin, false);
    EXPECT_TRUE(design->IsComponentValid(a));
    EXPECT_FALSE(design->IsComponentValid(7));
    EXPECT_EQ(design->GetCompRecord(-1), nullptr);
    EXPECT_EQ(design->GetComponentWnd(op), &ControlOf(op));
    run->EnableComponents(true, *run);
    EXPECT_TRUE(run->IsComponentEnabled(op));
    EXPECT_FALSE(run->IsComponentEnabled(a));  // another view's instance stays as it was

    design->SetScrollPosition(10, 20);
    run->SetScrollPosition(10, 20);
    const Rect r{100, 100, 150, 150};
    EXPECT_EQ(design->ToViewRect(r, CBasic::Direction::ToClient), r);  // the scheme does not scroll
    EXPECT_EQ(run->ToViewRect(r, CBasic::Direction::ToClient), (Rect{90, 80, 140, 130}));
    EXPECT_EQ(run->ToViewRect(r, CBasic::Direction::FromClient), (Rect{110, 120, 160, 170}));
}

}  // namespace
}  // namespace tv
