// The object model below the application, over our own workbook files: cells are read and written in the workbook
// model, formatting values are kept on their objects, and every refused call answers an automation error.
#include "suite/excel/objects.h"

#include "platform/files/paths.h"
#include "suite/excel/printer.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tv::excel {

namespace {

using Shape = DispatchTable::Shape;
using office::CellValue;

// A write of one value over more cells than this is refused, as no sheet of the stand-in is that large.
constexpr long long kMaxCellsWritten = 1 << 22;

const Variant& Missing() {
    static const Variant missing;
    return missing;
}

std::optional<std::int32_t> IntArg(const MemberCall& call, std::size_t i) {
    return call.Given(i) ? call.Arg(i).ToInt32() : std::nullopt;
}

// A path typed by a caller: separators of either kind, relative to the current folder.
QString FullPath(const QString& name) {
    const QString path = NativePath(name);
    return IsAbsolutePath(name) ? path : JoinPath(CurrentFolder(), path);
}

QString NumberText(double v) {
    char buffer[32];
    const auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? QString::fromLatin1(buffer, p - buffer) : QString();
}

// What a cell shows as its value; a formula that was never computed shows its text.
Variant ValueOf(const CellValue* cell) {
    if (cell == nullptr) return {};
    switch (cell->kind) {
        case CellValue::Kind::Number:
            return Variant(cell->number);
        case CellValue::Kind::Text:
        case CellValue::Kind::Error:
            return Variant(cell->text);
        case CellValue::Kind::Boolean:
            return Variant(cell->number != 0);
        case CellValue::Kind::Empty:
            break;
    }
    return cell->formula.isEmpty() ? Variant() : Variant(QLatin1Char('=') + cell->formula);
}

QString TextOf(const CellValue* cell, bool formulas) {
    if (cell == nullptr) return {};
    if (formulas && !cell->formula.isEmpty()) return QLatin1Char('=') + cell->formula;
    switch (cell->kind) {
        case CellValue::Kind::Number:
            return NumberText(cell->number);
        case CellValue::Kind::Boolean:
            return cell->number != 0 ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        case CellValue::Kind::Text:
        case CellValue::Kind::Error:
            return cell->text;
        case CellValue::Kind::Empty:
            break;
    }
    return cell->formula.isEmpty() ? QString() : QLatin1Char('=') + cell->formula;
}

// A value put into a cell: numbers stay numbers, a text that starts with "=" is a formula, kept as its text.
std::optional<CellValue> CellOf(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Null:
            return CellValue{};
        case VarType::Bool:
            return CellValue::Boolean(static_cast<bool>(*v.Get<VBool>()));
        case VarType::BStr: {
            const QString& text = *v.Get<QString>();
            if (text.size() > 1 && text.startsWith(QLatin1Char('='))) return CellValue::Formula(text.mid(1));
            return CellValue::Text(text);
        }
        case VarType::Typed:
            if (const QString* text = v.Get<TypedValue>()->Text()) return CellValue::Text(*text);
            return std::nullopt;
        case VarType::Dispatch: {
            IDispatch* d = v.Get<DispatchRef>()->Get();
            Variant inner;
            if (d == nullptr || !Succeeded(d->GetProperty(id::kValue, inner)) || inner.Type() == VarType::Dispatch)
                return std::nullopt;
            return CellOf(inner);
        }
        default:
            break;
    }
    if (auto d = v.ToDouble(); d && std::isfinite(*d)) return CellValue::Number(*d);
    return std::nullopt;
}

}  // namespace

bool MemberCall::Given(std::size_t i) const {
    if (i >= IndexCount()) return false;
    const Variant& v = args[i].Deref();
    return !v.IsEmpty() && v.Type() != VarType::Error;
}

const Variant& MemberCall::Arg(std::size_t i) const {
    return i < IndexCount() ? args[i].Deref() : Missing();
}

HResult Failed(std::uint32_t code) {
    return static_cast<HResult>(code);
}

// --- Node ---------------------------------------------------------------------------------------------------------

Node::Node(Session& session, Node* keeper) : session_(session), keeper_(keeper != nullptr ? keeper->keeper_ : this) {
    if (keeper == nullptr) CreateWindowAs(nullptr, 0, {}, false);
}

Node::~Node() {
    DestroyWindow();
}

void Node::Retire() {
    DestroyWindow();
}

HResult Node::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    const std::shared_ptr<Session> keep = session_.Keep();
    if (session_.HasQuit()) return Failed(kDisconnected);
    return Table().Invoke(this, id, kind, args, result);
}

// --- Format -------------------------------------------------------------------------------------------------------

Format::Format(Session& session, Node& keeper, const char* typeName,
               std::initializer_list<std::pair<DispId, const char*>> members)
    : Node(session, &keeper), typeName_(QString::fromUtf8(typeName)) {
    std::vector<VarInfo> variables;
    for (const auto& [id, name] : members) {
        names_.emplace_back(id, QString::fromUtf8(name));
        variables.push_back({id, QString::fromUtf8(name), {}, VarType::Variant, false});
    }
    typeInfo_ = TypeInfo({}, std::move(variables));
}

const DispatchTable& Format::Table() const {
    static const DispatchTable empty;
    return empty;
}

std::optional<DispId> Format::GetIdOfName(QStringView name) const {
    for (const auto& [id, own] : names_)
        if (own.compare(name, Qt::CaseInsensitive) == 0) return id;
    return std::nullopt;
}

HResult Format::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    const std::shared_ptr<Session> keep = session_.Keep();
    if (session_.HasQuit()) return Failed(kDisconnected);
    if (!std::any_of(names_.begin(), names_.end(), [&](const auto& n) { return n.first == id; }))
        return HResult::MemberNotFound;
    if (kind == InvokeKind::PropertyPut) {
        if (args.size() != 1) return HResult::BadParamCount;
        const Variant& v = args[0].Deref();
        if (v.Type() == VarType::Dispatch || v.Type() == VarType::Array) return HResult::TypeMismatch;
        values_[id] = v;
        return HResult::Ok;
    }
    if (!args.empty()) return HResult::BadParamCount;
    if (result != nullptr) {
        const auto it = values_.find(id);
        *result = it == values_.end() ? Variant() : it->second;
    }
    return HResult::Ok;
}

// --- Range --------------------------------------------------------------------------------------------------------

Range::Range(Session& session, Worksheet& sheet, int top, int left, int bottom, int right, Mode mode)
    : Node(session, &sheet), sheet_(sheet), top_(top), left_(left), bottom_(bottom), right_(right), mode_(mode) {}

const DispatchTable& Range::Table() const {
    static const DispatchTable table = BuildTable<Range>({
        {id::kItem, "Item", Shape::IndexedProperty, &Range::Item},
        {id::kValue, "Value", Shape::Property, &Range::Value},
        {id::kValue2, "Value2", Shape::Property, &Range::Value},
        {id::kRow, "Row", Shape::Property, &Range::RowMember},
        {id::kColumn, "Column", Shape::Property, &Range::ColumnMember},
        {id::kFind, "Find", Shape::Method, &Range::Find},
        {id::kBorders, "Borders", Shape::Property, &Range::BordersMember},
        {id::kInterior, "Interior", Shape::Property, &Range::InteriorMember},
        {id::kRows, "Rows", Shape::Property, &Range::RowsMember},
        {id::kColumns, "Columns", Shape::Property, &Range::ColumnsMember},
        {id::kAutoFit, "AutoFit", Shape::Method, &Range::AutoFit},
        {id::kFormulaR1C1, "FormulaR1C1", Shape::Property, &Range::FormulaR1C1},
        {id::kActivate, "Activate", Shape::Method, &Range::Activate},
        {id::kSelect, "Select", Shape::Method, &Range::Activate},
    });
    return table;
}

namespace {

// A position counted from a range's corner, as a sheet's row or column; 0 when it leaves every sheet.
int Offset(int corner, std::int64_t index, int limit) {
    const std::int64_t position = corner + index - 1;
    return position >= 1 && position <= limit ? int(position) : 0;
}

}  // namespace

Range* Range::CellAt(std::int64_t row, std::int64_t column) const {
    const int r = Offset(top_, row, office::kMaxRows), c = Offset(left_, column, office::kMaxColumns);
    return sheet_.RangeOf(r, c, r, c);
}

Range* Range::Member(std::int64_t index) const {
    switch (mode_) {
        case Mode::Rows: {
            const int r = Offset(top_, index, office::kMaxRows);
            return sheet_.RangeOf(r, left_, r, right_);
        }
        case Mode::Columns: {
            const int c = Offset(left_, index, office::kMaxColumns);
            return sheet_.RangeOf(top_, c, bottom_, c);
        }
        case Mode::Cells:
            break;
    }
    if (index < 1) return nullptr;
    const int width = right_ - left_ + 1;
    return CellAt((index - 1) / width + 1, (index - 1) % width + 1);
}

HResult Range::Item(const MemberCall& call) {
    const std::size_t n = call.IndexCount();
    if (n < 1 || n > 2) return HResult::BadParamCount;
    const auto row = call.Arg(0).ToInt32();
    const auto column = n == 2 ? call.Arg(1).ToInt32() : std::optional<std::int32_t>(1);
    if (!row || !column) return HResult::TypeMismatch;
    Range* target = n == 2 ? CellAt(*row, *column) : Member(*row);
    if (target == nullptr) return Failed();
    if (call.IsPut()) return target->Put(call.PutValue());
    return call.Answer(target->Ref());
}

HResult Range::Put(const Variant& value) {
    WorkbookFile& cells = sheet_.Cells();
    const int sheet = sheet_.Index() - 1;
    bool written = true;
    const long long count = (long long)(bottom_ - top_ + 1) * (right_ - left_ + 1);
    if (const ArrayView* array = value.Get<ArrayView>()) {
        // An array fills the range by rows; cells beyond its end show that no value was there for them.
        if (count > kMaxCellsWritten) return Failed();
        long long i = 0;
        for (int r = top_; r <= bottom_; ++r) {
            for (int c = left_; c <= right_; ++c, ++i) {
                CellValue cell = CellValue::Error(QStringLiteral("#N/A"));
                if (std::size_t(i) < array->Count()) {
                    switch (array->Kind()) {
                        case ElementKind::Float:
                            cell = CellValue::Number(array->FloatAt(std::size_t(i)));
                            break;
                        case ElementKind::Double:
                            cell = CellValue::Number(array->DoubleAt(std::size_t(i)));
                            break;
                        case ElementKind::String:
                            cell = *CellOf(Variant(array->StringAt(std::size_t(i))));
                            break;
                    }
                }
                written = cells.SetCell(sheet, r, c, std::move(cell)) && written;
            }
        }
        sheet_.Changed(*this);
        return written ? HResult::Ok : Failed();
    }
    std::optional<CellValue> cell = CellOf(value);
    if (!cell) return HResult::TypeMismatch;
    if (cell->IsBlank()) {
        // Emptying touches only the cells that hold something.
        std::vector<std::pair<int, int>> filled;
        cells.ForEachCell(sheet, [&](int r, int c, const CellValue&) {
            if (r > bottom_) return false;
            if (r >= top_ && c >= left_ && c <= right_) filled.emplace_back(r, c);
            return true;
        });
        for (const auto& [r, c] : filled)
            cells.SetCell(sheet, r, c, {});
    } else {
        if (count > kMaxCellsWritten) return Failed();
        for (int r = top_; r <= bottom_; ++r)
            for (int c = left_; c <= right_; ++c)
                written = cells.SetCell(sheet, r, c, *cell) && written;
    }
    sheet_.Changed(*this);
    // A cell that the file's format cannot hold (an .xls sheet is smaller) fails the write.
    return written ? HResult::Ok : Failed();
}

HResult Range::Value(const MemberCall& call) {
    // With two indices the value is that of a cell of the range, as the range's default member reads it.
    if (call.IndexCount() == 2) return Item(call);
    if (call.IsPut()) {
        if (call.IndexCount() != 0) return HResult::BadParamCount;
        return Put(call.PutValue());
    }
    if (call.IndexCount() > 1) return HResult::BadParamCount;
    const WorkbookFile& cells = sheet_.Cells();
    const int sheet = sheet_.Index() - 1;
    if (top_ == bottom_ && left_ == right_) {
        const std::optional<CellValue> cell = cells.Cell(sheet, top_, left_);
        return call.Answer(ValueOf(cell ? &*cell : nullptr));
    }
    // Several cells read as their texts, by rows.
    const long long count = (long long)(bottom_ - top_ + 1) * (right_ - left_ + 1);
    if (count > kMaxCellsWritten) return Failed();
    auto texts = std::make_shared<StringStorage>(std::size_t(count));
    std::size_t i = 0;
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c, ++i)
            if (const std::optional<CellValue> cell = cells.Cell(sheet, r, c)) texts->Set(i, TextOf(&*cell, false));
    return call.Answer(ArrayView(texts));
}

HResult Range::RowMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return call.Answer(std::int32_t(top_));
}

HResult Range::ColumnMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return call.Answer(std::int32_t(left_));
}

HResult Range::Find(const MemberCall& call) {
    // What, After, LookIn, LookAt, SearchOrder, SearchDirection, MatchCase; the rest are accepted and ignored.
    if (!call.Given(0)) return HResult::BadParamCount;
    const std::optional<QString> what = call.Arg(0).ToText();
    if (!what) return HResult::TypeMismatch;
    int afterRow = top_, afterColumn = left_;
    if (call.Given(1)) {
        const DispatchRef* ref = call.Arg(1).Get<DispatchRef>();
        auto* after = ref != nullptr ? dynamic_cast<Range*>(ref->Get()) : nullptr;
        if (after == nullptr || &after->Sheet() != &sheet_ || after->Top() < top_ || after->Top() > bottom_ ||
            after->Left() < left_ || after->Left() > right_)
            return Failed();
        afterRow = after->Top();
        afterColumn = after->Left();
    }
    const std::int32_t lookIn = IntArg(call, 2).value_or(kLookInFormulas);
    const std::int32_t lookAt = IntArg(call, 3).value_or(kPart);
    const std::int32_t order = IntArg(call, 4).value_or(kByRows);
    const std::int32_t direction = IntArg(call, 5).value_or(kNext);
    const bool matchCase = call.Given(6) && call.Arg(6).ToBool().value_or(false);
    if ((lookIn != kLookInFormulas && lookIn != kLookInValues && lookIn != kLookInComments) ||
        (lookAt != kWhole && lookAt != kPart) || (order != kByRows && order != kByColumns) ||
        (direction != kNext && direction != kPrevious))
        return HResult::InvalidArg;
    // The stand-in keeps no comments, so nothing is found in them; an empty text finds nothing either.
    if (lookIn == kLookInComments || what->isEmpty()) return call.Answer(DispatchRef{});
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    using Place = std::pair<int, int>;  // in search order: (row, column) or (column, row)
    auto place = [&](int r, int c) { return order == kByRows ? Place{r, c} : Place{c, r}; };
    std::vector<Place> found;
    sheet_.Cells().ForEachCell(sheet_.Index() - 1, [&](int r, int c, const CellValue& cell) {
        if (r > bottom_) return false;
        if (r < top_ || c < left_ || c > right_) return true;
        const QString text = TextOf(&cell, lookIn == kLookInFormulas);
        if (lookAt == kWhole ? text.compare(*what, cs) == 0 : text.contains(*what, cs)) found.push_back(place(r, c));
        return true;
    });
    if (found.empty()) return call.Answer(DispatchRef{});
    std::sort(found.begin(), found.end());
    // The search starts after the given cell and comes round to it last.
    const Place start = place(afterRow, afterColumn);
    Place hit;
    if (direction == kNext) {
        const auto it = std::upper_bound(found.begin(), found.end(), start);
        hit = it == found.end() ? found.front() : *it;
    } else {
        const auto it = std::lower_bound(found.begin(), found.end(), start);
        hit = it == found.begin() ? found.back() : *std::prev(it);
    }
    const int r = order == kByRows ? hit.first : hit.second;
    const int c = order == kByRows ? hit.second : hit.first;
    return call.Answer(sheet_.RangeOf(r, c, r, c)->Ref());
}

HResult Range::BordersMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    // One set of borders for the whole outline and one for each edge asked for by its index.
    const std::int32_t index = IntArg(call, 0).value_or(0);
    std::unique_ptr<Format>& borders = borders_[index];
    if (!borders)
        borders = std::make_unique<Format>(
            session_, *this, "Borders",
            std::initializer_list<std::pair<DispId, const char*>>{{id::kBordersValue, "Value"},
                                                                  {id::kLineStyle, "LineStyle"},
                                                                  {id::kWeight, "Weight"},
                                                                  {id::kColor, "Color"}});
    return call.Answer(borders->Ref());
}

HResult Range::InteriorMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (!interior_)
        interior_ = std::make_unique<Format>(
            session_, *this, "Interior", std::initializer_list<std::pair<DispId, const char*>>{{id::kColor, "Color"}});
    return call.Answer(interior_->Ref());
}

HResult Range::RowsMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    Range* rows = sheet_.RangeOf(top_, left_, bottom_, right_, Mode::Rows);
    if (!call.Given(0)) return call.Answer(rows->Ref());
    const auto index = call.Arg(0).ToInt32();
    Range* row = index ? rows->Member(*index) : nullptr;
    return row != nullptr ? call.Answer(row->Ref()) : Failed();
}

HResult Range::ColumnsMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    Range* columns = sheet_.RangeOf(top_, left_, bottom_, right_, Mode::Columns);
    if (!call.Given(0)) return call.Answer(columns->Ref());
    const auto index = call.Arg(0).ToInt32();
    Range* column = index ? columns->Member(*index) : nullptr;
    return column != nullptr ? call.Answer(column->Ref()) : Failed();
}

HResult Range::AutoFit(const MemberCall& call) {
    // Only whole rows or columns fit; the stand-in measures no fonts, so their sizes stay as they are.
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    return mode_ == Mode::Cells ? Failed() : HResult::Ok;
}

HResult Range::FormulaR1C1(const MemberCall& call) {
    // A formula is kept as its text, so its references are neither read nor turned into another notation: it is put
    // and read as the value is, a cell's formula text in place of its value.
    if (call.IsPut()) {
        if (call.IndexCount() != 0) return HResult::BadParamCount;
        // No formula at all is an empty cell.
        const QString* text = call.PutValue().Get<QString>();
        return Put(text != nullptr && text->isEmpty() ? Variant() : call.PutValue());
    }
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    if (top_ != bottom_ || left_ != right_) return Value(call);
    const std::optional<CellValue> cell = sheet_.Cells().Cell(sheet_.Index() - 1, top_, left_);
    return call.Answer(Variant(TextOf(cell ? &*cell : nullptr, true)));
}

HResult Range::Activate(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    sheet_.SetActiveCell(top_, left_);
    return HResult::Ok;
}

// --- Worksheet ----------------------------------------------------------------------------------------------------

Worksheet::Worksheet(Session& session, Workbook& book, int index) : Node(session, &book), book_(book), index_(index) {}

const DispatchTable& Worksheet::Table() const {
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

WorkbookFile& Worksheet::Cells() const {
    return book_.Cells();
}

QString Worksheet::Name() const {
    return book_.Cells().SheetName(index_ - 1);
}

Range* Worksheet::RangeOf(int top, int left, int bottom, int right, Range::Mode mode) {
    if (top < 1 || left < 1 || bottom > office::kMaxRows || right > office::kMaxColumns || top > bottom || left > right)
        return nullptr;
    std::unique_ptr<Range>& range = ranges_[{top, left, bottom, right, mode}];
    if (!range) range = std::make_unique<Range>(session_, *this, top, left, bottom, right, mode);
    return range.get();
}

void Worksheet::Changed(Range& range) {
    session_.SheetChanged(*this, range);
}

HResult Worksheet::CellsMember(const MemberCall& call) {
    // Cells(r, c) = value puts the cell, as the default member of the sheet's cells does.
    if (call.IsPut() && call.IndexCount() != 2) return HResult::MemberNotFound;
    Range* all = RangeOf(1, 1, office::kMaxRows, office::kMaxColumns);
    if (call.IndexCount() == 0) return call.Answer(all->Ref());
    return all->Item(call);
}

namespace {

// "A1", "$B$2" or "A1:C3" as a rectangle.
bool ParseArea(QString text, int& top, int& left, int& bottom, int& right) {
    text.remove(QLatin1Char('$'));
    const QStringList corners = text.split(QLatin1Char(':'));
    if (corners.size() > 2) return false;
    if (!office::ParseCellReference(corners[0], top, left)) return false;
    bottom = top;
    right = left;
    if (corners.size() == 2 && !office::ParseCellReference(corners[1], bottom, right)) return false;
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    return true;
}

}  // namespace

HResult Worksheet::RangeMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (!call.Given(0)) return HResult::BadParamCount;
    int top = office::kMaxRows, left = office::kMaxColumns, bottom = 1, right = 1;
    for (std::size_t i = 0; i < 2 && call.Given(i); ++i) {
        const Variant& corner = call.Arg(i);
        int t = 0, l = 0, b = 0, r = 0;
        if (const DispatchRef* ref = corner.Get<DispatchRef>()) {
            auto* range = dynamic_cast<Range*>(ref->Get());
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
    if (copies < 1) return HResult::InvalidArg;
    Print({book_.Name(), Name(), copies});
    return HResult::Ok;
}

void Worksheet::SetActiveCell(int row, int column) {
    activeRow_ = row;
    activeColumn_ = column;
    book_.SetActiveSheet(index_);
    session_.SetActive(book_);
}

HResult Worksheet::Activate(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    SetActiveCell(activeRow_, activeColumn_);
    return HResult::Ok;
}

namespace {

// The clipboard's text, as the desktop holds it; none in a process without a desktop session.
std::optional<QString> ClipboardText() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

HResult Worksheet::Paste(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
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
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    const int sheet = index_ - 1;
    bool written = true;
    int right = left;
    for (int r = 0; r < int(lines.size()); ++r) {
        QString line = lines[r];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList pieces = line.split(QLatin1Char('\t'));
        for (int c = 0; c < int(pieces.size()); ++c) {
            // Each piece goes in as a text put into the cell would: a text, or a formula kept as its text.
            const std::optional<CellValue> cell = CellOf(Variant(pieces[c]));
            written = cell && Cells().SetCell(sheet, top + r, left + c, *cell) && written;
        }
        right = std::max(right, left + int(pieces.size()) - 1);
    }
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

HResult Sheets::Item(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 1) return HResult::BadParamCount;
    const Variant& index = call.Arg(0);
    Worksheet* sheet = nullptr;
    if (const QString* name = index.Get<QString>()) {
        for (int i = 1; i <= book_.SheetCount() && sheet == nullptr; ++i)
            if (book_.SheetAt(i)->Name().compare(*name, Qt::CaseInsensitive) == 0) sheet = book_.SheetAt(i);
    } else if (const auto number = index.ToInt32()) {
        sheet = book_.SheetAt(*number);
    } else {
        return HResult::TypeMismatch;
    }
    return sheet != nullptr ? call.Answer(sheet->Ref()) : Failed(kBadIndex);
}

// --- Workbook -----------------------------------------------------------------------------------------------------

Workbook::Workbook(Session& session, QString name, QString path, std::unique_ptr<WorkbookFile> file)
    : Node(session), file_(std::move(file)), name_(std::move(name)), path_(std::move(path)) {
    collection_ = std::make_unique<Sheets>(session_, *this);
    for (int i = 0; i < file_->SheetCount(); ++i)
        sheets_.push_back(std::make_unique<Worksheet>(session_, *this, i + 1));
}

const DispatchTable& Workbook::Table() const {
    static const DispatchTable table = BuildTable<Workbook>({
        {id::kWorksheets, "Worksheets", Shape::Property, &Workbook::WorksheetsMember},
        {id::kSave, "Save", Shape::Method, &Workbook::Save},
        {id::kSaveAs, "SaveAs", Shape::Method, &Workbook::SaveAs},
        {id::kClose, "Close", Shape::Method, &Workbook::Close},
    });
    return table;
}

Worksheet* Workbook::SheetAt(int index) {
    return index >= 1 && index <= SheetCount() ? sheets_[std::size_t(index - 1)].get() : nullptr;
}

HResult Workbook::WorksheetsMember(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() == 0) return call.Answer(collection_->Ref());
    return collection_->Item(call);
}

HResult Workbook::WriteTo(const QString& path, std::int32_t format) {
    if (format != kXlsxFormat && format != kXlsFormat) return Failed();
    if (format != file_->Format()) {
        // Saved in the other format, the workbook is from then on a workbook of that format.
        std::unique_ptr<WorkbookFile> converted = ConvertWorkbookFile(*file_, format);
        if (converted == nullptr || !converted->Save(path, nullptr)) return Failed();
        file_ = std::move(converted);
    } else if (!file_->Save(path, nullptr)) {
        return Failed();
    }
    path_ = path;
    name_ = QFileInfo(path).fileName();
    return HResult::Ok;
}

HResult Workbook::Save(const MemberCall& call) {
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    // A new workbook has no file yet: it is saved with SaveAs.
    if (path_.isEmpty()) return Failed();
    return WriteTo(path_, file_->Format());
}

HResult Workbook::SaveAs(const MemberCall& call) {
    // Filename, FileFormat, Password, WriteResPassword, ReadOnlyRecommended, CreateBackup, AccessMode,
    // ConflictResolution, AddToMru, TextCodepage, TextVisualLayout, Local.
    if (!call.Given(0)) return HResult::BadParamCount;
    const std::optional<QString> name = call.Arg(0).ToText();
    if (!name || name->isEmpty()) return HResult::TypeMismatch;
    std::int32_t format = file_->Format();
    if (call.Given(1)) {
        const auto asked = call.Arg(1).ToInt32();
        if (!asked) return HResult::TypeMismatch;
        format = *asked;
    }
    // The stand-in cannot encrypt a workbook or reserve it against writing: a password is refused, not dropped.
    for (std::size_t i : {2, 3})
        if (call.Given(i) && !call.Arg(i).ToText().value_or(QStringLiteral("?")).isEmpty()) return Failed();
    // Nor does it recommend opening read-only or keep backup copies.
    for (std::size_t i : {4, 5})
        if (call.Given(i) && call.Arg(i).ToBool().value_or(true)) return Failed();
    return WriteTo(FullPath(*name), format);
}

HResult Workbook::Close(const MemberCall& call) {
    // SaveChanges, Filename, RouteWorkbook. Unsaved changes are dropped unless SaveChanges asks for them.
    const bool save = call.Given(0) && call.Arg(0).ToBool().value_or(false);
    if (!session_.BeforeClose(*this)) return HResult::Ok;
    if (save) {
        HResult saved = HResult::Ok;
        if (call.Given(1)) {
            const auto name = call.Arg(1).ToText();
            saved = name && !name->isEmpty() ? WriteTo(FullPath(*name), file_->Format()) : HResult::TypeMismatch;
        } else {
            saved = path_.isEmpty() ? Failed() : WriteTo(path_, file_->Format());
        }
        if (!Succeeded(saved)) return saved;
    }
    session_.Remove(*this);
    return HResult::Ok;
}

// --- Workbooks ----------------------------------------------------------------------------------------------------

const DispatchTable& Workbooks::Table() const {
    static const DispatchTable table = BuildTable<Workbooks>({
        {id::kAdd, "Add", Shape::Method, &Workbooks::Add},
        {id::kOpen, "Open", Shape::Method, &Workbooks::Open},
        {id::kCount, "Count", Shape::Property, &Workbooks::Count},
        {id::kItem, "Item", Shape::IndexedProperty, &Workbooks::Item},
        {id::kClose, "Close", Shape::Method, &Workbooks::Close},
    });
    return table;
}

HResult Workbooks::Add(const MemberCall& call) {
    // Template: a workbook file whose copy the new workbook becomes; without one, a workbook of one empty sheet.
    std::unique_ptr<WorkbookFile> file;
    if (call.Given(0)) {
        const auto path = call.Arg(0).ToText();
        if (!path) return HResult::TypeMismatch;
        file = OpenWorkbookFile(FullPath(*path));
        if (file == nullptr) return Failed();
    } else {
        file = NewWorkbookFile({QStringLiteral("Лист1")});
    }
    auto book = std::make_unique<Workbook>(session_, session_.NewBookName(), QString(), std::move(file));
    return call.Answer(session_.Adopt(std::move(book)).Ref());
}

HResult Workbooks::Open(const MemberCall& call) {
    // Filename, UpdateLinks, ReadOnly, Format, Password, WriteResPassword, ...: a workbook that is not encrypted
    // opens whatever passwords come with it, and the stand-in encrypts none.
    if (!call.Given(0)) return HResult::BadParamCount;
    const auto name = call.Arg(0).ToText();
    if (!name || name->isEmpty()) return HResult::TypeMismatch;
    const QString path = FullPath(*name);
    for (const auto& open : session_.Open())
        if (open->Path() == path) return call.Answer(open->Ref());
    if (!FileExists(path)) return Failed();
    std::unique_ptr<WorkbookFile> file = OpenWorkbookFile(path);
    if (file == nullptr) return Failed();
    auto book = std::make_unique<Workbook>(session_, QFileInfo(path).fileName(), path, std::move(file));
    return call.Answer(session_.Adopt(std::move(book)).Ref());
}

HResult Workbooks::Count(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    return call.Answer(std::int32_t(session_.Open().size()));
}

HResult Workbooks::Item(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 1) return HResult::BadParamCount;
    const auto index = call.Arg(0).ToInt32();
    if (!index) return HResult::TypeMismatch;
    if (*index < 1 || *index > int(session_.Open().size())) return Failed(kBadIndex);
    return call.Answer(session_.Open()[std::size_t(*index - 1)]->Ref());
}

HResult Workbooks::Close(const MemberCall& call) {
    if (call.IsPut()) return HResult::MemberNotFound;
    if (call.IndexCount() != 0) return HResult::BadParamCount;
    session_.CloseAll();
    return HResult::Ok;
}

// --- Session ------------------------------------------------------------------------------------------------------

Session::Session(std::function<void(DispId, std::span<Variant>)> fire, std::function<bool(std::function<void()>)> post)
    : fire_(std::move(fire)), post_(std::move(post)), books_(std::make_unique<Workbooks>(*this)) {}

void Session::Detach() {
    fire_ = nullptr;
    post_ = nullptr;
}

Session::~Session() {
    for (auto& book : open_)
        book->Retire();
}

Workbook& Session::Adopt(std::unique_ptr<Workbook> book) {
    closed_.clear();
    open_.push_back(std::move(book));
    active_ = open_.back().get();
    return *active_;
}

bool Session::BeforeClose(Workbook& book) {
    Variant cancel(false);
    std::array<Variant, 2> args{Variant(book.Ref()), Variant::Ref(cancel)};
    if (fire_) fire_(event::kWorkbookBeforeClose, args);
    return !cancel.ToBool().value_or(false);
}

void Session::Remove(Workbook& book) {
    const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& b) { return b.get() == &book; });
    if (it == open_.end()) return;
    book.Retire();
    closed_.push_back(std::move(*it));
    open_.erase(it);
    if (active_ == &book) active_ = open_.empty() ? nullptr : open_.back().get();
}

bool Session::CloseAll() {
    for (std::size_t i = open_.size(); i-- > 0;)
        if (i < open_.size() && BeforeClose(*open_[i])) Remove(*open_[i]);
    return open_.empty();
}

void Session::Quit() {
    if (quit_) return;
    // Every workbook is closed as by Close without saving; a site may keep one open by cancelling, as with Close.
    if (!CloseAll()) return;
    quit_ = true;
    books_->Retire();
}

void Session::SheetChanged(Worksheet& sheet, Range& range) {
    // The site hears of a change once the call that made it has returned, so that a handler that reads the cells
    // again finds the call done.
    if (!post_) return;
    const DispatchRef sheetRef = sheet.Ref(), rangeRef = range.Ref();
    post_([fire = fire_, sheetRef, rangeRef] {
        std::array<Variant, 2> args{Variant(sheetRef), Variant(rangeRef)};
        fire(event::kSheetChange, args);
    });
}

}  // namespace tv::excel
