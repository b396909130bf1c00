// The widget of a control: it follows the window, paints the control's drawing at a pixel ratio, and hands Qt's input
// over as the control's own structs.
#include "platform/surface/control_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Builds the application on the first call and hands back that same object on each later one.
QApplication& App() {
    // QApplication keeps a reference to argc and needs argc and argv to stay valid as long as it
    // lives, so all three are static rather than locals that end with the call.
    static int argc = 1;
    static char name[] = "talvane-surface-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's plugins are gone by the time statics are torn down.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Answers true to each mouse and key event and keeps what it was given, so that a test can read
// afterwards what the widget passed on.
class Lamp final : public tv::Control {
public:
    bool HasAppearance() const override { return true; }
    bool TakesFocus() const override { return true; }
    // Paints from (0, 0) by size alone and ignores where the bounds start. The one blue logical
    // pixel in the corner is what lets a test measure the pixel ratio.
    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        drawnBounds = bounds;
        p.fillRect(QRect(0, 0, bounds.Width(), bounds.Height()), Qt::red);
        p.fillRect(QRect(0, 0, 1, 1), Qt::blue);
    }
    bool OnMouse(const tv::MouseInput& in) override {
        mice.push_back(in);
        return true;
    }
    bool OnKey(const tv::KeyInput& in) override {
        keys.push_back(in);
        return true;
    }
    void OnFocus(bool gained) override { focus.push_back(gained); }
    Qt::CursorShape Cursor() const override { return cursor; }
    std::vector<bool> focus;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    tv::Rect drawnBounds;
    std::vector<tv::MouseInput> mice;
    std::vector<tv::KeyInput> keys;
};

// Counts only changes to the list of children; a change of another kind leaves the count as it
// was.
class ParentWatch final : public tv::WindowObserver {
public:
    void OnWindowChanged(tv::Window&, Change change) override {
        if (change == Change::Children) ++children;
    }
    int children = 0;
};

// Members are destroyed in reverse order: the lamp goes before its parent view, and the view
// before the watch that observes it. Keep that order when adding members.
class Surface : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 800, 600), true);
        // Set after the view exists and before the lamp does, so the lamp's creation is the first
        // change counted.
        view.SetObserver(&watch);
        ASSERT_TRUE(lamp.CreateControl(&view, nullptr, 1, tv::Rect::FromSize(10, 20, 30, 16), true));
    }
    // Members are initialised in the order they are declared, so this must stay above page: a
    // QWidget made without an application aborts the program.
    QApplication& app = App();  // before any widget
    ParentWatch watch;
    tv::Window view;
    QWidget page;
    Lamp lamp;
};

TEST_F(Surface, FollowsTheWindow) {
    EXPECT_EQ(watch.children, 1);
    EXPECT_EQ(view.Children().size(), 1u);
    tv::ControlWidget widget(lamp, &page);
    EXPECT_EQ(widget.geometry(), QRect(10, 20, 30, 16));
    // The page is never shown, so isVisible() would be false in any case; isVisibleTo() asks
    // whether the widget would show if the page did.
    EXPECT_TRUE(widget.isVisibleTo(&page));
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus);

    lamp.MoveWindow(5, 6, 70, 40);
    EXPECT_EQ(widget.geometry(), QRect(5, 6, 70, 40));
    lamp.ShowWindow(false);
    EXPECT_FALSE(widget.isVisibleTo(&page));
    lamp.EnableWindow(false);
    EXPECT_FALSE(widget.isEnabled());

    // The widget is a local and outlives the window. It must let go of the control, so Bound()
    // turns null. The count of 2 is one for the creation and one for the destruction; moving,
    // hiding and disabling added nothing.
    lamp.DestroyWindow();
    EXPECT_EQ(widget.Bound(), nullptr);
    EXPECT_EQ(watch.children, 2);
    EXPECT_TRUE(view.Children().empty());
}

TEST_F(Surface, RendersAtThePixelRatio) {
    tv::ControlWidget widget(lamp);
    const QImage one = widget.Render(1.0);
    EXPECT_EQ(one.size(), QSize(30, 16));
    // The control is told its logical size with the origin at zero, although its window lies at
    // (10, 20) in the parent.
    EXPECT_EQ(lamp.drawnBounds, tv::Rect::FromSize(0, 0, 30, 16));
    const QImage two = widget.Render(2.0);
    ASSERT_EQ(two.size(), QSize(60, 32));
    // At ratio 2 the blue logical pixel fills device pixels (0, 0) to (1, 1). So (1, 1) is the
    // last blue one on the diagonal and (2, 2) the first red one.
    EXPECT_EQ(two.pixel(1, 1), 0xFF0000FFu) << "one logical pixel covers two device pixels";
    EXPECT_EQ(two.pixel(2, 2), 0xFFFF0000u);
}

// A hosted control is seen inside its host: in the host's picture where its window lies, and as a widget of its own
// that gets the mouse there; one created later joins, one destroyed leaves.
TEST_F(Surface, ShowsTheControlsAControlHosts) {
    // Made before the dot exists, so the widget has to pick up a child that is created later.
    tv::ControlWidget widget(lamp);
    class Dot final : public tv::Control {
    public:
        bool HasAppearance() const override { return true; }
        void OnDraw(QPainter& p, const tv::Rect& b) override {
            p.fillRect(QRect(0, 0, b.Width(), b.Height()), Qt::green);
        }
    };
    Dot dot;
    ASSERT_TRUE(dot.CreateControl(&lamp, nullptr, 1001, tv::Rect::FromSize(20, 4, 6, 6), true));
    // The dot covers logical x 20 to 25 and y 4 to 9. Logical (22, 6) lies inside it and is device
    // pixel (44, 12) here; (5, 6) lies outside and stays the lamp's red.
    QImage shot = widget.Render(2.0);
    EXPECT_EQ(shot.pixel(2 * 22, 2 * 6), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(2 * 5, 2 * 6), 0xFFFF0000u);
    ASSERT_NE(widget.childAt(22, 6), nullptr);
    // Hiding alone must take the dot out of the picture, before destruction does it for good.
    dot.ShowWindow(false);
    EXPECT_EQ(widget.Render(1.0).pixel(22, 6), 0xFFFF0000u);
    dot.DestroyWindow();
    EXPECT_EQ(widget.Render(1.0).pixel(22, 6), 0xFFFF0000u);
}

TEST_F(Surface, TranslatesMouseAndKeys) {
    tv::ControlWidget widget(lamp);
    // sendEvent() calls the widget directly and returns when it is done, so the lamp has its
    // record by the next line. One point serves as both the local and the global position.
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent e(type, at, at, button, held, modifiers);
        QCoreApplication::sendEvent(&widget, &e);
    };
    // The fraction is cut off, not rounded: 3.7 arrives as 3, where rounding would give 4. The
    // button that changed and the set of buttons held are passed apart, so two held buttons still
    // name the right one as pressed.
    mouse(QEvent::MouseButtonPress, {3.7, 4.2}, Qt::RightButton, Qt::RightButton | Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonDblClick, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {8, 9}, Qt::NoButton, Qt::NoButton, Qt::ControlModifier | Qt::AltModifier);
    // The pixel delta is left empty and only the vertical angle is set; the control gets that
    // angle unscaled, as -240.
    QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
    // Fatal, because the checks below index up to mice[3].
    ASSERT_EQ(lamp.mice.size(), 4u);
    using T = tv::MouseInput::Type;
    EXPECT_EQ(lamp.mice[0].type, T::Press);
    EXPECT_EQ(lamp.mice[0].x, 3);
    EXPECT_EQ(lamp.mice[0].y, 4);
    EXPECT_EQ(lamp.mice[0].button, tv::button::kRight);
    EXPECT_EQ(lamp.mice[0].buttons, tv::button::kRight | tv::button::kLeft);
    EXPECT_EQ(lamp.mice[0].modifiers, tv::modifier::kShift);
    EXPECT_EQ(lamp.mice[1].type, T::DoubleClick);
    EXPECT_EQ(lamp.mice[2].type, T::Move);
    EXPECT_EQ(lamp.mice[2].modifiers, tv::modifier::kControl | tv::modifier::kAlt);
    EXPECT_EQ(lamp.mice[3].type, T::Wheel);
    EXPECT_EQ(lamp.mice[3].wheel, -240);

    // The key code and the text are separate results. A letter gives its capital as code while the
    // text stays "a"; the same Qt key 5 gives 0x65 or '5' depending on the keypad modifier; a key
    // without a code gives 0 but still delivers its text.
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int key;
    } keys[] = {
        {Qt::Key_Left, {}, "", tv::key::kLeft},
        {Qt::Key_A, {}, "a", 'A'},
        {Qt::Key_5, Qt::KeypadModifier, "5", 0x65},
        {Qt::Key_5, {}, "5", '5'},
        {Qt::Key_F5, {}, "", 0x74},
        {Qt::Key_Return, {}, "\r", tv::key::kReturn},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", tv::key::kSubtract},
        {Qt::Key_Eacute, {}, "é", 0},
    };
    for (const auto& k : keys) {
        QKeyEvent e(QEvent::KeyPress, k.qtKey, k.modifiers, QString::fromUtf8(k.text));
        QCoreApplication::sendEvent(&widget, &e);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(lamp.keys.empty());
        EXPECT_EQ(lamp.keys.back().key, k.key) << k.qtKey;
        EXPECT_EQ(lamp.keys.back().text, QString::fromUtf8(k.text));
    }

    lamp.EnableWindow(false);
    // Emptied after disabling, so that only the press below could fill it again.
    lamp.mice.clear();
    mouse(QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(lamp.mice.empty()) << "a disabled window takes no input";
}

TEST_F(Surface, TellsFocusAndTakesThePointerShape) {
    tv::ControlWidget widget(lamp);
    // Sent by hand, so the test needs no active window or real keyboard focus.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&widget, &in);
    QCoreApplication::sendEvent(&widget, &out);
    EXPECT_EQ(lamp.focus, (std::vector<bool>{true, false}));

    // Setting the field tells the widget nothing by itself; the shape is checked only after a
    // mouse move has passed through it.
    lamp.cursor = Qt::PointingHandCursor;
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    EXPECT_EQ(widget.cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
