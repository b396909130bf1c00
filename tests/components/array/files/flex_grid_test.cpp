// The grid's in-place editor, driven by the mouse as a user drives it.
#include "components/array/common/flex_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

using jov::array::CMSFlexGrid;

namespace {

class FlexGridTest : public ::testing::Test {
protected:
    FlexGridTest() {
        grid_.SetRows(4);
        grid_.SetCols(3);
        grid_.Create(&parent_);
        grid_.View()->resize(300, 120);
        parent_.resize(300, 120);
        parent_.show();
        for (int r = 1; r < 4; ++r)
            for (int c = 1; c < 3; ++c)
                grid_.SetTextMatrix(r, c, QStringLiteral("%1%2").arg(r).arg(c));
    }
    QPoint Centre(int row, int col) const {
        return grid_.View()->visualRect(grid_.View()->model()->index(row, col)).center();
    }
    QWidget* Viewport() const { return grid_.View()->viewport(); }
    void Mouse(QEvent::Type type, int row, int col) {
        const QPointF at = Centre(row, col);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Click(int row, int col) {
        Mouse(QEvent::MouseButtonPress, row, col);
        Mouse(QEvent::MouseButtonRelease, row, col);
    }
    // A double click as the mouse makes it: press, release, double click, release.
    void DoubleClick(int row, int col) {
        Click(row, col);
        Mouse(QEvent::MouseButtonDblClick, row, col);
        Mouse(QEvent::MouseButtonRelease, row, col);
    }
    // The open editor; closed ones wait to be deleted.
    QLineEdit* Editor() const {
        for (QLineEdit* edit : grid_.View()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }

    static int argc_;
    QApplication app_{argc_, nullptr};
    QWidget parent_;
    CMSFlexGrid grid_;
};
int FlexGridTest::argc_ = 0;

TEST_F(FlexGridTest, DoubleClickEditsAndReleaseCommits) {
    DoubleClick(1, 1);
    // The release that ends the double click leaves the editor open, on the cell under the mouse.
    ASSERT_TRUE(grid_.Editing());
    EXPECT_EQ(grid_.MouseRow(), 1);
    EXPECT_EQ(grid_.MouseCol(), 1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("11"));
    EXPECT_EQ(Editor()->selectedText(), QStringLiteral("11"));
    EXPECT_EQ(Editor()->font().family(), QStringLiteral("Curier New"));
    EXPECT_EQ(Editor()->font().styleHint(), QFont::TypeWriter) << "a fixed-width face stands in for it";
    Editor()->setText(QStringLiteral("a"));
    // The heading row opens nothing and leaves the editor open.
    grid_.BeginCellEdit(0, 2);
    EXPECT_TRUE(grid_.Editing());
    EXPECT_EQ(grid_.GetTextMatrix(1, 1), QStringLiteral("11"));
    // A click elsewhere on the grid commits.
    Click(3, 2);
    EXPECT_FALSE(grid_.Editing());
    EXPECT_EQ(grid_.GetTextMatrix(1, 1), QStringLiteral("a"));

    // Opening on a second cell writes the first back; the heading column commits and opens none.
    DoubleClick(2, 1);
    Editor()->setText(QStringLiteral("b"));
    DoubleClick(2, 2);
    EXPECT_EQ(grid_.GetTextMatrix(2, 1), QStringLiteral("b"));
    ASSERT_TRUE(grid_.Editing());
    Editor()->setText(QStringLiteral("c"));
    DoubleClick(3, 0);
    EXPECT_FALSE(grid_.Editing());
    EXPECT_EQ(grid_.GetTextMatrix(2, 2), QStringLiteral("c"));
}

TEST_F(FlexGridTest, AnEmptyCellStaysEmpty) {
    grid_.SetTextMatrix(3, 2, QString());
    DoubleClick(3, 2);
    ASSERT_TRUE(grid_.Editing());
    EXPECT_EQ(Editor()->text(), QString());
    grid_.EndCellEdit();
    EXPECT_EQ(grid_.GetTextMatrix(3, 2), QString());
}

// A grid shown before it is ever given a size has its first two columns, with their widths.
TEST_F(FlexGridTest, ShownAtItsFirstSize) {
    CMSFlexGrid grid;
    grid.Create(&parent_);
    grid.SetTextMatrix(1, 1, QStringLiteral("7"));
    EXPECT_EQ(grid.GetTextMatrix(1, 1), QStringLiteral("7"));
    EXPECT_GT(grid.ColWidth(1), 0);
}

TEST_F(FlexGridTest, EditorPlacement) {
    // 120 dpi: 12 twips a pixel, so a cell at 1,500 twips puts the editor's left edge at 125 - 3 pixels.
    EXPECT_EQ(CMSFlexGrid::EditorRect(QRect(1500, 600, 1200, 240), 120), QRect(122, 47, 100, 20));
    EXPECT_EQ(CMSFlexGrid::EditorRect(QRect(1500, 600, 1200, 240), 96).topLeft(), QPoint(97, 37));
    DoubleClick(2, 2);
    ASSERT_TRUE(grid_.Editing());
    // The cell as the grid tells it, and the editor over it.
    const int d = CMSFlexGrid::TwipsPerPixel(grid_.View()->logicalDpiX());
    const QRect cell = grid_.View()->visualRect(grid_.View()->model()->index(2, 2));
    EXPECT_EQ(grid_.CellWidth(), cell.width() * d);
    EXPECT_EQ(grid_.CellHeight(), cell.height() * d);
    EXPECT_EQ(Editor()->geometry().topLeft(), cell.topLeft() - QPoint(3, 3));
}

}  // namespace
