// What the XYZ oscilloscope and the XYZ plotter share: the hosted XY plotter (made in the operator instance, reached
// by dispatch id), its seven colours, the coordinate system and grid codes with their texts, and the X, Y and Z view
// limits, each pair kept at least a millionth apart once both ends were set.
#pragma once

#include "components/charts/common/hosted_chart.h"

#include <QString>

namespace jov::charts {

inline constexpr const char* kXYPlotterClassId = "{558AB7D7-D1D6-401C-B737-6DD9AE03F45E}";

// The XY plotter's dispatch ids.
enum XYPlotter : tv::DispId {
    kXYLabelX = 1,
    kXYLabelY = 2,
    kXYLabelT = 3,
    kXYDataX = 5,
    kXYDataY = 6,
    kXYBack = 7,
    kXYStartColour = 8,
    kXYEndColour = 9,
    kXYGrid = 10,
    kXYHeader = 11,
    kXYDigits = 12,
    kXYXLength = 13,
    kXYXStart = 14,
    kXYYLength = 15,
    kXYYStart = 16,
    kXYTLength = 17,
    kXYTStart = 18,
    kXYPoints = 19,
    kXYSystem = 20,
    kXYGridKind = 21,
    kXYNothing = 24,
    kXYXLowest = 25,
    kXYXHighest = 26,
    kXYYLowest = 27,
    kXYYHighest = 28,
    kXYTimeStart = 29,
    kXYTimeEnd = 30,
    kXYCursor = 31,
    kXYLines = 32,
    kXYPersistent = 33,
    kXYMarks = 34,
    kXYStep = 36,
    kXYSmallest = 42,
    kXYDataZ = 45,
    kXYBlocks = 46,
    kXYLabelZ = 49,
    kXYZLength = 50,
    kXYZStart = 51,
    kXYZLowest = 52,
    kXYZHighest = 53,
    kXYCopyPicture = 54,
    kXYAutoscale = 55,
    kXYCopyData = 63,
};

// Coordinate systems: "XT" 1 ... "YZT" 10; any other text is 16, shown as "XYZ".
std::int32_t CoordinateSystemCode(const QString& text);
QString CoordinateSystemText(std::int32_t code);
// Grids: "Нет сетки" 2, "Сетка по X" 4, "Сетка по Y" 1; anything else 5, "Сетка по X и Y".
std::int32_t CoordinateGridCode(const QString& text);
QString CoordinateGridText(std::int32_t code);

// One axis' view: start and end, and whether each was set since the instance was made.
struct ViewPair {
    float start = -100, end = 100;
    bool startSet = false, endSet = false;
    void PutStart(float v);
    void PutEnd(float v);
};

class CXYPlotterComponent : public CJovBasicOle {
public:
    enum Colour { kGridColour, kCursorColour, kBackColour, kStartColour, kEndColour, kDigitsColour, kHeaderColour };

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override;

    // Colours: a read in the operator instance takes the plotter's first.
    template <int C>
    std::int32_t GetColour() {
        return ColourOf(C);
    }
    template <int C>
    void SetColour(std::int32_t v) {
        PutColour(C, v);
    }
    QString GetCoordinateSystem();
    void SetCoordinateSystem(QString text);
    QString GetCoordinateGrid();
    void SetCoordinateGrid(QString text);
    float GetXstart() { return ReadStart(0); }
    void SetXstart(float v) { PutStart(0, v); }
    float GetXend() { return ReadEnd(0); }
    void SetXend(float v) { PutEnd(0, v); }
    float GetYstart() { return ReadStart(1); }
    void SetYstart(float v) { PutStart(1, v); }
    float GetYend() { return ReadEnd(1); }
    void SetYend(float v) { PutEnd(1, v); }
    float GetZstart() { return ReadStart(2); }
    void SetZstart(float v) { PutStart(2, v); }
    float GetZend() { return ReadEnd(2); }
    void SetZend(float v) { PutEnd(2, v); }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }
    void CopyData() {
        plotter_.Call(kXYCopyData);
        SetModifiedFlag();
    }

protected:
    // Makes the plotter in the operator instance, disabled and shown; false without one.
    bool CreatePlotter();
    // The colours in the order both components put them first: grid, background, cursor, labels, header, ramp.
    void PutAllColours() const;
    // The outer limits of X, Y and Z (a million either side of 0) and the time range from 0 to `timeEnd`.
    void PutOuterLimits(float timeEnd) const;
    // X, Y, Z starts, then their lengths.
    void PutViewStarts() const;
    void PutViewLengths() const;
    // What the operator may have changed on the plotter, back into the fields.
    void ReadBackView();
    void Layout() const;
    virtual void OnSystemChanged() {}

    void OnSize(int type, int cx, int cy) override;
    void PublishPins() override;
    void OnClose() override;

    // Persistence of the colours (in the stored order) and of the codes.
    void ExchangeColours(tv::PropExchange& px);
    void ExchangeViews(tv::PropExchange& px);

    HostedChart plotter_;
    std::int32_t colours_[7] = {0x20BFBF, 0x800000, 0xF0FBFF, 0xD8E9EC, 0x101060, 0xBE0000, 0x9400};
    std::int32_t system_ = 1, gridKind_ = 5;
    ViewPair views_[3];
    QString fileName_;

private:
    std::int32_t ColourOf(int c);
    void PutColour(int c, std::int32_t v);
    float ReadStart(int axis);
    float ReadEnd(int axis);
    void PutStart(int axis, float v);
    void PutEnd(int axis, float v);
    void PutView(int axis) const;
};

// Declares the members both share under the ids each gives: the first colour's id (the seven follow), the id of
// `Xstart` (the six view limits follow).
template <class T>
void DescribeXYShared(tv::Members<T>& m, tv::DispId firstColour, tv::DispId firstView) {
    using C = CXYPlotterComponent;
    m.Property(firstColour, "GridColor", "Цвет координатной сетки", &C::GetColour<C::kGridColour>,
               &C::SetColour<C::kGridColour>);
    m.Property(firstColour + 1, "CursorColor", "Цвет курсора", &C::GetColour<C::kCursorColour>,
               &C::SetColour<C::kCursorColour>);
    m.Property(firstColour + 2, "BackColor", "Цвет фона", &C::GetColour<C::kBackColour>, &C::SetColour<C::kBackColour>);
    m.Property(firstColour + 3, "StartGraphColor", "Начальный цвет графика", &C::GetColour<C::kStartColour>,
               &C::SetColour<C::kStartColour>);
    m.Property(firstColour + 4, "EndGraphColor", "Конечный цвет графика", &C::GetColour<C::kEndColour>,
               &C::SetColour<C::kEndColour>);
    m.Property(firstColour + 5, "DigitsColor", "Цвет надписи на осях", &C::GetColour<C::kDigitsColour>,
               &C::SetColour<C::kDigitsColour>);
    m.Property(firstColour + 6, "LegendColor", "Цвет шапки", &C::GetColour<C::kHeaderColour>,
               &C::SetColour<C::kHeaderColour>);
    m.Property(9, "CoordinateSystem", "Тип координат: XT, YT, ZT, XY, XZ, YZ, XYT, XZT, YZT, XYZ",
               &C::GetCoordinateSystem, &C::SetCoordinateSystem);
    m.Property(10, "CoordinateGrid", "Вид координатной сетки", &C::GetCoordinateGrid, &C::SetCoordinateGrid);
    m.Property(firstView, "Xstart", "Начало отображения по оси абсцисс", &C::GetXstart, &C::SetXstart);
    m.Property(firstView + 1, "Xend", "Конец отображения по оси абсцисс", &C::GetXend, &C::SetXend);
    m.Property(firstView + 2, "Ystart", "Начало отображения по оси ординат", &C::GetYstart, &C::SetYstart);
    m.Property(firstView + 3, "Yend", "Конец отображения по оси ординат", &C::GetYend, &C::SetYend);
    m.Property(firstView + 4, "Zstart", "Начало отображения по оси аппликат", &C::GetZstart, &C::SetZstart);
    m.Property(firstView + 5, "Zend", "Конец отображения по оси аппликат", &C::GetZend, &C::SetZend);
}

}  // namespace jov::charts
