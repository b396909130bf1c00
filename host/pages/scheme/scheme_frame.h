// What one pass over the scheme produces: an ordered list of flat primitives with their depth, colour and pick
// name. The OpenGL painter draws it and the picker hit-tests it, so both see exactly the same shapes.
#pragma once

#include "host/project/pin_types.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <vector>

namespace tv::scheme {

// What a pick found. A typed name keeps the kinds apart at any table size, where numbers packed into one integer
// (index times 1000 plus a part, links from ten million) would collide from 10,000 components on.
struct PickName {
    enum class Kind : std::uint8_t { None, Body, Pin, Handle, Link };
    Kind kind = Kind::None;
    int index = -1;  // component or link index
    int part = 0;    // the pin number, or the handle kind

    static PickName Body(int component) { return {Kind::Body, component, 0}; }
    static PickName Pin(int component, int pin) { return {Kind::Pin, component, pin}; }
    static PickName Handle(int component, int handle) { return {Kind::Handle, component, handle}; }
    static PickName Link(int link) { return {Kind::Link, link, 0}; }
    bool IsNone() const { return kind == Kind::None; }
    bool operator==(const PickName&) const = default;
};

// The resize handles of a group element, numbered as the design view's handle kinds.
enum HandleKind {
    kHandleRight = 2,
    kHandleLeft = 3,
    kHandleLower = 4,
    kHandleUpper = 5,
    kHandleLowerLeft = 6,
    kHandleUpperLeft = 7,
    kHandleUpperRight = 8,
    kHandleLowerRight = 9,
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

// A model colour (0x00BBGGRR) with an alpha.
inline Rgba FromColorRef(ColorRef c, float alpha) {
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, alpha};
}

enum class Prim : std::uint8_t {
    Quad,       // points[first], points[first + 1]: opposite corners
    Polygon,    // a filled convex polygon
    LineStrip,  // an open polyline of `width` pixels
    LineLoop,   // a closed polyline
    Disc,       // points[first] the centre; `radius` and `slices` (4: a square standing on a corner)
    Ring,       // a circle outline of 16 segments
    Text,       // texts[text]: a label anchored at points[first]
    Icon,       // icons[text]: a component icon of 32 by 32 scene units with its lower-left corner at points[first]
};

struct DrawItem {
    Prim prim = Prim::Quad;
    PickName name;
    float z = 0;
    Rgba color;
    float width = 1;       // line width in pixels
    bool overlay = false;  // drawn without the depth test (link curves, rings)
    int first = 0, count = 0;
    float radius = 0;
    int slices = 16;
    int text = -1;
};

struct TextItem {
    QString text;
    float scale = 1;
    float maxWidth = 1000;
    bool centred = true;
};

class DrawList {
public:
    void Clear() {
        items.clear();
        points.clear();
        texts.clear();
        icons.clear();
        drawnBlocks = 0;
    }

    std::vector<DrawItem> items;
    std::vector<QPointF> points;
    std::vector<TextItem> texts;
    std::vector<QString> icons;  // ProgIDs
    int drawnBlocks = 0;
};

}  // namespace tv::scheme
