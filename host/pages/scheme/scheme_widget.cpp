// The scheme's OpenGL widget: context set-up, painting through the scene pass, and the mouse and wheel.
#include "host/pages/scheme/scheme_widget.h"

#include "host/pages/scheme/scheme_picking.h"
#include "host/project/common.h"
#include "platform/drawing/open_gl.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWheelEvent>

namespace tv::scheme {
namespace {

// Draws one page of the project model and turns the mouse into camera moves, picks and a rubber
// band. Handlers change view_ or band_ and ask for an update; paintGL then rebuilds frame_ from
// model_ and view_ and hands it to the painter. A pick runs the same mark and build steps into
// pickFrame_, so it answers for the model as it is now, not as last painted. Painting and the
// release of GL objects are gated by glReady_, which initializeGL sets and ReleaseGl clears.
QSurfaceFormat SchemeFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    return format;
}

const QString kNoOpenGL = QStringLiteral("Схема связей не может быть показана: на этом экране нет OpenGL.");

}  // namespace

// The check runs once per process and its answer is kept in the static; `why` is written only when
// the answer is no.
bool SchemeWidget::IsOpenGLAvailable(QString* why) {
    static const bool available = tv::draw::OpenGLWorks(SchemeFormat());
    if (!available && why != nullptr) *why = kNoOpenGL;
    return available;
}

SchemeWidget::SchemeWidget(CCommon& model, int page, QWidget* parent) : QOpenGLWidget(parent), model_(model) {
    view_.page = page;
    setFormat(SchemeFormat());
    // Move events must arrive with no button down as well, so that view_.mouse follows the
    // pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
}

SchemeWidget::~SchemeWidget() {
    ReleaseGl();
    // The base class destroys the context after this part of the object has gone: its signal must not reach us.
    if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
}

// Reached from the destructor and from the context's aboutToBeDestroyed signal. Clearing glReady_
// makes the second call do nothing, and the context is made current first because GL objects can
// only be freed in it.
void SchemeWidget::ReleaseGl() {
    if (!glReady_) return;
    makeCurrent();
    painter_.Release();
    doneCurrent();
    glReady_ = false;
}

void SchemeWidget::SetPage(int page) {
    view_.page = page;
    update();
}

void SchemeWidget::SetIconProvider(IconProvider provider) {
    painter_.SetIconProvider(std::move(provider));
}

PickName SchemeWidget::PickAt(QPointF window, int box) {
    MarkScene(model_, view_);
    BuildScene(model_, view_, false, pickFrame_);
    // The point goes over in scene units but the box stays in pixels, hence the zoom beside it.
    // The layouter is the painter's own, so labels are measured as they are for drawing.
    return Pick(pickFrame_, painter_.Layouter(), view_.camera.ToScene(window), static_cast<float>(box),
                view_.camera.Zoom());
}

void SchemeWidget::initializeGL() {
    if (context() == nullptr || !context()->isValid()) {
        Fail(kNoOpenGL);
        return;
    }
    // The context is shared with nothing and dies with the widget's window; free our objects while it lives.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &SchemeWidget::ReleaseGl, Qt::UniqueConnection);
    // A painter failure is reported but does not stop the widget: glReady_ is set all the same, so
    // painting goes on and ReleaseGl will run.
    if (const QString failure = painter_.Initialise(); !failure.isEmpty()) Fail(failure);
    glReady_ = true;
}

void SchemeWidget::Fail(const QString& text) const {
    if (failureLog_)
        failureLog_(text);
    else
        qWarning().noquote() << text;
}

void SchemeWidget::resizeGL(int width, int height) {
    view_.camera.Resize(width, height);
    painter_.Resize(width, height, devicePixelRatioF());
}

void SchemeWidget::paintGL() {
    if (!glReady_) return;
    // The widget's size may change between resizes of its framebuffer when the screen's ratio changes.
    painter_.Resize(width(), height(), devicePixelRatioF());
    // The camera gets its size before the scene is built, since MarkScene and BuildScene read it
    // through view_.
    view_.camera.Resize(width(), height());
    MarkScene(model_, view_);
    BuildScene(model_, view_, true, frame_);
    painter_.Paint(frame_, view_.camera, band_);
}

void SchemeWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    view_.mouse = at;
    const PickName hit = PickAt(at, 3);
    const QPointF scene = view_.camera.ToScene(at);
    // The middle button drags from anywhere, the left one only from empty scene; a left press on
    // an object leaves the camera alone and is just reported.
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && hit.IsNone())) {
        if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
            banding_ = true;
            const float x = static_cast<float>(scene.x()), y = static_cast<float>(scene.y());
            // The band is kept in scene units and starts with both corners on the pressed point.
            band_ = {x, y, x, y};
        } else {
            panning_ = true;
            view_.camera.BeginDrag(at);
            setCursor(Qt::ClosedHandCursor);
        }
    }
    // Sent for presses that begin a pan or a band too, with the scene point taken before the
    // camera moves.
    emit Pressed(hit, scene, event->button(), event->modifiers());
    update();
}

void SchemeWidget::mouseMoveEvent(QMouseEvent* event) {
    view_.mouse = event->position();
    if (panning_) view_.camera.DragTo(event->position());
    if (banding_) {
        const QPointF scene = view_.camera.ToScene(event->position());
        band_.x1 = static_cast<float>(scene.x());
        band_.y1 = static_cast<float>(scene.y());
    }
    update();
}

void SchemeWidget::mouseReleaseEvent(QMouseEvent* event) {
    view_.mouse = event->position();
    if (panning_) {
        view_.camera.DragTo(event->position());
        view_.camera.EndDrag();
        panning_ = false;
        unsetCursor();
    }
    if (banding_) {
        banding_ = false;
        // A drag may run in any direction: from (50, 40) to (10, 20) the normalised rectangle
        // starts at (10, 20) and measures 40 by 20.
        const QRectF rect = QRectF(QPointF(band_.x0, band_.y0), QPointF(band_.x1, band_.y1)).normalized();
        // Cleared before the signal, so that a slot that repaints no longer shows the band.
        band_ = {};
        emit RubberBandFinished(rect);
    }
    update();
}

void SchemeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Qt sends a double click in place of the second press, so a quick second middle press
        // must be passed on to start its pan.
        mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    view_.mouse = at;
    emit DoubleClicked(PickAt(at, 9), view_.camera.ToScene(at));
    update();
}

void SchemeWidget::wheelEvent(QWheelEvent* event) {
    // The left button may be holding a pan or a band, whose anchor a zoom would upset.
    if (event->buttons() & Qt::LeftButton) return;
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    Camera& camera = view_.camera;
    if (event->modifiers() & Qt::ShiftModifier) {
        // A usual wheel notch has a delta of 120 and so shifts the pan by 30.
        camera.SetPan(camera.Pan() - QPointF(delta / 4.0, 0));
    } else if (event->modifiers() & Qt::ControlModifier) {
        camera.SetPan(camera.Pan() - QPointF(0, delta / 4.0));
    } else {
        // With the first extra button held the wheel goes straight to the far end of the zoom table.
        const bool far = event->buttons() & Qt::BackButton;
        const int last = static_cast<int>(kZoomLevels.size()) - 1;
        // From level 5 a notch down asks for level 4, or for 0 with the extra button held.
        const int level = delta < 0 ? (far ? 0 : camera.ZoomLevel() - 1) : (far ? last : camera.ZoomLevel() + 1);
        camera.ZoomAbout(event->position(), level);
    }
    event->accept();
    update();
}

QWidget* CreateSchemeView(CCommon& model, int page, QWidget* parent) {
    QString why;
    if (SchemeWidget::IsOpenGLAvailable(&why)) return new SchemeWidget(model, page, parent);
    auto* label = new QLabel(why, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}

}  // namespace tv::scheme
