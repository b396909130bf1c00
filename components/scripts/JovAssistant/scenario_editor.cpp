// The scenario's settings sheet with its page of steps, and the picture box of its steps.
#include "components/scripts/JovAssistant/scenario_editor.h"

#include "components/scripts/common/scenario_members.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace jov::scripts {
namespace {

// Has to match both the Column values and the number of widths the caller hands over, because
// OnApply and FillGrid index the widths by column.
constexpr int kColumns = 6;
enum Column { kNumber = 0, kObject, kMember, kParams, kArgTypes, kComment };
// Widths are kept in twips, 1440 to the inch, which makes 15 to a pixel at 96 dpi: a column of 72
// pixels is stored as 1080.
constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultColumnWidth = 72;  // pixels
const QColor kWhite(255, 255, 255), kGrey(220, 220, 220), kRed(255, 70, 70), kYellow(255, 255, 100);

// Menu command ids.
constexpr int kDeleteObject = 1;
// An entry's id is a base plus its index in the list shown, and the handler subtracts the base to
// get back to the entry: 1002 is the third object. An answer of 0 means that nothing was chosen.
constexpr int kFirstMember = 200, kDeleteMember = 300, kFirstValue = 301, kFirstObject = 1000;

const QString kInvalidArgument = QStringLiteral("Недопустимый аргумент.");
const QString kScenarioFilter = QStringLiteral("Файл сценария (*.scn);;Все файлы (*)");

// The cell editor keeps its Enter: it ends the edit and leaves the sheet open, where a line edit would hand the key
// on to the sheet's default button and close the sheet.
class CellEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
    }
};

// Works on its own copy of the steps, so a cancelled sheet leaves the caller's steps alone. The
// grid shows the steps that are not marked deleted, and each step's gridRow ties it to its row.
// Every change to the list has to be followed by Refill, which numbers the rows anew. The input is
// held by reference and has to outlive the page.
class ScenarioPage final : public QWidget {
public:
    ScenarioPage(ScenarioEditorInput& input, QWidget* parent) : QWidget(parent), in_(input), steps_(input.steps) {
        auto* layout = new QVBoxLayout(this);
        grid_ = new QTableWidget(this);
        grid_->setObjectName(QStringLiteral("steps"));
        grid_->setColumnCount(kColumns);
        grid_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Объект"), QStringLiteral("Функция"),
                                          QStringLiteral("Параметры"), QStringLiteral("Типы аргументов"),
                                          QStringLiteral("Комментарий")});
        grid_->verticalHeader()->hide();
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the page opens its editor itself
        grid_->setSelectionMode(QAbstractItemView::NoSelection);
        grid_->setContextMenuPolicy(Qt::CustomContextMenu);
        // The widths that an editor opened for the first time derives from the grid's own: these keep all six
        // columns in view.
        grid_->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
        grid_->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(grid_, 1);
        auto* buttons = new QHBoxLayout;
        auto* add = new QPushButton(QStringLiteral("Добавить строку"), this);
        auto* save = new QPushButton(QStringLiteral("Сохранить в файл..."), this);
        auto* load = new QPushButton(QStringLiteral("Загрузить из файла..."), this);
        buttons->addWidget(add);
        buttons->addStretch(1);
        buttons->addWidget(save);
        buttons->addWidget(load);
        layout->addLayout(buttons);
        connect(add, &QPushButton::clicked, this, [this] { AddRow(); });
        connect(save, &QPushButton::clicked, this, [this] { SaveScenarioFile(); });
        connect(load, &QPushButton::clicked, this, [this] { LoadScenarioFile(); });
        // The click first ends up in selected_, then the parameters of all rows are read back from
        // the grid.
        connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int col) {
            Clicked(row, col);
            TakeParameters();
        });
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) { DoubleClicked(row, col); });
        connect(grid_, &QWidget::customContextMenuRequested, this, [this](QPoint at) { RightClicked(at); });
        // The catalogue has to be read before the groups, which are built from it and the
        // neighbours. Both are made once, when the sheet opens.
        catalogue_ = ReadCatalogue(in_.scadaFolder + QStringLiteral("_LibInfo.xml"));
        groups_ = BuildComponentGroups(in_.neighbours, catalogue_);
        FillGrid();
        CheckSteps();
    }

    // Includes the steps marked deleted and those without an object; the caller sorts them out.
    std::vector<ScenarioStep>& Steps() { return steps_; }

    void OnApply() {
        // A cell that is still being edited has to be written back first, or its text would be
        // missing from the cells read below.
        EndCellEdit();
        // Written straight into the caller's widths, so they stay changed even if the sheet is
        // cancelled afterwards.
        for (int c = 0; c < kColumns; ++c)
            (*in_.widths)[static_cast<std::size_t>(c)] = grid_->columnWidth(c) * kTwipsPerPixel;
        for (ScenarioStep& s : steps_) {
            if (s.deleted || s.gridRow <= 0) continue;
            s.params = Cell(s.gridRow, kParams);
            s.argTypes = Cell(s.gridRow, kArgTypes);
            s.comment = Cell(s.gridRow, kComment);
        }
    }

private:
    // Grid rows count from 1 below the header, as the steps' rows do.
    QTableWidgetItem* Item(int gridRow, int col) const { return grid_->item(gridRow - 1, col); }
    // A row outside the grid has no item: reading gives an empty text, while SetCell and Colour do
    // nothing.
    QString Cell(int gridRow, int col) const {
        const QTableWidgetItem* item = Item(gridRow, col);
        return item != nullptr ? item->text() : QString();
    }
    void SetCell(int gridRow, int col, const QString& text) {
        if (QTableWidgetItem* item = Item(gridRow, col)) item->setText(text);
    }
    void Colour(int gridRow, int col, const QColor& colour) {
        if (QTableWidgetItem* item = Item(gridRow, col)) item->setBackground(colour);
    }
    // Also the number of the last row that holds a step; the blank row comes right after it.
    int StepRows() const {
        return static_cast<int>(std::ranges::count_if(steps_, [](const ScenarioStep& s) { return !s.deleted; }));
    }

    void FillGrid() {
        // An open editor belongs to a row number, and the rows are about to be numbered and filled
        // anew.
        EndCellEdit();
        const int count = StepRows();
        // One blank row more than there are steps: choosing an object there appends a step.
        grid_->setRowCount(count + 1);
        // All zero means that no widths were ever set, so they are derived from the grid's own. A
        // column of 72 pixels counts 1080 twips, which gives the number column 360 (24 pixels) and
        // the object column 2160 (144 pixels).
        if (std::ranges::all_of(*in_.widths, [](std::int32_t w) { return w == 0; })) {
            const auto twips = [&](int c) { return grid_->columnWidth(c) * kTwipsPerPixel; };
            *in_.widths = {twips(0) / 3,
                           twips(1) * 2,
                           twips(2) * 2,
                           static_cast<std::int32_t>(twips(3) * 1.8),
                           static_cast<std::int32_t>(twips(4) * 1.7),
                           twips(5) * 2};
        }
        for (int c = 0; c < kColumns; ++c)
            grid_->setColumnWidth(c, (*in_.widths)[static_cast<std::size_t>(c)] / kTwipsPerPixel);
        int k = 0;
        for (ScenarioStep& s : steps_) {
            if (s.deleted) continue;
            // Rows are numbered without gaps, past the deleted steps. With the first of three
            // steps deleted, the second gets row 1 and the third row 2.
            s.gridRow = ++k;
            FillRow(k, {QString::number(k), s.caption, s.member, s.params, s.argTypes, s.comment},
                    k % 2 == 0 ? kGrey : kWhite);
        }
        // Keeps up the alternation of the rows above: after 3 steps the blank row is number 4 and
        // grey, after 4 it is number 5 and white.
        FillRow(count + 1, {QString::number(count + 1), {}, {}, {}, {}, {}},
                count > 0 && count % 2 == 1 ? kGrey : kWhite);
    }

    void FillRow(int gridRow, const std::array<QString, kColumns>& texts, const QColor& colour) {
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts[static_cast<std::size_t>(c)]);
            item->setBackground(colour);
            // Enabled only, neither selectable nor editable, so the grid does not change a cell by
            // itself.
            item->setFlags(Qt::ItemIsEnabled);
            // The grid takes ownership and deletes the item that was there, so no pointer to an
            // item may be kept across a refill.
            grid_->setItem(gridRow - 1, c, item);
        }
    }

    // Red where a step's object is gone or its member missing, yellow where its member takes other arguments.
    void CheckSteps() {
        // The plain row colours come back first, which removes the marks of steps that have since
        // been put right. The comment column carries no marks and is left out.
        for (int row = 1; row <= grid_->rowCount(); ++row)
            for (int c = 0; c <= kArgTypes; ++c)
                Colour(row, c, row % 2 == 0 ? kGrey : kWhite);
        int k = 0;
        for (const ScenarioStep& s : steps_) {
            if (s.deleted) continue;
            // Counts as FillGrid does, so k is the row in which the step is shown.
            ++k;
            if (s.window != 0 && tv::IsWindow(s.window) && s.dispatch) {
                // 0 says that the object has no such member, 2 that it has the member with other
                // argument types; any other result leaves the row unmarked.
                const int found = FindMember(Members(s), s.member, s.argTypes);
                if (found == 2) Colour(k, kArgTypes, kYellow);
                if (found == 0) Colour(k, kMember, kRed);
            } else if (!s.caption.isEmpty()) {
                // A row without an object yet, such as one just added, is not an error and stays
                // unmarked.
                Colour(k, kObject, kRed);
            }
        }
    }

    std::vector<MemberInfo> Members(const ScenarioStep& s) const {
        return BuildMemberList(s.dispatch, s.window == in_.self, in_.scenarioClassId);
    }

    bool OnStepRow(int gridRow) const { return gridRow >= 1 && gridRow <= StepRows(); }
    ScenarioStep* Selected() {
        return selected_ >= 0 && selected_ < static_cast<int>(steps_.size())
                   ? &steps_[static_cast<std::size_t>(selected_)]
                   : nullptr;
    }

    void Clicked(int row, int col) {
        // Qt counts rows from 0, the steps from 1.
        row_ = row + 1;
        col_ = col;
        // The blank last row matches no step, and selected_ then keeps the step chosen before.
        // Callers therefore have to test OnStepRow(row_) before they change Selected(), or they
        // would change a step the user did not click.
        for (std::size_t i = 0; i < steps_.size(); ++i)
            if (!steps_[i].deleted && steps_[i].gridRow == row_) {
                selected_ = static_cast<int>(i);
                break;
            }
    }

    // Text arguments get their quotes at every click; the other parameters are taken as typed.
    void TakeParameters() {
        // Ends the edit first, so that what was just typed is in the cell when the cells are read.
        EndCellEdit();
        for (ScenarioStep& s : steps_) {
            if (s.deleted || s.gridRow <= 0) continue;
            if (IsQuotedType(s.argTypes)) {
                // Goes into both the step and the cell, so the next click passes the already
                // quoted text through here again.
                s.params = QuotedParameter(Cell(s.gridRow, kParams));
                SetCell(s.gridRow, kParams, s.params);
            } else {
                s.params = Cell(s.gridRow, kParams);
            }
        }
    }

    void DoubleClicked(int row, int col) {
        Clicked(row, col);
        ScenarioStep* s = Selected();
        // As long as no member is chosen, nothing in the row can be typed, not even the comment.
        if (!OnStepRow(row_) || s == nullptr || s->member.isEmpty()) return;
        // A method's parameters, a property's free value (one without a list of choices) and the comment are typed.
        const bool typed =
            s->kind == u"method" || (s->kind == u"property" && !GetPropertyHelp(s->dispatch, s->member).contains(u':'));
        if ((col == kParams && typed) || col == kComment) BeginCellEdit(row_, col);
    }

    void RightClicked(QPoint at) {
        const QModelIndex index = grid_->indexAt(at);
        if (!index.isValid()) return;
        // Selects the row as a left click would, since the menus below work on row_ and
        // Selected().
        Clicked(index.row(), index.column());
        const QPoint screen = grid_->viewport()->mapToGlobal(at) + QPoint(0, 10);
        // The object menu alone opens on the blank last row as well, where the choice appends a
        // step; the other two need a step to work on.
        if (col_ == kObject) ObjectMenu(screen);
        if (col_ == kMember && OnStepRow(row_)) MemberMenu(screen);
        if (col_ == kParams && OnStepRow(row_)) ValueMenu(screen);
        TakeParameters();
    }

    void ObjectMenu(QPoint screen) {
        std::vector<tv::MenuItem> pages;
        for (const CataloguePage& p : groups_.pages)
            pages.push_back({.id = 0, .text = p.name, .submenu = {}});
        std::vector<QString> captions;
        for (const MenuComponent& c : groups_.components) {
            for (std::size_t p = 0; p < groups_.pages.size(); ++p)
                if (groups_.pages[p].number == c.page)
                    pages[p].submenu.push_back(
                        {.id = kFirstObject + static_cast<int>(captions.size()), .text = c.caption});
            // One caption for each component, even if no page takes it, so that the index in the
            // id and the place in this list stay the same.
            captions.push_back(c.caption);
        }
        std::vector<tv::MenuItem> items{{.id = 0, .text = QStringLiteral("Компоненты"), .submenu = pages},
                                        {},
                                        {.id = kDeleteObject, .text = QStringLiteral("Удалить")}};
        // Without a page that holds a neighbour, the entry shows disabled.
        if (pages.empty()) items[0] = {.id = 0, .text = QStringLiteral("Компоненты"), .enabled = false};
        const int chosen = tv::Questions::Current().PopupMenu(in_.self, items, screen.x(), screen.y());
        if (chosen == kDeleteObject) {
            if (OnStepRow(row_) && Selected() != nullptr) {
                // Only marked: the step stays in the list, so that the indexes of the others hold.
                // Row 0 keeps it from being matched by clicks and from reading cells.
                Selected()->deleted = true;
                Selected()->gridRow = 0;
            }
        } else if (chosen >= kFirstObject && chosen - kFirstObject < static_cast<int>(captions.size())) {
            ChooseObject(captions[static_cast<std::size_t>(chosen - kFirstObject)]);
        }
        if (chosen != 0) Refill();
    }

    // Gives the clicked step another object, or appends a step when the blank row was clicked.
    void ChooseObject(const QString& caption) {
        const int n = FindNeighbourByCaption(in_.neighbours, caption);
        if (n < 0) return;
        const Neighbour& neighbour = in_.neighbours[static_cast<std::size_t>(n)];
        // Starts from an empty step, which drops the old member, argument types and parameters,
        // since they belonged to the former object. Just the comment and the row are carried over.
        ScenarioStep step;
        step.window = neighbour.window;
        step.caption = neighbour.caption;
        step.scriptName = neighbour.scriptName;
        step.dispatch = neighbour.dispatch;
        step.objectChosen = true;
        if (OnStepRow(row_) && Selected() != nullptr) {
            step.comment = Selected()->comment;
            step.gridRow = Selected()->gridRow;
            *Selected() = std::move(step);
        } else {
            // Its row number is still missing here; the Refill after the menu gives it one.
            steps_.push_back(std::move(step));
        }
    }

    void MemberMenu(QPoint screen) {
        ScenarioStep* s = Selected();
        // The members are read from the object itself, so a step whose neighbour is gone gets no
        // menu.
        if (s == nullptr || !tv::IsWindow(s->window) || !s->dispatch) return;
        const std::vector<MemberInfo> members = Members(*s);
        if (members.empty()) return;
        std::vector<tv::MenuItem> items;
        for (std::size_t i = 0; i < members.size(); ++i)
            items.push_back({.id = kFirstMember + static_cast<int>(i), .text = members[i].name});
        items.push_back({});
        items.push_back({.id = kDeleteMember, .text = QStringLiteral("Удалить")});
        const int chosen = tv::Questions::Current().PopupMenu(in_.self, items, screen.x(), screen.y());
        if (chosen >= kFirstMember && chosen - kFirstMember < static_cast<int>(members.size())) {
            const MemberInfo& m = members[static_cast<std::size_t>(chosen - kFirstMember)];
            s->member = m.name;
            s->kind = m.kind;
            s->argTypes = m.argTypes;
            // The member's help text becomes the first content of the parameters, for the user to
            // overwrite or, for a property with choices, to replace through ValueMenu.
            s->params = m.help;
        } else if (chosen == kDeleteMember) {
            // Removes the member alone; the step keeps its object and its comment.
            s->member.clear();
            s->kind.clear();
            s->argTypes.clear();
            s->params.clear();
        }
        if (chosen != 0) Refill();
    }

    void ValueMenu(QPoint screen) {
        ScenarioStep* s = Selected();
        if (s == nullptr || s->member.isEmpty() || s->kind != u"property") return;
        const QString help = GetPropertyHelp(s->dispatch, s->member);
        // A colon in the help marks a list of choices. DoubleClicked applies the same test the
        // other way round, so a property is either typed or chosen from this menu.
        if (!help.contains(u':')) return;
        const QStringList values = ValuesOfHelp(help);
        std::vector<tv::MenuItem> items;
        for (qsizetype i = 0; i < values.size(); ++i)
            items.push_back({.id = kFirstValue + static_cast<int>(i), .text = values[i]});
        const int chosen = tv::Questions::Current().PopupMenu(in_.self, items, screen.x(), screen.y());
        // The chosen value goes into the step in quotes, whatever its type: On becomes "On".
        if (chosen >= kFirstValue && chosen - kFirstValue < values.size())
            s->params = u'"' + values[chosen - kFirstValue] + u'"';
        if (chosen != 0) Refill();
    }

    // The order counts: FillGrid creates new cells, which would wipe out marks set before it, and
    // gives the rows the numbers that CheckSteps relies on.
    void Refill() {
        FillGrid();
        CheckSteps();
    }

    // Inserts an empty step before the selected one. With selected_ at 2, the new step takes index
    // 2, the former third step moves to 3, and the selection is now on the new row. An empty
    // scenario gets its first step through the blank row instead.
    void AddRow() {
        if (steps_.empty() || selected_ < 0 || selected_ >= static_cast<int>(steps_.size())) return;
        ScenarioStep empty;
        empty.objectChosen = true;
        steps_.insert(steps_.begin() + selected_, empty);
        for (std::size_t i = static_cast<std::size_t>(selected_); i < steps_.size(); ++i)
            steps_[i].objectChosen = true;
        Refill();
    }

    // Writes the steps as they stand in the sheet, whether or not the user confirms them later
    // with OK.
    void SaveScenarioFile() {
        const auto path = tv::Questions::Current().SaveFile(in_.self, {.title = {},
                                                                       .folder = {},
                                                                       .fileName = QStringLiteral("Файл сценария.scn"),
                                                                       .filter = kScenarioFilter,
                                                                       .defaultSuffix = QStringLiteral("scn")});
        if (!path) return;
        // The sheet shows no message for a file that cannot be written; the event log keeps the failure.
        if (QString error; !tv::WriteTextFile(*path, FormatScenarioFile(steps_), tv::TextEncoding::Utf8WithBom,
                                              tv::LineEnds::CrLf, &error) &&
                           in_.failure)
            in_.failure(tv::FileNotWrittenText(*path, error));
    }

    void LoadScenarioFile() {
        const auto path = tv::Questions::Current().OpenFile(in_.self, {.title = {},
                                                                       .folder = {},
                                                                       .fileName = {},
                                                                       .filter = kScenarioFilter,
                                                                       .defaultSuffix = QStringLiteral("scn")});
        if (!path) return;
        // An unreadable file leaves the steps as they are.
        const std::optional<QString> text = tv::ReadTextFileUtf8(*path);
        if (!text) return;
        ScenarioFileSteps read = ParseScenarioFile(*text);
        for (ScenarioStep& s : read.steps) {
            // Set for every step, so that one whose object is not among the neighbours still has a
            // script name; where a neighbour is found, its own name replaces this one.
            s.scriptName = s.caption == in_.caption ? QStringLiteral("This") : in_.scriptName(s.caption);
            const int n = FindNeighbourByCaption(in_.neighbours, s.caption);
            if (n < 0) continue;
            const Neighbour& neighbour = in_.neighbours[static_cast<std::size_t>(n)];
            s.window = neighbour.window;
            s.scriptName = neighbour.scriptName;
            s.dispatch = neighbour.dispatch;
        }
        // The steps read from the file replace the whole list, even if the file turned out
        // malformed; the message then tells the user so.
        steps_ = std::move(read.steps);
        selected_ = 0;
        if (read.malformed)
            tv::Questions::Current().Message(in_.self, kInvalidArgument, QString(), tv::Buttons::Ok, tv::Icon::Error);
        Refill();
        grid_->scrollToBottom();
    }

    // In-place editing: an edit over the cell with its text selected; leaving it or Enter writes the text back.
    void BeginCellEdit(int gridRow, int col) {
        // There is one editor and one pair of editRow_ and editCol_, so an earlier edit has to be
        // written back before they are set again.
        EndCellEdit();
        QTableWidgetItem* item = Item(gridRow, col);
        if (item == nullptr) return;
        // A child of the viewport, because visualItemRect gives the cell's place in the viewport's
        // coordinates.
        editor_ = new CellEdit(item->text(), grid_->viewport());
        editor_->setObjectName(QStringLiteral("cell"));
        editor_->setGeometry(grid_->visualItemRect(item));
        editor_->selectAll();
        editor_->show();
        editor_->setFocus();
        editRow_ = gridRow;
        editCol_ = col;
        // Enter raises both this signal and the one below, and each leads to EndCellEdit; the
        // second finds editor_ null and returns.
        connect(editor_, &QLineEdit::editingFinished, this, [this] { EndCellEdit(); });
        // Enter does what a click on the grid does: the edit is committed and the parameters are taken.
        connect(editor_, &QLineEdit::returnPressed, this, [this] { TakeParameters(); });
    }

    void EndCellEdit() {
        if (editor_ == nullptr) return;
        // Cleared before anything else, since losing the focus can raise editingFinished once more
        // and lead back here.
        QLineEdit* editor = std::exchange(editor_, nullptr);
        const QString text = editor->text();
        // This often runs inside a signal of the editor itself, so it may not be deleted before
        // control is back in the event loop.
        editor->deleteLater();
        SetCell(editRow_, editCol_, text);
        // The committed text goes into the step at once, so that a refill keeps it.
        for (ScenarioStep& s : steps_) {
            if (s.deleted || s.gridRow != editRow_) continue;
            if (editCol_ == kParams) s.params = text;
            if (editCol_ == kComment) s.comment = text;
        }
    }

    ScenarioEditorInput& in_;
    std::vector<ScenarioStep> steps_;
    QTableWidget* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
    int editRow_ = 0, editCol_ = 0;
    Catalogue catalogue_;
    ComponentGroups groups_;
    int row_ = 0, col_ = 0;
    // An index into steps_, not a grid row. Deleted steps stay in the list, so the two drift
    // apart: once the first step is deleted, row 1 shows the step with index 1.
    int selected_ = 0;
};

// Holds the page and the buttons. The page keeps a reference to the input, so the input has to
// live longer than the sheet.
class ScenarioSheet final : public QDialog {
public:
    explicit ScenarioSheet(ScenarioEditorInput& input) : QDialog(QApplication::activeWindow()) {
        setWindowTitle(input.caption);
        setSizeGripEnabled(true);
        resize(900, 480);
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        page_ = new ScenarioPage(input, tabs);
        tabs->addTab(page_, QStringLiteral("Формировка сценария"));
        layout->addWidget(tabs, 1);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
        QPushButton* apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::ApplyRole);
        layout->addWidget(buttons);
        // The cells are taken over before the sheet closes, because the caller collects the steps
        // right after it.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            page_->OnApply();
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Takes over the cells and widths and leaves the sheet open; the steps go back to the
        // caller with OK.
        connect(apply, &QPushButton::clicked, this, [this] { page_->OnApply(); });
    }
    ScenarioPage& Page() { return *page_; }

private:
    ScenarioPage* page_ = nullptr;
};

// The picture box: the picture in a black frame centred at the top, and OK.
class PictureBox final : public QDialog {
public:
    explicit PictureBox(const QString& path) : QDialog(QApplication::activeWindow()), picture_(path) {
        setWindowTitle(QStringLiteral("Сообщение"));
        resize(372, 190);
        auto* layout = new QVBoxLayout(this);
        // Pushes the button to the bottom and leaves the space above it for the picture, which is
        // painted, not laid out.
        layout->addStretch(1);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        // A picture that could not be loaded leaves the box with its OK button alone.
        if (picture_.isNull()) return;
        // Worked out at each painting from the current width, so the picture stays centred when
        // the box is resized.
        const auto frame = PictureFrame(width(), picture_.width(), picture_.height());
        if (!frame) return;
        const auto [left, top, right, bottom] = *frame;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
        // One pixel inside the frame on each side. A rectangle made from two corners includes
        // both: a frame from 10 to 110 leaves the picture 11 to 109, which is 99 pixels.
        painter.drawImage(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)), picture_);
    }

private:
    QImage picture_;
};

}  // namespace

// The input is taken by value and so lives as long as the sheet that refers to it. Any way of
// closing other than OK gives no value, which the caller has to tell apart from an empty list of
// steps.
std::optional<std::vector<ScenarioStep>> EditScenario(ScenarioEditorInput input) {
    ScenarioSheet sheet(input);
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    // Moved out while the sheet still exists, as the steps belong to its page.
    return std::move(sheet.Page().Steps());
}

// The dialog is built inside the callback, so it comes into being only when the callback runs. The
// answer is Ok however the box was closed.
void ShowPictureBox(tv::WindowHandle owner, const QString& path) {
    tv::Questions::Current().ShowBox(owner, QStringLiteral("Сообщение"), tv::Buttons::Ok, [&path] {
        PictureBox box(tv::NativePath(path));
        box.exec();
        return tv::Answer::Ok;
    });
}

}  // namespace jov::scripts
