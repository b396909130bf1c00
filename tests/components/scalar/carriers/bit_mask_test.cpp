// The bit mask and the grid it is edited in.
#include "components/array/common/flex_grid.h"
#include "platform/window/questions.h"
#include "tests/components/scalar/scalar_fixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QWidget>

namespace scalar_test {
namespace {

// Answers every pop-up menu with one item and keeps what it was offered.
class MenuAnswers final : public tv::UnattendedQuestions {
public:
    explicit MenuAnswers(int answer) : answer_(answer) { tv::Questions::Install(this); }
    ~MenuAnswers() override { tv::Questions::Install(nullptr); }
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int, int) override {
        offered = items;
        ++asked;
        return answer_;
    }
    std::vector<tv::MenuItem> offered;
    int asked = 0;

private:
    int answer_;
};

class BitMaskTest : public ScalarTest {
protected:
    rig::Instance& Mask(std::int32_t bits, std::int32_t mask) {
        rig::Instance& c = rig_.Make(u"JOV.BitMask.1", true);
        c.Set(u"BitsName", u"Б"_qs);  // narrow headings, so that every bit column is in view
        c.Set(u"ValuesName", u"З"_qs);
        c.Set(u"BitQuantity", bits);
        c.Set(u"Mask", mask);
        return c;
    }
    // Right-clicks across the value row, so that every bit column is chosen once or more.
    static void ChooseEveryBit(rig::Instance& c) {
        for (int x = 2; x < 128; x += 4)
            c.Click(x, 34, 2);
    }
};

TEST_F(BitMaskTest, OperatorChoosesBitsAndAPulseSendsTheMask) {
    rig::Instance& mask = Mask(4, 5);
    ASSERT_FALSE(mask.Shot().isNull());
    rig_.Run(true);
    {
        MenuAnswers answers(1001);  // the true text
        ChooseEveryBit(mask);
        ASSERT_GT(answers.asked, 0);
        ASSERT_EQ(answers.offered.size(), 2u);
        EXPECT_EQ(answers.offered[0].text, u"0"_qs);
        EXPECT_EQ(answers.offered[1].text, u"1"_qs);
    }
    EXPECT_EQ(GetInt(mask, u"Mask"), 15);
    EXPECT_EQ(Count(mask, 2), 0u);  // nothing goes out before the pulse
    mask.SendInt(1, 2);
    EXPECT_EQ(Count(mask, 2), 0u);
    mask.SendInt(1, 1);
    EXPECT_EQ(mask.Last(2)->AsFloat(), 15.0f);
    EXPECT_EQ(mask.Last(3)->AsInt(), 15);
    EXPECT_EQ(mask.Last(3)->kind, jov::kind::kInteger);

    MenuAnswers none(0);  // a menu closed without a choice changes nothing
    ChooseEveryBit(mask);
    EXPECT_EQ(GetInt(mask, u"Mask"), 15);
}

TEST_F(BitMaskTest, BitSetterChangesOnlyBitsOfTheMask) {
    rig::Instance& mask = Mask(4, 5);
    const struct {
        std::int32_t bit, value, mask;
    } steps[] = {{1, 1, 7}, {1, 1, 7}, {0, 0, 6}, {2, 5, 6}, {4, 1, 6}, {-1, 1, 6}, {31, 1, 6}, {40, 1, 6}};
    for (const auto& s : steps) {
        mask.Invoke(1, tv::InvokeKind::PropertyPut, {s.bit, s.value}, nullptr);
        EXPECT_EQ(GetInt(mask, u"Mask"), s.mask) << s.bit << "=" << s.value;
    }
    tv::Variant v;
    for (std::int32_t b : {-1, 32, 1000}) {
        ASSERT_EQ(mask.Invoke(1, tv::InvokeKind::PropertyGet, {b}, &v), tv::HResult::Ok);
        EXPECT_EQ(v.ToInt32(), 0) << b;
    }
    mask.Invoke(1, tv::InvokeKind::PropertyGet, {2}, &v);
    EXPECT_EQ(v.ToInt32(), 1);
    mask.Call(u"Apply");
    EXPECT_EQ(mask.Last(3)->AsInt(), 6);
}

TEST_F(BitMaskTest, SettingsSurviveSaveAndLoad) {
    rig::Instance& saved = Mask(6, 41);
    saved.Set(u"TrueValue", u"да"_qs);
    rig::Instance& fresh = Make("JOV.BitMask.1");
    EXPECT_EQ(GetInt(fresh, u"Mask"), 1);  // the defaults of a new mask
    EXPECT_EQ(fresh.Get(u"BitsName")->ToText(), u"Биты"_qs);
    rig::Instance& loaded = rig_.SaveAndOpen(saved);
    EXPECT_EQ(GetInt(loaded, u"Mask"), 41);
    EXPECT_EQ(GetInt(loaded, u"BitQuantity"), 6);
    EXPECT_EQ(loaded.Get(u"TrueValue")->ToText(), u"да"_qs);
    EXPECT_EQ(loaded.Get(u"ValuesName")->ToText(), u"З"_qs);
}

TEST_F(BitMaskTest, GridEditsInPlace) {
    QWidget parent;
    parent.resize(300, 100);
    jov::array::CMSFlexGrid grid;
    grid.SetRows(3);
    grid.SetCols(3);
    grid.Create(&parent);
    grid.SetTextMatrix(1, 1, u"a"_qs);

    grid.BeginCellEdit(0, 1);  // a heading row opens nothing
    EXPECT_FALSE(grid.Editing());
    grid.BeginCellEdit(1, 1);
    ASSERT_TRUE(grid.Editing());
    auto* editor = grid.View()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"a"_qs);
    editor->setText(u"b"_qs);
    grid.BeginCellEdit(0, 2);  // a heading row leaves the editor open
    EXPECT_TRUE(grid.Editing());
    grid.BeginCellEdit(2, 2);  // another cell writes the first back
    EXPECT_EQ(grid.GetTextMatrix(1, 1), u"b"_qs);
    grid.BeginCellEdit(2, 0);  // the heading column commits and opens none
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.GetTextMatrix(2, 2), QString());
    EXPECT_EQ(grid.GetTextMatrix(9, 9), QString());

    EXPECT_EQ(jov::array::CMSFlexGrid::TwipsPerPixel(96), 15);
    EXPECT_EQ(jov::array::CMSFlexGrid::TwipsPerPixel(120), 12);
    grid.SetColWidth(1, 1500);
    EXPECT_EQ(grid.ColWidth(1), 1500);
    EXPECT_EQ(grid.View()->columnWidth(1), 1500 / jov::array::CMSFlexGrid::TwipsPerPixel(grid.View()->logicalDpiX()));
}

}  // namespace
}  // namespace scalar_test
