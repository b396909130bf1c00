// The latching, push and picture buttons on the rig: what a click, a drag out, a lost focus, a script and a peer's
// "setStatus" send, their names and persistence, and a few pixels of their faces.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/automation/registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kOutput = 1;

std::vector<std::int32_t> Sent(const rig::Instance& button) {
    std::vector<std::int32_t> values;
    for (const rig::Sent& s : button.SentOn(kOutput))
        values.push_back(s.AsInt());
    return values;
}

using Values = std::vector<std::int32_t>;

class Buttons : public ::testing::Test {
protected:
    rig::Instance& Make(const char* progId) {
        rig::Instance* instance = rig.Create(QString::fromUtf8(progId), true);
        EXPECT_NE(instance, nullptr) << progId;
        return *instance;
    }
    // What the button sends when its peer asks for the last value again; -1 for nothing.
    std::int32_t Resent(rig::Instance& button) {
        button.ClearSent();
        button.RequestResend(kOutput);
        rig.Wait(10);
        return button.Last(kOutput) != nullptr ? button.Last(kOutput)->AsInt() : -1;
    }
    rig::Rig rig;
};

TEST_F(Buttons, PinsSizesAndRunGroups) {
    const struct {
        const char* progId;
        const char* pin;
        const char* description;
        int width, height, group;
    } table[] = {
        {"JOV.Push.1", "Вкл\\Выкл", "На выходе управляющий сигнал", 100, 30, 1},
        {"JOV.StdPush.1", "Импульс", "На выходе управляющий сигнал", 100, 30, 1},
        {"JOV.IconicPush.1", "Импульс", "На выходе управляющий импульс", 80, 80, 1},
        {"JOV.SwitchUpDown.1", "Данные", "Выходное значение тумблера", 70, 70, 3},
    };
    for (const auto& row : table) {
        rig::Instance& button = Make(row.progId);
        const auto& pins = button.Pins();
        ASSERT_EQ(pins.size(), 2u) << row.progId;
        EXPECT_EQ(pins[0].type, jov::PinType::OUT_BOOL);
        EXPECT_EQ(pins[0].side, jov::PinSide::Right);
        EXPECT_EQ(pins[0].shortName, QString::fromUtf8(row.pin));
        EXPECT_EQ(pins[0].description, QString::fromUtf8(row.description));
        EXPECT_EQ(pins[1].type, jov::PinType::IN_MANAGE);  // the property manager's
        EXPECT_EQ(button.Operator()->WindowRect(), tv::Rect::FromSize(0, 0, row.width, row.height)) << row.progId;
        EXPECT_EQ(button.Get(u"QueOnRun"), tv::Variant(std::int32_t{row.group})) << row.progId;
    }
}

TEST_F(Buttons, LatchingButtonIsKnownByBothItsNames) {
    const auto factory = tv::classes::ClassIdFromProgId(u"JOV.Push.1");
    ASSERT_TRUE(factory.has_value());
    EXPECT_EQ(factory->toString(QUuid::WithBraces).toUpper(), u"{DAFACB6C-C9D6-48AA-90B6-B93706864266}");
    EXPECT_EQ(tv::classes::ClassIdFromProgId(u"JOV.JovPush.1"), factory);
    EXPECT_EQ(tv::classes::ProgIdFromClassId(*factory), u"JOV.Push.1");
    rig::Instance* byOtherName = rig.Create(u"JOV.JovPush.1");
    ASSERT_NE(byOtherName, nullptr);
    EXPECT_EQ(byOtherName->Scheme().ProgId(), u"JOV.Push.1");

    const auto registration = tv::classes::Find(*factory);
    ASSERT_TRUE(registration.has_value());
    auto getCompInfo = reinterpret_cast<tv::exports::GetCompInfoFn>(
        tv::Library::Open(registration->library)->Symbol(tv::exports::kGetCompInfo));
    QString progId, name;
    getCompInfo(&progId, &name, nullptr, nullptr);
    EXPECT_EQ(progId, u"JOV.JovPush.1");
    EXPECT_EQ(name, u"Кнопка с фиксацией");
}

TEST_F(Buttons, LatchingClickTogglesAndSendsOnlyWhileRunning) {
    rig::Instance& button = Make("JOV.Push.1");
    // Stopped: a script's press changes the state and the recorded value, and sends nothing.
    button.Call(u"Press", {std::int32_t{1}});
    EXPECT_EQ(*button.Get(u"status"), tv::Variant(tv::VBool::FromRaw(1)));  // the state as it is kept
    EXPECT_TRUE(Sent(button).empty());
    button.Call(u"Press", {std::int32_t{0}});

    rig.Run(true);
    button.Click(50, 15);
    button.Click(50, 15);
    EXPECT_EQ(Sent(button), (Values{1, 0}));
    const auto messages = button.EventsOf(jov::event::kMessageFromComponent);
    ASSERT_EQ(messages.size(), 2u);
    const QString caption = button.Get(u"Caption")->ToText().value_or(QString());
    EXPECT_EQ(messages.front()->args[0].ToText(), caption + QStringLiteral("\tmethod\tPress\tlong\t1"));
    button.Click(50, 15);

    // Disabled: a click changes nothing.
    button.Set(u"Enable", tv::VBool(false));
    button.Click(50, 15);
    EXPECT_EQ(Sent(button).size(), 3u);
    EXPECT_EQ(*button.Get(u"status"), tv::Variant(tv::VBool::FromRaw(1)));  // the state as it is kept
}

TEST_F(Buttons, LatchingButtonDraggedOutOrLosingFocus) {
    rig::Instance& button = Make("JOV.Push.1");
    rig.Run(true);
    button.Press(50, 15);
    button.Leave();
    button.Release(150, 15);
    EXPECT_TRUE(Sent(button).empty());

    button.Click(50, 15);
    ASSERT_EQ(Sent(button), (Values{1}));
    // Losing the focus switches it off quietly; a resend request then gets 0.
    button.Focus(false);
    EXPECT_EQ(Sent(button), (Values{1}));
    EXPECT_EQ(*button.Get(u"status"), tv::Variant(tv::VBool(false)));
    EXPECT_EQ(Resent(button), 0);
}

TEST_F(Buttons, LatchingSetStatusFromPeerOnlyWhileRunning) {
    rig::Instance& button = Make("JOV.Push.1");
    button.SendInt(kOutput, 1, jov::kind::kInteger, QStringLiteral("setStatus"));
    EXPECT_EQ(*button.Get(u"status"), tv::Variant(tv::VBool(false)));
    rig.Run(true);
    button.SendInt(kOutput, 5, jov::kind::kInteger, QStringLiteral("setStatus"));
    EXPECT_EQ(*button.Get(u"status"), tv::Variant(tv::VBool::FromRaw(1)));  // the state as it is kept
    EXPECT_EQ(Sent(button), (Values{1}));
}

TEST_F(Buttons, LatchingSettingsSurviveSaving) {
    rig::Instance& saved = Make("JOV.Push.1");
    saved.Set(u"OnCaption", QStringLiteral("Пуск"));
    saved.Set(u"OffCaption", QStringLiteral("Стоп"));
    saved.Set(u"TextSize", std::int16_t{9});
    saved.Set(u"TextStyle", QStringLiteral("FontStyleBold"));
    saved.Set(u"Enable", tv::VBool(false));
    EXPECT_EQ(Make("JOV.Push.1").Get(u"TextSize"), tv::Variant(std::int16_t{12}));
    rig::Instance& loaded = rig.SaveAndOpen(saved);
    EXPECT_EQ(loaded.Target().GetIdOfName(u"OnCaption"), loaded.Target().GetIdOfName(u"Текст во включенном состоянии"));
    tv::Variant v;
    const auto id = [&](QStringView n) { return *loaded.Target().GetIdOfName(n); };
    ASSERT_EQ(loaded.Target().GetProperty(id(u"OnCaption"), v), tv::HResult::Ok);
    EXPECT_EQ(v.ToText().value_or(QString()), u"Пуск");
    loaded.Target().GetProperty(id(u"OffCaption"), v);
    EXPECT_EQ(v.ToText().value_or(QString()), u"Стоп");
    loaded.Target().GetProperty(id(u"TextSize"), v);
    EXPECT_EQ(v, tv::Variant(std::int16_t{9}));
    loaded.Target().GetProperty(id(u"TextStyle"), v);
    EXPECT_EQ(v.ToText().value_or(QString()), u"FontStyleBold");
    loaded.Target().GetProperty(id(u"Enable"), v);
    EXPECT_EQ(v, tv::Variant(tv::VBool(false)));
}

TEST_F(Buttons, LatchingFaceShowsTheStateColour) {
    rig::Instance& button = Make("JOV.Push.1");
    rig.Run(true);
    const QImage off = button.Shot(2.0);
    ASSERT_EQ(off.size(), QSize(200, 60));
    // Near the bottom of the face the gradient has reached the 30 % lighter red.
    const QRgb bottomOff = off.pixel(20, 50);
    EXPECT_GT(qRed(bottomOff), 200);
    EXPECT_LT(qGreen(bottomOff), 140);
    button.Click(50, 15);
    const QRgb bottomOn = button.Shot(2.0).pixel(20, 50);
    EXPECT_GT(qGreen(bottomOn), 200);
    EXPECT_LT(qRed(bottomOn), 140);
}

TEST_F(Buttons, LatchingFadeRunsItsStepsAndStops) {
    rig::Instance& button = Make("JOV.Push.1");
    button.Set(u"AnimationEnable", tv::VBool(true));
    rig.Run(true);
    button.Move(50, 15);
    // 20 ms into the fade the face is 30 % lighter; once it is over (31 steps), the plain red.
    rig.Wait(20);
    const QRgb early = button.Shot().pixel(20, 25);
    rig.Wait(700);
    const QRgb late = button.Shot().pixel(20, 25);
    EXPECT_GT(qGreen(early), qGreen(late) + 30);
    rig.Wait(1000);
    EXPECT_EQ(button.Shot().pixel(20, 25), late);
}

TEST_F(Buttons, PushButtonPulses) {
    rig::Instance& button = Make("JOV.StdPush.1");
    rig.Run(true);
    button.Click(50, 15);
    EXPECT_EQ(Sent(button), (Values{1, 0}));

    // Dragged out before the release: nothing.
    button.Press(50, 15);
    button.Leave();
    button.Release(150, 15);
    EXPECT_EQ(Sent(button).size(), 2u);

    // The focus lost while it is held sends 0 alone.
    button.ClearSent();
    button.Press(50, 15);
    button.Focus(false);
    EXPECT_EQ(Sent(button), (Values{0}));

    // A script's press sends even while disabled; the state stays as it was.
    button.ClearSent();
    button.Set(u"Enable", tv::VBool(false));
    button.Call(u"press");
    EXPECT_EQ(Sent(button), (Values{1, 0}));
    button.Click(50, 15);
    EXPECT_EQ(Sent(button).size(), 2u);
}

TEST_F(Buttons, PushButtonSetStatusOnlyRecords) {
    rig::Instance& button = Make("JOV.StdPush.1");
    button.SendInt(kOutput, 5, jov::kind::kInteger, QStringLiteral("setStatus"));
    EXPECT_TRUE(Sent(button).empty());
    EXPECT_EQ(*button.Get(u"Статус"), tv::Variant(tv::VBool::FromRaw(1)));
    EXPECT_EQ(Resent(button), 1);
}

TEST_F(Buttons, PushButtonSettingsSurviveSaving) {
    rig::Instance& saved = Make("JOV.StdPush.1");
    saved.Set(u"OnCaption", QStringLiteral("Сброс"));
    saved.Set(u"TextSize", std::int16_t{10});
    rig::Instance& loaded = rig.SaveAndOpen(saved);
    tv::Variant v;
    loaded.Target().GetProperty(*loaded.Target().GetIdOfName(u"OnCaption"), v);
    EXPECT_EQ(v.ToText().value_or(QString()), u"Сброс");
    loaded.Target().GetProperty(*loaded.Target().GetIdOfName(u"TextSize"), v);
    EXPECT_EQ(v, tv::Variant(std::int16_t{10}));
}

TEST_F(Buttons, PictureButtonPulsesAndNamesItsImages) {
    rig::Instance& button = Make("JOV.IconicPush.1");
    button.Call(u"Press");
    EXPECT_EQ(Sent(button), (Values{1, 0, 0}));
    button.ClearSent();
    rig.Run(true);
    button.Click(40, 40);
    EXPECT_EQ(Sent(button), (Values{1, 0}));

    for (const char* name : {"Clear", "clear", "Unknown"}) {
        button.Set(u"Image", QString::fromUtf8(name));
        EXPECT_EQ(button.Get(u"Image")->ToText().value_or(QString()), u"Clear") << name;
    }
    button.Set(u"Image", QStringLiteral("Timer"));
    EXPECT_EQ(button.Get(u"Image")->ToText().value_or(QString()), u"Timer");

    // The default source text is not the one that selects the built-in images; setting it keeps the source.
    button.Set(u"ImageSource", QStringLiteral("Load from file"));
    button.Set(u"ImageSource", QStringLiteral("Download from the list"));
    EXPECT_EQ(button.Get(u"ImageSource")->ToText().value_or(QString()), u"Download from the list");
    const QImage fromFile = button.Shot();
    EXPECT_EQ(fromFile.pixel(40, 40), 0xFF46AAFFu);  // no file: the panel alone
}

TEST_F(Buttons, PictureButtonShowsAFile) {
    QTemporaryDir folder;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(red.save(path));
    rig::Instance& button = Make("JOV.IconicPush.1");
    button.Set(u"FileName", path);
    EXPECT_EQ(button.Shot().pixel(40, 40), 0xFF46AAFFu);  // still the built-in source, with no image chosen
    button.Set(u"ImageSource", QStringLiteral("Load from file"));
    EXPECT_EQ(button.Shot().pixel(40, 40), 0xFFFF0000u);
    EXPECT_EQ(button.Shot().pixel(1, 1), 0xFFFF0000u);  // stretched over the whole button
    button.Set(u"FileName", folder.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(button.Shot().pixel(40, 40), 0xFF46AAFFu);

    // The built-in image and the file are two members under two names: neither put reaches the other.
    EXPECT_EQ(button.Scheme().GetIdOfName(u"Image"), std::optional<std::int32_t>(1));
    EXPECT_EQ(button.Scheme().GetIdOfName(u"FileName"), std::optional<std::int32_t>(4));
    button.Set(u"Image", QStringLiteral("Timer"));
    button.Set(u"FileName", path);
    EXPECT_EQ(button.Get(u"Image")->ToText().value_or(QString()), u"Timer");
    EXPECT_EQ(button.Get(u"FileName")->ToText().value_or(QString()), path);
}

TEST_F(Buttons, PictureButtonShrinksWhileHeld) {
    rig::Instance& button = Make("JOV.IconicPush.1");
    button.Set(u"Image", QStringLiteral("Stop"));
    rig.Run(true);
    const QImage released = button.Shot();
    button.Press(40, 40);
    const QImage held = button.Shot();
    // The tile's corner region moves inwards by the inset.
    EXPECT_NE(released, held);
    EXPECT_EQ(*button.Get(u"Статус"), tv::Variant(tv::VBool(true)));
    button.Leave();
    EXPECT_EQ(button.Shot(), released);
    EXPECT_TRUE(Sent(button).empty());
}

TEST_F(Buttons, TinyAndHugeFacesDrawAtOnce) {
    for (const char* progId : {"JOV.Push.1", "JOV.StdPush.1", "JOV.IconicPush.1"}) {
        rig::Instance& button = Make(progId);
        button.Set(u"Image", QStringLiteral("Clock"));
        button.Set(u"TextSize", std::int16_t{400});
        for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {6, 4}, {600, 300}}) {
            button.Operator()->MoveWindow(0, 0, w, h);
            const QImage shot = button.Shot(2.0);
            EXPECT_EQ(shot.size(), QSize(2 * w, 2 * h)) << progId;
        }
        // Even a 400-point caption fits the face: nothing of it spills over the frame on the left.
        const QImage large = button.Shot();
        if (button.Get(u"TextSize").has_value()) {
            EXPECT_EQ(large.pixel(1, 150), large.pixel(0, 0)) << progId;
        }
    }
}

}  // namespace
