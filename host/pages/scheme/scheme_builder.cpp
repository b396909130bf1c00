// The scheme pass: what each group, link and block of one design view looks like at the current zoom.
#include "host/pages/scheme/scheme_builder.h"

#include "host/pages/scheme/scheme_geometry.h"

#include <initializer_list>

namespace tv::scheme {
namespace {

constexpr Rgba kSelection{1.0f, 0.2f, 0.2f, 0.8f};
// Outlines the front entry of the model's selected components; the other selected blocks get
// kSelection.
constexpr Rgba kFirstSelection{1.0f, 0.4f, 0.0f, 0.8f};
constexpr Rgba kBlockBody{0.14f, 0.14f, 0.14f, 0.8f};
constexpr Rgba kBlockFace{0.9f, 0.9f, 0.9f, 0.8f};
constexpr Rgba kDebugFace{0.99f, 0.6f, 0.6f, 0.99f};
constexpr Rgba kFrameLines{0.5f, 0.5f, 0.5f, 0.8f};
constexpr Rgba kDarkText{0.13f, 0.13f, 0.13f, 0.8f};
constexpr Rgba kPinNameText{0.98f, 0.98f, 0.98f, 1.0f};
constexpr Rgba kFaintLabel{0.4f, 0.4f, 0.4f, 0.5f};
constexpr Rgba kCornerHandle{0.95f, 0.9f, 0.6f, 0.9f};
constexpr Rgba kEdgeHandle{0.9f, 0.95f, 0.6f, 0.9f};
constexpr ColorRef kSelectedLink = 0x3333FF;        // red 255, green 51, blue 51
constexpr ColorRef kSelectedLinkBorder = 0x181878;  // red 120, green 24, blue 24
// Above a group's body (0.8) and title strip (0.9), below its caption (0.99) and the blocks (1 and
// up). Link curves are also marked as overlay, so this depth does not hide them when drawn.
constexpr float kLinkZ = 0.95f;

// Appends primitives in the coordinates of one block, whose origin sits at the block's left and top field.
class Emitter {
public:
    // Keeps a reference to the list, so the list must outlive the emitter.
    Emitter(DrawList& out, float zoom) : out_(out), zoom_(zoom) {}

    // Origin and name stay in force for every primitive added until they are set again, so each
    // caller sets them before drawing its own part.
    void SetOrigin(QPointF origin) { origin_ = origin; }
    void SetName(PickName name) { name_ = name; }
    float Zoom() const { return zoom_; }

    void Quad(QPointF a, QPointF b, float z, Rgba color) { Add(Prim::Quad, z, color, {a, b}); }
    void Polygon(std::initializer_list<QPointF> points, float z, Rgba color) { Add(Prim::Polygon, z, color, points); }
    void Loop(std::initializer_list<QPointF> points, float z, Rgba color, float width) {
        Add(Prim::LineLoop, z, color, points).width = width;
    }
    void Line(QPointF a, QPointF b, float z, Rgba color, float width) {
        Add(Prim::LineStrip, z, color, {a, b}).width = width;
    }
    void Disc(QPointF centre, float radius, int slices, float z, Rgba color) {
        DrawItem& item = Add(Prim::Disc, z, color, {centre});
        item.radius = radius;
        item.slices = slices;
    }
    void Ring(QPointF centre, float radius, float z, Rgba color, float width) {
        DrawItem& item = Add(Prim::Ring, z, color, {centre});
        item.radius = radius;
        item.width = width;
        item.overlay = true;
    }
    // An empty label adds neither an item nor a text entry. Otherwise the item stores the index
    // its text is about to get, so the size is read before the push.
    void Text(QPointF anchor, float z, Rgba color, const QString& text, float scale, float maxWidth, bool centred) {
        if (text.isEmpty()) return;
        Add(Prim::Text, z, color, {anchor}).text = static_cast<int>(out_.texts.size());
        out_.texts.push_back({text, scale, maxWidth, centred});
    }
    // The item's `text` field is an index into the icons here, not into the texts; the primitive's
    // kind tells which list is meant.
    void Icon(QPointF lowerLeft, float z, const QString& progId) {
        Add(Prim::Icon, z, {1, 1, 1, 1}, {lowerLeft}).text = static_cast<int>(out_.icons.size());
        out_.icons.push_back(progId);
    }
    // Add takes an initializer list, so the item starts with no points, and the samples and their
    // count are filled in afterwards. This works because `first` already marks the end of the
    // point list.
    DrawItem& Strip(std::span<const QPointF> points, float z, Rgba color, float width) {
        DrawItem& item = Add(Prim::LineStrip, z, color, {});
        for (const QPointF& p : points)
            out_.points.push_back(origin_ + p);
        item.count = static_cast<int>(points.size());
        item.width = width;
        return item;
    }

private:
    // Points are stored in scene coordinates: with the origin at (200, 100), a local (5, 10)
    // becomes (205, 110). The returned reference points into a growing vector, so finish with it
    // before adding the next item.
    DrawItem& Add(Prim prim, float z, Rgba color, std::initializer_list<QPointF> points) {
        DrawItem& item = out_.items.emplace_back();
        item.prim = prim;
        item.name = name_;
        item.z = z;
        item.color = color;
        item.first = static_cast<int>(out_.points.size());
        item.count = static_cast<int>(points.size());
        for (const QPointF& p : points)
            out_.points.push_back(origin_ + p);
        return item;
    }

    DrawList& out_;
    float zoom_;
    QPointF origin_;
    PickName name_;
};

bool IsOnPage(const CompRecord& r, int page) {
    return !r.isOperatorView && r.page == page;
}

// Scene y grows upwards, so local y = 0 is the lower edge and h the upper one. The handles lie
// wholly outside the body's rectangle and can share its depth of 0.8 without overlapping it.
void DrawGroup(Emitter& e, int index, const CompRecord& r) {
    const float w = static_cast<float>(r.blockRect.Width()), h = static_cast<float>(r.blockRect.Height());
    const Rgba color = FromColorRef(r.color, 1);
    if (r.selected) {
        // Corners are L-shapes reaching 10 into each edge, given as two bars each.
        struct Corner {
            int handle;
            bool right, upper;
        };
        for (const Corner c : {Corner{kHandleLowerLeft, false, false}, Corner{kHandleLowerRight, true, false},
                               Corner{kHandleUpperLeft, false, true}, Corner{kHandleUpperRight, true, true}}) {
            // Mirrors the lower-left corner's bars to the other corners. For a 200 by 100 group,
            // (-5, -5) becomes (205, 105) at the upper right. The two points may then swap order,
            // which a quad given by opposite corners allows.
            const auto at = [&](float x, float y) { return QPointF(c.right ? w - x : x, c.upper ? h - y : y); };
            e.SetName(PickName::Handle(index, c.handle));
            e.Quad(at(-5, -5), at(10, 0), 0.8f, kCornerHandle);
            e.Quad(at(-5, 0), at(0, 10), 0.8f, kCornerHandle);
        }
        e.SetName(PickName::Handle(index, kHandleLower));
        // The edge bars start 10 units in from each end, where the corner bars stop, so a pick
        // near a corner names the corner handle.
        e.Quad({10, -5}, {w - 10, 0}, 0.8f, kEdgeHandle);
        e.SetName(PickName::Handle(index, kHandleUpper));
        e.Quad({10, h}, {w - 10, h + 5}, 0.8f, kEdgeHandle);
        e.SetName(PickName::Handle(index, kHandleLeft));
        e.Quad({-5, 10}, {0, h - 10}, 0.8f, kEdgeHandle);
        e.SetName(PickName::Handle(index, kHandleRight));
        e.Quad({w, 10}, {w + 5, h - 10}, 0.8f, kEdgeHandle);
    }
    e.SetName(PickName::Body(index));
    // Pulls a colour channel towards white, keeping 30 % of its distance: 0 becomes 0.7, 0.5
    // becomes 0.85 and 1 stays 1. The body is thus a pale version of the title strip's colour.
    const auto tint = [](float c) { return 1 - (1 - c) * 0.3f; };
    e.Quad({0, 0}, {w, h}, 0.8f, {tint(color.r), tint(color.g), tint(color.b), 0.9f});
    e.Quad({1, 1}, {w - 1, 24}, 0.9f, {color.r, color.g, color.b, 0.5f});
    e.Text({w / 2, 12}, 0.99f, {0, 0, 0, 0.9f}, r.caption, 0.4f, 1000, true);
}

// Adds nothing for a pin type that is not shown. The ring and letter need a zoom above 0.75, so at
// the 0.75 step itself a pin is a bare disc or square.
void DrawPinMarker(Emitter& e, QPointF at, int pinType) {
    const PinMarker m = PinMarkerOf(pinType);
    if (!m.shown) return;
    if (m.square)
        e.Disc(at, 6, 4, 3, {m.ring.r, m.ring.g, m.ring.b, 1.0f});
    else
        e.Disc(at, 6, 16, 3, {m.disc.r, m.disc.g, m.disc.b, 0.95f});
    if (e.Zoom() > 0.75f) {
        if (!m.square) e.Ring(at, 6, 4, {m.ring.r, m.ring.g, m.ring.b, 0.7f}, 2);
        e.Text(at + QPointF(-0.5, 0.5), 5, kDarkText, QString::fromUtf8(m.letter), 0.3f, 1000, true);
    }
}

// Detail depends on the zoom. At 0.5 the caption is faint; at 0.75 it is dark; from 1 on the two
// frame lines appear as well. Below 0.5 just the body, face, icon, wide-block pin fields and a
// selection outline remain. Everything here carries the body's pick name; BuildScene adds the pins
// under their own names.
void DrawBlock(Emitter& e, int index, const CompRecord& r, bool decorate, bool first) {
    const float zoom = e.Zoom();
    const float w = static_cast<float>(r.blockRect.Width()), h = static_cast<float>(r.blockRect.Height());
    const auto pins = UsedPins(r);
    e.SetName(PickName::Body(index));
    if (decorate) {
        const Rgba outline = first ? kFirstSelection : kSelection;
        e.Quad({-3, -3}, {w + 3, h + 3}, 1, outline);
        // These discs have radius 10 and the pin markers 6, so 4 units of outline show around each
        // marker. Both start at zoom 0.5, and the four-slice shape follows the manage pins'
        // square.
        if (zoom >= 0.5f)
            for (const ContactSlot& slot : pins)
                if (const auto at = PinOffset(slot, w, h))
                    e.Disc(*at, 10,
                           Is(slot.pinType, jov::PinType::OUT_MANAGE) || Is(slot.pinType, jov::PinType::IN_MANAGE) ? 4
                                                                                                                   : 16,
                           1, outline);
    }
    e.Quad({0, 0}, {w, h}, 1, kBlockBody);
    e.Quad({1, 1}, {w - 1, h - 1}, 2, r.isDebug ? kDebugFace : kBlockFace);
    if (zoom >= 0.5f) {
        if (zoom > 0.75f) {
            e.Line({w / 2 - 19, h - 1}, {w / 2 - 19, 1}, 2.5f, kFrameLines, 2);
            e.Line({w / 2 + 19, h - 1}, {w / 2 + 19, 1}, 2.5f, kFrameLines, 2);
        }
        e.Text({w / 2, h + 9}, 4, zoom >= 0.75f ? Rgba{0, 0, 0, 0.9f} : kFaintLabel, r.caption, 0.4f, 1000, true);
    }
    if (r.wideBlock) {
        // Half the height of a pin's name field in scene units: 9 up to zoom 1, 8.5 from 1.5 to 3,
        // and 8 at 4 and 5.
        const float half = zoom <= 1 ? 9.0f : (zoom >= 1.5f && zoom <= 3 ? 8.5f : 8.0f);
        for (const ContactSlot& slot : pins) {
            const bool left = Is(slot.side, jov::PinSide::Left);
            if (!left && !Is(slot.side, jov::PinSide::Right)) continue;
            // At a width of 180 the left fields run from 10.8 to 68.4 and the right ones from
            // 111.6 to 169.2. Each is 57.6 wide, which leaves 53.6 for the text.
            const float x0 = left ? 0.06f * w : 0.62f * w, x1 = left ? 0.38f * w : 0.94f * w;
            const float y = slot.y * h;
            e.Quad({x0, y - half}, {x1, y + half}, 3, zoom > 0.75f ? kBlockBody : kFaintLabel);
            if (zoom >= 1) {
                e.Loop({{x0, y - half}, {x1, y - half}, {x1, y + half}, {x0, y + half}}, 3.1f, kFrameLines, 1);
                // From zoom 3 on the field shows the pin's description at half the text scale in
                // place of its short name.
                const bool described = zoom >= 3;
                e.Text({(x0 + x1) / 2, y}, 4, kPinNameText, described ? slot.description : slot.shortName,
                       described ? 0.15f : 0.3f, 0.32f * w - 4, true);
            }
        }
    }
    e.Icon({w / 2 - 16, h / 2 - 16}, 4, r.progId);
}

// Takes its end points in scene coordinates, so the emitter's origin must be zero. A number of 0
// means no label, and below zoom 1 the label is left out too.
void DrawLinkCurve(Emitter& e, QPointF a, QPointF b, int number, ColorRef color, bool horizontal) {
    const CurvePoints control = LinkControlPoints(a, b, horizontal);
    const auto samples = EvaluateCurve(control);
    // Line widths are in pixels, so multiplying by the zoom keeps the curve 3 scene units thick: 6
    // pixels at zoom 2.
    e.Strip(samples, kLinkZ, FromColorRef(color, 0.8f), 3 * e.Zoom()).overlay = true;
    if (e.Zoom() >= 1 && number > 0) {
        const QPointF at = control.LabelPoint();
        e.Quad(at + QPointF(-12, -5.5), at + QPointF(12, 4.5), 4.9f, FromColorRef(color, 0.8f));
        e.Text(at, 5, {0, 0, 0, 0.8f}, QString::number(number), 0.3f, 1000, true);
    }
}

void DrawLinkTab(Emitter& e, QPointF at, bool secondEnd, const QString& caption, ColorRef border, ColorRef fill) {
    // The hexagon spans x from 7 to 99 relative to `o`. A first end's tab therefore covers about 6
    // to 98 units right of its pin, and a second end's the same distance to the left, so both
    // clear the pin marker of radius 6.
    const QPointF o = at + QPointF(secondEnd ? -105.005 : -1.015, 0);
    const auto p = [o](double x, double y) { return o + QPointF(x, y); };
    e.Polygon({p(10.01, -6), p(96.01, -6), p(99, 0), p(96.01, 6), p(10.01, 6), p(7, 0)}, 2, FromColorRef(fill, 0.8f));
    if (e.Zoom() > 0.75f) {
        e.Loop({p(10.01, -6), p(96.01, -6), p(99, 0), p(96.01, 6), p(10.01, 6), p(7, 0)}, 2.1f,
               FromColorRef(border, 0.95f), 2);
        // A little larger than a pin letter, so that the caption stays legible at the default zoom.
        e.Text(p(10.5, 1), 2.2f, kDarkText, caption, 0.26f, 86, false);
    }
}

SceneArea Grown(SceneArea a, float by) {
    return {a.xMin - by, a.xMax + by, a.yMin - by, a.yMax + by};
}

// Links within a page, and the one being drawn, become curves; a link between pages becomes a
// captioned tab at each end that lies on this page.
void DrawLinks(Emitter& e, const CCommon& model, const SceneView& view, const SceneArea& visible) {
    int number = 0;
    for (int j = 0; j < model.LinkCount(); ++j) {
        const ConnLinkRecord& link = model.Link(j);
        if (link.firstWindow == 0 && link.secondWindow == 0) continue;
        // Counting comes before the later skips so that a number does not change with scrolling or
        // page: selected links 2, 5 and 7 are 1, 2 and 3 even if 5 is out of view.
        if (link.selected) ++number;  // numbered in link-table order, whether in view or not
        if (model.running || !model.IsComponentIndex(link.FirstIndex())) continue;
        const CompRecord& a = model.Component(link.FirstIndex());
        const ContactSlot* firstSlot = a.Contact(link.firstPin);
        if (firstSlot == nullptr) continue;
        const CompRecord* b =
            model.IsComponentIndex(link.SecondIndex()) ? &model.Component(link.SecondIndex()) : nullptr;
        // Past the next check, a link that is not active has both `b` and `secondSlot` set. The
        // dereferences further down rely on this.
        const ContactSlot* secondSlot = b != nullptr ? b->Contact(link.secondPin) : nullptr;
        // A link being drawn ends at the mouse; any other needs its second pin.
        if (!link.active && secondSlot == nullptr) continue;
        const QPointF first = LinkEnd(a, *firstSlot);
        const QPointF second = link.active ? view.camera.ToScene(view.mouse) : LinkEnd(*b, *secondSlot);

        e.SetName(PickName::Link(j));
        if (link.samePage || link.active) {
            // The one being drawn has no second component yet, and is shown wherever its first end is.
            if (a.page != view.page || (!link.active && b->page < 0)) continue;
            const bool horizontal = !Is(firstSlot->side, jov::PinSide::Bottom);
            // The margin of 12 leaves room for the number plate, which reaches 12 units to either
            // side of its point.
            if (!Grown(LinkControlPoints(first, second, horizontal).Bounds(), 12).Intersects(visible)) continue;
            DrawLinkCurve(e, first, second, link.selected ? number : 0, link.selected ? kSelectedLink : link.color,
                          horizontal);
            continue;
        }
        // The tab names the component at the far end but takes its colours from the pin at the
        // near end. The tested box reaches 106 units both ways, so it covers a tab on either side.
        const auto tab = [&](QPointF at, bool secondEnd, const CompRecord& other, const ContactSlot& slot) {
            const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
            if (!SceneArea{x - 106, x + 106, y - 6, y + 6}.Intersects(visible)) return;
            DrawLinkTab(e, at, secondEnd, other.caption, link.selected ? kSelectedLinkBorder : slot.linkColor,
                        link.selected ? kSelectedLink : slot.fillColor);
        };
        if (a.page == view.page) tab(first, false, *b, *firstSlot);
        if (b->page == view.page) tab(second, true, a, *secondSlot);
    }
}

}  // namespace

// BuildScene reads these marks but cannot set them, as its model is const, so they show in scenes
// built after this call.
void MarkScene(CCommon& model, const SceneView& view) {
    for (int i = 0; i < model.ComponentCount(); ++i) {
        CompRecord& r = model.Component(i);
        if (IsOnPage(r, view.page) && r.blockRect.Width() == kWideBlockWidth) r.wideBlock = true;
    }
    if (model.running) return;
    for (int j = 0; j < model.LinkCount(); ++j) {
        ConnLinkRecord& link = model.Link(j);
        // Skipping links that are already selected keeps them from entering the selected list a
        // second time. The flag and the list entry are set together below and must stay in step.
        if (link.selected || (link.firstWindow == 0 && link.secondWindow == 0)) continue;
        const auto selected = [&model](int i) { return model.IsComponentIndex(i) && model.Component(i).selected; };
        if (selected(link.FirstIndex()) || selected(link.SecondIndex())) {
            link.selected = true;
            model.selectedLinks.push_back(j);
        }
    }
}

// Groups come first, then links, then blocks with their pins. While the model runs, DrawLinks adds
// nothing.
void BuildScene(const CCommon& model, const SceneView& view, bool decorate, DrawList& out) {
    out.Clear();
    const float zoom = view.camera.Zoom();
    const SceneArea visible = view.camera.VisibleArea();
    Emitter e(out, zoom);
    // With nothing selected this is -1, which matches no component index.
    const int firstSelected = model.selectedComponents.empty() ? -1 : model.selectedComponents.front();

    for (int i = 0; i < model.ComponentCount(); ++i) {
        const CompRecord& r = model.Component(i);
        if (!IsOnPage(r, view.page) || !r.IsGroupBox() || !IsBlockVisible(r.blockRect, visible)) continue;
        e.SetOrigin(QPointF(r.blockRect.left, r.blockRect.top));
        ++out.drawnBlocks;
        DrawGroup(e, i, r);
    }

    // Link ends are already scene coordinates; without this reset they would be shifted by the
    // last group's origin.
    e.SetOrigin({});
    DrawLinks(e, model, view, visible);

    for (int i = 0; i < model.ComponentCount(); ++i) {
        const CompRecord& r = model.Component(i);
        if (!IsOnPage(r, view.page) || r.IsGroupBox() || !r.HasLiveWindow() || !IsBlockVisible(r.blockRect, visible))
            continue;
        e.SetOrigin(QPointF(r.blockRect.left, r.blockRect.top));
        ++out.drawnBlocks;
        DrawBlock(e, i, r, r.selected && decorate, i == firstSelected);
        if (zoom < 0.5f) continue;
        const float w = static_cast<float>(r.blockRect.Width()), h = static_cast<float>(r.blockRect.Height());
        const auto pins = UsedPins(r);
        for (std::size_t k = 0; k < pins.size(); ++k) {
            const ContactSlot& slot = pins[k];
            // The pin number is the 1-based position among the used pins. A pin without a place on
            // the block is skipped but still uses up its number, so later pins keep theirs.
            e.SetName(PickName::Pin(i, static_cast<int>(k) + 1));
            const auto at = PinOffset(slot, w, h);
            if (!at) continue;
            DrawPinMarker(e, *at, slot.pinType);
            if (Is(slot.side, jov::PinSide::Left) && zoom > 1 && slot.flagA)
                e.Text(*at + QPointF(6, 0), 5, kDarkText, QStringLiteral("Ʃ"), 0.2f, 1000, false);
        }
    }
}

}  // namespace tv::scheme
