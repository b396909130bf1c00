// The two views of a page as the page frame sees them, and the factory that makes them. The link scheme and the
// operator screen plug in here; until they do, plain placeholder views stand in.
#pragma once

#include <QWidget>

#include <functional>

namespace tv::shell {

class CChildFrame;

class PageView {
public:
    virtual ~PageView() = default;
    // The view's widget. It belongs to the page frame's widget tree, and the view lives as long as the widget.
    virtual QWidget* Widget() = 0;
    // Deletes the components of the model's selection list (the design view's work; the run view ignores it).
    virtual void DeleteSelection() {}
};

struct PageViewFactory {
    std::function<PageView*(CChildFrame& frame, QWidget* parent)> design;
    std::function<PageView*(CChildFrame& frame, QWidget* parent)> run;
};

// Empty pages in the page's colours, with the coordinate grid in the design view.
PageViewFactory PlaceholderViewFactory();

}  // namespace tv::shell
