// The programmable component on the rig: its pins and default program, the objects of its program from the host's
// component list, values in and out, run and stop, errors that open its editor, and its program through a saved
// project. Its neighbours are real constants.
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "components/scripts/JovScript/script_program.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

constexpr auto kProgId = u"JOV.Script.1";
enum Pin { kInput = 1, kOutput };

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = &rig_.Make(kProgId);
        constant = &rig_.Make(u"JOV.Const.1");
        constant->Set(u"Caption", QStringLiteral("Насос 2"));
    }

    // The host's component list: a reset, then the given neighbours.
    void SendList(std::initializer_list<rig::Instance*> neighbours) {
        Fill(0, QString(), {});
        for (rig::Instance* n : neighbours)
            Fill(static_cast<std::int32_t>(n->Scheme().Handle()), n->Get(u"Caption")->ToText().value_or(QString()),
                 n->Scheme().Self());
    }
    void Fill(std::int32_t window, const QString& caption, tv::DispatchRef d) {
        ASSERT_TRUE(script->Call(u"FillNaibList", {window, caption, tv::Variant(d)}));
    }
    // The entry functions that a test's program leaves out are added empty, since a missing one is an error.
    void Program(QString text) {
        if (!text.contains(QStringLiteral("Initialization")))
            text += QStringLiteral("sub Initialization(param)\nend sub\n");
        if (!text.contains(QStringLiteral("onClose")))
            text += QStringLiteral("function onClose(param)\nend function\n");
        script->Set(u"ScriptText", text);
    }
    float Constant() { return constant->Get(u"Value")->ToFloat().value_or(-999); }

    // Answers the editor that an error opens: remembers its error row and cancels it.
    void ExpectEditorWithError(QString* row) {
        rig::OnNextDialog([row](QDialog& d) {
            auto* errors = d.findChild<QTableWidget*>(QStringLiteral("errors"));
            if (errors != nullptr && errors->rowCount() == 1)
                for (int c = 1; c < 4; ++c)
                    *row += errors->item(0, c)->text() + u'|';
            d.reject();
        });
    }

    rig::Rig rig_;
    rig::Instance* script = nullptr;
    rig::Instance* constant = nullptr;
};

TEST_F(ScriptTest, PinsAndTheDefaultProgram) {
    const auto& pins = script->Pins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_ALL);
    EXPECT_EQ(pins[0].side, jov::PinSide::Left);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Возд-е"));
    EXPECT_EQ(pins[1].type, jov::PinType::OUT_ALL);
    EXPECT_EQ(pins[1].side, jov::PinSide::Right);
    EXPECT_EQ(pins[1].description, QStringLiteral("Визуализация связей скрипта с другими компонентами"));
    EXPECT_EQ(pins[2].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(script->Get(u"ScriptText")->ToText(), jov::scripts::DefaultProgram());
    EXPECT_EQ(script->Get(u"Caption")->ToText(), QStringLiteral("Программируемый компонент_1"));
}

TEST_F(ScriptTest, SimpleMethods) {
    EXPECT_EQ(script->Call(u"mFtoL", {-2.7f})->ToInt32(), -2);
    EXPECT_FLOAT_EQ(script->Call(u"mLtoF", {7, 123})->ToFloat().value_or(0), 7.0f);
    EXPECT_EQ(script->Call(u"GetHandle")->ToInt32(), static_cast<std::int32_t>(script->Scheme().Handle()));
    // scriptReady takes only 0 and 1: with 2 a stopped program stays stopped.
    Program(QStringLiteral("sub NeighborCall(t, h, p)\nThis.Send \"x\", p, 0\nend sub\n"));
    SendList({});
    rig_.Run(true);
    EXPECT_EQ(script->Call(u"scriptReady", {0})->ToInt32(), 0);
    EXPECT_EQ(script->Call(u"scriptReady", {2})->ToInt32(), 0);
    script->SendInt(kInput, 4);
    EXPECT_TRUE(script->SentOn(kOutput).empty());
    script->Call(u"scriptReady", {1});
    script->SendInt(kInput, 4);
    ASSERT_EQ(script->SentOn(kOutput).size(), 1u);
}

TEST_F(ScriptTest, NeighboursAreObjectsByTheirWrittenNames) {
    Program(
        QStringLiteral("sub Initialization(param)\n\tx = насос_2.Value\n насос_2.Value = x + 40\n"
                       "This.Send \"c\", This.GetHandle(), 0\nend sub\n"));
    constant->Set(u"Value", 2.0f);
    SendList({constant});
    rig_.Run(true);
    EXPECT_FLOAT_EQ(Constant(), 42.0f);
    ASSERT_NE(script->Last(kOutput), nullptr);
    EXPECT_EQ(script->Last(kOutput)->AsInt(), static_cast<std::int32_t>(script->Scheme().Handle()));
    // The program keeps the name as the user wrote it.
    EXPECT_TRUE(script->Get(u"ScriptText")->ToText()->contains(QStringLiteral("насос_2.Value")));
}

TEST_F(ScriptTest, AResetListHoldsTheUnitAndThis) {
    Program(
        QStringLiteral("sub Initialization(param)\nThis.Send \"\", TypeName(Unit) & \"+\" & TypeName(This), 4\n"
                       "end sub\n"));
    SendList({});
    rig_.Run(true);
    ASSERT_NE(script->Last(kOutput), nullptr);
    ASSERT_TRUE(script->Last(kOutput)->typed);
    EXPECT_EQ(*script->Last(kOutput)->typed->Text(), QStringLiteral("Unit+Script"));
    // Unit and This are not found by caption.
    EXPECT_EQ(script->Call(u"сomponent", {QStringLiteral("Unit")})->Get<tv::DispatchRef>()->object, nullptr);
}

TEST_F(ScriptTest, TheFirstOfTwoEqualScriptNamesWinsAndComponentFindsItByCaption) {
    rig::Instance& other = rig_.Make(u"JOV.Const.1");
    constant->Set(u"Caption", QStringLiteral("Генератор 1"));
    other.Set(u"Caption", QStringLiteral("генератор 1"));
    SendList({constant, &other});
    const auto found = script->Call(u"сomponent", {QStringLiteral("генератор 1")});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Get<tv::DispatchRef>()->object, &constant->Scheme());
    EXPECT_EQ(script->Call(u"сomponent", {QStringLiteral("This")})->Get<tv::DispatchRef>()->object, nullptr);
}

TEST_F(ScriptTest, ALineThatBeginsWithTheWrittenNameIsNotTranslatedAndFails) {
    Program(QStringLiteral("sub Initialization(param)\nнасос_2.Value = 5\nend sub\n"));
    SendList({constant});
    QString row;
    ExpectEditorWithError(&row);
    rig_.Run(true);
    EXPECT_TRUE(row.startsWith(QStringLiteral("Error (800a01a8)|"))) << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("Строка 2|"))) << row.toStdString();
    EXPECT_FLOAT_EQ(Constant(), 0.0f);
}

TEST_F(ScriptTest, ValuesInBecomeNeighborCallsAndSendGoesOutByKind) {
    Program(
        QStringLiteral("sub NeighborCall(pType, helpString, param)\n"
                       " This.Send helpString & \"/\" & TypeName(param), param, pType\nend sub\n"));
    script->Set(u"sHelpString", QStringLiteral("H"));
    SendList({});
    // A number while stopped does not reach the program; a text does.
    script->Send(kInput, 1.0f);
    EXPECT_TRUE(script->SentOn(kOutput).empty());
    script->SendText(kInput, QStringLiteral("abc"), QStringLiteral("T"));
    ASSERT_EQ(script->SentOn(kOutput).size(), 1u);
    rig_.Run(true);
    script->ClearSent();

    script->SendBits(kInput, std::bit_cast<std::uint32_t>(2.5f), jov::kind::kFloat, QStringLiteral("a"));
    script->SendInt(kInput, 3, jov::kind::kInteger, QStringLiteral("b"));
    script->SendDouble(kInput, 1.25, jov::kind::kDouble, QStringLiteral("c"));
    script->SendText(kInput, QStringLiteral("xyz"), QStringLiteral("d"));
    const auto& sent = script->SentOn(kOutput);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].label, QStringLiteral("a/SingleH"));
    EXPECT_EQ(sent[0].kind, jov::kind::kFloat);
    EXPECT_FLOAT_EQ(sent[0].AsFloat(), 2.5f);
    EXPECT_EQ(sent[1].label, QStringLiteral("b/SingleH"));
    EXPECT_EQ(sent[1].AsInt(), 3);
    EXPECT_EQ(sent[2].route, rig::Sent::Route::Double);
    EXPECT_EQ(sent[2].label, QStringLiteral("c/DoubleH"));
    EXPECT_DOUBLE_EQ(sent[2].value, 1.25);
    EXPECT_EQ(sent[3].route, rig::Sent::Route::Typed);
    EXPECT_EQ(sent[3].label, QStringLiteral("d/String"));  // a text goes with its own label alone
    ASSERT_TRUE(sent[3].typed);
    EXPECT_EQ(*sent[3].typed->Text(), QStringLiteral("xyz"));
}

TEST_F(ScriptTest, SendDoubleAndTheArrayAreBoundedByTheirKindsAndTheBuffer) {
    Program(
        QStringLiteral("sub Initialization(param)\nThis.SendDouble \"n\", 1.5, 0\nThis.SendDouble \"y\", 1.5, 14\n"
                       "This.PutValueToArray 7, 600000\nThis.PutValueToArray 3, -5\nThis.SendArray \"arr\", 700000\n"
                       "end sub\n"));
    SendList({});
    rig_.Run(true);
    const auto& sent = script->SentOn(kOutput);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].label.left(1), QStringLiteral("y"));
    EXPECT_DOUBLE_EQ(sent[0].value, 1.5);
    EXPECT_EQ(sent[1].kind, jov::kind::kFloatArray);
    EXPECT_EQ(sent[1].count, 500000);
    EXPECT_EQ(sent[1].label, QStringLiteral("arr"));
    const std::vector<float> values = sent[1].Floats();
    EXPECT_FLOAT_EQ(values.back(), 7.0f);
    EXPECT_FLOAT_EQ(values.front(), 3.0f);
}

TEST_F(ScriptTest, ArraysArriveAsNeighborCallArrAndAnEmptyOneAsOneElement) {
    Program(
        QStringLiteral("sub NeighborCallArr(arrSize, helpString, ByRef arrVector)\n"
                       " This.Send helpString, arrSize * 100 + arrVector(UBound(arrVector)), 0\nend sub\n"));
    SendList({});
    rig_.Run(true);
    script->SendFloats(kInput, {1, 2, 5}, QStringLiteral("v"));
    ASSERT_NE(script->Last(kOutput), nullptr);
    EXPECT_EQ(script->Last(kOutput)->AsInt(), 305);
    script->SendArray(kInput, tv::ArrayView::NewFloats(4), 0, jov::kind::kFloatArray);
    EXPECT_EQ(script->Last(kOutput)->AsInt(), 100);
    // Another pin's array is not the program's.
    script->SendArray(2, tv::ArrayView::NewFloats(4), 4, jov::kind::kFloatArray);
    EXPECT_EQ(script->SentOn(kOutput).size(), 2u);
}

TEST_F(ScriptTest, StopCallsOnCloseAndClosingCallsItAgain) {
    Program(
        QStringLiteral("function onClose(param)\n насос_2.Value = насос_2.Value + 1\nend function\n"
                       "sub Initialization(param)\nend sub\n"));
    SendList({constant});
    rig_.Run(true);
    rig_.Run(false);
    EXPECT_FLOAT_EQ(Constant(), 1.0f);
    rig_.Destroy(script);
    EXPECT_FLOAT_EQ(Constant(), 2.0f);
}

TEST_F(ScriptTest, AnErrorOpensTheEditorOnceAndLaterValuesAreDropped) {
    Program(
        QStringLiteral("sub Initialization(param)\nx = 1 / 0\nend sub\n"
                       "sub NeighborCall(t, h, p)\nThis.Send \"x\", p, 0\nend sub\n"));
    SendList({});
    QString row;
    ExpectEditorWithError(&row);
    rig_.Run(true);
    EXPECT_TRUE(row.startsWith(QStringLiteral("Error (800a000b)|"))) << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("Строка 2|"))) << row.toStdString();
    script->SendInt(kInput, 1);  // no second editor: the test would hang in it
    EXPECT_TRUE(script->SentOn(kOutput).empty());
    // The next start lets it run again.
    Program(QStringLiteral("sub NeighborCall(t, h, p)\nThis.Send \"x\", p, 0\nend sub\n"));
    rig_.Run(false);
    rig_.Run(true);
    script->SendInt(kInput, 1);
    EXPECT_EQ(script->SentOn(kOutput).size(), 1u);
}

TEST_F(ScriptTest, AMissingNeighborCallIsReportedOnItsFirstValue) {
    Program(QStringLiteral("sub Initialization(param)\nend sub\n"));
    SendList({});
    rig_.Run(true);
    QString row;
    ExpectEditorWithError(&row);
    script->SendInt(kInput, 1);
    EXPECT_TRUE(row.contains(QStringLiteral("800")));
}

TEST_F(ScriptTest, AnEndlessLoopEndsAtStopAndTheProgramGoesOn) {
    // The loop in the start function, and in the program's own statements, which run as it is built.
    for (const char* loop : {"sub Initialization(param)\nDo\nx = x + 1\nLoop\nend sub\n", "Do\nx = x + 1\nLoop\n"}) {
        constant->Set(u"Value", 0.0f);
        Program(QString::fromLatin1(loop) +
                QStringLiteral("function onClose(param)\n насос_2.Value = 9\nend function\n"));
        SendList({constant});
        // The stop waits in the queue; the loop's polls deliver it.
        tv::PostMessage(script->Scheme().Handle(), jov::message::kRunMode, 0, 0);
        rig_.Run(true);
        // An editor opened by an error would be closed here and counted.
        bool editor = false;
        QTimer::singleShot(0, [&editor] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                editor = true;
                d->reject();
            }
        });
        rig_.Wait(0);
        QApplication::processEvents();
        EXPECT_FALSE(editor) << loop;
        EXPECT_FLOAT_EQ(Constant(), 9.0f) << loop;  // onClose ran once the loop had unwound
        // No error was reported, and the next start runs again.
        Program(QStringLiteral("sub Initialization(param)\n насос_2.Value = 3\nend sub\n"));
        rig_.Run(true);
        EXPECT_FLOAT_EQ(Constant(), 3.0f) << loop;
    }
}

// The project closes the component while its editor shows an error of its program: the editor closes with it.
TEST_F(ScriptTest, AComponentClosedUnderItsErrorEditorClosesTheEditor) {
    Program(QStringLiteral("sub Initialization(param)\nx = 1 / 0\nend sub\n"));
    SendList({});
    QPointer<QDialog> editor;
    bool opened = false;
    rig::OnNextDialog([&](QDialog& d) {
        opened = true;
        editor = &d;
        rig_.Destroy(script);
        script = nullptr;
    });
    tv::PostMessage(script->Scheme().Handle(), jov::message::kRunMode, 1, 0);
    rig_.Wait(0);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(editor.isNull());
}

// A client of the measurement server from its creation on, so that the host sends it the channel lists that its
// editor's menu offers.
TEST_F(ScriptTest, ItAsksTheHostForTheServersChannels) {
    const std::vector<const rig::Event*> connects = script->EventsOf(jov::event::kConnectToServer);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0]->args[0].ToInt32(), 1);
}

// The program's polls handle events, and one of them may close the component under its running program: the run
// unwinds without touching the freed component (the address sanitizer's build sees any such touch).
TEST_F(ScriptTest, AComponentClosedWhileItsProgramLoopsIsFreedUnderNoRunningCode) {
    Program(
        QStringLiteral("sub NeighborCall(kind, label, param)\n насос_2.Value = 1\nDo\nx = x + 1\nLoop\nend sub\n"
                       "function onClose(param)\n насос_2.Value = 7\nend function\n"));
    SendList({constant});
    rig_.Run(true);
    tv::Control& control = script->Scheme();
    rig::Instance* closing = script;
    bool closed = false;
    tv::PostTask(constant->Scheme().Handle(), [&] {
        EXPECT_FLOAT_EQ(Constant(), 1.0f);  // the loop is under way
        rig_.Destroy(closing);
        closed = true;
    });
    script = nullptr;
    EXPECT_EQ(control.Call(control.GetIdOfName(u"defNaibCall").value_or(-1), {}), tv::HResult::Ok);
    EXPECT_TRUE(closed);
    // The close did not run onClose under the loop, and the neighbour goes on.
    EXPECT_FLOAT_EQ(Constant(), 1.0f);
    constant->Set(u"Value", 4.0f);
    EXPECT_FLOAT_EQ(Constant(), 4.0f);
}

// Sleep_ holds the program on the clock while the thread goes on handling what is posted; a Stop ends it at once.
TEST_F(ScriptTest, SleepWaitsOnTheClockWithoutBlockingTheThread) {
    Program(
        QStringLiteral("sub NeighborCall(kind, label, param)\n насос_2.Value = 1\n This.Sleep_ param\n"
                       " насос_2.Value = 2\nend sub\n"
                       "function onClose(param)\n насос_2.Value = 9\nend function\n"));
    SendList({constant});
    rig_.Run(true);
    const tv::Clock::Ms start = tv::Clock::Now();
    std::vector<float> seen;
    tv::PostTask(constant->Scheme().Handle(), [&] {
        seen.push_back(Constant());
        tv::Clock::Advance(499);
        seen.push_back(Constant());
        tv::Clock::Advance(1);
    });
    script->Send(kInput, 500.0f);
    EXPECT_EQ(seen, (std::vector{1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(Constant(), 2.0f);
    EXPECT_EQ(tv::Clock::Now() - start, 500);

    // A Stop during a long sleep ends it with the clock standing still: the program is interrupted and onClose runs.
    tv::PostMessage(script->Scheme().Handle(), jov::message::kRunMode, 0, 0);
    script->Send(kInput, 100000.0f);
    rig_.Wait(0);
    EXPECT_FLOAT_EQ(Constant(), 9.0f);
    EXPECT_EQ(tv::Clock::Now() - start, 500);
}

TEST_F(ScriptTest, TheProgramSurvivesSavingAndOpeningAndOldHeadersAreUpgraded) {
    const QString program = QStringLiteral(
        "sub Initialization(MessageID, CallMessageName, param)\n"
        "\tThis.Send \"Привет\", 1, 0\nend sub\n");
    script->Set(u"ScriptText", program);
    rig::Instance& opened = rig_.SaveAndOpen(*script);
    EXPECT_EQ(opened.Get(u"ScriptText")->ToText(),
              QStringLiteral("sub Initialization(param)\n\tThis.Send \"Привет\", 1, 0\nend sub\n"));
}

}  // namespace
