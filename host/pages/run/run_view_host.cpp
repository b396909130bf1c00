// The widget side of a page's run view.
#include "host/pages/run/run_view_host.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <unordered_set>
#include <vector>

namespace tv::pages {

// A widget that paints what it is given over its own colour.
class RunViewHost::Canvas final : public QWidget {
public:
    using QWidget::QWidget;
    Painting painting;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!painting) return;
        QPainter painter(this);
        painting(painter, event->rect());
    }
};

RunViewHost::RunViewHost(Window& view, QWidget* parent)
    : QScrollArea(parent), view_(&view), screen_(new Canvas), overlay_(nullptr) {
    screen_->setFixedSize(kExtent, kExtent);
    screen_->setAutoFillBackground(true);
    screen_->setFocusPolicy(Qt::ClickFocus);
    screen_->setMouseTracking(true);
    auto* overlay = new Canvas(screen_);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_NoSystemBackground);
    overlay->setFixedSize(kExtent, kExtent);
    overlay_ = overlay;
    setWidget(screen_);
    setWidgetResizable(false);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    SetBackground(Qt::white);
    view.SetObserver(this);
    Sync();
}

RunViewHost::~RunViewHost() {
    widgets_.clear();  // before the screen they sit on
    if (view_ != nullptr) view_->SetObserver(nullptr);
}

void RunViewHost::SetBackground(const QColor& color) {
    QPalette palette = screen_->palette();
    palette.setColor(QPalette::Window, color);
    screen_->setPalette(palette);
}

QWidget* RunViewHost::Screen() const {
    return screen_;
}

void RunViewHost::SetBackgroundPainter(Painting painting) {
    screen_->painting = std::move(painting);
    screen_->update();
}

void RunViewHost::SetOverlayPainter(Painting painting) {
    static_cast<Canvas*>(overlay_)->painting = std::move(painting);
    overlay_->update();
}

void RunViewHost::UpdateOverlay() {
    overlay_->update();
    screen_->update();
}

QPoint RunViewHost::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void RunViewHost::ScrollTo(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void RunViewHost::SetScrollable(bool scrollable) {
    if (scrollable == scrollable_) return;
    scrollable_ = scrollable;
    const Qt::ScrollBarPolicy policy = scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    if (scrollable) {
        ScrollTo(keptPosition_);
    } else {
        keptPosition_ = ScrollPosition();
        ScrollTo({0, 0});
    }
}

void RunViewHost::wheelEvent(QWheelEvent* event) {
    if (scrollable_) {
        QScrollArea::wheelEvent(event);
    } else {
        event->ignore();
    }
}

void RunViewHost::keyPressEvent(QKeyEvent* event) {
    if (scrollable_) {
        QScrollArea::keyPressEvent(event);
    } else {
        event->ignore();
    }
}

ControlWidget* RunViewHost::WidgetOf(const Window& window) const {
    if (syncPending_) const_cast<RunViewHost*>(this)->Sync();
    auto it = widgets_.find(&window);
    return it != widgets_.end() ? it->second.get() : nullptr;
}

namespace {

// True when `now` is `before` with some left out and the new ones (`added` of them) at its end: the widgets then
// already stand in that order, as a new widget goes on top of its siblings.
bool KeepsStacking(const std::vector<WindowHandle>& before, const std::vector<WindowHandle>& now, std::size_t added) {
    std::size_t b = 0;
    for (std::size_t n = 0; n + added < now.size(); ++n) {
        while (b < before.size() && before[b] != now[n])
            ++b;
        if (b == before.size()) return false;
        ++b;
    }
    return true;
}

}  // namespace

void RunViewHost::Sync() {
    syncPending_ = false;
    std::erase_if(widgets_, [](const auto& entry) { return entry.second->Bound() == nullptr; });
    if (view_ == nullptr) {
        widgets_.clear();
        stacking_.clear();
        return;
    }
    std::unordered_set<const Window*> live;
    std::vector<WindowHandle> order;
    std::size_t added = 0;
    bool addedAtEnd = true;
    for (Window* child : view_->Children()) {
        live.insert(child);
        auto* control = dynamic_cast<Control*>(child);
        if (control == nullptr || !control->HasAppearance()) continue;
        auto [entry, made] = widgets_.try_emplace(child);
        if (made) {
            entry->second = std::make_unique<ControlWidget>(*control, screen_);
            ++added;
        } else if (added > 0) {
            addedAtEnd = false;
        }
        order.push_back(child->Handle());
    }
    std::erase_if(widgets_, [&](const auto& entry) { return !live.contains(entry.first); });
    // Raising costs a pass over the siblings for each widget, so the stacking is redone only when the order of the
    // children changed; closing a project's operator windows one by one then stays linear.
    if (!addedAtEnd || !KeepsStacking(stacking_, order, added)) {
        for (Window* child : view_->Children())
            if (ControlWidget* widget = WidgetOf(*child)) widget->raise();
    }
    stacking_ = std::move(order);
    overlay_->raise();
}

void RunViewHost::OnWindowChanged(Window&, Change change) {
    if (change == Change::Destroyed) {
        view_ = nullptr;
        widgets_.clear();
        return;
    }
    // A repaint of the view is one of the screen it stands for: the page and the frames drawn over the windows
    // follow what the view's owner changed (a component moved by its properties, a selection made anew).
    if (change == Change::Invalidated) {
        UpdateOverlay();
        return;
    }
    if (change != Change::Children || syncPending_) return;
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (syncPending_) Sync();
        },
        Qt::QueuedConnection);
}

}  // namespace tv::pages
