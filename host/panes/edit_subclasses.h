// Two small fields that turn gestures into messages to the window of their dialog, for editing in place: an edit
// line tells of Enter and Escape, a label of a double click. The dialog handles the messages.
#pragma once

#include "platform/window/handle.h"
#include "platform/window/messages.h"

#include <QLabel>
#include <QLineEdit>

namespace tv {

class CMyEdit final : public QLineEdit {
public:
    static constexpr Message kEnter = UserMessage(1);
    static constexpr Message kEscape = UserMessage(2);

    // `parentWindow` is the dialog's window, which the messages are posted to.
    explicit CMyEdit(WindowHandle parentWindow, QWidget* parent = nullptr);

protected:
    // Each press of Enter or Escape, auto-repeats too, posts its message; the edit then handles the key as usual.
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowHandle parentWindow_;
};

class CMyStatic final : public QLabel {
public:
    static constexpr Message kDoubleClicked = UserMessage(0);

    explicit CMyStatic(WindowHandle parentWindow, QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    WindowHandle parentWindow_;
};

}  // namespace tv
