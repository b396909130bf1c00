// The status bar's progress: a progress bar and a text label, with a base text that a percentage is put before.
#pragma once

#include "host/file/project_progress.h"

#include <QString>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace tv::shell {

class StatusProgress {
public:
    // Adds the bar and the label to the status bar; until then every operation but SetText does nothing.
    void Attach(QStatusBar* bar);

    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    // Unless `keepBase`, the text becomes the base text. `redraw` repaints at once.
    void SetText(const QString& text, bool redraw = true, bool keepBase = false);
    // A busy indicator in place of the bar; a range and a position set meanwhile show when it goes off.
    void SetInfinite(bool on);
    // The base text, or "%0.1f | " with the percentage before it while a range and a position are set.
    void RefreshText();

    const QString& BaseText() const { return baseText_; }
    QString ShownText() const;
    QProgressBar* Bar() const { return progress_; }

private:
    void StopStyleAnimation();

    QStatusBar* bar_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* label_ = nullptr;
    QString baseText_;
    int range_ = 0;
    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    bool infinite_ = false;
};

// The status progress as a load or a save reports to it: the busy indicator with the step's label, the share done
// before the label, and the status text again at the end.
class StatusProgressReport final : public ProjectProgress {
public:
    static constexpr const char* kIdleText = "Строка состояния";

    explicit StatusProgressReport(StatusProgress& status) : status_(status) {}
    void Begin(const QString& label) override;
    void SetRange(int maximum) override { status_.SetRange(0, maximum); }
    void SetPosition(int position) override { status_.SetPos(position); }
    void SetLabel(const QString& label) override;
    void End(bool completed) override;

private:
    StatusProgress& status_;
};

}  // namespace tv::shell
