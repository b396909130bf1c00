// The XY plotter components' shared part.
#include "components/charts/common/xy_plotter_host.h"

#include <QColor>
#include <QPainter>

namespace jov::charts {

namespace {

// Translates coordinate system and grid names to the plotter's codes, and keeps the fields of the
// component in step with the hosted plotter. Setters store a value in its field, pass it on to the
// plotter and mark the component modified; getters refresh the field first when a plotter exists,
// so the operator's changes win. A view is held as start and end here but as start and length on
// the plotter, so each transfer converts. CreatePlotter makes the plotter with an empty rectangle,
// and Layout gives it its size later.
struct Named {
    const char16_t* text;
    std::int32_t code;
};
// XYZ has no row: the lookups below fall back to it, so a new system needs a row here or it reads
// as XYZ.
constexpr Named kSystems[] = {{u"XT", 1}, {u"YT", 2},  {u"ZT", 3},  {u"XY", 4},  {u"XZ", 5},
                              {u"YZ", 6}, {u"XYT", 8}, {u"XZT", 9}, {u"YZT", 10}};
constexpr Named kGrids[] = {{u"Нет сетки", 2}, {u"Сетка по X", 4}, {u"Сетка по Y", 1}};

// The plotter ids of the colours, in the order of CXYPlotterComponent::Colour.
constexpr tv::DispId kColourIds[] = {kXYGrid, kXYCursor, kXYBack, kXYStartColour, kXYEndColour, kXYDigits, kXYHeader};
// The length and start ids of X, Y and Z.
constexpr tv::DispId kLengthIds[] = {kXYXLength, kXYYLength, kXYZLength};
// Indexed by axis, 0 to 2, like `views_`; the ids of Z don't follow on from those of X and Y, so
// they can't be computed.
constexpr tv::DispId kStartIds[] = {kXYXStart, kXYYStart, kXYZStart};

// The smallest length of a view.
constexpr float kGap = 0.000001f;

}  // namespace

std::int32_t CoordinateSystemCode(const QString& text) {
    for (const Named& n : kSystems)
        if (text == QStringView(n.text)) return n.code;
    // The match is exact, so "XY" gives 4 but "xy" ends up here.
    return 16;
}

QString CoordinateSystemText(std::int32_t code) {
    for (const Named& n : kSystems)
        if (code == n.code) return QString::fromUtf16(n.text);
    return QStringLiteral("XYZ");
}

std::int32_t CoordinateGridCode(const QString& text) {
    for (const Named& n : kGrids)
        if (text == QStringView(n.text)) return n.code;
    return 5;
}

QString CoordinateGridText(std::int32_t code) {
    for (const Named& n : kGrids)
        if (code == n.code) return QString::fromUtf16(n.text);
    return QStringLiteral("Сетка по X и Y");
}

// The limit being put gives way, never the other one: with end set to 1, a start of 5 becomes
// 0.999999. Until an end was put there is no check, so a start above the default end of 100 can
// arrive first.
void ViewPair::PutStart(float v) {
    start = v;
    if (endSet && end < start + kGap) start = end - kGap;
    startSet = true;
}

// Mirror of PutStart: with start set to 0.5, an end of 0.2 becomes 0.500001.
void ViewPair::PutEnd(float v) {
    end = v;
    if (startSet && start > end - kGap) end = start + kGap;
    endSet = true;
}

void CXYPlotterComponent::OnDraw(QPainter& p, const tv::Rect& bounds) {
    if (!IsOperatorInstance()) return;
    FillPageBackground(p, bounds, backColor_);
}

bool CXYPlotterComponent::CreatePlotter() {
    // Outside the operator instance the test stops before Create, so no plotter is attempted
    // there.
    if (!IsOperatorInstance() || !plotter_.Create(this, this, kXYPlotterClassId, tv::Rect{}, true)) return false;
    plotter_.Enable(false);
    plotter_.Show(true);
    return true;
}

void CXYPlotterComponent::PutAllColours() const {
    // The list sets only the order of sending; each enumerator picks both its id and its colour.
    for (Colour c : {kGridColour, kBackColour, kCursorColour, kDigitsColour, kHeaderColour, kStartColour, kEndColour})
        plotter_.Put(kColourIds[c], static_cast<std::uint32_t>(colours_[c]));
}

void CXYPlotterComponent::PutOuterLimits(float timeEnd) const {
    for (tv::DispId id : {kXYXLowest, kXYYLowest, kXYZLowest})
        plotter_.Put(id, -1000000.0f);
    for (tv::DispId id : {kXYXHighest, kXYYHighest, kXYZHighest})
        plotter_.Put(id, 1000000.0f);
    plotter_.Put(kXYTimeStart, 0.0f);
    plotter_.Put(kXYTimeEnd, timeEnd);
}

void CXYPlotterComponent::PutViewStarts() const {
    for (int a = 0; a < 3; ++a)
        plotter_.Put(kStartIds[a], views_[a].start);
}

void CXYPlotterComponent::PutViewLengths() const {
    // The default view of -100 to 100 goes out as length 200.
    for (int a = 0; a < 3; ++a)
        plotter_.Put(kLengthIds[a], views_[a].end - views_[a].start);
}

void CXYPlotterComponent::ReadBackView() {
    // Without a plotter the fields are the only copy and must stay as they are.
    if (!plotter_.Exists()) return;
    for (int a = 0; a < 3; ++a) {
        views_[a].start = static_cast<float>(plotter_.GetDouble(kStartIds[a]));
        // Needs the start read just above: start 10 and length 25 give end 35.
        views_[a].end = views_[a].start + static_cast<float>(plotter_.GetDouble(kLengthIds[a]));
    }
    system_ = plotter_.GetInt(kXYSystem);
    gridKind_ = plotter_.GetInt(kXYGridKind);
    // `kColourIds` and `colours_` share this index, so a new colour has to extend both and the
    // count.
    for (int c = 0; c < 7; ++c)
        colours_[c] = plotter_.GetInt(kColourIds[c]);
}

void CXYPlotterComponent::Layout() const {
    plotter_.Move(0, 0, width_, height_);
}

void CXYPlotterComponent::OnSize(int type, int cx, int cy) {
    CJovBasicOle::OnSize(type, cx, cy);
    Layout();
}

void CXYPlotterComponent::PublishPins() {
    CJovBasicOle::PublishPins();
    // Sizes the plotter here too, without waiting for a resize.
    Layout();
}

void CXYPlotterComponent::OnClose() {
    plotter_.Close();
    CJovBasicOle::OnClose();
}

std::int32_t CXYPlotterComponent::ColourOf(int c) {
    if (plotter_.Exists()) colours_[c] = plotter_.GetInt(kColourIds[c]);
    return colours_[c];
}

void CXYPlotterComponent::PutColour(int c, std::int32_t v) {
    colours_[c] = v;
    plotter_.Put(kColourIds[c], static_cast<std::uint32_t>(v));
    SetModifiedFlag();
}

QString CXYPlotterComponent::GetCoordinateSystem() {
    // A code from the plotter that is not in the table is kept in the field but shown as "XYZ".
    if (plotter_.Exists()) system_ = plotter_.GetInt(kXYSystem);
    return CoordinateSystemText(system_);
}

void CXYPlotterComponent::SetCoordinateSystem(QString text) {
    system_ = CoordinateSystemCode(text);
    plotter_.Put(kXYSystem, system_);
    // Comes after the field and the plotter have the new code, so an override can rely on both.
    OnSystemChanged();
    SetModifiedFlag();
}

QString CXYPlotterComponent::GetCoordinateGrid() {
    if (plotter_.Exists()) gridKind_ = plotter_.GetInt(kXYGridKind);
    return CoordinateGridText(gridKind_);
}

void CXYPlotterComponent::SetCoordinateGrid(QString text) {
    gridKind_ = CoordinateGridCode(text);
    plotter_.Put(kXYGridKind, gridKind_);
    SetModifiedFlag();
}

float CXYPlotterComponent::ReadStart(int a) {
    if (plotter_.Exists()) views_[a].start = static_cast<float>(plotter_.GetDouble(kStartIds[a]));
    return views_[a].start;
}

float CXYPlotterComponent::ReadEnd(int a) {
    // Start is read from the plotter again for the sum, but its field is left alone.
    if (plotter_.Exists())
        views_[a].end = static_cast<float>(plotter_.GetDouble(kStartIds[a]) + plotter_.GetDouble(kLengthIds[a]));
    return views_[a].end;
}

void CXYPlotterComponent::PutStart(int a, float v) {
    views_[a].PutStart(v);
    PutView(a);
    SetModifiedFlag();
}

void CXYPlotterComponent::PutEnd(int a, float v) {
    views_[a].PutEnd(v);
    PutView(a);
    SetModifiedFlag();
}

// Sends both values even if one limit changed: moving start from -100 to 0 with end at 100 also
// cuts the length from 200 to 100, and a start sent alone would shift the end.
void CXYPlotterComponent::PutView(int a) const {
    plotter_.Put(kLengthIds[a], views_[a].end - views_[a].start);
    plotter_.Put(kStartIds[a], views_[a].start);
}

// Labels come before the start and end colours here, unlike in the Colour enum; this is the stored
// order.
void CXYPlotterComponent::ExchangeColours(tv::PropExchange& px) {
    px.Exchange(QStringLiteral("Цвет координатной сетки"), colours_[kGridColour]);
    px.Exchange(QStringLiteral("Цвет курсора"), colours_[kCursorColour]);
    px.Exchange(QStringLiteral("Цвет фона"), colours_[kBackColour]);
    px.Exchange(QStringLiteral("Цвет надписи на осях"), colours_[kDigitsColour]);
    px.Exchange(QStringLiteral("Начальный цвет графика"), colours_[kStartColour]);
    px.Exchange(QStringLiteral("Конечный цвет графика"), colours_[kEndColour]);
    px.Exchange(QStringLiteral("Цвет шапки"), colours_[kHeaderColour]);
    // Stored as the code, for example 4 for "XY", not as the text.
    px.Exchange(QStringLiteral("Тип координат"), system_);
    px.Exchange(QStringLiteral("Вид координатной сетки"), gridKind_);
}

// Reaches start and end directly, so neither the set flags nor the minimum gap of PutStart and
// PutEnd come into play.
void CXYPlotterComponent::ExchangeViews(tv::PropExchange& px) {
    px.Exchange(QStringLiteral("Начало отображения по оси абсцисс"), views_[0].start);
    px.Exchange(QStringLiteral("Конец отображения по оси абсцисс"), views_[0].end);
    px.Exchange(QStringLiteral("Начало отображения по оси ординат"), views_[1].start);
    px.Exchange(QStringLiteral("Конец отображения по оси ординат"), views_[1].end);
    px.Exchange(QStringLiteral("Начало отображения по оси аппликат"), views_[2].start);
    px.Exchange(QStringLiteral("Конец отображения по оси аппликат"), views_[2].end);
}

}  // namespace jov::charts
