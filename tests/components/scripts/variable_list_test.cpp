// The variable list in a rig: the variables it forms from what arrives, the list it hands a scenario on a pulse, and
// the list through a saved project.
#include "platform/window/questions.h"
#include "platform/window/window.h"
#include "tests/support/dialogs.h"
#include "tests/support/failure_log.h"
#include "tests/support/rig.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kProgId = u"JOV.VariableList.1";
enum Pin { kPulse = 1, kList, kData };

QString List(rig::Instance& v) {
    return v.Get(u"VariableList")->ToText().value_or(QString());
}

class VariableListTest : public ::testing::Test {
protected:
    rig::Rig rig_;
};

TEST_F(VariableListTest, NamesComeFromTheLabelFromItsAmpersand) {
    rig::Instance& v = rig_.Make(kProgId);
    v.Send(kData, 2.5f, u"abc&speed"_s);
    EXPECT_EQ(List(v), u"&speed\t2.500000\n");
    v.Send(kData, 3.0f, u"abc&speed"_s);
    v.SendInt(kData, 7, jov::kind::kInteger, u"x&count"_s);
    v.SendInt(kData, 0, jov::kind::kText, u"on&state"_s);  // a text travels in the label, before the "&"
    v.SendText(kData, u"open"_s, u"on&door"_s);            // a typed text keeps the whole label as its name
    v.Send(kData, 1.0f, u"nolabel"_s);
    EXPECT_EQ(List(v), u"&speed\t3.000000\n&count\t7\n&state\ton\non&door\topen\n");
    // What arrives cannot forge a line: its tabs and line feeds become blanks.
    v.SendText(kData, u"1\n&evil\t2"_s, u"&t"_s);
    EXPECT_TRUE(List(v).endsWith(u"&t\t1 &evil 2\n"));
}

TEST_F(VariableListTest, AnArrayOnThePulsePinGivesNumberedVariables) {
    rig::Instance& v = rig_.Make(kProgId);
    v.SendFloats(kPulse, {1.0f, 2.0f, 3.0f}, u"a&v"_s);
    EXPECT_EQ(List(v), u"&v_1\t1.000000\n&v_2\t2.000000\n&v_3\t3.000000\n");
    v.SendFloats(kPulse, {9.0f}, u"novars"_s);
    EXPECT_EQ(List(v).count(u'\n'), 3);
    // A count of 0 still takes the first element.
    rig::Instance& w = rig_.Make(kProgId);
    const std::vector<float> four{4.0f};
    w.SendArray(kPulse, tv::ArrayView::FromFloats(four), 0, jov::kind::kFloatArray, u"&z"_s);
    EXPECT_EQ(List(w), u"&z_1\t4.000000\n");
}

TEST_F(VariableListTest, APulseWhileRunningHandsTheWholeListToAScenario) {
    rig::Instance& v = rig_.Make(kProgId);
    rig::Instance& scenario = rig_.Make(u"JOV.Assistant.1");
    rig_.Connect(v, kList, scenario, 5);
    v.Set(u"VariableList", u"&cycles\t3\n"_s);
    v.SendInt(kPulse, 1);
    EXPECT_TRUE(v.SentOn(kList).empty());  // not running
    rig_.Run(true);
    v.SendInt(kPulse, 1);
    ASSERT_EQ(v.SentOn(kList).size(), 1u);
    ASSERT_TRUE(v.Last(kList)->typed.has_value());
    EXPECT_EQ(*v.Last(kList)->typed->Text(), u"&cycles\t3\n");
    // The scenario puts the variable into a step of its own.
    scenario.Set(u"Caption", u"Сц"_s);
    scenario.Call(u"FillNeighbourList", {std::int32_t{0}, QString(), tv::DispatchRef{}});
    scenario.Set(u"ScriptText", u"Сц\tThis\tCycleQuantity\tproperty\tlong\t&cycles\t\n"_s);
    rig_.Run(false);
    rig_.Run(true);
    v.Call(u"SendVariables");
    scenario.Call(u"Execute");
    EXPECT_EQ(scenario.Get(u"CycleQuantity")->ToInt32(), 3);
    // An empty list is sent too.
    v.Set(u"VariableList", QString());
    v.SendInt(kPulse, 1);
    EXPECT_EQ(*v.Last(kList)->typed->Text(), u"");
}

TEST_F(VariableListTest, TheListSurvivesSavingAndOpening) {
    rig::Instance& v = rig_.Make(kProgId);
    v.Set(u"VariableList", u"&a\t1\n&b\tдва\n"_s);
    rig::Instance& back = rig_.SaveAndOpen(v);
    EXPECT_EQ(List(back), u"&a\t1\n&b\tдва\n");
}

// The file's variables join the rows as the grid holds them, an edit made since the sheet opened included.
TEST_F(VariableListTest, LoadingAFileKeepsTheGridsEditsAndOkTakesTheFilledRows) {
    struct Files final : tv::UnattendedQuestions {
        Files() { tv::Questions::Install(this); }
        ~Files() override { tv::Questions::Install(nullptr); }
        std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion&) override { return path; }
        QString path;
    } files;
    const QTemporaryDir dir;
    files.path = dir.filePath(u"vars.txt"_s);
    QFile file(files.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF&f\t5\r\n");
    file.close();

    rig::Instance& v = rig_.Make(kProgId);
    v.Set(u"VariableList", u"&a\t1\n&b\t2\n"_s);
    rig::OnNextDialog([&](QDialog& sheet) {
        auto* view = sheet.findChild<QTableView*>(u"variables"_s);
        if (view != nullptr) {
            view->model()->setData(view->model()->index(1, 2), u"10"_s);
            view->model()->setData(view->model()->index(2, 2), QString());  // an empty value drops the row
            rig::ButtonText(sheet, u"Загрузить..."_s)->click();
            EXPECT_EQ(view->model()->rowCount(), 4);
            EXPECT_EQ(view->model()->index(1, 2).data().toString(), u"10");
            rig::ButtonText(sheet, u"OK"_s)->click();
        }
        if (sheet.isVisible()) sheet.reject();
    });
    tv::Window::SendTo(v.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(List(v), u"&a\t10\n&f\t5\n");
}

// The sheet saves the list as UTF-8 text; a file that cannot be written shows no message, and the event log has it.
TEST_F(VariableListTest, SavingWritesTheListAndAFailureGoesToTheEventLog) {
    const rig::FailureLog log;
    struct Files final : tv::UnattendedQuestions {
        Files() { tv::Questions::Install(this); }
        ~Files() override { tv::Questions::Install(nullptr); }
        std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion&) override { return path; }
        QString path;
    } files;
    const QTemporaryDir dir;
    rig::Instance& v = rig_.Make(kProgId);
    v.Set(u"VariableList", u"&a\t1\n"_s);
    const auto save = [&] {
        rig::OnNextDialog([&](QDialog& sheet) {
            rig::ButtonText(sheet, u"Сохранить..."_s)->click();
            sheet.reject();
        });
        tv::Window::SendTo(v.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    };
    files.path = dir.filePath(u"vars.txt"_s);
    save();
    QFile file(files.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF&a\t1\r\n"));
    EXPECT_EQ(log.Count(v, files.path), 0);

    files.path = rig::Unwritable(dir, u"vars.txt"_s);
    save();
    EXPECT_FALSE(QFile::exists(files.path));
    EXPECT_EQ(log.Count(v, u"Файл не записан: %1 ("_s.arg(files.path)), 1);
}

// Each variable takes one line of the grid's height, however few there are.
TEST_F(VariableListTest, TheSheetsRowsKeepTheirHeightWhenTheListIsShort) {
    rig::Instance& v = rig_.Make(kProgId);
    v.Set(u"VariableList", u"&a\t1\n"_s);
    int header = 0, row = 0, room = 0, line = 0;
    rig::OnNextDialog([&](QDialog& sheet) {
        if (auto* view = sheet.findChild<QTableView*>(u"variables"_s)) {
            header = view->rowHeight(0);
            row = view->rowHeight(1);
            room = view->viewport()->height();
            line = view->verticalHeader()->defaultSectionSize();
        }
        sheet.reject();
    });
    tv::Window::SendTo(v.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    ASSERT_GT(room, 4 * line);
    EXPECT_EQ(header, line);
    EXPECT_EQ(row, line);
}

}  // namespace
