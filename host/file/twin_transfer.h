// The state transfer between twin instances: before the other view of a page is shown, and before a save, the
// components of the view that was current hand their caption, help text, run-time visibility and every typed
// property but the geometry to their twins on the other view.
#pragma once

#include "host/file/project_pages.h"

#include <vector>

namespace tv {

class ComponentStateTransfer {
public:
    explicit ComponentStateTransfer(CCommon& model) : model_(model) {}

    // What is on the view and who the twins are; also writes each of its records' twin window.
    void Collect(const CBasic& view);
    // Writes the collected state into the twins.
    void ApplyToTwins(const CBasic& view);

    struct Entry {
        WindowHandle window = 0;
        WindowHandle twinWindow = 0;
        int index = -1;
        int twinIndex = -1;
        QString caption;
        QString helpText;
        bool visible = true;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    CCommon& model_;
    std::vector<Entry> entries_;
};

// Every page copies the state of its current view's instances into their twins.
void SyncTwinStates(CCommon& model, ProjectPageFrames& pages);

}  // namespace tv
