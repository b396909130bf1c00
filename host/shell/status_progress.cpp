// The status progress's texts and bar.
#include "host/shell/status_progress.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace tv::shell {

void StatusProgress::Attach(QStatusBar* bar) {
    bar_ = bar;
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("statusProgress"));
    progress_->setAccessibleName(QStringLiteral("Прогресс бар"));
    progress_->setToolTip(QStringLiteral("Прогресс бар"));
    progress_->setFixedWidth(160);
    progress_->setMaximumHeight(14);
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    bar->addWidget(label_, 1);
    bar->addPermanentWidget(progress_);
}

void StatusProgress::SetRange(int minimum, int maximum) {
    if (progress_ == nullptr) return;
    minimum_ = minimum;
    maximum_ = maximum;
    if (!infinite_) progress_->setRange(minimum, maximum);
    range_ = maximum - minimum;
    RefreshText();
}

void StatusProgress::SetPos(int position) {
    if (progress_ == nullptr) return;
    if (!infinite_) progress_->setValue(position);
    position_ = position;
    RefreshText();
}

void StatusProgress::SetText(const QString& text, bool redraw, bool keepBase) {
    if (!keepBase) baseText_ = text;
    // The same text again needs no painting; the status line is set at every tick of the frame's timers.
    if (label_ == nullptr || label_->text() == text) return;
    label_->setText(text);
    if (redraw) label_->repaint();
}

void StatusProgress::SetInfinite(bool on) {
    if (progress_ == nullptr) return;
    infinite_ = on;
    // A busy indicator is a bar whose range is empty.
    if (on) {
        progress_->setRange(0, 0);
    } else {
        progress_->setRange(minimum_, maximum_ > minimum_ ? maximum_ : minimum_ + 100);
        progress_->setValue(position_);
        StopStyleAnimation();
    }
    progress_->update();
}

void StatusProgress::StopStyleAnimation() {
    // The style animates a busy bar by an animation of its own, a child of the bar, which it ends only when it
    // paints the bar with some length. An empty bar is painted without a word to it, and the paint may not come
    // at all (in a window that its OpenGL view composes); the animation then runs on for as long as the program
    // does, and has the whole window drawn again many times a second. The style forgets an animation once it is
    // deleted, and starts a new one at the next busy paint.
    const auto animations = progress_->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(animations);
}

void StatusProgress::RefreshText() {
    if (label_ == nullptr) return;
    // Without a range there is no share to show, also while a position is set; the base text stands alone then.
    if (range_ == 0) {
        SetText(baseText_, true, true);
        return;
    }
    const double percent = position_ * 100.0 / range_;
    SetText(QString::asprintf("%0.1f | ", percent) + baseText_, true, true);
}

QString StatusProgress::ShownText() const {
    return label_ != nullptr ? label_->text() : QString();
}

}  // namespace tv::shell

namespace tv::shell {

void StatusProgressReport::Begin(const QString& label) {
    status_.SetInfinite(true);
    status_.SetText(label, true, false);
}

void StatusProgressReport::SetLabel(const QString& label) {
    status_.SetText(label, false, false);
    status_.RefreshText();
}

void StatusProgressReport::End(bool completed) {
    if (completed) status_.SetText(QString::fromUtf8(kIdleText), true, false);
    // The bar comes back empty rather than full of the last step.
    status_.SetPos(0);
    status_.SetRange(0, 0);
    status_.SetInfinite(false);
}

}  // namespace tv::shell
