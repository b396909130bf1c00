// The edit line and the label that post their gestures to their dialog's window.
#include "host/panes/edit_subclasses.h"

#include "platform/window/post.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tv {

// Enter, Escape and a left double click become messages posted to a window handle given at
// construction, and the Qt base class still handles each event afterwards.
CMyEdit::CMyEdit(WindowHandle parentWindow, QWidget* parent) : QLineEdit(parent), parentWindow_(parentWindow) {}

void CMyEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        PostMessage(parentWindow_, kEnter, 0, 0);
    else if (event->key() == Qt::Key_Escape)
        PostMessage(parentWindow_, kEscape, 0, 0);
    QLineEdit::keyPressEvent(event);
}

CMyStatic::CMyStatic(WindowHandle parentWindow, QWidget* parent) : QLabel(parent), parentWindow_(parentWindow) {}

void CMyStatic::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click with another button posts nothing; posting rather than calling lets the label
    // finish its own event first.
    if (event->button() == Qt::LeftButton) PostMessage(parentWindow_, kDoubleClicked, 0, 0);
    QLabel::mouseDoubleClickEvent(event);
}

}  // namespace tv
