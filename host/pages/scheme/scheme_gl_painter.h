// Draws a scheme's draw list with OpenGL 1.x in a compatibility context: the background grid, the primitives, the
// labels in a texture font and the rubber band. It owns every OpenGL resource of one view; call it with the view's
// context current.
#pragma once

#include "host/pages/scheme/scheme_camera.h"
#include "host/pages/scheme/scheme_frame.h"
#include "host/pages/scheme/scheme_icons.h"
#include "host/pages/scheme/scheme_text.h"

#include <QHash>
#include <QRectF>

#include <map>
#include <memory>

class FTFont;
struct GLUquadric;

namespace tv::scheme {

// The rubber band's corners in scene units; the design view parks it far outside the scene when there is none.
struct RubberBand {
    static constexpr float kNone = -1000000;
    float x0 = kNone, y0 = kNone, x1 = kNone, y1 = kNone;
    bool IsSet() const { return x0 != kNone || y0 != kNone || x1 != kNone || y1 != kNone; }
};

class GlPainter {
public:
    GlPainter();
    ~GlPainter();
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    // Sets up the state, the font and the disc lists. Without a usable font, labels are left out and the answer is
    // the sentence for the program's log; empty otherwise.
    [[nodiscard]] QString Initialise();
    // Frees what OpenGL holds; the context must still be current.
    void Release();
    void SetIconProvider(IconProvider provider) { iconProvider_ = std::move(provider); }

    // Window size in logical pixels and the screen's device pixel ratio.
    void Resize(int width, int height, double devicePixelRatio);
    void Paint(const DrawList& list, const Camera& camera, const RubberBand& band);

    // Measures in the face that the labels are drawn in.
    const TextLayouter& Layouter() const { return layouter_; }
    // The font file found for the labels, empty when none.

private:
    class Metrics : public TextMetrics {
    public:
        FTFont* font = nullptr;
        float Width(QStringView text) const override;
        float Descent() const override { return descent; }
        float Ascent() const override { return ascent; }
        float descent = -7, ascent = 23;  // a face of 32 until one is loaded
    };

    void DrawGrid(const Camera& camera);
    void DrawPrimitive(const DrawList& list, const DrawItem& item);
    void DrawLabel(const DrawList& list, const DrawItem& item);
    void DrawIconItem(const DrawList& list, const DrawItem& item);
    unsigned DiscList(float radius, int slices);
    unsigned IconTexture(const QString& progId);

    std::unique_ptr<FTFont> font_;
    Metrics metrics_;
    TextLayouter layouter_{metrics_};
    QString fontFile_;
    GLUquadric* quadric_ = nullptr;
    std::map<std::pair<float, int>, unsigned> discLists_;
    QHash<QString, unsigned> iconTextures_;
    IconProvider iconProvider_;
    int width_ = 0, height_ = 0;
    double ratio_ = 1;
    float zoom_ = 1;
};

// The file of the labels' face: a sans-serif face with Cyrillic letters, as the system's font configuration has it.
QString FindLabelFontFile();

}  // namespace tv::scheme
