// Excel document: starts the workbook application, opens (or makes) one workbook in it and lends the workbook along
// its interface output to sheet components, which lend a worksheet on to cell components. It shows or hides the
// application, saves the workbook it holds, and tells the chain again whenever a sheet changes, and that there is no
// workbook once the workbook closes.
#include "base/component.h"
#include "components/services/common/excel_chain.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/secret/secret.h"
#include "platform/window/post.h"
#include "suite/clients/excel.h"

namespace {

namespace id = tv::excel::id;
using jov::services::kWorkBookTag;
using jov::services::SendInterface;

const QString kCaption = QStringLiteral("Документ Excel");
constexpr std::uint32_t kVersion = 0x10000;
constexpr int kApplicationControlId = 1110;

// What the application's events ask of the document.
enum class ExcelEvent { WorkbookClosing = 1, SheetChanged = 2 };

// The file format of a save: the older binary one for a name that asks for it, the open XML one otherwise.
std::int32_t SaveFormat(const QString& path) {
    return path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? tv::excel::kXlsFormat : tv::excel::kXlsxFormat;
}

}  // namespace

class CJOVExcelDocumentCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVExcelDocumentCtrl>& m) {
        using C = CJOVExcelDocumentCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ExcelDocName", "Имя файла документа", &C::GetExcelDocName, &C::SetExcelDocName)
            .Alias("ExcelDocFileName");
        m.Property(2, "ExcelDocVisible", "Показать окно Excel", &C::GetExcelDocVisible, &C::SetExcelDocVisible);
        m.Property(3, "Password_read", "Пароль на открытие", &C::GetPasswordRead, &C::SetPasswordRead).Masked();
        m.Property(4, "Password_write", "Пароль на изменение", &C::GetPasswordWrite, &C::SetPasswordWrite).Masked();
    }

    ~CJOVExcelDocumentCtrl() override { application_.Destroy(); }

    QString GetExcelDocName() const { return docName_; }
    void SetExcelDocName(QString name) {
        docName_ = std::move(name);
        SetModifiedFlag();
    }
    std::int32_t GetExcelDocVisible() const { return visible_ ? 1 : 0; }
    void SetExcelDocVisible(std::int32_t visible) {
        visible_ = visible != 0;
        if (opened_ && application_.HasWindow()) ShowApplication();
        SetModifiedFlag();
    }
    // The protected forms only; a clear text given (an older project's) is protected as it is kept.
    QString GetPasswordRead() const { return passwordRead_; }
    void SetPasswordRead(QString v) {
        passwordRead_ = Kept(v);
        SetModifiedFlag();
    }
    QString GetPasswordWrite() const { return passwordWrite_; }
    void SetPasswordWrite(QString v) {
        passwordWrite_ = Kept(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kConnect = 1, kName, kVisible, kSave, kWorkbook };

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        AddPin(jov::Input(kConnect, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Подключиться\\Отключиться от документа")
                   .At(0.2f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kName, jov::PinType::IN_STRING, "Название", "Название документа, к которому подключаемся")
                   .At(0.4f)
                   .Kind(jov::kind::kText)
                   .Flags(false, false));
        AddPin(jov::Input(kVisible, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Спрятать\\Показать документ")
                   .At(0.6f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kSave, jov::PinType::IN_BOOL, "Сохранить", "Сохранить документ")
                   .At(0.8f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Output(kWorkbook, jov::PinType::OUT_EXCEL_INTERFACE, "Книга", "Указатель на документ Excel")
                   .Kind(jov::kind::kDispatch));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (tv::CDExcelApplication::IsRegistered() && RunFlag() && in.kind == jov::kind::kInteger) {
            switch (in.pin) {
                case kConnect:
                    if (in.AsInt() == 1)
                        Connect();
                    else
                        Disconnect();
                    break;
                case kVisible:
                    visible_ = in.AsInt() != 0;
                    if (application_.HasWindow()) ShowApplication();
                    break;
                case kSave:
                    if (in.AsInt() == 1) Save();
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (tv::CDExcelApplication::IsRegistered() && in.pin == kName && in.value != nullptr &&
            in.value->kind == jov::kind::kText)
            if (const QString* text = in.value->Text()) SetExcelDocName(*text);
        CJovBasicOle::RefreshDataU(in);
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        const std::int32_t result = CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        if (ownPin == kWorkbook) SendState();
        return result;
    }

    void OnClose() override {
        if (opened_) QuitExcel();
        SendInterface(*this, kWorkbook, kWorkBookTag, {});
        CJovBasicOle::OnClose();
    }

    // The application's events reach the document as their site.
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (&child != application_.GetControl()) return CJovBasicOle::OnChildEvent(child, event, args);
        switch (event) {
            case tv::excel::event::kSheetCalculate:
            case tv::excel::event::kSheetChange:
                OnExcelEvent(ExcelEvent::SheetChanged);
                break;
            case tv::excel::event::kWorkbookBeforeClose:
                if (args.size() == 2) OnExcelEvent(ExcelEvent::WorkbookClosing);
                break;
            default:
                break;
        }
    }

    // --- the workbook ---

    void Connect() {
        if (opened_) QuitExcel();
        if (!opened_) {
            opened_ = true;
            if (!OpenWorkbook()) {
                Fail();
                ReleaseApplication();  // an application without the document's workbook serves nobody
            }
        }
        SendState();
    }

    // A new application, and in it the document's file or, when there is none yet, a new workbook.
    bool OpenWorkbook() {
        tv::ControlSite* site = this;
        ++generation_;
        if (!application_.Create(this, site, kApplicationControlId)) return false;
        if (!ShowApplication()) return false;
        const tv::ExcelObject application = application_.Application();
        const QString path = DocumentPath();
        const tv::ExcelObject books = application.Object(id::kWorkbooks);
        if (!path.isEmpty() && tv::FileExists(path)) {
            if (!tv::Succeeded(application.Put(id::kDisplayAlerts, tv::VBool(false)))) return false;
            workbook_ = books.Object(id::kOpen, {path, {}, {}, {}, Revealed(passwordRead_), Revealed(passwordWrite_)});
        } else {
            workbook_ = books.Object(id::kAdd);
        }
        return !workbook_.IsNull();
    }

    void Disconnect() {
        if (opened_) QuitExcel();
        SendState();
    }

    void Save() {
        const QString path = DocumentPath();
        if (path.isEmpty() || !opened_ || !application_.HasWindow()) return;
        const tv::ExcelObject application = application_.Application();
        // The workbook that this document holds is saved, whichever one the application has in front.
        const bool saved =
            tv::Succeeded(application.Put(id::kDisplayAlerts, tv::VBool(false))) &&
            tv::Succeeded(workbook_.Call(
                id::kSaveAs, {path, SaveFormat(path), Revealed(passwordRead_), Revealed(passwordWrite_),
                              tv::VBool(false), tv::VBool(false), std::int32_t(1), std::int32_t(2), tv::VBool(false)}));
        if (saved) return;
        // The workbook application here writes no protected file, so a password set makes every save fail.
        if (!passwordRead_.isEmpty() || !passwordWrite_.isEmpty())
            ReportFailure(QStringLiteral("книга не сохранена в \"%1\": файл с паролем записать нельзя").arg(path));
        else
            ReportFailure(QStringLiteral("книга не сохранена в \"%1\"").arg(path));
        Fail();
    }

    // Ends the application; its workbook goes with it, unsaved changes and all. Letting the client go ends an
    // application that did not quit as asked, so nothing is left to wait for.
    void QuitExcel() {
        const tv::ExcelObject application = application_.Application();
        tv::Variant window;
        const bool quit = tv::Succeeded(application.Get(id::kHwnd, window)) &&
                          tv::Succeeded(application.Put(id::kDisplayAlerts, tv::VBool(false))) &&
                          tv::Succeeded(application.Call(id::kQuit));
        if (!quit) SendInterface(*this, kWorkbook, kWorkBookTag, {});
        ReleaseApplication();
        opened_ = false;
    }

    void OnExcelEvent(ExcelEvent event) {
        if (event == ExcelEvent::WorkbookClosing) {
            SendInterface(*this, kWorkbook, kWorkBookTag, {});
            opened_ = false;
            workbook_ = {};
            // The application is let go once the call that fired the event is over, never from under it; by then a
            // new connect may have made another one, which stays.
            tv::PostTask(Handle(), [this, generation = generation_] {
                if (generation == generation_) application_.Destroy();
            });
        } else {
            SendInterface(*this, kWorkbook, kWorkBookTag, workbook_);
        }
    }

    // --- helpers ---

    // A failed step detaches the document and tells the chain.
    void Fail() {
        opened_ = false;
        SendInterface(*this, kWorkbook, kWorkBookTag, {});
    }

    void SendState() { SendInterface(*this, kWorkbook, kWorkBookTag, opened_ ? workbook_ : tv::ExcelObject()); }

    bool ShowApplication() {
        const bool shown = tv::Succeeded(application_.Application().Put(id::kVisible, tv::VBool(visible_)));
        if (!shown) Fail();
        return shown;
    }

    void ReleaseApplication() {
        workbook_ = {};
        application_.Destroy();
    }

    // The document's file: the name resolved against the current folder. The folder of a name from the root (a
    // drive form or "/...") is made when the file is not there yet, so that a later save can write it; one leading
    // backslash means the current folder, and a network name is not ours to make.
    QString DocumentPath() const {
        QString path = tv::MakeFullPath(docName_);
        const bool fromRoot = tv::IsAbsolutePath(docName_) && !docName_.startsWith(u'\\');
        if (fromRoot && !tv::FileExists(path)) (void)tv::EnsureFileFolder(path);
        return path;
    }

    // A password as the application takes it; one that no longer opens (another user's key) is none.
    static QString Revealed(const QString& kept) { return tv::secret::Reveal(kept).value_or(QString()); }
    // The protected form of a password given; empty, and reported, when the user's key is not to be had.
    QString Kept(const QString& given) {
        const auto kept = tv::secret::Keep(given);
        if (!kept) ReportFailure(QStringLiteral("пароль не сохранён: ключ пользователя недоступен"));
        return kept.value_or(QString());
    }

    QString docName_, passwordRead_, passwordWrite_;
    bool visible_ = false;
    bool opened_ = false;
    tv::ExcelObject workbook_;
    tv::CDExcelApplication application_;
    int generation_ = 0;  // of the application, counted at each connect
};

JOV_COMPONENT(CJOVExcelDocumentCtrl,
              {.progId = "JOV.ExcelDocumentCtrl.1",
               .name = "Документ Excel",
               .group = jov::Group::Service,
               .icon = "X",
               .help = "Открывает книгу Excel, показывает и сохраняет её и передаёт книгу страницам Excel. Книгу с "
                       "паролем на открытие или на изменение сохранить нельзя: файлы с паролем здесь не записываются, "
                       "и неудачное сохранение отмечается в журнале событий",
               .classId = "{A1198FD5-A183-4EDD-B070-188C4CC47001}"})
