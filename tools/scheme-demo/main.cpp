// Draws the demonstration project into a window and saves what the scheme shows as a PNG.
//   talvane-scheme-demo OUT.png [--zoom LEVEL] [--centre X Y] [--size W H]
#include "demo_project.h"
#include "host/pages/scheme/scheme_widget.h"

#include <QApplication>
#include <QImage>

#include <cstdio>

// Builds the demo model, shows it in a scheme widget for page 0 and saves one grabbed frame, in
// the format that the output name's suffix selects. Returns 2 for a missing output name and 1 when
// OpenGL is absent or saving fails.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: talvane-scheme-demo OUT.png [--zoom LEVEL] [--centre X Y] [--size W H]\n");
        return 2;
    }
    int level = tv::scheme::kDefaultZoomLevel;
    QPointF centre(-130, 20);
    QSize size(1000, 700);
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == "--zoom" && i + 1 < args.size()) level = args[++i].toInt();
        if (args[i] == "--centre" && i + 2 < args.size()) {
            centre = QPointF(args[i + 1].toDouble(), args[i + 2].toDouble());
            i += 2;
        }
        if (args[i] == "--size" && i + 2 < args.size()) {
            size = QSize(args[i + 1].toInt(), args[i + 2].toInt());
            i += 2;
        }
    }

    QString why;
    if (!tv::scheme::SchemeWidget::IsOpenGLAvailable(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    tv::CCommon model;
    const auto windows = tv::demo::BuildDemoProject(model);
    // Declared after the model and the windows, so it is destroyed before them.
    tv::scheme::SchemeWidget widget(model, 0);
    widget.resize(size);
    tv::scheme::Camera& camera = widget.GetCamera();
    camera.SetZoomLevel(level);
    // The pan is in zoomed units with y reversed, so the zoom level must be set first: at a zoom
    // of 2 the default centre (-130, 20) becomes (-260, -40).
    camera.SetPan({centre.x() * camera.Zoom(), -centre.y() * camera.Zoom()});
    widget.show();
    app.processEvents();
    const QImage image = widget.grabFramebuffer();
    if (image.isNull() || !image.save(args[1])) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(args[1]));
        return 1;
    }
    // The image is measured in device pixels: a 1000x700 widget at ratio 2 gives 2000x1400.
    std::printf("%s: %dx%d at device pixel ratio %.2f\n", qPrintable(args[1]), image.width(), image.height(),
                widget.devicePixelRatioF());
    return 0;
}
