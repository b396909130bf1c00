// Headless pages: a plain frame window per page as the parent of its design view and run view.
#include "host/file/headless_pages.h"

namespace tv {

namespace {
// The two views are children of one window, so their IDs must differ.
constexpr int kDesignViewId = 0xE900, kRunViewId = 0xE901;
const Rect kPageArea = Rect::FromSize(0, 0, 1600, 1200);
}  // namespace

class HeadlessPages::Frame final : public ProjectPageFrame {
public:
    // `page` is the index of a record already in the model's page table. The outer window is
    // created first because both views take it as their parent.
    Frame(CCommon& model, int page) : design_(model, page), run_(model, page) {
        window_.CreateWindowAs(nullptr, 0, kPageArea, false);
        design_.CreateWindowAs(&window_, kDesignViewId, kPageArea, true);
        run_.CreateWindowAs(&window_, kRunViewId, kPageArea, false);
    }
    ~Frame() {
        // The instances go before their views, so that every event of a closing component finds its site.
        run_.CloseInstances();
        design_.CloseInstances();
    }

    CTalvane2View& DesignView() override { return design_; }
    CTalvane2ViewOperate& RunView() override { return run_; }
    bool ShowsRunView() const override { return showsRun_; }
    void MoveCurrentView(const Rect& rect) override {
        // The cast gives both branches the common type CBasic&, which the conditional needs to
        // yield a reference.
        CBasic& view = showsRun_ ? static_cast<CBasic&>(run_) : design_;
        view.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), false);
    }
    void ShowRun(bool run) { showsRun_ = run; }
    WindowHandle Handle() const { return window_.Handle(); }

private:
    // Declared before the views, so it is built first and destroyed after them; the views never
    // outlive their parent window.
    Window window_;
    CTalvane2View design_;
    CTalvane2ViewOperate run_;
    bool showsRun_ = false;
};

HeadlessPages::HeadlessPages(CCommon& model) : model_(model) {}
HeadlessPages::~HeadlessPages() = default;

ProjectPageFrame* HeadlessPages::CreatePageFrame(const QString& name) {
    const int page = static_cast<int>(model_.Pages().size());
    PageRecord record;
    record.name = name.isEmpty() ? NewPageName(page + 1) : name;
    model_.Pages().push_back(record);
    // Keeps an index in frames_ equal to the page index. With two records that were added without
    // frames, page is 2, slots 0 and 1 are filled with null and the new frame lands in slot 2.
    if (static_cast<int>(frames_.size()) < page) frames_.resize(page);
    frames_.push_back(std::make_unique<Frame>(model_, page));
    model_.Pages()[page].frameWindow = frames_.back()->Handle();
    return frames_.back().get();
}

// Null for an index out of range and also for a padded slot, so callers must test the result.
ProjectPageFrame* HeadlessPages::FrameOf(int page) {
    return page >= 0 && page < Count() ? frames_[page].get() : nullptr;
}

void HeadlessPages::ShowRunView(int page, bool run) {
    if (page >= 0 && page < Count() && frames_[page]) frames_[page]->ShowRun(run);
}

void HeadlessPages::CloseAll() {
    // Frames go before the records, since their destructors close instances that belong to the
    // model.
    frames_.clear();
    model_.Clear();
}

}  // namespace tv
