// The panes on their own: the palette from a catalogue file, its filter and drag, the project tree from a model,
// and the property grid writing its edits into the selected components.
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_editors.h"
#include "host/panes/property_pane.h"
#include "platform/automation/registry.h"
#include "platform/files/serial_devices.h"
#include "tests/host/project/fake_component.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using tv::VarType;

QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane_panes_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end, as in the other tests: a destroyed application would outlive the toolkit's own statics.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Two pages with the same group name, a component without ProgID and one whose class is not registered.
constexpr const char* kCatalogue = R"(<?xml version="1.0"?>
<Library>
  <Page root="Вычисления и логика" icon="1">
    <Component name="Сложение" ProgID="JOV.Sum.1"><Property inOperate="False" InDesign="True" help="Сумма" icon="+"/></Component>
    <Component name="Без класса"/>
    <Component name="Чужой" ProgID="JOV.Unknown.1"/>
    <Other name="Не компонент" ProgID="JOV.Other.1"/>
  </Page>
  <Page root="Вычисления и логика" icon="1">
    <Component name="Константа" ProgID="JOV.Const.1"><Property help="Число" icon="C"/></Component>
  </Page>
  <Page root="Индикаторы" icon="3">
    <Component name="Слайдер" ProgID="JOV.Slider.1"><Property inOperate="True" InDesign="True"/></Component>
  </Page>
</Library>)";

tv::Catalogue TestCatalogue() {
    QTemporaryDir dir;
    QFile file(dir.filePath("_LibInfo.xml"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kCatalogue);
    file.close();
    auto catalogue = tv::ReadCatalogue(file.fileName(), [](const QString& progId) -> std::optional<QUuid> {
        if (progId == u"JOV.Unknown.1") return std::nullopt;
        return tv::ClassIdForProgId(progId);
    });
    EXPECT_TRUE(catalogue.has_value());
    return catalogue.value_or(tv::Catalogue());
}

// The texts of the visible tree, depth first, indented by level.
QStringList Visible(tv::PaneTree& pane, const QModelIndex& parent = {}, int depth = 0) {
    QStringList lines;
    const QAbstractItemModel* model = pane.View().model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        lines << QString(depth * 2, u' ') + index.data().toString();
        lines += Visible(pane, index, depth + 1);
    }
    return lines;
}

TEST(Palette, ListsTheCatalogueByGroupsAndFiltersItByName) {
    App();
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    ASSERT_EQ(model.catalogue.groups.size(), 3u);
    EXPECT_EQ(model.catalogue.unregistered, std::vector<QString>{"JOV.Unknown.1"});
    ASSERT_EQ(model.catalogue.palette.size(), 3u);
    EXPECT_EQ(model.catalogue.palette[1].group, 2);  // the second page is a group of its own
    EXPECT_EQ(model.catalogue.palette[2].inOperate, true);
    EXPECT_EQ(model.catalogue.palette[0].help, QStringLiteral("Сумма"));

    tv::PalettePane palette(model);
    palette.Fill();
    EXPECT_EQ(Visible(palette), QStringList({"Компоненты TALVANE", "  Вычисления и логика", "    Сложение",
                                             "  Вычисления и логика", "    Константа", "  Индикаторы", "    Слайдер"}));

    // The filter follows a pause in typing, which each keystroke starts again.
    rig::Rig rig;  // the clock in manual mode
    palette.FilterEdit().setText(QStringLiteral("КО"));
    rig.Wait(tv::PaneTree::kFilterPauseMs - 1);
    palette.FilterEdit().setText(QStringLiteral("КОН"));
    rig.Wait(tv::PaneTree::kFilterPauseMs - 1);
    EXPECT_TRUE(palette.IsFilterPending());
    EXPECT_EQ(Visible(palette).size(), 7);  // nothing changes before the pause in typing
    rig.Wait(1);
    EXPECT_FALSE(palette.IsFilterPending());
    EXPECT_EQ(Visible(palette), QStringList({"Компоненты TALVANE", "  Вычисления и логика", "    Константа"}));
    EXPECT_TRUE(palette.View().isExpanded(palette.View().model()->index(0, 0)));

    palette.FilterEdit().setText(QStringLiteral("СлоЖЁ"));  // "ё" typed finds a name written with "е"
    palette.FilterNow();
    EXPECT_EQ(Visible(palette), QStringList({"Компоненты TALVANE", "  Вычисления и логика", "    Сложение"}));

    palette.FilterEdit().setText(QStringLiteral("индикаторы"));  // a group's own name keeps nothing of it
    palette.FilterNow();
    EXPECT_EQ(Visible(palette), QStringList());
    palette.FilterEdit().clear();
    palette.FilterNow();
    EXPECT_EQ(Visible(palette).size(), 7);
}

TEST(Palette, ADragOfAComponentWritesTheModelsDragStateAndAGroupStartsNone) {
    App();
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    tv::PalettePane palette(model);
    palette.Fill();
    int started = 0, dropped = 0;
    QObject::connect(&palette, &tv::PalettePane::componentDragStarted, [&](int) { ++started; });
    QObject::connect(&palette, &tv::PalettePane::componentDropped, [&](const QPoint&) { ++dropped; });

    const QModelIndex root = palette.View().model()->index(0, 0);
    const QModelIndex group = palette.View().model()->index(1, 0, root);
    emit palette.View().dragBegun(root);
    emit palette.View().dragBegun(group);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(model.drag.active);

    emit palette.View().dragBegun(palette.View().model()->index(0, 0, group));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(model.drag.kind, QStringLiteral("VI_COMPONENTS"));
    EXPECT_EQ(model.drag.entry.progId, QStringLiteral("JOV.Const.1"));
    EXPECT_TRUE(model.drag.active);
    EXPECT_TRUE(model.drag.mouseDown);

    // Released over a page view the drag stays for the view to finish; over the palette it is cancelled.
    emit palette.View().dragReleased(QPoint(900, 300), false);
    EXPECT_EQ(dropped, 1);
    EXPECT_TRUE(model.drag.active);
    EXPECT_FALSE(model.drag.mouseDown);
    emit palette.View().dragReleased(QPoint(10, 10), true);
    EXPECT_FALSE(model.drag.active);
    EXPECT_EQ(dropped, 1);
}

int AddRecord(tv::CCommon& model, tv::WindowHandle window, const char* progId, const char* caption, bool op) {
    tv::CompRecord record;
    record.progId = QString::fromLatin1(progId);
    record.caption = QString::fromUtf8(caption);
    record.isOperatorView = op;
    const int index = model.AddComponent(std::move(record));
    model.SetInstance(index, tv::InstanceRef{.exists = window != 0, .window = window, .control = nullptr});
    return index;
}

TEST(ProjectTree, ListsInstancesUnderTheirTypesWhateverThePaletteFilterAndForgetsDeletedOnes) {
    App();
    tvtest::FakeComponent a(tv::TypeInfo{}), b(tv::TypeInfo{}), c(tv::TypeInfo{}), d(tv::TypeInfo{});
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    AddRecord(model, a.Handle(), "JOV.Sum.1", "Сумма Б", false);
    const int sumA = AddRecord(model, b.Handle(), "JOV.Sum.1", "Сумма А", false);
    AddRecord(model, c.Handle(), "JOV.Slider.1", "Слайдер 1", false);
    AddRecord(model, d.Handle(), "JOV.Slider.1", "Слайдер 1", true);  // its operator twin
    AddRecord(model, 0, "JOV.Const.1", "Удалённая", false);
    AddRecord(model, a.Handle(), "GroupBox", "Группа", false);

    tv::PalettePane palette(model);
    palette.Fill();
    palette.FilterEdit().setText(QStringLiteral("слайдер"));
    palette.FilterNow();

    tv::ProjectTreePane tree(model);
    tree.FillTree();
    const QStringList full = {"Проект",        "  Вычисления и логика", "    Сложение",
                              "      Сумма А", "      Сумма Б",         "  Индикаторы",
                              "    Слайдер",   "      Слайдер 1",       "      Слайдер 1"};
    EXPECT_EQ(Visible(tree), full);

    tree.FilterEdit().setText(QStringLiteral("сумма а"));
    tree.FilterNow();
    EXPECT_EQ(Visible(tree), QStringList({"Проект", "  Вычисления и логика", "    Сложение", "      Сумма А"}));

    tree.RemoveComponentItem(sumA);
    EXPECT_EQ(Visible(tree), QStringList());
    tree.FilterEdit().clear();
    tree.FilterNow();
    EXPECT_EQ(Visible(tree).filter(QStringLiteral("Сумма А")), QStringList());
    EXPECT_EQ(Visible(tree).size(), full.size() - 1);
}

TEST(ProjectTree, ChoosingAnInstanceSelectsItAndAsksForItsPropertiesAndPlace) {
    App();
    tvtest::FakeComponent a(tv::TypeInfo{}), b(tv::TypeInfo{});
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    AddRecord(model, a.Handle(), "JOV.Slider.1", "Слайдер", false);
    const int operatorView = AddRecord(model, b.Handle(), "JOV.Slider.1", "Слайдер", true);
    model.selectedComponents = {0};
    tv::ProjectTreePane tree(model);
    tree.FillTree();
    std::vector<std::pair<int, bool>> located;
    std::vector<int> shown;
    QObject::connect(&tree, &tv::ProjectTreePane::locateRequested, [&](int i, bool op) { located.push_back({i, op}); });
    QObject::connect(&tree, &tv::ProjectTreePane::showPropertiesRequested, [&](int i) { shown.push_back(i); });

    tree.View().setCurrentIndex(tree.Visible(tree.ItemOfComponent(operatorView)->index()));
    EXPECT_EQ(model.selectedComponents, std::vector<int>{operatorView});
    EXPECT_TRUE(model.Component(operatorView).selected);
    EXPECT_FALSE(model.Component(0).selected);
    EXPECT_EQ(located, (std::vector<std::pair<int, bool>>{{operatorView, true}}));
    EXPECT_EQ(shown, (std::vector<int>{operatorView, operatorView}));

    tree.View().setCurrentIndex(tree.Visible(tree.ItemOfComponent(operatorView)->parent()->index()));
    EXPECT_EQ(located.size(), 1u);  // a type item is no instance
}

// A row of the grid by the name in its first column.
QStandardItem* ValueOf(tv::PropertyGrid& grid, const QString& name, QStandardItem* parent = nullptr) {
    if (parent == nullptr) parent = grid.Model().invisibleRootItem();
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (parent->child(row, 0)->text() == name) return parent->child(row, 1);
        if (QStandardItem* found = ValueOf(grid, name, parent->child(row, 0))) return found;
    }
    return nullptr;
}

TEST(PropertyPane, AnEditIsWrittenIntoEverySelectedComponentOfTheShownType) {
    App();
    rig::Rig rig;
    rig::Instance* first = rig.Create(u"JOV.Sum.1");
    rig::Instance* second = rig.Create(u"JOV.Sum.1");
    rig::Instance* other = rig.Create(u"JOV.Subtraction.1");
    ASSERT_TRUE(first && second && other);
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    const int a = AddRecord(model, first->Scheme().Handle(), "JOV.Sum.1", "", false);
    const int b = AddRecord(model, second->Scheme().Handle(), "JOV.Sum.1", "", false);
    const int c = AddRecord(model, other->Scheme().Handle(), "JOV.Subtraction.1", "", false);
    ASSERT_EQ(first->Set(u"Second", 3.0f), tv::HResult::Ok);
    model.selectedComponents = {a, b, c};

    tv::PropertyPane pane(model);
    pane.SetActivePage(0, false);
    pane.ShowProperties();
    tv::PropertyGrid& grid = pane.Grid();
    EXPECT_EQ(grid.Model().item(0)->text(), QStringLiteral("Частные свойства"));  // no base properties for three
    ASSERT_NE(ValueOf(grid, "First"), nullptr);
    EXPECT_EQ(ValueOf(grid, "Caption"), nullptr);

    ValueOf(grid, "First")->setText(QStringLiteral("1.5"));
    for (rig::Instance* sum : {first, second}) {
        EXPECT_EQ(sum->Get(u"First")->ToDouble(), 1.5);
        EXPECT_EQ(sum->Get(u"Second")->ToDouble(), 3.0);  // every grid value, not only the edited one
    }
    EXPECT_NE(other->Get(u"First")->ToDouble(), 1.5);
    EXPECT_TRUE(model.IsModified());
    EXPECT_TRUE(ValueOf(grid, "First")->font().bold());

    model.selectedComponents = {a};
    pane.ShowProperties();
    EXPECT_EQ(grid.Model().item(0)->text(), QStringLiteral("Общие свойства (Сложение)"));
    EXPECT_NE(ValueOf(grid, "Caption"), nullptr);
    EXPECT_EQ(ValueOf(grid, "Width"), nullptr);  // a scheme block's size is not the control's
    EXPECT_NE(ValueOf(grid, "Left"), nullptr);
}

// A lamp, whose state answers to two names (currentStatus and status), selected and shown in the property grid.
class LampInTheGrid : public ::testing::Test {
protected:
    void Show(bool lit) {
        App();
        rig_.emplace();
        lamp = rig_->Create(u"JOV.LampInd.1");
        ASSERT_NE(lamp, nullptr);
        ASSERT_EQ(lamp->Set(u"currentStatus", tv::VBool(lit)), tv::HResult::Ok);
        model_.catalogue = TestCatalogue();
        model_.selectedComponents = {AddRecord(model_, lamp->Scheme().Handle(), "JOV.LampInd.1", "", false)};
        pane.emplace(model_);
        pane->SetActivePage(0, false);
        pane->ShowProperties();
    }
    bool Lit() const { return lamp->Get(u"currentStatus")->ToInt32().value_or(0) != 0; }

    std::optional<rig::Rig> rig_;
    tv::CCommon model_;
    rig::Instance* lamp = nullptr;
    std::optional<tv::PropertyPane> pane;
};

// The other name's cell, unchanged and now stale, must not undo an edit.
TEST_F(LampInTheGrid, AnEditedStateIsNotUndoneByTheSameStateUnderItsOtherName) {
    ASSERT_NO_FATAL_FAILURE(Show(true));
    tv::PropertyGrid& grid = pane->Grid();
    for (const char* name : {"currentStatus", "status"}) {
        SCOPED_TRACE(name);
        pane->ShowProperties();
        QStandardItem* cell = ValueOf(grid, name);
        ASSERT_NE(cell, nullptr);
        const bool on = Lit();
        cell->setCheckState(on ? Qt::Unchecked : Qt::Checked);
        EXPECT_EQ(Lit(), !on);
        // A later edit of another property keeps the state that the first one wrote.
        ValueOf(grid, "Figure")->setText(QStringLiteral("Круг"));
        EXPECT_EQ(lamp->Get(u"status")->ToInt32().value_or(0) != 0, !on);
    }
}

// Edits under both names of the state, with no reading in between: the last one stands, also through a later edit of
// another property, whether or not it left its own cell as it was read.
TEST_F(LampInTheGrid, TheLastEditOfAStateStandsWhicheverOfItsNamesItWasMadeUnder) {
    ASSERT_NO_FATAL_FAILURE(Show(false));
    tv::PropertyGrid& grid = pane->Grid();
    const struct {
        const char* name;
        bool on;
    } edits[] = {
        {"currentStatus", true}, {"status", true}, {"currentStatus", false}, {"status", false}, {"status", true}};
    for (const auto& [name, on] : edits) {
        SCOPED_TRACE(testing::Message() << name << " " << on);
        ValueOf(grid, name)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(Lit(), on);
        ValueOf(grid, "Figure")
            ->setText(ValueOf(grid, "Figure")->text() == u"Круг" ? QStringLiteral("Квадрат") : QStringLiteral("Круг"));
        EXPECT_EQ(Lit(), on) << "after an edit of another property";
    }
}

TEST(PropertyPane, ASchemeBlockLeftOfOrBelowTheOriginShowsItsSignedPlace) {
    App();
    tvtest::RecordingQuestions questions;
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(sum, nullptr);
    tv::CCommon model;
    model.catalogue = TestCatalogue();
    const int a = AddRecord(model, sum->Scheme().Handle(), "JOV.Sum.1", "", false);
    model.Component(a).blockRect = model.Component(a).instanceRect = {-150, -40, -88, 20};
    model.selectedComponents = {a};
    tv::PropertyPane pane(model);
    pane.SetActivePage(0, false);
    pane.ShowProperties();
    tv::PropertyGrid& grid = pane.Grid();
    ASSERT_NE(ValueOf(grid, "Left"), nullptr);
    ASSERT_NE(ValueOf(grid, "Top"), nullptr);
    EXPECT_EQ(ValueOf(grid, "Left")->text(), QStringLiteral("-150"));
    EXPECT_EQ(ValueOf(grid, "Top")->text(), QStringLiteral("-40"));

    // Another edit writes every grid value back: the block keeps its place and nothing is refused.
    ValueOf(grid, "Caption")->setText(QStringLiteral("Сумма"));
    EXPECT_TRUE(questions.messages.empty()) << questions.messages.front().toStdString();
    EXPECT_EQ(model.Component(a).blockRect, (tv::Rect{-150, -40, -88, 20}));
    EXPECT_EQ(ValueOf(grid, "Left")->text(), QStringLiteral("-150"));
    // Moved in the grid to another place below the origin, it goes there.
    ValueOf(grid, "Left")->setText(QStringLiteral("-300"));
    EXPECT_EQ(model.Component(a).blockRect, (tv::Rect{-300, -40, -238, 20}));
    // Its editor opens on the value as it stands.
    EXPECT_LE(ValueOf(grid, "Left")->data(tv::kMinimumRole).toInt(), -150);
}

TEST(PropertyPane, ChoosesEditorsByTypeAndTextsByName) {
    App();
    tvtest::RecordingQuestions questions;
    std::vector<tv::VarInfo> variables = {
        tvtest::Var(1, "Mode", VarType::BStr, "Режим: один; два; три;"),
        tvtest::Var(2, "Short", VarType::BStr, "Режим: один; два"),
        tvtest::Var(3, "InputPort", VarType::BStr, "Порт"),
        tvtest::Var(4, "IconFile", VarType::BStr, "Файл"),
        tvtest::Var(5, "BackColor", VarType::I4, "Фон"),
        tvtest::Var(6, "Visible", VarType::Bool, "Видимость"),
        tvtest::Var(7, "Count", VarType::I4, "Число"),
        tvtest::Var(8, "Steps", VarType::UI2, "Шаги"),
        tvtest::Var(236, "Width", VarType::UI4, "Ширина"),
        tvtest::Var(237, "Height", VarType::UI4, "Высота"),
    };
    tvtest::FakeComponent component(tv::TypeInfo({}, variables));
    component.values[1] = tv::Variant(QStringLiteral("два"));
    component.values[7] = tv::Variant(std::int32_t{5});
    tv::CCommon model;
    const int index = AddRecord(model, component.Handle(), "JOV.Fake.1", "", true);
    model.selectedComponents = {index};
    tv::PropertyPane pane(model);
    tv::PropertyChoices choices;
    choices.openablePorts = [] { return QStringList{"COM3"}; };
    pane.SetChoices(choices);
    pane.SetActivePage(0, true);
    pane.ShowProperties();
    tv::PropertyGrid& grid = pane.Grid();

    using E = tv::PropertyEditor;
    auto editor = [&](const char* name) {
        QStandardItem* item = ValueOf(grid, QString::fromLatin1(name));
        return item == nullptr ? E::None : static_cast<E>(item->data(tv::kEditorRole).toInt());
    };
    struct Row {
        const char* name;
        E editor;
    } rows[] = {{"mode", E::Choice},     {"inputport", E::Choice}, {"IconFile", E::File},
                {"BackColor", E::Color}, {"Visible", E::Boolean},  {"Count", E::Integer},
                {"Steps", E::Spin},      {"Width", E::Spin},       {"Height", E::Spin}};
    for (const Row& row : rows)
        EXPECT_EQ(editor(row.name), row.editor) << row.name;
    EXPECT_EQ(ValueOf(grid, "mode")->data(tv::kChoicesRole).toStringList(), QStringList({"один", "два", "три"}));
    EXPECT_EQ(ValueOf(grid, "short")->data(tv::kChoicesRole).toStringList(), QStringList({"один"}));
    EXPECT_EQ(ValueOf(grid, "inputport")->data(tv::kChoicesRole).toStringList(), QStringList({"COM3"}));
    EXPECT_EQ(pane.Set().Properties()[0].description, QStringLiteral("Режим"));
    EXPECT_NE(ValueOf(grid, "Линейные размеры"), nullptr);

    // A text that is no number fails for a long property, and the user is told which one.
    ValueOf(grid, "Count")->setText(QStringLiteral("много"));
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_EQ(questions.messages[0], QStringLiteral("Свойство не поддерживается: \n\tCount\n\tЧисло"));
    EXPECT_EQ(component.values[7], tv::Variant(std::int32_t{5}));

    ValueOf(grid, "Visible")->setCheckState(Qt::Checked);
    EXPECT_EQ(component.values[6], tv::Variant(true));
    EXPECT_EQ(component.values[1], tv::Variant(QStringLiteral("два")));
}

// The grid is filled before the dock gives the pane its width: the values must still have their share of it.
// The ports offered for a port property are the COM numbers whose devices open now, through the user's mapping; a
// number that nothing maps names a file in the tests' own folder of serial devices, which holds none.
TEST(PropertyPane, OffersTheComPortsWhoseDevicesOpen) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ASSERT_TRUE(tv::SetSerialDevicePath(7, QString::fromLocal8Bit(::ptsname(master))));
    EXPECT_EQ(tv::OpenableSerialPorts(), QStringList{QStringLiteral("COM7")});
    ASSERT_TRUE(tv::SetSerialDevicePath(7, {}));
    ::close(master);
    EXPECT_EQ(tv::OpenableSerialPorts(), QStringList());
}

TEST(PropertyPane, TheValuesKeepTheirShareOfANarrowPane) {
    App();
    tvtest::FakeComponent component(tv::TypeInfo({}, {tvtest::Var(1, "BackColor", VarType::I4, "Фон"),
                                                      tvtest::Var(2, "IsVisibleAtRunTime", VarType::I4, "Виден")}));
    tv::CCommon model;
    const int index = AddRecord(model, component.Handle(), "JOV.Fake.1", "", true);
    model.selectedComponents = {index};
    tv::PropertyPane pane(model);
    tv::PropertyGrid& grid = pane.Grid();
    pane.resize(900, 400);
    pane.show();
    QApplication::processEvents();
    pane.SetActivePage(0, true);
    pane.ShowProperties();
    for (const int width : {300, 600}) {
        pane.resize(width, 400);
        QApplication::processEvents();
        const int room = grid.viewport()->width();
        EXPECT_LT(grid.columnWidth(0), room * 6 / 10) << width;
        EXPECT_GE(room - grid.columnWidth(0), room * 4 / 10) << width;
    }
    // The long name is not cut in a narrow pane.
    pane.resize(300, 400);
    QApplication::processEvents();
    const QModelIndexList found =
        grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, QStringLiteral("IsVisibleAtRunTime"), 1,
                           Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect name = grid.visualRect(found.first());
    EXPECT_GE(grid.columnWidth(0),
              name.left() + grid.fontMetrics().horizontalAdvance(QStringLiteral("IsVisibleAtRunTime")));
}

TEST(PropertyPane, APasswordIsShownAndEditedWithoutItsText) {
    App();
    tvtest::RecordingQuestions questions;
    tv::VarInfo password = tvtest::Var(1, "Password", VarType::BStr, "Пароль");
    password.masked = true;
    tvtest::FakeComponent component(tv::TypeInfo({}, {password}));
    const QString kept = QStringLiteral("$tv1$c2VhbGVkIGZvcm0=");
    component.values[1] = tv::Variant(kept);
    tv::CCommon model;
    const int index = AddRecord(model, component.Handle(), "JOV.Fake.1", "", true);
    model.selectedComponents = {index};
    tv::PropertyPane pane(model);
    pane.SetActivePage(0, true);
    pane.ShowProperties();
    tv::PropertyGrid& grid = pane.Grid();
    QStandardItem* cell = ValueOf(grid, "Password");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(static_cast<tv::PropertyEditor>(cell->data(tv::kEditorRole).toInt()), tv::PropertyEditor::Secret);

    QAbstractItemDelegate* delegate = grid.itemDelegate();
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    QWidget* editor = delegate->createEditor(grid.viewport(), option, cell->index());
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    delegate->setEditorData(editor, cell->index());
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(line->text().isEmpty());  // the stored form is never put in front of the user
    // An editor left untouched changes nothing; what is typed goes to the component, which keeps it protected.
    delegate->setModelData(editor, &grid.Model(), cell->index());
    EXPECT_EQ(component.values[1], tv::Variant(kept));
    line->setText(QStringLiteral("новый"));
    line->setModified(true);
    delegate->setModelData(editor, &grid.Model(), cell->index());
    EXPECT_EQ(component.values[1], tv::Variant(QStringLiteral("новый")));
    delete editor;
}

// The help line after an edit tells what the component made of it: a value that it keeps in a form of its own was
// taken, one that left it holding what it held, or that it answered with a failure, was refused, and of a password
// no text ever shows, neither the typed one nor the sealed form that the component keeps.
TEST(PropertyPane, AnEditIsRefusedOnlyByWhatTheComponentReportsAndASecretIsNeverShown) {
    App();
    tvtest::RecordingQuestions questions;
    tv::VarInfo password = tvtest::Var(1, "Password", VarType::BStr, "Пароль");
    password.masked = true;
    tvtest::FakeComponent component(tv::TypeInfo({}, {password, tvtest::Var(2, "Ratio", VarType::BStr, "Отношение")}));
    const auto sealed = [](const QString& text) { return QStringLiteral("$tv1$") + text.toUtf8().toBase64(); };
    // The password is kept sealed (a sealed form given back stays as it is), the ratio as the number it reads,
    // unless the test makes the component deaf.
    bool deaf = false;
    component.keep = [&](tv::DispId id, const tv::Variant& value) {
        if (deaf) return component.values[id];
        const QString text = value.ToText().value_or(QString());
        if (id != 1) return tv::Variant(QString::number(text.toDouble()));
        return tv::Variant(text.startsWith(u"$tv1$") ? text : sealed(text));
    };
    component.values[1] = tv::Variant(sealed(QStringLiteral("старый")));
    component.values[2] = tv::Variant(QStringLiteral("2"));
    tv::CCommon model;
    model.selectedComponents = {AddRecord(model, component.Handle(), "JOV.Fake.1", "", true)};
    tv::PropertyPane pane(model);
    pane.SetActivePage(0, true);
    pane.ShowProperties();
    tv::PropertyGrid& grid = pane.Grid();
    auto* help = pane.findChild<QLabel*>(QStringLiteral("HelpLine"));
    ASSERT_NE(help, nullptr);
    ASSERT_NE(ValueOf(grid, "Password"), nullptr);
    ASSERT_NE(ValueOf(grid, "Ratio"), nullptr);
    // Types into the password's masked editor and closes it, as the user does.
    const auto typePassword = [&](const QString& text) {
        const QModelIndex cell = ValueOf(grid, "Password")->index();
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        const std::unique_ptr<QWidget> editor(grid.itemDelegate()->createEditor(grid.viewport(), option, cell));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(line, nullptr);
        grid.itemDelegate()->setEditorData(line, cell);
        line->setText(text);
        line->setModified(true);
        grid.itemDelegate()->setModelData(line, &grid.Model(), cell);
    };
    const auto says = [&](const QString& what) { return help->text().contains(what); };

    for (const QString& typed : {QStringLiteral("новый"), QStringLiteral("новый")}) {
        SCOPED_TRACE(typed.toStdString());
        // The same password again is sealed as before: the component holds what it held, and took it all the same.
        const bool again = component.values[1] == tv::Variant(sealed(typed));
        model.SetModified(false);
        ASSERT_NO_FATAL_FAILURE(typePassword(typed));
        EXPECT_EQ(component.values[1], tv::Variant(sealed(typed)));
        EXPECT_EQ(model.IsModified(), !again);
        EXPECT_FALSE(says(QStringLiteral("не принято"))) << help->text().toStdString();
        EXPECT_FALSE(says(typed) || says(QStringLiteral("$tv1$"))) << help->text().toStdString();
    }
    // A number kept in its usual form was taken; one that the component did not take leaves its value and the
    // project as they were.
    model.SetModified(false);
    ValueOf(grid, "Ratio")->setText(QStringLiteral("1.50"));
    EXPECT_EQ(component.values[2], tv::Variant(QStringLiteral("1.5")));
    EXPECT_EQ(ValueOf(grid, "Ratio")->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(model.IsModified());
    EXPECT_FALSE(says(QStringLiteral("не принято"))) << help->text().toStdString();
    EXPECT_TRUE(says(QStringLiteral("«1.50» принято как «1.5»"))) << help->text().toStdString();
    deaf = true;
    model.SetModified(false);
    ValueOf(grid, "Ratio")->setText(QStringLiteral("3"));
    EXPECT_EQ(component.values[2], tv::Variant(QStringLiteral("1.5")));
    EXPECT_EQ(ValueOf(grid, "Ratio")->text(), QStringLiteral("1.5"));
    EXPECT_FALSE(model.IsModified());
    EXPECT_TRUE(says(QStringLiteral("Значение «3» не принято: у компонента «1.5»."))) << help->text().toStdString();

    // A write that the component answers with a failure is refused, still without a text.
    deaf = false;
    component.refused.insert(1);
    ASSERT_NO_FATAL_FAILURE(typePassword(QStringLiteral("другой")));
    EXPECT_EQ(questions.messages.size(), 1u);
    EXPECT_TRUE(says(QStringLiteral("Значение не принято."))) << help->text().toStdString();
    EXPECT_FALSE(says(QStringLiteral("другой")) || says(QStringLiteral("$tv1$"))) << help->text().toStdString();
}

TEST(PropertyPane, AlignsOperatorWindowsToTheFirstSelected) {
    App();
    std::vector<tv::VarInfo> none;
    tvtest::FakeComponent a(tv::TypeInfo{}), b(tv::TypeInfo{}), c(tv::TypeInfo{});
    tv::CCommon model;
    const int lefts[] = {10, 40, 100};
    tvtest::FakeComponent* parts[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        parts[i]->values[236] = tv::Variant(std::uint32_t{20});
        parts[i]->values[237] = tv::Variant(std::uint32_t{10});
        parts[i]->values[238] = tv::Variant(std::uint32_t(lefts[i]));
        parts[i]->values[239] = tv::Variant(std::uint32_t{0});
        model.selectedComponents.push_back(AddRecord(model, parts[i]->Handle(), "JOV.Fake.1", "", true));
    }
    tv::PropertyPane pane(model);
    pane.SetActivePage(0, true);
    pane.OnPropertyEdited(int(tv::AlignCommand::DistributeHorizontally));
    EXPECT_EQ(b.values[238], tv::Variant(std::uint32_t{47}));
    EXPECT_EQ(c.values[238], tv::Variant(std::uint32_t{84}));
    EXPECT_EQ(model.selectedComponents, (std::vector<int>{0, 1, 2}));

    c.values[236] = tv::Variant(std::uint32_t{21});
    a.values[238] = tv::Variant(std::uint32_t{100});
    a.values[236] = tv::Variant(std::uint32_t{50});
    pane.OnPropertyEdited(int(tv::AlignCommand::CenterVertically));
    EXPECT_EQ(c.values[238], tv::Variant(std::uint32_t{115}));
}

}  // namespace
