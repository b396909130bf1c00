// Whether this screen can draw with OpenGL in the given format: a context is made and made current on an
// off-screen surface, and it names its version. The offscreen and minimal platforms have none.
#pragma once

#include <QSurfaceFormat>

namespace tv::draw {

bool OpenGLWorks(const QSurfaceFormat& format);

}  // namespace tv::draw
