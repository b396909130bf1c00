// The buttons' appearance: lightened colours, the rounded outline with a choice of round corners, the gradient face
// with its gloss and caption that the latching and the push button share, and the picture button's panel.
#pragma once

#include "platform/window/window.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>

class QPainter;

namespace jov::controls {

// Each of red, green and blue moved `percent` per cent of the way to 255, in integers; the top byte is cleared.
std::uint32_t LightenColor(std::uint32_t colorRef, int percent);

// Which corners of a rounded rectangle are round.
enum class Corners { All = 0, Bottom = 1, Left = 2, Top = 3, Right = 4 };

// The closed outline of (x, y, width, height) with `radius` on the chosen corners.
QPainterPath RoundRectPath(int x, int y, int width, int height, int radius, Corners corners = Corners::All);

// One drawing of a gradient-faced button: a frame, a face filled from white at the top to `faceColor` at the
// bottom, a translucent gloss over its upper half and a centred caption. Every field shapes the picture, so two
// equal plans draw the same.
struct ButtonFacePlan {
    enum class FacePen { None, Solid, Gradient };

    QRgb background = 0;
    QRect frame;
    QRgb framePen = 0;
    QRgb frameBrush = 0;  // transparent: none
    QRect gradient;       // the rectangle the face gradient spans
    QRgb faceColor = 0;
    QRect face;
    FacePen facePen = FacePen::None;
    QRgb facePenColor = 0;  // FacePen::Solid
    QRect gloss;
    QRgb glossColor = 0;
    bool fillFirst = false;  // fill the outlines, then draw their pens (otherwise pens first)
    QRect captionBox;
    QString caption;
    int points = 0;
    std::int32_t style = 0;
    QRgb textColor = 0;

    bool operator==(const ButtonFacePlan&) const = default;
};

void PaintButtonFace(QPainter& painter, const ButtonFacePlan& plan, int width, int height);

// The latching button's look for its state. `kept` is the face rectangle of the last drawing: a disabled button
// keeps it, an enabled one sets it.
struct LatchingState {
    QRgb background = 0;
    bool enabled = true, on = false, pressed = false, hover = false, animation = false;
    std::uint32_t onColor = 0, offColor = 0, animatedColor = 0;  // COLORREF
    QString onCaption, offCaption;
    int textSize = 0;
    std::int32_t style = 0;
};
ButtonFacePlan LatchingFace(const LatchingState& state, const tv::Rect& bounds, QRect& kept);

// The push button's look: released, hovered (light or animated face) and held down while hovered.
struct PushState {
    QRgb background = 0;
    bool enabled = true, pressed = false, hover = false, animation = true;
    std::uint32_t faceColor = 0, buttonColor = 0, light = 0, middle = 0, dark = 0, animatedColor = 0;  // COLORREF
    QString caption;
    int textSize = 0;
    std::int32_t style = 0;
};
ButtonFacePlan PushFace(const PushState& state, const tv::Rect& bounds);

// The picture button: a blue rounded panel and, inset while it is held down, its picture stretched over it: a
// built-in image (a glyph on a tile of the icon set) or an image from a file; with neither, the panel alone.
struct Picture {
    QString glyph;
    QRgb tile = 0;
    QImage image;
};
int PictureInset(int width, int height, bool pressed);
void PaintPictureFace(QPainter& painter, const tv::Rect& bounds, QRgb background, const Picture& picture, bool pressed);

}  // namespace jov::controls
