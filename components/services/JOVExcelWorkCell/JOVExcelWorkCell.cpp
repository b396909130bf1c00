// Excel cell: the end of the Excel chain. It keeps the worksheet that a sheet component lends it, reads one cell of it
// (by line and column) and sends its content as text, integer and float; values arriving on its data input are
// written into that cell, in order, from the component's own message queue.
#include "base/component.h"
#include "components/services/JOVExcelWorkCell/cell_text.h"
#include "components/services/common/excel_chain.h"
#include "platform/files/numbers.h"
#include "platform/window/post.h"
#include "suite/clients/excel.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <deque>

namespace {

namespace id = tv::excel::id;
using jov::services::kWorkSheetTag;

const QString kCaption = QStringLiteral("Ячейка Excel");
constexpr std::uint32_t kVersion = 0x10000;
constexpr tv::Message kCellWrite = tv::UserMessage(1);
constexpr tv::Message kCellRead = tv::UserMessage(2);

// One queued write: the value as it arrived and the cell it goes to, fixed when it arrived.
struct CellWriteRecord {
    tv::Variant value;
    std::int32_t line = 1;
    std::int32_t column = 1;
};

// The cell's value for a received 32-bit value: integers and floats by their kinds, and the empty text for a text,
// which carries no text here; none for any other kind.
std::optional<tv::Variant> ValueOf(const tv::Arrival& in) {
    switch (in.kind) {
        case jov::kind::kText:
            return tv::Variant(QString());
        case 0:
        case 10:
        case 11:
        case 12:
            return tv::Variant(in.AsInt());
        case 1:
        case 7:
        case 8:
            return tv::Variant(in.AsFloat());
        default:
            return std::nullopt;
    }
}

}  // namespace

class CJOVExcelWorkCellCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVExcelWorkCellCtrl>& m) {
        using C = CJOVExcelWorkCellCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(249, "RefreshData4", "Приём указателя на страницу", &C::RefreshData4);
        m.Property(1, "Line", "Номер строки ячейки, начиная с 1", &C::GetLine, &C::SetLine);
        m.Property(2, "Row", "Номер столбца ячейки, начиная с 1", &C::GetRow, &C::SetRow).Alias("Col");
    }

    std::int32_t GetLine() const { return line_; }
    void SetLine(std::int32_t line) { SetAddress(line_, line); }
    std::int32_t GetRow() const { return column_; }
    void SetRow(std::int32_t column) { SetAddress(column_, column); }

    std::int32_t RefreshData4(std::int32_t, std::int32_t pin, QString tag, tv::DispatchRef object, std::int32_t) {
        if (pin != kSheet || tag != kWorkSheetTag) return 0;
        hasSheet_ = object.Get() != nullptr;
        sheet_ = jov::services::KeepObject(object, u"Worksheet");
        if (!sheet_.IsNull()) ReadCellAndPublish();
        return 0;
    }

private:
    enum Pin { kSheet = 1, kData, kText, kInteger, kFloat };

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        SetsHelpString(QString());
        AddPin(jov::Input(kSheet, jov::PinType::IN_EXCEL_INTERFACE, "Страница", "Указатель на рабочую книгу")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kDispatch)
                   .Flags(false, false));
        AddPin(jov::Input(kData, jov::PinType::IN_ALL, "Данные", "Данные, которые будут записаны в ячейку")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kText, jov::PinType::OUT_STRING, "Данные", "Данные, находящиеся в ячейке (текст)")
                   .At(0.25f)
                   .Kind(jov::kind::kText));
        AddPin(jov::Output(kInteger, jov::PinType::OUT_BOOL, "Данные", "Данные, находящиеся в ячейке (bool)")
                   .At(0.5f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kFloat, jov::PinType::OUT_SIGNAL, "Данные", "Данные, находящиеся в ячейке (float)")
                   .At(0.75f)
                   .Kind(jov::kind::kFloat));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        userNumbers_ = true;
        if (in.pin == kData)
            if (std::optional<tv::Variant> value = ValueOf(in)) Queue(std::move(*value));
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        userNumbers_ = true;
        if (in.pin == kData && in.kind >= 14 && in.kind <= 16) Queue(tv::Variant(in.value));
        CJovBasicOle::RefreshData5(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        userNumbers_ = true;
        if (in.pin == kData && in.value != nullptr && in.value->kind == jov::kind::kText)
            if (const QString* text = in.value->Text()) Queue(tv::Variant(*text));
        CJovBasicOle::RefreshDataU(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kCellWrite) {
            WriteQueued();
            return 0;
        }
        if (message == kCellRead) {
            ReadCellAndPublish();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void SetAddress(std::int32_t& field, std::int32_t value) {
        field = std::max(value, 1);
        if (RunFlag() && !sheet_.IsNull()) tv::PostMessage(Handle(), kCellRead);
        SetModifiedFlag();
    }

    // Writes wait for the component's own turn, so that a burst of values costs one pass.
    void Queue(tv::Variant value) {
        if (!hasSheet_ || sheet_.IsNull()) return;
        const bool first = writes_.empty();
        writes_.push_back({std::move(value), line_, column_});
        if (first) tv::PostMessage(Handle(), kCellWrite);
    }

    // In queue order; what is queued during the pass is written in it. A failed write detaches the sheet, and the
    // rest are still tried.
    void WriteQueued() {
        const tv::ExcelObject cells = sheet_.Object(id::kCells);
        for (std::size_t i = 0; i < writes_.size(); ++i) {
            const CellWriteRecord record = writes_[i];
            if (!tv::Succeeded(cells.Put(id::kItem, record.value, {record.line, record.column}))) hasSheet_ = false;
        }
        writes_.clear();
    }

    // The cell's content, as text, its leading integer and its leading number; nothing but empties on failure.
    void ReadCellAndPublish() {
        tv::Variant value;
        const tv::ExcelObject cell = sheet_.Object(id::kCells).Object(id::kItem, {line_, column_});
        const bool read = !cell.IsNull() && tv::Succeeded(cell.Get(id::kValue, value));
        const QChar separator = userNumbers_ ? QLocale::system().decimalPoint().front() : QChar(u'.');
        const std::optional<QString> text = read ? jov::services::CellText(value, separator) : std::nullopt;
        if (!text) hasSheet_ = false;
        const QString content = text.value_or(QString());
        const tv::TypedValue typed = tv::TypedValue::FromText(content);
        SendTypedValue(kText, HelpString(), &typed);
        SendValue(kInteger, HelpString(), tv::LeadingInteger(content), jov::kind::kInteger);
        SendValue(kFloat, HelpString(), jov::services::LeadingNumber(content, separator));
    }

    tv::ExcelObject sheet_;
    bool hasSheet_ = false;
    // From the first value received on, the cell's numbers are read and shown with the user's decimal separator.
    bool userNumbers_ = false;
    std::int32_t line_ = 1;
    std::int32_t column_ = 1;
    std::deque<CellWriteRecord> writes_;
};

JOV_COMPONENT(CJOVExcelWorkCellCtrl, {.progId = "JOV.JOVExcelWorkCell.1",
                                      .name = "Ячейка Excel",
                                      .group = jov::Group::Service,
                                      .icon = "A1",
                                      .help = "Читает ячейку страницы Excel и записывает в неё полученные значения",
                                      .classId = "{C33BB64B-12FB-4E23-AEB5-2E120DD22C2D}"})
