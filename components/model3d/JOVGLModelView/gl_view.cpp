// Fixed-function OpenGL drawing of the model, its sensors and lights and the axes, into a frame buffer of an
// off-screen context; picking through the selection buffer of the same context.
#include "components/model3d/JOVGLModelView/gl_view.h"

#include "platform/drawing/open_gl.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace jov::model3d {
namespace {

// Selection mode, matrix stacks and glBegin, all used below, belong to the fixed-function
// pipeline, so the format asks for the compatibility profile. Available() probes with the same
// format that MakeCurrent() gives the context, so the probe answers for the real case.
QSurfaceFormat ViewFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    return format;
}

const QString kNoOpenGL = QStringLiteral("Модель не может быть показана: на этом экране нет OpenGL.");

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
void Colour(std::uint32_t word) {
    glColor3ub(static_cast<GLubyte>(word & 0xFF), static_cast<GLubyte>(word >> 8 & 0xFF),
               static_cast<GLubyte>(word >> 16 & 0xFF));
}

}  // namespace

GlView::GlView() = default;

GlView::~GlView() {
    // The frame buffer and the quadric are released while their context is current, hence before
    // the members themselves are destroyed.
    if (context_ && surface_ && context_->makeCurrent(surface_.get())) {
        target_.reset();
        if (quadric_ != nullptr) gluDeleteQuadric(static_cast<GLUquadric*>(quadric_));
        context_->doneCurrent();
    }
}

// The probe runs once per process and its answer is kept; the text in why is written only when the
// answer is no.
bool GlView::Available(QString* why) {
    static const bool available = tv::draw::OpenGLWorks(ViewFormat());
    if (!available && why != nullptr) *why = kNoOpenGL;
    return available;
}

// Creates the context on first use and leaves it current with the frame buffer bound. A missing
// OpenGL or a failed create() sets failed_, so later calls return at once; a failed makeCurrent()
// does not, and the next call tries again.
bool GlView::MakeCurrent(int width, int height) {
    if (failed_) return false;
    if (!context_) {
        if (!Available()) {
            failed_ = true;
            return false;
        }
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(ViewFormat());
        surface_ = std::make_unique<QOffscreenSurface>();
        if (!context_->create()) {
            failed_ = true;
            return false;
        }
        // The surface takes the format the context really received, which may differ from the one
        // requested, so that the two stay compatible.
        surface_->setFormat(context_->format());
        surface_->create();
    }
    if (!context_->makeCurrent(surface_.get())) return false;
    const QSize size(std::max(1, width), std::max(1, height));
    // The buffer is kept between calls of equal size. Replacing it needs the current context,
    // which is why this comes after makeCurrent().
    if (!target_ || target_->size() != size) {
        target_.reset();
        target_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
    }
    if (quadric_ == nullptr) quadric_ = gluNewQuadric();
    return target_->bind();
}

QImage GlView::Render(const Frame& frame, int width, int height, qreal ratio) {
    // The buffer is sized in device pixels: a width of 300 at ratio 1.5 gives 450. The clamp keeps
    // an empty view at one pixel.
    const int w = std::max(1, static_cast<int>(width * ratio)), h = std::max(1, static_cast<int>(height * ratio));
    if (!MakeCurrent(w, h)) return {};
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / std::max(1, height), 0.1, 3.0 * frame.scene->baseDistance);
    glMatrixMode(GL_MODELVIEW);
    Draw(frame, width, height, false);
    glFinish();
    // The pixels must be read before the context is released. The conversion drops the alpha
    // channel, so the clear colour's alpha cannot make the picture transparent.
    QImage image = target_->toImage(true).convertToFormat(QImage::Format_RGB32);
    target_->release();
    context_->doneCurrent();
    // With the ratio set, the 450 pixel image again counts as 300 units wide when painted.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Redraws the spheres in selection mode around the point and returns the name of the nearest one,
// or -1 for no hit or a failure. The name is a sensor's index, or kLightNameBase plus a light's
// index.
int GlView::Pick(const Frame& frame, int width, int height, int x, int y) {
    if (!MakeCurrent(width, height)) return -1;
    // Room for one record of one name for every sphere that can be hit.
    const std::size_t spheres = frame.sensors->size() + frame.lights->size();
    std::vector<GLuint> buffer(std::max<std::size_t>(4, 4 * spheres));
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glViewport(0, 0, width, height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    // y counts from the top but OpenGL from the bottom: in a height of 200, y 30 becomes 170. The
    // pick matrix must precede the perspective, as it narrows the finished projection to a 2 by 2
    // pixel region.
    gluPickMatrix(x, viewport[3] - y, 2, 2, viewport);
    gluPerspective(45.0, static_cast<double>(width) / std::max(1, height), 0.1, 2.0 * frame.scene->baseDistance);
    glMatrixMode(GL_MODELVIEW);
    Draw(frame, width, height, true);
    // Leaving selection mode yields the number of records, or a negative number if the buffer
    // overflowed, which then counts as no hit.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    target_->release();
    context_->doneCurrent();
    if (hits <= 0) return -1;
    int best = -1;
    GLuint nearest = 0;
    std::size_t at = 0;
    // A record holds the name count, the least and greatest depth, then the names. With one name
    // it takes four entries, so the second starts at 4. The smallest least depth wins; on a tie
    // the earlier record stays.
    for (GLint i = 0; i < hits && at + 3 <= buffer.size(); ++i) {
        const GLuint names = buffer[at];
        const GLuint depth = buffer[at + 1];
        if (names > 0 && at + 3 < buffer.size() && (best < 0 || depth < nearest)) {
            best = static_cast<int>(buffer[at + 3]);
            nearest = depth;
        }
        at += 3 + names;
    }
    return best;
}

// Shared by Render() and Pick(), which set the projection and leave the modelview matrix current,
// since glLoadIdentity() here resets whichever matrix is current.
void GlView::Draw(const Frame& f, int, int, bool picking) {
    auto* quadric = static_cast<GLUquadric*>(quadric_);
    glClearColor(f.clearColour[0], f.clearColour[1], f.clearColour[2], f.clearColour[3]);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    // The eye lies on the z axis: a base distance of 10 at 50 percent puts it at 5.
    gluLookAt(0, 0, f.scene->baseDistance * f.depthPercent / 100, 0, 0, 0, 0, 1, 0);
    glMultMatrixf(f.arcball->Transform().data());

    const float r = static_cast<float>(f.lightColour & 0xFF) / 255;
    const float g = static_cast<float>(f.lightColour >> 8 & 0xFF) / 255;
    const float b = static_cast<float>(f.lightColour >> 16 & 0xFF) / 255;
    const GLfloat colour[4] = {r, g, b, 1};
    for (int i = 0; i < 8; ++i) {
        const auto light = static_cast<GLenum>(GL_LIGHT0 + i);
        if (i < f.lightCount && static_cast<std::size_t>(i) < f.lights->size()) {
            const Vec3& p = (*f.lights)[static_cast<std::size_t>(i)].position;
            // A fourth component of 1 makes a positional light, 0 a directional one. The position
            // is transformed by the matrix in force now, so the lights turn with the arcball.
            const GLfloat position[4] = {p[0], p[1], p[2], f.pointLight ? 1.0f : 0.0f};
            glEnable(light);
            glLightfv(light, GL_DIFFUSE, colour);
            glLightfv(light, GL_SPECULAR, colour);
            glLightfv(light, GL_POSITION, position);
        } else {
            // Light state outlives a frame, so lights no longer in use must be switched off.
            glDisable(light);
        }
    }

    // Name calls have no effect outside selection mode, so the same sphere code serves both uses.
    glInitNames();
    glEnable(GL_POINT_SMOOTH);
    if (f.showSensors) {
        for (std::size_t j = 0; j < f.sensors->size(); ++j) {
            const SensorSpot& s = (*f.sensors)[j];
            if (static_cast<int>(j) == f.selectedSensor)
                glColor3ub(255, 128, 128);
            else
                Colour(s.colour);
            glPushName(static_cast<GLuint>(j));
            glPushMatrix();
            glTranslatef(s.position[0], s.position[1], s.position[2]);
            gluSphere(quadric, f.sensorSize, 50, 50);
            glPopMatrix();
            glPopName();
        }
    }
    if (f.showLights) {
        // Saves the material as well, so that the emission set below does not make the model glow.
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
        for (std::size_t i = 0; i < f.lights->size(); ++i) {
            const bool selected = static_cast<int>(i) == f.selectedLight;
            const GLfloat emission[4] = {1, selected ? 0.0f : 1.0f, 0, 0};
            glColor3ub(255, selected ? 128 : 255, selected ? 128 : 255);
            glMaterialfv(GL_FRONT, GL_EMISSION, emission);
            glPushName(static_cast<GLuint>(kLightNameBase + static_cast<int>(i)));
            glPushMatrix();
            const Vec3& p = (*f.lights)[i].position;
            glTranslatef(p[0], p[1], p[2]);
            gluSphere(quadric, f.meanExtent * 0.025, 50, 50);
            glPopMatrix();
            glPopName();
        }
        glPopAttrib();
    }

    // Axes and model are left out of picking, so a sphere hidden behind the model can still be
    // hit.
    if (!picking) {
        // The axes keep their pure colours: lines carry no normal of their own to light them by.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glLineWidth(2);
        const auto axes = AxesOf(f.scene->positions);
        glBegin(GL_LINES);
        const std::uint32_t axisColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            Colour(axisColours[axis]);
            for (const Vec3& p : axes[axis].points)
                glVertex3f(p[0], p[1], p[2]);
        }
        glEnd();
        glPopAttrib();

        const Scene& scene = *f.scene;
        if (scene.CornerCount() > 0) {
            // Normals are brought back to unit length after the transform, so a scale in it does
            // not alter the lighting.
            glEnable(GL_NORMALIZE);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            // The arrays are read from the scene's own memory during glDrawArrays(), so each must
            // hold three floats for every corner and stay unchanged until then.
            glVertexPointer(3, GL_FLOAT, 0, scene.positions.data());
            glColorPointer(3, GL_FLOAT, 0, scene.colours.data());
            glNormalPointer(GL_FLOAT, 0, scene.normals.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.CornerCount()));
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
        }
    }
    glPopMatrix();
}

}  // namespace jov::model3d
