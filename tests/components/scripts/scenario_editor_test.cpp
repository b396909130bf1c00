// The scenario's editor in a rig: the steps in its grid with their problems marked, an object and a member chosen
// from the menus, a comment typed in place, text parameters quoted, a row added, a listed value chosen from its menu,
// and the steps taken back with OK only.
#include "components/scripts/common/scenario_members.h"
#include "tests/support/dialogs.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"

#include "platform/window/questions.h"
#include "platform/window/window.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Pop-up menus answered by the text of an item, submenus searched too; every menu shown is kept.
class MenuAnswers final : public tv::UnattendedQuestions {
public:
    // The object registers its own address for the whole process and takes it back in the
    // destructor. It must not be copied, and only one should live at a time, as the destructor
    // clears the registration whoever holds it.
    MenuAnswers() { tv::Questions::Install(this); }
    ~MenuAnswers() override { tv::Questions::Install(nullptr); }
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    // Each menu is recorded before an answer is looked for, so a test can inspect a menu that it
    // did not mean to answer. One choice is used up per menu, in order, even when no item has that
    // text; 0 then means that nothing was chosen.
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int, int) override {
        menus.push_back(items);
        if (choices.empty()) return 0;
        const QString wanted = choices.front();
        choices.pop_front();
        return IdOf(items, wanted);
    }
    // Searches depth first and returns the first match. An inner result of 0 means not found in
    // that submenu, so the search goes on with the next item.
    static int IdOf(const std::vector<tv::MenuItem>& items, const QString& text) {
        for (const tv::MenuItem& item : items) {
            // An item that opens a submenu is never itself the answer, and a disabled item is
            // passed over as a user could not choose it.
            if (item.submenu.empty() && item.text == text && item.enabled) return item.id;
            if (const int inner = IdOf(item.submenu, text)) return inner;
        }
        return 0;
    }
    // Lists the top level only: a submenu shows up by its title, not by its items.
    static QStringList Texts(const std::vector<tv::MenuItem>& items) {
        QStringList texts;
        for (const tv::MenuItem& item : items)
            if (!item.IsSeparator()) texts.append(item.text);
        return texts;
    }
    // Until a test sets a path these return an empty optional, that is, no file was chosen.
    std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion&) override { return openPath; }
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion&) override { return savePath; }

    std::deque<QString> choices;
    std::vector<std::vector<tv::MenuItem>> menus;
    std::optional<QString> openPath, savePath;
};

const QColor kRed(255, 70, 70);

// Throws instead of using ASSERT_NE because GoogleTest's fatal assertions need a function that
// returns void, and this one returns a reference.
QTableWidget& GridOf(QDialog& sheet) {
    auto* grid = sheet.findChild<QTableWidget*>(u"steps"_s);
    if (grid == nullptr) throw std::runtime_error("no grid");
    return *grid;
}

// Sends the grid's signal directly with the middle of the cell, in the viewport's coordinates,
// from which the handler can tell row and column. The cell must already have an item.
void RightClick(QTableWidget& grid, int row, int col) {
    emit grid.customContextMenuRequested(grid.visualItemRect(grid.item(row, col)).center());
}

// A rig with a scenario and a constant, both known to the scenario as neighbours. The order of the
// members matters: rig_ comes first because the two references are made from it, and answers_
// comes last, so it is unregistered before the rig is destroyed.
class ScenarioEditorTest : public ::testing::Test {
protected:
    ScenarioEditorTest() : scenario_(rig_.Make(u"JOV.Assistant.1")), constant_(rig_.Make(u"JOV.Const.1")) {
        scenario_.Set(u"Caption", u"Сценарий_1"_s);
        constant_.Set(u"Caption", u"Константа_1"_s);
        scenario_.Call(u"FillNeighbourList", {std::int32_t{0}, QString(), tv::DispatchRef{}});
        // A neighbour is given by its handle, its caption and its dispatch reference. The caption
        // here must equal the first field of the test steps, whose second field, "x", is not the
        // constant's real script name.
        scenario_.Call(u"FillNeighbourList", {static_cast<std::int32_t>(constant_.Scheme().Handle()), u"Константа_1"_s,
                                              tv::DispatchRef{&constant_.Scheme(), constant_.Scheme().Handle()}});
    }
    // Opens the editor and runs `act` on it; a sheet that `act` left open (a failed assertion) is cancelled.
    void Edit(std::function<void(QDialog&)> act) {
        // The action has to be registered before the message is sent, since the message opens the
        // sheet. The actions capture locals of the tests by reference and the tests read the
        // result right after Edit, so all of it must be over when SendTo returns.
        rig::OnNextDialog([act = std::move(act)](QDialog& sheet) {
            act(sheet);
            if (sheet.isVisible()) sheet.reject();
        });
        tv::Window::SendTo(scenario_.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    }
    QString Text() { return scenario_.Get(u"ScriptText")->ToText().value_or(QString()); }

    rig::Rig rig_;
    rig::Instance& scenario_;
    rig::Instance& constant_;
    MenuAnswers answers_;
};

TEST_F(ScenarioEditorTest, MarksStepsWhoseObjectOrMemberIsGone) {
    // A step is seven fields split by tabs: caption, script name, member, kind, type, parameter
    // and comment. In the grid, column 0 is the step's number, 1 the object, 2 the member, 3 the
    // parameter, 4 the type and 5 the comment.
    scenario_.Set(u"ScriptText",
                  u"Константа_1\tx\tValue\tproperty\tfloat\t1\t\n"
                  u"Константа_1\tx\tNope\tmethod\tvoid\t\t\n"
                  u"Константа_1\tx\tValue\tproperty\tlong\t1\t\n"
                  u"Пропавший\tx\tValue\tproperty\tfloat\t1\t\n"_s);
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        EXPECT_EQ(grid.rowCount(), 5);  // four steps and the new-step row
        EXPECT_EQ(grid.item(4, 0)->text(), u"5");
        // Each problem is marked in the cell it concerns: an unknown member red in column 2, a
        // type that differs from the member's own (long for a float) yellow in column 4, and an
        // unknown object red in column 1.
        EXPECT_NE(grid.item(0, 2)->background().color(), kRed);
        EXPECT_EQ(grid.item(1, 2)->background().color(), kRed);
        EXPECT_EQ(grid.item(2, 4)->background().color(), QColor(255, 255, 100));
        EXPECT_EQ(grid.item(3, 1)->background().color(), kRed);
        EXPECT_EQ(grid.item(1, 0)->background().color(), QColor(220, 220, 220));  // every second row grey
    });
    // The action never clicks OK, so Edit rejects the sheet and the text must still have its four
    // steps, the faulty ones included.
    EXPECT_EQ(Text().count(u'\n'), 4);
}

TEST_F(ScenarioEditorTest, AStepMadeFromTheMenusComesBackWithOk) {
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        ASSERT_EQ(grid.rowCount(), 1);
        // The object from the catalogue's page of the constant, on the new-step row.
        answers_.choices = {u"Константа_1"_s};
        RightClick(grid, 0, 1);
        ASSERT_EQ(answers_.menus.size(), 1u);
        // The constant is not at the top level; IdOf finds it inside the submenu of "Компоненты".
        EXPECT_EQ(MenuAnswers::Texts(answers_.menus[0]), (QStringList{u"Компоненты"_s, u"Удалить"_s}));
        // Choosing an object on the new-step row turns that row into a step and puts a fresh
        // new-step row below it, so one row becomes two.
        ASSERT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.item(0, 1)->text(), u"Константа_1");
        // Its member: the property's help text becomes the parameter.
        answers_.choices = {u"Value"_s};
        RightClick(grid, 0, 2);
        EXPECT_TRUE(MenuAnswers::Texts(answers_.menus[1]).contains(u"Value"));
        EXPECT_EQ(grid.item(0, 2)->text(), u"Value");
        EXPECT_EQ(grid.item(0, 4)->text(), u"float");
        EXPECT_EQ(grid.item(0, 3)->text(), u"Значение константы");
        // A comment typed in place.
        emit grid.cellDoubleClicked(0, 5);
        // The line edit exists only while a cell is edited, as a child of the grid's viewport.
        // setText does not emit editingFinished, so the signal is sent by hand to make the editor
        // take the text over.
        auto* edit = grid.viewport()->findChild<QLineEdit*>(u"cell"_s);
        ASSERT_NE(edit, nullptr);
        edit->setText(u"первый шаг"_s);
        emit edit->editingFinished();
        // The object's own "Wait" on a second step.
        answers_.choices = {u"Сценарий_1"_s};
        // Row 1 is the new-step row by now. The scenario offers itself under its own caption, and
        // its "Wait" can be chosen only after the object is set.
        RightClick(grid, 1, 1);
        answers_.choices = {u"Wait"_s};
        RightClick(grid, 1, 2);
        EXPECT_EQ(grid.item(1, 3)->text(), u"Задержка");
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    const QStringList lines = Text().split(u'\n');
    // Two steps that each end in a line end split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    QStringList first = lines[0].split(u'\t');
    ASSERT_EQ(first.size(), 7);
    first.removeAt(1);  // the script name, which the component makes of the caption
    EXPECT_EQ(first, (QStringList{u"Константа_1"_s, u"Value"_s, u"property"_s, u"float"_s, u"Значение константы"_s,
                                  u"первый шаг"_s}));
    // A step on the scenario itself has the script name "This", and the help text of "Wait" stands
    // as its parameter until a value is typed.
    EXPECT_EQ(lines[1], u"Сценарий_1\tThis\tWait\tmethod\tlong\tЗадержка\t");
}

TEST_F(ScenarioEditorTest, EnterInACellEndsTheEditAndLeavesTheSheetOpen) {
    scenario_.Set(u"ScriptText", u"Сценарий_1\tThis\tWait\tmethod\tlong\t100\t\n"_s);
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        emit grid.cellDoubleClicked(0, 3);
        auto* edit = grid.viewport()->findChild<QLineEdit*>(u"cell"_s);
        ASSERT_NE(edit, nullptr);
        edit->setText(u"2500"_s);
        // In a dialog the Return key normally presses the default button. The cell must keep the
        // key to itself, or the sheet would close here in the middle of the edit.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(grid.item(0, 3)->text(), u"2500");
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    EXPECT_EQ(Text(), u"Сценарий_1\tThis\tWait\tmethod\tlong\t2500\t\n");
}

TEST_F(ScenarioEditorTest, TextParametersAreQuotedAtTheNextClick) {
    scenario_.Set(u"ScriptText", u"Сценарий_1\tThis\tBreakInfoBox\tmethod\tLPCOLESTR\tabc\t\n"_s);
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        // Any cell of the grid will do for the click. The second click checks that a text already
        // in quotes is not quoted again, which would give ""abc"".
        emit grid.cellClicked(0, 0);
        EXPECT_EQ(grid.item(0, 3)->text(), u"\"abc\"");
        emit grid.cellClicked(0, 0);
        EXPECT_EQ(grid.item(0, 3)->text(), u"\"abc\"");
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    EXPECT_EQ(Text(), u"Сценарий_1\tThis\tBreakInfoBox\tmethod\tLPCOLESTR\t\"abc\"\t\n");
}

// The sheet shows no message for it; the failure is in the event log.
TEST_F(ScenarioEditorTest, AScenarioFileThatCannotBeWrittenIsRecordedInTheEventLog) {
    // Created before the sheet is opened, so that the failed write falls within its lifetime.
    const rig::FailureLog log;
    const QTemporaryDir dir;
    answers_.savePath = rig::Unwritable(dir, u"steps.scn"_s);
    Edit([&](QDialog& sheet) { rig::ButtonText(sheet, u"Сохранить в файл..."_s)->click(); });
    EXPECT_FALSE(QFile::exists(*answers_.savePath));
    // Exactly one entry is expected, under the scenario's name. The text is compared only up to
    // the opening bracket, which leaves the reason that follows it open.
    EXPECT_EQ(log.Count(scenario_, u"Файл не записан: %1 ("_s.arg(*answers_.savePath)), 1);
}

TEST_F(ScenarioEditorTest, AScenarioFileKeepsTheStepsAndAnUnreadableOneLeavesThemAlone) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"steps.scn"_s);
    const QString text = u"Константа_1\tx\tValue\tproperty\tfloat\t2\tзаметка\n"_s;
    scenario_.Set(u"ScriptText", text);
    answers_.savePath = path;
    Edit([&](QDialog& sheet) { rig::ButtonText(sheet, u"Сохранить в файл..."_s)->click(); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file differs from ScriptText: it starts with a UTF-8 byte order mark, ends lines with
    // "\r\n", leaves out the script name and puts the kind before the member, so it has six fields
    // instead of seven.
    EXPECT_EQ(file.readAll(),
              QByteArray("\xEF\xBB\xBF") + u"Константа_1\tproperty\tValue\tfloat\t2\tзаметка\r\n"_s.toUtf8());

    // A file that cannot be opened leaves the steps in the grid, and OK takes them back as they were.
    answers_.openPath = dir.filePath(u"missing.scn"_s);
    // Two rows are the one step and the new-step row; a load that cleared the list before opening
    // the file would leave one.
    Edit([&](QDialog& sheet) {
        rig::ButtonText(sheet, u"Загрузить из файла..."_s)->click();
        EXPECT_EQ(GridOf(sheet).rowCount(), 2);
        EXPECT_EQ(GridOf(sheet).item(0, 2)->text(), u"Value");
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    // The whole text is compared, so even the made-up script name "x" must come through an OK that
    // follows no change.
    EXPECT_EQ(scenario_.Get(u"ScriptText")->ToText().value_or(QString()), text);

    // The steps are emptied first, so a second row can only come from the file.
    scenario_.Set(u"ScriptText", QString());
    Edit([&](QDialog& sheet) {
        EXPECT_EQ(GridOf(sheet).rowCount(), 1);
        answers_.openPath = path;
        rig::ButtonText(sheet, u"Загрузить из файла..."_s)->click();
        EXPECT_EQ(GridOf(sheet).rowCount(), 2);
        // The object is found again by its caption.
        EXPECT_NE(GridOf(sheet).item(0, 1)->background().color(), kRed);
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    // The file holds no script name, yet the step has seven fields again after loading. The split
    // is by tabs only, so the last field keeps the line end, now a plain "\n".
    const QStringList fields = scenario_.Get(u"ScriptText")->ToText()->split(u'\t');
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields[0], u"Константа_1");
    EXPECT_EQ(fields[6], u"заметка\n");
}

// "Добавить строку" puts an empty step before the selected one; on an empty list it adds nothing.
TEST_F(ScenarioEditorTest, AddingARowPutsAnEmptyStepBeforeTheSelectedOne) {
    Edit([&](QDialog& sheet) {
        rig::ButtonText(sheet, u"Добавить строку"_s)->click();
        EXPECT_EQ(GridOf(sheet).rowCount(), 1);
    });
    scenario_.Set(u"ScriptText",
                  u"Константа_1\tx\tValue\tproperty\tfloat\t1\t\n"
                  u"Сценарий_1\tThis\tWait\tmethod\tlong\t100\t\n"_s);
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        // The click tells the editor which step is selected; the new one goes in front of row 1.
        emit grid.cellClicked(1, 0);
        rig::ButtonText(sheet, u"Добавить строку"_s)->click();
        // Two steps, the empty one between them and the new-step row make four. "Wait" moves from
        // row 1 to row 2, and its number must follow from 2 to 3.
        ASSERT_EQ(grid.rowCount(), 4);
        EXPECT_EQ(grid.item(0, 2)->text(), u"Value");
        EXPECT_EQ(grid.item(1, 1)->text(), u"");
        EXPECT_EQ(grid.item(1, 2)->text(), u"");
        EXPECT_EQ(grid.item(2, 2)->text(), u"Wait");
        EXPECT_EQ(grid.item(2, 0)->text(), u"3");
    });
}

// A property whose help lists values after ":" gets them from the value menu, in quotes; one without gets no menu.
TEST_F(ScenarioEditorTest, TheValueMenuOffersTheValuesThatThePropertysHelpLists) {
    // The caption is set before the clock is passed as a neighbour, and it is the same text that
    // the step names as its object.
    rig::Instance& clock = rig_.Make(u"JOV.AlarmClock.1");
    clock.Set(u"Caption", u"Будильник_1"_s);
    scenario_.Call(u"FillNeighbourList", {static_cast<std::int32_t>(clock.Scheme().Handle()), u"Будильник_1"_s,
                                          tv::DispatchRef{&clock.Scheme(), clock.Scheme().Handle()}});
    scenario_.Set(u"ScriptText",
                  u"Будильник_1\tx\tDayOfWeek\tproperty\tBSTR\t\t\n"
                  u"Константа_1\tx\tValue\tproperty\tfloat\t1\t\n"_s);
    Edit([&](QDialog& sheet) {
        QTableWidget& grid = GridOf(sheet);
        answers_.choices = {u"Среда"_s};
        RightClick(grid, 0, 3);
        ASSERT_EQ(answers_.menus.size(), 1u);
        EXPECT_EQ(MenuAnswers::Texts(answers_.menus[0]),
                  (QStringList{u"Воскресенье"_s, u"Понедельник"_s, u"Вторник"_s, u"Среда"_s, u"Четверг"_s, u"Пятница"_s,
                               u"Суббота"_s}));
        EXPECT_EQ(grid.item(0, 3)->text(), u"\"Среда\"");
        // MenuAnswers records every menu shown, so a count still at 1 proves that none was opened,
        // not merely that one was left unanswered.
        RightClick(grid, 1, 3);
        EXPECT_EQ(answers_.menus.size(), 1u) << "no list, no menu";
        rig::ButtonText(sheet, u"OK"_s)->click();
    });
    EXPECT_TRUE(Text().startsWith(u"Будильник_1\t"_s));
    // The check is split in two around the script name, which the component sets and the test does
    // not predict.
    EXPECT_TRUE(Text().contains(u"\tDayOfWeek\tproperty\tBSTR\t\"Среда\"\t"_s)) << Text().toStdString();
}

// The members that every component shares list no values in their help, so the editor offers none of them a value
// menu and their values stay typed.
TEST_F(ScenarioEditorTest, TheSharedPropertiesOfferNoValueMenu) {
    const tv::DispatchRef constant{&constant_.Scheme(), constant_.Scheme().Handle()};
    // The second argument tells whether the list is for the scenario itself; here it is for
    // another component. The third is the scenario's class ID.
    const std::vector<jov::scripts::MemberInfo> members =
        jov::scripts::BuildMemberList(constant, false, QUuid(u"{28E8B929-4712-43A1-B7F4-1BF997240720}"_s));
    int properties = 0;
    for (const jov::scripts::MemberInfo& member : members) {
        // "Value" is the constant's own property and not a shared one, and methods have no value
        // to choose, so both are passed over.
        if (member.kind != u"property" || member.name == u"Value") continue;
        ++properties;
        const QString help = jov::scripts::GetPropertyHelp(constant, member.name);
        EXPECT_TRUE(jov::scripts::ValuesOfHelp(help).isEmpty())
            << member.name.toStdString() << ": " << help.toStdString();
    }
    // Without this bound a member list that came back empty would pass, as the loop would check
    // nothing.
    EXPECT_GT(properties, 20);
}

TEST_F(ScenarioEditorTest, PropertyHelpIsTheNamedPropertysOrNothing) {
    const tv::DispatchRef constant{&constant_.Scheme(), constant_.Scheme().Handle()};
    EXPECT_EQ(jov::scripts::GetPropertyHelp(constant, u"Value"_s), u"Значение константы");
    // An unknown name must give an empty text, not the help of some other property.
    EXPECT_EQ(jov::scripts::GetPropertyHelp(constant, u"Nope"_s), u"");
    const std::vector<jov::scripts::MemberInfo> members =
        jov::scripts::BuildMemberList(constant, false, QUuid(u"{28E8B929-4712-43A1-B7F4-1BF997240720}"_s));
    const auto value = std::ranges::find(members, u"Value"_s, &jov::scripts::MemberInfo::name);
    ASSERT_NE(value, members.end());
    EXPECT_EQ(value->kind, u"property");
    const auto refresh = std::ranges::find(members, u"RefreshData"_s, &jov::scripts::MemberInfo::name);
    ASSERT_NE(refresh, members.end());
    // All argument types come in one string, in order and separated by a comma and a blank.
    EXPECT_EQ(refresh->argTypes, u"long, long, LPCOLESTR, long, long");
    // A scenario lists its own "Wait" first and neither its "Execute" nor its "FillNeighbourList".
    const tv::DispatchRef self{&scenario_.Scheme(), scenario_.Scheme().Handle()};
    const QUuid scenarioClass(u"{28E8B929-4712-43A1-B7F4-1BF997240720}"_s);
    // The same component is listed twice, as the scenario's own list and as another component
    // would be. "Execute" is missing only from the first, "FillNeighbourList" from both.
    const std::vector<jov::scripts::MemberInfo> own = jov::scripts::BuildMemberList(self, true, scenarioClass);
    // This must be fatal, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front().name, u"Wait");
    const auto has = [](const std::vector<jov::scripts::MemberInfo>& list, const QString& name) {
        return std::ranges::find(list, name, &jov::scripts::MemberInfo::name) != list.end();
    };
    EXPECT_FALSE(has(own, u"Execute"_s));
    EXPECT_FALSE(has(own, u"FillNeighbourList"_s));
    const std::vector<jov::scripts::MemberInfo> other = jov::scripts::BuildMemberList(self, false, scenarioClass);
    EXPECT_TRUE(has(other, u"Execute"_s));
    EXPECT_FALSE(has(other, u"FillNeighbourList"_s));
}

}  // namespace
