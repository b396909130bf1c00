// The operator face: the control's drawing of who is logged in, with the two buttons, management and login/logout,
// in a row along the bottom.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;
class QPushButton;

namespace jov::access {

class AccessButtons final : public QWidget {
public:
    AccessButtons(std::function<void(QPainter&)> draw, std::function<void()> manage, std::function<void()> loginLogout,
                  QWidget* parent);

    void SetLoginCaption(const QString& text);
    void SetLoginEnabled(bool enabled);
    void SetManageEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutButtons();

    std::function<void(QPainter&)> draw_;
    QPushButton* manage_;
    QPushButton* login_;
};

}  // namespace jov::access
