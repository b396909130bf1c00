// The pages of the running window as loading, saving and the twin transfer see them: each tab of the page area
// with its design view and run view.
#pragma once

#include "host/file/project_pages.h"

namespace tv::shell {
class CChildFrame;
class PageArea;
}  // namespace tv::shell

namespace tv::workbench {

class WindowPages final : public ProjectPageFrames {
public:
    explicit WindowPages(shell::PageArea& pages) : pages_(pages) {}

    // A new tab, named as the file names it; null when its views are not the workbench's.
    ProjectPageFrame* CreatePageFrame(const QString& name) override;
    ProjectPageFrame* FrameOf(int page) override;

    // The page frame of a tab; it is made on first use and goes with the tab. Null without the workbench's views.
    static ProjectPageFrame* Of(shell::CChildFrame& page);

private:
    shell::PageArea& pages_;
};

}  // namespace tv::workbench
