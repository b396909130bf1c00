// The program editor's window: the code editor, the column of procedures, the error table, files, the member list
// and the word hint.
#include "components/scripts/JovScript/program_dialog.h"

#include "components/scripts/JovScript/code_editor.h"
#include "components/scripts/JovScript/procedure_list.h"
#include "components/scripts/JovScript/vbs_file.h"
#include "components/scripts/common/var_type_name.h"
#include "platform/files/safe_write.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jov::scripts {
namespace {

// Milliseconds without a further typed word before the member list or the hint is considered.
constexpr tv::Clock::Ms kWordDelay = 500;
// A hint stays longer the more there is to read: 100 characters give 13500 ms.
constexpr int kMsPerHintCharacter = 135;
const QString kFilter = QStringLiteral("VBScript Morvik file (*.vbs);;All files(*.*)");

// `title` and `text` are shown as one string; `lines` sets the height of the tile and has to fit
// the wrapped text, as nothing measures it.
struct HintEntry {
    QString name, title, text;
    int lines;
};

// The word hints: the one word that has a hint of its own.
const HintEntry kUnitHint{QStringLiteral("Unit"), QStringLiteral("ActiveX компоненты: \n\n"),
                          QStringLiteral("ActiveX компонент Unit, производит обмен информацией между стандартными "
                                         "программами Morvik и скриптом"),
                          3};

// A member of a neighbour as the member list shows it.
struct MemberInfo {
    // Also the key by which a row of the list finds its description, since rows and infos are not
    // matched by position.
    QString name;
    // The signature on the first line and the member's own documentation after it; shown as the
    // list's tool tip.
    QString description;
};

}  // namespace

// The pop-up hint: a text on a coloured tile that hides after its delay; a click restarts the delay and a drag
// moves it.
class HintWindow final : public QLabel {
public:
    // It has no parent widget, so whoever creates it must also destroy it; the editor window does
    // so through `hint_`.
    HintWindow() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("hint"));
        setWordWrap(true);
        setMargin(5);
    }
    // The timer's callback holds `this`, so it must not fire after the tile is gone.
    ~HintWindow() override { tv::Clock::Stop(timer_); }

    // Placed beside (x, y) in screen pixels: to the right and below where it fits, to the left at the right edge, and
    // raised by twice what it would cross the bottom edge by.
    void ShowHint(int lines, const QString& text, QColor colour, int delayMs, int x, int y, QRect screen) {
        // With the caret at (100, 100) and three lines, the tile is 390 by 66 pixels at (110,
        // 120). At x = 1700 on a screen 1920 wide, 1710 + 390 crosses the edge, so it goes to x =
        // 1320 and also one tile height up.
        x += 10;
        y += 20;
        const int w = 390, h = 22 * lines;
        QRect r(x, y, w, h);
        if (x + w > screen.right())
            r = QRect(x - w, y - h, w, h);
        else if (x < screen.left())
            r = QRect(x, y, w, h);
        // Example: a bottom edge at 1085 on a screen that ends at 1079 is 6 too low, so the tile
        // moves up by 12 and ends at 1073, as far inside as it was outside.
        if (r.bottom() > screen.bottom()) r.moveTop(r.top() - 2 * (r.bottom() - screen.bottom()));
        setText(text);
        setStyleSheet(QStringLiteral("background:%1;color:black;").arg(colour.name()));
        setGeometry(r);
        // Must be stored before Restart, which reads it, and is kept so that a click can start the
        // same delay again.
        delay_ = delayMs;
        show();
        Restart();
    }
    int Delay() const { return delay_; }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The grab point is kept in the tile's own coordinates; subtracting it from the global
        // mouse position keeps the same spot of the tile under the pointer during a drag.
        grab_ = e->position().toPoint();
        dragging_ = true;
        Restart();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) move(e->globalPosition().toPoint() - grab_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    void Restart() {
        // The old timer is stopped first, otherwise it would hide the tile before the new delay
        // has run out.
        tv::Clock::Stop(timer_);
        timer_ = tv::Clock::Start(delay_, false, [this] {
            // The timer fires once; 0 marks that none is pending, so a later Stop is not given the
            // number of a finished timer.
            timer_ = 0;
            hide();
        });
    }
    int delay_ = 1500;
    tv::Clock::TimerId timer_ = 0;
    QPoint grab_;
    bool dragging_ = false;
};

// The program lives in two places here: in the code editor and, split up, in `list_`. `shown_`
// tells which part the editor holds. An action that changes the view first calls TakeEditorText
// with the old `shown_`, then changes `shown_`, and only then sets the editor's text; in another
// order edits would be lost or land in the wrong procedure. Load is the exception, as it replaces
// everything.
class ProgramDialog::Window final : public QDialog, public CodeEditorOwner {
public:
    Window(ProgramDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner), host_(owner.host_) {
        setWindowTitle(QStringLiteral("Программа"));
        setWindowFlag(Qt::WindowMaximizeButtonHint);
        setSizeGripEnabled(true);
        auto* layout = new QVBoxLayout(this);

        auto* top = new QHBoxLayout;
        auto* test = Button(QStringLiteral("Тестировать"), top);
        test->setEnabled(false);
        test->setToolTip(
            QStringLiteral("Происходит пробный запуск написанной Вами программы\nс заходом только в одну "
                           "функцию - Initialization(...)"));
        auto* save = Button(QStringLiteral("Сохранить..."), top);
        save->setToolTip(QStringLiteral("Запись текущего текста программы в файл"));
        auto* load = Button(QStringLiteral("Загрузить..."), top);
        load->setToolTip(QStringLiteral("Воспроизведение ранее сохраненного текста из файла"));
        fileLabel_ = new QLabel(QStringLiteral("Текст приведенной ниже программы сгенерирован автоматически"), this);
        fileLabel_->setObjectName(QStringLiteral("file"));
        top->addWidget(fileLabel_, 1);
        layout->addLayout(top);

        auto* middle = new QHBoxLayout;
        editor_ = new CodeEditor(*this, this);
        middle->addWidget(editor_, 1);
        auto* column = new QVBoxLayout;
        auto* all = Button(QStringLiteral("Показать всё"), column);
        auto* newSub = Button(QStringLiteral("Новая процедура"), column);
        auto* newFunction = Button(QStringLiteral("Новая функция"), column);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("procedures"));
        scroll->setWidgetResizable(true);
        scroll->setFixedWidth(150);
        auto* holder = new QWidget(scroll);
        buttons_ = new QVBoxLayout(holder);
        buttons_->setSpacing(0);
        // The stretch keeps the rows at the top and stays the last item of the layout;
        // RebuildButtons relies on that.
        buttons_->addStretch(1);
        scroll->setWidget(holder);
        column->addWidget(scroll, 1);
        middle->addLayout(column);
        layout->addLayout(middle, 1);

        errors_ = new QTableWidget(0, 4, this);
        errors_->setObjectName(QStringLiteral("errors"));
        errors_->setHorizontalHeaderLabels({QString(), QStringLiteral("Номер ошибки"),
                                            QStringLiteral("Тип ошибки и возможная причина"),
                                            QStringLiteral("Номер строки")});
        errors_->setToolTip(
            QStringLiteral("В данном таблице отображаются возникшие в ходе выполнения программы ошибки."));
        errors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        errors_->setSelectionBehavior(QAbstractItemView::SelectRows);
        errors_->verticalHeader()->hide();
        errors_->horizontalHeader()->setStretchLastSection(true);
        errors_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        errors_->setMaximumHeight(90);
        layout->addWidget(errors_);

        auto* bottom = new QHBoxLayout;
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("status"));
        bottom->addWidget(status_, 1);
        auto* apply = Button(QStringLiteral("Применить"), bottom);
        auto* cancel = Button(QStringLiteral("Отменить"), bottom);
        layout->addLayout(bottom);

        connect(save, &QPushButton::clicked, this, [this] { Save(); });
        connect(load, &QPushButton::clicked, this, [this] { Load(); });
        connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
        connect(cancel, &QPushButton::clicked, this, [this] {
            // Marks the end as decided, so that a close event puts no question.
            closing_ = true;
            reject();
        });
        connect(all, &QPushButton::clicked, this, [this] { ShowAllProcedures(); });
        connect(newSub, &QPushButton::clicked, this, [this] { AddProcedure(false); });
        connect(newFunction, &QPushButton::clicked, this, [this] { AddProcedure(true); });
        // Whichever column is double-clicked, the line number is read from the first cell of the
        // row, where ShowError stored it.
        connect(errors_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
            if (QTableWidgetItem* item = errors_->item(row, 0)) GoToLine(item->data(Qt::UserRole).toInt());
        });

        FillWordLists();
        editor_->ReadCatalogue();
        // The window starts in the whole view (`shown_` is -1). The editor gets the original text
        // rather than the joined list, so merely opening the window changes no blank lines.
        list_ = SplitProcedures(owner_.text_);
        RebuildButtons();
        editor_->SetText(owner_.text_);
        setWindowTitle(owner_.title_.isEmpty() ? QStringLiteral("Программа") : owner_.title_);
        resize(900, 560);
        // An error that SetError noted before the window was built is shown at once.
        if (owner_.errorFlag_) ShowError();
    }

    ~Window() override {
        // The callback holds `this`, so a pending timer must not outlive the window.
        tv::Clock::Stop(wordTimer_);
        // The member list is a top-level window without a parent, so nothing else deletes it. It
        // goes here, while its event filter `keys_` still exists.
        delete members_;
    }

    // Its dialog goes while it runs: it closes without a question and without applying anything.
    void Abandon() {
        // The ProgramDialog is being destroyed when this runs, so from here on nothing may use
        // `owner_`. With `closing_` set, closeEvent stays clear of it.
        closing_ = true;
        tv::Clock::Stop(wordTimer_);
        wordTimer_ = 0;
        // Makes exec() return in Run, which then deletes the window.
        reject();
    }

    // The error table's columns share its width: a twenty-fifth, a sixth, two thirds and the rest.
    void SizeErrorColumns() {
        // With 600 usable pixels the columns get 24, 100 and 400, and the stretched last one takes
        // the remaining 76. The lower bound of 100 keeps the widths positive while the table is
        // still tiny.
        const int a = std::max(errors_->width() - 2 * errors_->frameWidth(), 100);
        errors_->setColumnWidth(0, a / 25);
        errors_->setColumnWidth(1, a / 6);
        errors_->setColumnWidth(2, 2 * a / 3);
    }

    void ShowError() {
        SizeErrorColumns();
        errors_->setRowCount(1);
        // The error text holds its cells separated by tabs. Missing cells stay empty and anything
        // after the fourth is dropped.
        const QStringList cells = QString(owner_.errorText_).split(u'\t');
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(c < cells.size() ? cells[c].trimmed() : QString());
            item->setData(Qt::UserRole, owner_.errorLine_);
            // The table takes ownership of the item and deletes the one that was in the cell, so a
            // repeated error simply replaces the row.
            errors_->setItem(0, c, item);
        }
        GoToLine(owner_.errorLine_);
    }

    void GoToLine(int line) {
        editor_->setCursorPosition(std::max(line - 1, 0), 0);
        editor_->setFocus();
    }

    // --- CodeEditorOwner ---

    void NoteTypedWord(int mode, const QString& word) override {
        word_ = word;
        if (word.isEmpty()) HideMemberList();
        // Remembered so that OnWordTimer can tell whether the caret has moved since the word was
        // typed.
        wordCaret_ = editor_->CaretPosition();
        wordMode_ = mode;
        RestartWordTimer();
    }
    void ForgetWord() override { word_.clear(); }
    int WordMode() const override { return wordMode_; }
    QString CurrentWord() const override { return word_; }
    void SetInsertion(int start, int end) override {
        // The range of the text that Choose replaces with the picked member.
        insertStart_ = start;
        insertEnd_ = end;
    }
    void SetInsertionEnd(int end) override { insertEnd_ = end; }
    void HideMemberList() override {
        if (members_ != nullptr) members_->hide();
    }
    bool FocusMemberList() override {
        // False tells the caller that there was no visible list to take the focus.
        if (members_ == nullptr || !members_->isVisible()) return false;
        members_->activateWindow();
        members_->setFocus();
        return true;
    }
    void RestartWordTimer() override {
        // Each call puts the moment off again, so OnWordTimer runs only after a pause in typing.
        tv::Clock::Stop(wordTimer_);
        wordTimer_ = tv::Clock::Start(kWordDelay, false, [this] {
            wordTimer_ = 0;
            OnWordTimer();
        });
    }
    void SetStatus(const QString& text) override { status_->setText(text); }
    const EditorHost* Host() const override { return &host_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!closing_) {
            // An error seen in this window should not come up again when the next one opens.
            owner_.errorFlag_ = false;
            const tv::Answer answer = tv::Questions::Current().Message(
                host_.OwnerWindow(), QStringLiteral("Сохранить изменения в тексте программы ?"),
                QStringLiteral("Внимание"), tv::Buttons::OkCancel, tv::Icon::None);
            // Ok applies the program and closes. Any other answer closes too, without applying;
            // there is no way back to the editor from this question.
            if (answer == tv::Answer::Ok) {
                Apply();
                event->accept();
                return;
            }
        }
        HideMemberList();
        if (hint_ != nullptr) hint_->hide();
        QDialog::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Enter makes a new line in the editor rather than closing the dialog; Esc asks as the close box does.
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
        QDialog::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        // The member list and the hint are windows of their own, placed in screen coordinates at
        // the caret. They would not follow the dialog, so a change of its size or place hides
        // them.
        HideMemberList();
        if (hint_ != nullptr) hint_->hide();
        SizeErrorColumns();
    }
    void moveEvent(QMoveEvent* event) override {
        HideMemberList();
        if (hint_ != nullptr) hint_->hide();
        QDialog::moveEvent(event);
    }
    bool focusNextPrevChild(bool next) override {
        // Tab writes a tab into the program.
        if (editor_->hasFocus()) {
            editor_->InsertAtCaret(QStringLiteral("\t"));
            // True tells Qt that the key is dealt with, so the focus stays in the editor.
            return true;
        }
        return QDialog::focusNextPrevChild(next);
    }

private:
    QPushButton* Button(const QString& text, QBoxLayout* row) {
        auto* b = new QPushButton(text, this);
        // In a QDialog push buttons are auto-default, and Enter would press one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    }

    void FillWordLists() {
        // The words go in with a space on either side; an added word should keep that form.
        WordLists& lists = editor_->Lists();
        lists.list4.Add(QStringLiteral(" pType helpString param size arrSize MessageID CallMessageName arrVector "));
        if (host_.HasUnit()) lists.list3.Add(QStringLiteral(" Unit "));
        lists.list3.Add(
            QStringLiteral(" IsArray Initialization onTick onClose NeighborCall NeighborCallArr "
                           "EventFromUnit GetHandle GetHandleNeighbor  Sleep_ RGB_ UBound "));
        lists.list3.Add(QStringLiteral(" This "));
        // The neighbours after "Unit" and "This" (only "This" when the component has no unit).
        for (const ScriptObject& n : host_.Neighbours())
            if (n.lowered != QLatin1String("Unit") && n.lowered != QLatin1String("This"))
                lists.list3.Add(QStringLiteral(" %1 ").arg(n.lowered));
    }

    // --- member list and hint ---

    void OnWordTimer() {
        const int caret = editor_->CaretPosition();
        const QString text = editor_->Text();
        // The check of `caret > 0` protects the index of the character before it. A dot there
        // opens the member list, whatever the word's mode.
        if (caret > 0 && text[caret - 1] == u'.' && !word_.isEmpty()) {
            // An empty range right after the dot: choosing a member inserts it there, unless
            // SetInsertionEnd has since moved the end.
            SetInsertion(caret, caret);
            ShowMemberList();
        } else if (caret == wordCaret_ && wordMode_ == 0) {
            if (word_.toLower() == kUnitHint.name.toLower()) ShowHint();
        }
    }

    QPoint CaretOnScreen() const {
        // Scintilla gives the caret's point relative to the text area, hence the mapping through
        // the viewport. The 0UL only fills a parameter that these messages do not use.
        const long pos = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
        const int x = static_cast<int>(editor_->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = static_cast<int>(editor_->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
        return editor_->viewport()->mapToGlobal(QPoint(x, y));
    }

    void ShowHint() {
        // Made at the first need and then reused.
        if (hint_ == nullptr) hint_ = std::make_unique<HintWindow>();
        const QPoint at = CaretOnScreen();
        const QRect screen = this->screen() != nullptr ? this->screen()->geometry() : QRect(0, 0, 1920, 1080);
        // The delay counts the characters of the text without its title. The 10 taken off y here
        // and the 20 added by the tile leave it 10 pixels below the top of the caret's line.
        hint_->ShowHint(kUnitHint.lines, kUnitHint.title + kUnitHint.text, QColor(0, 145, 0),
                        kMsPerHintCharacter * static_cast<int>(kUnitHint.text.size()), at.x(), at.y() - 10, screen);
        // Typing goes on in the editor while the hint is visible.
        editor_->setFocus();
    }

    void ShowMemberList() {
        infos_.clear();
        const ScriptObject* found = nullptr;
        // The word must equal the name exactly, case included. The pointer refers to the host's
        // own array and is not kept beyond this call.
        for (const ScriptObject& n : host_.Neighbours())
            if (n.lowered == word_) found = &n;
        const tv::IDispatch* d = found != nullptr ? found->dispatch.Get() : nullptr;
        // An unknown word and an object without a dispatch end alike: a list left from an earlier
        // word is hidden.
        if (d == nullptr) {
            HideMemberList();
            return;
        }
        if (members_ == nullptr) {
            members_ = new QTreeWidget(nullptr);
            members_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            members_->setObjectName(QStringLiteral("members"));
            members_->setHeaderHidden(true);
            members_->setToolTip(
                QStringLiteral("Справочная информация по вызову функций, доступных через интерфейс Dispatch"));
            members_->installEventFilter(&keys_);
            keys_.owner = this;
            connect(members_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
                // There is no current item after the list is cleared or its selection is reset.
                if (item == nullptr) return;
                for (const MemberInfo& info : infos_)
                    if (info.name == item->text(0)) members_->setToolTip(info.description);
            });
            connect(members_, &QTreeWidget::itemActivated, this, [this] { Choose(); });
        }
        members_->clear();
        // Indexed by `image` below: 0 for reading a property, 1 for writing it, 2 for a method, 3
        // for any other kind. The two must be changed together.
        static const char* kKindGlyph[] = {"◂", "▸", "●", "○"};
        for (const tv::FuncInfo& f : d->GetTypeInfo().Functions()) {
            QStringList params;
            for (tv::VarType p : f.params)
                params.append(VarTypeName(static_cast<std::uint32_t>(p)));
            // Reads as result type, name and the parameter types in brackets, then the
            // documentation on the next line.
            infos_.push_back({f.name, VarTypeName(static_cast<std::uint32_t>(f.result)) + u' ' + f.name + u'(' +
                                          params.join(QStringLiteral(", ")) + u')' + u'\n' + f.doc});
            // A function without a name gets no row, as there would be nothing to insert.
            if (f.name.isEmpty()) continue;
            const int image = f.kind == tv::InvokeKind::PropertyGet   ? 0
                              : f.kind == tv::InvokeKind::PropertyPut ? 1
                              : f.kind == tv::InvokeKind::Method      ? 2
                                                                      : 3;
            auto* item = new QTreeWidgetItem(members_, {f.name});
            item->setData(0, Qt::UserRole, image);
            item->setIcon(0, QIcon());
            item->setText(0, f.name);
            item->setToolTip(0, QString::fromUtf8(kKindGlyph[image]));
        }
        for (const tv::VarInfo& v : d->GetTypeInfo().Variables()) {
            infos_.push_back({v.name, VarTypeName(static_cast<std::uint32_t>(v.type)) + u' ' + v.name + u'\n' + v.doc});
            if (v.name.isEmpty()) continue;
            // A variable can be read and written, so it gets two rows with the same name, numbered
            // like a property's get and put. Both lead to the one description stored above.
            for (int image : {0, 1}) {
                auto* item = new QTreeWidgetItem(members_, {v.name});
                item->setData(0, Qt::UserRole, image);
            }
        }
        // No row is current at first, so Choose inserts nothing until one has been picked.
        members_->setCurrentItem(nullptr);
        const QPoint at = CaretOnScreen();
        members_->setGeometry(at.x(), at.y() + 15, 280, 160);
        members_->show();
        // The list only appears beside the text; the keyboard stays with the editor until
        // FocusMemberList moves it.
        editor_->setFocus();
        activateWindow();
    }

    void Choose() {
        QTreeWidgetItem* item = members_ != nullptr ? members_->currentItem() : nullptr;
        if (item == nullptr) return;
        members_->hide();
        // With the range 5 to 8 the three characters after the dot give way to the member's name;
        // with 5 to 5 it is a plain insertion. The maximum turns an end before the start into an
        // insertion too.
        editor_->ReplaceRange(insertStart_, std::max(insertStart_, insertEnd_), item->text(0));
        activateWindow();
        editor_->setFocus();
    }

    // The member list's keys: Enter or Space inserts the member, Esc hides the list.
    struct Keys final : QObject {
        Window* owner = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress) return false;
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                owner->Choose();
                // True keeps the key from the tree, which could otherwise answer Enter with
                // itemActivated and run Choose a second time.
                return true;
            }
            if (key == Qt::Key_Escape) {
                owner->HideMemberList();
                return true;
            }
            return false;
        }
    } keys_;

    // --- procedures ---

    // The editor's text goes back into the list: into the procedure shown, or, in the whole view, as a new split.
    void TakeEditorText() {
        const QString text = editor_->Text();
        // In the whole view any heading may have been added, renamed or removed, so the list is
        // built afresh and old indexes into it may no longer fit.
        if (shown_ < 0) {
            list_ = SplitProcedures(text);
            return;
        }
        if (shown_ >= static_cast<int>(list_.procedures.size())) return;
        Procedure& p = list_.procedures[static_cast<std::size_t>(shown_)];
        p.text = text;
        // While the heading is incomplete, for example without its "(", the button keeps the last
        // name.
        if (const QString caption = ProcedureCaption(text); !caption.isEmpty()) p.name = caption;
    }

    void RebuildButtons() {
        // Stops at one item, the stretch at the end.
        while (buttons_->count() > 1) {
            QLayoutItem* item = buttons_->takeAt(0);
            if (QWidget* w = item->widget()) delete w;
            delete item;
        }
        for (std::size_t i = 0; i < list_.procedures.size(); ++i) {
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            auto* name = new QPushButton(list_.procedures[i].name, row);
            name->setObjectName(QStringLiteral("procedure"));
            name->setFlat(true);
            name->setStyleSheet(QStringLiteral("text-align:left;"));
            name->setAutoDefault(false);
            auto* remove = new QPushButton(QStringLiteral("X"), row);
            remove->setObjectName(QStringLiteral("delete"));
            remove->setFlat(true);
            remove->setFixedWidth(18);
            remove->setAutoDefault(false);
            h->addWidget(name, 1);
            h->addWidget(remove);
            // Each row's buttons hold their position by value. The rows must therefore be rebuilt
            // whenever the list changes in length or order, or a click would reach another
            // procedure.
            const int index = static_cast<int>(i);
            connect(name, &QPushButton::clicked, this, [this, index] { SelectProcedure(index); });
            connect(remove, &QPushButton::clicked, this, [this, index] { DeleteProcedure(index); });
            // Inserted just before the stretch, so the rows follow the order of the program.
            buttons_->insertWidget(buttons_->count() - 1, row);
        }
    }

    void SelectProcedure(int index) {
        TakeEditorText();
        // Checked only after the editor's text is taken, since a new split can leave fewer
        // procedures than there were buttons.
        if (index >= static_cast<int>(list_.procedures.size())) return;
        shown_ = index;
        // The text just taken may have renamed a procedure, so its button is made again.
        RebuildButtons();
        editor_->SetText(list_.procedures[static_cast<std::size_t>(index)].text);
    }

    void ShowAllProcedures() {
        TakeEditorText();
        shown_ = -1;
        RebuildButtons();
        editor_->SetText(ShowAll(list_));
    }

    void AddProcedure(bool function) {
        TakeEditorText();
        // Subs and Functions are numbered separately, starting with Sub_1 and Function_1.
        const int n = function ? ++functions_ : ++subs_;
        const QString name =
            QStringLiteral("%1_%2").arg(function ? QStringLiteral("Function") : QStringLiteral("Sub")).arg(n);
        // The text ends with line feeds of its own, so neither join adds a separator after it.
        const QString text = function ? QStringLiteral("Function %1()\nEnd Function\n\n").arg(name)
                                      : QStringLiteral("Sub %1()\nEnd Sub\n\n").arg(name);
        list_.procedures.push_back({name, text});
        // The new procedure stands last in the list, and the whole program is shown with it.
        shown_ = -1;
        RebuildButtons();
        editor_->SetText(ShowAll(list_));
    }

    void DeleteProcedure(int index) {
        if (index >= static_cast<int>(list_.procedures.size())) return;
        const QString question =
            QStringLiteral("Удалить %1?").arg(list_.procedures[static_cast<std::size_t>(index)].name);
        if (tv::Questions::Current().Message(host_.OwnerWindow(), question, QString(), tv::Buttons::OkCancel,
                                             tv::Icon::Question) != tv::Answer::Ok)
            return;
        TakeEditorText();
        list_.procedures.erase(list_.procedures.begin() + index);
        if (shown_ == index) {
            // The procedure shown is gone: the whole program is shown, so that no text lands on another procedure.
            shown_ = -1;
        } else if (shown_ > index) {
            // Keeps `shown_` on the same procedure: with 3 shown and 1 deleted, it is now at 2.
            --shown_;
        }
        RebuildButtons();
        // When another single procedure stays on view, its text in the editor is still right and
        // is left alone.
        if (shown_ < 0) editor_->SetText(ShowAll(list_));
    }

    // --- Apply, files ---

    void Apply() {
        // The whole view hands over the editor's text exactly as it stands, with `ready` false.
        // From a single procedure the program is put together from the list, with `ready` true.
        if (shown_ < 0) {
            host_.ApplyProgram(editor_->Text(), false);
        } else {
            // Without this the latest edits of the procedure shown would be missing from the
            // joined program.
            TakeEditorText();
            host_.ApplyProgram(JoinProcedures(list_), true);
        }
        // Run returns this flag, so it must be set before accept() ends exec().
        owner_.applied_ = true;
        closing_ = true;
        accept();
    }

    void Save() {
        tv::FileQuestion q;
        q.title = QStringLiteral("Сохранение файла VBScript");
        q.filter = kFilter;
        auto path = tv::Questions::Current().SaveFile(host_.OwnerWindow(), q);
        if (!path) return;
        // "prog" becomes "prog.vbs".
        if (!path->contains(QLatin1String(".vbs"))) *path += QStringLiteral(".vbs");
        QString error;
        // The label takes the new path only after the write has succeeded; on failure it keeps the
        // old one and the user sees the writer's error text.
        if (!tv::WriteFileSafely(*path, EncodeVbs(editor_->Text()), &error)) {
            tv::Questions::Current().Message(host_.OwnerWindow(), error, QStringLiteral("Программа"), tv::Buttons::Ok,
                                             tv::Icon::Error);
            return;
        }
        fileLabel_->setText(*path);
    }

    void Load() {
        tv::FileQuestion q;
        q.title = QStringLiteral("Открытие файла VBScript");
        q.filter = kFilter;
        const auto path = tv::Questions::Current().OpenFile(host_.OwnerWindow(), q);
        if (!path) return;
        QFile file(*path);
        std::optional<QString> text;
        if (file.open(QIODevice::ReadOnly)) text = DecodeVbs(file.readAll());
        // A file that cannot be opened and one that cannot be decoded get the same message.
        // Nothing has been changed up to here, so the program being edited stays as it was.
        if (!text) {
            tv::Questions::Current().Message(host_.OwnerWindow(), QStringLiteral("Файл %1 не прочитан.").arg(*path),
                                             QStringLiteral("Программа"), tv::Buttons::Ok, tv::Icon::Error);
            return;
        }
        fileLabel_->setText(*path);
        // The editor's old text is dropped on purpose instead of being taken back into the list.
        // The component itself sees the loaded program only at Apply.
        list_ = SplitProcedures(*text);
        shown_ = -1;
        RebuildButtons();
        editor_->SetText(*text);
    }

    ProgramDialog& owner_;
    EditorHost& host_;
    CodeEditor* editor_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* errors_ = nullptr;
    QVBoxLayout* buttons_ = nullptr;
    // Made at the first use; without a parent, so the destructor deletes it.
    QTreeWidget* members_ = nullptr;
    std::unique_ptr<HintWindow> hint_;
    std::vector<MemberInfo> infos_;
    ProcedureList list_;
    // The index in `list_.procedures` of the procedure in the editor, or -1 for the whole program.
    int shown_ = -1;
    // How many procedures of each kind this window has added; a new window starts again from 0.
    int subs_ = 0, functions_ = 0;
    QString word_;
    int wordMode_ = 0;
    // The caret's place when the word was noted; -1 before the first word.
    int wordCaret_ = -1;
    int insertStart_ = 0, insertEnd_ = 0;
    // Set once the way the window ends is settled; closeEvent then asks nothing.
    bool closing_ = false;
    tv::Clock::TimerId wordTimer_ = 0;
};

ProgramDialog::ProgramDialog(EditorHost& host) : host_(host) {}

// May run inside Run, while exec() is still going. The flag goes first, so that Run finds it when
// Abandon has ended the loop.
ProgramDialog::~ProgramDialog() {
    *alive_ = false;
    if (window_ != nullptr) window_->Abandon();
}

void ProgramDialog::SetError(int line, const QString& text) {
    // Only stores the error. An open window shows it when ShowError is called, a later one when it
    // is built.
    errorLine_ = line;
    errorText_ = text;
    errorFlag_ = true;
}

bool ProgramDialog::Run() {
    // Widgets need a QApplication; a plain QCoreApplication will not do, hence the cast.
    if (QApplication::instance() == nullptr || qobject_cast<QApplication*>(QApplication::instance()) == nullptr)
        return false;
    applied_ = false;
    // A copy of its own, so the flag can still be read after this object has been destroyed during
    // exec().
    const std::shared_ptr<bool> alive = alive_;
    // On the heap, watched: the parent may take the window with it while it runs.
    QPointer<Window> window = new Window(*this, QApplication::activeWindow());
    window_ = window.data();
    window->exec();
    // The pointer is null when the parent has already deleted the window, and deleting null does
    // nothing.
    delete window.data();
    // If this object is gone, no member may be touched any more, so this check comes before
    // `window_` and `applied_`.
    if (!*alive) return false;
    window_ = nullptr;
    return applied_;
}

bool ProgramDialog::IsOpen() const {
    return window_ != nullptr;
}

void ProgramDialog::ShowError() {
    if (window_ != nullptr) window_->ShowError();
}

}  // namespace jov::scripts
