// The channel list as the program feeds it: the host pushes the channels of the
// measurement server stand-in, and the list follows the server's changes.
#include "tests/host/file/file_fixture.h"

#include "base/contract.h"
#include "host/project/channel_server.h"
#include "platform/window/clock.h"
#include "suite/clients/ostrel.h"
#include "suite/server/server.h"
#include "suite/server/source.h"

namespace tv {
namespace {

// Connects a real client to the in-process server and hands it to the project model, then adds and
// removes a channel and watches the list's IsActive. A server change reaches the list when
// Refresh() sends the channels again and moves the clock on, so each check follows a Refresh().
struct NoSite final : ControlSite {
    void OnControlEvent(Control&, DispId, std::span<Variant>) override {}
};

class ServerChannels : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // The server is a single shared instance, so channels left by an earlier test must go
        // before the client connects.
        server::Server::Instance().Reset();
        QString error;
        ASSERT_TRUE(ostrel.Create(nullptr, &site, 1700, {}, false, &error)) << error.toStdString();
        ostrel.Connect();
        model.server = &adapter;
        pages->CreatePageFrame(QStringLiteral("Каналы"));
    }
    void TearDown() override {
        // The model lets go of the adapter before the client behind it is disconnected and
        // destroyed; the base is torn down last.
        model.server = nullptr;
        ostrel.Disconnect();
        ostrel.Destroy();
        FileTest::TearDown();
    }
    // What the program does after the server tells of a change: the lists again to every client it knows.
    void Refresh() {
        // A copy, so the loop stays valid even if sending changes the model's list.
        const std::vector<WindowHandle> clients = model.serverClients;
        for (WindowHandle window : clients)
            model.SendChannelList(window);
        // The list compares its channel a second after the push, so IsActive is settled only after
        // this.
        Clock::Advance(1000);
    }
    NoSite site;
    CDOstrel ostrel;
    // Holds a reference to ostrel, so it is declared after it.
    ChannelServerOf<CDOstrel> adapter{ostrel};
};

TEST_F(ServerChannels, TheChannelListFollowsTheServersChannels) {
    server::ChannelSpec spec;
    spec.name = QStringLiteral("Датчик давления");
    spec.unit = QStringLiteral("кПа");
    const std::int32_t id = server::Server::Instance().AddTestChannel(spec, server::MakeTone({}));
    ASSERT_NE(id, 0);
    const Dropped list = Drop("JOV.JovChanList.1", 0, true);
    const WindowHandle shown = model.Component(list.op).Instance().window;
    EXPECT_NE(std::find(model.serverClients.begin(), model.serverClients.end(), shown), model.serverClients.end())
        << "the list on the run screen announced itself as a client";
    // The list is tied to the channel by name. This is set once, and the channel added again later
    // under that name makes the list active without another Set.
    Set(list.op, u"Channel", QStringLiteral("Датчик давления"));
    Refresh();
    EXPECT_EQ(Get(list.op, u"IsActive").ToBool(), true);

    ASSERT_TRUE(server::Server::Instance().RemoveChannel(id));
    Refresh();
    EXPECT_EQ(Get(list.op, u"IsActive").ToBool(), false) << "the channel left the server";
    const std::int32_t again = server::Server::Instance().AddTestChannel(spec, server::MakeTone({}));
    Refresh();
    EXPECT_EQ(Get(list.op, u"IsActive").ToBool(), true);
    EXPECT_NE(again, 0);
}

}  // namespace
}  // namespace tv
