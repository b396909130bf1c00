// Running and stopping a project's components: the run mode by load order, the scripts after the others at the
// start and before them at the stop, the run groups, the initialisation components, and the running flag.
#include "tests/host/pages/page_fixture.h"

#include "host/project/neighbour_lists.h"
#include "platform/window/post.h"

namespace tv {
namespace {

using hostprobe::Entry;
using hostprobe::JournalOf;
using RunOrderTest = PageTest;

// Builds small projects out of probe components that write entries into a shared journal when the
// host calls them, then starts and stops the model and compares those entries, by kind, with the
// expected order. Properties are set before StartRun because that call reads them. The journal
// keeps growing through starts and stops, so several tests clear it between phases. The later
// tests call the sort, the compile flag and the neighbour lists directly, without a run.
std::vector<std::int32_t> Queues(const std::vector<Entry>& entries) {
    std::vector<std::int32_t> queues;
    for (const Entry& e : entries)
        queues.push_back(e.queue);
    return queues;
}

// The script has queue 0, the lowest of the five, and is created first, so its place at the end
// shows that scripts run after the components and are not sorted in among them.
TEST_F(RunOrderTest, ComponentsRunInAscendingQueueAndScriptsLast) {
    const int script = Create(hostprobe::kScript, true);
    Set(script, u"queue", std::int32_t{0});
    for (std::int32_t queue : {5, 1, 20, 3}) {
        const int probe = Create(hostprobe::kProbe, true);
        Set(probe, u"queue", queue);
    }
    model.StartRun();
    const auto started = JournalOf("run");
    ASSERT_EQ(started.size(), 5u);
    EXPECT_EQ(Queues(started), (std::vector<std::int32_t>{1, 3, 5, 20, 0}));
    EXPECT_EQ(started.back().progId, hostprobe::kScript);
    // A run entry carries 1 when the window was already enabled as the run mode arrived, so a
    // start that enabled windows afterwards would fail here.
    for (const Entry& e : started)
        EXPECT_EQ(e.value, 1) << "enabled before its run mode";
    EXPECT_EQ(model.RunEntries().components.size(), 4u);
    EXPECT_EQ(model.RunEntries().scripts.size(), 1u);

    hostprobe::Journal().clear();
    model.StopRun();
    const auto stopped = JournalOf("stop");
    // The stop does not mirror the start: the script moves to the front, but the components keep
    // their ascending order and are not reversed.
    EXPECT_EQ(Queues(stopped), (std::vector<std::int32_t>{0, 1, 3, 5, 20}));
    EXPECT_EQ(stopped.front().progId, hostprobe::kScript);
    EXPECT_FALSE(model.running);
}

// The record's load order is a copy taken at the start. After the first run it is 9, which places
// a behind b; the changed queue of 2 puts a in front at the second start and replaces the copy.
TEST_F(RunOrderTest, TheQueueIsReadAtEveryStartIntoTheRecord) {
    const int a = Create(hostprobe::kProbe, true);
    const int b = Create(hostprobe::kProbe, true);
    Set(a, u"queue", std::int32_t{9});
    Set(b, u"queue", std::int32_t{4});
    model.StartRun();
    model.StopRun();
    EXPECT_EQ(model.Component(a).loadOrder, 9);
    Set(a, u"queue", std::int32_t{2});
    // Without this clear the run entries of both starts would be compared: 4, 9, 2, 4.
    hostprobe::Journal().clear();
    model.StartRun();
    EXPECT_EQ(Queues(JournalOf("run")), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(model.Component(a).loadOrder, 2);
}

TEST_F(RunOrderTest, SchemeInstancesAreAskedForResendsByGroupThreeTwoOneAtStartAndStop) {
    const Dropped twin = Drop(hostprobe::kTwin);
    Set(twin.scheme, u"QueOnRun", std::int32_t{1});
    // Created as 2, 3, 1, 7, so the order 3, 2, 1 can come neither from creation nor from an
    // ascending sort.
    for (std::int32_t group : {2, 3, 1, 7}) {
        const int probe = Create(hostprobe::kProbe, true);
        Set(probe, u"QueOnRun", group);
    }
    // The value of a post entry is the group its component belongs to. The twin's scheme instance,
    // set to group 1, supplies the second 1 in the expected lists.
    const auto groups = [] {
        std::vector<std::int32_t> order;
        for (const Entry& e : JournalOf("post")) {
            EXPECT_FALSE(e.operatorInstance);
            order.push_back(static_cast<std::int32_t>(e.value));
        }
        return order;
    };
    model.StartRun();
    // Group 7 is never called; the operator twin is not called at all.
    EXPECT_EQ(groups(), (std::vector<std::int32_t>{3, 2, 1, 1}));
    hostprobe::Journal().clear();
    model.StopRun();
    EXPECT_EQ(groups(), (std::vector<std::int32_t>{3, 2, 1, 1}));

    hostprobe::Journal().clear();
    // Asking for one group leaves the others silent, including group 1 with its two members.
    model.PostRunQueue(2);
    EXPECT_EQ(groups(), (std::vector<std::int32_t>{2}));
}

TEST_F(RunOrderTest, BothInstancesOfATwinReceiveTheRunMode) {
    const Dropped twin = Drop(hostprobe::kTwin);
    model.StartRun();
    const auto started = JournalOf("run");
    ASSERT_EQ(started.size(), 2u);
    // Which of the two instances is told first is left open; they just have to differ.
    EXPECT_NE(started[0].operatorInstance, started[1].operatorInstance);
    EXPECT_TRUE(ControlOf(twin.op).IsWindowEnabled());
    model.StopRun();
    EXPECT_FALSE(ControlOf(twin.op).IsWindowEnabled());
}

TEST_F(RunOrderTest, InitialisationComponentsAreToldByAPostedMessageAndStayOutOfTheLists) {
    Create(hostprobe::kInitialization, true);
    Create(hostprobe::kProbe, true);
    model.StartRun();
    // The one entry is the probe's: the message for the initialisation component is still waiting
    // until DeliverPostedMessages runs.
    EXPECT_EQ(JournalOf("run").size(), 1u);
    EXPECT_EQ(model.RunEntries().components.size(), 1u);
    DeliverPostedMessages();
    // The journal was not cleared, so the count rises from 1 to 2 and the late entry comes last.
    const auto started = JournalOf("run");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.back().progId, hostprobe::kInitialization);

    model.StopRun();
    DeliverPostedMessages();
    const auto stopped = JournalOf("stop");
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped.back().progId, hostprobe::kInitialization);
}

TEST_F(RunOrderTest, ARunEntryWhoseWindowWentIsSkippedAtTheStop) {
    const int a = Create(hostprobe::kProbe, true);
    Create(hostprobe::kProbe, true);
    model.StartRun();
    // The window goes after the start has built its lists, so the stop meets a handle that no
    // longer leads to a component. The one stop entry comes from the other probe.
    design->DestroyInstance(ControlOf(a).Handle());
    hostprobe::Journal().clear();
    model.StopRun();
    EXPECT_EQ(JournalOf("stop").size(), 1u);
}

TEST_F(RunOrderTest, EqualQueuesKeepTheShellSortsOrder) {
    std::vector<RunEntry> entries;
    // Windows 1 to 4 get the queues 1, 2, 2, 1. At gap 2 the second and fourth entries change
    // places, giving 1, 4, 3, 2, and gap 1 finds nothing to move. A stable sort would give 1, 4,
    // 2, 3, so another algorithm would change the order among equal queues.
    for (std::int32_t queue : {1, 2, 2, 1})
        entries.push_back({static_cast<WindowHandle>(entries.size() + 1), queue});
    SortRunEntries(entries);
    std::vector<WindowHandle> order;
    for (const RunEntry& e : entries)
        order.push_back(e.window);
    // The gap of 2 carries the second entry past the third, which has the same queue.
    EXPECT_EQ(order, (std::vector<WindowHandle>{1, 4, 3, 2}));
}

TEST_F(RunOrderTest, CompilingNeverLeavesTheProjectRunning) {
    bool sawRunning = false;
    // The flag is up for the length of the callback, so it has to be sampled inside it.
    model.CompileWithRunFlag([&] { sawRunning = model.running; });
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(model.running);
    // An answer of No ends the compile early; a failure throws: neither leaves the flag set.
    model.CompileWithRunFlag([&] {
        if (model.running) return;
        FAIL();
    });
    EXPECT_FALSE(model.running);
    // The exception still reaches the caller; the flag is cleared on the way out.
    EXPECT_THROW(model.CompileWithRunFlag([] { throw std::runtime_error("copy failed"); }), std::runtime_error);
    EXPECT_FALSE(model.running);
}

TEST_F(RunOrderTest, AssistantsAndScriptsHearOfTheComponentsAUserWorksWith) {
    const int assistant = Create(hostprobe::kAssistant, true);
    const Dropped twin = Drop(hostprobe::kTwin);
    const int single = Create(hostprobe::kProbe, true);
    const int script = Create(hostprobe::kScript, true);
    model.SendComponentListsAtStart();
    EXPECT_EQ(As<hostprobe::Probe>(script).neighbourResets, 1);
    // Five instances exist, since the twin has two, but four are listed. The receiver finds itself
    // in its own list.
    EXPECT_EQ(As<hostprobe::Probe>(script).neighbours.size(), 4u);
    const hostprobe::Probe& a = As<hostprobe::Probe>(assistant);
    EXPECT_EQ(a.neighbourResets, 1);
    std::vector<std::int32_t> windows;
    for (const auto& [window, caption] : a.neighbours) {
        windows.push_back(window);
        EXPECT_FALSE(caption.isEmpty());
    }
    // The twin is listed once, by its operator instance.
    const auto handle = [&](int index) { return static_cast<std::int32_t>(ControlOf(index).Handle()); };
    EXPECT_EQ(windows, (std::vector<std::int32_t>{handle(assistant), handle(twin.op), handle(single), handle(script)}));
}

TEST_F(RunOrderTest, ScriptsHearOfTheComponentsAtTheStartToo) {
    const int script = Create(hostprobe::kScript, true);
    const int single = Create(hostprobe::kProbe, true);
    model.SendComponentListsAtStart();
    const hostprobe::Probe& s = As<hostprobe::Probe>(script);
    EXPECT_EQ(s.neighbourResets, 1);
    std::vector<std::int32_t> windows;
    for (const auto& [window, caption] : s.neighbours)
        windows.push_back(window);
    const auto handle = [&](int index) { return static_cast<std::int32_t>(ControlOf(index).Handle()); };
    EXPECT_EQ(windows, (std::vector<std::int32_t>{handle(script), handle(single)}));
}

// The lists that the program and the test rig both hand: a scenario sees no links, block controls or group boxes, a
// script sees all but links, and a neighbour that has gone is left out.
TEST_F(RunOrderTest, AScenarioSeesNoBlocksOrGroupBoxesAndAScriptSeesThem) {
    const int assistant = Create(hostprobe::kAssistant, true);
    const int script = Create(hostprobe::kScript, true);
    const int gone = Create(hostprobe::kProbe, true);
    std::vector<Neighbour> neighbours;
    // These neighbours are all created as probes and differ just in the program id of their entry,
    // so the filter must go by that text. Indices 0 to 3 are the link, the block control, the
    // group box and the plain probe.
    for (const char* progId : {"JOV.JovConnLink.1", "JOV.BlockCtrl.1", "GroupBox", "Test.HostProbe.1"})
        neighbours.push_back({ControlOf(Create(hostprobe::kProbe, true)).Handle(), QString::fromLatin1(progId)});
    neighbours.push_back({ControlOf(gone).Handle(), QString::fromLatin1(hostprobe::kProbe)});
    // Destroyed after its handle went into the list, so the entry is already stale when the list
    // is handed over.
    design->DestroyInstance(ControlOf(gone).Handle());
    const auto listed = [&](int index, bool skipBlocks) {
        HandNeighbourList(ControlOf(index).Handle(), neighbours, skipBlocks);
        std::vector<WindowHandle> windows;
        for (const auto& [window, caption] : As<hostprobe::Probe>(index).neighbours)
            windows.push_back(static_cast<WindowHandle>(window));
        return windows;
    };
    EXPECT_EQ(listed(assistant, true), std::vector<WindowHandle>{neighbours[3].window});
    EXPECT_EQ(listed(script, false),
              (std::vector<WindowHandle>{neighbours[1].window, neighbours[2].window, neighbours[3].window}));
}

}  // namespace
}  // namespace tv
