// The program editor: opened by the host's message, and what its editor, procedure column, files, menu and member
// list do. Each test says what to do in the dialog before the message opens it.
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "components/scripts/JovScript/vbs_file.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"

#include <Qsci/qsciscintilla.h>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr auto kProgId = u"JOV.Script.1";

// Stands in for the user: each question is answered from the fields below without opening a
// window, and what was asked is recorded for the test to check. The fields are read at the moment
// of the question, so a test can change an answer while the dialog is already running.
class Answers final : public tv::UnattendedQuestions {
public:
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        messages.push_back(text);
        return answer;
    }
    std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion&) override { return open; }
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion&) override { return save; }
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int, int) override {
        // A copy, so that the test can walk the entries after the menu call has returned.
        menu = items;
        return choice;
    }
    std::optional<QString> InputText(tv::WindowHandle, const QString&, const QString& title,
                                     const QString& initial) override {
        inputTitle = title;
        inputInitial = initial;
        return input;
    }
    tv::Answer answer = tv::Answer::Ok;
    // Left unset, these answer with no value at all, which differs from answering with an empty
    // string.
    std::optional<QString> open, save, input;
    int choice = 0;
    std::vector<tv::MenuItem> menu;
    QString inputTitle, inputInitial;
    std::vector<QString> messages;
};

// Two procedures between a leading and a trailing comment. The tests below show where those
// comments belong: the head goes with A, the first procedure, while the tail is part of neither
// procedure.
const QString kTwo = QStringLiteral("' head\nSub A()\n  a = 1\nEnd Sub\nFunction B()\n  B = 2\nEnd Function\n' tail\n");

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = &rig_.Make(kProgId);
        neighbour = &rig_.Make(u"JOV.Const.1");
        // The space matters: in the editor this neighbour goes by the name "насос_2", in lower
        // case and with an underscore, and later tests type and look up that form.
        neighbour->Set(u"Caption", QStringLiteral("Насос 2"));
        // Installed before any test body runs, so that each question the editor asks reaches
        // `answers`.
        tv::Questions::Install(&answers);
        Fill(0, QString(), {});
        Fill(static_cast<std::int32_t>(neighbour->Scheme().Handle()), QStringLiteral("Насос 2"),
             neighbour->Scheme().Self());
    }
    // Runs before the fixture's members are destroyed, so the installed pointer never outlives
    // `answers`.
    void TearDown() override { tv::Questions::Install(nullptr); }
    void Fill(std::int32_t window, const QString& caption, tv::DispatchRef d) {
        script->Call(u"FillNaibList", {window, caption, tv::Variant(d)});
    }

    QString Program() { return script->Get(u"ScriptText")->ToText().value_or(QString()); }
    // Opens the editor as the host does and runs `act` in it.
    void Edit(const QString& program, std::function<void(QDialog&)> act) {
        // Each call puts its own program in place first, so several Edit calls in one test do not
        // build on each other's result.
        script->Set(u"ScriptText", program);
        // Registered before the message is sent, because the dialog runs within that call. Callers
        // rely on this: they read Program() and locals captured by reference as soon as Edit
        // returns. For the same reason each action ends by closing the dialog, through a button or
        // its close box.
        rig::OnNextDialog(std::move(act));
        EXPECT_EQ(script->Scheme().SendMessage(jov::message::kOpenSettings), 1);
    }
    static QsciScintilla* Editor(QDialog& d) { return d.findChild<QsciScintilla*>(QStringLiteral("editor")); }
    static void Click(QDialog& d, const QString& text) {
        if (QAbstractButton* b = rig::ButtonText(d, text)) b->click();
    }
    // Looks the buttons up afresh on every call, since adding, deleting or loading changes how
    // many there are. Take the list again after such a step instead of keeping an old one; an
    // index is the position in the column.
    static QList<QPushButton*> Procedures(QDialog& d) {
        return d.findChildren<QPushButton*>(QStringLiteral("procedure"));
    }
    // Types the text key by key, also letters that have no key of their own here.
    static void Type(QDialog& d, const QString& text) {
        QsciScintilla* e = Editor(d);
        e->setFocus();
        for (QChar c : text) {
            // Latin letters map by their distance from A, so 'c' becomes Key_A + 2, which is
            // Key_C. Cyrillic letters, digits and the underscore go out as Key_unknown, and the
            // event's text alone carries the character.
            const int key = c == u'.'                           ? Qt::Key_Period
                            : c == u' '                         ? Qt::Key_Space
                            : c == u'\n'                        ? Qt::Key_Return
                            : c.unicode() < 128 && c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                                                                : Qt::Key_unknown;
            // The Return key delivers a carriage return as its text, not a line feed.
            const QString t = c == u'\n' ? QStringLiteral("\r") : QString(c);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
            // sendEvent delivers at once, so the editor has handled each press and release before
            // the next character, and the events can live on the stack.
            QApplication::sendEvent(e, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
            QApplication::sendEvent(e, &release);
        }
    }

    // Declared before the rig and therefore destroyed after it.
    Answers answers;
    rig::Rig rig_;
    // Both instances are made by the rig and only referred to here.
    rig::Instance* script = nullptr;
    rig::Instance* neighbour = nullptr;
};

TEST_F(EditorTest, ApplyInTheWholeViewTakesTheTextAndCancelKeepsTheProgram) {
    Edit(kTwo, [](QDialog& d) {
        EXPECT_EQ(Editor(d)->text(), kTwo);
        const auto names = Procedures(d);
        ASSERT_EQ(names.size(), 2);
        EXPECT_EQ(names[0]->text(), QStringLiteral("A"));
        EXPECT_EQ(names[1]->text(), QStringLiteral("B"));
        Editor(d)->setText(QStringLiteral("x = 1\n"));
        Click(d, QStringLiteral("Применить"));
    });
    EXPECT_EQ(Program(), QStringLiteral("x = 1\n"));
    Edit(kTwo, [](QDialog& d) {
        Editor(d)->setText(QStringLiteral("lost\n"));
        Click(d, QStringLiteral("Отменить"));
    });
    EXPECT_EQ(Program(), kTwo);
}

TEST_F(EditorTest, OneProcedureIsEditedAloneAndApplyKeepsTheOthersAndTheTail) {
    Edit(kTwo, [](QDialog& d) {
        // The procedure view shows B without the trailing comment, so the final text proves that
        // the tail is kept elsewhere and put back.
        Procedures(d)[1]->click();
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("Function B()\n  B = 2\nEnd Function\n"));
        Editor(d)->setText(QStringLiteral("Function C()\n  C = 3\nEnd Function\n"));
        // Going back to the whole view takes over the edited procedure, and the column picks up
        // the new name from its declaration: B becomes C.
        Click(d, QStringLiteral("Показать всё"));
        EXPECT_EQ(Procedures(d)[1]->text(), QStringLiteral("C"));
        // Apply is pressed while only A is on show. The program must still come out whole, with
        // the change made to the other procedure.
        Procedures(d)[0]->click();
        Click(d, QStringLiteral("Применить"));
    });
    EXPECT_EQ(Program(), QStringLiteral("' head\nSub A()\n  a = 1\nEnd Sub\nFunction C()\n  C = 3\nEnd Function\n"
                                        "' tail\n"));
}

TEST_F(EditorTest, ApplyLetsAStoppedProgramRunAgainOnlyFromTheProcedureView) {
    // NeighborCall is the third procedure, index 2 in the column. It passes its value on, so one
    // input on pin 1 gives one record on pin 2 as long as the program runs.
    const QString program = QStringLiteral(
        "sub Initialization(param)\nend sub\nfunction onClose(param)\nend function\n"
        "sub NeighborCall(t, h, p)\nThis.Send \"x\", p, 0\nend sub\n");
    script->Set(u"ScriptText", program);
    rig_.Run(true);
    for (bool procedureView : {false, true}) {
        // Puts the running program into the stopped state again for each round, as the second
        // round must not profit from the first.
        script->Call(u"scriptReady", {0});
        // Drops earlier output, so the count below comes from the single input sent after the
        // dialog closed.
        script->ClearSent();
        Edit(program, [procedureView](QDialog& d) {
            if (procedureView) Procedures(d)[2]->click();
            Click(d, QStringLiteral("Применить"));
        });
        script->SendInt(1, 5);
        // Applying from the whole view leaves the input unanswered (0 records); applying with one
        // procedure on show lets the program answer it (1 record).
        EXPECT_EQ(script->SentOn(2).size(), procedureView ? 1u : 0u) << procedureView;
    }
}

TEST_F(EditorTest, EditsOfTheWholeViewSurviveSelectingAndAddingProcedures) {
    Edit(kTwo, [](QDialog& d) {
        // The new text already holds a Sub_1. It exists only in the editor so far, so selecting a
        // procedure has to read the edited text and not the stored program.
        Editor(d)->setText(QStringLiteral("Sub A()\n  edited\nEnd Sub\nSub Sub_1()\nEnd Sub\n"));
        Procedures(d)[0]->click();
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("Sub A()\n  edited\nEnd Sub\n"));
        Click(d, QStringLiteral("Новая процедура"));
        // The first new procedure is Sub_1, whatever the program holds.
        const auto names = Procedures(d);
        ASSERT_EQ(names.size(), 3);
        EXPECT_EQ(names[2]->text(), QStringLiteral("Sub_1"));
        EXPECT_TRUE(Editor(d)->text().startsWith(QStringLiteral("Sub A()\n  edited\nEnd Sub\n")));
        Click(d, QStringLiteral("Применить"));
    });
    // Both procedures named Sub_1 are kept, and the added one brings an extra line break at the
    // end.
    EXPECT_EQ(Program(), QStringLiteral("Sub A()\n  edited\nEnd Sub\nSub Sub_1()\nEnd Sub\nSub Sub_1()\nEnd Sub\n\n"));
}

TEST_F(EditorTest, DeletingAsksAndACancelledQuestionKeepsTheProcedure) {
    Edit(kTwo, [this](QDialog& d) {
        // The answer is switched inside the dialog: first a refusal, which must leave both
        // procedures, then a consent to the same question.
        answers.answer = tv::Answer::Cancel;
        d.findChildren<QPushButton*>(QStringLiteral("delete"))[0]->click();
        EXPECT_EQ(Procedures(d).size(), 2);
        ASSERT_FALSE(answers.messages.empty());
        EXPECT_EQ(answers.messages.back(), QStringLiteral("Удалить A?"));
        answers.answer = tv::Answer::Ok;
        d.findChildren<QPushButton*>(QStringLiteral("delete"))[0]->click();
        EXPECT_EQ(Procedures(d).size(), 1);
        // The head comment disappears together with A, because text in front of a procedure
        // belongs to it. The tail stays.
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("Function B()\n  B = 2\nEnd Function\n' tail\n"));
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, TheCloseBoxAsksWhetherToApply) {
    // Ok takes the edited text; Cancel drops the edit and leaves the program as it was. The
    // messages add up over both rounds, so only the last one is compared.
    for (tv::Answer a : {tv::Answer::Ok, tv::Answer::Cancel}) {
        answers.answer = a;
        Edit(kTwo, [](QDialog& d) {
            Editor(d)->setText(QStringLiteral("closed\n"));
            d.close();
        });
        EXPECT_EQ(Program(), a == tv::Answer::Ok ? QStringLiteral("closed\n") : kTwo);
        EXPECT_EQ(answers.messages.back(), QStringLiteral("Сохранить изменения в тексте программы ?"));
    }
}

TEST_F(EditorTest, FilesAreSavedLengthPrefixedAndLoadedReadOnly) {
    QTemporaryDir dir;
    // The chosen name has no extension; the file is expected as prog.vbs, so the ending is added
    // after the question is answered.
    answers.save = dir.filePath(QStringLiteral("prog"));
    Edit(kTwo, [](QDialog& d) {
        Click(d, QStringLiteral("Сохранить..."));
        // Cancelling concerns the program only; the file written before stays on disk.
        Click(d, QStringLiteral("Отменить"));
    });
    QFile saved(dir.filePath(QStringLiteral("prog.vbs")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), jov::scripts::EncodeVbs(kTwo));
    saved.close();
    // With write permission gone, loading works only if the file is opened for reading alone.
    ASSERT_TRUE(saved.setPermissions(QFileDevice::ReadOwner));

    answers.open = saved.fileName();
    // Starts from a different program, so finding kTwo in the editor can only come from the file.
    Edit(QStringLiteral("other\n"), [&](QDialog& d) {
        Click(d, QStringLiteral("Загрузить..."));
        EXPECT_EQ(Editor(d)->text(), kTwo);
        EXPECT_EQ(Procedures(d).size(), 2);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("file"))->text(), saved.fileName());
        // A file cut short is refused and the editor keeps its text.
        QFile cut(dir.filePath(QStringLiteral("cut.vbs")));
        EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
        // Taking two bytes off the end makes the length prefix promise more than the file holds.
        cut.write(jov::scripts::EncodeVbs(QStringLiteral("abcdef")).chopped(2));
        cut.close();
        answers.open = cut.fileName();
        Click(d, QStringLiteral("Загрузить..."));
        EXPECT_EQ(Editor(d)->text(), kTwo);
        Click(d, QStringLiteral("Применить"));
    });
    EXPECT_EQ(Program(), kTwo);
    // The one message is the refusal of the cut file. Saving, loading the whole file and both
    // closing buttons ask and report nothing.
    EXPECT_EQ(answers.messages.size(), 1u);
}

TEST_F(EditorTest, KnownWordsTakeTheirListedFormAsTheyAreTyped) {
    Edit(QString(), [](QDialog& d) {
        // Has to be typed key by key, since the correction is tied to typing. The listed words
        // change their case, while the unlisted x stays as typed.
        Type(d, QStringLiteral("dim x\nneighborcall "));
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("Dim x\nNeighborCall "));
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, UndoGoesBackOneSnapshotAtATime) {
    Edit(QStringLiteral("x"), [](QDialog& d) {
        QsciScintilla* e = Editor(d);
        // Behind the x, so that the typed letters are appended to it.
        e->setCursorPosition(0, 1);
        Type(d, QStringLiteral("abc"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        // The text was "xabc", so the first undo takes back two letters and lands on "xa", and the
        // second takes back one. The third finds no snapshot left and must change nothing.
        EXPECT_EQ(e->text(), QStringLiteral("xa"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QStringLiteral("x"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QStringLiteral("x"));
        // The first key after an undo takes no snapshot, so there is still nothing to go back to.
        Type(d, QStringLiteral("q"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QStringLiteral("xq"));
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, ANeighboursNameAndADotOpenItsMemberListAfterHalfASecond) {
    Edit(QString(), [this](QDialog& d) {
        Type(d, QStringLiteral("x = насос_2."));
        auto* members = d.findChild<QTreeWidget*>(QStringLiteral("members"));
        // Before the delay has passed, both are acceptable: a list not yet created, or one that is
        // created but hidden.
        EXPECT_TRUE(members == nullptr || !members->isVisible());
        // The delay runs on the rig's clock, so this step makes it elapse without really waiting.
        rig_.Wait(500);
        members = nullptr;
        // The visible list is a window of its own, so it is searched by object name among the
        // top-level widgets and not below the dialog.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("members")) members = qobject_cast<QTreeWidget*>(w);
        ASSERT_NE(members, nullptr);
        EXPECT_TRUE(members->isVisible());
        const auto found = members->findItems(QStringLiteral("Value"), Qt::MatchExactly);
        ASSERT_FALSE(found.empty());
        // Selecting an entry is what fills the tooltip checked next.
        members->setCurrentItem(found[0]);
        EXPECT_TRUE(members->toolTip().contains(QStringLiteral("Value")));
        QTest::keyClick(members, Qt::Key_Return);
        // Return inserts the chosen member right after the typed dot, adds no line break and
        // closes the list.
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("x = насос_2.Value"));
        EXPECT_FALSE(members->isVisible());
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, RestingOnUnitShowsItsHintForAWhile) {
    Edit(QString(), [this](QDialog& d) {
        Type(d, QStringLiteral("x = unit"));
        // The word is corrected to its listed form before the hint appears, even with no character
        // typed after it.
        EXPECT_EQ(Editor(d)->text(), QStringLiteral("x = Unit"));
        rig_.Wait(500);
        QLabel* hint = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("hint")) hint = qobject_cast<QLabel*>(w);
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->text().startsWith(QStringLiteral("ActiveX компоненты:")));
        EXPECT_EQ(hint->height(), 3 * 22);
        // 135 ms for each character of the description.
        const int shown = 135 * 101;
        rig_.Wait(shown - 1);
        EXPECT_TRUE(hint->isVisible());
        rig_.Wait(1);
        EXPECT_FALSE(hint->isVisible());
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, TheMenuInsertsChannelsObjectsConstructsAndNewFunctions) {
    Edit(QString(), [this](QDialog& d) {
        auto* e = static_cast<QsciScintilla*>(Editor(d));
        // The number the menu reports as chosen. This one inserts the For loop compared below.
        answers.choice = 2236;
        // Sent straight to the editor and used again for the second menu; the global position is
        // derived from the editor's own point.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e, &menu);
        ASSERT_EQ(answers.menu.size(), 4u);
        EXPECT_EQ(answers.menu[1].text, QStringLiteral("Объекты"));
        // The neighbour stands under "Объекты", after its group pop-ups.
        bool listed = false;
        // A std::function, because the lambda has to call itself through its captured name to
        // reach submenus of any depth.
        std::function<void(const std::vector<tv::MenuItem>&)> look = [&](const std::vector<tv::MenuItem>& items) {
            for (const tv::MenuItem& i : items) {
                if (i.text == QStringLiteral("насос_2")) listed = true;
                look(i.submenu);
            }
        };
        look(answers.menu[1].submenu);
        // The indented listing of the submenu serves only as the failure message, to show what was
        // offered when the neighbour is not found.
        QString tree;
        std::function<void(const std::vector<tv::MenuItem>&, int)> dump = [&](const std::vector<tv::MenuItem>& items,
                                                                              int depth) {
            for (const tv::MenuItem& i : items) {
                tree += QString(depth, u' ') + i.text + u'\n';
                dump(i.submenu, depth + 1);
            }
        };
        dump(answers.menu[1].submenu, 0);
        EXPECT_TRUE(listed) << tree.toStdString();
        EXPECT_EQ(e->text(), QStringLiteral("\n\tFor I = 1 To 10\n\t\t'Выражение\n\tNext\n\t"));
        // Emptied so that the second insertion is compared on its own.
        e->setText(QString());
        // This entry first asks for a name. The answer "F" replaces the suggested "MyFunc" both in
        // the definition and in the call.
        answers.choice = 2334;
        answers.input = QStringLiteral("F");
        QApplication::sendEvent(e, &menu);
        EXPECT_EQ(answers.inputTitle, QStringLiteral("Название добавляемой вкладки:"));
        EXPECT_EQ(answers.inputInitial, QStringLiteral("MyFunc"));
        // The definition goes in ahead of the line being edited, and a sample call to it is left
        // at the cursor's place.
        EXPECT_EQ(e->text(), QStringLiteral("\nFunction F(param1, ..)\n\t\tF= param1 'Возвращаемое значение\n"
                                            "End Function\n\n\tres = F(\"Параметр\", ..)\n\t"));
        Click(d, QStringLiteral("Отменить"));
    });
}

TEST_F(EditorTest, AnErrorReportedWhileClosedOpensTheEditorOnTheFailingLine) {
    // The call on the third line is never closed, so the program fails as soon as it is started.
    script->Set(u"ScriptText", QStringLiteral("sub Initialization(param)\n\nx = y(\nend sub\n"));
    // Stays -1 if no dialog opens, so the final check also catches an editor that never appeared.
    int line = -1;
    // Registered by hand and not through Edit, because here the start of the program opens the
    // dialog and no settings message is sent.
    rig::OnNextDialog([&](QDialog& d) {
        // Lets events that are still pending finish before the cursor position is read.
        QApplication::processEvents();
        int index = 0;
        Editor(d)->getCursorPosition(&line, &index);
        auto* errors = d.findChild<QTableWidget*>(QStringLiteral("errors"));
        ASSERT_EQ(errors->rowCount(), 1);
        // The table counts lines from 1, unlike the cursor position.
        EXPECT_EQ(errors->item(0, 3)->text(), QStringLiteral("Строка 3"));
        Click(d, QStringLiteral("Отменить"));
    });
    rig_.Run(true);
    EXPECT_EQ(line, 2) << answers.messages.size();  // the third line, counted from 0
}

}  // namespace
