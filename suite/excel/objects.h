// The objects below the application: the workbooks and their collection, worksheets, ranges and the formatting
// objects of a range and a page, each reached by dispatch id. A workbook and the collection of workbooks live in
// windows of their own, and the interfaces of what a workbook holds follow its window, so that an interface kept
// after its workbook closed (or its application quit) fails as a dead object, never as a dangling one.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/members.h"
#include "platform/window/window.h"
#include "suite/clients/excel_ids.h"
#include "suite/excel/workbook_file.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace tv::excel {

class Session;
class Workbook;
class Worksheet;

// One call of a member: its kind, its arguments in order and where the result goes.
struct MemberCall {
    InvokeKind kind;
    std::span<Variant> args;
    Variant* result;

    bool IsPut() const { return kind == InvokeKind::PropertyPut; }
    // The arguments before the value of a put.
    std::size_t IndexCount() const { return IsPut() && !args.empty() ? args.size() - 1 : args.size(); }
    // An argument left out: absent, empty or passed as missing.
    bool Given(std::size_t i) const;
    const Variant& Arg(std::size_t i) const;
    const Variant& PutValue() const { return args.back().Deref(); }
    HResult Answer(Variant value) const {
        if (result != nullptr) *result = std::move(value);
        return HResult::Ok;
    }
};

HResult Failed(std::uint32_t code = kFailed);

// The base of the objects: a window for liveness, and a member table of its class.
class Node : public Window, public IDispatch {
public:
    // An object with a window of its own, or one that lives as long as `keeper` (its workbook) and whose interfaces
    // follow the keeper's window: a workbook's sheets and ranges all die with it, and take no handles of their own.
    explicit Node(Session& session, Node* keeper = nullptr);
    ~Node() override;

    DispatchRef Ref() { return {this, keeper_->Handle()}; }
    // Retires the window; later calls through the interfaces that follow it fail.
    void Retire();

    const TypeInfo& GetTypeInfo() const override { return Table().GetTypeInfo(); }
    HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;
    std::optional<DispId> GetIdOfName(QStringView name) const override { return Table().IdOfName(name); }
    QString ProgId() const override { return QStringLiteral("Excel.") + TypeName(); }

protected:
    virtual const DispatchTable& Table() const = 0;
    virtual QString TypeName() const = 0;
    Session& session_;

private:
    Node* keeper_;
};

// Builds the table of a node class from its members, each a function of the class that takes the call.
template <class T>
struct MemberSpec {
    DispId id;
    const char* name;
    DispatchTable::Shape shape;
    HResult (T::*fn)(const MemberCall&);
};

template <class T>
DispatchTable BuildTable(std::initializer_list<MemberSpec<T>> specs) {
    DispatchTable table;
    for (const MemberSpec<T>& spec : specs) {
        DispatchTable::Entry entry;
        entry.id = spec.id;
        entry.name = QString::fromUtf8(spec.name);
        entry.shape = spec.shape;
        entry.type = VarType::Variant;
        entry.thunk = [fn = spec.fn](void* self, InvokeKind kind, std::span<Variant> args, Variant* result) {
            return (static_cast<T*>(self)->*fn)(MemberCall{kind, args, result});
        };
        table.Add(std::move(entry));
    }
    table.Seal();
    return table;
}

// A bag of formatting values: what is put is kept and read back. The stand-in draws and prints nothing with them,
// and they are not saved with the workbook.
class Format final : public Node {
public:
    Format(Session& session, Node& keeper, const char* typeName,
           std::initializer_list<std::pair<DispId, const char*>> members);
    HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;
    std::optional<DispId> GetIdOfName(QStringView name) const override;
    const TypeInfo& GetTypeInfo() const override { return typeInfo_; }

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return typeName_; }

private:
    QString typeName_;
    std::vector<std::pair<DispId, QString>> names_;
    std::map<DispId, Variant> values_;
    TypeInfo typeInfo_;
};

// A rectangle of one worksheet; as a row or column collection, its members count by rows or by columns.
class Range final : public Node {
public:
    enum class Mode { Cells, Rows, Columns };

    Range(Session& session, Worksheet& sheet, int top, int left, int bottom, int right, Mode mode);

    Worksheet& Sheet() const { return sheet_; }
    int Top() const { return top_; }
    int Left() const { return left_; }
    int Bottom() const { return bottom_; }
    int Right() const { return right_; }

    HResult Item(const MemberCall& call);
    HResult Value(const MemberCall& call);
    HResult RowMember(const MemberCall& call);
    HResult ColumnMember(const MemberCall& call);
    HResult Find(const MemberCall& call);
    HResult BordersMember(const MemberCall& call);
    HResult InteriorMember(const MemberCall& call);
    HResult RowsMember(const MemberCall& call);
    HResult ColumnsMember(const MemberCall& call);
    HResult AutoFit(const MemberCall& call);
    HResult FormulaR1C1(const MemberCall& call);
    // Makes the range's sheet the active one of its workbook, and the workbook the active one, with the range's
    // first cell as the active cell; Select does the same, as the stand-in keeps no selection beyond that cell.
    HResult Activate(const MemberCall& call);

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return QStringLiteral("Range"); }

private:
    // The cell at a 1-based position inside the range (beyond it is allowed, as far as the sheet goes).
    Range* CellAt(std::int64_t row, std::int64_t column) const;
    Range* Member(std::int64_t index) const;
    HResult Put(const Variant& value);

    Worksheet& sheet_;
    int top_, left_, bottom_, right_;
    Mode mode_;
    std::map<int, std::unique_ptr<Format>> borders_;
    std::unique_ptr<Format> interior_;
};

class Worksheet final : public Node {
public:
    Worksheet(Session& session, Workbook& book, int index);

    Workbook& Book() const { return book_; }
    WorkbookFile& Cells() const;
    int Index() const { return index_; }
    QString Name() const;
    // The one range object of a rectangle, made on first use; null outside the sheet.
    Range* RangeOf(int top, int left, int bottom, int right, Range::Mode mode = Range::Mode::Cells);
    // A cell changed through the object model: the application tells its site.
    void Changed(Range& range);

    HResult CellsMember(const MemberCall& call);
    HResult RangeMember(const MemberCall& call);
    HResult ColumnsMember(const MemberCall& call);
    HResult RowsMember(const MemberCall& call);
    HResult PageSetupMember(const MemberCall& call);
    HResult PrintOut(const MemberCall& call);
    // Destination, Link: the clipboard's text goes to the destination's first cell, by default the sheet's active
    // cell; tabs part its columns and line ends its rows.
    HResult Paste(const MemberCall& call);
    HResult Activate(const MemberCall& call);

    // The cell that is active while the sheet is, A1 until a cell of it is activated or selected.
    Range* ActiveCell() { return RangeOf(activeRow_, activeColumn_, activeRow_, activeColumn_); }
    void SetActiveCell(int row, int column);

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return QStringLiteral("Worksheet"); }

private:
    Workbook& book_;
    int index_;
    int activeRow_ = 1;
    int activeColumn_ = 1;
    std::map<std::tuple<int, int, int, int, Range::Mode>, std::unique_ptr<Range>> ranges_;
    std::unique_ptr<Format> pageSetup_;
};

// The worksheets of a workbook.
class Sheets final : public Node {
public:
    Sheets(Session& session, Workbook& book);
    HResult Count(const MemberCall& call);
    HResult Item(const MemberCall& call);

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return QStringLiteral("Sheets"); }

private:
    Workbook& book_;
};

class Workbook final : public Node {
public:
    // A workbook read from a file (with its full path), or a new one (without).
    Workbook(Session& session, QString name, QString path, std::unique_ptr<WorkbookFile> file);

    WorkbookFile& Cells() { return *file_; }
    const QString& Path() const { return path_; }
    const QString& Name() const { return name_; }
    Worksheet* SheetAt(int index);  // 1-based; null outside
    int SheetCount() const { return int(sheets_.size()); }
    // The sheet that is active in the workbook: the first until another is activated.
    Worksheet* ActiveSheet() { return SheetAt(activeSheet_); }
    void SetActiveSheet(int index) { activeSheet_ = index; }
    // The workbook's file, written in the format asked for; on failure the answer says why.
    HResult WriteTo(const QString& path, std::int32_t format);

    HResult WorksheetsMember(const MemberCall& call);
    HResult Save(const MemberCall& call);
    HResult SaveAs(const MemberCall& call);
    HResult Close(const MemberCall& call);

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return QStringLiteral("Workbook"); }

private:
    std::unique_ptr<WorkbookFile> file_;
    QString name_;
    QString path_;
    std::unique_ptr<Sheets> collection_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int activeSheet_ = 1;
};

class Workbooks final : public Node {
public:
    explicit Workbooks(Session& session) : Node(session) {}
    HResult Add(const MemberCall& call);
    HResult Open(const MemberCall& call);
    HResult Count(const MemberCall& call);
    HResult Item(const MemberCall& call);
    // Closes every workbook without saving; a site may keep one open by cancelling, as with a workbook's Close.
    HResult Close(const MemberCall& call);

protected:
    const DispatchTable& Table() const override;
    QString TypeName() const override { return QStringLiteral("Workbooks"); }
};

// One running application: its settings, its open workbooks, and the road of its events to the site. Every call
// into the model keeps it alive until the call returns, so a site that ends the application from inside an event
// (a closing workbook) cannot pull the objects away under the call that fired it.
class Session : public std::enable_shared_from_this<Session> {
public:
    // `fire` gets each event with its arguments; `post` defers a task to after the current call, answering false when
    // it cannot (no window).
    Session(std::function<void(DispId, std::span<Variant>)> fire, std::function<bool(std::function<void()>)> post);
    ~Session();

    std::shared_ptr<Session> Keep() { return shared_from_this(); }
    // The application's control is going: no event reaches its site any more.
    void Detach();

    bool HasQuit() const { return quit_; }
    void Quit();
    bool displayAlerts = true;

    Workbooks& Books() { return *books_; }
    const std::vector<std::unique_ptr<Workbook>>& Open() const { return open_; }
    Workbook* Active() const { return active_; }
    void SetActive(Workbook& book) { active_ = &book; }
    // Closes every open workbook that the site lets go, newest first, as by Close without saving; false when the
    // site kept one open.
    bool CloseAll();
    Workbook& Adopt(std::unique_ptr<Workbook> book);
    // Asks the site whether the workbook may close; true when it may.
    bool BeforeClose(Workbook& book);
    void Remove(Workbook& book);
    void SheetChanged(Worksheet& sheet, Range& range);
    // The name of the next new workbook.
    QString NewBookName() { return QStringLiteral("Книга%1").arg(++newBooks_); }

private:
    std::function<void(DispId, std::span<Variant>)> fire_;
    std::function<bool(std::function<void()>)> post_;
    std::unique_ptr<Workbooks> books_;
    std::vector<std::unique_ptr<Workbook>> open_;
    std::vector<std::unique_ptr<Workbook>> closed_;  // retired, deleted once no call of theirs can be on the stack
    Workbook* active_ = nullptr;
    int newBooks_ = 0;
    bool quit_ = false;
};

}  // namespace tv::excel
