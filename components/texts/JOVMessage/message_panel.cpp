// Drawing and laying out the operator message's face.
#include "components/texts/JOVMessage/message_panel.h"

#include "components/indicators/common/look.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace jov::texts {
namespace {

constexpr QRgb kOutlineArgb = 0x96000000;
constexpr int kRowHeight = 20;

}  // namespace

void PaintMessage(QPainter& painter, const QRect& bounds, const MessageLook& look, int rows) {
    const int l = bounds.left(), t = bounds.top(), w = bounds.width(), h = bounds.height();
    painter.fillRect(bounds, QColor::fromRgb(look.color));
    const QRect header(l, t, w, h / 4);
    const QRect text(l, t + h / 4, w, bounds.bottom() + 1 - 2 * t - h / 4 - 29 - kRowHeight * rows);
    painter.setPen(QPen(QColor::fromRgba(kOutlineArgb), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(header);
    painter.drawRect(text);
    painter.setPen(Qt::black);
    // A panel too narrow for the header's height shows the time smaller rather than cut; the message wraps.
    painter.setFont(indicators::FittedFont(indicators::IndicatorFont(look.headPoints, indicators::font_style::kBold),
                                           look.header, header, painter.device()));
    painter.drawText(header, Qt::AlignCenter | Qt::TextSingleLine, look.header);
    painter.setFont(indicators::IndicatorFont(look.textPoints, indicators::font_style::kRegular));
    painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, look.text);
}

MessagePanel::MessagePanel(bool inPlace, QWidget* parent)
    : QWidget(parent), inPlace_(inPlace), ack_(new QPushButton(this)) {
    ack_->setObjectName(QStringLiteral("acknowledge"));
    ack_->setDefault(!inPlace);
    ack_->setAutoDefault(!inPlace);
    connect(ack_, &QPushButton::clicked, this, [this] {
        if (onAcknowledge) onAcknowledge();
    });
}

void MessagePanel::Show(const MessageButtons& b) {
    if (b.reasons != shownReasons_ || reasons_.size() != static_cast<std::size_t>(b.reasons.size())) {
        for (QRadioButton* r : reasons_)
            delete r;
        reasons_.clear();
        for (qsizetype i = 0; i < b.reasons.size(); ++i) {
            auto* radio = new QRadioButton(b.reasons[i], this);
            radio->setObjectName(QStringLiteral("reason%1").arg(i));
            radio->setAutoFillBackground(false);
            connect(radio, &QRadioButton::clicked, this, [this, i] {
                if (onReason) onReason(static_cast<int>(i));
            });
            radio->show();
            reasons_.push_back(radio);
        }
        shownReasons_ = b.reasons;
        Place();
    }
    for (std::size_t i = 0; i < reasons_.size(); ++i) {
        // Unchecking one of an exclusive group needs the group lifted for a moment.
        reasons_[i]->setAutoExclusive(false);
        reasons_[i]->setChecked(static_cast<int>(i) == b.checked);
        reasons_[i]->setAutoExclusive(true);
        reasons_[i]->setEnabled(b.reasonsEnabled);
    }
    ack_->setText(b.ackCaption);
    ack_->setEnabled(b.ackEnabled);
    ack_->setCursor(b.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The window in use comes first in the tab order: the reasons, then the button.
    QWidget* previous = nullptr;
    for (QRadioButton* r : reasons_) {
        if (previous != nullptr) setTabOrder(previous, r);
        previous = r;
    }
    if (previous != nullptr) setTabOrder(previous, ack_);
    update();
}

void MessagePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int rows = (static_cast<int>(reasons_.size()) + 1) / 2;
    if (look) PaintMessage(painter, rect(), look(), rows);
    // The reason buttons take the panel's colour.
    if (look) {
        const QColor color = QColor::fromRgb(look().color);
        for (QRadioButton* r : reasons_) {
            QPalette palette = r->palette();
            if (palette.color(QPalette::Window) == color) continue;
            palette.setColor(QPalette::Window, color);
            r->setPalette(palette);
        }
    }
}

void MessagePanel::resizeEvent(QResizeEvent*) {
    Place();
}

// Reasons in rows of two above the button, an odd one centred in the lowest row.
void MessagePanel::Place() {
    const int w = width(), h = height();
    if (inPlace_)
        ack_->setGeometry(5, h - 25, w - 10, 20);
    else
        ack_->setGeometry(w / 2 - 75, h - 25, 150, 22);
    // Both faces measure from their client area, so the rows keep clear of the text box and the button alike.
    const int d = 27;
    const int y0 = h + d - 75, y1 = h + d - 95, y2 = h + d - 115, m = w / 2;
    struct Place {
        int x, y, width;
    };
    const Place left0{10, y0, m - 10}, right0{m, y0, m - 10}, centre0{w / 4, y0, w / 2};
    const Place left1{10, y1, m - 10}, right1{m, y1, m - 10}, left2{10, y2, m - 10}, right2{m, y2, m - 10};
    std::vector<Place> places;
    switch (reasons_.size()) {
        case 1:
            places = {centre0};
            break;
        case 2:
            places = {left0, right0};
            break;
        case 3:
            places = {left1, right1, centre0};
            break;
        case 4:
            places = {left1, right1, left0, right0};
            break;
        case 5:
            places = {left2, right2, left1, right1, centre0};
            break;
        case 6:
            places = {left2, right2, left1, right1, left0, right0};
            break;
        default:
            break;
    }
    for (std::size_t i = 0; i < places.size(); ++i)
        reasons_[i]->setGeometry(places[i].x, places[i].y, places[i].width, kRowHeight);
}

}  // namespace jov::texts
