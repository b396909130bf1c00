// The tag browser, the connection dialog and the RPC ping over the simulated servers: the cells' texts, connecting
// and refusing, walking the address space, disconnecting, the menu commands and the nodes after a run start.
#include "host/opc/opc_dialogs.h"

#include "host/treelist/tree_list.h"
#include "tests/host/opc/opc_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

namespace tv::opc {
namespace {

// Each row sends one variant through ValueTypeText and ValueText, the two functions behind the
// type and value cells. The borders of QualityText and the dates of TimeStampText are checked
// below the table.
TEST(OpcCells, ShowTheValueItsTypeTheQualityAndTheTime) {
    struct Case {
        Variant value;
        const char* type;
        const char* text;
    };
    // Reals are expected with six decimals, so 1.5 reads 1.500000. An empty variant shows a dash,
    // while the 64-bit integer in the last row has no named type here: its type cell falls back to
    // the bare number 20 and its text stays empty.
    const Case cases[] = {
        {Variant(), "VT_EMPTY", "-"},
        {Variant(std::int16_t{-5}), "VT_I2", "-5"},
        {Variant(std::int32_t{123456}), "VT_I4", "123456"},
        {Variant(1.5f), "VT_R4", "1.500000"},
        {Variant(-2.25), "VT_R8", "-2.250000"},
        {Variant(QStringLiteral("текст")), "VT_BSTR", "текст"},
        {Variant(VBool::FromRaw(-1)), "VT_BOOL", "true"},
        {Variant(VBool::FromRaw(0)), "VT_BOOL", "false"},
        {Variant(VBool::FromRaw(1)), "VT_BOOL", "false"},  // only -1 reads as true
        {Variant(std::uint16_t{65535}), "VT_UI2", "65535"},
        {Variant(std::uint32_t{4000000000u}), "VT_UI4", "4000000000"},
        {Variant(std::int64_t{7}), "20", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueTypeText(c.value), QString::fromUtf8(c.type)) << c.type;
        EXPECT_EQ(ValueText(c.value), QString::fromUtf8(c.text)) << c.type;
    }
    // The pairs sit on the borders of the bands: 63 still belongs to the first, 64 opens the
    // second and 191 closes it, and 192 is the good value. 255 and -1 get an empty text, not the
    // name of a neighbouring band.
    EXPECT_EQ(QualityText(0), QStringLiteral("BAD (0)"));
    EXPECT_EQ(QualityText(63), QStringLiteral("BAD (63)"));
    EXPECT_EQ(QualityText(64), QStringLiteral("UNCERTAN (64)"));
    EXPECT_EQ(QualityText(191), QStringLiteral("UNCERTAN (191)"));
    EXPECT_EQ(QualityText(192), QStringLiteral("GOOD (192)"));
    EXPECT_EQ(QualityText(255), QString());
    EXPECT_EQ(QualityText(-1), QString());
    // 45000.5 days after 30 December 1899 is noon on 15 March 2023.
    EXPECT_EQ(TimeStampText(Variant(45000.5)), QStringLiteral("2023.03.15 12:00:00"));
    // The same in a zone whose offset has changed since 1899 and that keeps summer time.
    {
        // The zone belongs to the whole process, so the old value is kept and put back for the
        // tests that run later. tzset makes the C library take up each change of the variable.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // 45122.5 is 122 days after the date above, which makes it 15 July, when Berlin is on
        // summer time. The hour must still read 12, so the zone's offset may not leak into the
        // text.
        EXPECT_EQ(TimeStampText(Variant(45122.5)), QStringLiteral("2023.07.15 12:00:00"));
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. Only the first may be unset again, since an empty TZ means something else to
        // the C library than a missing one.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }
    // A day count far beyond the calendar and a variant that holds no date end in the same text,
    // so the cell is never left blank for them.
    EXPECT_EQ(TimeStampText(Variant(1e12)), QStringLiteral("Invalid DateTime"));
    EXPECT_EQ(TimeStampText(Variant(QStringLiteral("x"))), QStringLiteral("Invalid DateTime"));
}

// Puts a tag browser over the client of OpcTest. Its first action records what the add command
// passes on and reports success; the second is left empty, since the tests here send only the add
// command.
class OpcDialogTest : public OpcTest {
protected:
    static void SetUpTestSuite() {
        // Widgets need an application object before the first of them is made. QApplication keeps
        // referring to argc and argv for as long as it lives, hence the statics, and one that
        // already exists is used as it is.
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "talvane-opc-dialogs-test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        OpcTest::SetUpTestSuite();
    }
    void SetUp() override {
        // The base comes first because the browser is built on *client, which OpcTest::SetUp
        // creates. TearDown goes the other way round, so the browser never outlives its client.
        OpcTest::SetUp();
        browser = std::make_unique<COPCTagsTreeListDlg>(
            *client,
            TagActions{[this](const QString& h, const QString& p, const QString& i) {
                           added.push_back({h, p, i});
                           return true;
                       },
                       {}},
            nullptr);
    }
    void TearDown() override {
        browser.reset();
        OpcTest::TearDown();
    }
    // The child of a node with this text.
    TreeItem Child(TreeItem node, const QString& text) {
        // Looks at direct children only, by the text of column 0, so the node has to be expanded
        // before. The result 0 means that no child has this text.
        for (TreeItem c = browser->Tree().GetChildItem(node); c != 0; c = browser->Tree().GetNextSiblingItem(c))
            if (browser->Tree().GetItemText(c, 0) == text) return c;
        return 0;
    }
    int Image(TreeItem node) {
        TreeItemData data;
        // The mask says which fields GetItem is to fill, and the item field names the node that is
        // asked about.
        data.mask = treelist::TVIF_HANDLE | treelist::TVIF_IMAGE;
        data.item = node;
        browser->Tree().GetItem(data);
        return data.image;
    }
    int ChildCount(TreeItem node) {
        int n = 0;
        for (TreeItem c = browser->Tree().GetChildItem(node); c != 0; c = browser->Tree().GetNextSiblingItem(c))
            ++n;
        return n;
    }

    std::unique_ptr<COPCTagsTreeListDlg> browser;
    std::vector<std::vector<QString>> added;
};

// Three dialogs share one client: the first connects, the second asks for the same pair again, and
// the third names an unknown host. OK stays disabled until both the host and the server are filled
// in.
TEST_F(OpcDialogTest, TheConnectionDialogConnectsOnceAndRefusesWithItsMessages) {
    COPCConnectDlg dialog(*client, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connect to OPC server"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.HostBox()->setEditText(kLocal);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.ServerBox()->setEditText(kSim);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(client->IsConnected(kLocal, kSim));
    EXPECT_TRUE(questions.messages.empty());

    COPCConnectDlg again(*client, nullptr);
    again.HostBox()->setEditText(kLocal);
    again.ServerBox()->setEditText(kSim);
    again.accept();
    EXPECT_NE(again.result(), QDialog::Accepted);
    // A repeated connection gives two messages in order, first the particular reason and then the
    // dialog's general refusal. Only the endings are compared, so whatever the recorder holds
    // before them does not matter.
    ASSERT_EQ(questions.messages.size(), 2u);
    EXPECT_TRUE(questions.messages[0].endsWith(
        QStringLiteral("Сервер Talvane.OpcSimulation.1 на хосте localhost уже подключен.")));
    EXPECT_TRUE(questions.messages[1].endsWith(QStringLiteral("Can't connect to server.")));

    // Emptied so that the count below covers the third dialog alone. An unknown host brings just
    // the general message.
    questions.messages.clear();
    COPCConnectDlg nowhere(*client, nullptr);
    nowhere.HostBox()->setEditText(QStringLiteral("nowhere"));
    nowhere.ServerBox()->setEditText(kSim);
    nowhere.accept();
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_TRUE(questions.messages[0].endsWith(QStringLiteral("Can't connect to server.")));
    // Still the one host of the first dialog: neither the repeated connection nor the failed one
    // leaves an entry behind.
    EXPECT_EQ(client->HostCount(), 1);
}

TEST_F(OpcDialogTest, TheBrowserWalksTheAddressSpaceOnceAndFillsTheItemCells) {
    // The value 42, its type and the quality 64 given here must come back in columns 1 to 3 of the
    // node. The tag is set before the browser walks the server.
    network->SetTag(kLocal, kSim, QStringLiteral("Setpoints.Count"),
                    SimulatedNetwork::Tag{VarType::I4, {}, Variant(std::int32_t{42}), 64, {}, true, {}});
    ASSERT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::Connected);
    CTreeListCtrl& tree = browser->Tree();
    const TreeItem server = browser->AddServerNode(kLocal, kSim);
    EXPECT_EQ(tree.GetItemText(server, 0), QStringLiteral("Talvane.OpcSimulation.1 (localhost)"));
    EXPECT_EQ(Image(server), COPCTagsTreeListDlg::kServerImage);
    // A path holds only the names below the server, so the server node's own path is empty.
    EXPECT_EQ(browser->NodePath(server), QString());

    // Expanded through the tree control here and through the browser's ExpandNode further down;
    // the children are there after either.
    tree.Expand(server, treelist::TVE_EXPAND);
    EXPECT_EQ(ChildCount(server), 4);
    const TreeItem setpoints = Child(server, QStringLiteral("Setpoints"));
    ASSERT_NE(setpoints, 0u);
    EXPECT_EQ(Image(setpoints), COPCTagsTreeListDlg::kBranchImage);
    browser->ExpandNode(setpoints);
    const TreeItem count = Child(setpoints, QStringLiteral("Count"));
    ASSERT_NE(count, 0u);
    EXPECT_EQ(Image(count), COPCTagsTreeListDlg::kItemImage);
    EXPECT_EQ(browser->NodePath(count), QStringLiteral("Setpoints.Count"));
    EXPECT_EQ(tree.GetItemText(count, 1), QStringLiteral("42"));
    EXPECT_EQ(tree.GetItemText(count, 2), QStringLiteral("VT_I4"));
    EXPECT_EQ(tree.GetItemText(count, 3), QStringLiteral("UNCERTAN (64)"));
    // Only checked for being filled, as the test sets no time of its own to compare with.
    EXPECT_FALSE(tree.GetItemText(count, 4).isEmpty());

    const int children = ChildCount(setpoints);
    browser->ExpandNode(setpoints);
    EXPECT_EQ(ChildCount(setpoints), children);  // a node with children is not browsed again

    // Deeper levels join their names with dots.
    const TreeItem plant = Child(server, QStringLiteral("Plant"));
    browser->ExpandNode(plant);
    const TreeItem tank = Child(plant, QStringLiteral("Tank1"));
    browser->ExpandNode(tank);
    EXPECT_EQ(browser->NodePath(Child(tank, QStringLiteral("Valve"))), QStringLiteral("Plant.Tank1.Valve"));
}

// The command works on the selected node. A branch has no value to add, so the action must not be
// called for it; for an item it is called once, with the host, the server and the dotted path.
TEST_F(OpcDialogTest, TheMenuCommandsTakeOnlyItemNodes) {
    ASSERT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::Connected);
    CTreeListCtrl& tree = browser->Tree();
    const TreeItem server = browser->AddServerNode(kLocal, kSim);
    browser->ExpandNode(server);
    const TreeItem signalBranch = Child(server, QStringLiteral("Signals"));
    browser->ExpandNode(signalBranch);
    tree.SelectItem(signalBranch);
    browser->OnCommand(COPCTagsTreeListDlg::kAddTag);
    EXPECT_TRUE(added.empty());
    tree.SelectItem(Child(signalBranch, QStringLiteral("Sine")));
    browser->OnCommand(COPCTagsTreeListDlg::kAddTag);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], (std::vector<QString>{kLocal, kSim, QStringLiteral("Signals.Sine")}));
}

TEST_F(OpcDialogTest, DisconnectTakesOnlyServerNodesAndARunStartDropsTheNodesOfItsServers) {
    ASSERT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::Connected);
    CTreeListCtrl& tree = browser->Tree();
    const TreeItem server = browser->AddServerNode(kLocal, kSim);
    browser->ExpandNode(server);
    // A node below the server is selected first: the command must leave the connection alone. Only
    // with the server node itself selected does it disconnect, remove the node and end the
    // subscriptions.
    tree.SelectItem(Child(server, QStringLiteral("Signals")));
    browser->OnDisconnect();
    EXPECT_TRUE(client->IsConnected(kLocal, kSim));
    tree.SelectItem(server);
    browser->OnDisconnect();
    EXPECT_FALSE(client->IsConnected(kLocal, kSim));
    EXPECT_EQ(tree.GetRootItem(), 0u);
    EXPECT_EQ(network->Subscribers(kLocal, kSim), 0);

    // The run start empties the table: a node whose server is gone goes too, and no node addresses another server.
    ASSERT_EQ(client->AddServer(kLocal, kSim), OpcClient::AddResult::Connected);
    browser->AddServerNode(kLocal, kSim);
    // The client calls this back when it has rebuilt its table, and the browser then compares its
    // nodes with it. The test adds no OPC input, so the run collects no server and the node has to
    // go.
    client->SetTableRebuilt([this] { browser->DropStaleNodes(); });
    StartRun();
    EXPECT_EQ(tree.GetRootItem(), 0u);
}

// The dialog needs no client. OnCheck is called directly and the labels are read right after it,
// so the result must be in place when it returns.
TEST_F(OpcDialogTest, TheRpcPingTellsWhetherTheServerListActivates) {
    CRpcPingDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("RPC пинг"));
    EXPECT_EQ(dialog.TimeoutEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("Статус не определён"));
    dialog.ComputerEdit()->setText(kLocal);
    dialog.OnCheck();
    EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("Доступен"));
    // The details begin with the result code as eight hex digits, zero for success. For the
    // unknown host it is 0x800706BA, the code for an unavailable RPC server, followed by its error
    // text.
    EXPECT_TRUE(dialog.DetailsEdit()->toPlainText().startsWith(QStringLiteral("0x00000000: ")));
    dialog.ComputerEdit()->setText(QStringLiteral("nowhere"));
    dialog.OnCheck();
    EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("Недоступен"));
    EXPECT_EQ(dialog.DetailsEdit()->toPlainText(), QStringLiteral("0x800706BA: ") + ErrorText(hr::kServerUnavailable));
}

}  // namespace
}  // namespace tv::opc
