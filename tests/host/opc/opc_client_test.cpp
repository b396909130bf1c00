// The OPC client over simulated servers: collecting the sources, connecting, reading, subscription, the choice
// among a component's sources, checks and reconnection, writes, and the servers of the tag browser.
#include "tests/host/opc/opc_fixture.h"

#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/clients/windowslog.h"

#include <QThread>

namespace tv::opc {
namespace {

const QString kCount = QStringLiteral("Setpoints.Count");
const QString kPlantB = QStringLiteral("plant-b");

SimulatedNetwork::Tag Stored(Variant value, std::uint16_t quality = quality::kGood) {
    SimulatedNetwork::Tag tag;
    tag.value = std::move(value);
    tag.quality = quality;
    tag.writable = true;
    return tag;
}

TEST_F(OpcTest, CollectsOneItemPerSourceAndGivesANamedItemOnlyToTheFirstComponent) {
    const int both = AddInput(QStringLiteral("localhost;plant-b"), kSim, kCount);
    const int skipped = AddInput(QString(), kSim, kCount);
    const int second = AddInput(kLocal, kSim, QStringLiteral("Setpoints.Count;Setpoints.Level"));
    (void)skipped;
    network->AddServer(kPlantB, kSim);
    StartRun();

    const std::vector<ItemSnapshot> items = client->Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].host, kLocal);
    EXPECT_EQ(items[0].itemId, kCount);
    EXPECT_FALSE(items[0].lastSource);
    EXPECT_EQ(items[0].window, ControlOf(both).Handle());
    EXPECT_EQ(items[1].itemId, QStringLiteral("Setpoints.Level"));  // the second component's count went to the first
    EXPECT_EQ(items[1].window, ControlOf(second).Handle());
    EXPECT_TRUE(items[1].lastSource);
    EXPECT_EQ(items[2].host, kPlantB);
    EXPECT_TRUE(items[2].lastSource);
    EXPECT_EQ(client->HostCount(), 2);

    // The run's own notices come first, from this thread; each host's thread then tells its steps in order, while
    // the other hosts' threads tell theirs.
    const std::vector<QString> started = {
        QStringLiteral("Сбор информации об OPC из компонентов."),
        QStringLiteral("Запускаю поток OPC для localhost"),
        QStringLiteral("Запускаю поток OPC для plant-b"),
        QStringLiteral("OPC запущен."),
    };
    const std::vector<QString> texts = Texts();
    ASSERT_GE(texts.size(), started.size());
    EXPECT_EQ(std::vector<QString>(texts.begin(), texts.begin() + 4), started);
    std::vector<QString> local;
    for (const QString& text : texts)
        if (text.contains(QStringLiteral("@localhost"))) local.push_back(text);
    EXPECT_EQ(local, (std::vector<QString>{
                         QStringLiteral("CLSID для Talvane.OpcSimulation.1@localhost получен."),
                         QStringLiteral("Подключение к Talvane.OpcSimulation.1@localhost произведено успешно."),
                         QStringLiteral("Операция чтения из OPC@localhost произведена успешно"),
                     }));
    EXPECT_EQ(notices[0].type, logrecord::kProgress);
    EXPECT_EQ(notices[0].flags, logrecord::kProgressFlags);
}

TEST_F(OpcTest, TheFirstReadAndLaterUpdatesReachTheComponent) {
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{17})));
    const int index = AddInput(kLocal, kSim, kCount);
    StartRun();
    FakeOpcInput& input = Input(index);
    ASSERT_FALSE(input.delivered.empty());
    EXPECT_EQ(input.delivered.back().first, Variant(std::int32_t{17}));
    EXPECT_EQ(input.delivered.back().second, 192);

    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{18})));
    const std::size_t before = input.delivered.size();
    Clock::Advance(1000);
    Deliver();
    ASSERT_GT(input.delivered.size(), before);
    EXPECT_EQ(input.delivered.back().first, Variant(std::int32_t{18}));
}

// One item on two hosts: a good value of the first holds back the second until the first turns bad.
TEST_F(OpcTest, AComponentTakesItsFirstGoodSourceAndFallsBackWhenItsServerFails) {
    network->AddServer(kPlantB, kSim);
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{1})));
    network->SetTag(kPlantB, kSim, kCount, Stored(Variant(std::int32_t{2})));
    const int index = AddInput(QStringLiteral("localhost;plant-b"), kSim, kCount);
    FakeOpcInput& input = Input(index);
    const auto values = [&input] {
        std::vector<int> v;
        for (const auto& d : input.delivered)
            v.push_back(d.first.ToInt32().value_or(-1));
        return v;
    };
    // The hosts' threads would race to the first value; the backup joins at the first check instead, once the
    // first source has delivered.
    network->SetServerAnswering(kPlantB, kSim, false);
    StartRun();
    EXPECT_EQ(values(), std::vector<int>{1});
    network->SetServerAnswering(kPlantB, kSim, true);
    NextCheck();
    ASSERT_TRUE(client->IsConnected(kPlantB, kSim));

    // The subscription's first update gave the first host's value again, and the backup's values are held back.
    network->SetTag(kPlantB, kSim, kCount, Stored(Variant(std::int32_t{3})));
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(values(), (std::vector<int>{1, 1}));

    // The first server fails: its check turns the item uncertain, which it does not deliver, and the backup's
    // next value comes through.
    network->SetServerFailed(kLocal, kSim, true);
    NextCheck();
    EXPECT_EQ(client->Items()[0].quality, quality::kUncertain);
    EXPECT_FALSE(client->Items()[0].delivered);
    network->SetTag(kPlantB, kSim, kCount, Stored(Variant(std::int32_t{4})));
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(values(), (std::vector<int>{1, 1, 4}));

    // A bad value from the first source is not delivered; a good one takes over again.
    network->SetServerFailed(kLocal, kSim, false);
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{5}), quality::kBad));
    NextCheck();
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(input.delivered.back().first, Variant(std::int32_t{4}));
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{6})));
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(input.delivered.back().first, Variant(std::int32_t{6}));
}

TEST_F(OpcTest, TheLastSourceDeliversEvenABadQuality) {
    const int index = AddInput(kLocal, kSim, kCount);
    StartRun();
    FakeOpcInput& input = Input(index);
    network->SetServerFailed(kLocal, kSim, true);
    NextCheck();
    ASSERT_FALSE(input.delivered.empty());
    EXPECT_EQ(input.delivered.back().second, quality::kUncertain);
}

TEST_F(OpcTest, AServerThatGoesAwayIsReconnectedWhenItReturnsAndEveryItemIsWrittenBack) {
    const int index = AddInput(kLocal, kSim, QStringLiteral("Setpoints.Count;Setpoints.Level"));
    StartRun();
    client->RegisterOpcItem(Variant(std::int32_t{9}), 192, kSim, kCount, kLocal);
    NextCheck();
    ASSERT_EQ(network->Writes(kLocal, kSim).size(), 1u);

    network->SetServerAnswering(kLocal, kSim, false);
    notices.clear();
    NextCheck();
    for (const ItemSnapshot& item : client->Items())
        EXPECT_EQ(item.quality, quality::kUncertain) << item.itemId.toStdString();
    EXPECT_FALSE(client->IsConnected(kLocal, kSim));
    EXPECT_TRUE(Logged(QStringLiteral("Не могу создать объект Talvane.OpcSimulation.1@localhost (0x800706BA - %1).")
                           .arg(ErrorText(hr::kServerUnavailable))));
    EXPECT_EQ(model.ComponentCount(), 1);
    EXPECT_EQ(Input(index).tag, QStringLiteral("Setpoints.Count;Setpoints.Level"));

    network->SetServerAnswering(kLocal, kSim, true);
    NextCheck();
    EXPECT_TRUE(client->IsConnected(kLocal, kSim));
    EXPECT_TRUE(Logged(QStringLiteral("Переинициализация подключения OPC@localhost")));
    const auto writes = network->Writes(kLocal, kSim);
    ASSERT_EQ(writes.size(), 3u);  // both items, though nothing new was sent
    EXPECT_EQ(writes[1].itemId, kCount);
    EXPECT_EQ(writes[2].itemId, QStringLiteral("Setpoints.Level"));
    NextCheck();
    EXPECT_EQ(network->Writes(kLocal, kSim).size(), 3u);
}

// After a reconnection the host's thread waits on the clock before it adds the items again.
TEST_F(OpcTest, AReconnectedServerGetsItsItemsBackAfterTheSettlingWait) {
    constexpr Clock::Ms kSettle = 200;
    client = std::make_unique<OpcClient>(Environment(kSettle));
    AddInput(kLocal, kSim, kCount);
    StartRun();
    network->SetServerAnswering(kLocal, kSim, false);
    NextCheck();
    ASSERT_FALSE(client->IsConnected(kLocal, kSim));
    network->SetServerAnswering(kLocal, kSim, true);
    const QString again = QStringLiteral("Переинициализация подключения OPC@localhost");
    NextCheck();
    EXPECT_TRUE(client->IsConnected(kLocal, kSim));
    EXPECT_FALSE(Logged(again));
    Clock::Advance(kSettle - 1);
    Deliver();
    EXPECT_FALSE(Logged(again)) << "the items wait for the whole pause";
    Clock::Advance(1);
    Deliver();
    EXPECT_TRUE(Logged(again));
    ASSERT_EQ(client->Items().size(), 1u);
    EXPECT_FALSE(client->Items()[0].pending);
}

TEST_F(OpcTest, ARefusedItemWaitsUntilTheServerHasIt) {
    AddInput(kLocal, kSim, QStringLiteral("Later.Tag"));
    StartRun();
    ASSERT_EQ(client->Items().size(), 1u);
    EXPECT_TRUE(client->Items()[0].pending);
    NextCheck();
    EXPECT_TRUE(client->Items()[0].pending);
    network->SetTag(kLocal, kSim, QStringLiteral("Later.Tag"), Stored(Variant(std::int32_t{3})));
    NextCheck();
    EXPECT_FALSE(client->Items()[0].pending);
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(client->Items()[0].value, Variant(std::int32_t{3}));
}

// A server whose status is failed when its items are added takes none of them; they wait as refused ones do, and
// come once it recovers, or the server would never deliver them again.
TEST_F(OpcTest, ItemsOfAServerFailedWhenTheyAreAddedWaitUntilItRecovers) {
    network->SetServerFailed(kLocal, kSim, true);
    const int index = AddInput(kLocal, kSim, kCount);
    StartRun();
    ASSERT_EQ(client->Items().size(), 1u);
    EXPECT_TRUE(client->Items()[0].pending);
    network->SetServerFailed(kLocal, kSim, false);
    NextCheck();
    EXPECT_FALSE(client->Items()[0].pending);
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{8})));
    Clock::Advance(1000);
    Deliver();
    ASSERT_FALSE(Input(index).delivered.empty());
    EXPECT_EQ(Input(index).delivered.back().first, Variant(std::int32_t{8}));
}

TEST_F(OpcTest, ComponentValuesAreWrittenWithTheirQualityOnlyWhileTheHostAnswers) {
    AddInput(kLocal, kSim, kCount);
    AddInput(kLocal, kSim, QStringLiteral("Setpoints.Level"), true);
    StartRun();
    client->RegisterOpcItem(Variant(std::int32_t{5}), 64, kSim, QStringLiteral("No.Item"), kLocal);
    client->RegisterOpcItem(Variant(std::int32_t{5}), 64, kSim, kCount, QStringLiteral("nowhere"));
    EXPECT_FALSE(client->Items()[0].writePending);  // neither names an item of the table

    client->RegisterOpcItem(Variant(std::int32_t{5}), 64, kSim, kCount, kLocal);
    EXPECT_TRUE(client->Items()[0].writePending);
    reachability[kLocal] = 1;
    NextCheck();
    EXPECT_TRUE(network->Writes(kLocal, kSim).empty());

    reachability[kLocal] = 0;
    NextCheck();
    auto writes = network->Writes(kLocal, kSim);
    ASSERT_EQ(writes.size(), 2u);  // the new value and the automatic one
    EXPECT_EQ(writes[0].itemId, kCount);
    EXPECT_EQ(writes[0].value, Variant(std::int32_t{5}));
    EXPECT_EQ(writes[0].quality, 64);
    EXPECT_TRUE(writes[0].withQuality);
    EXPECT_EQ(writes[1].itemId, QStringLiteral("Setpoints.Level"));
    NextCheck();
    writes = network->Writes(kLocal, kSim);
    ASSERT_EQ(writes.size(), 3u);  // only the automatic item again
    EXPECT_EQ(writes[2].itemId, QStringLiteral("Setpoints.Level"));

    running = false;
    NextCheck();
    EXPECT_EQ(network->Writes(kLocal, kSim).size(), 3u);  // a stopped project is not checked
}

TEST_F(OpcTest, TheFirstCheckTellsTheReachabilityAndLaterOnesOnlyItsChange) {
    AddInput(kLocal, kSim, kCount);
    StartRun();
    const auto reach = [this] {
        std::vector<Notice> found;
        for (const Notice& n : notices)
            if (n.text.startsWith(QStringLiteral("Хост "))) found.push_back(n);
        return found;
    };
    NextCheck();
    NextCheck();
    ASSERT_EQ(reach().size(), 1u);
    EXPECT_EQ(reach()[0].text, QStringLiteral("Хост localhost доступен (0x0)"));
    EXPECT_EQ(reach()[0].type, 0);
    EXPECT_EQ(reach()[0].flags, logrecord::kProgressFlags);
    reachability[kLocal] = 1;
    NextCheck();
    NextCheck();
    ASSERT_EQ(reach().size(), 2u);
    EXPECT_EQ(reach()[1].text, QStringLiteral("Хост localhost недоступен (0x1)"));
    EXPECT_EQ(reach()[1].type, logrecord::kFailure);
    EXPECT_EQ(reach()[1].flags, logrecord::kFailureFlags);
}

TEST_F(OpcTest, EachConnectionFailureHasItsNotice) {
    struct Case {
        const char* name;
        std::function<void(SimulatedNetwork&)> arrange;
        QString host, progId, notice;
    };
    const QString other = QStringLiteral("Other.Server.1");
    const std::vector<Case> cases = {
        {"unknown host",
         {},
         QStringLiteral("nowhere"),
         kSim,
         QStringLiteral("Не могу создать объект OpcEnum@nowhere (0x800706BA - %1).")
             .arg(ErrorText(hr::kServerUnavailable))},
        {"no connection points", [](SimulatedNetwork& n) { n.SetGroupInterfaces(kLocal, kSim, true, true, false); },
         kLocal, kSim,
         QStringLiteral("Отсутствует интерфейс IConnectionPointContainer для Talvane.OpcSimulation.1@localhost "
                        "(0x80004002 - %1).")
             .arg(ErrorText(hr::kNoInterface))},
        {"no synchronous I/O", [](SimulatedNetwork& n) { n.SetGroupInterfaces(kLocal, kSim, false, false, true); },
         kLocal, kSim,
         QStringLiteral("Отсутствует интерфейс ввода-вывода для Talvane.OpcSimulation.1@localhost (0x80004002 - %1).")
             .arg(ErrorText(hr::kNoInterface))},
    };
    for (const Case& c : cases) {
        network->Reset();
        if (c.arrange) c.arrange(*network);
        notices.clear();
        EXPECT_EQ(client->AddServer(c.host, c.progId), OpcClient::AddResult::Failed) << c.name;
        EXPECT_TRUE(Logged(c.notice)) << c.name << ": " << Texts().back().toStdString();
        EXPECT_EQ(notices.back().flags, logrecord::kOpcFailureFlags) << c.name;
        EXPECT_EQ(client->HostCount(), 0) << c.name;  // the record went again
        EXPECT_EQ(network->Subscribers(kLocal, kSim), 0) << c.name;
    }
    // A ProgID that the host does not offer fails after its class id was looked for, without a notice of its own.
    network->Reset();
    notices.clear();
    EXPECT_EQ(client->AddServer(kLocal, other), OpcClient::AddResult::Failed);
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("CLSID для Other.Server.1@localhost получен.")});
}

TEST_F(OpcTest, TheBrowsersServersJoinTheTableOnceAndLeaveIt) {
    EXPECT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::Connected);
    EXPECT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::AlreadyConnected);
    EXPECT_NE(client->ServerOf(kLocal, kSim), nullptr);
    EXPECT_EQ(network->Subscribers(kLocal, kSim), 1);
    EXPECT_TRUE(client->RemoveServer(kLocal, kSim));
    EXPECT_FALSE(client->RemoveServer(kLocal, kSim));
    EXPECT_EQ(client->ServerOf(kLocal, kSim), nullptr);
    EXPECT_EQ(network->Subscribers(kLocal, kSim), 0);
}

TEST_F(OpcTest, RemovingAServerThatHoldsAComponentsFirstSourceLeavesItsBackupInCharge) {
    network->AddServer(kPlantB, kSim);
    const int index = AddInput(QStringLiteral("localhost;plant-b"), kSim, kCount);
    StartRun();
    ASSERT_TRUE(client->RemoveServer(kLocal, kSim));
    ASSERT_EQ(client->Items().size(), 1u);
    network->SetTag(kPlantB, kSim, kCount, Stored(Variant(std::int32_t{8})));
    Clock::Advance(1000);
    Deliver();
    EXPECT_EQ(Input(index).delivered.back().first, Variant(std::int32_t{8}));
}

TEST_F(OpcTest, AValueForATableRebuiltSinceIsDropped) {
    const int index = AddInput(kLocal, kSim, kCount);
    running = true;
    client->OpcStartThread();  // posts the first read's value
    client->OpcStartThread();  // and the table is rebuilt before it arrives
    Deliver();
    EXPECT_EQ(Input(index).delivered.size(), 1u);  // only the new table's value
}

TEST_F(OpcTest, AComponentClosedMeanwhileGetsNothingAndNothingBreaks) {
    const int index = AddInput(kLocal, kSim, kCount);
    running = true;
    client->OpcStartThread();
    ControlOf(index).DestroyWindow();
    Deliver();
    NextCheck();
    EXPECT_EQ(client->Items().size(), 1u);
}

// The program's own road: it drains the host threads rather than stepping the clock.
TEST_F(OpcTest, HostThreadsConnectReadWriteAndEndWhenDrained) {
    running = true;
    network->SetTag(kLocal, kSim, kCount, Stored(Variant(std::int32_t{21})));
    AddInput(kLocal, kSim, kCount);
    client->OpcStartThread();
    client->Drain();
    Deliver();
    ASSERT_EQ(Input(0).delivered.size(), 1u);
    EXPECT_EQ(Input(0).delivered[0].first, Variant(std::int32_t{21}));
    // The host thread's notices reach the log on this thread.
    EXPECT_TRUE(Logged(QStringLiteral("Подключение к Talvane.OpcSimulation.1@localhost произведено успешно.")));
    client->RegisterOpcItem(Variant(std::int32_t{22}), 192, kSim, kCount, kLocal);
    client->CheckHosts();
    client->Drain();
    EXPECT_EQ(network->TagState(kLocal, kSim, kCount).value, Variant(std::int32_t{22}));
    client->StopOpcThreads();
    EXPECT_EQ(network->Subscribers(kLocal, kSim), 0);
}

}  // namespace
}  // namespace tv::opc
