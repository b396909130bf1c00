// The picture map: a map picture stretched over the window, with objects marked on it by latitude and longitude
// between the coordinates of its corners. Static objects come from a property, dynamic ones from texts on pin 1
// until a pulse on pin 2 or a change of run mode; each may carry a tooltip.
#include "base/component.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kFirstTool = 2000;
// Pixels from an object's centre to each edge of its tooltip area; with both edges counted the
// area is 31 pixels wide and high.
constexpr int kToolHalf = 15;

// One parsed object. x and y run from -1 to 1 across the picture with 0 in the middle and y
// pointing up, and the sizes are fractions of the window width, so a resize needs no new parsing.
// They are worked out once, with the corners and kilometres per degree in force at that moment.
struct MapObject {
    float x = 0, y = 0, sizeA = 0, sizeB = 0;
    QRgb colour = 0xFF000000;
    QString name;
    float latitude = 0, longitude = 0;  // as given, for the tooltips
};

// The tooltip area is in window pixels, taken from the window size known when the entry is made.
struct Tool {
    int id;
    QRect rect;
    QString text;
};

// The tinted marker is drawn in this colour, so that scaling its channels by the object's colour over it gives the
// object's colour.
constexpr int kTintR = 255, kTintG = 130, kTintB = 119;

// A ring in the tint colour round an open centre, where the fixed marker underneath shows.
QImage TintedMarker() {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    // With the odd-even rule the area inside both ellipses stays empty: diameters 23 and 17 leave
    // a ring 3 pixels wide.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QRectF(0.5, 0.5, 23, 23));
    ring.addEllipse(QRectF(3.5, 3.5, 17, 17));
    p.fillPath(ring, QColor(kTintR, kTintG, kTintB));
    return image;
}

// A white disc with a dark rim, on which the name's letters stand.
QImage FixedMarker() {
    // Smaller than the 24-pixel ring but wider than its 17-pixel opening, so the ring drawn on top
    // covers the disc's rim and leaves no gap between them.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0.5, 0.5, 19, 19));
    return image;
}

// The colour matrix with the diagonal (R / 255, G / 130, B / 119, 1, 1).
QImage Tint(const QImage& marker, QRgb colour) {
    // Straight alpha lets the colour channels be scaled apart from the alpha, and 32-bit pixels
    // are what the QRgb cast below needs. The conversion also leaves the caller's marker
    // unchanged.
    QImage out = marker.convertToFormat(QImage::Format_ARGB32);
    // The division is done in double, as whole numbers would lose the fraction. A wanted green of
    // 65 gives 65 / 130 = 0.5, which turns the marker's green of 130 into 65.
    const double fr = qRed(colour) / double(kTintR), fg = qGreen(colour) / double(kTintG),
                 fb = qBlue(colour) / double(kTintB);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // Factors can exceed 1, up to 255 / 119 for blue, so each channel is capped at 255.
            // Alpha is kept, which preserves the smooth edges.
            line[x] = qRgba(std::min(255, int(qRed(c) * fr)), std::min(255, int(qGreen(c) * fg)),
                            std::min(255, int(qBlue(c) * fb)), qAlpha(c));
        }
    }
    return out;
}

// A field as "%f" reads it; nothing when no number begins it, or when it is not finite as a float, which would put
// the object nowhere.
std::optional<float> ReadFloat(const QString& t) {
    const auto scanned = tv::ScanNumber(t);
    if (!scanned) return std::nullopt;
    const auto v = static_cast<float>(scanned->value);
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

}  // namespace

// Objects reach the map by two ways that meet in Parse: SetStatic fills statics_ from a property,
// and AddDynamic adds to dynamics_ for each text on pin 1. OnDraw paints both lists. Tooltips are
// kept apart from the objects, in lists of pixel rectangles made by ToolRect, which ToolTip
// searches with the last pointer position.
class CJOVMapCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVMapCtrl>& m) {
        using C = CJOVMapCtrl;
        // -552 is the standard automation id of AboutBox.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "MapFileName", "Файл рисунка с картой", &C::GetMapFile, &C::SetMapFile);
        m.Property(2, "LeftTopLat", "Широта левого верхнего угла (0 ... 180)", &C::GetLtLat, &C::SetLtLat);
        m.Property(3, "LeftTopLong", "Долгота левого верхнего угла (0 ... 180)", &C::GetLtLong, &C::SetLtLong);
        m.Property(4, "RightBottomLat", "Широта правого нижнего угла (0 ... 180)", &C::GetRbLat, &C::SetRbLat);
        m.Property(5, "RightBottomLong", "Долгота правого нижнего угла (0 ... 180)", &C::GetRbLong, &C::SetRbLong);
        m.Property(6, "StaticObjects", "Постоянные объекты: широта,долгота,размер А,размер Б,цвет,имя через \";\"",
                   &C::GetStatic, &C::SetStatic);
        m.Property(7, "ToolTip", "Подсказки постоянных объектов через \";\"", &C::GetToolTip, &C::SetToolTip);
        m.Property(8, "fKmPerDegree", "Километров в одном градусе", &C::GetKm, &C::SetKm);
    }

    QString GetMapFile() const { return mapFile_; }
    void SetMapFile(QString v) {
        mapFile_ = std::move(v);
        // The old picture goes first, so an empty name leaves none, and a file that cannot be read
        // gives a null image. OnDraw then shows plain white.
        picture_ = QImage();
        if (!mapFile_.isEmpty()) {
            QImageReader reader(tv::MakeFullPath(mapFile_));
            picture_ = reader.read();
        }
        Invalidate();
        SetModifiedFlag();
    }
    float GetLtLat() const { return ltLat_; }
    void SetLtLat(float v) { Corner(ltLat_, cornerLtLat_, v); }
    float GetLtLong() const { return ltLong_; }
    void SetLtLong(float v) { Corner(ltLong_, cornerLtLong_, v); }
    float GetRbLat() const { return rbLat_; }
    void SetRbLat(float v) { Corner(rbLat_, cornerRbLat_, v); }
    float GetRbLong() const { return rbLong_; }
    void SetRbLong(float v) { Corner(rbLong_, cornerRbLong_, v); }
    QString GetStatic() const { return static_; }
    // Replaces the whole list. Parse uses the corners and the scale as they stand now, so those
    // are to be set before the objects.
    void SetStatic(QString v) {
        static_ = std::move(v);
        const QStringList items = static_.split(QLatin1Char(';'));
        staticCount_ = static_cast<int>(items.size()) - 1;
        statics_.clear();
        for (const QString& item : items) {
            const QStringList f = item.split(QLatin1Char(','));
            // Exactly six fields are taken. The empty piece after a closing ";" has one field and
            // drops out here, as does an item with a comma in its name.
            if (f.size() != 6) continue;
            if (auto o = Parse(f)) statics_.push_back(*o);
        }
        SetModifiedFlag();
    }
    QString GetToolTip() const { return toolTip_; }
    // Places come from statics_, so StaticObjects has to be set first. Index i counts the objects
    // that were accepted, not the items in the property text.
    void SetToolTip(QString v) {
        toolTip_ = std::move(v);
        // The piece after the last ";" is not counted as a text: "one;two;" splits into three
        // pieces and yields two tooltips, while "one;two" yields only the first.
        tips_ = toolTip_.split(QLatin1Char(';'));
        staticTools_.clear();
        // Text i belongs to the i-th static object; the places come from the objects themselves.
        const std::size_t n =
            std::min(statics_.size(), static_cast<std::size_t>(std::max<qsizetype>(0, tips_.size() - 1)));
        for (std::size_t i = 0; i < n; ++i) {
            const MapObject& o = statics_[i];
            // An object with a negative coordinate is still drawn but gets no tooltip.
            if (o.latitude < 0 || o.longitude < 0) continue;
            if (auto rect = ToolRect(o.latitude, o.longitude))
                staticTools_.push_back({kFirstTool + static_cast<int>(i), *rect, tips_[static_cast<qsizetype>(i)]});
        }
        SetModifiedFlag();
    }
    float GetKm() const { return kmPerDegree_; }
    void SetKm(float v) {
        // Parse divides by this value, so zero, negative numbers and NaN, which fails the
        // comparison, leave the old one in place.
        if (v > 0 && tv::BeyondTolerance(v, kmPerDegree_)) kmPerDegree_ = v;
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int w = bounds.Width(), h = bounds.Height();
        // White goes down first, for a missing picture or one with transparent parts.
        painter.fillRect(QRect(0, 0, w, h), Qt::white);
        if (!picture_.isNull()) painter.drawImage(QRect(0, 0, w, h), picture_);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Static objects are painted first, so dynamic ones lie on top of them.
        for (const auto* list : {&statics_, &dynamics_})
            for (const MapObject& o : *list)
                DrawObject(painter, o, w, h);
    }

    QString ToolTip() const override {
        // The dynamic list is asked first, matching the painting order. Within a list the earliest
        // entry under the pointer wins.
        for (const auto* tools : {&dynamicTools_, &staticTools_}) {
            if (tools == &staticTools_ && toolTip_.isEmpty()) continue;
            for (const Tool& t : *tools)
                if (t.rect.contains(pointer_)) return t.text;
        }
        return {};
    }

    bool OnMouse(const tv::MouseInput& in) override {
        if (in.type == tv::MouseInput::Type::Move) pointer_ = QPoint(in.x, in.y);
        return false;
    }

private:
    enum Pin { kObject = 1, kClear = 2 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Карта"));
        ApplyStandardSize(115, 52, 180, 180, true);
        AddPin(jov::Input(kObject, jov::PinType::IN_STRING, "Объект", "Добавление нового объекта на карту")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kText)
                   .Flags(true, false));
        AddPin(jov::Input(kClear, jov::PinType::IN_BOOL, "Очистить", "Очистить карту от динамических объектов")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        // Gives ToolRect a size to work with until OnSize brings the real one.
        windowW_ = windowH_ = 180;
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30002);
        px.Exchange(QStringLiteral("Рисунок с картой"), mapFile_, QString());
        px.Exchange(QStringLiteral("GPS координаты левого верхнего угла (широта)"), ltLat_, 0.0f);
        px.Exchange(QStringLiteral("GPS координаты левого верхнего угла (долгота)"), ltLong_, 0.0f);
        px.Exchange(QStringLiteral("GPS координаты правого нижнего угла (широта)"), rbLat_, 0.0f);
        px.Exchange(QStringLiteral("GPS координаты правого нижнего угла (долгота)"), rbLong_, 0.0f);
        px.Exchange(QStringLiteral("Статические объекты"), static_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        ClearDynamic();
    }

    // There is no edge detection: each arrival on the pin with a nonzero value clears the map.
    void RefreshData(const tv::Arrival& in) override {
        // Only the dynamic objects and their tooltips go; the static ones keep theirs.
        if (in.pin == kClear && in.bits != 0) ClearDynamic();
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kObject && in.value != nullptr) {
            // The value is copied into a member, so the text pointer taken from it below does not
            // depend on the arrival's own value.
            last_ = *in.value;
            if (last_.kind == jov::kind::kText)
                if (const QString* text = last_.Text()) AddDynamic(*text);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void OnSize(int type, int cx, int cy) override {
        windowW_ = cx;
        windowH_ = cy;
        CJovBasicOle::OnSize(type, cx, cy);
    }

    // Both lists go together, because each dynamic tooltip belongs to a dynamic object and would
    // otherwise answer over an empty place.
    void ClearDynamic() {
        dynamics_.clear();
        dynamicTools_.clear();
        Invalidate();
    }

    // Six fields make an object and a seventh is its tooltip, as in "55,37,10,20,255,A,Depot";
    // other counts are ignored. A comma inside the name therefore turns the rest of it into the
    // tooltip.
    void AddDynamic(const QString& text) {
        const QStringList f = text.split(QLatin1Char(','));
        if (f.size() == 6 || f.size() == 7) {
            if (auto o = Parse(f)) {
                dynamics_.push_back(*o);
                if (f.size() == 7)
                    if (auto rect = ToolRect(o->latitude, o->longitude))
                        dynamicTools_.push_back({kFirstTool + static_cast<int>(dynamicTools_.size()) + 1, *rect, f[6]});
            }
        }
        Invalidate();
    }

    // Fields F0 to F5 as one object; nothing when a number cannot be read or the corners leave no picture.
    std::optional<MapObject> Parse(const QStringList& f) const {
        const auto lat = ReadFloat(f[0]), lon = ReadFloat(f[1]), a = ReadFloat(f[2]), b = ReadFloat(f[3]);
        const auto colour = tv::ScanInteger(f[4]);
        if (!lat || !lon || !a || !b || !colour) return std::nullopt;
        const float dLong = cornerRbLong_ - cornerLtLong_, dLat = cornerLtLat_ - cornerRbLat_;
        // Equal corner coordinates would divide by zero below.
        if (dLong == 0 || dLat == 0) return std::nullopt;
        MapObject o;
        // Signed: a place beyond an edge stays beyond it.
        o.x = 2 * (*lon - cornerLtLong_) / dLong - 1;
        // The top edge gives 1 and the bottom -1. With corner latitudes 60 and 50, a latitude of
        // 55 gives 1 - 2 * 5 / 10 = 0, the middle. It also works when the top latitude is the
        // smaller one, as both differences change sign.
        o.y = 1 - 2 * (cornerLtLat_ - *lat) / dLat;
        // The result is a diameter as a share of the window width. At 111 km per degree a size of
        // 222 gives 222 / 888 = 0.25, which is 45 pixels in a window 180 wide.
        o.sizeA = *a / (8 * kmPerDegree_);
        o.sizeB = *b / (8 * kmPerDegree_);
        // Red sits in the lowest byte, then green, then blue, so 255 is pure red and 16711680 pure
        // blue. The unsigned type keeps the shifts well defined for negative input.
        const auto c = static_cast<std::uint32_t>(colour->value);
        o.colour =
            qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        o.name = f[5];
        o.latitude = *lat;
        o.longitude = *lon;
        return o;
    }

    // Pixels from the top left corner of the window, unlike the centred x and y of Parse. The
    // latitude difference is taken the other way round here, and the signs cancel: corners 60 and
    // 50, latitude 55 and height 180 give -5 * 180 / -10 = 90.
    std::optional<QRect> ToolRect(float lat, float lon) const {
        const float dLong = cornerRbLong_ - cornerLtLong_, dLat = cornerRbLat_ - cornerLtLat_;
        if (dLong == 0 || dLat == 0) return std::nullopt;
        const int px = static_cast<int>((lon - cornerLtLong_) * windowW_ / dLong);
        const int py = static_cast<int>((lat - cornerLtLat_) * windowH_ / dLat);
        return QRect(QPoint(px - kToolHalf, py - kToolHalf), QPoint(px + kToolHalf, py + kToolHalf));
    }

    void DrawObject(QPainter& p, const MapObject& o, int w, int h) {
        // Turns the centred coordinates into pixels; y is subtracted because it points up while
        // pixels count down. In a window of 180 by 180, x = 0.5 and y = 0.5 give 135 and 45.
        const int cx = w / 2 + static_cast<int>(w / 2 * o.x), cy = h / 2 - static_cast<int>(h / 2 * o.y);
        QPainterPath rings;
        rings.setFillRule(Qt::OddEvenFill);
        // Both diameters come from the width, so the circles stay round in a window of any shape.
        // The odd-even rule fills only the band between them: either size may be the larger, equal
        // sizes fill nothing, and a zero makes the other a full disc.
        const int da = static_cast<int>(w * o.sizeA), db = static_cast<int>(w * o.sizeB);
        rings.addEllipse(QPointF(cx, cy), da / 2.0, da / 2.0);
        rings.addEllipse(QPointF(cx, cy), db / 2.0, db / 2.0);
        QColor fill = QColor::fromRgb(o.colour);
        // 75 of 255, about 29 percent opaque, so the map shows through.
        fill.setAlpha(0x4B);
        p.fillPath(rings, fill);
        p.drawImage(QPointF(cx - fixed_.width() / 2.0, cy - fixed_.height() / 2.0), fixed_);
        // Tinted afresh at each draw from the untouched template, as every object has its own
        // colour.
        const QImage tinted = Tint(tinted_, o.colour);
        const QPointF corner(cx - tinted.width() / 2.0, cy - tinted.height() / 2.0);
        p.drawImage(corner, tinted);
        // Arial, or the generic sans-serif family where it is missing.
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(10);
        p.setFont(font);
        p.setPen(Qt::black);
        // Only the first two characters are drawn, in a box 5 pixels wider than the marker on each
        // side.
        p.drawText(QRectF(corner.x() - 5, corner.y() + 1, tinted.width() + 10, tinted.height()),
                   Qt::AlignHCenter | Qt::AlignTop, o.name.left(2));
    }

    // A value outside 0 to 180 resets the property to 0 but leaves the corner used for placing at
    // its last good value: after 55 and then 200 the property reads 0 while the map still works
    // with 55. NaN has its own test because both comparisons are false for it.
    void Corner(float& property, float& corner, float v) {
        if (v < 0 || v > 180 || std::isnan(v)) {
            property = 0;
        } else {
            property = v;
            corner = v;
        }
        Invalidate();
        SetModifiedFlag();
    }

    QString mapFile_, static_, toolTip_;
    float ltLat_ = 0, ltLong_ = 0, rbLat_ = 180, rbLong_ = 180;
    // The corners that Parse and ToolRect calculate with. The defaults span 0 to 180, so neither
    // difference is zero from the start.
    float cornerLtLat_ = 0, cornerLtLong_ = 0, cornerRbLat_ = 180, cornerRbLong_ = 180;
    float kmPerDegree_ = 111.0f;
    QImage picture_;
    QImage tinted_ = TintedMarker(), fixed_ = FixedMarker();
    std::vector<MapObject> statics_, dynamics_;
    int staticCount_ = 0;
    QStringList tips_;
    std::vector<Tool> staticTools_, dynamicTools_;
    int windowW_ = 180, windowH_ = 180;
    // Starts far outside the window, so no marker in view shows its tooltip before the mouse has
    // moved.
    QPoint pointer_{-1000, -1000};
    tv::TypedValue last_;
};

JOV_COMPONENT(CJOVMapCtrl, {.progId = "JOV.Map.1",
                            .name = "Карта",
                            .group = jov::Group::Chart,
                            .icon = "MAP",
                            .inOperate = true,
                            .help = "Рисунок карты с отмеченными по координатам объектами и подсказками к ним",
                            .classId = "{5CB8606F-DBAF-43EB-A0BF-2F4D10C62046}"})
