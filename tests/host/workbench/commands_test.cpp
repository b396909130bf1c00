// The page views' menus and commands on pages without widgets: what the menus offer, that every catalogue entry
// inserts its own component, the neighbour lists, debugging, the group comment, deleting, and the superposition
// generator's rule for new links.
#include "host/workbench/component_commands.h"
#include "host/workbench/link_wiring.h"

#include "base/component.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"
#include "tests/host/pages/page_fixture.h"

namespace tv::workbench {
namespace {

// An external connection: a sender or a receiver, which records the list it is given.
class Connection final : public CJovBasicOle {
public:
    // Registers the members under names and numbers. The tests never call Fill directly: it runs
    // when the edited component's "FillNaibList" is called, so a changed name would leave the
    // recorded list empty.
    static void Describe(Members<Connection>& m) {
        m.Method(1, "FillNaibList", "Список соседей", &Connection::Fill);
        m.Property(2, "Receiver", "Приёмник", &Connection::receiver);
    }
    // A zero window starts a new list and is counted, any other window is one neighbour. A reset
    // does not clear `listed`, so editing the same connection twice would leave both lists in it;
    // the test below edits each connection at most once.
    std::int32_t Fill(std::int32_t window, QString caption) {
        if (window == 0)
            ++resets;
        else
            listed.emplace_back(window, std::move(caption));
        return 0;
    }
    // False makes the connection a sender, so a test has to set the flag on the ones it wants as
    // receivers before editing.
    bool receiver = false;
    int resets = 0;
    std::vector<std::pair<std::int32_t, QString>> listed;

protected:
    // Gives each instance a caption of its own, which the neighbour test compares with the caption
    // passed to Fill.
    void OnCreate() override { SetNumberedCaption(QStringLiteral("Связь")); }
};

constexpr const char* kConnection = "JOV.ExternalConnect.1";

// Looks at the top level only and takes the first item with that text. Null means no such item,
// while an item without children gives a pointer to an empty vector. The result points into
// `menu`, which must stay alive while it is used.
const std::vector<MenuItem>* Submenu(const std::vector<MenuItem>& menu, const QString& text) {
    for (const MenuItem& item : menu)
        if (item.text == text) return &item.submenu;
    return nullptr;
}

// Depth-first search through all submenus, null when the id is nowhere. The pointer refers into
// `menu`, so with a temporary menu it may be used only within the same full expression, as the
// one-line checks below do.
const MenuItem* FindId(const std::vector<MenuItem>& menu, int id) {
    for (const MenuItem& item : menu) {
        // A separator may carry an id too, so a matching id alone does not make it a command.
        if (item.id == id && !item.IsSeparator()) return &item;
        if (const MenuItem* inner = FindId(item.submenu, id)) return inner;
    }
    return nullptr;
}

class CommandsTest : public PageTest {
protected:
    static void SetUpTestSuite() {
        PageTest::SetUpTestSuite();
        // Static because the registry is handed the factory's address, which must stay valid after
        // this function returns.
        static jov::ComponentFactory<Connection> connection(kConnection, "");
        // The comma expression runs the registration for its side effect and yields true. As a
        // static initialiser it runs once, even if the suite is set up again in the same process.
        static const bool registered = (classes::RegisterFactory(&connection), true);
        (void)registered;
    }
    void SetUp() override {
        PageTest::SetUp();
        // Entries 0 to 316 make the plain probe; the last one, beyond the first 300 commands, the twin.
        for (int i = 0; i < 318; ++i) {
            // Entry 317 is the odd one out: the twin class, and the only entry allowed on the run
            // view. The menu counts and the insert tests below rely on this.
            const bool last = i == 317;
            PaletteEntry e;
            // The index equals the position in the palette, and the tests expect it as the offset
            // from kFirstInsert: entry 317 has the command kFirstInsert + 317.
            e.index = i;
            e.group = i < 200 ? 1 : 2;
            e.groupName = i < 200 ? QStringLiteral("Вычисления") : QStringLiteral("Индикаторы");
            e.name = QStringLiteral("Компонент %1").arg(i);
            e.progId = QString::fromLatin1(last ? hostprobe::kTwin : hostprobe::kProbe);
            // An unresolved program id gives a null class id here instead of failing the set-up.
            e.classId = classes::ClassIdFromProgId(e.progId).value_or(QUuid());
            e.inDesign = true;
            e.inOperate = last;
            model.catalogue.palette.push_back(e);
        }
    }
    PageViews Views() { return {*design, *run}; }
    CJovBasicOle& Base(int index) { return As<CJovBasicOle>(index); }
    // The link ends of the instance that are wired, blanks left by unlinking not counted.
    int LiveEnds(int index) {
        int n = 0;
        // The list keeps blank entries after unlinking, so its size would overstate the wiring;
        // each entry that is not blank adds one.
        for (const jov::LinkRecord& end : Base(index).Links())
            n += !end.IsBlank();
        return n;
    }
};

TEST_F(CommandsTest, EveryCatalogueEntryInsertsItsOwnComponentAndPageLinksFollowThem) {
    // The 318 entries take offsets 0 to 317, so the first page link gets offset 318. A fixed limit
    // of 300 component commands would make the two ranges collide.
    EXPECT_EQ(FirstPageLinkCommand(model), kFirstInsert + 318);
    const std::vector<MenuItem> menu = ViewMenu(model, *design, {QStringLiteral("Страница 1")}, false);
    const MenuItem* last = FindId(menu, kFirstInsert + 317);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, QStringLiteral("Компонент 317"));
    const MenuItem* page = FindId(menu, kFirstInsert + 318);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text, QStringLiteral("Страница 1"));

    ASSERT_TRUE(OnInsertComponent(model, Views(), true, 317, {120, 80}));
    // The operator instance is record 0 and its scheme twin record 1; the next insertion adds 2
    // and 3 in the same order.
    ASSERT_EQ(model.ComponentCount(), 2) << "the entry has both instances";
    EXPECT_EQ(model.Component(0).progId, QString::fromLatin1(hostprobe::kTwin));
    EXPECT_TRUE(model.Component(0).isOperatorView);
    EXPECT_EQ(model.Component(1).instanceRect.left, 120);
    EXPECT_EQ(model.Component(1).instanceRect.top, -80) << "scheme y grows upwards";
    EXPECT_FALSE(model.drag.active);

    // On the run view the operator window lands at the point, its scheme twin at (0, 25) of the design view.
    ASSERT_TRUE(OnInsertComponent(model, Views(), false, 317, {130, 90}));
    ASSERT_EQ(model.ComponentCount(), 4);
    EXPECT_EQ(ControlOf(2).WindowRect().left, 130);
    EXPECT_EQ(ControlOf(2).WindowRect().top, 90);
    EXPECT_EQ(model.Component(3).instanceRect.left, 0);
    EXPECT_EQ(model.Component(3).instanceRect.top, -25);
    // Both pairs are of the same class, so this also shows that the second scheme instance is
    // paired with its own operator instance and not with record 0.
    EXPECT_EQ(model.FindTwin(3), 2);

    // Index 318 is one past the last entry: it must be refused without adding a record.
    EXPECT_FALSE(OnInsertComponent(model, Views(), true, 318, {0, 0}));
    EXPECT_FALSE(OnInsertComponent(model, Views(), false, 5, {0, 0})) << "a scheme-only entry on the run view";
    EXPECT_EQ(model.ComponentCount(), 4);
    // The page link's component is not among the libraries: the link creates nothing.
    EXPECT_TRUE(OnInsertPageLink(model, Views(), true, QStringLiteral("Страница 1"), {0, 0}));
    EXPECT_EQ(model.ComponentCount(), 4);
}

TEST_F(CommandsTest, TheViewMenuOffersWhatTheViewCanShowAndNoComponentsWhileRunning) {
    // Reduces a view's component menu to "group:count" strings, empty when the menu has no
    // components item. The model is captured by reference, so a later call sees the changed
    // `running` flag.
    const auto groupsOf = [&](const CBasic& view) {
        const std::vector<MenuItem> menu = ViewMenu(model, view, {}, false);
        std::vector<QString> names;
        if (const auto* components = Submenu(menu, QStringLiteral("Компоненты ВП")))
            for (const MenuItem& group : *components)
                names.push_back(group.text + u':' + QString::number(group.submenu.size()));
        return names;
    };
    // Entries 0 to 199 give 200 and entries 200 to 317 give 118. The pages group is listed with 0
    // because no page names are passed.
    EXPECT_EQ(groupsOf(*design),
              (std::vector<QString>{QStringLiteral("Вычисления:200"), QStringLiteral("Индикаторы:118"),
                                    QStringLiteral("Страницы:0")}));
    // Entry 317 alone is open to the run view, so the first group, left with nothing, drops out,
    // while the empty pages group stays.
    EXPECT_EQ(groupsOf(*run), (std::vector<QString>{QStringLiteral("Индикаторы:1"), QStringLiteral("Страницы:0")}));
    EXPECT_NE(FindId(ViewMenu(model, *design, {}, false), kGroupComment), nullptr);
    EXPECT_EQ(FindId(ViewMenu(model, *run, {}, false), kGroupComment), nullptr);
    // The two calls differ in the last argument alone, which decides whether pasting is enabled;
    // the item itself is present either way.
    EXPECT_FALSE(FindId(ViewMenu(model, *run, {}, false), kPasteHere)->enabled);
    EXPECT_TRUE(FindId(ViewMenu(model, *run, {}, true), kPasteHere)->enabled);

    model.running = true;
    EXPECT_TRUE(groupsOf(*design).empty());
    EXPECT_NE(FindId(ViewMenu(model, *design, {}, false), kRunStop), nullptr);
    model.running = false;
}

TEST_F(CommandsTest, TheComponentMenuFollowsTheSelectionAndTheLayout) {
    // Drop yields a pair, an operator and a scheme instance; Create yields a single instance
    // without a twin. The menu has to tell the two apart.
    const Dropped twin = Drop(hostprobe::kTwin);
    const int alone = Create(hostprobe::kProbe, true);
    Select({twin.op});
    std::vector<MenuItem> menu = ComponentMenu(model, *run);
    ASSERT_NE(Submenu(menu, QStringLiteral("Порядок")), nullptr) << "z-order in the operator layout";
    EXPECT_NE(FindId(menu, kBringToFront), nullptr);
    ASSERT_NE(FindId(menu, kFindTwin), nullptr);
    EXPECT_TRUE(FindId(menu, kFindTwin)->enabled);
    EXPECT_EQ(FindId(menu, kAddToDebug)->text, QStringLiteral("Добавить в отладку"));

    Select({twin.scheme, alone});
    menu = ComponentMenu(model, *design);
    EXPECT_EQ(Submenu(menu, QStringLiteral("Порядок")), nullptr);
    EXPECT_EQ(FindId(menu, kFindTwin), nullptr) << "two selected";
    for (int id : {kEditComponent, kCustomProperties, kDeleteComponent, kCopyComponent})
        EXPECT_NE(FindId(menu, id), nullptr) << id;

    Select({alone});
    EXPECT_EQ(FindId(ComponentMenu(model, *design), kFindTwin), nullptr) << "no twin";

    // Destroys the operator window but leaves its record, so the scheme instance still has a twin
    // on record: the item is shown, but disabled.
    run->DestroyInstance(ControlOf(twin.op).Handle());
    Select({twin.scheme});
    ASSERT_NE(FindId(ComponentMenu(model, *design), kFindTwin), nullptr);
    EXPECT_FALSE(FindId(ComponentMenu(model, *design), kFindTwin)->enabled) << "greyed: the twin's window is gone";
    // Running the disabled command anyway must give -1, meaning there is no twin to go to.
    EXPECT_EQ(OnComponentCommand(model, *design, kFindTwin).locateTwin, -1);
    // A group comment is a component record that can be selected like the others, yet it must
    // offer neither of the debugging commands.
    const int group = OnGroupComment(model, *design, {0, 0});
    Select({group});
    menu = ComponentMenu(model, *design);
    EXPECT_EQ(FindId(menu, kAddToDebug), nullptr);
    EXPECT_EQ(FindId(menu, kRemoveFromDebug), nullptr);
}

TEST_F(CommandsTest, DebuggingSwitchesReportModeOnBothInstances) {
    const Dropped twin = Drop(hostprobe::kTwin);
    Select({twin.scheme});
    OnComponentCommand(model, *design, kAddToDebug);
    // The report flags are checked after the posted messages have been delivered, as the command's
    // effects may still be waiting in the queue when it returns.
    DeliverPostedMessages();
    EXPECT_TRUE(model.Component(twin.scheme).isDebug);
    EXPECT_TRUE(model.Component(twin.op).isDebug);
    EXPECT_TRUE(Base(twin.scheme).ReportFlag());
    EXPECT_TRUE(Base(twin.op).ReportFlag());
    EXPECT_EQ(FindId(ComponentMenu(model, *design), kRemoveFromDebug)->text, QStringLiteral("Убрать из отладки"));

    // Cleared so that the count of 1 below comes from the removal alone and not from the earlier
    // command.
    mainFrame.showProperties = 0;
    OnComponentCommand(model, *design, kRemoveFromDebug);
    DeliverPostedMessages();
    EXPECT_FALSE(Base(twin.scheme).ReportFlag());
    EXPECT_FALSE(Base(twin.op).ReportFlag());
    EXPECT_FALSE(model.Component(twin.op).isDebug);
    EXPECT_EQ(mainFrame.showProperties, 1) << "the property pane follows the current component";
    EXPECT_EQ(mainFrame.lastShown, static_cast<WParam>(twin.scheme));
}

TEST_F(CommandsTest, TheZOrderCommandsAskTheFrameToRestackOnlyWhenTheOrderChanges) {
    // The first one dropped lies behind the second, so bringing it to the front is a real change
    // of order.
    const Dropped low = Drop(hostprobe::kTwin);
    const Dropped high = Drop(hostprobe::kTwin);
    (void)high;
    Select({low.op});
    OnComponentCommand(model, *run, kBringToFront);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.restacks, 1);
    OnComponentCommand(model, *run, kBringToFront);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.restacks, 1) << "already in front";
    // `restacks` is a running total: 1 after the first command, still 1 after the repeated one, 2
    // after this one.
    OnComponentCommand(model, *run, kSendToBack);
    DeliverPostedMessages();
    EXPECT_EQ(mainFrame.restacks, 2);
}

TEST_F(CommandsTest, FindingTheSecondViewNamesTheTwinOnTheOtherView) {
    const Dropped twin = Drop(hostprobe::kTwin);
    Select({twin.scheme});
    EXPECT_EQ(OnComponentCommand(model, *design, kFindTwin).locateTwin, twin.op);
    Select({twin.op});
    EXPECT_EQ(OnComponentCommand(model, *run, kFindTwin).locateTwin, twin.scheme);
}

TEST_F(CommandsTest, ScriptsAndScenariosGetTheirNeighbours) {
    const int script = Create(hostprobe::kScript, true);
    const int assistant = Create(hostprobe::kAssistant, true);
    const Dropped twin = Drop(hostprobe::kTwin);
    // Nothing is selected beforehand; the selection checked at the end comes from the edit itself.
    EditComponent(model, script, false);
    const auto& listed = As<hostprobe::Probe>(script).neighbours;
    EXPECT_EQ(As<hostprobe::Probe>(script).neighbourResets, 1);
    std::vector<std::int32_t> windows;
    for (const auto& [window, caption] : listed)
        windows.push_back(window);
    // Each component once, the twin pair by its operator instance.
    EXPECT_EQ(windows, (std::vector<std::int32_t>{static_cast<std::int32_t>(ControlOf(script).Handle()),
                                                  static_cast<std::int32_t>(ControlOf(assistant).Handle()),
                                                  static_cast<std::int32_t>(ControlOf(twin.op).Handle())}));
    EXPECT_EQ(model.selectedComponents, std::vector<int>{script}) << "the edited component is the one selected";
    EXPECT_TRUE(model.IsModified());
}

TEST_F(CommandsTest, AnExternalConnectionListsTheOtherDirectionOnly) {
    const int receiver = Create(kConnection, true);
    const int sender = Create(kConnection, true);
    const int otherReceiver = Create(kConnection, true);
    As<Connection>(receiver).receiver = true;
    As<Connection>(otherReceiver).receiver = true;
    EditComponent(model, receiver, false);
    const Connection& r = As<Connection>(receiver);
    EXPECT_EQ(r.resets, 1);
    // Of the three connections the edited one and the other receiver are left out, which leaves
    // the one sender.
    ASSERT_EQ(r.listed.size(), 1u);
    EXPECT_EQ(r.listed.front().first, static_cast<std::int32_t>(ControlOf(sender).Handle()));
    EXPECT_EQ(r.listed.front().second, model.Component(sender).caption);

    EditComponent(model, sender, false);
    EXPECT_EQ(As<Connection>(sender).listed.size(), 2u) << "a sender lists the receivers";
}

TEST_F(CommandsTest, AGroupCommentIsCentredOnThePointAndDeletingClearsIt) {
    // Cleared here, and again before the deletion, so that each check of the flag proves its own
    // operation.
    model.SetModified(false);
    const int group = OnGroupComment(model, *design, {300, 40});
    const CompRecord& r = model.Component(group);
    EXPECT_TRUE(r.IsGroupBox());
    EXPECT_EQ(r.caption, QStringLiteral("Компонентформирование"));
    EXPECT_EQ(r.color, 0x3CDCDCu);
    EXPECT_EQ(r.blockRect, (Rect{200, -90, 400, 10})) << "200 by 100, centred on (300, -40) of the scene";
    EXPECT_EQ(r.sortIndex, group);
    EXPECT_TRUE(model.IsModified());

    Select({group});
    model.SetModified(false);
    DeleteSelection(model);
    // Deleting leaves the record in its slot, emptied and with page -1, so the index can still be
    // read and other indices do not shift.
    EXPECT_FALSE(model.Component(group).IsGroupBox());
    EXPECT_EQ(model.Component(group).page, -1);
    EXPECT_TRUE(model.IsModified());
}

TEST_F(CommandsTest, DeletingOneInstanceUnlinksEveryPairingOfItsLinks) {
    const Dropped source = Drop(hostprobe::kTwin);
    const Dropped target = Drop(hostprobe::kTwin);
    // Wires the component ends only. The model's link record is built separately below and names
    // just the two scheme instances.
    model.ConnectInstances(source.scheme, hostprobe::Probe::kOut, target.scheme, hostprobe::Probe::kIn);
    ConnLinkRecord link;
    link.firstWindow = model.Component(source.scheme).Instance().window;
    link.secondWindow = model.Component(target.scheme).Instance().window;
    link.firstPin = hostprobe::Probe::kOut;
    link.secondPin = hostprobe::Probe::kIn;
    link.firstGuid = model.Component(source.scheme).Guid();
    link.secondGuid = model.Component(target.scheme).Guid();
    model.SetLinkEnds(model.AddLink(link), source.scheme, target.scheme);
    ASSERT_EQ(LiveEnds(source.op), 2) << "wired to both instances of the target";
    // Taken before the deletion, because the controls are gone afterwards and their handles could
    // no longer be asked for.
    const WindowHandle targetWindows[] = {ControlOf(target.scheme).Handle(), ControlOf(target.op).Handle()};

    // Selects the operator instance although the link record names the scheme ones, so unlinking
    // has to reach the pairings through the twin as well.
    Select({target.op});
    DeleteSelection(model);
    DeliverPostedMessages();
    EXPECT_FALSE(model.HasWindow(target.op));
    EXPECT_FALSE(model.HasWindow(target.scheme)) << "the twin goes too";
    for (int index : {source.scheme, source.op}) {
        EXPECT_EQ(LiveEnds(index), 0) << index;
        // Goes through blank entries too: even those must not keep the handle of a destroyed
        // window.
        for (const jov::LinkRecord& end : Base(index).Links())
            for (WindowHandle gone : targetWindows)
                EXPECT_NE(end.peerWindow, gone);
    }
    // The link record also keeps its slot, at index 0, with its window cleared.
    EXPECT_EQ(model.Link(0).firstWindow, 0u);
    EXPECT_TRUE(model.selectedComponents.empty());
}

// The superposition generator takes on each input only its own generator; a link it refuses must leave no end wired
// in either component, since no link record would show it, save it or unlink it.
TEST_F(CommandsTest, ALinkTheSuperpositionGeneratorRefusesLeavesNothingWired) {
    const int source = Create(hostprobe::kProbe, true);
    const int superposition = Create(hostprobe::kProbe, true);
    // Overwrites the program id in the record alone; the object behind it is still the probe,
    // whose pins the test uses.
    model.Component(superposition).progId = QStringLiteral("JOV.GeneratorAll.1");
    LinkWiring wiring(model);
    // Input 3 takes only the radio-pulse generator.
    EXPECT_EQ(wiring.Join(source, hostprobe::Probe::kOut, superposition, hostprobe::Probe::kAll),
              LinkWiring::Result::Refused);
    EXPECT_EQ(LiveEnds(source), 0);
    EXPECT_EQ(LiveEnds(superposition), 0);
    EXPECT_TRUE(model.LinksOf(source).empty());

    model.Component(source).progId = QStringLiteral("JOV.GeneratorRadioImp.1");
    // The same two pins as in the refused attempt, so success also shows that the refusal left
    // them free.
    EXPECT_EQ(wiring.Join(source, hostprobe::Probe::kOut, superposition, hostprobe::Probe::kAll),
              LinkWiring::Result::Completed);
    // Both components are single instances, so one link means one end here, not the two seen with
    // twins.
    EXPECT_EQ(LiveEnds(source), 1);
    EXPECT_EQ(model.LinksOf(source).size(), 1u);
}

}  // namespace
}  // namespace tv::workbench
