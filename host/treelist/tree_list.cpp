// The tree-list control itself: its making and ending, its styles, and its metrics and colours.
#include "host/treelist/tree_list_state.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>

namespace tv {

using namespace treelist;

// Builds the control on Qt's tree view with Qt's own selection, edit triggers and user expansion
// turned off, and keeps styles, row height and colours in a State object. SetStyle and
// SetExtendedStyle compare old and new bits and refresh what hangs on them, partly through
// UpdateRowHeight and UpdatePalette. Color answers the owner's colour or a default worked out from
// the program's palette, and changeEvent has the palette filled again when the enabled state or
// the palette changes. The flags settingWidths and settingPalette keep the control's own changes
// from being taken for outside ones.
CTreeListCtrl::CTreeListCtrl(QWidget* parent, std::uint32_t style)
    : QTreeView(parent), d_(std::make_unique<State>(*this)) {
    State& s = *d_;
    s.model = new TreeListModel(s);
    s.delegate = new TreeListDelegate(*this);
    setModel(s.model);
    setItemDelegate(s.delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setMouseTracking(true);
    setTextElideMode(Qt::ElideNone);
    setIndentation(s.indent);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(0);
    header()->setVisible(false);
    viewport()->installEventFilter(this);
    s.clientWidth = viewport()->width();

    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        State& st = *d_;
        // Widths set while settingWidths is up are the control's own and must not be handled as a
        // drag. The header may also name a section that has no entry in the column table.
        if (st.settingWidths || column >= static_cast<int>(st.columns.size())) return;
        st.ResizeColumn(column, width);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int column, int from, int to) {
        State& st = *d_;
        if (st.settingWidths) return;
        // Column 0 keeps the first place: it may not be moved, and no other column may be dropped
        // there. Qt reports a move after making it, so it is undone by the reverse move. Dragging
        // from place 2 to 0 is answered with moveSection(0, 2), and the flag stops that second
        // sectionMoved from being undone in turn.
        if (!(st.exStyle & TLCS_MOVABLECOLUMNS) || column == 0 || to == 0) {
            st.settingWidths = true;
            header()->moveSection(to, from);
            st.settingWidths = false;
            return;
        }
        // One move shifts the columns between the two places as well, so a notice is raised for
        // each column, not just the dragged one.
        if (st.exStyle & TLCS_COLUMNNOTICES)
            for (int c = 0; c < static_cast<int>(st.columns.size()); ++c)
                st.NoticeColumn(c);
    });
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        State& st = *d_;
        setFocus();
        if (column >= static_cast<int>(st.columns.size()) || (st.exStyle & TLCS_LOCKEDWIDTHS) ||
            st.columns[column].saved != 0)
            return;
        int width = st.ContentWidth(column);
        // With no content width to fit, the column keeps the width it has.
        if (width == 0) return;
        // An enforced minimum wins over the content: content 40 with minimum 60 gives 60.
        if (st.columns[column].enforced) width = std::max(width, st.columns[column].minimum);
        st.ResizeColumn(column, width);
        st.ApplyWidths();
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        setFocus();
        emit headerClicked(column);
    });
    connect(header(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit headerDoubleClicked(column); });

    SetStyle(style);
    s.UpdatePalette();
    s.UpdateRowHeight();
}

CTreeListCtrl::~CTreeListCtrl() {
    // The owner is usually on its way out too (a parent deletes its children last), so the items go unannounced.
    blockSignals(true);
    Clock::Stop(d_->tipTimer);
    Clock::Stop(d_->tipCheck);
    // The edit is dropped and the filter taken off before the items go, so that events the editor
    // still receives do not reach a control that is being torn down.
    d_->editItem = 0;
    if (d_->editor) d_->editor->removeEventFilter(this);
    // This has to happen here in the body, while d_ still exists.
    DeleteItem(TVI_ROOT);
}

// ---- Styles ----------------------------------------------------------------------------------------------------

std::uint32_t CTreeListCtrl::Style() const {
    return d_->style;
}

void CTreeListCtrl::SetStyle(std::uint32_t style) {
    State& s = *d_;
    // SetExtendedStyle calls in with the style unchanged, which makes this 0. The check box
    // setting is then left alone, so a state image list that replaced the built-in boxes stays in
    // use.
    const std::uint32_t changed = s.style ^ style;
    s.style = style;
    // Lines at the root alone decorate nothing; buttons or lines must be set too. Style 0x4 gives
    // false, 0x5 gives true.
    setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
    if (changed & TVS_CHECKBOXES) SetBuiltInCheckBoxes((style & TVS_CHECKBOXES) != 0);
    if (style & TVS_NOTOOLTIPS) s.HideTip();
    const bool noScroll = (style & TVS_NOSCROLL) != 0;
    // TVS_NOSCROLL wins over the extended styles, for both bars.
    setVerticalScrollBarPolicy(noScroll                           ? Qt::ScrollBarAlwaysOff
                               : (s.exStyle & TLCS_VERTBARALWAYS) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(noScroll || (s.exStyle & TLCS_NOHORZBAR) ? Qt::ScrollBarAlwaysOff
                                                                          : Qt::ScrollBarAsNeeded);
    viewport()->update();
}

std::uint32_t CTreeListCtrl::ExtendedStyle() const {
    return d_->exStyle;
}

std::uint32_t CTreeListCtrl::SetExtendedStyle(std::uint32_t mask, std::uint32_t bits) {
    State& s = *d_;
    if (mask == 0) mask = 0xFFFFFFFFu;
    const std::uint32_t old = s.exStyle;
    // Bits outside the mask keep their old value, whatever the caller passes for them. Old 0x22
    // with mask 0x20 and bits 0x1000 gives 0x02.
    s.exStyle = (old & ~mask) | (bits & mask);
    const std::uint32_t changed = old ^ s.exStyle;
    // The scroll bar policies depend on both style words, so the plain style is applied again once
    // the new extended one is stored.
    SetStyle(s.style);
    if (changed & (TLCS_VERTBARALWAYS | TLCS_CELLLINES)) s.UpdateRowHeight();
    if (changed & (TLCS_STRIPEDROWS | TLCS_GREYWHENDISABLED | TLCS_WHOLEROWMARK)) s.UpdatePalette();
    // Without a cell cursor the focus belongs to the row, so a focus column left from before goes
    // back to 0.
    if ((changed & TLCS_CELLCURSOR) && !(s.exStyle & TLCS_CELLCURSOR) && s.focus != 0) {
        s.focusColumn = 0;
        s.SyncSelection();
    }
    // A control without columns keeps its header hidden even when the style allows one.
    if (changed & TLCS_HIDEHEADER) header()->setVisible(!s.columns.empty() && !(s.exStyle & TLCS_HIDEHEADER));
    if (changed & TLCS_MOVABLECOLUMNS) header()->setSectionsMovable((s.exStyle & TLCS_MOVABLECOLUMNS) != 0);
    if (changed & (TLCS_LOCKEDWIDTHS | TLCS_WHOLEROWMARK | TLCS_MULTIPICK)) {
        s.ApplyWidths();
        s.SyncSelection();
    }
    viewport()->update();
    return s.exStyle;
}

// ---- Metrics and looks -----------------------------------------------------------------------------------------

void CTreeListCtrl::State::UpdateRowHeight() {
    // A height fixed by SetItemHeight is kept, but the rows are still laid out again below.
    // Otherwise the tallest need wins: a font height of 13 gives 15, built-in check boxes raise it
    // to 18, and cell lines make it 19.
    if (!rowHeightFixed) {
        int height = std::max(10, q.fontMetrics().height() + 2);
        for (ImageKind kind : {ImageKind::Normal, ImageKind::State, ImageKind::ColumnChecks, ImageKind::Cells})
            if (!images[static_cast<int>(kind)].isEmpty()) height = std::max(height, q.iconSize().height() + 2);
        if (builtInChecks) height = std::max(height, 16 + 2);
        if (exStyle & TLCS_CELLLINES) height += 1;
        if ((style & TVS_NONEVENHEIGHT) && (height % 2)) height += 1;
        rowHeight = height;
    }
    q.scheduleDelayedItemsLayout();
    q.viewport()->update();
}

int CTreeListCtrl::SetItemHeight(int height) {
    State& s = *d_;
    const int previous = s.rowHeight;
    if (height == -1) {
        // The automatic height is worked out by the UpdateRowHeight call below, which skips the
        // calculation while the flag is set.
        s.rowHeightFixed = false;
    } else {
        if ((height % 2) && !(s.exStyle & TLCS_ARROWSLEAVEEDITOR)) height -= 1;
        // Out-of-range heights are brought to the nearest limit rather than refused: 0 becomes 1
        // and 300 becomes 256.
        height = std::clamp(height, 1, 256);
        s.rowHeight = height;
        s.rowHeightFixed = true;
    }
    s.UpdateRowHeight();
    return previous;
}

int CTreeListCtrl::GetItemHeight() const {
    return d_->rowHeight;
}

int CTreeListCtrl::SetIndent(int indent) {
    State& s = *d_;
    const int previous = s.indent;
    // The stored value is the clamped one, so GetIndent may differ from what was asked: 0 gives 5
    // and 100 gives 64.
    s.indent = std::clamp(indent, 5, 64);
    setIndentation(s.indent);
    return previous;
}

int CTreeListCtrl::GetIndent() const {
    return d_->indent;
}

QColor CTreeListCtrl::State::DefaultColor(ColorSlot slot) const {
    // The defaults follow the program's look, not the palette the control gave itself.
    const QPalette p = QApplication::palette(&q);
    const auto darken = [](QColor c) {
        // A channel below 16 stays as it is, so the subtraction cannot go under 0: 255 becomes
        // 239, 12 stays 12.
        const auto channel = [](int v) { return (v & 0xF0) ? v - 0x10 : v; };
        return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
    };
    const auto mark = [&](QColor c) {
        const QColor h = p.color(QPalette::Highlight);
        // Seven parts of the row colour to one part highlight, on channels cut to five bits. The
        // largest sum is 31 * 7 + 31 = 248, so it fits a channel; 255 over a highlight of 0 gives
        // 217.
        const auto mix = [](int a, int b) { return ((a >> 3) & 0x1F) * 7 + ((b >> 3) & 0x1F); };
        return QColor(mix(c.red(), h.red()), mix(c.green(), h.green()), mix(c.blue(), h.blue()));
    };
    switch (slot) {
        case ColorSlot::Background:
        case ColorSlot::EvenRows:
        case ColorSlot::ButtonInside:
            return p.color(QPalette::Base);
        case ColorSlot::OddRows: {
            // Asking Color rather than the palette lets an owner's even-row colour carry over into
            // this default. Defaults may lean on each other this way as long as they do not form a
            // circle: RowMark asks OddRows, OddRows asks EvenRows, and EvenRows reads the palette.
            const QColor even = q.Color(ColorSlot::EvenRows);
            QColor odd = p.color(QPalette::ToolTipBase);
            const int dr = odd.red() - even.red(), dg = odd.green() - even.green(), db = odd.blue() - even.blue();
            // A tip colour less than 8 away from the even rows would hardly show as a stripe. With
            // white even rows and a tip colour of (255, 255, 250) the squared distance is 25, so
            // the odd rows become (255, 255, 247). The mask wraps a blue below 8 round to the top:
            // 4 becomes 252.
            if (dr * dr + dg * dg + db * db < 64) odd = QColor(even.red(), even.green(), (even.blue() - 8) & 0xFF);
            return odd;
        }
        case ColorSlot::GridLines:
            return p.color(QPalette::Button);
        case ColorSlot::Text:
        case ColorSlot::Buttons:
            return p.color(QPalette::Text);
        case ColorSlot::ButtonBorder:
            return p.color(QPalette::Dark);
        case ColorSlot::DropText: {
            const QColor text = p.color(QPalette::Text);
            // Inverting the blue channel alone sets the text apart: black becomes pure blue.
            return QColor(text.red(), text.green(), text.blue() ^ 0xFF);
        }
        case ColorSlot::RowMark:
            return mark(q.Color(ColorSlot::OddRows));
        case ColorSlot::RowMarkEven:
            return mark(q.Color(ColorSlot::EvenRows));
        case ColorSlot::InsertMark:
            return p.color(QPalette::ToolTipBase);
        case ColorSlot::MarkedColumn:
        case ColorSlot::MarkedColumnEven:
            return darken(p.color(QPalette::Base));
        case ColorSlot::MarkedColumnOdd:
            return darken(q.Color(ColorSlot::OddRows));
        case ColorSlot::Disabled: {
            const QColor a = p.color(QPalette::Window), b = p.color(QPalette::Base);
            return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
        }
    }
    return {};
}

QColor CTreeListCtrl::Color(ColorSlot slot) const {
    const int at = static_cast<int>(slot);
    // A slot outside the table gives an invalid QColor.
    if (at < 0 || at > 15) return {};
    return d_->colors[at] ? *d_->colors[at] : d_->DefaultColor(slot);
}

QColor CTreeListCtrl::SetColor(ColorSlot slot, std::optional<QColor> color) {
    const int at = static_cast<int>(slot);
    if (at < 0 || at > 15) return {};
    // Read before the slot is overwritten. This is the colour in effect, which may be a default;
    // handing it back later pins it as an own colour, while nullopt returns to the default.
    const QColor previous = Color(slot);
    d_->colors[at] = color;
    d_->UpdatePalette();
    return previous;
}

void CTreeListCtrl::State::UpdatePalette() {
    // Qt delivers PaletteChange from within setPalette, so the flag must stay up until the palette
    // has been set.
    settingPalette = true;
    QPalette p = q.palette();
    const bool striped = (exStyle & TLCS_STRIPEDROWS) != 0;
    // Under TLCS_GREYWHENDISABLED a disabled control paints its rows grey.
    const bool grey = (exStyle & TLCS_GREYWHENDISABLED) && !q.isEnabled();
    // Grey goes before stripes, and the alternate colour below turns grey too, so a disabled
    // striped control shows one even tone.
    p.setColor(QPalette::Base, grey      ? q.Color(ColorSlot::Disabled)
                               : striped ? q.Color(ColorSlot::EvenRows)
                                         : q.Color(ColorSlot::Background));
    p.setColor(QPalette::AlternateBase, grey ? q.Color(ColorSlot::Disabled) : q.Color(ColorSlot::OddRows));
    // Whole selected rows are tinted rather than filled, and keep their text colour.
    const QPalette system = QApplication::palette(&q);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const bool tint = (exStyle & TLCS_WHOLEROWMARK) != 0;
        p.setColor(group, QPalette::Highlight,
                   tint ? q.Color(ColorSlot::RowMark) : system.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText,
                   tint ? q.Color(ColorSlot::Text) : system.color(group, QPalette::HighlightedText));
    }
    q.setPalette(p);
    q.viewport()->setPalette(p);
    q.setAlternatingRowColors(striped);
    q.viewport()->update();
    settingPalette = false;
}

void CTreeListCtrl::SetImageList(ImageKind kind, QList<QIcon> images) {
    const int at = static_cast<int>(kind);
    // The numbers run from 0 to 5, but 1 belongs to no image kind.
    if (at < 0 || at > 5 || at == 1) return;
    // A state list of the owner's replaces the built-in boxes. The flag is cleared before the row
    // height is worked out, which would otherwise still make room for them.
    if (kind == ImageKind::State) d_->builtInChecks = false;
    d_->images[at] = std::move(images);
    d_->UpdateRowHeight();
}

QList<QIcon> CTreeListCtrl::ImageList(ImageKind kind) const {
    const int at = static_cast<int>(kind);
    if (at < 0 || at > 5 || at == 1) return {};
    return d_->images[at];
}

void CTreeListCtrl::SetBuiltInCheckBoxes(bool on) {
    // The style word and the state images are left untouched, so turning the boxes off brings a
    // stored state list back into play.
    d_->builtInChecks = on;
    d_->UpdateRowHeight();
}

int CTreeListCtrl::OpenImageShift(std::optional<int> set) {
    const int previous = d_->openImageShift;
    // An absent value just reads the shift, which leaves 0 free as a real setting.
    if (set) {
        d_->openImageShift = *set;
        viewport()->update();
    }
    return previous;
}

void CTreeListCtrl::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // Our own palette change must not come round again.
        if (event->type() == QEvent::PaletteChange && d_->settingPalette) return;
        // The enabled state decides whether rows are grey, and the defaults come from the
        // program's palette, so both events need the colours worked out afresh.
        d_->UpdatePalette();
        d_->HideTip();
    }
}

}  // namespace tv
