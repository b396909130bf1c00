// The watch pane: for every component under debugging one row with its caption, its pins with their current values
// and types under "контакты", and its own properties under "свойства".
#pragma once

#include "host/project/common.h"
#include "host/project/property_set.h"
#include "host/treelist/tree_list.h"
#include "platform/window/clock.h"

#include <QWidget>

#include <map>
#include <set>

namespace tv {

class CWatchView : public QWidget {
    Q_OBJECT
public:
    explicit CWatchView(CCommon& model, WindowHandle owner = 0, QWidget* parent = nullptr);
    ~CWatchView() override;

    // Adds the rows of a component and its twin (-1 when none); a group element or a component already shown is
    // left alone.
    void AddComponent(int index, int twin);
    // Shows the component's current pin values and properties again.
    void UpdateComponent(int index);
    // The root row of the component, as itself or as the twin; 0 when none.
    TreeItem FindComponentRow(int index) const;
    // The Delete key on a row: -1 without a row, -2 for a row that is not a component's; else the component and
    // its twin leave debugging and the row goes.
    int OnDeleteRequest(TreeItem row);

    // A report arrived: the component is shown again once the event loop comes round, at most every
    // kRefreshPeriod, so that a stream of values costs one update per period and the window stays responsive.
    void ScheduleUpdate(int index);
    // Follows the debug flags of the records: rows for the watched components, none for the others.
    void SyncWithProject();
    void Clear();

    CTreeListCtrl& Tree() { return *tree_; }

private:
    struct WatchEntry {
        int component = -1;
        int twin = -1;
        QString caption;
        QString progId;
        TreeItem row = 0;
    };

    enum Column { kTree, kValue, kType };

    const WatchEntry* EntryOf(int index) const;
    int PinInstance(const WatchEntry& entry) const;
    int PropertyInstance(const WatchEntry& entry) const;
    // The slots that have rows: present ones in order, at most 100, management pins skipped.
    std::vector<const ContactSlot*> ShownSlots(int index) const;
    void AddPinRow(TreeItem contacts, const ContactSlot& slot);
    void ShowArray(TreeItem pinRow, const ContactSlot& slot);
    void FlushUpdates();
    void ShareColumns();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CCommon& model_;
    ComponentPropertySet properties_;
    CTreeListCtrl* tree_ = nullptr;
    std::map<TreeItem, WatchEntry> entries_;  // by root row
    static constexpr Clock::Ms kRefreshPeriod = 40;
    static constexpr int kNarrowestCell = 60;  // the least room for a value
    static constexpr int kWidestNeed = 640;    // past this a pane of very long names scrolls instead of widening

    std::set<int> pending_;
    bool flushQueued_ = false;
    Clock::Ms lastFlush_ = -kRefreshPeriod;
    Clock::TimerId refreshTimer_ = 0;
};

}  // namespace tv
