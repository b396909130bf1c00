// The page requests of the components (grid, colours, name, bringing a page to the top), which the property pane
// makes too when it applies a page's properties.
#include "base/contract.h"
#include "host/pages/basic.h"
#include "host/shell/child_frame.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"

namespace tv::workbench {

namespace event = jov::event;
using namespace event_args;

namespace {

shell::CChildFrame* FrameOfPage(const shell::PageArea& pages, int index) {
    for (shell::CChildFrame* page : pages.Pages())
        if (page->PageIndex() == index) return page;
    return nullptr;
}

}  // namespace

shell::CChildFrame* Workbench::PageOfView(const CBasic& view) const {
    for (shell::CChildFrame* page : frame_.Pages().Pages()) {
        DesignPageView* design = DesignOf(*page);
        RunPageView* run = RunOf(*page);
        if ((design != nullptr && &design->View() == &view) || (run != nullptr && &run->View() == &view)) return page;
    }
    return nullptr;
}

void Workbench::OnPageRequest(CBasic& view, DispId id, std::span<Variant> args) {
    if (id == event::kShowPage) {
        // Every page of that name comes to the top in table order, so the last one ends on top.
        const QString name = Text(args, 0);
        for (int i = 0; i < static_cast<int>(model_.Pages().size()); ++i)
            if (model_.Pages()[i].name == name)
                if (shell::CChildFrame* page = FrameOfPage(frame_.Pages(), i)) frame_.Pages().ActivatePage(page);
        return;
    }
    // A view whose frame is not in the page table ignores the page requests.
    shell::CChildFrame* page = PageOfView(view);
    if (page == nullptr || page->PageIndex() < 0) return;
    switch (id) {
        case event::kSetPageGrid:
            model_.SetModified(true);
            view.SetGridSwitch(Flag(args, 0));
            if (RunPageView* run = RunOf(*page)) {
                run->View().SetGridSwitch(Flag(args, 0));
                run->Redraw();
            }
            break;
        case event::kSetPageForeColor:
            model_.SetModified(true);
            SetPageColour(*page, false, static_cast<ColorRef>(Int(args, 0)));
            break;
        case event::kSetPageBackColor:
            SetPageColour(*page, true, static_cast<ColorRef>(Int(args, 0)));
            break;
        case event::kSetPageName:
            model_.SetModified(true);
            model_.Pages()[static_cast<std::size_t>(page->PageIndex())].name = Text(args, 0);
            page->RefreshTitle();
            break;
        default:
            break;
    }
}

void Workbench::SetPageColour(shell::CChildFrame& page, bool background, ColorRef colour) {
    DesignPageView* design = DesignOf(page);
    RunPageView* run = RunOf(page);
    if (design == nullptr || run == nullptr) return;
    for (CBasic* view : {static_cast<CBasic*>(&design->View()), static_cast<CBasic*>(&run->View())})
        background ? view->SetBackColor(colour) : view->SetForeColor(colour);
    design->Redraw();
    run->Redraw();
    if (!background) return;
    // The components of the page follow the new background.
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const Control* control = model_.GetWindow(i);
        if (control == nullptr) continue;
        if (control->Parent() == &design->View() || control->Parent() == &run->View())
            PostMessage(control->Handle(), jov::message::kBackColor, static_cast<WParam>(colour), 0);
    }
}

void Workbench::ApplyPageRecord(int pageIndex) {
    shell::CChildFrame* page = FrameOfPage(frame_.Pages(), pageIndex);
    if (page == nullptr || pageIndex < 0 || pageIndex >= static_cast<int>(model_.Pages().size())) return;
    const PageRecord& record = model_.Pages()[static_cast<std::size_t>(pageIndex)];
    SetPageColour(*page, false, record.foreColor);
    SetPageColour(*page, true, record.backColor);
    page->RefreshTitle();
}

}  // namespace tv::workbench
