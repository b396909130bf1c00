// The watch pane over a model: rows for a watched component's pins and properties, values shown again after a
// report, float arrays kept as they were when reported, and the Delete key ending the debugging.
#include "host/panes/watch_pane.h"

#include "tests/host/project/fake_component.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace kind = jov::kind;
using jov::PinSide;
using jov::PinType;
using tv::CWatchView;
using tv::Number;
using tv::TreeItem;
using tv::ValueReport;
using tv::VarType;

QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane_watch_pane_test";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: keys sent by the tests leave devices that outlive a static application.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

enum Pin { kIn = 1, kOut = 2, kArray = 3, kAll = 4, kManage = 5 };
constexpr int kLeft = Number(PinSide::Left), kRight = Number(PinSide::Right);

class WatchPane : public ::testing::Test {
protected:
    void SetUp() override {
        component.values[1] = tv::Variant(2.5f);
        component.values[2] = tv::Variant(QStringLiteral("вкл"));
        index = Add(component.Handle(), false);
        tv::CompRecord& record = model.Component(index);
        record.SetContact(kIn, "Вход", "", 0, 0, kLeft, Number(PinType::OUT_SIGNAL), kind::kFloat, false);
        record.SetContact(kOut, "Выход", "", 0, 0, kRight, Number(PinType::IN_SIGNAL), kind::kFloat, false);
        record.SetContact(kArray, "Массив", "", 0, 0, kRight, Number(PinType::IN_PARRAY), kind::kFloatArray, false);
        record.SetContact(kAll, "Любой", "", 0, 0, kRight, Number(PinType::IN_ALL), kind::kFloat, false);
        record.SetContact(kManage, "Управление", "", 0, 0, Number(PinSide::Top), Number(PinType::IN_MANAGE),
                          kind::kInteger, false);
        pane.resize(400, 600);
    }

    int Add(tv::WindowHandle window, bool operatorView, const char* progId = "JOV.Fake.1") {
        tv::CompRecord record;
        record.progId = QString::fromLatin1(progId);
        record.caption = QStringLiteral("Сумма 1");
        record.isOperatorView = operatorView;
        const int at = model.AddComponent(std::move(record));
        model.SetInstance(at, tv::InstanceRef{.exists = window != 0, .window = window, .control = nullptr});
        return at;
    }

    // The rows under a row as "tree | value | type" lines.
    QStringList Rows(TreeItem parent) {
        QStringList lines;
        tv::CTreeListCtrl& tree = pane.Tree();
        for (TreeItem at = tree.GetChildItem(parent); at != 0; at = tree.GetNextSiblingItem(at)) {
            QString line = tree.GetItemText(at, 0) + " | " + tree.GetItemText(at, 1);
            if (!tree.GetItemText(at, 2).isEmpty()) line += " | " + tree.GetItemText(at, 2);
            lines << line;
        }
        return lines;
    }
    TreeItem Contacts() { return pane.Tree().GetChildItem(pane.FindComponentRow(index)); }
    TreeItem PinRow(int n) {
        TreeItem row = pane.Tree().GetChildItem(Contacts());
        for (int i = 1; i < n; ++i)
            row = pane.Tree().GetNextSiblingItem(row);
        return row;
    }

    QApplication& app = App();
    tvtest::FakeComponent component{
        tv::TypeInfo({}, {tvtest::Var(1, "Gain", VarType::R4), tvtest::Var(2, "Mode", VarType::BStr),
                          tvtest::Var(215, "Caption", VarType::BStr)})};
    tv::CCommon model;
    CWatchView pane{model};
    int index = -1;
};

TEST_F(WatchPane, AWatchedComponentShowsItsPinsAndOwnProperties) {
    pane.AddComponent(index, -1);
    const TreeItem root = pane.FindComponentRow(index);
    ASSERT_NE(root, 0u);
    EXPECT_EQ(pane.Tree().GetItemText(root), QStringLiteral("Сумма 1"));
    EXPECT_EQ(Rows(root), (QStringList{"контакты | ", "свойства | "}));
    // The management pin has no row; the array pin shows its size.
    const QStringList pins = Rows(Contacts());
    ASSERT_EQ(pins.size(), 4);
    EXPECT_TRUE(pins[0].startsWith(QStringLiteral("Вход | ")));
    EXPECT_TRUE(pins[2].startsWith(QStringLiteral("Массив | size = 0")));
    // Only the component's own properties, not the base ones from 200 on.
    const TreeItem props = pane.Tree().GetNextSiblingItem(Contacts());
    const QStringList properties = Rows(props);
    ASSERT_EQ(properties.size(), 2);
    EXPECT_TRUE(properties[0].startsWith(QStringLiteral("Gain | 2.5")));
    EXPECT_TRUE(properties[1].startsWith(QStringLiteral("Mode | вкл")));
    // The type cell wears the pin type's fill colour.
    EXPECT_TRUE(pane.Tree().ItemBackColor(PinRow(1), 2).has_value());

    // Adding again, or adding a group element, makes no row.
    pane.AddComponent(index, -1);
    const int group = Add(component.Handle(), false, "GroupBox");
    pane.AddComponent(group, -1);
    EXPECT_EQ(pane.FindComponentRow(group), 0u);
    int roots = 0;
    for (TreeItem at = pane.Tree().GetRootItem(); at != 0; at = pane.Tree().GetNextSiblingItem(at))
        ++roots;
    EXPECT_EQ(roots, 1);
}

TEST_F(WatchPane, ReportedValuesShowAfterTheEventLoopComesRound) {
    pane.AddComponent(index, -1);
    ASSERT_TRUE(model.StoreReport(index, kIn, ValueReport::Float(1.25f)));
    component.values[1] = tv::Variant(7.0f);
    pane.ScheduleUpdate(index);
    pane.ScheduleUpdate(index);
    EXPECT_FALSE(pane.Tree().GetItemText(PinRow(1), 1).contains(QStringLiteral("1.25")));
    QApplication::processEvents();
    EXPECT_EQ(pane.Tree().GetItemText(PinRow(1), 1), tv::FormatContactValue(*model.Component(index).Contact(kIn)));
    EXPECT_TRUE(pane.Tree().GetItemText(PinRow(1), 1).startsWith(QStringLiteral("1.25")));
    const TreeItem props = pane.Tree().GetNextSiblingItem(Contacts());
    EXPECT_TRUE(Rows(props)[0].startsWith(QStringLiteral("Gain | 7")));
}

TEST_F(WatchPane, ArrayRowsFollowTheHeldArrayAndKeepTheValuesAsReported) {
    pane.AddComponent(index, -1);
    tv::ArrayView sent = tv::ArrayView::NewFloats(3);
    const float values[] = {0.5f, 1.5f, -2.0f};
    std::copy(std::begin(values), std::end(values), sent.WritableFloats().begin());
    model.StoreReport(index, kArray, ValueReport::Array(3, sent));
    // The sender fills its buffer again after the report: the pane still shows what was reported.
    sent.WritableFloats()[0] = 99.0f;
    pane.UpdateComponent(index);
    EXPECT_EQ(Rows(PinRow(3)), (QStringList{"0 | 0.5", "1 | 1.5", "2 | -2"}));
    EXPECT_EQ(pane.Tree().GetItemText(PinRow(3), 1), QStringLiteral("size = 3"));

    model.StoreReport(index, kArray, ValueReport::Array(1, tv::ArrayView::FromFloats(std::vector<float>{4.0f})));
    pane.UpdateComponent(index);
    EXPECT_EQ(Rows(PinRow(3)), (QStringList{"0 | 4"}));

    // The rows are those of the array held, not of a count that promises more: no made-up zeros, and no row for
    // each of two thousand million elements.
    for (const int count : {3, 0x7FFFFFFF}) {
        model.StoreReport(index, kArray,
                          ValueReport::Array(count, tv::ArrayView::FromFloats(std::vector<float>{6.0f, 7.0f})));
        pane.UpdateComponent(index);
        EXPECT_EQ(Rows(PinRow(3)), (QStringList{"0 | 6", "1 | 7"})) << count;
        EXPECT_EQ(pane.Tree().GetItemText(PinRow(3), 1), QStringLiteral("size = 2")) << count;
    }

    // An ALL pin that carried an array and then a scalar loses its element rows.
    model.StoreReport(index, kAll, ValueReport::Array(2, tv::ArrayView::FromFloats(std::vector<float>{1, 2})));
    pane.UpdateComponent(index);
    EXPECT_EQ(Rows(PinRow(4)).size(), 2);
    model.StoreReport(index, kAll, ValueReport::Float(3.0f));
    pane.UpdateComponent(index);
    EXPECT_TRUE(Rows(PinRow(4)).isEmpty());
    EXPECT_FALSE(pane.Tree().GetItemText(PinRow(4), 1).startsWith(QStringLiteral("size")));
}

TEST_F(WatchPane, ATwinPairShowsTheSchemePinsAndTheOperatorProperties) {
    tvtest::FakeComponent operatorInstance{tv::TypeInfo({}, {tvtest::Var(1, "Gain", VarType::R4)})};
    operatorInstance.values[1] = tv::Variant(9.0f);
    const int twin = Add(operatorInstance.Handle(), true);
    pane.AddComponent(twin, index);
    EXPECT_EQ(pane.FindComponentRow(index), pane.FindComponentRow(twin));
    EXPECT_EQ(Rows(Contacts()).size(), 4);  // the operator record has no published pins
    const TreeItem props = pane.Tree().GetNextSiblingItem(Contacts());
    ASSERT_EQ(Rows(props).size(), 1);
    EXPECT_TRUE(Rows(props)[0].startsWith(QStringLiteral("Gain | 9 | ")));
}

TEST_F(WatchPane, DeleteOnARootRowEndsDebuggingOfThePair) {
    ASSERT_EQ(index, 0);  // index 0 counts as a component
    model.Component(index).isDebug = true;
    pane.AddComponent(index, -1);
    EXPECT_EQ(pane.OnDeleteRequest(0), -1);
    EXPECT_EQ(pane.OnDeleteRequest(Contacts()), -2);
    pane.Tree().SelectItem(pane.FindComponentRow(index));
    QTest::keyClick(&pane.Tree(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_FALSE(model.Component(index).isDebug);
    EXPECT_EQ(pane.FindComponentRow(index), 0u);
}

// A pane that opens narrow, hidden behind another tab, still shows every column whole once it is seen, and keeps
// them so at every width it is given afterwards.
TEST_F(WatchPane, EveryColumnIsSeenWholeAtTheOpeningWidthAndAfterAResize) {
    model.Component(index).SetContact(kIn, "Первый диапазон измерения", "", 0, 0, kLeft, Number(PinType::OUT_SIGNAL),
                                      kind::kFloat, false);
    pane.resize(160, 400);
    pane.AddComponent(index, -1);
    pane.Tree().Expand(pane.FindComponentRow(index), tv::treelist::TVE_EXPAND | tv::treelist::TLCE_WHOLEBRANCH);
    tv::CTreeListCtrl& tree = pane.Tree();
    const auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        int right = 0;
        for (int column = 0; column < 3; ++column) {
            EXPECT_GE(tree.ColumnWidth(column), tree.ColumnContentWidth(column)) << column;
            right = std::max(right, tree.columnViewportPosition(column) + tree.ColumnWidth(column));
        }
        EXPECT_LE(right, tree.viewport()->width());
        EXPECT_GE(tree.ColumnWidth(1), 60) << "room for a value";
    };
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    expectWhole("opened");
    pane.resize(700, 400);
    QApplication::processEvents();
    expectWhole("widened");
    int sum = 0;
    for (int column = 0; column < 3; ++column)
        sum += tree.ColumnWidth(column);
    EXPECT_EQ(sum, tree.viewport()->width()) << "a wide pane is filled";
    pane.resize(100, 400);
    QApplication::processEvents();
    expectWhole("narrowed");
}

TEST_F(WatchPane, FollowsTheDebugFlagsOfTheProject) {
    model.Component(index).isDebug = true;
    pane.SyncWithProject();
    EXPECT_NE(pane.FindComponentRow(index), 0u);
    model.Component(index).isDebug = false;
    pane.SyncWithProject();
    EXPECT_EQ(pane.FindComponentRow(index), 0u);
}

}  // namespace
