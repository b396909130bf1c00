// The splash window shown while the main frame is made: the product's picture with its notice, the product line,
// the MD5 digest of the running program's file and the date of its version.
#pragma once

#include "host/shell/file_md5.h"
#include "host/shell/version.h"
#include "platform/window/clock.h"

#include <QFont>
#include <QWidget>

namespace tv::shell {

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    // `programFile` is the file to digest: the running program's own file.
    explicit CSplashWnd(const QString& programFile, FileVersion version = ProgramFileVersion());
    ~CSplashWnd() override;

    // Shows the window, 600 x 290 in the middle of the screen and on top, for the given time.
    void Show(Clock::Ms milliseconds);

    QString NoticeLine() const;
    QString ProductLine() const;
    QString DigestLine() const;
    QString VersionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PaintPicture(QPainter& painter, const QRect& area);
    void FitFonts(int textWidth);

    QString digest_;
    FileVersion version_;
    QFont noticeFont_;
    QFont productFont_;
    QFont smallFont_;
    bool fitted_ = false;
    Clock::TimerId timer_ = 0;
};

}  // namespace tv::shell
