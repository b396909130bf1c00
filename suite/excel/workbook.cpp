// The workbooks and their collection: adding, opening, saving in either format and closing.
#include "suite/excel/object_support.h"

#include "platform/files/paths.h"

#include <QFileInfo>

namespace tv::excel {

namespace {

// A path typed by a caller: separators of either kind, relative to the current folder.
QString FullPath(const QString& name) {
    const QString path = NativePath(name);
    return IsAbsolutePath(name) ? path : JoinPath(CurrentFolder(), path);
}

}  // namespace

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

}  // namespace tv::excel
