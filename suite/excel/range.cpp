// A rectangle of a worksheet: its cells read and written in the workbook model, its rows and columns, Find, and its
// borders and interior.
#include "suite/excel/object_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tv::excel {

namespace {

// A write of one value over more cells than this is refused, as no sheet of the stand-in is that large.
constexpr long long kMaxCellsWritten = 1 << 22;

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
            return Variant(cell->text);
        case CellValue::Kind::Error:
            return ErrorValueOf(cell->text);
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

}  // namespace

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

}  // namespace tv::excel
