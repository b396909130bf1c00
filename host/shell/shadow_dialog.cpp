// The shade is a black top-level window over the whole desktop, drawn translucent; the question is the program's
// message box, owned by the shade so that it stands in front of it.
#include "host/shell/shadow_dialog.h"

#include "host/shell/qt_questions.h"
#include "platform/window/questions.h"

#include <QGuiApplication>
#include <QScreen>

namespace tv::shell {

CShadowDialog::CShadowDialog(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setWindowOpacity(kOpacity);
    setFocusPolicy(Qt::NoFocus);
}

CShadowDialog::Result CShadowDialog::DoModal() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->virtualGeometry());
    show();
    Answer answer;
    {
        QtQuestions::OwnerScope owner(this);
        answer =
            Questions::Current().Message(0, QStringLiteral("Вы действительно хотите удалить страницу из проекта ?"),
                                         QStringLiteral("Внимание"), Buttons::OkCancel, Icon::Warning);
    }
    hide();
    return answer == Answer::Ok ? kDeletePage : kKeepPage;
}

}  // namespace tv::shell
