// The real views of a page: the design view is the model's design view under the link scheme, the run view the
// model's run view under the operator screen. Each owns its model view, whose instances it closes before it goes.
#pragma once

#include "host/pages/design_view.h"
#include "host/pages/run/run_view_host.h"
#include "host/pages/run_view.h"
#include "host/pages/scheme/scheme_camera.h"
#include "host/shell/page_views.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tv {
class Arranger;
}

namespace tv::scheme {
class SchemeWidget;
}

namespace tv::workbench {

class SchemeEditor;

class DesignPageView final : public QWidget, public shell::PageView {
    Q_OBJECT
public:
    DesignPageView(CCommon& model, shell::CChildFrame& frame, QWidget* parent);
    ~DesignPageView() override;

    QWidget* Widget() override { return this; }
    void DeleteSelection() override;

    CTalvane2View& View() { return *view_; }
    shell::CChildFrame& Frame() { return frame_; }
    // Null where the screen has no OpenGL; the view then shows one sentence in its place.
    scheme::SchemeWidget* Scheme() const { return scheme_; }
    SchemeEditor* Editor() const { return editor_; }
    // A window point of this widget in the model's design-view coordinates (x to the right, y downwards).
    QPoint ToViewPoint(QPoint local);
    void Redraw();
    // Locating a component: the default zoom, with the corner of the block at (left, top) in the middle. An
    // operator window is found by its scheme twin.
    void CentreOn(int index);

signals:
    void selectionChanged();
    void selectionCleared();
    // The components of the model changed (a drop or a deletion): the project tree follows.
    void componentsChanged();
    // A record lost its instance.
    void componentRemoved(int index);
    // A right click asks for the view's menus at a point of the scheme widget.
    void menuRequested(QPoint local);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCommon& model_;
    shell::CChildFrame& frame_;
    std::unique_ptr<CTalvane2View> view_;
    scheme::SchemeWidget* scheme_ = nullptr;
    SchemeEditor* editor_ = nullptr;
    scheme::Camera fallback_;  // converts drop points where there is no scheme widget
};

class RunPageView final : public QWidget, public shell::PageView {
    Q_OBJECT
public:
    RunPageView(CCommon& model, shell::CChildFrame& frame, QWidget* parent);
    ~RunPageView() override;

    QWidget* Widget() override { return this; }
    CTalvane2ViewOperate& View() { return *view_; }
    pages::RunViewHost& Host() { return *host_; }
    Arranger& Arranging() { return *arranger_; }
    // A window point of this widget on the run view's screen, where the operator windows and their records are.
    QPoint ToViewPoint(QPoint local);
    // The 30 by 30 frame where a palette drag would drop, at a point of the screen snapped to ten, and its end.
    void DrawDropFrame(QPoint onScreen);
    void EraseDropFrame();
    void Redraw();
    // The blink of a located component: its window's area filled red or green, over everything, until it ends.
    void FillBlink(int index, bool red);
    void EndBlink();

signals:
    void selectionChanged();
    // A right click at a client point of the screen (and its place on the screen of the desktop).
    void menuRequested(QPoint client, QPoint global);
    // A double click on the current component in the operator layout.
    void editRequested(int index);
    // Delete was released over the run view.
    void deleteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintBackground(QPainter& painter, const QRect& clip);
    void DrawSelectionFrames(QPainter& painter);
    void PaintOverlay(QPainter& painter, const QRect& clip);
    void FollowCursor();

    CCommon& model_;
    std::unique_ptr<CTalvane2ViewOperate> view_;
    std::unique_ptr<Arranger> arranger_;
    pages::RunViewHost* host_ = nullptr;
    std::optional<QRect> dropFrame_;
    std::optional<std::pair<Rect, QColor>> blink_;
};

// Views made of the page views above.
// `log` takes what a page's scheme cannot show (the program's log).
shell::PageViewFactory MakePageViewFactory(CCommon& model, std::function<void(const QString&)> log);

}  // namespace tv::workbench
