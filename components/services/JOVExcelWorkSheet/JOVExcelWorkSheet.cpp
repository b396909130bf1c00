// Excel sheet: the middle of the Excel chain. It keeps the workbook that a document component lends it, picks one
// worksheet of it by number and lends that on to cell components; a pulse prints the worksheet.
#include "base/component.h"
#include "components/services/common/excel_chain.h"
#include "suite/clients/excel.h"

#include <algorithm>

namespace {

namespace id = tv::excel::id;
using jov::services::kWorkBookTag;
using jov::services::kWorkSheetTag;
using jov::services::SendInterface;

const QString kCaption = QStringLiteral("Страница Excel");
constexpr std::uint32_t kVersion = 0x10000;

}  // namespace

class CJOVExcelWorkSheetCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVExcelWorkSheetCtrl>& m) {
        using C = CJOVExcelWorkSheetCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SheetNumber", "Номер страницы книги, начиная с 1", &C::GetSheetNumber, &C::SetSheetNumber);
        m.Method(249, "RefreshData4", "Приём указателя на книгу", &C::RefreshData4);
        m.Property(2, "Print_Copies", "Число копий при печати (1-99)", &C::GetPrintCopies, &C::SetPrintCopies);
    }

    std::int32_t GetSheetNumber() const { return sheetNumber_; }
    void SetSheetNumber(std::int32_t number) {
        sheetNumber_ = std::max(number, 1);
        SelectSheet();
        SetModifiedFlag();
    }
    std::int32_t GetPrintCopies() const { return copies_; }
    void SetPrintCopies(std::int32_t copies) {
        copies_ = std::clamp(copies, 1, 99);
        SetModifiedFlag();
    }

    std::int32_t RefreshData4(std::int32_t, std::int32_t pin, QString tag, tv::DispatchRef object, std::int32_t) {
        if (pin != kWorkbook || tag != kWorkBookTag) return 0;
        if (object.Get() != nullptr) {
            workbook_ = jov::services::KeepObject(object, u"Workbook");
            attached_ = true;
        } else {
            attached_ = false;  // the workbook kept is left as it is
        }
        SelectSheet();
        return 0;
    }

private:
    enum Pin { kWorkbook = 1, kPrint, kSheet };

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        AddPin(jov::Input(kWorkbook, jov::PinType::IN_EXCEL_INTERFACE, "Книга", "Указатель на рабочую книгу")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kDispatch)
                   .Flags(false, false));
        AddPin(jov::Input(kPrint, jov::PinType::IN_BOOL, "Печать", "Печать документа на принтере по умолчанию")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kSheet, jov::PinType::OUT_EXCEL_INTERFACE, "Страница", "Указатель на страницу Excel")
                   .Kind(jov::kind::kDispatch));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPrint && in.kind == jov::kind::kInteger && in.AsInt() == 1 && RunFlag() && attached_ &&
            !sheet_.IsNull())
            Print();
        CJovBasicOle::RefreshData(in);
    }

    void OnClose() override {
        SendInterface(*this, kSheet, kWorkSheetTag, {});
        CJovBasicOle::OnClose();
    }

    // The worksheet of the number set, lent on; null when there is no workbook or no such sheet.
    void SelectSheet() {
        if (!attached_) {
            SendInterface(*this, kSheet, kWorkSheetTag, {});
            return;
        }
        const tv::ExcelObject sheets = workbook_.Object(id::kWorksheets);
        tv::Variant count;
        if (!tv::Succeeded(sheets.Get(id::kCount, count)) || !count.ToInt32()) return Fail();
        if (sheetNumber_ > *count.ToInt32()) {
            sheet_ = {};
            SendInterface(*this, kSheet, kWorkSheetTag, {});
            return;
        }
        const tv::ExcelObject sheet = sheets.Object(id::kItem, {sheetNumber_});
        sheet_ = jov::services::KeepObject(sheet.Ref(), u"Worksheet");
        if (sheet_.IsNull()) return Fail();
        SendInterface(*this, kSheet, kWorkSheetTag, sheet_);
    }

    void Print() {
        // PrintOut(From, To, Copies, ...): the default printer, as many copies as set.
        if (!tv::Succeeded(sheet_.Call(id::kPrintOut, {{}, {}, copies_}))) {
            attached_ = false;
            SelectSheet();
        }
    }

    void Fail() {
        attached_ = false;
        sheet_ = {};
        SendInterface(*this, kSheet, kWorkSheetTag, {});
    }

    std::int32_t sheetNumber_ = 1;
    std::int32_t copies_ = 1;
    bool attached_ = false;
    tv::ExcelObject workbook_;
    tv::ExcelObject sheet_;
};

JOV_COMPONENT(CJOVExcelWorkSheetCtrl,
              {.progId = "JOV.ExcelWorkSheeCtrl.1",
               .name = "Страница Excel",
               .group = jov::Group::Service,
               .icon = "▦",
               .help = "Выбирает страницу книги Excel по номеру, передаёт её ячейкам Excel и печатает её",
               .classId = "{BD187335-BE3D-4AC7-AACB-8E9240A630AA}"})
