// A project being put together through the program's own main window: components are inserted as the view menu
// inserts them, linked through the design view's wiring, set through their properties and saved by the file
// commands. The example projects are made with it.
#pragma once

#include "host/project/common.h"
#include "host/shell/main_frame.h"
#include "host/workbench/workbench.h"
#include "platform/automation/variant.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv::examples {

class Sketch {
public:
    // A fresh main window with no page; the first Page() call makes one.
    Sketch();
    ~Sketch();
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    // Opens a new page with that name and makes it the one that the calls below fill.
    void Page(const QString& name);

    // Inserts a component with its block's corner at a scheme point and names it; the scene's y runs upwards, so the
    // block rises from there. Answers the index of its scheme record, or of its operator record when it has no scheme
    // instance; -1 when it is not catalogued.
    int Add(const QString& progId, QPoint scheme, const QString& caption);
    // The operator record of a component, or -1.
    int Operator(int index) const;
    // Puts a property on every instance of the component that has it.
    void Set(int index, QStringView name, const Variant& value);
    // Moves and sizes the operator window.
    void Place(int index, QRect rect);
    // Moves the operator window and keeps its size.
    void Move(int index, QPoint topLeft);
    // The operator window's size: the component's own until Place changes it; empty without an operator window.
    QSize Size(int index) const;
    // A text on the operator screen.
    int Text(const QString& text, QRect rect, int size = 10, bool bold = false);
    // Links an output pin to an input pin; false when the wiring refuses.
    bool Link(int from, int fromPin, int to, int toPin);

    bool Save(const QString& path);

    CCommon& Model() { return model_; }
    workbench::Workbench& Bench() { return *bench_; }

private:
    CCommon model_;
    std::unique_ptr<shell::CMainFrame> frame_;
    workbench::Workbench* bench_ = nullptr;
    shell::CChildFrame* page_ = nullptr;
};

inline constexpr std::int32_t kRed = 0x0000FF, kGreen = 0x00C000;

// Scheme places: blocks in columns by signal order, rows apart, the whole laid out around the scene's origin, which
// is where a page's link scheme opens. Rows and columns may be fractions, to give a link room to pass. The scene's
// y runs upwards, so a block rises from the point it is put at: a row is the line its blocks stand on.
class SchemeGrid {
public:
    static constexpr int kBlock = 62;
    SchemeGrid(double columns, double rows, int columnStep = 155, int rowStep = 100)
        : columnStep_(columnStep),
          rowStep_(rowStep),
          left_(-((columns - 1) * columnStep + kBlock) / 2),
          top_(-((rows - 1) * rowStep - kBlock) / 2) {}
    QPoint operator()(double column, double row) const {
        return {static_cast<int>(std::lround(left_ + column * columnStep_)),
                static_cast<int>(std::lround(top_ + row * rowStep_))};
    }

private:
    int columnStep_, rowStep_;
    double left_, top_;
};

// A caption over an operator window.
inline void Caption(Sketch& s, const QString& text, QRect over) {
    s.Text(text, QRect(over.left(), over.top() - 24, std::max(over.width(), 160), 22), 10, true);
}

inline void Title(Sketch& s, const QString& text) {
    s.Text(text, QRect(20, 8, 900, 30), 14, true);
}

}  // namespace tv::examples
