// The access point's password digests and policy, and its list's in-place editing, alone. Expected digests come
// from Python's hashlib: md5((password + salt).encode("utf-16-le")).hexdigest().
#include "components/database/JOVDataBaseLogin/list_edit.h"
#include "components/database/JOVDataBaseLogin/password.h"
#include "platform/files/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace jov::access {
namespace {

// The salt comes from the user's setting, read once: this program gives it a value of its own before any digest.
class SaltSetting : public ::testing::Environment {
public:
    // Runs once, after static initialisation but before the first test, so PasswordSalt() finds
    // this value when it first reads the setting.
    void SetUp() override {
        tv::Settings settings(QString::fromLatin1(kSaltKey));
        settings.SetValue(QString::fromLatin1(kSaltName), QStringLiteral("pepper"));
        // Sync pushes the value out to the store, where a separate settings object can read it. A
        // fatal failure here makes the test framework run none of the tests, so no digest is
        // compared under a wrong salt.
        ASSERT_TRUE(settings.Sync());
    }
};
// The framework takes ownership of the environment and deletes it, so nothing here may delete it
// through this pointer. Registering from a static initialiser gets it in place before the tests
// start.
const auto* const kSalt = ::testing::AddGlobalTestEnvironment(new SaltSetting);

// The table passes its salt explicitly, so its digests hold whatever the setting says. The checks
// after it use the one-argument overload, which takes the salt from the setting.
TEST(PasswordDigest, IsTheMd5OfTheUtf16BytesOfPasswordAndSalt) {
    const QString salt = DefaultPasswordSalt();
    EXPECT_EQ(salt, QStringLiteral("plumTigerOceanVelvetQ"));
    struct Case {
        const char16_t* password;
        const char* digest;
    };
    // The empty password digests the salt alone. The pair that differs only in its first letter
    // shows that case counts, and the Cyrillic row that the text is taken as UTF-16 and not
    // narrowed.
    for (const Case& c :
         {Case{u"", "8f5e2f197cf4094c4b0ed51edfc0db56"}, Case{u"Secret12", "f791ba0349a04a6207322be1fae132a2"},
          Case{u"secret12", "f25b530f779ead9a569eb898524f3930"}, Case{u"Пароль12", "1b8cc46a73ec18999617aa10ef5f8912"}})
        EXPECT_EQ(HashPassword(QString::fromUtf16(c.password), salt), QString::fromLatin1(c.digest))
            << QString::fromUtf16(c.password).toStdString();
    // The salt in use is the setting's.
    EXPECT_EQ(PasswordSalt(), QStringLiteral("pepper"));
    EXPECT_EQ(HashPassword(QStringLiteral("Secret12")), QStringLiteral("10b817bdd20f8e2297e78e9e84f5ad61"));
    // The marker depends on the salt in use, so it has to be computed and cannot be compared with
    // a fixed string.
    EXPECT_EQ(RejectedMarker(), HashPassword(QString()));
}

// Eight characters are the least accepted, with three of the classes lower case, upper case, digit
// and punctuation. Cyrillic letters still add to the length: the last case has nine characters,
// and only its A, b and 1 supply classes.
TEST(PasswordPolicy, LengthAndThreeClasses) {
    struct Case {
        const char16_t* password;
        bool accepted;
    };
    for (const Case& c : {Case{u"Ab1!xyz", false},      // seven, whatever the classes
                          Case{u"abcdefgh", false},     // one class
                          Case{u"abcdEFGH", false},     // two
                          Case{u"abcDEF12", true},      // three
                          Case{u"abc-ef12", true},      // lower, punctuation, digit
                          Case{u"пароль12345", false},  // Cyrillic counts in no class
                          Case{u"ПарольAb1", true}})
        EXPECT_EQ(IsComplexEnough(QString::fromUtf16(c.password)), c.accepted)
            << QString::fromUtf16(c.password).toStdString();
}

// The digest is passed by reference and the result tells whether it was changed, not whether the
// password was accepted. A caller has to ask IsRejectedDigest to tell these apart.
TEST(PasswordPolicy, EnteringChangesTheDigestOnlyForANewPassword) {
    QString digest = HashPassword(QStringLiteral("abcDEF12"));
    const QString current = digest;
    // The placeholder stands for a password left alone, so it must not be hashed as if it had been
    // typed.
    EXPECT_FALSE(EnterPassword(QString::fromUtf16(kPasswordPlaceholder), digest));
    EXPECT_FALSE(EnterPassword(QStringLiteral("abcDEF12"), digest));
    EXPECT_EQ(digest, current);
    // A password that fails the policy replaces the old digest with the marker, so the former
    // password stops matching too.
    EXPECT_TRUE(EnterPassword(QStringLiteral("short"), digest));
    EXPECT_EQ(digest, RejectedMarker());
    EXPECT_TRUE(EnterPassword(QStringLiteral("xyzXYZ99"), digest));
    EXPECT_EQ(digest, HashPassword(QStringLiteral("xyzXYZ99")));
}

TEST(PasswordLogin, MatchesExactlyAndNeverAgainstAnEmptyDigestOrTheMarker) {
    const QString digest = HashPassword(QStringLiteral("abcDEF12"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("abcDEF12"), digest));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("abcdef12"), digest));
    // An empty stored digest matches nothing, not even an empty password.
    EXPECT_FALSE(PasswordMatches(QString(), QString()));
    // The marker is the empty password's digest, and yet the empty password does not log in against it.
    EXPECT_FALSE(PasswordMatches(QString(), RejectedMarker()));
    EXPECT_TRUE(IsRejectedDigest(QString()));
    EXPECT_TRUE(IsRejectedDigest(RejectedMarker()));
    EXPECT_FALSE(IsRejectedDigest(digest));
}

// --- the list --------------------------------------------------------------------------------------------------------

class ListTest : public ::testing::Test {
protected:
    // Each cell's text is its column letter and row number, so "c2" in an editor proves that it
    // was filled from row 2, column 2.
    ListTest() {
        dialog_.resize(400, 200);
        list_->setGeometry(0, 0, 400, 160);
        list_->SetColumns({"A", "B", "C"}, 120);
        for (int r = 0; r < 3; ++r)
            list_->InsertRow(
                {QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r), QStringLiteral("c%1").arg(r)});
        edit_->hide();
        combo_->addItems({"x", "y", "z"});
        combo_->hide();
        // A child widget counts as visible only while its window is shown, so the isVisible()
        // checks depend on this call.
        dialog_.show();
    }

    // The position is in the target's own coordinates. On a release the set of buttons still held
    // is empty, as in a real event.
    void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, without an event loop, so a test can check the effect on its
        // next line.
        QApplication::sendEvent(target, &event);
    }
    // visualRect answers in the viewport's coordinates, which is why the clicks on cells go to the
    // viewport and not to the list.
    QPoint Centre(int row, int column) const { return list_->visualRect(list_->model()->index(row, column)).center(); }
    // Follows Qt's order for a double click: the second press arrives as the double-click event
    // itself, between two releases.
    void DoubleClick(int row, int column) {
        Mouse(list_->viewport(), QEvent::MouseButtonPress, Centre(row, column));
        Mouse(list_->viewport(), QEvent::MouseButtonRelease, Centre(row, column));
        Mouse(list_->viewport(), QEvent::MouseButtonDblClick, Centre(row, column));
        Mouse(list_->viewport(), QEvent::MouseButtonRelease, Centre(row, column));
    }
    void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }
    // An edit cell without callbacks: the editor's text is what ends in the cell.
    void PlainEditor(int row, int column, QWidget* editor) { list_->SetCellEditor(row, column, editor, {}, {}); }

    // QApplication keeps a reference to this count, so it must outlive the application object.
    static int argc_;
    // Declared before the widgets because none may be created without an application. Members are
    // destroyed in reverse, so dialog_ deletes its children while the application still exists.
    QApplication app_{argc_, nullptr};
    QWidget dialog_;
    CListCtrlEx* list_ = new CListCtrlEx(&dialog_);
    QLineEdit* edit_ = new QLineEdit(&dialog_);
    QComboBox* combo_ = new QComboBox(&dialog_);
    QLineEdit* outside_ = new QLineEdit(&dialog_);
};
int ListTest::argc_ = 0;

TEST_F(ListTest, EnterWritesEscKeepsAndACellWithoutEditorOpensNothing) {
    PlainEditor(0, 0, edit_);
    DoubleClick(1, 1);
    EXPECT_FALSE(list_->Editing());
    DoubleClick(0, 0);
    ASSERT_TRUE(list_->Editing());
    EXPECT_TRUE(edit_->isVisible());
    EXPECT_EQ(edit_->text(), QStringLiteral("a0"));
    // While open, the editor is a child of the viewport, so it shares the coordinates of the cell
    // it covers.
    EXPECT_EQ(edit_->parentWidget(), list_->viewport());
    edit_->setText(QStringLiteral("typed"));
    Key(edit_, Qt::Key_Escape);
    EXPECT_FALSE(list_->Editing());
    EXPECT_FALSE(edit_->isVisible());
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("a0"));
    DoubleClick(0, 0);
    edit_->setText(QStringLiteral("typed"));
    Key(edit_, Qt::Key_Return);
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("typed"));
}

// The callback may replace the text through its reference, and returning 1 has that text written
// to the cell. The last argument is 1 for a committed edit and 0 for a discarded one.
TEST_F(ListTest, TheEndCallbackDecidesAndASecondEditCommitsTheFirst) {
    int ends = 0;
    list_->SetCellEditor(0, 0, edit_, {},
                         [&](QWidget*, int row, int column, QString& text, int, CListCtrlEx&, int commit) {
                             ++ends;
                             EXPECT_EQ(row, 0);
                             EXPECT_EQ(column, 0);
                             text = QStringLiteral("%1:%2").arg(edit_->text()).arg(commit);
                             return 1;
                         });
    // Both cells share one editor widget, which makes the order of ending and starting visible.
    PlainEditor(2, 2, edit_);
    DoubleClick(0, 0);
    edit_->setText(QStringLiteral("n"));
    Key(edit_, Qt::Key_Escape);  // discarded, yet the callback writes
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("n:0"));
    DoubleClick(0, 0);
    edit_->setText(QStringLiteral("m"));
    // Were the editor refilled before the first edit ended, the callback would read "c2" and the
    // first cell would get "c2:1" instead of "m:1".
    list_->BeginEdit(2, 2);  // the first edit is committed before the second starts
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("m:1"));
    EXPECT_TRUE(list_->Editing());
    EXPECT_EQ(edit_->text(), QStringLiteral("c2"));
}

TEST_F(ListTest, AnOpenDropDownKeepsTheEditAndAClickOutsideEndsIt) {
    PlainEditor(1, 1, combo_);
    ASSERT_TRUE(list_->BeginEdit(1, 1));
    // Index 2 of x, y, z is "z", the text expected in the cell once the edit is committed.
    combo_->setCurrentIndex(2);
    combo_->showPopup();
    ASSERT_TRUE(combo_->view()->isVisible());
    Mouse(outside_, QEvent::MouseButtonPress, QPoint(2, 2));
    EXPECT_TRUE(list_->Editing());
    combo_->hidePopup();
    // The same press as before now ends the edit, and it commits the choice instead of discarding
    // it.
    Mouse(outside_, QEvent::MouseButtonPress, QPoint(2, 2));
    EXPECT_FALSE(list_->Editing());
    EXPECT_EQ(list_->CellText(1, 1), QStringLiteral("z"));
}

// The walk goes row by row and skips cells without an editor, here from row 0, column 1 straight
// to row 2, column 0. The argument of TabTo is true for forward, and its result is false when no
// editable cell is left that way.
TEST_F(ListTest, TabWalksTheEditableCellsAndLeavesAtEitherEnd) {
    PlainEditor(0, 1, edit_);
    PlainEditor(2, 0, edit_);
    ASSERT_TRUE(list_->TabTo(true));
    EXPECT_EQ(edit_->text(), QStringLiteral("b0"));
    edit_->setText(QStringLiteral("B"));
    // Tab commits the open cell before it moves on.
    Key(edit_, Qt::Key_Tab);
    EXPECT_EQ(list_->CellText(0, 1), QStringLiteral("B"));
    ASSERT_TRUE(list_->Editing());
    EXPECT_EQ(edit_->text(), QStringLiteral("a2"));
    Key(edit_, Qt::Key_Tab);  // past the last editable cell: the list is left
    EXPECT_FALSE(list_->Editing());
    ASSERT_TRUE(list_->TabTo(false));  // backward from outside starts at the end
    EXPECT_EQ(edit_->text(), QStringLiteral("a2"));
    EXPECT_TRUE(list_->TabTo(false));
    EXPECT_EQ(edit_->text(), QStringLiteral("B"));
    EXPECT_FALSE(list_->TabTo(false));
}

// An invalid QColor means that the level leaves that colour unset. Row 1 sets only a background,
// so its text colour comes from the list's palette.
TEST_F(ListTest, ColoursComeFromTheMostSpecificLevelAndAHeaderClickReordersNothing) {
    const QColor base = list_->palette().color(QPalette::Base), text = list_->palette().color(QPalette::Text);
    list_->SetRowColours(1, QColor(255, 255, 160), QColor());
    list_->SetCellColours(1, 2, QColor(), QColor(58, 12, 45));
    EXPECT_EQ(list_->Colours(0, 0), std::pair(base, text));
    EXPECT_EQ(list_->Colours(1, 0), std::pair(QColor(255, 255, 160), text));
    // The cell sets only its text colour; its background is the list's, not the row's.
    EXPECT_EQ(list_->Colours(1, 2), std::pair(base, QColor(58, 12, 45)));
    // The row's colour must also reach the item itself, not just the answer of Colours().
    EXPECT_EQ(list_->item(1, 0)->background().color(), QColor(255, 255, 160));
    QHeaderView* header = list_->horizontalHeader();
    const QPoint title(header->sectionViewportPosition(0) + 5, 5);
    Mouse(header->viewport(), QEvent::MouseButtonPress, title);
    Mouse(header->viewport(), QEvent::MouseButtonRelease, title);
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("a0"));
    EXPECT_EQ(list_->CellText(2, 0), QStringLiteral("a2"));
}

// The callback is still told of the end, with row -1 and commit 0, because its cell is going away.
// It returns 1, yet there is no cell left to write to. Starting from 7 shows that the -1 came from
// the callback.
TEST_F(ListTest, DeletingTheRowsWhileEditingWritesNothingAndHidesTheEditor) {
    int row = 7;
    list_->SetCellEditor(0, 0, edit_, {}, [&](QWidget*, int r, int, QString&, int, CListCtrlEx&, int commit) {
        row = r;
        EXPECT_EQ(commit, 0);
        return 1;
    });
    ASSERT_TRUE(list_->BeginEdit(0, 0));
    list_->DeleteAllItems();
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(list_->Editing());
    EXPECT_FALSE(edit_->isVisible());
    EXPECT_EQ(list_->rowCount(), 0);
    EXPECT_FALSE(list_->TabTo(true));
}

// The list does not own the editor's lifetime, so it has to notice the deletion. Ending with
// commit then leaves the cell at "a0", and a cell with another editor can still be opened.
TEST_F(ListTest, AnEditorDestroyedWhileEditingEndsTheEdit) {
    auto* doomed = new QLineEdit(&dialog_);
    PlainEditor(0, 0, doomed);
    PlainEditor(1, 0, edit_);
    ASSERT_TRUE(list_->BeginEdit(0, 0));
    delete doomed;
    list_->EndEdit(true);
    EXPECT_FALSE(list_->Editing());
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("a0"));
    EXPECT_TRUE(list_->BeginEdit(1, 0));
    EXPECT_EQ(edit_->text(), QStringLiteral("a1"));
}

}  // namespace
}  // namespace jov::access
