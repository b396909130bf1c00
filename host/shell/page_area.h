// The page area of the main frame: the pages as tabs, the current page, the document menu and the close button
// at the right edge of the tab row.
#pragma once

#include "host/shell/child_frame.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QTabWidget;
class QToolButton;

namespace tv {
class CCommon;
}

namespace tv::shell {

class PageArea : public QWidget {
    Q_OBJECT

public:
    PageArea(CCommon& model, Window& mainWindow, QWidget* parent = nullptr);

    void SetViewFactory(PageViewFactory factory) { views_ = std::move(factory); }

    // A new page with its two views, registered under the name (or the next default name) and shown.
    CChildFrame* NewPage(const QString& name = {});
    // Closes a page as its frame's close does; false when it stays.
    bool ClosePage(CChildFrame* frame, bool wholeProject = false);
    // Closes every page without asking, as closing the project does.
    void CloseAllPages();

    QList<CChildFrame*> Pages() const;
    int PageCount() const;
    CChildFrame* ActivePage() const;
    void ActivatePage(CChildFrame* frame);
    // The project model's current page: the frame last activated, or after a close the one that took its place.
    CChildFrame* CurrentPage() const { return current_; }
    // Brings the page after the active one to the top.
    void ActivateNextPage();
    QTabWidget* Tabs() const { return tabs_; }

signals:
    void pagesChanged();
    // Another page's tab came to the front.
    void activePageChanged();

private:
    CChildFrame* FrameAt(int pageIndex) const;

    CCommon& model_;
    Window& mainWindow_;
    PageViewFactory views_;
    QTabWidget* tabs_ = nullptr;
    QToolButton* documentMenu_ = nullptr;
    QPointer<CChildFrame> current_;
};

}  // namespace tv::shell
