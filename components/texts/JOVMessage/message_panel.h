// The face of the operator message, in place on the run screen and in the separate window alike: the header with
// the time of the raise, the message, up to six reason buttons and the acknowledge button.
#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QRadioButton;

namespace jov::texts {

struct MessageLook {
    QRgb color = 0;  // the panel's colour now, opaque
    int headPoints = 12, textPoints = 12;
    QString header, text;
};

// The state of one window's buttons, kept by the control; the panel only shows it.
struct MessageButtons {
    QStringList reasons;  // at most six
    int checked = -1;
    bool reasonsEnabled = false;
    bool ackEnabled = true;
    bool handCursor = false;
    QString ackCaption;
};

class MessagePanel final : public QWidget {
public:
    // `inPlace`: the panel is the control itself, with its acknowledge button along the bottom edge; otherwise the
    // body of the separate window.
    MessagePanel(bool inPlace, QWidget* parent);

    std::function<MessageLook()> look;
    std::function<void()> onAcknowledge;
    std::function<void(int reason)> onReason;

    // Shows the buttons' state; new reasons are new buttons, unchecked.
    void Show(const MessageButtons& buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();

    bool inPlace_;
    QPushButton* ack_;
    std::vector<QRadioButton*> reasons_;
    QStringList shownReasons_;
};

// The look drawn into a rectangle, with room kept below the text for `rows` rows of reason buttons.
void PaintMessage(QPainter& painter, const QRect& bounds, const MessageLook& look, int rows);

}  // namespace jov::texts
