// The scheme's OpenGL drawing: fixed-function state, the grid, primitives, texture-font labels and icon textures.
#include "host/pages/scheme/scheme_gl_painter.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <string>

namespace tv::scheme {
namespace {

// The face is opened at 72 dpi, where one point is one pixel, so glyph measures come out in units
// of a 32-pixel face and each label's scale turns them into scene units.
constexpr unsigned kFaceSize = 32;
constexpr GLclampf kBackground[] = {1.0f, 0.984f, 0.941f, 1.0f};

void Color(Rgba c) {
    glColor4f(c.r, c.g, c.b, c.a);
}

// Where wchar_t has 32 bits, a surrogate pair becomes one character, so the length passed to the
// font has to come from the result and not from the QString.
std::wstring Wide(QStringView text) {
    return text.toString().toStdWString();
}

}  // namespace

// Returns an empty string when the configuration cannot be loaded or the match names no file. The
// configuration, pattern and match are all owned here and destroyed before returning.
QString FindLabelFontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    // The labels are Russian and the pin mark is "Ʃ" (U+01A9): ask for a sans-serif face that covers both.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:lang=ru:charset=1a9"));
    // Fontconfig expects both substitutions to be applied to a pattern before FcFontMatch is
    // called on it.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    QString file;
    FcChar8* path = nullptr;
    // The path points into the match, so it is copied into the QString before the match is
    // destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = QString::fromUtf8(reinterpret_cast<const char*>(path));
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// The width is in face units, before any label scale. Without a font it is estimated at half the
// face size per UTF-16 unit, 48 for three letters, so that layout and picking still get usable
// numbers.
float GlPainter::Metrics::Width(QStringView text) const {
    if (text.isEmpty()) return 0;
    if (font == nullptr) return 16.0f * static_cast<float>(text.size());
    const std::wstring wide = Wide(text);
    return font->Advance(wide.c_str(), static_cast<int>(wide.size()));
}

// Constructor and destructor are defined here because the header only forward-declares FTFont, and
// the unique_ptr needs the complete type to delete it.
GlPainter::GlPainter() = default;

// This does not call Release, so the owner has to do that first, while the context is current.
GlPainter::~GlPainter() = default;

// Should run before any layout is requested: the layouter caches by text, scale and width alone,
// so layouts measured earlier would keep the estimated widths.
QString GlPainter::Initialise() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Later shapes at the same depth are drawn over earlier ones, as each layer is meant to cover the one before.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);

    fontFile_ = FindLabelFontFile();
    if (!fontFile_.isEmpty()) {
        auto font = std::make_unique<FTTextureFont>(fontFile_.toLocal8Bit().constData());
        if (font->Error() == 0 && font->FaceSize(kFaceSize, 72)) {
            font->UseDisplayList(false);
            font_ = std::move(font);
        }
    }
    // Only the labels are lost here. The OpenGL state is already set, and the metrics keep their
    // default ascent and descent with estimated widths.
    if (font_ == nullptr)
        return fontFile_.isEmpty()
                   ? QStringLiteral("Подписи схемы связей не показаны: не найден шрифт.")
                   : QStringLiteral("Подписи схемы связей не показаны: шрифт %1 не читается.").arg(fontFile_);
    metrics_.font = font_.get();
    // "Q" stands for the whole face: a capital's height above the baseline and a tail below it.
    // The lower value is therefore usually negative, and line heights are computed as ascent minus
    // descent.
    const FTBBox box = font_->BBox(L"Q");
    metrics_.descent = box.Lower().Yf();
    metrics_.ascent = box.Upper().Yf();
    return {};
}

// Maps and pointers are reset as well, so a second call does nothing. Discs and icons would be
// rebuilt on demand, but the font returns only through Initialise.
void GlPainter::Release() {
    for (const auto& [key, list] : discLists_)
        glDeleteLists(list, 1);
    discLists_.clear();
    for (unsigned texture : iconTextures_)
        glDeleteTextures(1, &texture);
    iconTextures_.clear();
    if (quadric_ != nullptr) gluDeleteQuadric(quadric_);
    quadric_ = nullptr;
    // Cleared before the font is destroyed, so that the metrics, which the layouter keeps using,
    // never hold a dangling pointer.
    metrics_.font = nullptr;
    font_.reset();
}

// Only stores the values; the viewport and projection are set from them at every Paint.
void GlPainter::Resize(int width, int height, double devicePixelRatio) {
    width_ = width;
    height_ = height;
    ratio_ = devicePixelRatio;
}

void GlPainter::Paint(const DrawList& list, const Camera& camera, const RubberBand& band) {
    // The scene is laid out in logical pixels; the framebuffer has the screen's device pixels.
    glViewport(0, 0, static_cast<GLsizei>(std::lround(width_ * ratio_)),
               static_cast<GLsizei>(std::lround(height_ * ratio_)));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one logical pixel, with the origin in the middle of the window and y upward.
    // Together with the eye at z 999 this keeps scene depths from -1 to 1999, and a greater z is
    // nearer.
    glOrtho(-width_ / 2.0, width_ / 2.0, -height_ / 2.0, height_ / 2.0, -1000, 1000);
    gluLookAt(0, 0, 999, 0, 0, 0, 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Stored because DrawGrid takes the zoom from this member.
    zoom_ = camera.Zoom();
    // The calls apply to a point in reverse order: it is scaled first and then moved by the pan,
    // which is therefore in pixels. With zoom 2 and pan (10, 5) the scene point (30, 20) lands at
    // (50, 45).
    glTranslatef(static_cast<float>(-camera.Pan().x()), static_cast<float>(camera.Pan().y()), 0);
    glScalef(zoom_, zoom_, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    DrawGrid(camera);
    for (const scheme::DrawItem& item : list.items)
        DrawPrimitive(list, item);
    if (band.IsSet()) {
        // OpenGL line widths are in device pixels and not affected by the matrix, so they are
        // multiplied by the ratio and look equally thick at every zoom.
        glLineWidth(static_cast<float>(2 * ratio_));
        glColor4f(0, 0, 0, 0.5f);
        glBegin(GL_LINE_LOOP);
        glVertex3f(band.x0, band.y0, 1);
        glVertex3f(band.x0, band.y1, 1);
        glVertex3f(band.x1, band.y1, 1);
        glVertex3f(band.x1, band.y0, 1);
        glEnd();
    }
    glFlush();
    glPopMatrix();
}

void GlPainter::DrawGrid(const Camera& camera) {
    const float ratio = static_cast<float>(ratio_);
    glLineWidth(2 * ratio);
    glColor4f(0.6f, 0.6f, 0.6f, 0.8f);
    glBegin(GL_LINE_LOOP);
    glVertex3i(kSceneXMin, kSceneYMax, 0);
    glVertex3i(kSceneXMax, kSceneYMax, 0);
    glVertex3i(kSceneXMax, kSceneYMin, 0);
    glVertex3i(kSceneXMin, kSceneYMin, 0);
    glEnd();
    glBegin(GL_LINES);
    glVertex3i(kSceneXMin, 0, 0);
    glVertex3i(kSceneXMax, 0, 0);
    glVertex3i(0, kSceneYMax, 0);
    glVertex3i(0, kSceneYMin, 0);
    glEnd();

    // Only the lines in view are drawn; the others are the same lines, clipped away.
    const SceneArea v = camera.VisibleArea();
    glLineWidth(ratio);
    // GridSpacing has to return at least 10. The second pass uses a tenth of it in integer
    // arithmetic, and a spacing of 0 would never end the loop over k.
    int spacing = GridSpacing(zoom_);
    for (int pass = 0; pass < 2; ++pass) {
        glColor4f(0.6f, 0.6f, 0.6f, pass == 0 ? 0.6f : 0.4f);
        glBegin(GL_LINES);
        const auto lines = [spacing](int max, float from, float to, auto&& put) {
            // Starts at 1 and stops short of max because the axes and the frame are already drawn.
            // Spacing 100 with max 1000 gives 100 to 900, each mirrored to the negative side,
            // which relies on a scene centred on 0.
            for (int k = 1; k * spacing < max; ++k) {
                const float at = static_cast<float>(k * spacing);
                if (at >= from && at <= to) put(at);
                if (-at >= from && -at <= to) put(-at);
            }
        };
        lines(kSceneYMax, v.yMin, v.yMax, [](float y) {
            glVertex3f(kSceneXMin, y, 0);
            glVertex3f(kSceneXMax, y, 0);
        });
        lines(kSceneXMax, v.xMin, v.xMax, [](float x) {
            glVertex3f(x, kSceneYMax, 0);
            glVertex3f(x, kSceneYMin, 0);
        });
        glEnd();
        spacing /= 10;
    }
}

void GlPainter::DrawPrimitive(const DrawList& list, const scheme::DrawItem& item) {
    const QPointF* p = list.points.data() + item.first;
    const float ratio = static_cast<float>(ratio_);
    // With the depth test off nothing is written to the depth buffer either, so an overlay covers
    // what is there without hiding later items. Cases must leave by break, not return, or the test
    // would stay off.
    if (item.overlay) glDisable(GL_DEPTH_TEST);
    switch (item.prim) {
        case Prim::Quad: {
            // The two points may be any opposite corners.
            const double x0 = std::min(p[0].x(), p[1].x()), x1 = std::max(p[0].x(), p[1].x());
            const double y0 = std::min(p[0].y(), p[1].y()), y1 = std::max(p[0].y(), p[1].y());
            Color(item.color);
            glBegin(GL_QUADS);
            glVertex3d(x0, y0, item.z);
            glVertex3d(x1, y0, item.z);
            glVertex3d(x1, y1, item.z);
            glVertex3d(x0, y1, item.z);
            glEnd();
            break;
        }
        case Prim::Polygon:
            Color(item.color);
            // GL_POLYGON is only defined for convex outlines, and the hit test in the picking code
            // relies on the same.
            glBegin(GL_POLYGON);
            for (int k = 0; k < item.count; ++k)
                glVertex3d(p[k].x(), p[k].y(), item.z);
            glEnd();
            break;
        case Prim::LineStrip:
        case Prim::LineLoop:
            glEnable(GL_LINE_SMOOTH);
            glLineWidth(item.width * ratio);
            Color(item.color);
            glBegin(item.prim == Prim::LineLoop ? GL_LINE_LOOP : GL_LINE_STRIP);
            for (int k = 0; k < item.count; ++k)
                glVertex3d(p[k].x(), p[k].y(), item.z);
            glEnd();
            glDisable(GL_LINE_SMOOTH);
            break;
        case Prim::Disc:
            Color(item.color);
            glPushMatrix();
            // The shared lists hold discs centred on the origin, so each one is moved into place.
            glTranslated(p[0].x(), p[0].y(), item.z);
            glCallList(DiscList(item.radius, item.slices));
            glPopMatrix();
            break;
        case Prim::Ring:
            glEnable(GL_LINE_SMOOTH);
            glLineWidth(item.width * ratio);
            Color(item.color);
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 16; ++k) {
                const double a = 2 * M_PI * k / 16;
                glVertex3d(p[0].x() + item.radius * std::cos(a), p[0].y() + item.radius * std::sin(a), item.z);
            }
            glEnd();
            glDisable(GL_LINE_SMOOTH);
            break;
        case Prim::Text:
            DrawLabel(list, item);
            break;
        case Prim::Icon:
            DrawIconItem(list, item);
            break;
    }
    if (item.overlay) glEnable(GL_DEPTH_TEST);
}

void GlPainter::DrawLabel(const DrawList& list, const scheme::DrawItem& item) {
    if (font_ == nullptr) return;
    const TextItem& t = list.texts[item.text];
    // The reference points into the layouter's cache, where a later Get may clear or move entries;
    // do not call Get again while the lines are being drawn.
    const TextLayout& layout = layouter_.Get(t.text, t.scale, t.maxWidth);
    const QPointF at = list.points[item.first];
    Color(item.color);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        const std::wstring wide = Wide(QStringView(layout.text).mid(line.start, line.length));
        glPushMatrix();
        glTranslated(at.x(), at.y(), item.z);
        glScalef(t.scale, t.scale, 0);
        glTranslatef(t.centred ? -line.width / 2 : 0, layout.Baseline(static_cast<int>(i)), 0);
        font_->Render(wide.c_str(), static_cast<int>(wide.size()));
        glPopMatrix();
    }
}

void GlPainter::DrawIconItem(const DrawList& list, const scheme::DrawItem& item) {
    // For icons, item.text is an index into list.icons, not into the texts.
    const unsigned texture = IconTexture(list.icons[item.text]);
    const QPointF p = list.points[item.first];
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture is multiplied by the current colour, so white leaves the icon unchanged.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    // The point is the icon's lower left corner, and the side of 32 scene units must match the
    // rectangle tested in Hits.
    glTexCoord2f(0, 0);
    glVertex3d(p.x(), p.y(), item.z);
    glTexCoord2f(1, 0);
    glVertex3d(p.x() + 32, p.y(), item.z);
    glTexCoord2f(1, 1);
    glVertex3d(p.x() + 32, p.y() + 32, item.z);
    glTexCoord2f(0, 1);
    glVertex3d(p.x(), p.y() + 32, item.z);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    // Left enabled, texturing would also affect the plain shapes that follow.
    glDisable(GL_TEXTURE_2D);
}

// Discs of equal radius and slice count share one list, built at first use. GL_COMPILE records
// without drawing, so the caller still has to call the list.
unsigned GlPainter::DiscList(float radius, int slices) {
    const auto key = std::make_pair(radius, slices);
    if (auto it = discLists_.find(key); it != discLists_.end()) return it->second;
    if (quadric_ == nullptr) quadric_ = gluNewQuadric();
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    gluDisk(quadric_, 0, radius, slices, 1);
    glEndList();
    discLists_.emplace(key, list);
    return list;
}

// The result is kept whether it came from the provider or the fallback, so an icon that becomes
// available later is not picked up until Release empties the cache.
unsigned GlPainter::IconTexture(const QString& progId) {
    if (auto it = iconTextures_.find(progId); it != iconTextures_.end()) return *it;
    // Drawn at twice the block's icon size, so that it stays sharp when zoomed in and on dense screens.
    QImage image = iconProvider_ ? iconProvider_(progId) : QImage();
    if (image.isNull()) image = DefaultComponentIcon(progId, 64);
    // QImage stores the top row first while OpenGL takes the first row as the bottom one, hence
    // the flip. The format gives bytes in RGBA order with straight alpha, as the upload and the
    // blend function expect.
    image = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter needs mipmaps; as none are uploaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps linear filtering from mixing in texels of the opposite edge along the icon's border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    iconTextures_.insert(progId, texture);
    return texture;
}

}  // namespace tv::scheme
