// The programmable component in the real main frame: its program reads a slider and a constant while the project
// runs, computes, and drives an indicator through its output and a neighbour's property; the program comes back
// with the project's file and runs the same.
#include "platform/window/post.h"
#include "tests/host/e2e/program_fixture.h"

#include <QDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace tv::workbench::e2e {
namespace {

// The constant's value arrives as param; the slider and the target are reached by their captions, written in the
// lower case in which the program's names of neighbours are translated. `\` rounds both operands to integers, a half
// to the even one, before it divides.
QString ProgramReading(const QString& slider) {
    return QStringLiteral(
               "sub Initialization(param)\n"
               "end sub\n"
               "sub NeighborCall(kind, label, param)\n"
               " r = %1.CurrentValue * param + 1\n"
               " This.Send \"\", r, 1\n"
               " цель.Value = r \\ 4\n"
               "end sub\n"
               "function onClose(param)\n"
               "end function\n")
        .arg(slider);
}

class ScriptProgram : public Program {
protected:
    static void Put(const CCommon& model, int index, QStringView name, Variant value) {
        Control* control = model.GetWindow(index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))));
    }
    static float Get(const CCommon& model, int index, QStringView name) {
        Control* control = model.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(control->GetIdOfName(name).value_or(-1), value);
        return value.ToFloat().value_or(-999);
    }
    static QString Caption(const CCommon& model, int index) {
        Control* control = model.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(jov::dispid::kCaption, value);
        return value.ToText().value_or(QString());
    }
    // The instance of a ProgID with that caption on the scheme or the operator screen, or -1.
    static int Find(const CCommon& model, const QString& progId, const QString& caption, bool operatorView = false) {
        for (int i = 0; i < model.ComponentCount(); ++i) {
            const CompRecord& r = model.Component(i);
            if (r.HasLiveWindow() && r.progId == progId && r.isOperatorView == operatorView &&
                Caption(model, i) == caption)
                return i;
        }
        return -1;
    }
    // The constant's new value while the project runs; the program answers at once.
    static void Expect(const CCommon& model, float constant, float shown, float target) {
        const int factor = Find(model, QStringLiteral("JOV.Const.1"), QStringLiteral("Множитель"));
        const int goal = Find(model, QStringLiteral("JOV.Const.1"), QStringLiteral("Цель"));
        // The scheme instance, which the link feeds; its operator twin shows it only after the view switches.
        const int indicator = FindRecord(model, QStringLiteral("JOV.TableCtrl.1"), false);
        ASSERT_GE(factor, 0);
        ASSERT_GE(goal, 0);
        ASSERT_GE(indicator, 0);
        // An error of the program would open its editor: the test names it and closes the editor.
        QTimer::singleShot(0, [] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (editor == nullptr) return;
            auto* errors = editor->findChild<QTableWidget*>(QStringLiteral("errors"));
            QString row;
            for (int c = 1; errors != nullptr && errors->rowCount() > 0 && c < 4; ++c)
                row += errors->item(0, c)->text() + u'|';
            ADD_FAILURE() << "the program failed: " << row.toStdString();
            editor->reject();
        });
        Put(model, factor, u"Value", constant);
        EXPECT_FLOAT_EQ(Get(model, indicator, u"IndValue"), shown) << constant;
        EXPECT_FLOAT_EQ(Get(model, goal, u"Value"), target) << constant;
    }
};

TEST_F(ScriptProgram, AProgramReadsASliderAndAConstantAndDrivesAnIndicatorAndANeighbour) {
    DragFromPalette(QStringLiteral("JOV.HorSliderCtrl.1"), design_, {200, 120});
    const int slider = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 300});
    const int factor = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 450});
    const int goal = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Script.1"), design_, {450, 300});
    const int script = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {700, 300});
    const int indicator = LastScheme();
    for (int i : {slider, factor, goal, script, indicator})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    // The slider keeps the caption it was dropped with, a blank in it written as "_" in the program.
    const QString kProgram = ProgramReading(Caption(model_, slider).toLower().replace(u' ', u'_'));
    Put(model_, factor, u"Caption", QStringLiteral("Множитель"));
    Put(model_, goal, u"Caption", QStringLiteral("Цель"));
    Put(model_, slider, u"CurrentValue", 7.5f);
    Put(model_, script, u"ScriptText", kProgram);
    Link(factor, 1, script, 1);
    Link(script, 2, indicator, 1);
    ASSERT_EQ(model_.LinkCount(), 2);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    // 7.5 * 2 + 1 = 16, and 16 \ 4 = 4; then 7.5 * 3 + 1 = 23.5, which `\` rounds to 24 before it divides.
    Expect(model_, 2, 16, 4);
    Expect(model_, 3, 23.5f, 6);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_FALSE(model_.running);
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.tpx"));
    CCommon reopened;
    const auto again = SaveAsAndReopen(path, reopened);
    ASSERT_NE(again, nullptr);
    const int program = FindRecord(reopened, QStringLiteral("JOV.Script.1"), false);
    ASSERT_GE(program, 0);
    Control* control = reopened.GetWindow(program);
    Variant text;
    control->GetProperty(control->GetIdOfName(u"ScriptText").value_or(-1), text);
    EXPECT_EQ(text.ToText(), kProgram);
    EXPECT_EQ(reopened.LinkCount(), 2);

    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(reopened.running);
    // 7.5 * 4 + 1 = 31, 31 \ 4 = 7; 7.5 * 0.5 + 1 = 4.75, rounded to 5 and divided: 1.
    Expect(reopened, 4, 31, 7);
    Expect(reopened, 0.5f, 4.75f, 1);
    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

}  // namespace
}  // namespace tv::workbench::e2e
