// The page frame's record, views and closing.
#include "host/shell/child_frame.h"

#include "host/project/common.h"
#include "host/shell/shadow_dialog.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tv::shell {
namespace {

// A new page's colours (COLORREFs).
constexpr ColorRef kNewPageBackColor = 0xF0FBFF;
constexpr ColorRef kNewPageForeColor = 0xC0C0C0;

}  // namespace

CChildFrame::CChildFrame(CCommon& model, Window& mainWindow, const PageViewFactory& views, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("pageFrame"));
    window_.CreateWindowAs(&mainWindow, 0, Rect{}, true);
    PageRecord record;
    record.frameWindow = window_.Handle();
    // Read as a COLORREF, whose low byte is red, 0xF0FBFF is red 255, green 251, blue 240: a warm
    // off-white.
    record.backColor = kNewPageBackColor;
    record.foreColor = kNewPageForeColor;
    record.startVisibility = false;
    record.coordinateGrid = true;
    // The record goes in before the views are built, so a factory that asks this frame for
    // PageIndex already gets the new last position.
    model_.Pages().push_back(record);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    design_ = views.design(*this, stack_);
    run_ = views.run(*this, stack_);
    stack_->addWidget(design_->Widget());
    stack_->addWidget(run_->Widget());
    stack_->setCurrentWidget(design_->Widget());
}

CChildFrame::~CChildFrame() = default;

// The position is searched for by window handle on every call and not cached, because closing an
// earlier page shifts the records after it. The result is -1 once the record is gone.
int CChildFrame::PageIndex() const {
    const auto& pages = model_.Pages();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        if (pages[i].frameWindow == window_.Handle()) return i;
    }
    return -1;
}

int CChildFrame::RegisterPage(const QString& name) {
    const int index = PageIndex();
    if (index < 0) return -1;
    PageRecord& record = model_.Pages()[index];
    // The constructor has already added this page's record, so the count includes it: the third
    // page passes 3 to NewPageName.
    record.name = name.isEmpty() ? NewPageName(static_cast<int>(model_.Pages().size())) : name;
    record.frameWindow = window_.Handle();
    record.startVisibility = false;
    record.coordinateGrid = true;
    RefreshTitle();
    return index;
}

void CChildFrame::RefreshTitle() {
    const int index = PageIndex();
    if (index < 0) return;
    const QString name = model_.Pages()[index].name;
    // An unchanged name ends here, so titleChanged is emitted only for a real change.
    if (name == title_) return;
    title_ = name;
    setWindowTitle(name);
    emit titleChanged(name);
}

void CChildFrame::ShowView(const QString& name) {
    // Any name but "operate" selects the design view, so viewName_ only ever takes these two
    // values here.
    const bool run = name == QLatin1String("operate");
    viewName_ = run ? QStringLiteral("operate") : QStringLiteral("design");
    if (stack_ != nullptr && design_ != nullptr) stack_->setCurrentWidget(run ? run_->Widget() : design_->Widget());
}

void CChildFrame::DeleteComponents(int page) {
    // Every live component of the page and every group element on it, in table order, becomes the selection.
    model_.ClearSelection();
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const CompRecord& record = model_.Component(i);
        if (record.page != page) continue;
        if (record.HasLiveWindow() || record.IsGroupBox()) model_.selectedComponents.push_back(i);
    }
    // The deletion waits until the loop is done, since the selection holds table positions that
    // must stay valid while they are collected.
    if (!model_.selectedComponents.empty() && design_ != nullptr) design_->DeleteSelection();
    model_.ClearSelection();
}

// False means that nothing was touched: a running project refuses even when the whole project
// closes.
bool CChildFrame::ClosePage(bool wholeProject) {
    if (model_.running) return false;
    // Losing a page always asks, whether it holds components or not; only closing the whole project does not.
    if (!wholeProject && CShadowDialog(this).DoModal() == CShadowDialog::kKeepPage) return false;

    const int index = PageIndex();
    // This must come before the views are deleted, because the design view carries out the
    // deletion.
    DeleteComponents(index);
    if (stack_ != nullptr) {
        delete design_->Widget();
        delete run_->Widget();
    }
    // With design_ null, a later ShowView only records the name and leaves the stack alone.
    design_ = nullptr;
    run_ = nullptr;
    if (index >= 0) {
        auto& pages = model_.Pages();
        pages.erase(pages.begin() + index);
        // The records of later pages move down by one, and so do the components that live on them.
        for (int i = 0; i < model_.ComponentCount(); ++i) {
            CompRecord& record = model_.Component(i);
            // Closing page 1 of 0 to 3 turns page 2 into 1 and 3 into 2, while components on page
            // 0 keep their number.
            if (record.page > index) --record.page;
        }
    }
    window_.DestroyWindow();
    return true;
}

}  // namespace tv::shell
