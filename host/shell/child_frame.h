// A page of the project: the frame that holds the page's design view and run view, one of them shown at a time,
// and registers the page in the project model's page table.
#pragma once

#include "host/shell/page_views.h"
#include "platform/window/window.h"

#include <QString>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace tv {
class CCommon;
}

namespace tv::shell {

class CChildFrame : public QWidget {
    Q_OBJECT

public:
    // Appends the page's record (a new page's defaults) and makes both views. `mainWindow` is the main frame's
    // window, the parent of the frame's own window.
    CChildFrame(CCommon& model, Window& mainWindow, const PageViewFactory& views, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Names the page ("Страница %2d" with the number of pages when `name` is empty) and fills its record; the
    // record's index, or -1 when the frame is not in the page table.
    int RegisterPage(const QString& name);
    // The index of this frame's record in the page table, or -1.
    int PageIndex() const;
    WindowHandle FrameWindow() const { return window_.Handle(); }

    PageView* DesignView() const { return design_; }
    PageView* RunView() const { return run_; }
    // "design" or "operate".
    const QString& ViewName() const { return viewName_; }
    void ShowView(const QString& name);

    // The page's name from its record (the document's title).
    QString Title() const { return title_; }
    // The page title refresh: the title becomes the record's name.
    void RefreshTitle();

    // The page's own part of closing: unless the whole project closes, asks whether the page is to go; then deletes
    // the page's components, both views and the page record. False when the page stays.
    bool ClosePage(bool wholeProject);

signals:
    void titleChanged(const QString& title);

private:
    void DeleteComponents(int page);

    CCommon& model_;
    Window window_;
    QStackedWidget* stack_ = nullptr;
    PageView* design_ = nullptr;
    PageView* run_ = nullptr;
    QString viewName_ = QStringLiteral("design");
    QString title_;
};

}  // namespace tv::shell
