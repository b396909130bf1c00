// The map state's work: building the layers, running commands and answering the mouse on the map.
#include "components/maps/JovGIS/gis_map_state.h"

#include "components/maps/common/gis_commands.h"
#include "platform/automation/control.h"
#include "platform/files/text_files.h"
#include "platform/window/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace jov::maps {

using namespace tv::gis;

namespace {

// Turns text commands, right clicks and view changes into layers, shapes and labels on a map
// control. ConfigureMap builds the layers and must run before points, circles or texts can be
// placed; InitProjections supplies the conversion from latitude and longitude to map coordinates.
// ExecuteCommand splits a command and passes its values to the methods that add, delete, clear,
// move the view or save a picture. Each placed object lives twice, as a shape or label in a layer
// and as a record holding its index there, so additions and removals have to change both together.
const QString kRoadsFilter =
    QStringLiteral(R"([HIGHWAY] = "primary" or [HIGHWAY] = "road" or [HIGHWAY] = "secondary")");
const QString kRiversFilter = QStringLiteral(R"([WATERWAY] = "river")");
const QString kPlacesFilter = QStringLiteral(R"([PLACE] = "city" or [PLACE] = "town")");
const QString kColourCategory = QStringLiteral("colour category");

// The marker of the points that commands place: a red dot with a white centre, small enough for the name 8 pixels
// above its middle to clear it.
std::shared_ptr<Picture> BuiltInMarker() {
    // The image starts with undefined pixels, so it is filled with transparency before anything is
    // drawn.
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must have finished with the image before
        // the image is moved into the picture.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x60, 0, 0), 1));
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        // A one-pixel pen centred on a rectangle from 0.5 to 11.5 covers 0 to 12, so the outline
        // just fits the image.
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(6, 6), 2.5, 2.5);
    }
    auto picture = std::make_shared<Picture>();
    picture->SetImage(std::move(image), {});
    return picture;
}

// Strokes are added in the order given; callers list the wide stroke first and the narrower one
// second, as a line with a border.
std::shared_ptr<LinePattern> Pattern(std::initializer_list<LinePattern::Stroke> strokes) {
    auto pattern = std::make_shared<LinePattern>();
    for (const auto& s : strokes)
        pattern->AddStroke(s.colour, s.width, s.style);
    return pattern;
}

}  // namespace

// Stores the pointer without taking ownership and touches nothing on the map; ConfigureMap does
// the building.
void CGisMapState::Attach(tv::Control* control) {
    control_ = control;
}

// Null when there is no control, when it has no window, or when it is not a MapHost. Callers ask
// again each time instead of keeping the answer, since the window can come and go.
MapHost* CGisMapState::Host() const {
    return control_ != nullptr && control_->HasWindow() ? dynamic_cast<MapHost*>(control_) : nullptr;
}

// Without a window the value is dropped, not kept for later, and the result of the call is not
// looked at.
void CGisMapState::Put(int id, tv::Variant v) {
    if (control_ == nullptr || !control_->HasWindow()) return;
    tv::Variant args[] = {std::move(v)};
    control_->Invoke(id, tv::InvokeKind::PropertyPut, args, nullptr);
}

// Zero stands for no map, so a caller that needs a real scale has to know that the host exists.
double CGisMapState::ReadScale() {
    MapHost* host = Host();
    return host != nullptr ? host->View().Scale() : 0;
}

void CGisMapState::RedrawMap() {
    if (MapHost* host = Host()) host->Redraw();
}

// Has to run after the two definitions are set and again after either changes. The result of Set
// is not reported: with an unusable pair the commands that place objects or move to a rectangle
// simply return.
void CGisMapState::InitProjections() {
    projection_.Set(srcProjection, dstProjection);
}

// Does nothing without a host, which leaves configured_ false. The order matters: pictures and
// files are opened first, then styled, added to the view and labelled, and the filters and the
// zoom come last because they need the finished layers.
void CGisMapState::ConfigureMap() {
    MapHost* host = Host();
    if (host == nullptr) return;
    MapView& view = host->View();
    Put(map_id::kMouseEvents, tv::VBool(true));
    Put(map_id::kViewEvents, tv::VBool(true));
    Put(map_id::kSmooth, tv::VBool(true));
    Put(map_id::kWheelRatio, 0.7);
    Put(map_id::kCursorMode, static_cast<std::int32_t>(cursorMode_));

    auto open = [](const QString& path) {
        auto layer = std::make_shared<ShapeFile>();
        layer->Open(path);
        return layer;
    };
    basePicture_ = std::make_shared<Picture>();
    basePicture_->Open(files.baseImage);
    markerPicture_ = std::make_shared<Picture>();
    markerPicture_->Open(files.pointMarker);
    // The marker's size is needed further down to place the names of pointsLayer_ beside the
    // picture.
    const int w = markerPicture_->Width(), h = markerPicture_->Height();
    userMarker_ = BuiltInMarker();
    lines_ = open(files.lines);
    pointsLayer_ = open(files.points);
    cities_ = open(files.cities);
    towns_ = open(files.towns);
    railroads_ = open(files.railroads);
    roads_ = open(files.roads);
    rivers_ = open(files.rivers);
    lakes_ = open(files.lakes);
    buildings_ = open(files.buildings);

    pointsLayer_->Options().pointKind = PointKind::Picture;
    pointsLayer_->Options().pointPicture = markerPicture_;
    railroads_->Options().linePattern =
        Pattern({{0x000000, 4.0f, StrokeStyle::Solid}, {0xFFFFFF, 2.0f, StrokeStyle::Dash}});
    railroads_->Options().useLinePattern = true;
    roads_->Options().linePattern =
        Pattern({{0x000000, 2.0f, StrokeStyle::Solid}, {0xC0C0C0, 1.0f, StrokeStyle::Solid}});
    roads_->Options().useLinePattern = true;
    lines_->Options().linePattern =
        Pattern({{0x000000, 5.0f, StrokeStyle::Solid}, {0x0080FF, 3.0f, StrokeStyle::Solid}});
    lines_->Options().useLinePattern = true;
    towns_->Options().pointShape = 3;
    towns_->Options().lineColour = 0x000000;
    towns_->Options().fillColour = 0xFFFFFF;
    towns_->Options().pointSize = 5.0f;
    rivers_->Options().fillTransparency = 240.0f;
    rivers_->Options().lineColour = 0x7F5500;
    lakes_->Options().fillTransparency = 220.0f;
    lakes_->Options().lineColour = 0x7F5500;
    lakes_->Options().fillColour = 0xDDBFA5;
    cities_->Options().fillColour = 0xC0C0C0;
    cities_->Options().lineColour = 0x404040;
    buildings_->Options().fillColour = 0x808080;
    buildings_->Options().lineColour = 0x202020;

    view.AddLayer(std::make_shared<PictureLayer>(basePicture_), true);
    for (const auto& layer : {cities_, towns_, railroads_, roads_, rivers_, lakes_, buildings_, lines_, pointsLayer_})
        view.AddLayer(layer, true);

    towns_->GenerateLabels(QStringLiteral("[NAME]"), 0);
    towns_->LabelSet().expression = kPlacesFilter;
    towns_->LabelSet().frameColour = 0xFFFFFF;
    towns_->LabelSet().frame = true;
    towns_->LabelSet().alignment = 8;
    towns_->LabelSet().offsetY = 5;
    rivers_->GenerateLabels(QStringLiteral("[NAME]"), 6);
    rivers_->LabelSet().alignment = 1;
    rivers_->LabelSet().textColour = 0x7F5500;
    pointsLayer_->GenerateLabels(QStringLiteral("[NAME]"), 0);
    pointsLayer_->LabelSet().alignment = 2;
    // Offsets follow the marker's size in whole pixels: a marker 16 wide and 20 high gives 16 / 2
    // + 2 = 10 across and 2 - 20 / 2 = -8 down the Y offset.
    pointsLayer_->LabelSet().offsetX = w / 2 + 2;
    pointsLayer_->LabelSet().offsetY = 2 - h / 2;
    pointsLayer_->LabelSet().haloColour = 0xFFFFFF;
    pointsLayer_->LabelSet().halo = true;

    // Circles and points from commands get layers of their own, created empty, so that Clear can
    // wipe them without touching the layers read from files.
    circlesLayer_ = std::make_shared<ShapeFile>();
    circlesLayer_->CreateNew(ShapeType::Polygon);
    view.AddLayer(circlesLayer_, true);
    userPoints_ = std::make_shared<ShapeFile>();
    userPoints_->CreateNew(ShapeType::Point);
    userPoints_->Options().pointKind = PointKind::Picture;
    userPoints_->Options().pointPicture = userMarker_;
    userPoints_->LabelSet().offsetY = 8.0;
    userPoints_->LabelSet().alignment = 7;
    userPoints_->LabelSet().haloColour = 0xFFFFFF;
    userPoints_->LabelSet().halo = true;
    view.AddLayer(userPoints_, true);

    // The drawing holds the coordinate label of the right click, apart from the labels of
    // userPoints_, whose indices are kept in texts_.
    drawingHandle_ = view.NewDrawing();
    if (Labels* l = view.DrawingLabels(drawingHandle_)) {
        l->alignment = 8;
        l->haloColour = 0xFFFFFF;
        l->halo = true;
    }
    // Filters on matches detailShown_ being 0; the two have to agree or OnMapExtentsChanged would
    // skip a needed switch.
    SetFilters(true);
    view.ZoomToFullExtents();
    // Read after the zoom, because this scale is the reference for both the zoom-out limit and the
    // detail threshold.
    startScale_ = view.Scale();
    Put(map_id::kBackColor, background);
    // Set after startScale_ is known: OnMapExtentsChanged ignores view events until then and so
    // never compares a scale with the initial 0.
    configured_ = true;
    RedrawMap();
}

// Uses the layers without testing them, so it may run only once ConfigureMap has created them. The
// towns' labels carry an expression of their own, which has to change together with that of the
// layer.
void CGisMapState::SetFilters(bool on) {
    roads_->SetExpression(on ? kRoadsFilter : QString());
    rivers_->SetExpression(on ? kRiversFilter : QString());
    towns_->SetExpression(on ? kPlacesFilter : QString());
    cities_->SetExpression(on ? kPlacesFilter : QString());
    towns_->LabelSet().expression = on ? kPlacesFilter : QString();
}

// Has to follow ConfigureMap, which creates userPoints_. Each call appends one category per PNG
// file in name order, so a second call adds the same icons again.
void CGisMapState::LoadPointIcons() {
    // Without a folder there are no icons (never the files of some other folder).
    if (userPoints_ == nullptr || files.pointIcons.trimmed().isEmpty()) return;
    const QDir dir(files.pointIcons);
    if (!dir.exists()) return;
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        auto picture = std::make_shared<Picture>();
        picture->Open(f.filePath());
        // The base name without its last extension serves as category name and expression:
        // "pump.png" gives "pump", and "pump.old.png" gives "pump.old".
        const QString name = f.completeBaseName();
        ShapeCategory category;
        category.name = name;
        category.expression = name;
        category.options.pointKind = PointKind::Picture;
        category.options.pointPicture = picture;
        userPoints_->Categories().push_back(std::move(category));
        iconNames_.push_back(name);
    }
}

// The right button works as a toggle: one click shows the coordinates of the place, the next
// removes them wherever it falls.
void CGisMapState::OnMapMouseDown(int button, int x, int y) {
    if (button != tv::button::kRight) return;
    MapHost* host = Host();
    if (host == nullptr || drawingHandle_ < 0) return;
    Labels* labels = host->View().DrawingLabels(drawingHandle_);
    if (labels == nullptr) return;
    if (coordinateLabel_ >= 0) {
        labels->Remove(coordinateLabel_);
        coordinateLabel_ = -1;
        RedrawMap();
        return;
    }
    // Without a usable pair of projections there is no place to tell.
    if (!projection_.Usable()) return;
    // The label is anchored at the map point while its text shows the source coordinates, latitude
    // on the first line and longitude on the second, six decimals each.
    const Point map = host->View().PixelToMap(x, y);
    double lon = map.x, lat = map.y;
    if (!projection_.Inverse(lon, lat)) return;
    const QString text = QString::asprintf("%f\n%f", lat, lon);
    // The count before Add is the index the new label will get, and the next click removes it by
    // that index.
    coordinateLabel_ = labels->Count();
    labels->Add(text, map.x, map.y, 0.0, 0);
    RedrawMap();
}

// Keeps the view from zooming out past the full extent and switches the filters when the scale
// crosses 0.3 of the starting one. detailShown_ remembers the side last applied, so filters and
// redraws happen at a crossing and not at every pan or zoom.
void CGisMapState::OnMapExtentsChanged() {
    MapHost* host = Host();
    if (!configured_ || host == nullptr) return;
    const double s = host->View().Scale();
    if (s > startScale_) {
        host->View().ZoomToFullExtents();
        startScale_ = host->View().Scale();
    }
    // With a starting scale of 1,000,000 the filters come off below 300,000 and return at 300,000
    // or more. The value of s is the one read before any zoom back to the full extent.
    if (detailShown_ == 0 && s < 0.3 * startScale_) {
        SetFilters(false);
        RedrawMap();
        detailShown_ = 1;
    } else if (detailShown_ != 0 && s >= 0.3 * startScale_) {
        SetFilters(true);
        RedrawMap();
        detailShown_ = 0;
    }
}

// The first token selects the command, and the token counts are checked before the rest is used.
// Unknown words and commands that are too short are ignored without a message. Words are compared
// exactly, so they must be in lower case. Empty fields vanish in the splitting, so "point;55;37;"
// has three tokens and places nothing.
void CGisMapState::ExecuteCommand(const QString& command) {
    const QStringList t = CommandTokens(command);
    // The host test here is what allows "goto" and ShowRectangle to use Host() without testing it
    // again.
    if (t.isEmpty() || Host() == nullptr) return;
    const QString& word = t[0];
    // Answers nothing both for an absent token and for one that is not a finite number.
    const auto num = [&](int i) { return i < t.size() ? CommandNumber(t[i]) : std::nullopt; };
    if (word == u"point" && t.size() >= 4) {
        const auto lat = num(1), lon = num(2);
        if (lat && lon) AddPoint(*lat, *lon, t[3]);
    } else if (word == u"circle" && t.size() >= 6) {
        const auto lat = num(1), lon = num(2), r = num(3);
        if (!lat || !lon || !r) return;
        // An unreadable width or colour becomes 0, while an unreadable place or radius drops the
        // command. "circle;55;37;10;2;#FF0000" is a red ring around latitude 55, longitude 37.
        if (*r > 0) AddCircle(*lat, *lon, *r, num(4).value_or(0), CommandColour(t[5]).value_or(0));
    } else if (word == u"text" && t.size() >= 5) {
        const auto lat = num(1), lon = num(2);
        if (lat && lon) AddText(*lat, *lon, t[3], CommandColour(t[4]).value_or(0));
    } else if (word == u"clear") {
        Clear();
    } else if (word == u"goto" && t.size() >= 2) {
        if (t[1] == u"lock") {
            locked_ = true;
            Put(map_id::kWheelRatio, 1.0);
            // cursorMode_ keeps the chosen mode while the control is set to none, so that "unlock"
            // can bring it back. The select and none modes stay as they are under the lock.
            if (cursorMode_ != kSelect && cursorMode_ != kNone) Put(map_id::kCursorMode, std::int32_t{kNone});
        } else if (t[1] == u"unlock") {
            locked_ = false;
            Put(map_id::kWheelRatio, 0.7);
            Put(map_id::kCursorMode, static_cast<std::int32_t>(cursorMode_));
        } else if (t[1] == u"start") {
            if (locked_) return;
            Host()->View().ZoomToFullExtents();
            // The full extent may give another scale now, for instance after the window changed
            // size, so the reference is read again.
            startScale_ = ReadScale();
            RedrawMap();
        } else if (t.size() >= 5 && !locked_) {
            const auto lat1 = num(1), lon1 = num(2), lat2 = num(3), lon2 = num(4);
            if (lat1 && lon1 && lat2 && lon2) ShowRectangle(*lat1, *lon1, *lat2, *lon2);
        }
    } else if (word == u"delete" && t.size() >= 4) {
        const auto lat = num(2), lon = num(3);
        if (!lat || !lon) return;
        if (t[1] == u"point") {
            // A point and a text at the same place go together, though either may be absent.
            DeletePoint(*lat, *lon);
            DeleteText(*lat, *lon);
        } else if (t[1] == u"text") {
            DeleteText(*lat, *lon);
        } else if (t[1] == u"circle" && t.size() >= 7) {
            const auto r = num(4), w = num(5);
            const auto colour = CommandColour(t[6]);
            // Unlike adding, deleting demands a readable width and colour: a circle stored with
            // width 0 for want of a readable one is found by writing 0.
            if (r && w && colour) DeleteCircle(*lat, *lon, *r, *w, *colour);
        }
    } else if (word == u"snapshot") {
        if (configured_) SaveSnapshot(t.size() > 1 ? t[1] : QString(), t.size() > 2 ? t[2] : QString());
    } else if (word == u"mouse" && t.size() >= 2) {
        // The position in this list becomes the cursor mode, so the order is part of the command:
        // "pan" gives 2. An unknown word gives -1 and keeps the present mode.
        static const QStringList modes = {QStringLiteral("zoomin"), QStringLiteral("zoomout"), QStringLiteral("pan"),
                                          QStringLiteral("select"), QStringLiteral("none")};
        const qsizetype mode = modes.indexOf(t[1]);
        if (mode >= 0) cursorMode_ = static_cast<int>(mode);
        // Under the lock the new mode is just remembered; "goto;unlock" applies it.
        if (!locked_) Put(map_id::kCursorMode, static_cast<std::int32_t>(cursorMode_));
    }
}

// One point per place: a second command for the same coordinates renames the existing point, and
// an empty name changes nothing.
void CGisMapState::AddPoint(double lat, double lon, const QString& name) {
    if (userPoints_ == nullptr || !projection_.Usable()) return;
    for (GisPointRecord& r : points_) {
        if (r.latitude != lat || r.longitude != lon) continue;
        if (name != r.name && !name.isEmpty()) {
            r.name = name;
            userPoints_->SetShapeName(r.shapeIndex, name);
            RedrawMap();
        }
        return;
    }
    double x = lon, y = lat;
    // Converted before anything is inserted, so a place outside the projection leaves neither a
    // shape nor a record.
    if (!projection_.Forward(x, y)) return;
    Shape shape;
    shape.Create(ShapeType::Point);
    shape.InsertPoint({x, y}, 0);
    const int index = userPoints_->InsertShape(shape, userPoints_->ShapeCount());
    if (!name.isEmpty()) userPoints_->SetShapeName(index, name);
    // The record keeps the coordinates as commanded, not the projected ones, because later
    // commands are matched against them.
    points_.push_back({lat, lon, index, name});
    RedrawMap();
}

// Radius and width are in kilometres. A radius above the width gives a ring centred on the radius,
// otherwise a filled disc. The outline follows geodesic points one degree apart, so it keeps its
// true distance on the ground in any projection.
void CGisMapState::AddCircle(double lat, double lon, double r, double w, std::uint32_t colour) {
    if (circlesLayer_ == nullptr || !projection_.Usable()) return;
    // The same circle twice is ignored, but one that differs in radius, width or colour is added
    // at the same centre.
    for (const GisCircleRecord& c : circles_)
        if (c.latitude == lat && c.longitude == lon && c.radius == r && c.width == w && c.colour == colour) return;
    const bool ring = r > w;
    // Radius 10 and width 2 give edges at 11,000 and 9,000 metres; radius 1 and width 2 give a
    // disc of 1,000 metres, for which the inner value is not used.
    const double outer = (ring ? r + w / 2 : r) * 1000, inner = (r - w / 2) * 1000;
    std::vector<double> lons, lats;
    // Both 0 and 360 degrees are included, so the last of the 361 points closes the outline on the
    // first.
    for (int a = 0; a <= 360; ++a) {
        double la = 0, lo = 0;
        GeodesicPoint(lat, lon, a, outer, la, lo);
        lats.push_back(la);
        lons.push_back(lo);
    }
    // The inner edge runs the other way round, so that the polygon takes it as a hole and not as a
    // second filled area.
    if (ring)
        for (int a = 360; a >= 0; --a) {
            double la = 0, lo = 0;
            GeodesicPoint(lat, lon, a, inner, la, lo);
            lats.push_back(la);
            lons.push_back(lo);
        }
    // All points are converted together; one failure abandons the whole circle before the layer is
    // touched.
    if (!projection_.Forward(lons, lats)) return;
    Shape shape;
    shape.Create(ShapeType::Polygon);
    for (int i = 0; i < 361; ++i)
        shape.InsertPoint({lons[static_cast<std::size_t>(i)], lats[static_cast<std::size_t>(i)]}, shape.PointCount());
    if (ring) {
        // The second part starts at the present point count, 361, so it must be declared before
        // its own points are added.
        shape.InsertPart(shape.PointCount());
        for (std::size_t i = 361; i < lons.size(); ++i)
            shape.InsertPoint({lons[i], lats[i]}, shape.PointCount());
    }
    const int index = circlesLayer_->InsertShape(shape, circlesLayer_->ShapeCount());
    circlesLayer_->SetShapeCategory(index, CircleCategoryForColour(colour));
    circles_.push_back({lat, lon, r, w, colour, index});
    RedrawMap();
}

// One text per place, as with points: a new text or colour is written into the existing label, and
// an identical command does not even redraw.
void CGisMapState::AddText(double lat, double lon, const QString& text, std::uint32_t colour) {
    if (userPoints_ == nullptr || !projection_.Usable()) return;
    double x = lon, y = lat;
    if (!projection_.Forward(x, y)) return;
    Labels& labels = userPoints_->LabelSet();
    for (GisTextRecord& r : texts_) {
        if (r.latitude != lat || r.longitude != lon) continue;
        if (r.text != text || r.colour != colour) {
            r.text = text;
            r.colour = colour;
            if (Label* l = labels.At(r.labelIndex)) {
                l->text = text;
                l->category = TextCategoryForColour(colour);
            }
            RedrawMap();
        }
        return;
    }
    // The count is taken before Add and is the new label's index, which DeleteText later uses.
    const int index = labels.Count();
    labels.Add(text, x, y, 0.0, TextCategoryForColour(colour));
    texts_.push_back({lat, lon, text, colour, index});
    RedrawMap();
}

// Matching is by exact equality of the numbers: "55.70" finds a point placed with "55.7", but
// "55.7001" does not.
void CGisMapState::DeletePoint(double lat, double lon) {
    const auto it = std::find_if(points_.begin(), points_.end(),
                                 [&](const GisPointRecord& r) { return r.latitude == lat && r.longitude == lon; });
    if (it == points_.end() || userPoints_ == nullptr) return;
    // Copied first, because erasing the record invalidates the iterator while the index is still
    // needed below.
    const int gone = it->shapeIndex;
    userPoints_->DeleteShape(gone);
    points_.erase(it);
    // The layer moved its later shapes down one place; the records follow them.
    for (GisPointRecord& r : points_)
        if (r.shapeIndex > gone) --r.shapeIndex;
    RedrawMap();
}

void CGisMapState::DeleteText(double lat, double lon) {
    const auto it = std::find_if(texts_.begin(), texts_.end(),
                                 [&](const GisTextRecord& r) { return r.latitude == lat && r.longitude == lon; });
    if (it == texts_.end() || userPoints_ == nullptr) return;
    const int gone = it->labelIndex;
    userPoints_->LabelSet().Remove(gone);
    texts_.erase(it);
    // Later labels move down one place, as shapes do: with indices 0, 1 and 2, removing 1 turns 2
    // into 1.
    for (GisTextRecord& r : texts_)
        if (r.labelIndex > gone) --r.labelIndex;
    RedrawMap();
}

// All five values have to match, since several circles may share a centre.
void CGisMapState::DeleteCircle(double lat, double lon, double r, double w, std::uint32_t colour) {
    const auto it = std::find_if(circles_.begin(), circles_.end(), [&](const GisCircleRecord& c) {
        return c.latitude == lat && c.longitude == lon && c.radius == r && c.width == w && c.colour == colour;
    });
    if (it == circles_.end() || circlesLayer_ == nullptr) return;
    const int gone = it->shapeIndex;
    circlesLayer_->DeleteShape(gone);
    circles_.erase(it);
    for (GisCircleRecord& c : circles_)
        if (c.shapeIndex > gone) --c.shapeIndex;
    RedrawMap();
}

// Records, shapes, labels and colour categories go in one step; any record left behind would point
// at an index that no longer exists. The layers from files, the view and the lock are kept.
void CGisMapState::Clear() {
    texts_.clear();
    points_.clear();
    circles_.clear();
    if (userPoints_ != nullptr) {
        userPoints_->DeleteAllShapes();
        userPoints_->LabelSet().Clear();
        userPoints_->LabelSet().ClearCategories();
    }
    if (circlesLayer_ != nullptr) {
        circlesLayer_->DeleteAllShapes();
        circlesLayer_->Categories().clear();
    }
    if (MapHost* host = Host()) host->View().ClearDrawing(drawingHandle_);
    // The label went with the drawing, so the next right click has to show coordinates instead of
    // removing a label.
    coordinateLabel_ = -1;
    RedrawMap();
}

// Needs a host, which ExecuteCommand has tested. Both corners are converted before the view moves,
// so a corner that fails leaves the view alone.
void CGisMapState::ShowRectangle(double lat1, double lon1, double lat2, double lon2) {
    if (!projection_.Usable()) return;
    double x1 = lon1, y1 = lat1, x2 = lon2, y2 = lat2;
    if (!projection_.Forward(x1, y1) || !projection_.Forward(x2, y2)) return;
    Host()->View().SetExtents({x1, y2, x2, y1});
    RedrawMap();
}

void CGisMapState::SaveSnapshot(const QString& folder, QString name) {
    MapHost* host = Host();
    if (host == nullptr) return;
    QString where;
    // A folder that is empty or does not exist leaves the path relative, so the picture goes to
    // the current directory.
    if (!folder.isEmpty() && QFileInfo::exists(folder)) where = QDir(folder).absolutePath() + QLatin1Char('/');
    if (name.isEmpty()) {
        // The default name carries UTC time to the second, so two unnamed snapshots within one
        // second get the same name.
        const QDateTime now = tv::Clock::WallNow().toUTC();
        const QDate d = now.date();
        const QTime t = now.time();
        name = QString::asprintf("%04d%02d%02d_%02d%02d%02d_map", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                 t.second());
    }
    // The name is a file in that folder, never a path that leads elsewhere.
    name = QFileInfo(name).fileName();
    // A name ending in a slash has no file part, and then nothing is written.
    if (name.isEmpty()) return;
    name += QStringLiteral(".png");
    const MapView& view = host->View();
    // Nothing tells the operator or the host; the event log keeps a picture that was not written.
    const QString path = where + name;
    if (QString error; !view.Snapshot(view.VisibleExtents())->Save(path, &error) && failed)
        failed(tv::FileNotWrittenText(path, error));
}

// Circles of one colour share a category, made at its first use. Returns the category's index,
// which stays valid until Clear empties the list.
int CGisMapState::CircleCategoryForColour(std::uint32_t colour) {
    auto& categories = circlesLayer_->Categories();
    for (std::size_t i = 0; i < categories.size(); ++i)
        if (categories[i].options.fillColour == colour) return static_cast<int>(i);
    ShapeCategory c;
    c.name = kColourCategory;
    c.options.fillColour = colour;
    c.options.lineColour = colour;
    c.options.fillTransparency = 128.0f;
    categories.push_back(std::move(c));
    return static_cast<int>(categories.size()) - 1;
}

// The counterpart for texts, kept in the label set of userPoints_. It needs that layer, so AddText
// tests for it first.
int CGisMapState::TextCategoryForColour(std::uint32_t colour) {
    Labels& labels = userPoints_->LabelSet();
    for (int i = 0; i < labels.CategoryCount(); ++i)
        if (labels.CategoryAt(i)->textColour == colour) return i;
    const int index = labels.AddCategory(kColourCategory);
    labels.CategoryAt(index)->textColour = colour;
    return index;
}

}  // namespace jov::maps
