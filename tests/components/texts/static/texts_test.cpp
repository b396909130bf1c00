// The label, the static text and the tooltip on the rig: what they show, what they pass on, their settings and what
// is saved of them.
#include "tests/components/texts/static/shots.h"
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "components/texts/common/text_face.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using rig::ButtonText;
using rig::OnNextDialog;
using texts_test::InkBox;
using texts_test::Near;

constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

class TextsTest : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) { return rig_.Make(QString::fromUtf8(progId), true); }
    static QString TextSent(const rig::Instance& i, std::int32_t pin) {
        const rig::Sent* sent = i.Last(pin);
        if (sent == nullptr || !sent->typed || sent->typed->Text() == nullptr) return QStringLiteral("<none>");
        EXPECT_EQ(sent->typed->kind, jov::kind::kText);
        return *sent->typed->Text();
    }
    static void Resize(rig::Instance& i, int w, int h) { i.Operator()->MoveWindow(0, 0, w, h, true); }

    rig::Rig rig_;
};

TEST(TextFace, AlignmentIsLeftOnlyForTheExactName) {
    using jov::texts::AlignmentFromText;
    using jov::texts::HAlign;
    const std::pair<const char*, HAlign> cases[] = {
        {"Align left", HAlign::Left},  {"align left", HAlign::Right}, {"Middle", HAlign::Centre},
        {"Right edge", HAlign::Right}, {"right", HAlign::Right},      {"", HAlign::Right},
    };
    for (const auto& [text, align] : cases)
        EXPECT_EQ(AlignmentFromText(QString::fromUtf8(text)), align) << text;
}

TEST_F(TextsTest, FreshLabelAndStaticTextShowTheirTextsLeftInBlack) {
    for (const char* progId : {"JOV.LabelText.1", "JOV.StdLabelText.1"}) {
        rig::Instance& text = Make(progId);
        EXPECT_EQ(text.Get(u"TextSize")->ToInt32(), 12) << progId;
        EXPECT_EQ(text.Get(u"TextStyle")->ToText(), QStringLiteral("FontStyleItalic"));
        EXPECT_EQ(text.Get(u"Alignment")->ToText(), QStringLiteral("Align left"));
        EXPECT_FALSE(text.Get(u"Frame")->ToBool().value());
        const QImage shot = text.Shot();
        // Transparent: the page's white, with black ink in the left part only.
        EXPECT_EQ(shot.pixel(1, 1), kWhite) << progId;
        const QRect ink = InkBox(shot, kBlack);
        ASSERT_FALSE(ink.isEmpty()) << progId;
        EXPECT_LE(ink.left(), 6);
        EXPECT_LT(ink.left(), shot.width() - 1 - ink.right());
    }
    EXPECT_EQ(Make("JOV.LabelText.1").Get(u"String")->ToText(), QStringLiteral("Текст метки"));
    rig::Instance& comment = Make("JOV.StdLabelText.1");
    EXPECT_EQ(comment.Get(u"String")->ToText(), QStringLiteral("Комментарий"));
    EXPECT_EQ(comment.Get(u"BackColor")->ToInt32(), 0x808080);
}

TEST_F(TextsTest, LabelDrawsItsAppearanceSettings) {
    rig::Instance& label = Make("JOV.LabelText.1");
    Resize(label, 200, 40);
    label.Set(u"Transparent", tv::VBool(false));
    label.Set(u"BackgroundColor", std::int32_t{0xFF0000});  // blue
    label.Set(u"TextColor", std::int32_t{0x0000FF});        // red
    label.Set(u"Alignment", QStringLiteral("Right edge"));
    QImage shot = label.Shot();
    EXPECT_TRUE(Near(shot.pixel(1, 1), 0xFF0000FF));
    const QRect right = InkBox(shot, 0xFFFF0000);
    ASSERT_FALSE(right.isEmpty());
    EXPECT_GE(right.right(), 190);
    EXPECT_GT(right.left(), 199 - right.right());

    label.Set(u"Alignment", QStringLiteral("Middle"));
    label.Set(u"Frame", tv::VBool(true));
    shot = label.Shot();
    const QRect centred = InkBox(shot, 0xFFFF0000);
    EXPECT_NEAR(centred.center().x(), 100, 6);
    // The etched frame: a dark outline two pixels in, light lines at the right edge.
    EXPECT_TRUE(qRed(shot.pixel(2, 20)) < 80 && qBlue(shot.pixel(2, 20)) < 140);
    EXPECT_GT(qRed(shot.pixel(199, 20)), 180);

    // A size of 0 leaves only the panel.
    label.Set(u"TextSize", std::int16_t{0});
    EXPECT_TRUE(InkBox(label.Shot(), 0xFFFF0000).isEmpty());
}

TEST_F(TextsTest, LabelPassesTextOnOnlyFromItsOperatorInstance) {
    rig::Instance& label = Make("JOV.LabelText.1");
    ASSERT_EQ(label.Pins().size(), 3u);
    EXPECT_EQ(label.Pins()[0].type, jov::PinType::IN_STRING);
    EXPECT_EQ(label.Pins()[1].type, jov::PinType::OUT_STRING);
    EXPECT_EQ(label.Pins()[1].kind, jov::kind::kText);

    // Markup arrives as plain text and leaves as it came.
    label.SendText(1, QStringLiteral("<b>Авария</b> & сброс"));
    EXPECT_EQ(TextSent(label, 2), QStringLiteral("<b>Авария</b> & сброс"));
    EXPECT_EQ(label.Get(u"String")->ToText(), QStringLiteral("<b>Авария</b> & сброс"));
    EXPECT_TRUE(label.Last(2)->fromOperator);

    // Values that are no text change nothing.
    label.ClearSent();
    label.Send(1, 5.0f);
    tv::TypedValue number;
    number.kind = jov::kind::kFloat;
    label.SendTyped(1, &number);
    label.SendTyped(1, nullptr);
    EXPECT_EQ(label.Last(2), nullptr);

    // A put sends from whichever instance takes it, and so does SendText.
    rig::Instance* scheme = rig_.Create(u"JOV.LabelText.1");
    ASSERT_NE(scheme, nullptr);
    scheme->SendText(1, QStringLiteral("не дойдёт"));
    EXPECT_EQ(scheme->Last(2), nullptr);
    scheme->Set(u"String", QStringLiteral("Насос 1"));
    EXPECT_EQ(TextSent(*scheme, 2), QStringLiteral("Насос 1"));
    scheme->ClearSent();
    scheme->Call(u"SendText");
    EXPECT_EQ(TextSent(*scheme, 2), QStringLiteral("Насос 1"));
}

TEST_F(TextsTest, LabelAndStaticTextSettingsComeBackAndOlderDataKeepsTheRestNew) {
    rig::Instance& label = Make("JOV.LabelText.1");
    label.Set(u"String", QStringLiteral("Давление"));
    label.Set(u"TextSize", std::int16_t{-3});
    label.Set(u"Frame", tv::VBool(true));
    label.Set(u"Alignment", QStringLiteral("Middle"));
    label.Set(u"TextColor", std::int32_t{0x123456});
    rig::Instance& loaded = rig_.SaveAndOpen(label);
    EXPECT_EQ(loaded.Get(u"String")->ToText(), QStringLiteral("Давление"));
    EXPECT_EQ(loaded.Get(u"TextSize")->ToInt32(), -3);
    EXPECT_TRUE(loaded.Get(u"Frame")->ToBool().value());
    EXPECT_EQ(loaded.Get(u"Alignment")->ToText(), QStringLiteral("Middle"));
    EXPECT_EQ(loaded.Get(u"TextColor")->ToInt32(), 0x123456);

    // Data of the first version: the text, colours and transparency; the rest as a new control starts.
    tv::PropertyStream full;
    Make("JOV.LabelText.1").Target().Save(full);
    full.entries[0].value = tv::Variant(std::uint32_t{0x10000});
    const auto own = std::find_if(full.entries.begin(), full.entries.end(),
                                  [](const auto& e) { return e.name == QStringLiteral("Строка пометки"); });
    ASSERT_NE(own, full.entries.end());
    own->value = tv::Variant(QStringLiteral("Старый"));
    full.entries.erase(own + 4, full.entries.end());
    rig::Instance& reopened = rig_.MakeFromExchange(u"JOV.LabelText.1", full, true);
    EXPECT_EQ(reopened.Get(u"String")->ToText(), QStringLiteral("Старый"));
    EXPECT_EQ(reopened.Get(u"TextSize")->ToInt32(), 0);
    EXPECT_TRUE(reopened.Get(u"Frame")->ToBool().value());
    EXPECT_EQ(reopened.Get(u"Alignment")->ToText(), QString());

    rig::Instance& comment = Make("JOV.StdLabelText.1");
    comment.Set(u"String", QStringLiteral("Цех 2"));
    comment.Set(u"TextColor", std::int32_t{0x00FF00});
    comment.Set(u"Frame", tv::VBool(true));
    rig::Instance& back = rig_.SaveAndOpen(comment);
    EXPECT_EQ(back.Get(u"String")->ToText(), QStringLiteral("Цех 2"));
    EXPECT_EQ(back.Get(u"TextColor")->ToInt32(), 0x00FF00);
    EXPECT_TRUE(back.Get(u"Frame")->ToBool().value());
}

void Key(QWidget& widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(TextsTest, StaticTextSheetTakesTheTextOnOkOrApplyOnly) {
    rig::Instance& comment = Make("JOV.StdLabelText.1");
    const auto edit = [&](std::function<void(QDialog&, QPlainTextEdit&)> act) {
        OnNextDialog([act](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Текст - настройка параметров"));
            auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("text"));
            ASSERT_NE(text, nullptr);
            act(d, *text);
        });
        comment.Operator()->SendMessage(jov::message::kOpenSettings);
    };
    // Enter makes a second line; OK takes it.
    edit([](QDialog& d, QPlainTextEdit& text) {
        EXPECT_EQ(text.toPlainText(), QStringLiteral("Комментарий"));
        text.selectAll();
        text.insertPlainText(QStringLiteral("Линия"));
        Key(text, Qt::Key_Return, QStringLiteral("\r"));
        text.insertPlainText(QStringLiteral("<i>2</i>"));
        ButtonText(d, QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(comment.Get(u"String")->ToText(), QStringLiteral("Линия\n<i>2</i>"));
    // Esc drops what was typed.
    edit([](QDialog& d, QPlainTextEdit& text) {
        text.setPlainText(QStringLiteral("забыто"));
        Key(d, Qt::Key_Escape);
    });
    EXPECT_EQ(comment.Get(u"String")->ToText(), QStringLiteral("Линия\n<i>2</i>"));
    // Apply keeps what it took even when the sheet is cancelled afterwards.
    edit([](QDialog& d, QPlainTextEdit& text) {
        text.setPlainText(QStringLiteral("принято"));
        ButtonText(d, QStringLiteral("Применить"))->click();
        text.setPlainText(QStringLiteral("отменено"));
        ButtonText(d, QStringLiteral("Отмена"))->click();
    });
    EXPECT_EQ(comment.Get(u"String")->ToText(), QStringLiteral("принято"));
}

TEST_F(TextsTest, TooltipPopsUpAfterItsDelayInItsColoursWithTheLatestText) {
    rig::Instance& tip = Make("JOV.JovTooltipTextCtrl.1");
    tip.Set(u"IsVisibleAtRunTime", tv::VBool(true));
    rig_.Run(true);
    // The pointer rests for the delay, then the pop-up shows for ten times as long. What shows is what the platform
    // gets when it asks (Qt fades a hidden pop-up out in its own time).
    const auto showing = [&] { return tip.Operator()->ToolTip(); };
    const auto rest = [&](std::int64_t ms) {
        tip.Move(20, 20);
        rig_.Wait(ms);
        return showing();
    };
    // No pop-up until a message is put while it is on.
    ASSERT_TRUE(tip.Get(u"OnOff")->ToBool().value());
    EXPECT_EQ(rest(600), QString());
    tip.Set(u"TimeDelay", std::int32_t{300});
    tip.Set(u"TextColor", std::int32_t{0x00FF00});        // green text
    tip.Set(u"BackGroundColor", std::int32_t{0x800000});  // navy background
    tip.Set(u"MessageText", QStringLiteral("Давление <выше> нормы & растёт"));
    EXPECT_EQ(rest(299), QString());
    rig_.Wait(1);
    ASSERT_TRUE(QToolTip::isVisible());
    const QString popup = QToolTip::text();
    EXPECT_EQ(showing(), popup);
    EXPECT_TRUE(popup.contains(QStringLiteral("color:#00ff00")));
    EXPECT_TRUE(popup.contains(QStringLiteral("background-color:#000080")));
    EXPECT_FALSE(popup.contains(QStringLiteral("#ff0000")));
    // Shown as plain text: the markup characters come escaped.
    EXPECT_TRUE(popup.contains(QStringLiteral("Давление &lt;выше&gt; нормы &amp; растёт")));
    rig_.Wait(2999);
    EXPECT_EQ(showing(), popup);
    rig_.Wait(1);
    EXPECT_EQ(showing(), QString());

    // A text on the input replaces the message in the panel and in the pop-up, and goes on.
    tip.SendText(1, QStringLiteral("Клапан закрыт"));
    EXPECT_EQ(TextSent(tip, 2), QStringLiteral("Клапан закрыт"));
    EXPECT_EQ(tip.Get(u"MessageText")->ToText(), QStringLiteral("Клапан закрыт"));
    tip.Leave();
    EXPECT_TRUE(rest(300).contains(QStringLiteral("Клапан закрыт")));
    // Leaving takes it away.
    tip.Leave();
    EXPECT_EQ(showing(), QString());
    tip.ClearSent();
    tip.SendInt(1, 7);
    EXPECT_EQ(tip.Last(2), nullptr);

    // Switched off, the next message removes the pop-up; the panel takes the page's colour and black text.
    tip.Set(u"OnOff", tv::VBool(false));
    tip.Set(u"MessageText", QStringLiteral("Тихо"));
    EXPECT_EQ(rest(600), QString());
    rig_.Run(false);
    const QImage shot = tip.Shot();
    EXPECT_TRUE(Near(shot.pixel(1, 1), kWhite));
    EXPECT_FALSE(InkBox(shot, kBlack).isEmpty());
    EXPECT_TRUE(InkBox(shot, 0xFF00FF00, 60).isEmpty());
}

TEST_F(TextsTest, TooltipPanelShowsTheMessageOnlyWhileStopped) {
    rig::Instance& tip = Make("JOV.JovTooltipTextCtrl.1");
    tip.Set(u"TextColor", std::int32_t{0x0000FF});
    tip.Set(u"BackGroundColor", std::int32_t{0xFFFF00});  // cyan
    QImage shot = tip.Shot();
    EXPECT_TRUE(Near(shot.pixel(1, 1), 0xFF00FFFF));
    EXPECT_FALSE(InkBox(shot, 0xFFFF0000).isEmpty());
    tip.Set(u"IsVisibleAtRunTime", tv::VBool(true));
    rig_.Run(true);
    shot = tip.Shot();
    EXPECT_TRUE(Near(shot.pixel(1, 1), kWhite));  // the page's colour
    EXPECT_TRUE(InkBox(shot, 0xFFFF0000).isEmpty());

    // The two colours are saved under each other's names; a new window starts black on white whatever was loaded.
    tv::PropertyStream stream;
    tip.Target().Save(stream);
    const auto named = [&](const QString& name) {
        for (const auto& e : stream.entries)
            if (e.name == name) return e.value.ToInt32().value_or(-1);
        return -1;
    };
    EXPECT_EQ(named(QStringLiteral("Цвет фона")), 0x0000FF);
    EXPECT_EQ(named(QStringLiteral("Цвет текста")), 0xFFFF00);
}

}  // namespace
