// The configuration dialog over real components: its tabs and parameters, renaming in place, the binding rows'
// menus, and the keys that must not close it.
#include "host/panes/configuration_dialog.h"
#include "host/panes/edit_subclasses.h"
#include "host/panes/pane_tree.h"
#include "tests/host/file/file_fixture.h"

#include "platform/window/post.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <deque>

namespace tv {
namespace {

// Answers the yes-no questions and the menus from lists, and keeps the menus it was shown.
struct DialogQuestions final : UnattendedQuestions {
    // Both queues are used up from the front, one entry for each question or menu, so a test fills
    // them before the click that asks.
    std::deque<Answer> answers;
    std::deque<int> menuChoices;
    std::vector<std::vector<MenuItem>> menus;
    QStringList asked;
    // The text is kept before the queue is looked at, so a question nobody prepared for still
    // shows up in asked. It gets No, which leaves things undeleted.
    Answer Message(WindowHandle, const QString& text, const QString&, Buttons, Icon) override {
        asked.append(text);
        if (answers.empty()) return Answer::No;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Keeps a copy of the items, so a test can look up command ids after the menu is gone. With no
    // choice queued it returns 0, meaning nothing was chosen.
    int PopupMenu(WindowHandle, const std::vector<MenuItem>& items, int, int) override {
        menus.push_back(items);
        if (menuChoices.empty()) return 0;
        const int id = menuChoices.front();
        menuChoices.pop_front();
        return id;
    }
};

// Puts one constant on a page and opens the dialog over the model and an empty configuration. The
// tests click the dialog's buttons and then read both the widgets and the configuration, which
// must agree.
class ConfigurationDialogTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // Installed after the base set-up so that the dialog's questions reach this object.
        Questions::Install(&ask);
        pages->CreatePageFrame(QStringLiteral("Схема"));
        constant = Drop("JOV.Const.1", 0, false, 10, 20);
        DeliverPostedMessages();
        // The same text as the instance item in FillTree, which the row's button is later expected
        // to show.
        model.Component(constant.scheme).caption = QStringLiteral("Константа 1");
        dialog = std::make_unique<CConfigurationDlg>(model, configuration);
    }
    void TearDown() override {
        // The dialog works on the model and the configuration, so it goes before the base class
        // takes its part down.
        dialog.reset();
        FileTest::TearDown();
    }
    void Click(int button) { dialog->Button(button).click(); }
    // The project tree as the pane builds it: root, group, type, instance.
    void FillTree() {
        // Each appendRow hands the item to its parent and finally to the tree, so nothing here is
        // deleted by hand.
        auto* root = new QStandardItem(QStringLiteral("Компоненты TALVANE"));
        auto* group = new QStandardItem(QStringLiteral("Вычисления и логика"));
        auto* type = new QStandardItem(QStringLiteral("Константа"));
        auto* instance = new QStandardItem(QStringLiteral("Константа 1"));
        // Only the instance carries a kind and a component index; the levels above it have just
        // their text. The index is what the menu command is later made from.
        instance->setData(static_cast<int>(PaneItemKind::Instance), kItemKindRole);
        instance->setData(constant.scheme, kComponentIndexRole);
        type->appendRow(instance);
        group->appendRow(type);
        root->appendRow(group);
        tree.appendRow(root);
        dialog->SetProjectTree(&tree);
    }

    DialogQuestions ask;
    Dropped constant;
    ProjectConfiguration configuration;
    // Declared before the dialog, as the configuration is, so that both outlive it.
    QStandardItemModel tree;
    std::unique_ptr<CConfigurationDlg> dialog;
};

TEST_F(ConfigurationDialogTest, TabsAreNamedByTheirCountAndTheLastOneIsRemovedAfterAYes) {
    EXPECT_EQ(dialog->Tabs().count(), 0);
    // Without a tab the parameter buttons do nothing.
    Click(CConfigurationDlg::kAddParameter);
    // Nothing asked means the button stopped before its question, not that the question was
    // answered No.
    Click(CConfigurationDlg::kRemoveParameter);
    EXPECT_TRUE(ask.asked.isEmpty());

    Click(CConfigurationDlg::kAddTab);
    Click(CConfigurationDlg::kAddTab);
    ASSERT_EQ(dialog->Tabs().count(), 2);
    // The number is the count of tabs before the new one is added: 0 for the first, 1 for the
    // second.
    EXPECT_EQ(dialog->Tabs().tabText(0), u"TAB 0");
    EXPECT_EQ(dialog->Tabs().tabText(1), u"TAB 1");
    EXPECT_EQ(dialog->Tabs().currentIndex(), 1);
    ASSERT_EQ(configuration.tabs.size(), 2u);

    // The first tab selected, No keeps both; Yes removes the last one all the same.
    dialog->Tabs().setCurrentIndex(0);
    // The first click on the remove button takes the No, the second the Yes.
    ask.answers = {Answer::No, Answer::Yes};
    Click(CConfigurationDlg::kRemoveTab);
    EXPECT_EQ(dialog->Tabs().count(), 2);
    Click(CConfigurationDlg::kRemoveTab);
    ASSERT_EQ(dialog->Tabs().count(), 1);
    EXPECT_EQ(dialog->Tabs().tabText(0), u"TAB 0");
    EXPECT_EQ(configuration.tabs.size(), 1u);
    EXPECT_EQ(ask.asked.first(), u"Вы действительно хотите удалить последнюю вкладку?");

    // The selected last tab removed: the tab that is chosen in its place shows its sheet, and the parameter buttons
    // work on it.
    Click(CConfigurationDlg::kAddTab);
    ASSERT_EQ(dialog->Tabs().currentIndex(), 1);
    ask.answers = {Answer::Yes};
    Click(CConfigurationDlg::kRemoveTab);
    ASSERT_EQ(dialog->Tabs().count(), 1);
    EXPECT_EQ(dialog->Tabs().currentIndex(), 0);
    // Checks the page itself as well as the index, since the sheet shown must be the one the
    // parameter buttons change.
    EXPECT_EQ(dialog->Tabs().currentWidget(), static_cast<QWidget*>(&dialog->Sheet(0)));

    // Parameters go to the selected tab; the last one goes after a Yes.
    Click(CConfigurationDlg::kAddParameter);
    Click(CConfigurationDlg::kAddParameter);
    EXPECT_EQ(configuration.tabs[0].parameters.size(), 2u);
    EXPECT_EQ(configuration.tabs[0].parameters[0].name, ConfigParameter::kNewName);
    ask.answers = {Answer::Yes};
    Click(CConfigurationDlg::kRemoveParameter);
    EXPECT_EQ(configuration.tabs[0].parameters.size(), 1u);
    EXPECT_EQ(dialog->Sheet(0).ParameterCount(), 1);
}

TEST_F(ConfigurationDialogTest, RenamingInPlaceTakesEnterAndEscapeAndNeitherClosesTheDialog) {
    // A child of a hidden window reports itself invisible, so the visibility checks below need the
    // dialog on screen.
    dialog->show();
    Click(CConfigurationDlg::kAddTab);
    Click(CConfigurationDlg::kAddParameter);
    CConfigProperty& parameter = dialog->Sheet(0).Parameter(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    QTest::keyClicks(&parameter.ValueEdit(), QStringLiteral("42"));
    // Typing reaches the configuration at once, without Enter or leaving the field.
    EXPECT_EQ(configuration.tabs[0].parameters[0].value, u"42");

    // Opens the rename field by a double click, enters the text and ends with the given key. The
    // label and the field must swap places both ways, and posted messages are delivered before
    // each look because the swap may wait on them.
    const auto rename = [&](const QString& text, Qt::Key key) {
        QTest::mouseDClick(&parameter.NameLabel(), Qt::LeftButton);
        DeliverPostedMessages();
        EXPECT_TRUE(parameter.RenameEdit().isVisible());
        EXPECT_FALSE(parameter.NameLabel().isVisible());
        // insert adds at the cursor, so the old name has to be cleared first.
        parameter.RenameEdit().clear();
        parameter.RenameEdit().insert(text);
        QTest::keyClick(&parameter.RenameEdit(), key);
        DeliverPostedMessages();
        EXPECT_FALSE(parameter.RenameEdit().isVisible());
        EXPECT_TRUE(parameter.NameLabel().isVisible());
        // A QDialog by default closes on Escape and presses its default button on Enter; neither
        // may happen while a name is edited.
        EXPECT_TRUE(dialog->isVisible());
    };
    // Escape runs first, while the default name is still there to show that the typed text was
    // dropped.
    rename(QStringLiteral("Частота"), Qt::Key_Escape);
    EXPECT_EQ(configuration.tabs[0].parameters[0].name, ConfigParameter::kNewName);
    rename(QStringLiteral("Частота"), Qt::Key_Return);
    EXPECT_EQ(configuration.tabs[0].parameters[0].name, u"Частота");
    EXPECT_EQ(parameter.NameLabel().text(), u"Частота");

    // Enter and Escape in the value field leave the dialog open too.
    QTest::keyClick(&parameter.ValueEdit(), Qt::Key_Return);
    QTest::keyClick(&parameter.ValueEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // No row has appeared, so Enter did not press the button that adds one.
    EXPECT_EQ(parameter.RowCount(), 0);
}

TEST_F(ConfigurationDialogTest, ARowChoosesAComponentFromTheTreeThenOneOfItsProperties) {
    FillTree();
    dialog->show();
    // The root of the tree is left out: the menu starts at the groups, then come types, then
    // instances.
    ASSERT_EQ(dialog->ComponentMenu().size(), 1u);
    const MenuItem& group = dialog->ComponentMenu()[0];
    EXPECT_EQ(group.text, u"Вычисления и логика");
    ASSERT_EQ(group.submenu.size(), 1u);
    ASSERT_EQ(group.submenu[0].submenu.size(), 1u);
    // The command is the base plus the component's index, so the index can be got back by
    // subtraction.
    EXPECT_EQ(group.submenu[0].submenu[0].id, CComponentProperty::kFirstComponentCommand + constant.scheme);

    Click(CConfigurationDlg::kAddTab);
    Click(CConfigurationDlg::kAddParameter);
    CConfigProperty& parameter = dialog->Sheet(0).Parameter(0);
    parameter.AddButton().click();
    ASSERT_EQ(parameter.RowCount(), 1);
    CComponentProperty& row = parameter.Row(0);
    EXPECT_EQ(row.ComponentButton().text(), ConfigBinding::kNewComponent);
    // Without a component the property button shows no menu.
    row.PropertyButton().click();
    EXPECT_TRUE(ask.menus.empty());

    // Queued before the click, because the menu is answered while the click is still being
    // handled.
    ask.menuChoices = {CComponentProperty::kFirstComponentCommand + constant.scheme};
    row.ComponentButton().click();
    EXPECT_EQ(row.ComponentButton().text(), u"Константа 1");
    EXPECT_EQ(row.PropertyButton().text(), ConfigBinding::kNoProperty);

    // The property menu lists the component's own properties; "Value" is chosen by its command.
    ask.menuChoices = {0};
    row.PropertyButton().click();
    // The first menu is the one of components, the second the one of properties; the click without
    // a component added none.
    ASSERT_EQ(ask.menus.size(), 2u);
    // The command is looked up by its text in the recorded menu, so the test does not depend on
    // the order of the properties.
    int valueCommand = 0;
    for (const MenuItem& item : ask.menus[1])
        if (item.text == u"Value") valueCommand = item.id;
    ASSERT_GE(valueCommand, CComponentProperty::kFirstPropertyCommand);
    ask.menuChoices = {valueCommand};
    row.PropertyButton().click();
    EXPECT_EQ(row.PropertyButton().text(), u"Value");
    // A reference into the list of bindings, good until the row is removed below.
    const ConfigBinding& binding = configuration.tabs[0].parameters[0].bindings.at(0);
    EXPECT_EQ(binding.component, constant.scheme);
    EXPECT_EQ(binding.property, u"Value");

    parameter.RemoveButton().click();
    EXPECT_EQ(parameter.RowCount(), 0);
    EXPECT_TRUE(configuration.tabs[0].parameters[0].bindings.empty());
}

TEST_F(ConfigurationDialogTest, ALoadedConfigurationAppendsItsTabsAfterThoseThere) {
    Click(CConfigurationDlg::kAddTab);
    // Written straight into the configuration, as a load would do; the dialog learns of it at
    // Refresh.
    configuration.tabs.push_back({QStringLiteral("Загруженная"), {ConfigParameter{}, ConfigParameter{}}});
    configuration.tabs.back().parameters[1].bindings.push_back(
        {.caption = QStringLiteral("Старый"), .property = QStringLiteral("Value")});
    dialog->Refresh();
    ASSERT_EQ(dialog->Tabs().count(), 2);
    EXPECT_EQ(dialog->Tabs().tabText(1), u"Загруженная");
    // Unlike a tab added by the button, an appended one does not become current.
    EXPECT_EQ(dialog->Tabs().currentIndex(), 0);
    ASSERT_EQ(dialog->Sheet(1).ParameterCount(), 2);
    // Just the second parameter was given a binding, so a row here shows that bindings stay with
    // their own parameter.
    ASSERT_EQ(dialog->Sheet(1).Parameter(1).RowCount(), 1);
    EXPECT_EQ(dialog->Sheet(1).Parameter(1).Row(0).ComponentButton().text(), u"Старый");
}

}  // namespace
}  // namespace tv
