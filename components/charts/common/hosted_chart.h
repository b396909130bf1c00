// What the chart components share: the display control they host (reached by class id, driven by dispatch id), the
// table of named graphs that arriving arrays fill, the precision texts of their properties, and the result-file
// question before an export.
#pragma once

#include "base/jov_basic_ole.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QPainter;

namespace jov::charts {

// The control id of every hosted chart.
inline constexpr int kHostedChartId = 1001;

// A display control created as a child window of a chart component, driven by dispatch id. Every call does nothing
// while it has no window, and every answer is then empty.
class HostedChart {
public:
    ~HostedChart();
    // Makes the control by its class id, a child of `parent` (whose site hears its events) that covers `rect`;
    // false when it cannot be made.
    bool Create(tv::Control* parent, tv::ControlSite* site, const char* classId, tv::Rect rect, bool visible,
                int controlId = kHostedChartId);
    // Takes a control made elsewhere (the base's inner control), not owned.
    void Adopt(tv::Control* control) { adopted_ = control; }
    bool Exists() const;
    tv::Control* Control() const;

    void Put(tv::DispId id, tv::Variant value) const;
    tv::Variant Get(tv::DispId id) const;
    tv::Variant Call(tv::DispId id, std::vector<tv::Variant> args = {}) const;
    // Calls a method of the display that writes a file and answers 1 when it has, 0 when not: false only for a 0,
    // since without a window nothing was asked of the display.
    bool CallToWrite(tv::DispId id, const QString& path) const { return Call(id, {path}).ToInt32().value_or(1) != 0; }
    double GetDouble(tv::DispId id) const { return Get(id).ToDouble().value_or(0.0); }
    std::int32_t GetInt(tv::DispId id) const { return Get(id).ToInt32().value_or(0); }

    void Move(int x, int y, int width, int height) const;
    void Enable(bool on) const;
    void Show(bool on) const;
    void Close();

private:
    std::unique_ptr<tv::Control> own_;
    tv::Control* adopted_ = nullptr;
};

// One graph of a chart: named by the label of its arrays. The view is the sender's array, which stays valid and
// bounded however long it is kept.
struct GraphSlot {
    QString name;  // empty: the slot is free
    std::uint32_t color = 0;
    tv::ArrayView data;
    std::int32_t count = 0;
    float min = 0, max = 10;
    bool Free() const { return name.isEmpty(); }
};

inline constexpr int kGraphSlots = 60;

class GraphTable {
public:
    enum class Outcome { Ignored, Updated, Added, Full };
    // Puts the array under its label: the slot of that name (exact, case-sensitive), else the first free one.
    Outcome Set(const QString& label, const tv::ArrayView& data, std::int32_t count);
    void ClearNames();
    int FirstFree() const;  // kGraphSlots when all are in use
    int Used() const { return used_; }
    void SetUsed(int used) { used_ = used; }
    GraphSlot& operator[](int i) { return slots_[static_cast<std::size_t>(i)]; }
    const GraphSlot& operator[](int i) const { return slots_[static_cast<std::size_t>(i)]; }
    // The colours as "c0;c1;...;" (signed decimals), and a put of such a text into the first slots.
    QString ColoursText() const;
    void SetColoursText(const QString& text);

private:
    std::array<GraphSlot, kGraphSlots> slots_;
    int used_ = 0;
};

// The decimals of an axis as its property's text: "1", "0.1", ... "0.000001" for 0 to 6; any other text gives 6.
QString PrecisionText(std::int32_t decimals);
std::int32_t PrecisionFromText(const QString& text);

// The path of a result file to write: the file name property resolved, or the operator's choice in a save dialog
// (with the file name offered) when it resolves to nothing; the folder is made when the file is not there yet.
// Empty when the operator cancels.
QString ResultFileToWrite(const tv::Control& owner, const QString& fileName, const QString& offered);

// The values of an array of floats as a vector of at most its own count, never beyond it.
std::span<const float> FloatsOf(const tv::ArrayView& data, std::int32_t count);

}  // namespace jov::charts

namespace jov::charts {

// A local date and time as an OLE date (days since 1899-12-30, the fraction the time of day), and now as one.
double OleDateOf(const QDateTime& local);
double OleDateNow();

// The client area filled with the page's colour (0x00BBGGRR), from one pixel outside it.
void FillPageBackground(QPainter& painter, const tv::Rect& bounds, std::uint32_t colorRef);

// A component that shows its data through a display control of its own, created over its whole window at the
// first paint of the operator instance, or at the first data when no paint came before, and kept at its size.
// Its background, grid and panel colours (0x00BBGGRR) are properties that the display takes under the same ids
// in every such chart.
class CSelfHostedChart : public CJovBasicOle {
public:
    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override;

    // Declares the colours as properties 1 to 3.
    template <class T>
    static void DescribeColours(tv::Members<T>& m) {
        using C = CSelfHostedChart;
        m.Property(1, "BackgroundColor", "Цвет фона", &C::GetBack, &C::SetBack);
        m.Property(2, "GridColor", "Цвет сетки", &C::GetGrid, &C::SetGrid);
        m.Property(3, "PanelColor", "Цвет панели", &C::GetPanel, &C::SetPanel);
    }
    std::int32_t GetBack() const { return back_; }
    void SetBack(std::int32_t v) { PutColour(back_, v, kDisplayBack); }
    std::int32_t GetGrid() const { return grid_; }
    void SetGrid(std::int32_t v) { PutColour(grid_, v, kDisplayGrid); }
    std::int32_t GetPanel() const { return panel_; }
    void SetPanel(std::int32_t v) { PutColour(panel_, v, kDisplayPanel); }

protected:
    // The display's dispatch ids of the colours.
    enum DisplayColour : tv::DispId { kDisplayGrid = 11, kDisplayBack = 12, kDisplayPanel = 13 };

    explicit CSelfHostedChart(const char* classId) : classId_(classId) {}
    // Makes the display when it is not there yet; false without one.
    bool EnsureChart();
    // The display's first settings, once, just after it is made.
    virtual void SetUpChart() = 0;
    // The dispatch id of the display's method that places it, with (0, 0, width, height).
    virtual tv::DispId PlaceMethod() const = 0;

    // The stored properties are the base's alone.
    void DoPropExchange(tv::PropExchange& px) override;
    void OnSize(int type, int cx, int cy) override;
    void SetRunMode(bool run) override;
    void OnClose() override;

    HostedChart chart_;
    std::int32_t back_ = 0xD8E9EC, grid_ = 0xC0C0, panel_ = 0;

private:
    void PutColour(std::int32_t& field, std::int32_t v, tv::DispId id);

    const char* classId_;
};

}  // namespace jov::charts
