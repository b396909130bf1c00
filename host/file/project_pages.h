// The page frames as loading, saving and the twin transfer see them: each page with its design view and run view.
// The shell's page frame satisfies this; so does a headless set of pages for programs and tests without widgets.
#pragma once

#include "host/pages/design_view.h"
#include "host/pages/run_view.h"

#include <QString>

namespace tv {

class ProjectPageFrame {
public:
    virtual CTalvane2View& DesignView() = 0;
    virtual CTalvane2ViewOperate& RunView() = 0;
    // True while the run view is the page's current view.
    virtual bool ShowsRunView() const = 0;
    // Places the page's current view at a stored rectangle.
    virtual void MoveCurrentView(const Rect& rect) = 0;

protected:
    ~ProjectPageFrame() = default;
};

class ProjectPageFrames {
public:
    // A new page: its record appended to the model's page table under the name, its frame and both views made.
    // Null when the page could not be made.
    virtual ProjectPageFrame* CreatePageFrame(const QString& name) = 0;
    // The frame of a page record; null when the page has none.
    virtual ProjectPageFrame* FrameOf(int page) = 0;

protected:
    ~ProjectPageFrames() = default;
};

}  // namespace tv
