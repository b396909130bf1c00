// Scenarios in the real main frame: three constants set in order with a pause, a wait for another scenario, the
// lists the frame hands the scenarios at the start and before their editor, and both scenarios through a saved file.
#include "host/workbench/component_commands.h"
#include "platform/window/clock.h"
#include "tests/host/e2e/program_fixture.h"
#include "tests/support/dialogs.h"

#include <QTableWidget>
#include <QTemporaryDir>

namespace tv::workbench::e2e {
namespace {

// Builds one line of script text: seven tab-separated fields ended by a newline, so steps can be
// joined with plain +. The last field is empty, which leaves a tab before the newline: caption A,
// member Wait, kind method, types long and params 500 give A, x, Wait, method, long, 500 and
// nothing.
QString Step(const QString& caption, const char* member, const char* kind, const char* types, const QString& params) {
    return QStringList{caption,
                       QStringLiteral("x"),
                       QString::fromUtf8(member),
                       QString::fromUtf8(kind),
                       QString::fromUtf8(types),
                       params,
                       QString()}
               .join(u'\t') +
           u'\n';
}

class ScenarioProgram : public Program {
protected:
    // The clock mode is static, so it outlives the fixture. A failed ASSERT leaves the test body
    // early and skips its own SetManual(false); resetting here keeps manual time out of the next
    // test.
    void TearDown() override {
        Clock::SetManual(false);
        Program::TearDown();
    }
    QString Caption(const CCommon& model, int index) const {
        Control* control = model.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(jov::dispid::kCaption, value);
        return value.ToText().value_or(QString());
    }
    // A failed ASSERT returns from this helper only, so the calling test records the failure and
    // carries on. An unknown name is passed on as id -1.
    static void Put(const CCommon& model, int index, QStringView name, Variant value) {
        Control* control = model.GetWindow(index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))));
    }
    // Gives -1 when the window is missing or the value is no number; the test expects only 0 to 3,
    // so a failed read can't pass for a real value.
    static float ValueOf(const CCommon& model, int index) {
        Control* control = model.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(control->GetIdOfName(u"Value").value_or(-1), value);
        return value.ToFloat().value_or(-1);
    }
    static void Execute(const CCommon& model, int index) {
        Control* control = model.GetWindow(index);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(Succeeded(control->Call(control->GetIdOfName(u"Execute").value_or(-1), {})));
    }
};

TEST_F(ScenarioProgram, AScenarioSetsThreeConstantsWithAPauseAndWaitsForAnother) {
    std::vector<int> consts;
    for (int i = 0; i < 3; ++i) {
        DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 120 + 150 * i});
        consts.push_back(LastScheme());
    }
    DragFromPalette(QStringLiteral("JOV.Assistant.1"), design_, {500, 150});
    const int first = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Assistant.1"), design_, {500, 400});
    const int second = LastScheme();
    ASSERT_TRUE(model_.HasWindow(first) && model_.HasWindow(second));
    // Steps name their object by caption, so the captions are read from the model, not written out
    // here.
    const QString one = Caption(model_, consts[0]), two = Caption(model_, consts[1]),
                  three = Caption(model_, consts[2]);
    // Expected timeline: 1 at once, 2 after 500, then the second scenario's 300 holds this one up,
    // so 3 comes at 800.
    const QString firstText = Step(one, "Value", "property", "float", QStringLiteral("1")) +
                              Step(Caption(model_, first), "Wait", "method", "long", QStringLiteral("500")) +
                              Step(two, "Value", "property", "float", QStringLiteral("2")) +
                              Step(Caption(model_, second), "Execute", "method", "void", {}) +
                              Step(three, "Value", "property", "float", QStringLiteral("3"));
    const QString secondText = Step(Caption(model_, second), "Wait", "method", "long", QStringLiteral("300"));
    Put(model_, first, u"ScriptText", firstText);
    Put(model_, second, u"ScriptText", secondText);

    // The editor opens on the list the frame gave it: its steps, their objects found.
    rig::OnNextDialog([&](QDialog& sheet) {
        auto* grid = sheet.findChild<QTableWidget*>(QStringLiteral("steps"));
        ASSERT_NE(grid, nullptr);
        // Five steps show as six rows, so the loop below stops at row 4. Column 1 holds the
        // object's caption and column 2 the member.
        EXPECT_EQ(grid->rowCount(), 6);
        EXPECT_EQ(grid->item(0, 1)->text(), one);
        EXPECT_EQ(grid->item(1, 2)->text(), u"Wait");
        // No step is marked: every object and member is there.
        for (int row = 0; row < 5; ++row)
            for (int col = 1; col <= 4; ++col)
                EXPECT_NE(grid->item(row, col)->background().color(), QColor(255, 70, 70)) << row << " " << col;
        sheet.grab().save(QStringLiteral("e2e-scenario-editor.png"));
        sheet.reject();
    });
    // This call opens the editor, so the handler above has to be in place first.
    EditComponent(model_, first, false);

    for (int c : consts)
        Put(model_, c, u"Value", 0.0f);
    // The same command starts and stops the project, hence the opposite checks of running after
    // each use.
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    // Manual time has to start before Execute, so that the pauses move only with Advance and the
    // values between them can be read.
    Clock::SetManual(true);
    Execute(model_, first);
    EXPECT_EQ(ValueOf(model_, consts[0]), 1.0f);
    EXPECT_EQ(ValueOf(model_, consts[1]), 0.0f);
    Clock::Advance(500);
    EXPECT_EQ(ValueOf(model_, consts[1]), 2.0f);
    EXPECT_EQ(ValueOf(model_, consts[2]), 0.0f);  // waiting for the second scenario's pause
    Clock::Advance(300);
    EXPECT_EQ(ValueOf(model_, consts[2]), 3.0f);
    Clock::SetManual(false);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_FALSE(model_.running);

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scenario.tpx"));
    CCommon reopened;
    const auto again = SaveAsAndReopen(path, reopened);
    ASSERT_NE(again, nullptr);
    const int a = FindRecord(reopened, QStringLiteral("JOV.Assistant.1"), false);
    ASSERT_GE(a, 0);
    int b = -1;
    // The search starts after the first match and ends at the next. Comparing the texts by
    // position below also requires the file to keep the two scenarios in order.
    for (int i = a + 1; i < reopened.ComponentCount() && b < 0; ++i)
        if (reopened.Component(i).progId == u"JOV.Assistant.1") b = i;
    ASSERT_GE(b, 0);
    Control* ca = reopened.GetWindow(a);
    Control* cb = reopened.GetWindow(b);
    Variant textA, textB;
    ca->GetProperty(ca->GetIdOfName(u"ScriptText").value_or(-1), textA);
    cb->GetProperty(cb->GetIdOfName(u"ScriptText").value_or(-1), textB);
    EXPECT_EQ(textA.ToText(), firstText);
    EXPECT_EQ(textB.ToText(), secondText);

    // And it runs as before.
    std::vector<int> reopenedConsts;
    for (int i = 0; i < reopened.ComponentCount(); ++i)
        if (reopened.Component(i).progId == u"JOV.Const.1" && reopened.HasWindow(i)) reopenedConsts.push_back(i);
    ASSERT_EQ(reopenedConsts.size(), 3u);
    for (int c : reopenedConsts)
        Put(reopened, c, u"Value", 0.0f);
    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    Clock::SetManual(true);
    Execute(reopened, a);
    // One step covers both pauses, 500 + 300. The second begins partway through it and must still
    // run out within it.
    Clock::Advance(800);
    std::vector<float> values;
    for (int c : reopenedConsts)
        values.push_back(ValueOf(reopened, c));
    // Sorting leaves the order of the reopened constants open: the check is that 1, 2 and 3 each
    // turn up once.
    std::ranges::sort(values);
    EXPECT_EQ(values, (std::vector{1.0f, 2.0f, 3.0f}));
    Clock::SetManual(false);
    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
}

}  // namespace
}  // namespace tv::workbench::e2e
