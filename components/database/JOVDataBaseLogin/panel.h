// The operator face's two buttons, management and login/logout, in a row along the bottom; the rest of the face is
// drawn by the control beneath them.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace jov::access {

class AccessButtons final : public QWidget {
public:
    AccessButtons(std::function<void()> manage, std::function<void()> loginLogout, QWidget* parent);

    void SetLoginCaption(const QString& text);
    void SetLoginEnabled(bool enabled);
    void SetManageEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutButtons();

    QPushButton* manage_;
    QPushButton* login_;
};

}  // namespace jov::access
