// The design view's scheme window: an OpenGL widget that draws one page's link scheme from the project model and
// turns the mouse into zoom, pan, picks and a rubber band. What the view does with a pick is the view's business.
#pragma once

#include "host/pages/scheme/scheme_builder.h"
#include "host/pages/scheme/scheme_gl_painter.h"

#include <QOpenGLWidget>
#include <QRectF>

#include <functional>

namespace tv {
class CCommon;
}

namespace tv::scheme {

class SchemeWidget final : public QOpenGLWidget {
    Q_OBJECT
public:
    SchemeWidget(CCommon& model, int page, QWidget* parent = nullptr);
    ~SchemeWidget() override;

    Camera& GetCamera() { return view_.camera; }
    const SceneView& View() const { return view_; }
    void SetPage(int page);
    void SetIconProvider(IconProvider provider);
    // Where the widget tells what it cannot show (no OpenGL context, no font for the labels): the program's log.
    // Without one it goes to the warnings.
    void SetFailureLog(std::function<void(const QString&)> log) { failureLog_ = std::move(log); }
    // What lies under a window point, as the scheme now stands; `box` is the pick size in pixels.
    PickName PickAt(QPointF window, int box = 3);
    // The last pass's list, for callers that want to know what was drawn.

    // Whether this screen gives an OpenGL context that the scheme can draw with; when not, `why` gets one sentence
    // for the user.
    static bool IsOpenGLAvailable(QString* why = nullptr);

signals:
    // A button went down over `hit` (none for empty scene) at `scene`.
    void Pressed(tv::scheme::PickName hit, QPointF scene, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // A Shift-drag over empty scene ended; the rectangle is in scene units.
    void RubberBandFinished(QRectF scene);
    // A left double click; `hit` is picked with a box of 9 pixels.
    void DoubleClicked(tv::scheme::PickName hit, QPointF scene);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReleaseGl();
    void Fail(const QString& text) const;

    CCommon& model_;
    SceneView view_;
    GlPainter painter_;
    DrawList frame_;
    DrawList pickFrame_;
    RubberBand band_;
    bool panning_ = false;
    bool banding_ = false;
    bool glReady_ = false;
    std::function<void(const QString&)> failureLog_;
};

// The scheme widget, or, where OpenGL cannot be had, a plain pane that says so in one sentence.
QWidget* CreateSchemeView(CCommon& model, int page, QWidget* parent = nullptr);

}  // namespace tv::scheme
