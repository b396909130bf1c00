// The simulated servers behind the OPC interface: finding a server, its address space, reads, writes and
// subscriptions, and a host or server that fails.
#include "platform/opc/simulated_server.h"

#include "platform/window/clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace tv::opc {
namespace {

const QString kLocal = QStringLiteral("localhost");
const QString kProgId = QString::fromLatin1(kSimulatedProgId);

// Keeps one entry per call, so a test can tell how many updates came and what each one carried.
// The items are copied because a span does not own what it points to.
struct Recorder final : DataCallback {
    std::vector<std::vector<ItemChange>> updates;
    void OnDataChange(std::span<const ItemChange> changes) override {
        updates.emplace_back(changes.begin(), changes.end());
    }
};

class SimulatedServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is made manual before the network exists, so its updates run by the steps of
        // the test and not by real time.
        Clock::SetManual(true);
        network = std::make_shared<SimulatedNetwork>();
    }
    void TearDown() override {
        // The network goes while the clock is still manual; the order of SetUp is undone in
        // reverse.
        network.reset();
        Clock::SetManual(false);
    }
    // Takes the way a client takes: ask the host for its server list, pick the class from it, then
    // create the server by its class id. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::shared_ptr<Server> Connect(const QString& host = kLocal) {
        std::shared_ptr<ServerList> list;
        EXPECT_EQ(network->CreateServerList(host, list), hr::kOk);
        std::vector<ServerClass> classes;
        EXPECT_EQ(list->EnumerateClasses(classes), hr::kOk);
        EXPECT_EQ(classes.size(), 1u);
        std::shared_ptr<Server> server;
        // An empty list makes at(0) throw, which ends the test instead of reading past the vector.
        EXPECT_EQ(network->CreateServer(host, classes.at(0).classId, server), hr::kOk);
        return server;
    }
    // Makes a group with default settings and adds one item for each id. The handles come back in
    // the order of the ids, so a test can index them by the place of the id in its list.
    std::shared_ptr<Group> GroupWith(Server& server, const std::vector<QString>& ids,
                                     std::vector<std::uint32_t>& handles) {
        std::shared_ptr<Group> group;
        std::uint32_t groupHandle = 0;
        EXPECT_EQ(server.AddGroup({}, group, groupHandle), hr::kOk);
        std::vector<ItemDefinition> definitions;
        // Client handles count from 1: the first id has 1, the second 2. Updates name an item by
        // this number.
        for (std::size_t i = 0; i < ids.size(); ++i)
            definitions.push_back({ids[i], true, static_cast<std::uint32_t>(i + 1)});
        std::vector<ItemResult> results;
        // The result is not checked here, because one test adds a tag that does not exist.
        group->AddItems(definitions, results);
        handles.clear();
        for (const ItemResult& r : results)
            handles.push_back(r.serverHandle);
        return group;
    }

    std::shared_ptr<SimulatedNetwork> network;
};

// The two failures differ: an unknown host is unavailable, while a known host without the wanted
// server says that the class is not registered.
TEST_F(SimulatedServerTest, TheLoopbackNamesReachOneHostAndOthersNone) {
    for (const char* name : {"localhost", "127.0.0.1", "LOCALHOST", ""}) {
        std::shared_ptr<ServerList> list;
        EXPECT_EQ(network->CreateServerList(QString::fromLatin1(name), list), hr::kOk) << name;
    }
    std::shared_ptr<ServerList> list;
    EXPECT_EQ(network->CreateServerList(QStringLiteral("plant-b"), list), hr::kServerUnavailable);
    std::shared_ptr<Server> server;
    EXPECT_EQ(network->CreateServer(kLocal, SimulatedNetwork::ClassIdOf(QStringLiteral("Other.Server.1")), server),
              hr::kClassNotRegistered);
}

TEST_F(SimulatedServerTest, TheAddressSpaceIsATreeOfDottedIds) {
    auto server = Connect();
    std::vector<QString> names;
    // The server object keeps the browse position. BrowseNames and GetItemId work from wherever
    // the last BrowseTo led, so the order of these calls matters.
    ASSERT_EQ(server->BrowseTo(QString()), hr::kOk);
    ASSERT_EQ(server->BrowseNames(BrowseType::Branch, names), hr::kOk);
    EXPECT_EQ(names, (std::vector<QString>{"Device", "Plant", "Setpoints", "Signals"}));
    ASSERT_EQ(server->BrowseTo(QStringLiteral("Plant")), hr::kOk);
    ASSERT_EQ(server->BrowseNames(BrowseType::Branch, names), hr::kOk);
    EXPECT_EQ(names, (std::vector<QString>{"Pump", "Tank1"}));
    // A branch without leaves is no error; kFalse says that the call worked and the list is empty.
    EXPECT_EQ(server->BrowseNames(BrowseType::Leaf, names), hr::kFalse);
    // The path counts from the root, not from the current position, which is already Plant.
    ASSERT_EQ(server->BrowseTo(QStringLiteral("Plant.Tank1")), hr::kOk);
    ASSERT_EQ(server->BrowseNames(BrowseType::Leaf, names), hr::kOk);
    EXPECT_EQ(names, (std::vector<QString>{"Level", "Valve"}));
    QString id;
    // The leaf name alone is enough, since the position supplies Plant.Tank1 before it.
    ASSERT_EQ(server->GetItemId(QStringLiteral("Valve"), id), hr::kOk);
    EXPECT_EQ(id, QStringLiteral("Plant.Tank1.Valve"));
    EXPECT_EQ(server->BrowseTo(QStringLiteral("Plant.Nowhere")), hr::kUnknownPath);

    // 77 is no property of the item. The call as a whole still succeeds, and the refusal stands in
    // the error at the same index, 3.
    const std::uint32_t ids[] = {property::kDataType, property::kValue, property::kQuality, 77};
    std::vector<Variant> values;
    std::vector<Result> errors;
    ASSERT_EQ(server->GetItemProperties(QStringLiteral("Plant.Tank1.Valve"), ids, values, errors), hr::kOk);
    EXPECT_EQ(values[0].ToInt32(), static_cast<int>(VarType::Bool));
    EXPECT_EQ(values[1], Variant(false));
    EXPECT_EQ(values[2].ToInt32(), 192);
    EXPECT_EQ(errors[3], hr::kInvalidPid);
    // Plant is a branch and no item, so here the whole call fails and not a single property.
    EXPECT_EQ(server->GetItemProperties(QStringLiteral("Plant"), ids, values, errors), hr::kUnknownItemId);
}

TEST_F(SimulatedServerTest, WritesConvertToTheTagsTypeAndRespectItsRights) {
    auto server = Connect();
    std::vector<std::uint32_t> handles;
    auto group = GroupWith(*server, {"Setpoints.Count", "Device.Name", "Setpoints.Enable", "Signals.Sine"}, handles);
    ASSERT_EQ(handles.size(), 4u);
    const Variant values[] = {Variant(41.6), Variant(QStringLiteral("x")), Variant(QStringLiteral("abc")),
                              Variant(1.0)};
    std::vector<Result> errors;
    // One call gives one error for each item, and kFalse tells that some of them failed. The good
    // item is written all the same.
    EXPECT_EQ(group->Write(handles, values, errors), hr::kFalse);
    EXPECT_EQ(errors, (std::vector<Result>{hr::kOk, hr::kBadRights, hr::kBadType, hr::kBadRights}));
    // 41.6 becomes 42 because the tag holds a 32-bit integer, so the value is rounded and not cut
    // off. The state is read from the network itself, past the group.
    EXPECT_EQ(network->TagState(kLocal, kProgId, QStringLiteral("Setpoints.Count")).value, Variant(std::int32_t{42}));

    // This write carries a quality along with the value, and the read below must give back both.
    // The span is cut to the first handle, as there is one state to write.
    const ItemState withQuality[] = {{Variant(std::int32_t{7}), 64, {}}};
    EXPECT_EQ(group->WriteVqt(std::span(handles).first(1), withQuality, errors), hr::kOk);
    std::vector<ItemState> states;
    ASSERT_EQ(group->Read(std::span(handles).first(1), states, errors), hr::kOk);
    EXPECT_EQ(states[0].value, Variant(std::int32_t{7}));
    EXPECT_EQ(states[0].quality, 64);
}

TEST_F(SimulatedServerTest, ASubscriptionGetsOnlyWhatChangedAtItsRate) {
    auto server = Connect();
    std::vector<std::uint32_t> handles;
    auto group = GroupWith(*server, {"Signals.Ramp", "Setpoints.Count", "No.Such.Tag"}, handles);
    auto recorder = std::make_shared<Recorder>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(group->Advise(recorder, cookie), hr::kOk);
    // The first update comes from this call without any step of the clock.
    network->Pump();
    ASSERT_EQ(recorder->updates.size(), 1u);
    EXPECT_EQ(recorder->updates[0].size(), 2u);  // the first update carries every known item
    // Half the time to the next update: pumping now must add nothing.
    Clock::Advance(500);
    network->Pump();
    EXPECT_EQ(recorder->updates.size(), 1u);  // not due yet
    Clock::Advance(1000);                     // the ramp moves on; the set point does not
    ASSERT_EQ(recorder->updates.size(), 2u);
    ASSERT_EQ(recorder->updates[1].size(), 1u);
    // Client handle 1 is Signals.Ramp, the first id given to GroupWith.
    EXPECT_EQ(recorder->updates[1][0].clientHandle, 1u);
    EXPECT_EQ(group->Unadvise(cookie), hr::kOk);
    // Several periods pass without a call, so Unadvise has ended the updates.
    Clock::Advance(3000);
    EXPECT_EQ(recorder->updates.size(), 2u);
    // The pace stopped with the last subscription and starts again with the next.
    ASSERT_EQ(group->Advise(recorder, cookie), hr::kOk);
    // A new subscription gets its first update after 100 already; it does not wait for a full
    // period.
    Clock::Advance(100);
    EXPECT_EQ(recorder->updates.size(), 3u);
}

// A host's worker subscribes while the program's application runs; the pace starts on the GUI thread as a posted
// task, which a step of the clock delivers.
TEST_F(SimulatedServerTest, ASubscriptionMadeOnAWorkerIsPacedByTheSteppedClock) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the
    // application does, which here is to the end of the process.
    static int argc = 1;
    static char name[] = "talvane_opc_sim_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end, as in the other tests: a destroyed application would outlive the toolkit's own statics.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    ASSERT_NE(app, nullptr);
    auto server = Connect();
    std::vector<std::uint32_t> handles;
    auto group = GroupWith(*server, {"Signals.Ramp"}, handles);
    auto recorder = std::make_shared<Recorder>();
    std::uint32_t cookie = 0;
    // The thread is joined within the same statement, so Advise has returned before the clock is
    // stepped and the recorder is read.
    std::jthread([&] { EXPECT_EQ(group->Advise(recorder, cookie), hr::kOk); }).join();
    // This step has to deliver the posted start as well as the first update.
    Clock::Advance(100);
    ASSERT_EQ(recorder->updates.size(), 1u);
    Clock::Advance(1000);
    EXPECT_EQ(recorder->updates.size(), 2u);
    EXPECT_EQ(group->Unadvise(cookie), hr::kOk);
}

// Two kinds of failure are told apart. A failed server still answers GetStatus and reports Failed,
// but its reads fail; with the host down, GetStatus itself cannot get through.
TEST_F(SimulatedServerTest, AHostOffTheNetworkOrAServerThatFailsRefusesItsCalls) {
    auto server = Connect();
    std::vector<std::uint32_t> handles;
    auto group = GroupWith(*server, {"Setpoints.Count"}, handles);
    ServerState state{};
    network->SetServerFailed(kLocal, kProgId, true);
    ASSERT_EQ(server->GetStatus(state), hr::kOk);
    EXPECT_EQ(state, ServerState::Failed);
    std::vector<ItemState> states;
    std::vector<Result> errors;
    EXPECT_TRUE(hr::Failed(group->Read(handles, states, errors)));
    // The server is set right before the host goes down, so the next refusals come from the host
    // alone.
    network->SetServerFailed(kLocal, kProgId, false);
    network->SetHostUp(kLocal, false);
    EXPECT_EQ(server->GetStatus(state), hr::kCallFailed);
    std::shared_ptr<ServerList> list;
    EXPECT_EQ(network->CreateServerList(kLocal, list), hr::kServerUnavailable);
    network->SetHostUp(kLocal, true);
    // The server object from before the outage works again as soon as the host is back, without a
    // new connection.
    EXPECT_EQ(server->GetStatus(state), hr::kOk);
    EXPECT_EQ(state, ServerState::Running);
}

}  // namespace
}  // namespace tv::opc
