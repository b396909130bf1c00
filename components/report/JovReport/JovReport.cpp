// The report: collects the named values that its links send, and at an impulse fills a template with them and
// saves it as a text, result file, HTML page, Word document or Excel workbook.
#include "base/component.h"
#include "components/report/JovReport/excel_report.h"
#include "components/report/JovReport/report_dialogs.h"
#include "components/report/JovReport/report_scripts.h"
#include "components/report/common/named_values.h"
#include "components/report/common/office_reports.h"
#include "components/report/common/template_fill.h"
#include "components/report/common/xls_reports.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"
#include "platform/window/work_queue.h"
#include "suite/clients/excel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <array>

namespace jov::report {
namespace {

// DoPropExchange stores these numbers and they index kTypeNames, so their order is fixed: a new
// type goes just before kTypeCount, with its name at the same position in that array.
enum ReportType : std::int32_t { kText = 0, kWord, kDocx, kXls, kXlsx, kResultFile, kHtml, kTypeCount };

// GetReportType hands these texts out and SetReportType finds them again by whole-string
// comparison, so ".docx" alone selects nothing. The description of property 10 lists the same
// texts and has to change with them.
constexpr std::array<const char16_t*, kTypeCount> kTypeNames = {
    u"Блокнот (.txt)",          u"Microsoft Word (.doc)",   u"Microsoft Word (.docx)", u"Microsoft Excel (.xls)",
    u"Microsoft Excel (.xlsx)", u"Файл результатов (.dtu)", u"HTML-файл (.html)",
};

// What the writers of one report type choose their file with.
struct FileChoice {
    QString extension;
    QString filter;
};

// The template path matters only for kXls, which can be filled from either kind of workbook. kWord
// falls to the empty default, which does no harm because WriteWordReport never asks for a file.
FileChoice ChoiceFor(std::int32_t type, const QString& templatePath) {
    switch (type) {
        case kText:
            return {QStringLiteral(".txt"), QStringLiteral("Файл отчета (*.txt);;Все файлы (*.*)")};
        case kResultFile:
            return {QStringLiteral(".dtu"), QStringLiteral("Файл отчета (*.dtu);;Все файлы (*.*)")};
        case kHtml:
            return {QStringLiteral(".html"), QStringLiteral("Файл отчета (*.html);;Все файлы (*.*)")};
        case kDocx:
            return {QStringLiteral(".docx"), QStringLiteral("Файл отчета (*.docx)")};
        case kXlsx:
            return {QStringLiteral(".xlsx"), QStringLiteral("Файл отчета (*.xlsx)")};
        case kXls:
            // The report keeps the template's format: a template "day.xlsx" gives ".xlsx" and
            // "day.xls" gives ".xls". The filter on the next line therefore admits both.
            return {templatePath.contains(QStringLiteral(".xlsx")) ? QStringLiteral(".xlsx") : QStringLiteral(".xls"),
                    QStringLiteral("Файл отчета (*.xls *.xlsx);;Все файлы (*.*)")};
        default:
            return {};
    }
}

const QString kNoFormatText = QStringLiteral("Невозможно сохранить отчет в выбранном формате!");
const QString kRefusedNameText = QStringLiteral("Недопустимое имя отчета: %1");
const QString kFailureCaption = QStringLiteral("Отчет");
// A peer with this class id is a variable list. ForEachLinkOf compares each linked peer with it,
// and the answer decides whether an arrival is stored as one value or as a list.
const QUuid kVariableListClass(QStringLiteral("{0D54C0F7-9BF5-470B-A193-85DDCD5547FE}"));

// Opens a file as the desktop opens it when the user double-clicks it.
void OpenWithShell(const QString& path) {
    if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ClipboardText() {
    // The clipboard exists only under a QGuiApplication. Under a plain QCoreApplication, or with
    // no application object, the cast yields null and the paste gets an empty text.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()->text()
               : QString();
}

}  // namespace

// Values arrive on pin 1 through RefreshData, RefreshDataU or RefreshData2, by their type, and
// gather in store_ under the label of their link. A 1 on kMake runs MakeReport, which passes
// through WriteReport to the writer of the chosen type; the writers that produce a file first ask
// ChooseReportFile for its name. Text and .xls reports are finished inside that call, while an
// .xlsx report is only queued and completes later. The path members remember the result for
// showing and pasting.
class CJovReportCtrl final : public CJovBasicOle {
public:
    // The numbers are the dispatch ids by which callers reach the members, -552 being OLE's
    // standard id for AboutBox. Ids and aliases are the outward interface, so a new member takes a
    // fresh number and existing ones stay as they are.
    static void Describe(tv::Members<CJovReportCtrl>& m) {
        using C = CJovReportCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Вставка информации из буфера обмена", "Вставить буфер обмена на место переменной",
                 &C::PasteFromBuffer)
            .Alias("PasteFromBuffer");
        m.Method(2, "Показ отчета", "Открыть последний отчет", &C::ShowReport).Alias("ShowReport");
        m.Property(3, "Имя шаблона файла отчета", "Шаблон отчета", &C::GetTemplate, &C::SetTemplate)
            .Alias("FileTemplateName");
        m.Property(4, "Показ отчета по окончании формировки", "Открыть отчет после записи", &C::GetShow, &C::SetShow)
            .Alias("Show");
        m.Property(5, "Замена оставшихся после формировки отчета переменных",
                   "Заменить незаполненные переменные знаком \"-\"", &C::GetReplace, &C::SetReplace)
            .Alias("Replace");
        m.Property(6, "Очистка базы данных значений", "Очищать значения после отчета", &C::GetReset, &C::SetReset)
            .Alias("Reset");
        m.Property(7, "Точность записи значений в отчет", "Знаков после запятой, 0-6", &C::GetPrecision,
                   &C::SetPrecision)
            .Alias("Precision");
        m.Property(8, "Автоматическое присвоение имени отчету", "Имя отчета со входа \"Имя\"", &C::GetAutoName,
                   &C::SetAutoName)
            .Alias("AutoName");
        m.Property(9, "Директория, куда записываются автоматически сформированные отчеты",
                   "Папка автоматически названных отчетов", &C::GetFolder, &C::SetFolder)
            .Alias("FolderName");
        m.Property(10, "Тип отчета",
                   "Тип отчета: Блокнот (.txt); Microsoft Word (.doc); Microsoft Word (.docx); Microsoft Excel (.xls); "
                   "Microsoft Excel (.xlsx); Файл результатов (.dtu); HTML-файл (.html);",
                   &C::GetReportType, &C::SetReportType)
            .Alias("ReportType");
        m.Property(11, "Переменная буфера обмена", "Переменная, заполняемая из буфера обмена", &C::GetBufferVar,
                   &C::SetBufferVar)
            .Alias("BufferVar");
        m.Method(12, "Очистка базы данных", "Очистить значения", &C::ClearReport).Alias("ClearReport");
        m.Property(13, "Разделитель целой и дробной части", "Разделитель: Запятая; Точка;", &C::GetDelimiter,
                   &C::SetDelimiter)
            .Alias("Delimeter");
        m.Property(14, "ImageFile", "Рисунок вместо первого рисунка книги .xlsx", &C::GetImageFile, &C::SetImageFile);
        m.Property(15, "ReplaceZero", "Текст вместо нулевого значения", &C::GetReplaceZero, &C::SetReplaceZero);
    }

    // Methods.
    void PasteFromBuffer(QString name) {
        // Text and HTML replace every occurrence of the placeholder, a result file only the first,
        // so that repeated pastes fill its places one after another. Word and .xls go through the
        // scripts and need a known path; .docx and .xlsx have no paste and do nothing.
        switch (type_) {
            case kText:
            case kHtml:
                PasteIntoTextReport(name, true);
                break;
            case kResultFile:
                PasteIntoTextReport(name, false);
                break;
            case kWord:
                if (!ShownPath().isEmpty()) scripts_->PasteIntoWord(ShownPath(), Placeholder(name), show_ != 0);
                break;
            case kXls:
                if (!ShownPath().isEmpty()) scripts_->PasteIntoExcel(ShownPath(), Placeholder(name), show_ != 0);
                break;
            default:
                break;
        }
    }

    void ShowReport() {
        // Text types open ShownPath, which follows the current report name. Workbooks open a path
        // kept from the last successful write, so they still open after a cancelled file dialog
        // has emptied the report path. Nothing written yet means an empty path, which
        // OpenWithShell ignores.
        switch (type_) {
            case kText:
            case kResultFile:
            case kHtml:
                OpenWithShell(ShownPath());
                break;
            case kWord:
            case kXls:
                OpenWithShell(lastOfficePath_);
                break;
            case kXlsx:
                OpenWithShell(lastXlsxPath_);
                break;
            default:
                break;
        }
    }

    void ClearReport() { store_.Clear(); }

    // Properties.
    QString GetTemplate() const { return template_; }
    void SetTemplate(QString v) { Set(template_, std::move(v)); }
    tv::VBool GetShow() const { return tv::VBool(show_ != 0); }
    // The raw number of the boolean is kept, so these switches are to be tested against 0, as the
    // code does, and not compared with 1.
    void SetShow(tv::VBool v) { Set(show_, std::int32_t{v.raw}); }
    tv::VBool GetReplace() const { return tv::VBool(replace_ != 0); }
    void SetReplace(tv::VBool v) { Set(replace_, std::int32_t{v.raw}); }
    tv::VBool GetReset() const { return tv::VBool(reset_ != 0); }
    void SetReset(tv::VBool v) { Set(reset_, std::int32_t{v.raw}); }
    std::int32_t GetPrecision() const { return precision_; }
    // Out-of-range values are pulled in without complaint: 9 becomes 6 and -1 becomes 0.
    // DoPropExchange applies the same range to a loaded value.
    void SetPrecision(std::int32_t v) { Set(precision_, std::clamp(v, 0, 6)); }
    tv::VBool GetAutoName() const { return tv::VBool(autoName_ != 0); }
    void SetAutoName(tv::VBool v) { Set(autoName_, std::int32_t{v.raw}); }
    QString GetFolder() const { return folder_; }
    void SetFolder(QString v) { Set(folder_, std::move(v)); }
    QString GetReportType() const {
        // type_ is loaded without a range check, so the index is tested here. For a number outside
        // the table the name is empty and the switches over type_ take their default: nothing is
        // shown, pasted or written.
        return type_ >= 0 && type_ < kTypeCount ? QString::fromUtf16(kTypeNames[type_]) : QString();
    }
    void SetReportType(QString v) {
        const auto* found = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                                         [&](const char16_t* name) { return v == QStringView(name); });
        // An unknown name leaves the type as it was. The position in the array is the enum value,
        // so the sixth name, the .dtu one, gives 5, which is kResultFile.
        if (found != kTypeNames.end()) type_ = std::int32_t(found - kTypeNames.begin());
        SetModifiedFlag();
    }
    QString GetBufferVar() const { return bufferVar_; }
    void SetBufferVar(QString v) { Set(bufferVar_, std::move(v)); }
    QString GetDelimiter() const { return delimiter_ == u"," ? QStringLiteral("Запятая") : QStringLiteral("Точка"); }
    // Only the exact word for a comma selects ","; any other text, an empty one included, selects
    // the point. GetDelimiter reads back by the same rule.
    void SetDelimiter(QString v) { Set(delimiter_, v == u"Запятая" ? QStringLiteral(",") : QStringLiteral(".")); }
    QString GetImageFile() const { return imageFile_; }
    void SetImageFile(QString v) { Set(imageFile_, std::move(v)); }
    QString GetReplaceZero() const { return replaceZero_; }
    void SetReplaceZero(QString v) { Set(replaceZero_, std::move(v)); }

private:
    // These are pin ids, counted from 1 in the order declared, not in the order drawn: kShowValues
    // is 5 but stands at one third of the edge, above kName, which is 2.
    enum Pin { kValue = 1, kName, kMake, kShowLast, kShowValues, kDone };

    // Both arguments share one T, so the caller has to pass exactly the field's type; that is why
    // the boolean setters convert to std::int32_t first. The component is marked modified even
    // when the value is unchanged.
    template <class T>
    void Set(T& field, T value) {
        field = std::move(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetScriptMode(true);
        SetNumberedCaption(QStringLiteral("Отчет"));
        ApplyStandardSize(180, 100, 0, 0, true);
        using S = PinSide;
        // The five inputs stand at sixths of the left edge, from 1/6 to 5/6, which spaces them
        // evenly. An input added here means new fractions for the others.
        AddPin(kValue, QStringLiteral("Значение"), QStringLiteral("Запись значения"), 0, 1.0f / 6, S::Left,
               PinType::IN_ALL, jov::kind::kInteger, true, false);
        AddPin(kName, QStringLiteral("Имя"), QStringLiteral("Имя отчета"), 0, 0.5f, S::Left, PinType::IN_STRING,
               jov::kind::kInteger, false, false);
        AddPin(kMake, QStringLiteral("Импульс"), QStringLiteral("Сформировать отчет"), 0, 2.0f / 3, S::Left,
               PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPin(kShowLast, QStringLiteral("Показ"), QStringLiteral("Показать последний отчет"), 0, 5.0f / 6, S::Left,
               PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPin(kShowValues, QStringLiteral("Показ"), QStringLiteral("Показать текущие значения"), 0, 1.0f / 3, S::Left,
               PinType::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kDone, QStringLiteral("Импульс"), QStringLiteral("Импульс после формировки отчета"), 1, 0.5f, S::Right,
               PinType::OUT_BOOL, jov::kind::kInteger, true, false);
        AddPropertyManagerPin();
        // The scripts need the component's window handle, so they are made here and not in a
        // constructor.
        scripts_ = std::make_unique<ReportScripts>(Handle());
        store_.Clear();
    }

    void OnClose() override {
        // Workbooks asked for are written before the report goes.
        workbooks_.Drain();
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        // A block is exchanged only when both versions have reached the one that introduced it.
        // With both at 0x10001, for instance, the first two blocks run and the delimiter is left
        // alone. A new property needs a new version, a higher kVersion and a block of its own.
        const auto reaches = [&](std::uint32_t version) {
            return LoadedVersion() >= version && DefaultVersion() >= version;
        };
        if (reaches(0x10000)) {
            px.Exchange(QStringLiteral("Имя шаблона"), template_, QString());
            px.Exchange(QStringLiteral("Показать отчет"), show_, 0);
            px.Exchange(QStringLiteral("Заменить переменные"), replace_, 0);
            px.Exchange(QStringLiteral("Сбросить записанные значения"), reset_, 0);
            px.Exchange(QStringLiteral("Точность"), precision_, 0);
            // A stored precision goes into the number format; it is held to the setter's range.
            precision_ = std::clamp(precision_, 0, 6);
            px.Exchange(QStringLiteral("Автоматическое присваивание имени отчету"), autoName_, 0);
            px.Exchange(QStringLiteral("Имя директории для автоматического присваивания имени отчету"), folder_);
            px.Exchange(QStringLiteral("Вид отчета"), type_, 0);
        }
        if (reaches(0x10001))
            px.Exchange(QStringLiteral("Имя переменной для вставки из буфера обмена в момент формировки отчета"),
                        bufferVar_, QString());
        if (reaches(0x30000)) px.Exchange(QStringLiteral("Разделитель целой и дробной части"), delimiter_, ",");
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // This runs on entering and on leaving run mode, so values gathered in one run never reach
        // a report of the next.
        store_.Clear();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kValue) {
            // The sender is looked up among the links because the arrival does not say whether it
            // comes from a variable list. For a list only the label is passed on, and the number
            // that arrived is not used.
            ForEachLinkOf(in.sender, [&](bool variableList) {
                if (variableList)
                    store_.StoreVariableList(in.label, Format());
                else
                    store_.StoreValue(in.label, in.bits, in.kind, Format());
            });
        } else if (in.pin == kMake && in.AsInt() == 1 && !busy_) {
            // A second impulse that comes while a report is being made, for example while its file
            // dialog is open, fails the busy_ test and is dropped, not queued. It still reaches
            // the base class below.
            busy_ = true;
            MakeReport();
            busy_ = false;
        } else if (in.pin == kShowLast && in.AsInt() == 1) {
            ShowReport();
            // The pin's status is put back to 0 after the request has been served, as MakeReport
            // does for kMake.
            SendValue(kShowLast, QStringLiteral("setStatus"), 0, kind::kInteger);
        } else if (in.pin == kShowValues && in.AsInt() == 1) {
            SendValue(kShowValues, QStringLiteral("setStatus"), 0, kind::kInteger);
            ShowCurrentValues(Handle(), store_.Entries());
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // Only a present value of the text kind gives a non-null pointer; anything else skips both
        // branches and goes straight to the base class.
        const QString* text = in.value != nullptr && in.value->kind == kind::kText ? in.value->Text() : nullptr;
        if (text != nullptr && in.pin == kValue) {
            ForEachLinkOf(in.sender, [&](bool variableList) {
                if (variableList)
                    store_.StoreVariableList(in.label, Format());
                else
                    store_.StoreText(in.label, *text);
            });
        } else if (text != nullptr && in.pin == kName && autoName_ != 0) {
            // A name is taken only while automatic naming is on. An empty path means the folder
            // and name gave no usable file; the text is then kept so that ChooseReportFile can
            // name it at the next impulse. An empty name leaves refusedName_ empty too, and that
            // case stays silent.
            reportPath_ = ReportPathFromName(folder_, *text);
            refusedName_ = reportPath_.isEmpty() ? *text : QString();
            // The previous report belongs to the old name. Without this, ShownPath would go on
            // returning it after a new name has arrived.
            writtenPath_.clear();
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        // An array is stored by its label alone, so one without a label has no place to go and is
        // ignored.
        if (in.pin != kValue || in.label.isEmpty()) return;
        // The announced count is held between 0 and the elements really present: a count of 12
        // with 10 elements reads 10, and a negative one reads none. The reads below rely on this
        // bound.
        const std::size_t count = std::min<std::size_t>(std::max(in.count, 0), in.array.Count());
        // Both the announced kind and the array's own element kind have to be float before
        // Floats() is used. An array whose two kinds disagree ends in the last branch, which
        // stores an empty array.
        if (in.kind == kind::kFloatArray && in.array.Kind() == tv::ElementKind::Float) {
            store_.StoreFloatArray(in.array.Floats().first(count), in.label, Format());
        } else if (in.kind == kind::kStringArray) {
            QStringList elements;
            for (std::size_t i = 0; i < count; ++i)
                elements.append(in.array.StringAt(i));
            store_.StoreTextArray(elements, in.label);
        } else {
            // Any other array still ends the old entries of its name.
            store_.StoreFloatArray({}, in.label, Format());
        }
    }

    // Calls `store(variableList)` once for each link that this sender has to the component.
    template <class Store>
    void ForEachLinkOf(tv::WindowHandle sender, Store&& store) {
        // A sender with two links to this component gives two calls. A link whose peer has no
        // dispatch object gives none, so its value is not stored.
        const auto links = Links();
        for (std::size_t i = 0; i < links.size(); ++i) {
            const jov::LinkRecord& link = Links()[i];
            if (link.peerWindow != sender) continue;
            tv::IDispatch* peer = link.peerDispatch.Get();
            if (peer == nullptr) continue;
            store(peer->ClassId() == kVariableListClass);
        }
    }

    // The format is handed over with each number as it arrives, while filling a template passes
    // none. A change of precision, delimiter or zero text therefore concerns the values that
    // arrive afterwards.
    NumberFormat Format() const { return {precision_, delimiter_, replaceZero_}; }

    // The file that Show, ShowReport and the pastes mean: the one written last under the current report path.
    QString ShownPath() const { return writtenPath_.isEmpty() ? reportPath_ : writtenPath_; }

    // The steps run in a fixed order: write, send the done impulse, clear the values if asked,
    // then put the impulse pin back to 0. A failed or cancelled report skips only the clearing, so
    // its values are still there for another attempt.
    void MakeReport() {
        const QString templatePath = tv::NativePath(tv::MakeFullPath(template_));
        bool made = false;
        // A template that asks for more memory than the machine has makes no report, and the program goes on.
        try {
            made = WriteReport(templatePath);
        } catch (const std::bad_alloc&) {
            Fail(OutOfMemoryText(templatePath));
        }
        // Schemes sequence on this impulse, so it goes out whether a report was made or not.
        SendValue(kDone, HelpString(), 1, kind::kInteger);
        if (reset_ != 0 && made) store_.Clear();
        SendValue(kMake, QStringLiteral("setStatus"), 0, kind::kInteger);
    }

    // True means that the values may be cleared. For the .xlsx type it says only that the workbook
    // was queued, since its job carries its own copy of them.
    bool WriteReport(const QString& templatePath) {
        switch (type_) {
            case kText:
            case kResultFile:
            case kHtml:
                return WriteTextReport(templatePath);
            case kWord:
                return WriteWordReport(templatePath);
            case kDocx:
                return WriteDocxReport(templatePath);
            case kXls:
                return WriteXlsReport(templatePath);
            case kXlsx:
                return WriteXlsxReport(templatePath);
            default:
                return false;
        }
    }

    // The report file selection that every writer shares: the file to write, or nothing when no report is made.
    std::optional<QString> ChooseReportFile(const QString& templatePath) {
        // Sets reportPath_ as well as returning the file. The two differ when the user keeps an
        // existing report and asks for a new one beside it.
        const FileChoice choice = ChoiceFor(type_, templatePath);
        ExistingReport existing = ExistingReport::Replace;
        if (autoName_ != 0) {
            if (reportPath_.isEmpty()) {
                // A name that would leave the folder, or none at all, makes no report; a refused one is told.
                if (!refusedName_.isEmpty()) Fail(kRefusedNameText.arg(refusedName_));
                return std::nullopt;
            }
            // The extension is added before the existence test, because the test has to look for
            // the file that would really be written.
            reportPath_ = WithDefaultExtension(reportPath_, choice.extension);
            // A workbook asked for and still waiting for the queue holds its name as a file would.
            if (tv::FileExists(reportPath_) || pendingWorkbooks_.contains(reportPath_))
                existing = AskExistingReport(Handle(), reportPath_);
        } else {
            tv::FileQuestion question;
            question.fileName = QStringLiteral("Отчет");
            question.filter = choice.filter;
            const auto chosen = tv::Questions::Current().SaveFile(Handle(), question);
            // A cancelled dialog empties the path, which ends the report below without a message
            // and leaves ShownPath with nothing to show.
            reportPath_ = chosen ? WithDefaultExtension(tv::NativePath(*chosen), choice.extension) : QString();
        }
        writtenPath_.clear();
        // By now writtenPath_ is empty, so after Keep ShownPath falls back to reportPath_, the
        // report that was left in place. A missing template ends here as well, after the user has
        // been asked for a name.
        if (templatePath.isEmpty() || reportPath_.isEmpty() || existing == ExistingReport::Keep) return std::nullopt;
        // The unique name goes to the writer only. reportPath_ keeps the name first asked for, so
        // the next impulse starts from that one again and does not build a further name on top of
        // the unique one.
        return existing == ExistingReport::KeepAndWriteNew ? MakeUniqueReportName(reportPath_, pendingWorkbooks_)
                                                           : reportPath_;
    }

    // Records the failure and then shows it. The queued workbook job splits these two steps: it
    // posts the record itself and leaves the message to its result handler.
    void Fail(const QString& text) {
        ReportFailure(text);
        Tell(text);
    }

    void Tell(const QString& text) {
        tv::Questions::Current().Message(Handle(), text, kFailureCaption, tv::Buttons::Ok, tv::Icon::Warning);
    }

    // Records a report written, shows it when asked.
    void Written(const QString& file, bool show) {
        writtenPath_ = file;
        if (show) OpenWithShell(file);
    }

    // The report is completed in memory first. An unreadable template or a text grown too large
    // returns before WriteText, so an existing file of that name is left as it was.
    bool WriteTextReport(const QString& templatePath) {
        const auto file = ChooseReportFile(templatePath);
        if (!file) return false;
        std::optional<QString> text = tv::ReadTextFileUtf8(templatePath);
        if (!text) {
            Fail(TemplateUnreadableText(templatePath));
            return false;
        }
        if (!FillTemplate(*text, store_.Entries())) {
            Fail(FilledTooLargeText(templatePath));
            return false;
        }
        // This has to follow the fill: before it, every placeholder would still count as left over
        // and the values would find nowhere to go.
        if (replace_ != 0) ReplaceLeftovers(*text);
        if (!WriteText(*file, *text)) return false;
        Written(*file, show_ != 0);
        return true;
    }

    bool WriteText(const QString& file, const QString& text) {
        QString error;
        // Without its folder the file cannot be written, so the error set here also skips the
        // write, and both failures share the message below.
        if (!tv::EnsureFileFolder(file)) error = QStringLiteral("нет папки");
        if (error.isEmpty() && tv::WriteTextFile(file, text, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, &error))
            return true;
        Fail(tv::FileNotWrittenText(file, error));
        return false;
    }

    void PasteIntoTextReport(const QString& name, bool everyOccurrence) {
        const QString file = ShownPath();
        if (file.isEmpty()) return;
        const QString clipboard = ClipboardText();
        // The paste works on the report as it stands on disk, so earlier pastes and changes made
        // by hand are kept. The whole file is then written again.
        std::optional<QString> text = tv::ReadTextFileUtf8(file);
        if (!text) {
            Fail(QStringLiteral("Отчет не читается: %1").arg(file));
            return;
        }
        // A paste is held to the limit of a report's fill, as a clipboard holding the placeholder twice would
        // double it each time.
        bool fits = true;
        if (everyOccurrence)
            fits = FillAll(*text, Placeholder(name), clipboard) >= 0;
        else
            FillFirst(*text, Placeholder(name), clipboard);
        // FillAll reports an overrun by a negative result; FillFirst reports none, so the size is
        // measured here for both. The check comes before the write, and a refused paste leaves the
        // file untouched.
        if (!fits || Utf8Size(*text) > kFilledTextLimit) {
            Fail(FilledTooLargeText(file));
            return;
        }
        (void)WriteText(file, *text);
    }

    // Word documents are made by filling Word's own rich text copy of the template, for which this system has no
    // reader; so whether or not a class answers to Word's name, the report tells what it always told where Word was
    // missing, and makes nothing.
    bool WriteWordReport(const QString&) {
        tv::Questions::Current().Message(Handle(), kNoFormatText, QString(), tv::Buttons::Ok, tv::Icon::None);
        return false;
    }

    // Collects what an office writer needs into one value, so that the writers take nothing from
    // the component itself. The queued .xlsx job depends on this, as properties and values may
    // change before it runs.
    OfficeReportJob JobFor(const QString& templatePath, const QString& file) const {
        return {templatePath, file, imageFile_, replace_ != 0, store_.Entries()};
    }

    bool WriteDocxReport(const QString& templatePath) {
        const auto file = ChooseReportFile(templatePath);
        if (!file) return false;
        // The qualifier is needed: inside the class the bare name finds this method, which hides
        // the free function that does the work.
        const QString error = report::WriteDocxReport(JobFor(templatePath, *file));
        if (!error.isEmpty()) {
            Fail(error);
            return false;
        }
        Written(*file, false);
        return true;
    }

    // The workbook is filled and written on the work queue with its own copy of the values; a report asked for
    // while another is being written waits for it.
    bool WriteXlsxReport(const QString& templatePath) {
        const auto file = ChooseReportFile(templatePath);
        if (!file) return false;
        // Checked before queueing, so that a missing template returns false and the values are
        // kept. A failure inside the job comes too late for that, since the values may have been
        // cleared by then.
        if (!tv::FileExists(templatePath)) {
            Fail(TemplateUnreadableText(templatePath));
            return false;
        }
        const QString& output = *file;
        // The name is taken from now until the result arrives, so that ChooseReportFile sees it
        // although no file exists yet. Replacing a workbook that is still waiting adds the name a
        // second time, and removeOne then frees it only after both jobs have reported.
        pendingWorkbooks_.append(output);
        // The job records its own failure, so that one that ends while the report closes (whose result reaches no
        // window) is still in the log; the result tells the user.
        workbooks_.Post(
            Handle(),
            [this, job = JobFor(templatePath, output)](std::stop_token) {
                QString error;
                // MakeReport has usually returned before the job runs, so its handler cannot catch
                // this; the job needs one of its own.
                try {
                    error = report::WriteXlsxReport(job);
                } catch (const std::bad_alloc&) {
                    error = OutOfMemoryText(job.templatePath);
                }
                if (!error.isEmpty()) PostFailure(error);
                return error;
            },
            [this, output](const QString& error) {
                // The name is released on failure too; otherwise it would count as taken for as
                // long as the component lives. "output" was captured as a copy, so it outlives the
                // local it came from.
                pendingWorkbooks_.removeOne(output);
                if (!error.isEmpty()) {
                    Tell(error);
                    return;
                }
                // Set only on success, so ShowReport goes on opening the previous workbook while a
                // new one is being written or after it has failed.
                lastXlsxPath_ = output;
            });
        return true;
    }

    // A BIFF8 template is filled cell by cell here; any other goes through the workbook object model, which is
    // asked for only then, so that a workbook report never depends on it.
    bool WriteXlsReport(const QString& templatePath) {
        const auto file = ChooseReportFile(templatePath);
        if (!file) return false;
        if (!tv::FileExists(templatePath)) {
            Fail(TemplateUnreadableText(templatePath));
            return false;
        }
        const OfficeReportJob job = JobFor(templatePath, *file);
        QString error;
        switch (report::WriteXlsReport(job, &error)) {
            case XlsOutcome::Written:
                break;
            case XlsOutcome::Failed:
                Fail(error);
                return false;
            case XlsOutcome::NoWorkbook: {
                tv::CDExcelApplication excel;
                // Registration is tested first, so Create is not tried where no such application
                // is registered. Both cases end in the same message, and false keeps the collected
                // values.
                if (!tv::CDExcelApplication::IsRegistered() || !excel.Create(this, this, kExcelControlId)) {
                    tv::Questions::Current().Message(Handle(), kNoFormatText, QString(), tv::Buttons::Ok,
                                                     tv::Icon::None);
                    return false;
                }
                error = WriteThroughApplication(excel.Application(), job);
                // The application is released before the error is looked at, so it goes on both
                // ways out.
                excel.Destroy();
                if (!error.isEmpty()) {
                    Fail(error);
                    return false;
                }
                break;
            }
        }
        lastOfficePath_ = *file;
        Written(*file, show_ != 0);
        return true;
    }

    // The highest version tested in DoPropExchange, and the one it passes to the base exchange.
    static constexpr std::uint32_t kVersion = 0x30000;
    static constexpr int kExcelControlId = 1001;

    QString template_;
    std::int32_t show_ = 0;
    std::int32_t replace_ = 0;
    std::int32_t reset_ = 0;
    std::int32_t precision_ = 0;
    std::int32_t autoName_ = 0;
    QString folder_;
    std::int32_t type_ = kText;
    QString bufferVar_;
    QString delimiter_;
    QString imageFile_;
    QString replaceZero_;

    NamedValueStore store_;
    // The name asked for, from pin 2 or from the file dialog. It can be set before any file
    // exists, and empty means that there is no usable name.
    QString reportPath_;
    QString refusedName_;  // the last name from pin 2 that was refused
    // The file really written, which may carry a unique name unlike reportPath_. It is empty from
    // the choice of a new name until a write succeeds.
    QString writtenPath_;
    QStringList pendingWorkbooks_;  // workbooks queued and not yet written, whose names are taken
    // Set by the .xls writer alone and never cleared, so it outlasts changes of the report name.
    QString lastOfficePath_;
    QString lastXlsxPath_;
    bool busy_ = false;
    std::unique_ptr<ReportScripts> scripts_;
    tv::WorkQueue workbooks_;  // last: its job is joined before what it reports to goes
};

}  // namespace jov::report

JOV_COMPONENT(jov::report::CJovReportCtrl,
              {.progId = "JOV.Report.1",
               .name = "Отчет",
               .group = jov::Group::Report,
               .icon = "▤",
               .help = "Заполняет шаблон собранными значениями и сохраняет отчет: текст, HTML, документ или книгу"})
