// A tab's page frame: its two model views, and which of them the tab shows.
#include "host/workbench/window_pages.h"

#include "host/shell/child_frame.h"
#include "host/shell/page_area.h"
#include "host/workbench/page_views.h"

namespace tv::workbench {
namespace {

class TabFrame final : public QObject, public ProjectPageFrame {
public:
    TabFrame(shell::CChildFrame& page, DesignPageView& design, RunPageView& run)
        : QObject(&page), page_(page), design_(design), run_(run) {}

    CTalvane2View& DesignView() override { return design_.View(); }
    CTalvane2ViewOperate& RunView() override { return run_.View(); }
    bool ShowsRunView() const override { return page_.ViewName() == QLatin1String("operate"); }
    // Pages are tabs, so the page area gives the views their size; the stored rectangle stays in the page's
    // record for the next save.
    void MoveCurrentView(const Rect&) override {}

private:
    shell::CChildFrame& page_;
    DesignPageView& design_;
    RunPageView& run_;
};

}  // namespace

ProjectPageFrame* WindowPages::Of(shell::CChildFrame& page) {
    // The adapter has no meta-object of its own, so it is told from the tab's other children by its type.
    for (QObject* child : page.children())
        if (auto* frame = dynamic_cast<TabFrame*>(child)) return frame;
    auto* design = dynamic_cast<DesignPageView*>(page.DesignView());
    auto* run = dynamic_cast<RunPageView*>(page.RunView());
    if (design == nullptr || run == nullptr) return nullptr;
    return new TabFrame(page, *design, *run);
}

ProjectPageFrame* WindowPages::CreatePageFrame(const QString& name) {
    shell::CChildFrame* page = pages_.NewPage(name);
    return page != nullptr ? Of(*page) : nullptr;
}

ProjectPageFrame* WindowPages::FrameOf(int page) {
    for (shell::CChildFrame* frame : pages_.Pages())
        if (frame->PageIndex() == page) return Of(*frame);
    return nullptr;
}

}  // namespace tv::workbench
