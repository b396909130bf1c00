// Paints the splash window: the picture is drawn, not loaded, so that it stays sharp at any screen scale.
#include "host/shell/splash_window.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

#include <cmath>

namespace tv::shell {
namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 290;
const QColor kNoticeColor{0xc8, 0xc8, 0xc8};
const QColor kTextColor{0x46, 0x46, 0x46};

QFont SplashFont(qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    return font;
}

// Makes the font a point smaller while the text is wider than the room for it; a font only ever shrinks.
void Fit(QFont& font, const QString& text, qreal width) {
    while (font.pointSizeF() > 4 && QFontMetricsF(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(font.pointSizeF() - 1);
    }
}

}  // namespace

CSplashWnd::CSplashWnd(const QString& programFile, FileVersion version)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      version_(version),
      noticeFont_(SplashFont(9)),
      productFont_(SplashFont(14)),
      smallFont_(SplashFont(8)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("TALVANE"));
    FileMd5 md5;
    md5.AddFile(programFile);
    digest_ = md5.Digest().toUpper();
}

CSplashWnd::~CSplashWnd() {
    if (timer_ != 0) Clock::Stop(timer_);
}

void CSplashWnd::Show(Clock::Ms milliseconds) {
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    if (timer_ != 0) Clock::Stop(timer_);
    timer_ = Clock::Start(milliseconds, false, [this] {
        timer_ = 0;
        close();
    });
}

QString CSplashWnd::NoticeLine() const {
    return QStringLiteral("© Разработчики программы TALVANE. Все права защищены.");
}

QString CSplashWnd::ProductLine() const {
    return QStringLiteral("Software  TALVANE®");
}

QString CSplashWnd::DigestLine() const {
    return (QStringLiteral("MD5 ") + digest_).toLower();
}

QString CSplashWnd::VersionText() const {
    return VersionLine(version_);
}

void CSplashWnd::FitFonts(int textWidth) {
    Fit(noticeFont_, NoticeLine(), textWidth);
    Fit(productFont_, ProductLine(), textWidth);
    Fit(smallFont_, DigestLine(), textWidth);
    fitted_ = true;
}

void CSplashWnd::PaintPicture(QPainter& painter, const QRect& area) {
    const qreal w = area.width();
    const qreal h = area.height();
    // A light field for the texts, a dark band for the notice and a dark panel with a measured signal on the left.
    QLinearGradient field(0, 0, 0, h);
    field.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    field.setColorAt(1, QColor(0xdd, 0xe8, 0xf4));
    painter.fillRect(area, field);

    const qreal bandTop = h - h / 5.9;
    QLinearGradient band(0, bandTop, 0, h);
    band.setColorAt(0, QColor(0x1d, 0x3a, 0x60));
    band.setColorAt(1, QColor(0x12, 0x24, 0x3d));
    painter.fillRect(QRectF(0, bandTop, w, h - bandTop), band);

    const qreal panelRight = w / 2.65 - 18;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(14, 14, panelRight - 14, bandTop - 28), 10, 10);
    QLinearGradient dark(0, 14, 0, bandTop);
    dark.setColorAt(0, QColor(0x1f, 0x4e, 0x86));
    dark.setColorAt(1, QColor(0x13, 0x2c, 0x4d));
    painter.fillPath(panel, dark);
    painter.save();
    painter.setClipPath(panel);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (qreal x = 14; x < panelRight; x += 16)
        painter.drawLine(QPointF(x, 14), QPointF(x, bandTop - 14));
    for (qreal y = 14; y < bandTop - 14; y += 16)
        painter.drawLine(QPointF(14, y), QPointF(panelRight, y));
    const qreal middle = (bandTop) / 2;
    const struct {
        QColor colour;
        qreal amplitude, period, phase;
    } waves[] = {{QColor(0x6f, 0xd3, 0xff), 0.26, 70, 0},
                 {QColor(0x8d, 0xf0, 0x9c), 0.16, 43, 1.2},
                 {QColor(0xff, 0xc8, 0x5a), 0.09, 27, 2.1}};
    for (const auto& wave : waves) {
        QPainterPath path;
        for (qreal x = 14; x <= panelRight; x += 1.5) {
            const qreal y =
                middle - wave.amplitude * (bandTop - 28) * std::sin((x / wave.period) * 6.2832 + wave.phase);
            if (x == 14) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        painter.setPen(QPen(wave.colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    QRadialGradient glow(QPointF(panelRight * 0.6, middle), panelRight * 0.7);
    glow.setColorAt(0, QColor(255, 255, 255, 40));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(panel, glow);
    painter.restore();

    QFont logo = SplashFont(30);
    logo.setBold(true);
    logo.setLetterSpacing(QFont::PercentageSpacing, 108);
    painter.setFont(logo);
    painter.setPen(QColor(0x1f, 0x4e, 0x86));
    painter.drawText(QRectF(w / 2.65, 12, w - w / 2.65, h / 4.6), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("TALVANE"));
    QFont tag = SplashFont(10);
    tag.setLetterSpacing(QFont::PercentageSpacing, 115);
    painter.setFont(tag);
    painter.setPen(QColor(0x5a, 0x78, 0x9c));
    painter.drawText(QRectF(w / 2.65 + 2, 12 + h / 5.2, w - w / 2.65, 18), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("SCADA · измерения · управление"));
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = width();
    const qreal h = height();
    PaintPicture(painter, rect());

    const qreal x = w / 2.65;
    const qreal textWidth = w - x;
    if (!fitted_) FitFonts(static_cast<int>(textWidth - 8));
    const auto line = [&](const QFont& font, const QColor& colour, qreal y, qreal height, Qt::Alignment vertical,
                          const QString& text) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(x, y, textWidth, height), Qt::AlignLeft | vertical, text);
    };
    line(noticeFont_, kNoticeColor, h - h / 5.9, h / 6, Qt::AlignBottom, NoticeLine());
    line(productFont_, kTextColor, h / 1.8, h / 7.5, Qt::AlignVCenter, ProductLine());
    line(smallFont_, kTextColor, h / 1.8 + h / 7.5, h / 7.5, Qt::AlignVCenter, DigestLine());
    line(smallFont_, kTextColor, h / 3.8, h / 3.8, Qt::AlignBottom, VersionText());

    painter.setPen(QPen(QColor(0x12, 0x24, 0x3d), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

void CSplashWnd::mousePressEvent(QMouseEvent*) {
    close();
}

void CSplashWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tv::shell
