// The watch pane shows what the records hold: the pins from the contact pins that value reports fill, and the
// properties read from the component when its row is made or shown again. Nothing polls.
#include "host/panes/watch_pane.h"

#include "host/project/pin_types.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace tv {

using namespace treelist;

namespace {

// A limit on pin positions examined, not on rows: a managing pin that ShownSlots leaves out still
// uses up one of the 100.
constexpr int kMaxSlots = 100;
constexpr int kUserDataSize = 20;

QColor ToColor(ColorRef c) {
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Whatever is above
    // the low 24 bits is dropped.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool IsFloatArrayType(int type) {
    return Is(type, jov::PinType::OUT_PARRAY) || Is(type, jov::PinType::IN_PARRAY);
}
bool IsAllType(int type) {
    return Is(type, jov::PinType::OUT_ALL) || Is(type, jov::PinType::IN_ALL);
}

// An ALL pin that last carried a float array shows it as one.
bool ShowsArray(const ContactSlot& slot) {
    return IsFloatArrayType(slot.pinType) || (IsAllType(slot.pinType) && slot.valueKind == jov::kind::kFloatArray);
}

QString Element(float value) {
    // %g keeps six significant digits, so the double nearest to 0.1f reads as 0.1 and not with its
    // rounding tail, while 1234567 reads as 1.23457e+06.
    return QString::asprintf("%g", static_cast<double>(value));
}

}  // namespace

CWatchView::CWatchView(CCommon& model, WindowHandle owner, QWidget* parent)
    : QWidget(parent), model_(model), properties_(model, owner) {
    tree_ = new CTreeListCtrl(this, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT);
    tree_->setObjectName(QStringLiteral("watchTree"));
    tree_->setFrameShape(QFrame::Box);
    tree_->setGeometry(rect());
    for (const char* name : {"Tree", "Value", "Type"})
        tree_->InsertColumn(tree_->ColumnCount(), QString::fromLatin1(name), 0, 0);
    tree_->SetExtendedStyle(0, TLCS_CELLLINES | TLCS_STRIPEDROWS | TLCS_CELLCURSOR);
    tree_->SetExtraSize(kUserDataSize);
    connect(tree_, &CTreeListCtrl::deleteRequested, this, [this](TreeItem row) { OnDeleteRequest(row); });
    // Entries are keyed by the component's top row. The signal may name a pin, element or property
    // row as well; no entry has such a key, so the erase then does nothing. Code that deletes a
    // component row must expect its entry to go with it.
    connect(tree_, &CTreeListCtrl::itemDeleted, this,
            [this](TreeListNotice& notice) { entries_.erase(notice.oldItem); });
    // Widths are measured from the shown cells, so rows brought to view by expanding may need
    // wider columns.
    connect(tree_, &CTreeListCtrl::itemExpanded, this, [this](TreeListNotice&) { ShareColumns(); });
    // The viewport's own width counts, not the pane's: a pane shown for the first time, or a scroll bar that comes
    // or goes, changes it without the pane being resized.
    tree_->viewport()->installEventFilter(this);
    ShareColumns();
}

void CWatchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The tree is placed by hand, as the pane has no layout. When this changes the viewport's
    // size, the event filter shares the columns anew.
    tree_->setGeometry(rect());
}

bool CWatchView::eventFilter(QObject* watched, QEvent* event) {
    // The event is watched, not consumed: the base class's answer is returned, so the viewport
    // still handles its own resize.
    if (watched == tree_->viewport() && event->type() == QEvent::Resize) ShareColumns();
    return QWidget::eventFilter(watched, event);
}

// Every column is read whole: each is as wide as its widest shown cell and its title, the values at least
// kNarrowestCell, and what the viewport has beyond that is shared equally. The pane is never narrower than its
// columns need (up to kWidestNeed), so that at the width it opens with no column lies past its right edge.
void CWatchView::ShareColumns() {
    const QHeaderView& header = *tree_->header();
    int needs[] = {0, 0, 0};
    int sum = 0;
    for (int column : {kTree, kValue, kType}) {
        needs[column] = std::max(tree_->ColumnContentWidth(column), header.sectionSizeHint(column));
        if (column == kValue) needs[column] = std::max(needs[column], kNarrowestCell);
        sum += needs[column];
    }
    // Room for the vertical scroll bar is counted even while it is hidden, so that its appearance
    // does not push the last column out of the minimum width.
    const int chrome = 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width();
    setMinimumWidth(std::min(sum + chrome, kWidestNeed));
    // With needs of 120, 80 and 70 in a viewport of 400 the surplus is 130: 43 go to each column
    // and the odd pixel to the values, giving 163, 124 and 113, which fill the 400 exactly. In a
    // viewport narrower than the sum the surplus is 0 and the columns keep their needs.
    const int surplus = std::max(0, tree_->viewport()->width() - sum);
    for (int column : {kTree, kValue, kType})
        tree_->SetColumnWidth(column, needs[column] + surplus / 3 + (column == kValue ? surplus % 3 : 0));
}

const CWatchView::WatchEntry* CWatchView::EntryOf(int index) const {
    // Either index of a pair finds the same entry. A twin of -1 means there is none, and the check
    // for it keeps a search for -1 from matching an entry without a twin. The pointer must not be
    // used after the row is deleted, since that erases the entry.
    for (const auto& [row, entry] : entries_)
        if (entry.component == index || (entry.twin >= 0 && entry.twin == index)) return &entry;
    return nullptr;
}

TreeItem CWatchView::FindComponentRow(int index) const {
    const WatchEntry* entry = EntryOf(index);
    return entry != nullptr ? entry->row : 0;
}

// The scheme instance of the pair carries the pins, the operator instance the properties.
int CWatchView::PinInstance(const WatchEntry& entry) const {
    // The twin is checked again at each use because its record may have gone since the entry was
    // made; the remaining instance then serves for pins and properties alike.
    if (entry.twin < 0 || !model_.IsComponentIndex(entry.twin)) return entry.component;
    return model_.Component(entry.component).isOperatorView ? entry.twin : entry.component;
}

int CWatchView::PropertyInstance(const WatchEntry& entry) const {
    if (entry.twin < 0 || !model_.IsComponentIndex(entry.twin)) return entry.component;
    return model_.Component(entry.component).isOperatorView ? entry.component : entry.twin;
}

// The pointers lead into the record's own contacts, so they are for use at once and not for
// keeping. The order matters: AddComponent makes rows in it and UpdateComponent pairs pins with
// rows by it.
std::vector<const ContactSlot*> CWatchView::ShownSlots(int index) const {
    std::vector<const ContactSlot*> shown;
    if (!model_.IsComponentIndex(index)) return shown;
    const std::vector<ContactSlot>& pins = model_.Component(index).Contacts();
    for (std::size_t i = 0; i < pins.size() && i < static_cast<std::size_t>(kMaxSlots); ++i) {
        const ContactSlot& slot = pins[i];
        // The first absent slot ends the list, whereas a managing pin is merely passed over.
        if (!slot.present) break;
        if (Is(slot.pinType, jov::PinType::OUT_MANAGE) || Is(slot.pinType, jov::PinType::IN_MANAGE)) continue;
        shown.push_back(&slot);
    }
    return shown;
}

void CWatchView::AddPinRow(TreeItem contacts, const ContactSlot& slot) {
    const TreeItem row = tree_->InsertItem(slot.shortName, contacts);
    tree_->SetItemText(row, GetPinTypeName(slot.pinType), kType);
    tree_->SetItemBackColor(row, kType, ToColor(GetContactFillColor(slot.pinType)));
    if (IsFloatArrayType(slot.pinType))
        ShowArray(row, slot);
    else
        tree_->SetItemText(row, FormatContactValue(slot), kValue);
}

// The size line and one row per element of the array the host holds, whatever count the component reported; rows
// that are there get the new values, missing ones are added and surplus ones go.
void CWatchView::ShowArray(TreeItem pinRow, const ContactSlot& slot) {
    const int count = static_cast<int>(slot.lastArray.Count());
    tree_->SetItemText(pinRow, QStringLiteral("size = %1").arg(count), kValue);
    int i = 0;
    TreeItem element = tree_->GetChildItem(pinRow);
    // A row's position is its element's index, so existing rows need new values but no new names.
    // Going from 3 rows to 5 elements rewrites three and adds "3" and "4"; going from 3 to 2
    // rewrites two and deletes the third.
    for (; element != 0 && i < count; element = tree_->GetNextSiblingItem(element), ++i)
        tree_->SetItemText(element, Element(slot.lastArray.FloatAt(static_cast<std::size_t>(i))), kValue);
    while (element != 0) {
        const TreeItem surplus = element;
        // The next sibling is fetched before the deletion, as the deleted row could no longer lead
        // to it.
        element = tree_->GetNextSiblingItem(element);
        tree_->DeleteItem(surplus);
    }
    for (; i < count; ++i) {
        const TreeItem row = tree_->InsertItem(QString::number(i), pinRow);
        tree_->SetItemText(row, Element(slot.lastArray.FloatAt(static_cast<std::size_t>(i))), kValue);
    }
}

void CWatchView::AddComponent(int index, int twin) {
    if (!model_.IsComponentIndex(index) || model_.Component(index).IsGroupBox()) return;
    // A pair has one row, so a row found under either index means that it is already watched.
    if (FindComponentRow(index) != 0 || (twin >= 0 && FindComponentRow(twin) != 0)) return;
    const CompRecord& record = model_.Component(index);
    WatchEntry entry{index, model_.IsComponentIndex(twin) ? twin : -1, record.caption, record.progId, 0};
    entry.row = tree_->InsertItem(record.caption);
    entries_[entry.row] = entry;
    // The contacts must stay the first child and the properties the second: UpdateComponent finds
    // both by position, not by text.
    const TreeItem contacts = tree_->InsertItem(QStringLiteral("контакты"), entry.row);
    for (const ContactSlot* slot : ShownSlots(PinInstance(entry)))
        AddPinRow(contacts, *slot);

    const TreeItem props = tree_->InsertItem(QStringLiteral("свойства"), entry.row);
    const int holder = PropertyInstance(entry);
    const CompRecord& owner = model_.Component(holder);
    properties_.ReadFromComponent(holder, owner.Instance().window, owner.progId);
    for (int i = 0; i < static_cast<int>(properties_.Properties().size()); ++i) {
        const PropertyDescriptor& property = properties_.Properties()[i];
        // UpdateComponent has to skip the same descriptors, or the values would land beside the
        // wrong names.
        if (property.dispId >= ComponentPropertySet::kFirstBaseId) continue;
        const TreeItem row = tree_->InsertItem(property.name, props);
        tree_->SetItemText(row, properties_.ValueText(i), kValue);
        tree_->SetItemText(row, property.typeName, kType);
    }
    ShareColumns();
}

void CWatchView::UpdateComponent(int index) {
    if (!model_.IsComponentIndex(index) || model_.Component(index).IsGroupBox()) return;
    const WatchEntry* found = EntryOf(index);
    if (found == nullptr) return;
    // A copy, so that nothing below depends on the entry staying in the map.
    const WatchEntry entry = *found;
    const TreeItem contacts = tree_->GetChildItem(entry.row);
    if (contacts == 0) return;

    // Rows and pins are paired in order; the shorter list ends the walk.
    const std::vector<const ContactSlot*> pins = ShownSlots(PinInstance(entry));
    TreeItem row = tree_->GetChildItem(contacts);
    for (std::size_t i = 0; row != 0 && i < pins.size(); row = tree_->GetNextSiblingItem(row), ++i) {
        const ContactSlot& slot = *pins[i];
        if (ShowsArray(slot)) {
            ShowArray(row, slot);
            continue;
        }
        tree_->SetItemText(row, FormatContactValue(slot), kValue);
        // An ALL pin may have carried an array before and a plain value now; the element rows left
        // from the array go.
        if (IsAllType(slot.pinType)) tree_->DeleteChildren(row);
    }

    const TreeItem props = tree_->GetNextSiblingItem(contacts);
    if (props == 0) return;
    const int holder = PropertyInstance(entry);
    if (!model_.IsComponentIndex(holder)) return;
    const CompRecord& owner = model_.Component(holder);
    properties_.ReadFromComponent(holder, owner.Instance().window, owner.progId);
    row = tree_->GetChildItem(props);
    for (int i = 0; row != 0 && i < static_cast<int>(properties_.Properties().size()); ++i) {
        // The row does not advance for a skipped descriptor: if the second of three is skipped,
        // the third goes to the second row.
        if (properties_.Properties()[i].dispId >= ComponentPropertySet::kFirstBaseId) continue;
        tree_->SetItemText(row, properties_.ValueText(i), kValue);
        row = tree_->GetNextSiblingItem(row);
    }
}

// Answers -1 for no row, -2 for a row that is not a component's top row, such as a pin, and 0 once
// the row is deleted.
int CWatchView::OnDeleteRequest(TreeItem row) {
    if (row == 0) return -1;
    const auto found = entries_.find(row);
    if (found == entries_.end()) return -2;
    const WatchEntry entry = found->second;
    for (int index : {entry.component, entry.twin}) {
        if (!model_.IsComponentIndex(index)) continue;
        // The mark is taken off both instances, since SyncWithProject would bring the row back if
        // either still had it.
        model_.Component(index).isDebug = false;
    }
    tree_->DeleteItem(row);
    return 0;
}

CWatchView::~CWatchView() {
    // The timer's callback captures this pane, so it must not fire after the pane is gone.
    Clock::Stop(refreshTimer_);
}

void CWatchView::ScheduleUpdate(int index) {
    // Reports that come before the flush gather in the set, and a repeated index counts once.
    pending_.insert(index);
    if (flushQueued_) return;
    flushQueued_ = true;
    // Flushes start at least kRefreshPeriod apart. Were the period 200, a report at 1050 after a
    // flush at 1000 would wait 150; one at 1300 would get -100 and flush on the next turn of the
    // event loop, still outside the reporting call.
    const Clock::Ms wait = lastFlush_ + kRefreshPeriod - Clock::Now();
    if (wait <= 0) {
        QMetaObject::invokeMethod(this, &CWatchView::FlushUpdates, Qt::QueuedConnection);
    } else {
        refreshTimer_ = Clock::Start(wait, false, [this] {
            refreshTimer_ = 0;
            FlushUpdates();
        });
    }
}

void CWatchView::FlushUpdates() {
    // Clear can stop the timer but cannot call back a queued invocation; one that arrives after it
    // finds the flag down and does nothing.
    if (!flushQueued_) return;
    flushQueued_ = false;
    lastFlush_ = Clock::Now();
    // The set is emptied and the flag lowered before any row is updated, so a report arriving
    // during the updates schedules another flush and does not alter the set being walked.
    const std::set<int> due = std::move(pending_);
    pending_.clear();
    std::set<TreeItem> done;
    for (int index : due) {
        const TreeItem row = FindComponentRow(index);
        // When both instances of a pair are due, they lead to one row, which is refreshed once.
        if (row != 0 && done.insert(row).second) UpdateComponent(index);
    }
}

void CWatchView::SyncWithProject() {
    // Rows of records that are gone or no longer watched leave first.
    std::vector<TreeItem> stale;
    // Deleting a row erases its entry, so the stale rows are gathered first and deleted after the
    // walk over the map.
    for (const auto& [row, entry] : entries_) {
        const bool watched = [&] {
            for (int index : {entry.component, entry.twin})
                if (model_.IsComponentIndex(index) && model_.Component(index).isDebug &&
                    model_.Component(index).HasWindowObject())
                    return true;
            return false;
        }();
        if (!watched) stale.push_back(row);
    }
    for (TreeItem row : stale)
        tree_->DeleteItem(row);
    for (int index = 0; index < model_.ComponentCount(); ++index) {
        const CompRecord& record = model_.Component(index);
        // The row lookup also matches twins: once the lower index of a pair has been added, the
        // higher one is skipped here. Rows that already exist keep their values, as this function
        // does not refresh them.
        if (!record.isDebug || !record.HasWindowObject() || record.IsGroupBox() || FindComponentRow(index) != 0)
            continue;
        AddComponent(index, model_.FindTwin(index));
    }
}

// The records keep their watch marks, so a later SyncWithProject can build the rows again.
void CWatchView::Clear() {
    pending_.clear();
    Clock::Stop(refreshTimer_);
    refreshTimer_ = 0;
    flushQueued_ = false;
    tree_->DeleteAllItems();
}

}  // namespace tv
