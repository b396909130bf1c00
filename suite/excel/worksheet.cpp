// The worksheets of a workbook and their collection: ranges by reference, the page setup, printing, pasting and the
// active cell.
#include "suite/excel/object_support.h"

#include "suite/excel/printer.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace tv::excel {

// `index` counts from 1, as callers of the object model count; the workbook file counts its sheets
// from 0, so the file is asked with `index_ - 1`.
Worksheet::Worksheet(Session& session, Workbook& book, int index) : Node(session, &book), book_(book), index_(index) {}

const DispatchTable& Worksheet::Table() const {
    // Built once and shared by all worksheets, since it holds member pointers and no sheet's
    // state. Select and Activate run the same handler.
    static const DispatchTable table = BuildTable<Worksheet>({
        {id::kCells, "Cells", Shape::Property, &Worksheet::CellsMember},
        {id::kRange, "Range", Shape::Property, &Worksheet::RangeMember},
        {id::kColumns, "Columns", Shape::Property, &Worksheet::ColumnsMember},
        {id::kRows, "Rows", Shape::Property, &Worksheet::RowsMember},
        {id::kPageSetup, "PageSetup", Shape::Property, &Worksheet::PageSetupMember},
        {id::kPrintOut, "PrintOut", Shape::Method, &Worksheet::PrintOut},
        {id::kPaste, "Paste", Shape::Method, &Worksheet::Paste},
        {id::kActivate, "Activate", Shape::Method, &Worksheet::Activate},
        {id::kSelect, "Select", Shape::Method, &Worksheet::Activate},
    });
    return table;
}

// Asked of the workbook each time and not to be kept: saving in the other format replaces the
// workbook's file object, and a stored reference would then dangle.
WorkbookFile& Worksheet::Cells() const {
    return book_.Cells();
}

QString Worksheet::Name() const {
    return book_.Cells().SheetName(index_ - 1);
}

// Answers null for a rectangle that is inverted or leaves the sheet. The sheet owns its ranges and
// keeps one for each rectangle and mode, so asking twice for the same area gives the same object.
Range* Worksheet::RangeOf(int top, int left, int bottom, int right, Range::Mode mode) {
    if (top < 1 || left < 1 || bottom > office::kMaxRows || right > office::kMaxColumns || top > bottom || left > right)
        return nullptr;
    // The lookup inserts an empty pointer for a new key; holding it by reference lets the next
    // line fill that very slot.
    std::unique_ptr<Range>& range = ranges_[{top, left, bottom, right, mode}];
    if (!range) range = std::make_unique<Range>(session_, *this, top, left, bottom, right, mode);
    return range.get();
}

// The session posts the event, so the site's handler does not run inside this call.
void Worksheet::Changed(Range& range) {
    session_.SheetChanged(*this, range);
}

HResult Worksheet::CellsMember(const MemberCall& call) {
    // Cells(r, c) = value puts the cell, as the default member of the sheet's cells does.
    if (call.IsPut() && call.IndexCount() != 2) return HResult::MemberNotFound;
    // The bounds are the sheet's own limits, so this range is never null.
    Range* all = RangeOf(1, 1, office::kMaxRows, office::kMaxColumns);
    if (call.IndexCount() == 0) return call.Answer(all->Ref());
    return all->Item(call);
}

namespace {

// "A1", "$B$2" or "A1:C3" as a rectangle.
bool ParseArea(QString text, int& top, int& left, int& bottom, int& right) {
    // Absolute and relative references mean the same here: "$B$2" is read as "B2".
    text.remove(QLatin1Char('$'));
    const QStringList corners = text.split(QLatin1Char(':'));
    if (corners.size() > 2) return false;
    if (!office::ParseCellReference(corners[0], top, left)) return false;
    // A lone cell is both corners: "B2" gives 2, 2, 2, 2.
    bottom = top;
    right = left;
    if (corners.size() == 2 && !office::ParseCellReference(corners[1], bottom, right)) return false;
    // Corners may come in any order, and rows and columns are put right separately: "A3:C1" swaps
    // only its rows and becomes A1:C3.
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    return true;
}

}  // namespace

HResult Worksheet::RangeMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (!call.Given(0)) return HResult::BadParamCount;
    // Starts inside out, so that the first corner replaces all four bounds. Range("B2", "D5") goes
    // from 2, 2, 2, 2 to top 2, left 2, bottom 5, right 4.
    int top = office::kMaxRows, left = office::kMaxColumns, bottom = 1, right = 1;
    for (std::size_t i = 0; i < 2 && call.Given(i); ++i) {
        const Variant& corner = call.Arg(i);
        int t = 0, l = 0, b = 0, r = 0;
        if (const DispatchRef* ref = corner.Get<DispatchRef>()) {
            auto* range = dynamic_cast<Range*>(ref->Get());
            // A range object of another sheet is refused, as its coordinates would otherwise be
            // applied to this one.
            if (range == nullptr || &range->Sheet() != this) return Failed();
            t = range->Top(), l = range->Left(), b = range->Bottom(), r = range->Right();
        } else if (const auto text = corner.ToText(); !text || !ParseArea(*text, t, l, b, r)) {
            return Failed();
        }
        top = std::min(top, t), left = std::min(left, l), bottom = std::max(bottom, b), right = std::max(right, r);
    }
    return call.Answer(RangeOf(top, left, bottom, right)->Ref());
}

HResult Worksheet::ColumnsMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return RangeOf(1, 1, office::kMaxRows, office::kMaxColumns)->ColumnsMember(call);
}

HResult Worksheet::RowsMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return RangeOf(1, 1, office::kMaxRows, office::kMaxColumns)->RowsMember(call);
}

HResult Worksheet::PageSetupMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    // Made at the first request and then kept, so each later call answers the same object.
    if (!pageSetup_)
        pageSetup_ = std::make_unique<Format>(
            session_, *this, "PageSetup",
            std::initializer_list<std::pair<DispId, const char*>>{{id::kZoom, "Zoom"},
                                                                  {id::kFitToPagesWide, "FitToPagesWide"},
                                                                  {id::kFitToPagesTall, "FitToPagesTall"},
                                                                  {id::kLeftHeader, "LeftHeader"},
                                                                  {id::kRightHeader, "RightHeader"}});
    return call.Answer(pageSetup_->Ref());
}

HResult Worksheet::PrintOut(const MemberCall& call) {
    // From, To, Copies, ...: the simulated printer takes the job; a count of copies below one is refused.
    const std::int32_t copies = IntArg(call, 2).value_or(1);
    // Copies is the third argument and counts as 1 when left out; From and To are not passed to
    // the printer.
    if (copies < 1) return HResult::InvalidArg;
    Print({book_.Name(), Name(), copies});
    return HResult::Ok;
}

// Moving the active cell also makes this sheet the active one of its workbook, and that workbook
// the active one of the session.
void Worksheet::SetActiveCell(int row, int column) {
    activeRow_ = row;
    activeColumn_ = column;
    book_.SetActiveSheet(index_);
    session_.SetActive(book_);
}

HResult Worksheet::Activate(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    // Sets the position the sheet already has: the cell stays, while its sheet and workbook become
    // active.
    SetActiveCell(activeRow_, activeColumn_);
    return HResult::Ok;
}

namespace {

// The clipboard's text, as the desktop holds it; none in a process without a desktop session.
std::optional<QString> ClipboardText() {
    // The clipboard needs a QGuiApplication; with a plain QCoreApplication, or no application
    // object, the cast gives null and the clipboard is not touched.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

HResult Worksheet::Paste(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    // Without a destination the paste starts at the active cell; with one, only its top left
    // corner counts, not its size.
    int top = activeRow_, left = activeColumn_;
    if (call.Given(0)) {
        const DispatchRef* ref = call.Arg(0).Get<DispatchRef>();
        auto* range = ref != nullptr ? dynamic_cast<Range*>(ref->Get()) : nullptr;
        if (range == nullptr || &range->Sheet() != this) return Failed();
        top = range->Top(), left = range->Left();
    }
    // Nothing to paste is refused, as the application refuses it.
    const std::optional<QString> text = ClipboardText();
    if (!text) return Failed();
    QStringList lines = text->split(QLatin1Char('\n'));
    // Text that ends in a newline splits into one empty line too many: "a\tb\n" gives two lines,
    // and the second would overwrite a cell below with an empty text.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    const int sheet = index_ - 1;
    bool written = true;
    int right = left;
    for (int r = 0; r < int(lines.size()); ++r) {
        QString line = lines[r];
        // Splitting at the newline leaves the carriage return of a "\r\n" ending on the last
        // piece.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList pieces = line.split(QLatin1Char('\t'));
        for (int c = 0; c < int(pieces.size()); ++c) {
            // Each piece goes in as a text put into the cell would: a text, or a formula kept as its text.
            const std::optional<CellValue> cell = CellOf(Variant(pieces[c]));
            // `written` stands last so that `SetCell` still runs after an earlier refusal: one
            // refused cell does not stop the others, but the call then fails.
            written = cell && Cells().SetCell(sheet, top + r, left + c, *cell) && written;
        }
        // Lines may differ in length, and the widest sets the right edge: "a\tb\tc\nd" pasted at
        // B2 reports B2:D3.
        right = std::max(right, left + int(pieces.size()) - 1);
    }
    // The area is cut to the sheet's limits, or `RangeOf` would answer null and the change would
    // go unreported. It is reported even when some cells were refused, since others may have been
    // written.
    if (Range* pasted = RangeOf(top, left, std::min(top + int(lines.size()) - 1, office::kMaxRows),
                                std::min(right, office::kMaxColumns)))
        Changed(*pasted);
    return written ? HResult::Ok : Failed();
}

// --- Sheets -------------------------------------------------------------------------------------------------------

Sheets::Sheets(Session& session, Workbook& book) : Node(session, &book), book_(book) {}

const DispatchTable& Sheets::Table() const {
    static const DispatchTable table = BuildTable<Sheets>({
        {id::kCount, "Count", Shape::Property, &Sheets::Count},
        {id::kItem, "Item", Shape::IndexedProperty, &Sheets::Item},
    });
    return table;
}

HResult Sheets::Count(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return call.Answer(std::int32_t(book_.SheetCount()));
}

// Also serves Worksheets(index) on the workbook, which hands its call on to here.
HResult Sheets::Item(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 1) return HResult::BadParamCount;
    const Variant& index = call.Arg(0);
    Worksheet* sheet = nullptr;
    // A text is taken as a name before a number is tried, so "2" looks for a sheet called 2, not
    // for the second sheet.
    if (const QString* name = index.Get<QString>()) {
        for (int i = 1; i <= book_.SheetCount() && sheet == nullptr; ++i)
            if (book_.SheetAt(i)->Name().compare(*name, Qt::CaseInsensitive) == 0) sheet = book_.SheetAt(i);
    } else if (const auto number = index.ToInt32()) {
        // `SheetAt` answers null outside 1 to the sheet count, so 0 ends as a bad index, just as
        // an unknown name does.
        sheet = book_.SheetAt(*number);
    } else {
        return HResult::TypeMismatch;
    }
    return sheet != nullptr ? call.Answer(sheet->Ref()) : Failed(kBadIndex);
}

}  // namespace tv::excel
