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

}  // namespace tv::examples
