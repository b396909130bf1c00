// The string table, the text field and the channel list field on the rig: columns from senders, the text's sends,
// the filtering and the settings sheet with its channel menu.
#include "tests/components/texts/lists/list_fixture.h"

#include "base/contract.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace texts_lists {
namespace {

// --- string table ----------------------------------------------------------------------------------------------

constexpr std::int32_t kArrays = 1, kReset = 2;

// The table starts out running, since a stop clears it. Tests send arrays with a sender's label
// and read the result through the view's model, just as the view itself does.
class StringTable : public ::testing::Test {
protected:
    void SetUp() override {
        table = rig.Create(u"JOV.StrViewer.1", true);
        ASSERT_NE(table, nullptr);
        view = WidgetOf<QTableView>(*table);
        ASSERT_NE(view, nullptr);
        rig.Run(true);
    }
    // A place outside the model reads as an empty string, the same as an empty cell. Checks for an
    // empty cell therefore mean something only together with the row and column counts.
    QString Cell(int row, int column) const { return view->model()->index(row, column).data().toString(); }
    QString Header(int column) const { return view->model()->headerData(column, Qt::Horizontal).toString(); }
    rig::Rig rig;
    rig::Instance* table = nullptr;
    QTableView* view = nullptr;
};

TEST_F(StringTable, EverySenderIsAColumnAndTheLongestSetsTheRows) {
    // The last argument is the sender's label; it names the column and decides which column an
    // array goes to.
    table->SendTexts(kArrays, {"a1", "a2", "a3"}, QStringLiteral("A"));
    table->SendTexts(kArrays, {"b1", "b2", "b3", "b4", "b5"}, QStringLiteral("B"));
    ASSERT_EQ(view->model()->columnCount(), 2);
    ASSERT_EQ(view->model()->rowCount(), 5);
    EXPECT_EQ(Header(1), QStringLiteral("B"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("a3"));
    // Column A has three strings in a table of five rows; the rows below its end read as empty.
    EXPECT_EQ(Cell(3, 0), QString());
    EXPECT_EQ(Cell(4, 1), QStringLiteral("b5"));
    // A shorter array replaces the whole column, so "a2" must not linger under "z".
    table->SendTexts(kArrays, {"z"}, QStringLiteral("A"));
    EXPECT_EQ(view->model()->columnCount(), 2) << "the same label shares its column";
    EXPECT_EQ(Cell(0, 0), QStringLiteral("z"));
    EXPECT_EQ(Cell(1, 0), QString());
}

TEST_F(StringTable, RefusesWhatIsNoLabelledStringArray) {
    // Three refusals: an array without a label, one of floats, and one whose storage is floats
    // though its kind says strings. The column count after them must still be 0.
    table->SendTexts(kArrays, {"x"}, QString());
    table->SendFloats(kArrays, {1, 2}, QStringLiteral("F"));
    table->SendArray(kArrays, tv::ArrayView::NewFloats(3), 3, jov::kind::kStringArray, QStringLiteral("G"));
    EXPECT_EQ(view->model()->columnCount(), 0);
    tv::ArrayView two = tv::ArrayView::NewStrings(2);
    // Marks the final element, so the test sees that the last real string is still read when the
    // count is cut from 1000 to 2.
    two.SetString(1, QStringLiteral("last"));
    table->SendArray(kArrays, two, 1000, jov::kind::kStringArray, QStringLiteral("H"));
    EXPECT_EQ(view->model()->rowCount(), 2) << "a count beyond the array reads only the array";
    EXPECT_EQ(Cell(1, 0), QStringLiteral("last"));
    // With column H already there, 105 new labels would make 106 columns; the table stops at 100.
    for (int i = 0; i < 105; ++i)
        table->SendTexts(kArrays, {"v"}, QStringLiteral("C%1").arg(i));
    EXPECT_EQ(view->model()->columnCount(), 100);
}

TEST_F(StringTable, APulseTheMethodAndTheRunModeClear) {
    // The table is filled anew before each way of clearing it, or a later check would pass on a
    // table that was already empty.
    const auto fill = [&] { table->SendTexts(kArrays, {"a"}, QStringLiteral("A")); };
    fill();
    table->SendInt(kReset, 0);
    EXPECT_EQ(view->model()->columnCount(), 1) << "a pulse of 0 keeps the table";
    table->SendInt(kReset, 1);
    EXPECT_EQ(view->model()->columnCount(), 0);
    fill();
    table->Call(u"Clear");
    EXPECT_EQ(view->model()->rowCount(), 0);
    fill();
    // The stop clears the table and also disables the view.
    rig.Run(false);
    EXPECT_EQ(view->model()->columnCount(), 0);
    EXPECT_FALSE(view->isEnabled());
}

TEST_F(StringTable, ColumnWidthsAreReadFromTheTextAndKeptAtTheStop) {
    // Set before there are columns: the widths are taken as the columns appear. The third has no
    // entry in the text and gets 100.
    table->Set(u"ColumnWidth", QStringLiteral("50;70;"));
    table->SendTexts(kArrays, {"a"}, QStringLiteral("A"));
    table->SendTexts(kArrays, {"b"}, QStringLiteral("B"));
    table->SendTexts(kArrays, {"c"}, QStringLiteral("C"));
    EXPECT_EQ(view->columnWidth(0), 50);
    EXPECT_EQ(view->columnWidth(1), 70);
    EXPECT_EQ(view->columnWidth(2), 100);
    view->horizontalHeader()->resizeSection(2, 130);  // the operator drags the border
    // A further array rebuilds the table; the width from the drag must win over the default 100.
    table->SendTexts(kArrays, {"a2"}, QStringLiteral("A"));
    EXPECT_EQ(view->columnWidth(2), 130) << "a rebuild keeps the operator's width";
    // The stop writes the current widths back into the property, including the dragged 130.
    rig.Run(false);
    const QString text = table->Get(u"ColumnWidth")->ToText().value_or(QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("50;70;130;100;"))) << text.toStdString();
    // The text holds one width for each of the 100 possible columns, not just for the three in
    // use; the fourth, 100, belongs to a column that never appeared.
    EXPECT_EQ(text.count(u';'), 100);
}

// --- text field ------------------------------------------------------------------------------------------------

constexpr std::int32_t kTextOut = 1, kTextPulse = 2, kTextIn = 3;

// Holds the component and the Qt editor inside it. SetUp does not clear the sends, because the
// first test looks at what the rig's link got at creation.
class TextField : public ::testing::Test {
protected:
    void SetUp() override {
        field = rig.Create(u"JOV.TextField.1", true);
        ASSERT_NE(field, nullptr);
        edit = WidgetOf<QPlainTextEdit>(*field);
        ASSERT_NE(edit, nullptr);
    }
    // One key press per character, so each is a change of its own. The event carries the character
    // as text and needs no key code. A disabled widget ignores keys, so tests type only after
    // Run(true).
    void Type(const QString& text) {
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &key);
        }
    }
    // The full history, oldest first; the tests use its size to catch a double send.
    std::vector<QString> Sent() const {
        std::vector<QString> out;
        for (const rig::Sent& s : field->SentOn(kTextOut))
            out.push_back(TextOf(&s));
        return out;
    }
    rig::Rig rig;
    rig::Instance* field = nullptr;
    QPlainTextEdit* edit = nullptr;
};

TEST_F(TextField, ANewLinkGetsTheTextAndTheBoxIsEditableOnlyWhileRunning) {
    ASSERT_FALSE(Sent().empty()) << "the rig's link on pin 1 gets the text";
    EXPECT_EQ(Sent().back(), QString());
    EXPECT_FALSE(edit->isEnabled());
    rig.Run(true);
    EXPECT_TRUE(edit->isEnabled());
    // Switching the setting off disables the box even while running; both conditions have to hold.
    field->Set(u"Editability", tv::VBool(false));
    EXPECT_FALSE(edit->isEnabled());
    // A size of 2 is raised to 4, in the property as well as in the font of the box.
    field->Set(u"FontSize", std::int32_t{2});
    EXPECT_EQ(field->Get(u"FontSize")->ToInt32(), 4);
    EXPECT_EQ(edit->font().pixelSize(), 4);
}

TEST_F(TextField, InChangeModeEveryChangeSendsOnce) {
    // This mode needs the exact lower-case word; the next test writes "Change" and gets sends on a
    // pulse only.
    field->Set(u"Type", QStringLiteral("change"));
    rig.Run(true);
    field->ClearSent();
    Type(QStringLiteral("ab"));
    // Each change sends the whole text so far, not just the new character.
    EXPECT_EQ(Sent(), (std::vector<QString>{"a", "ab"}));
    // A text on the input replaces the typed one and counts as a single change, the third send.
    field->SendText(kTextIn, QStringLiteral("с входа"));
    EXPECT_EQ(Sent().size(), 3u) << "the write into the box sends no second time";
    EXPECT_EQ(Sent().back(), QStringLiteral("с входа"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("с входа"));
    EXPECT_EQ(field->Get(u"Text")->ToText(), QStringLiteral("с входа"));
}

TEST_F(TextField, OtherTypesSendOnAPulseOnly) {
    field->Set(u"Type", QStringLiteral("Change"));
    // Still stopped: neither this text nor the pulse after it may have an effect.
    field->SendText(kTextIn, QStringLiteral("стоп"));
    field->SendInt(kTextPulse, 1);
    EXPECT_EQ(field->Get(u"Text")->ToText(), QString()) << "stopped, the inputs are ignored";
    rig.Run(true);
    field->ClearSent();
    Type(QStringLiteral("x"));
    // Replaces the typed "x" without sending. A pulse of 0 sends nothing either, so the pulse of 1
    // finds "y" and sends it once.
    field->SendText(kTextIn, QStringLiteral("y"));
    field->SendInt(kTextPulse, 0);
    EXPECT_TRUE(Sent().empty());
    field->SendInt(kTextPulse, 1);
    EXPECT_EQ(Sent(), (std::vector<QString>{"y"}));
    EXPECT_EQ(field->Last(kTextOut)->typed->kind, jov::kind::kText);
}

// --- channel list field ----------------------------------------------------------------------------------------

constexpr std::int32_t kFieldPulse = 1, kFieldOut = 2;

// This component is tested without a widget: its settings sheet is opened through the scheme's
// instance or by a pulse, and its result is read from the output pin.
class ChannelField : public ::testing::Test {
protected:
    void SetUp() override {
        field = rig.Create(u"JOV.ChanField.1");
        ASSERT_NE(field, nullptr);
    }
    QString Out() const { return field->Last(kFieldOut) != nullptr ? field->Last(kFieldOut)->label : "<none>"; }
    // Clicks the sheet's real OK button instead of calling accept(), so whatever hangs on that
    // button runs too.
    static void Ok(QDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
    // Looks the editor up by its object name; if the sheet names it otherwise, the result is null.
    static QPlainTextEdit* Editor(QDialog& d) { return d.findChild<QPlainTextEdit*>(QStringLiteral("channelText")); }
    rig::Rig rig;
    MenuAnswers answers;  // after the rig, which installs its own answers
    rig::Instance* field = nullptr;
};

TEST_F(ChannelField, FiltersByNamePartAndUnitInListOrder) {
    PushChannels(rig, field->Scheme(), {{"Сигнал 1", 1, "мВ"}, {"Сигнал 2", 2, "В"}, {"Ток", 3, "мВ"}});
    // With both filters off the list passes unchanged, even without a final separator. An empty
    // name part also filters nothing and keeps the double separator. Otherwise the kept names are
    // joined anew with a semicolon after each. By unit, "Ток" and "Сигнал 1", both in "мВ", stay
    // in the order of the list, not of the server; the unknown "Нет" drops out.
    const struct {
        const char* list;
        std::int32_t byName;
        const char* name;
        std::int32_t byUnit;
        const char* out;
    } cases[] = {
        {"Сигнал 1;Ток", 0, "Сигнал", 0, "Сигнал 1;Ток"},
        {"Сигнал 1;Ток", 1, "Сигнал 1", 0, "Сигнал 1;"},
        {"Ток;;Сигнал 2;", 1, "", 0, "Ток;;Сигнал 2;"},
        {"Ток;Сигнал 2;Нет;Сигнал 1;", 0, "", 1, "Ток;Сигнал 1;"},
        {"Ток;Сигнал 2;Сигнал 1;", 1, "Сигнал", 1, "Сигнал 1;"},
    };
    rig.Run(true);
    for (const auto& c : cases) {
        field->Set(u"SortName", c.byName);
        field->Set(u"Name", QString::fromUtf8(c.name));
        field->Set(u"SortConversion", c.byUnit);
        // Written last, after the filters, so the newest send that Out() reads belongs to the
        // complete case.
        field->Set(u"Channel", QString::fromUtf8(c.list));
        EXPECT_EQ(Out(), QString::fromUtf8(c.out)) << c.list;
        EXPECT_EQ(field->Last(kFieldOut)->kind, jov::kind::kLabelledText);
    }
}

TEST_F(ChannelField, TheSheetEditsTheListAndItsMenuInsertsChannels) {
    // 62 channels, К0 to К61. With the entry for all of them at the end the menu has 63 items.
    std::vector<Channel> channels;
    for (int i = 0; i < 62; ++i)
        channels.push_back({QStringLiteral("К%1").arg(i), i});
    PushChannels(rig, field->Scheme(), channels);
    // The event goes to the viewport, because that is the child of a scrolling editor that gets
    // pointer events; the position is given in the viewport's and in screen coordinates.
    const auto menu = [](QPlainTextEdit* editor) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), editor->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(editor->viewport(), &event);
    };
    // Registered before the sheet is opened: the handler runs while the sheet is up, and
    // SendMessage returns only after it has closed. That is why the result can be read right after
    // the call.
    OnNextDialog([&](QDialog& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Список каналов"));
        QPlainTextEdit* editor = Editor(sheet);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("A;"));
        // The menu inserts at the cursor, so it has to stand behind "A;" for the result to be
        // "A;К61;".
        editor->moveCursor(QTextCursor::End);
        answers.ChooseText("К61");
        menu(editor);
        EXPECT_EQ(answers.menus.back().size(), 63u);
        EXPECT_EQ(answers.menus.back().back().text, QStringLiteral("Все каналы"));
        Ok(sheet);
    });
    field->Set(u"Channel", QStringLiteral("A;"));
    field->Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(field->Get(u"Channel")->ToText(), QStringLiteral("A;К61;"))
        << "the 61st channel and on insert themselves";
    EXPECT_EQ(Out(), QStringLiteral("A;К61;"));

    OnNextDialog([&](QDialog& sheet) {
        QPlainTextEdit* editor = Editor(sheet);
        // Emptied first, so the text and the 62 separators counted below come from the one menu
        // choice.
        editor->clear();
        answers.ChooseText("Все каналы");
        menu(editor);
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("К0;К1;")));
        EXPECT_EQ(editor->toPlainText().count(u';'), 62);
        sheet.reject();
    });
    // Removes the send of the first round, so the null check at the end shows that Cancel sends
    // nothing.
    field->ClearSent();
    field->Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(field->Get(u"Channel")->ToText(), QStringLiteral("A;К61;")) << "Cancel keeps the list";
    EXPECT_EQ(field->Last(kFieldOut), nullptr);
}

TEST_F(ChannelField, APulseWhileRunningOpensTheSheetAndResetsItsSource) {
    // No dialog handler is waiting here, as a pulse on a stopped component must not open the
    // sheet.
    field->SendInt(kFieldPulse, 1);
    rig.Run(true);
    field->ClearSent();
    field->SendInt(kFieldPulse, 0);
    EXPECT_TRUE(field->SentOn(kFieldPulse).empty());
    // Proves that the handler ran at all; without the flag a sheet that never opened would go
    // unnoticed at this point.
    bool opened = false;
    OnNextDialog([&](QDialog& sheet) {
        opened = true;
        Editor(sheet)->setPlainText(QStringLiteral("B;"));
        Ok(sheet);
    });
    field->SendInt(kFieldPulse, 1);
    EXPECT_TRUE(opened);
    // The pulse pin works in both directions: the answer to the source goes back over pin 1 as a
    // "setStatus" with the value 0, while the edited list leaves on pin 2.
    ASSERT_NE(field->Last(kFieldPulse), nullptr);
    EXPECT_EQ(field->Last(kFieldPulse)->label, QStringLiteral("setStatus"));
    EXPECT_EQ(field->Last(kFieldPulse)->AsInt(), 0);
    EXPECT_EQ(Out(), QStringLiteral("B;"));
}

}  // namespace
}  // namespace texts_lists
