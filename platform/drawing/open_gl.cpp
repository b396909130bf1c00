// Finding out whether this screen can draw with OpenGL, on an off-screen surface.
#include "platform/drawing/open_gl.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace tv::draw {

// Call it once the QGuiApplication exists, as the platform name and the surface depend on it; any
// step that fails ends the probe with false.
bool OpenGLWorks(const QSurfaceFormat& format) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) return false;
    QOffscreenSurface surface;
    // The context may have settled for another format than the one asked for, so the surface takes
    // the format actually obtained; otherwise the two might not match and makeCurrent could fail.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    const bool usable = context.functions()->glGetString(GL_VERSION) != nullptr;
    // Released before the locals go: the surface, declared last, is destroyed first, while the
    // context still exists.
    context.doneCurrent();
    return usable;
}

}  // namespace tv::draw
