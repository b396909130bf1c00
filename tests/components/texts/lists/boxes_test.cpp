// The combo box and the list box on the rig: where their entries come from, what a pick sends by the output type, and
// the inputs they refuse.
#include "tests/components/texts/lists/list_fixture.h"

#include "base/contract.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>

#include <bit>

namespace texts_lists {
namespace {

// Gives the entry texts in index order, so one comparison checks content, order and count
// together; an empty box gives an empty list.
QStringList Entries(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out.push_back(box.itemText(i));
    return out;
}

// item(i) is dereferenced without a check, which holds because i stays below count().
QStringList Entries(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text());
    return out;
}

// --- combo box -------------------------------------------------------------------------------------------------

constexpr std::int32_t kComboOut = 1, kComboData = 2;

// Each test gets its own rig and one combo box, held twice: as the component instance for
// properties, pins and sends, and as the Qt widget inside it. Tests drive one side and check the
// other.
class ComboBox : public ::testing::Test {
protected:
    void SetUp() override {
        combo = rig.Create(u"JOV.JovComboBox.1", true);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use combo
        // and box unchecked.
        ASSERT_NE(combo, nullptr);
        box = WidgetOf<QComboBox>(*combo);
        ASSERT_NE(box, nullptr);
        // Drops whatever left during creation, so that a later check for "nothing sent" covers
        // only the test's own steps.
        combo->ClearSent();
    }
    // The operator steps down the list with the keyboard, which picks the next entry.
    void PickNext() {
        // sendEvent delivers at once, so the pick and its send are over when PickNext returns. On
        // the last entry the key has nowhere to go and picks nothing.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &down);
    }
    rig::Rig rig;
    rig::Instance* combo = nullptr;
    QComboBox* box = nullptr;
};

TEST_F(ComboBox, FillsAtTheStartWithTheStoredEntryAndSendsNothing) {
    combo->Set(u"Data", QStringLiteral("один;;два;три"));
    // Stored while stopped, with no entries to check it against. At the start three entries exist,
    // so 7 comes down to 2.
    combo->Set(u"CurrentPosition", std::int32_t{7});
    EXPECT_TRUE(Entries(*box).isEmpty()) << "stopped, the list is empty";
    EXPECT_FALSE(box->isEnabled());
    rig.Run(true);
    EXPECT_EQ(Entries(*box), (QStringList{"один", "два", "три"})) << "empty pieces make no entries";
    EXPECT_EQ(box->currentIndex(), 2) << "the stored index is held at the last entry";
    // The property follows the box: it reads the held index, not the 7 that was written.
    EXPECT_EQ(combo->Get(u"CurrentPosition")->ToInt32(), 2);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(combo->SentOn(kComboOut).empty());
    rig.Run(false);
    EXPECT_TRUE(Entries(*box).isEmpty());
}

TEST_F(ComboBox, APickSendsByTheOutputType) {
    // Entry 1 gives a different result for each type: the whole text "2.5 бар", the number 2.5 or
    // the index 1. Entry 2 has no number at all.
    combo->Set(u"Data", QStringLiteral("1.5;2.5 бар;нет"));
    rig.Run(true);
    const struct {
        const char* type;
        // What the property reads back after the write. The names are case-sensitive: "string" is
        // not "String" and ends up as "Index".
        const char* typeRead;
        std::int32_t kind;
        float number;  // for the numeric kinds
    } cases[] = {
        {"String", "String", 4, 0},
        {"Numerical", "Numerical", 1, 2.5f},
        {"string", "Index", 1, 1.0f},
    };
    for (const auto& c : cases) {
        combo->Set(u"Type", QString::fromUtf8(c.type));
        EXPECT_EQ(combo->Get(u"Type")->ToText(), QString::fromUtf8(c.typeRead));
        // Back to the first entry, so that the key lands on index 1 in each round. Without it the
        // second round would step from 1 to 2 and send for "нет".
        combo->Call(u"SetPosition", {std::int32_t{0}});
        PickNext();
        // SetPosition sends as well, so only the newest send belongs to the key press.
        const rig::Sent* last = combo->Last(kComboOut);
        ASSERT_NE(last, nullptr) << c.type;
        // A text travels as a typed value, so its kind is checked inside typed; the numeric
        // results carry theirs on the send itself.
        if (c.kind == jov::kind::kText) {
            EXPECT_EQ(TextOf(last), QStringLiteral("2.5 бар"));
            EXPECT_EQ(last->typed->kind, jov::kind::kText);
        } else {
            EXPECT_EQ(last->kind, c.kind) << c.type;
            EXPECT_EQ(last->AsFloat(), c.number) << c.type;
        }
    }
    combo->Set(u"Type", QStringLiteral("Numerical"));
    combo->Call(u"SetPosition", {std::int32_t{2}});
    EXPECT_EQ(combo->Last(kComboOut)->AsFloat(), 0.0f) << "a text without a number sends 0";
    // The selected entry stays readable as text even when the output type is numeric.
    EXPECT_EQ(combo->Get(u"GetElement")->ToText(), QStringLiteral("нет"));
    // Needed because the move to index 2 has just sent; the check below would find that send.
    combo->ClearSent();
    combo->Call(u"SetPosition", {std::int32_t{9}});
    EXPECT_TRUE(combo->SentOn(kComboOut).empty()) << "beyond the entries nothing is selected";
}

TEST_F(ComboBox, StringArraysRefillAndSendTheClampedEntry) {
    // Started first, since a stopped box shows no entries.
    rig.Run(true);
    combo->SendTexts(kComboData, {"a", "b", "c"});
    EXPECT_EQ(Entries(*box), (QStringList{"a", "b", "c"}));
    // A refill sends the selected entry without any pick, here index 0.
    EXPECT_EQ(TextOf(combo->Last(kComboOut)), QStringLiteral("a"));
    combo->Call(u"SetPosition", {std::int32_t{2}});
    // Position 2 does not exist among two entries, so it drops to 1 and "y" is sent.
    combo->SendTexts(kComboData, {"x", "y"});
    EXPECT_EQ(combo->Get(u"CurrentPosition")->ToInt32(), 1);
    EXPECT_EQ(TextOf(combo->Last(kComboOut)), QStringLiteral("y"));
    // The array is also written into the stored text, with a separator after the last entry too.
    EXPECT_EQ(combo->Get(u"Data")->ToText(), QStringLiteral("x;y;"));
}

TEST_F(ComboBox, ArraysOfOtherKindsAndTypedNumbersChangeNothing) {
    rig.Run(true);
    combo->SendTexts(kComboData, {"a", "b"});
    combo->ClearSent();
    combo->SendFloats(kComboData, {1, 2, 3});
    // Storage and announced kind disagree here and in the next call, once each way round. Either
    // mismatch must leave the entries alone, so neither the kind nor the storage is enough by
    // itself.
    combo->SendArray(kComboData, tv::ArrayView::NewStrings(2), 2, jov::kind::kFloatArray);
    combo->SendArray(kComboData, tv::ArrayView::NewFloats(2), 2, jov::kind::kStringArray);
    EXPECT_EQ(Entries(*box), (QStringList{"a", "b"}));
    EXPECT_TRUE(combo->SentOn(kComboOut).empty());

    tv::TypedValue number;
    number.kind = jov::kind::kDouble;
    number.SetDouble(5);
    combo->SendTyped(kComboData, &number);
    // A plain text on the input is cut at the semicolons like the stored one and refills the box.
    combo->SendText(kComboData, QStringLiteral("п;р"));
    EXPECT_EQ(Entries(*box), (QStringList{"п", "р"}));
    ASSERT_NE(combo->Last(kComboOut), nullptr);
    EXPECT_EQ(combo->Last(kComboOut)->typed->kind, jov::kind::kText)
        << "texts leave as texts after a typed number came in";
    EXPECT_EQ(TextOf(combo->Last(kComboOut)), QStringLiteral("п"));
}

TEST_F(ComboBox, SettingsSurviveTheExchange) {
    combo->Set(u"Data", QStringLiteral("a;b"));
    combo->Set(u"Type", QStringLiteral("Numerical"));
    combo->Set(u"CurrentPosition", std::int32_t{1});
    // The rig is not started, so the values below come from the saved settings and not from a
    // filled box.
    rig::Instance* loaded = &rig.SaveAndOpen(*combo);
    EXPECT_EQ(loaded->Get(u"Data")->ToText(), QStringLiteral("a;b"));
    EXPECT_EQ(loaded->Get(u"Type")->ToText(), QStringLiteral("Numerical"));
    EXPECT_EQ(loaded->Get(u"CurrentPosition")->ToInt32(), 1);
}

// --- list box --------------------------------------------------------------------------------------------------

constexpr std::int32_t kListData = 1, kListOut = 2;

// Built like the combo box fixture, but the pins are the other way round: data comes in on 1 and
// results leave on 2.
class ListBox : public ::testing::Test {
protected:
    void SetUp() override {
        listBox = rig.Create(u"JOV.ListBox.1", true);
        ASSERT_NE(listBox, nullptr);
        list = WidgetOf<QListWidget>(*listBox);
        ASSERT_NE(list, nullptr);
        listBox->ClearSent();
    }
    rig::Rig rig;
    rig::Instance* listBox = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(ListBox, SeparatorsAndLineBreaksCutTheStrings) {
    EXPECT_EQ(listBox->Pins().size(), 3u);
    // Unlike in the combo box, empty pieces stay: "a;;b;" gives four strings, the last one from
    // behind the final separator. "\r\n" cuts once, or an empty string would stand between "a" and
    // "b". An empty text still gives one empty string.
    const struct {
        const char* text;
        QStringList strings;
    } cases[] = {
        {"a;;b;", {"a", "", "b", ""}},
        {"a\r\nb\nc;d", {"a", "b", "c", "d"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        // The list fills while the rig is stopped.
        listBox->Set(u"Данные списка", QString::fromUtf8(c.text));
        EXPECT_EQ(Entries(*list), c.strings) << c.text;
    }
    listBox->SendText(kListData, QStringLiteral("x;y"));
    EXPECT_EQ(Entries(*list), (QStringList{"x", "y"}));
    // The last case above stored an empty text, so reading an empty one here shows that "x;y"
    // reached the list but not the property.
    EXPECT_EQ(listBox->Get(u"Данные списка")->ToText(), QString()) << "a text on the input is not stored";
}

TEST_F(ListBox, ASelectionSendsByTheTypeRunningOrNot) {
    listBox->Set(u"Данные списка", QStringLiteral("10 шт;  -7;нет"));
    // The rig is never started in this test, so these sends prove that a selection works while
    // stopped.
    list->setCurrentRow(0);
    EXPECT_EQ(TextOf(listBox->Last(kListOut)), QStringLiteral("10 шт"));
    EXPECT_EQ(listBox->Last(kListOut)->typed->kind, jov::kind::kText);
    // Numbers and indices leave as float bits with the kind of an integer.
    const struct {
        const char* type;
        int row;
        float sent;
    } cases[] = {{"Численные значения", 1, -7}, {"Численные значения", 2, 0}, {"Индекс", 2, 2}, {"строки", 0, 0}};
    // "  -7" gives -7 despite its leading blanks, and "нет" gives 0. "строки" in lower case acts
    // as the index: row 0 sends 0, where its text "10 шт" would give 10 as a number.
    for (const auto& c : cases) {
        listBox->Set(u"Тип списка", QString::fromUtf8(c.type));
        // Selecting the row that is already current changes nothing and would send nothing, so the
        // selection first moves to another row.
        list->setCurrentRow(c.row == 0 ? 1 : 0);
        list->setCurrentRow(c.row);
        const rig::Sent* last = listBox->Last(kListOut);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->kind, jov::kind::kInteger) << c.type;
        EXPECT_EQ(last->AsFloat(), c.sent) << c.type << " row " << c.row;
    }
}

TEST_F(ListBox, AClickOnAStringSends) {
    listBox->Set(u"Данные списка", QStringLiteral("первая;вторая"));
    rig.Run(true);  // stopped, the run view takes the clicks for arranging
    // The rectangle is in viewport coordinates; adding the viewport's y below turns it into the
    // list widget's own. The x can stay, because a small shift sideways still hits the same row.
    const QRect second = list->visualItemRect(list->item(1));
    listBox->Click(second.center().x(), second.center().y() + list->viewport()->y());
    EXPECT_EQ(TextOf(listBox->Last(kListOut)), QStringLiteral("вторая"));
}

}  // namespace
}  // namespace texts_lists
