// The access point's buttons.
#include "components/database/JOVDataBaseLogin/panel.h"

#include <QPainter>
#include <QPushButton>

namespace jov::access {

// Lets a callback paint the whole widget and keeps two child buttons along its bottom edge, each
// click going to a callback given at construction. The constructor creates both buttons before it
// calls LayoutButtons, which dereferences them; every later resize runs the same layout. The
// setters touch only a caption or an enabled state, so what a click does stays with the owner.
AccessButtons::AccessButtons(std::function<void(QPainter&)> draw, std::function<void()> manage,
                             std::function<void()> loginLogout, QWidget* parent)
    : QWidget(parent), draw_(std::move(draw)) {
    QFont font(QStringLiteral("Curier New"));
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    manage_ = new QPushButton(QStringLiteral("Управление"), this);
    manage_->setObjectName(QStringLiteral("manage"));
    login_ = new QPushButton(QStringLiteral("Выход"), this);
    login_->setObjectName(QStringLiteral("login"));
    for (QPushButton* button : {manage_, login_}) {
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, so pressing a button does not take it
        // from a field being edited.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(manage_, &QPushButton::clicked, this, [manage = std::move(manage)] { manage(); });
    connect(login_, &QPushButton::clicked, this, [loginLogout = std::move(loginLogout)] { loginLogout(); });
    LayoutButtons();
}

void AccessButtons::SetLoginCaption(const QString& text) {
    login_->setText(text);
}
void AccessButtons::SetLoginEnabled(bool enabled) {
    login_->setEnabled(enabled);
}
void AccessButtons::SetManageEnabled(bool enabled) {
    manage_->setEnabled(enabled);
}

void AccessButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    draw_(painter);
}

void AccessButtons::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void AccessButtons::LayoutButtons() {
    // At 200 by 100, half is 100 and top is 60: the first button covers x 3 to 99, the second 102
    // to 197, leaving two pixels between them.
    const int half = width() / 2;
    const int top = height() - 40;
    manage_->setGeometry(3, top, half - 3, 40);
    login_->setGeometry(half + 2, top, half - 4, 40);
}

}  // namespace jov::access
