// Pages are tabs in table order; the tab row's own close button closes the active page, as the page frame decides.
#include "host/shell/page_area.h"

#include "host/project/common.h"
#include "host/shell/glyph_icon.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::shell {

PageArea::PageArea(CCommon& model, Window& mainWindow, QWidget* parent)
    : QWidget(parent), model_(model), mainWindow_(mainWindow), views_(PlaceholderViewFactory()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pageTabs"));
    tabs_->setDocumentMode(true);
    // Tabs have no close buttons of their own; the one in the corner acts on the active page.
    tabs_->setTabsClosable(false);
    // Tabs must stay in the order of the page table, because ClosePage uses a tab's index as an
    // index into that table. Dragging would break the match.
    tabs_->setMovable(false);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setElideMode(Qt::ElideRight);
    layout->addWidget(tabs_);

    auto* corner = new QWidget(tabs_);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 4, 0);
    cornerLayout->setSpacing(0);
    documentMenu_ = new QToolButton(corner);
    documentMenu_->setObjectName(QStringLiteral("pageMenu"));
    documentMenu_->setText(QStringLiteral("▾"));
    documentMenu_->setToolTip(QStringLiteral("Страницы проекта"));
    documentMenu_->setAutoRaise(true);
    documentMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(documentMenu_);
    documentMenu_->setMenu(menu);
    // The button's text is already an arrow, so Qt's own menu indicator is hidden.
    documentMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The menu is filled anew each time it opens, so it needs no upkeep when pages come, go or
    // change their titles, and its entries do not keep pointers to frames closed since the last
    // opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (CChildFrame* frame : Pages()) {
            QAction* action = menu->addAction(frame->Title(), this, [this, frame] { ActivatePage(frame); });
            action->setCheckable(true);
            action->setChecked(frame == ActivePage());
        }
    });
    auto* close = new QToolButton(corner);
    close->setObjectName(QStringLiteral("pageClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Закрыть страницу"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        if (CChildFrame* frame = ActivePage()) ClosePage(frame);
    });
    cornerLayout->addWidget(documentMenu_);
    cornerLayout->addWidget(close);
    tabs_->setCornerWidget(corner, Qt::TopRightCorner);

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        // Activating a page's tab is the focus that makes it current.
        if (CChildFrame* frame = ActivePage()) current_ = frame;
        emit activePageChanged();
    });
}

// The frame gets its tab before it is registered, so the tab starts without a text and takes the
// title afterwards. The first tab becomes current as soon as it is added, so activePageChanged can
// be emitted before that page is registered.
CChildFrame* PageArea::NewPage(const QString& name) {
    auto* frame = new CChildFrame(model_, mainWindow_, views_, tabs_);
    const int tab = tabs_->addTab(frame, QString());
    connect(frame, &CChildFrame::titleChanged, this, [this, frame](const QString& title) {
        // The index is looked up at each change because it shifts: when tab 0 closes, the page at
        // 3 moves to 2.
        const int at = tabs_->indexOf(frame);
        if (at >= 0) tabs_->setTabText(at, title);
    });
    frame->RegisterPage(name);
    tabs_->setTabText(tab, frame->Title());
    ActivatePage(frame);
    emit pagesChanged();
    return frame;
}

// The frame decides first. If it refuses, or is null, nothing has changed and the answer is false.
bool PageArea::ClosePage(CChildFrame* frame, bool wholeProject) {
    if (frame == nullptr || !frame->ClosePage(wholeProject)) return false;
    const bool wasCurrent = current_ != nullptr;
    // Taken before the removal, since afterwards the tab widget no longer knows the frame.
    const int removedIndex = tabs_->indexOf(frame);
    {
        // The tab widget picks another tab as it removes this one; the page table decides which page is current.
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(removedIndex);
    }
    // removeTab does not delete the page. Deletion waits for the event loop, so the pointer stays
    // valid for callers still at work, and the frame is hidden in the meantime.
    frame->deleteLater();
    frame->hide();
    current_ = nullptr;
    const int count = static_cast<int>(model_.Pages().size());
    // The page that moves into the gap becomes current, or the last one if there is none. Closing
    // index 0 of three gives min(0, 1) = 0; closing index 2 gives min(2, 1) = 1.
    if (count > 0 && wasCurrent) current_ = FrameAt(std::min(removedIndex, count - 1));
    // If the tab widget had already settled on this page while its signals were blocked, no
    // activePageChanged follows, and pagesChanged is the only news of the switch.
    if (current_ != nullptr) tabs_->setCurrentWidget(current_);
    emit pagesChanged();
    return true;
}

void PageArea::CloseAllPages() {
    // Pages() returns a list of its own, so tabs can be removed while the loop runs. A page that
    // refuses to close stays, and the loop goes on to the next.
    for (CChildFrame* frame : Pages())
        ClosePage(frame, true);
}

QList<CChildFrame*> PageArea::Pages() const {
    QList<CChildFrame*> frames;
    for (int i = 0; i < tabs_->count(); ++i) {
        if (auto* frame = qobject_cast<CChildFrame*>(tabs_->widget(i))) frames.append(frame);
    }
    return frames;
}

int PageArea::PageCount() const {
    return tabs_->count();
}

CChildFrame* PageArea::ActivePage() const {
    return qobject_cast<CChildFrame*>(tabs_->currentWidget());
}

void PageArea::ActivatePage(CChildFrame* frame) {
    if (frame == nullptr) return;
    tabs_->setCurrentWidget(frame);
    // Set here as well as in the currentChanged handler, because that signal is not emitted when
    // the tab is already the current one.
    current_ = frame;
}

void PageArea::ActivateNextPage() {
    if (tabs_->count() < 2) return;
    // Wraps around: from index 2 of three tabs, (2 + 1) % 3 gives 0. The check above also keeps an
    // empty row from dividing by zero.
    tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count());
}

// Finds the frame of a row in the page table by its window handle, not by tab position. An index
// out of range, or a row whose window has no tab, gives null.
CChildFrame* PageArea::FrameAt(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= static_cast<int>(model_.Pages().size())) return nullptr;
    const WindowHandle window = model_.Pages()[pageIndex].frameWindow;
    for (CChildFrame* frame : Pages()) {
        if (frame->FrameWindow() == window) return frame;
    }
    return nullptr;
}

}  // namespace tv::shell
