// The operator message on the rig: raising, blinking, the call, acknowledging with and without reasons, the lock by
// the user level, the separate window and persistence.
#include "tests/components/texts/lists/list_fixture.h"

#include "base/contract.h"
#include "platform/window/clock.h"

#include <QPushButton>
#include <QRadioButton>

namespace texts_lists {
namespace {

// Drives one operator message through the rig and checks what it sends, what it paints and which
// buttons it enables. A raise comes from an integer pulse or showAlarm, and it ends through a
// click or hideAlarm; either way the outcome is read back from the recorded output pins. The
// helpers look the widgets up afresh at each use instead of keeping pointers. Status() reads
// everything sent since the last ClearSent, so tests that start the rig clear first when they need
// exact lists.
constexpr std::int32_t kPulse = 1, kAcknowledged = 2, kReason = 3, kStatus = 4;
constexpr int kW = 300, kH = 150;

// "dd.mm.yyyy - hh:mm:ss", as the header shows the wall time.
QString StampOf(const QDateTime& t) {
    // In Qt's format MM is the month and mm the minutes, so the case of these letters matters.
    return t.toString(QStringLiteral("dd.MM.yyyy - hh:mm:ss"));
}

class Message : public ::testing::Test {
protected:
    void SetUp() override {
        message = rig.Create(u"JOV.MessageCtrl.1", true);
        ASSERT_NE(message, nullptr);
        message->Set(u"AllowSound", tv::VBool(false));
        // A fixed size, because the click and pixel positions below are worked out from kW and kH.
        message->Operator()->MoveWindow(0, 0, kW, kH);
        // Drops whatever creation and set-up sent, so that Status() starts empty in each test.
        message->ClearSent();
    }
    // Keeps the order and the repeats, so a test can tell a second raise from no raise at all.
    std::vector<std::int32_t> Status() const {
        std::vector<std::int32_t> out;
        for (const rig::Sent& s : message->SentOn(kStatus))
            out.push_back(s.AsInt());
        return out;
    }
    QPushButton* Acknowledge() { return WidgetOf<QPushButton>(*message); }
    // Buttons are found by object name, counted from 0. allWidgets() spans the whole application,
    // so the window comparison keeps out buttons of the same name elsewhere. Null means there is
    // no such button, which the tests use to check how many were made.
    QRadioButton* Reason(int i) {
        // Called for its shot alone: the face and its buttons must exist before the search.
        WidgetOf<QPushButton>(*message);
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("reason%1").arg(i) && w->window() == Acknowledge()->window())
                return qobject_cast<QRadioButton*>(w);
        return nullptr;
    }
    // Clicks the control at (150, 135), so the running state and the button's lock both count, as
    // they do for an operator.
    void ClickAcknowledge() { message->Click(kW / 2, kH - 15); }
    // A point of the panel below the text box and above the button.
    QRgb Panel() { return message->Shot().pixel(kW / 2, kH - 27); }

    rig::Rig rig;
    rig::Instance* message = nullptr;
};

TEST_F(Message, HasItsPinsAndDefaults) {
    const auto& pins = message->Pins();
    // Stops the test on a wrong count, since the lines below index the list. It counts from 0,
    // while the pin constants start at 1.
    ASSERT_EQ(pins.size(), 5u);
    EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(pins[1].shortName, QStringLiteral("Квитир."));
    EXPECT_EQ(pins[2].kind, jov::kind::kText);
    EXPECT_EQ(pins[3].type, jov::PinType::OUT_BOOL);
    EXPECT_EQ(message->Get(u"CautionTime")->ToInt32(), 1500);
    EXPECT_EQ(message->Get(u"String")->ToText(), QStringLiteral("-.-"));
    EXPECT_EQ(message->Get(u"ButtonCaption")->ToText(), QStringLiteral("Квитировать"));
    EXPECT_EQ(Acknowledge()->text(), QStringLiteral("Квитировать"));
}

TEST_F(Message, OnlyAnIntegerPulseWhileRunningRaises) {
    message->SendInt(kPulse, 1);
    EXPECT_TRUE(Status().empty()) << "stopped";
    rig.Run(true);
    EXPECT_EQ(Status(), (std::vector<std::int32_t>{0})) << "the start hides it";
    EXPECT_FALSE(message->Operator()->IsWindowVisible());
    message->Send(kPulse, 1.0f);
    message->SendInt(kPulse, 2);
    // The one entry is still the 0 sent by the start.
    EXPECT_EQ(Status().size(), 1u) << "a float 1.0 and a 2 do not raise";
    message->SendInt(kPulse, 1);
    EXPECT_EQ(Status().back(), 1);
    rig.Wait(250);
    EXPECT_TRUE(message->Operator()->IsWindowVisible());
    rig.Run(false);
    message->ClearSent();
    message->Call(u"showAlarm");
    EXPECT_EQ(Status(), (std::vector<std::int32_t>{1})) << "the method raises also while stopped";
}

TEST_F(Message, BlinksForTheAttentionTimeThenStaysInItsColour) {
    // Colour properties hold red in the low byte: 0x0000FF here is the 0xFFFF0000 expected from
    // the pixels below.
    message->Set(u"WindowColor", std::int32_t{0x0000FF});
    message->Operator()->SendMessage(jov::message::kBackColor, 0x00FF00);
    message->Call(u"showAlarm");
    std::vector<QRgb> seen;
    for (int tick = 0; tick < 8; ++tick) {
        rig.Wait(250);
        seen.push_back(Panel());
    }
    constexpr QRgb kPage = 0xFF00FF00, kRed = 0xFFFF0000;
    // Samples fall at 250, 500 and so on up to 2000 ms. With the default CautionTime of 1500 the
    // colours alternate through the sixth sample, and the last two, at 1750 and 2000, stay red.
    EXPECT_EQ(seen, (std::vector<QRgb>{kPage, kRed, kPage, kRed, kPage, kRed, kRed, kRed}));
}

TEST_F(Message, AcknowledgingSendsThePeriodOfTheRaise) {
    message->Set(u"String", QStringLiteral("Давление"));
    rig.Run(true);  // the button takes clicks while running
    message->ClearSent();
    const QDateTime first = tv::Clock::WallNow();
    message->Call(u"showAlarm");
    // Puts the two raises far enough apart for their stamps, which show whole seconds, to differ.
    rig.Wait(5 * 60 * 1000);
    const QDateTime second = tv::Clock::WallNow();
    // A raise on top of an unacknowledged one keeps the first start and moves the end of the
    // period. It also sends its own 1, hence {1, 1, 0} below.
    message->Call(u"showAlarm");
    rig.Wait(250);
    ClickAcknowledge();
    EXPECT_EQ(Status(), (std::vector<std::int32_t>{1, 1, 0}));
    EXPECT_EQ(TextOf(message->Last(kAcknowledged)),
              QStringLiteral("Давление (c ") + StampOf(first) + QStringLiteral(" по ") + StampOf(second) + u')');
    EXPECT_EQ(message->Last(kAcknowledged)->typed->kind, jov::kind::kText);
    EXPECT_EQ(message->Last(kReason), nullptr);

    message->Set(u"String", QString());
    message->Call(u"showAlarm");
    message->Call(u"hideAlarm");
    EXPECT_EQ(Status().back(), 0);
    // The count of 1 is the text from the click above.
    EXPECT_EQ(message->SentOn(kAcknowledged).size(), 1u) << "an empty message sends no text";
}

TEST_F(Message, ReasonsAreLockedUntilAUserLogsInAndOneIsChosen) {
    message->Set(u"Reason", QStringLiteral("Ложная тревога;;Проверка;"));
    ASSERT_NE(Reason(1), nullptr);
    // The four pieces are a reason, an empty one, a reason and an empty one. Only two buttons
    // result, numbered 0 and 1 without a gap.
    EXPECT_EQ(Reason(2), nullptr) << "the empty piece makes no button";
    rig.Run(true);
    message->ClearSent();
    message->Call(u"showAlarm");
    rig.Wait(250);
    EXPECT_FALSE(Acknowledge()->isEnabled());
    EXPECT_FALSE(Reason(0)->isEnabled());
    ClickAcknowledge();
    EXPECT_EQ(Status().back(), 1) << "a locked button acknowledges nothing";

    // A level above 0 unlocks the reasons, but the acknowledge button also waits for a choice.
    message->Operator()->SendMessage(jov::message::kUserLevel, 5);
    EXPECT_TRUE(Reason(1)->isEnabled());
    EXPECT_FALSE(Acknowledge()->isEnabled()) << "a reason must be chosen first";
    Reason(1)->click();
    EXPECT_TRUE(Acknowledge()->isEnabled());
    ClickAcknowledge();
    EXPECT_EQ(Status().back(), 0);
    EXPECT_EQ(TextOf(message->Last(kReason)), QStringLiteral("Проверка"));
    // The choice is dropped once sent, so it cannot carry over to the next raise.
    EXPECT_FALSE(Reason(1)->isChecked());

    message->Call(u"showAlarm");
    EXPECT_FALSE(Acknowledge()->isEnabled()) << "each raise asks for a reason again";
    Reason(0)->click();
    message->Operator()->SendMessage(jov::message::kUserLevel, 0);
    EXPECT_FALSE(Acknowledge()->isEnabled()) << "logging out locks it";
    EXPECT_FALSE(Reason(0)->isChecked());
    message->Call(u"hideAlarm");
    EXPECT_EQ(Status().back(), 0) << "the script's method acknowledges anyway";
    // The one entry is from the earlier click; logging out had already cleared the second choice.
    EXPECT_EQ(message->SentOn(kReason).size(), 1u) << "with no reason chosen none is sent";
}

TEST_F(Message, AtMostSixReasonsAndResizingUnchecksThem) {
    message->Set(u"Reason", QStringLiteral("1;2;3;4;5;6;7;8"));
    EXPECT_NE(Reason(5), nullptr);
    EXPECT_EQ(Reason(6), nullptr);
    // Without a user level the reasons are locked and the click below would check nothing.
    message->Operator()->SendMessage(jov::message::kUserLevel, 1);
    Reason(4)->click();
    message->Operator()->MoveWindow(0, 0, kW + 20, kH + 20);
    // Looked up again after the resize, so that the check reads the button now on the face.
    ASSERT_NE(Reason(4), nullptr);
    EXPECT_FALSE(Reason(4)->isChecked());
}

TEST_F(Message, TheSeparateWindowComesAndGoesWhileThePanelStays) {
    message->Set(u"separateWindow", tv::VBool(true));
    message->Call(u"showAlarm");
    rig.Wait(250);
    QWidget* popup = nullptr;
    // The popup is a window of its own, so it is sought among the top-level widgets and not under
    // the face.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("operatorMessage")) popup = w;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Сообщение оператору"));
    auto* button = popup->findChild<QPushButton*>(QStringLiteral("acknowledge"));
    ASSERT_NE(button, nullptr);
    // Pressed directly on the Qt button, not through the control, and it acknowledges although the
    // rig was never started.
    button->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Status().back(), 0);
    EXPECT_TRUE(message->Operator()->IsWindowVisible());
}

TEST_F(Message, SettingsSurviveTheExchange) {
    // 3000 differs from the default 1500, so an instance that loaded nothing would fail.
    message->Set(u"CautionTime", std::int32_t{3000});
    message->Set(u"String", QStringLiteral("Уровень"));
    message->Set(u"TextHeight", std::int32_t{20});
    message->Set(u"AllowSound", tv::VBool(false));
    message->Set(u"WindowColor", std::int32_t{0x00FFFF});
    rig::Instance* loaded = &rig.SaveAndOpen(*message);
    EXPECT_EQ(loaded->Get(u"CautionTime")->ToInt32(), 3000);
    EXPECT_EQ(loaded->Get(u"String")->ToText(), QStringLiteral("Уровень"));
    EXPECT_EQ(loaded->Get(u"TextHeight")->ToInt32(), 20);
    EXPECT_EQ(loaded->Get(u"AllowSound")->ToBool(), false);
    EXPECT_EQ(loaded->Get(u"WindowColor")->ToInt32(), 0x00FFFF);
}

TEST_F(Message, CallsWithoutASoundDeviceAndGoesOn) {
    message->Set(u"AllowSound", tv::VBool(true));
    message->Call(u"showAlarm");
    rig.Wait(3000);
    // After 3000 ms, twice the default CautionTime, the single 1 shows that neither the missing
    // device nor the end of the blinking changes the status.
    EXPECT_EQ(Status(), (std::vector<std::int32_t>{1}));
    message->Call(u"hideAlarm");
    EXPECT_EQ(Status().back(), 0);
}

}  // namespace
}  // namespace texts_lists
