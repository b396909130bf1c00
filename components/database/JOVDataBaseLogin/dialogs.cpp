// The login, user management and group management dialogs of the access point.
#include "components/database/JOVDataBaseLogin/dialogs.h"

#include "components/database/JOVDataBaseLogin/access_data.h"
#include "components/database/JOVDataBaseLogin/list_edit.h"
#include "components/database/JOVDataBaseLogin/password.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <cmath>

namespace jov::access {

namespace {

// The row colours show changes not yet applied. A row keeps its colour until ShowGroups or
// ShowUsers fills the list again, since DeleteAllItems drops the per-row data that holds it.
const QColor kNewBackground(255, 255, 160);
const QColor kDeletedBackground(240, 190, 190);
const QColor kLoggedInBackground(197, 243, 210);
const QColor kLoggedInText(58, 12, 45);
const QColor kBlack(0, 0, 0);

const QString kNoConnection = QStringLiteral("Нет подключения к БД пользователей");

// The code says what happened and the index which user it concerns, as a position in CAccessData's
// users. It is 0 for kListsChanged, which concerns no single user.
void Post(tv::WindowHandle control, std::int32_t code, std::int32_t index) {
    tv::PostMessage(control, kAccessEvent, tv::WParam(code), tv::LParam(index));
}

void Tell(tv::WindowHandle owner, const QString& text) {
    tv::Questions::Current().Message(owner, text, QString(), tv::Buttons::Ok, tv::Icon::None);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed elsewhere
    // in the dialog could click one of them.
    button->setAutoDefault(false);
    return button;
}

// The list at (2, 2), 4 narrower and 40 lower than the dialog, with the buttons in a row below it.
void LayOut(QWidget& dialog, CListCtrlEx& list, std::initializer_list<QPushButton*> buttons) {
    const int width = dialog.width(), height = dialog.height();
    list.setGeometry(2, 2, width - 4, height - 40);
    // The buttons are placed from the right edge leftwards, which is why they are walked in
    // reverse: the last one given ends up rightmost. In a dialog 400 wide with three buttons of
    // 90, x goes from 398 to 308, then 212, then 116, with gaps of 6 between them. A longer label
    // widens its own button and pushes the earlier ones left.
    int x = width - 2;
    for (auto it = std::rbegin(buttons); it != std::rend(buttons); ++it) {
        const int w = std::max(90, (*it)->sizeHint().width());
        x -= w;
        (*it)->setGeometry(x, height - 33, w, 26);
        x -= 6;
    }
}

// Reads both lists on the dialog's queue; `done` gets whether they were read, on the GUI thread, only while the
// dialog lives.
template <class Dialog, class Done>
void ReadThen(tv::WindowHandle control, Dialog* dialog, Done done) {
    // The settings are copied into the first function here, on the GUI thread, so the read does
    // not touch CAccessData's own copy while it runs. The second function gets the result of the
    // first.
    CAccessData::Instance().Queue().Post(
        control,
        [settings = CAccessData::Instance().Settings()](std::stop_token) { return CAccessData::ReadLists(settings); },
        [dialog = QPointer<Dialog>(dialog), done](AccessLists lists) mutable {
            // The lists are taken over even when the dialog has gone meanwhile, because they
            // belong to CAccessData and not to the dialog. Only the callback depends on the
            // QPointer: the callers' lambdas hold a bare `this`, which would dangle without that
            // test.
            const bool read = CAccessData::Instance().TakeLists(std::move(lists));
            if (dialog) done(read);
        });
}

CListCtrlEx* MakeList(QWidget* parent) {
    auto* list = new CListCtrlEx(parent);
    list->setObjectName(QStringLiteral("list"));
    return list;
}

}  // namespace

QSize DialogUnits(const QWidget& dialog, int width, int height) {
    const QFontMetrics metrics(dialog.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The horizontal unit is a quarter of the average letter width and the vertical one an eighth
    // of the font height. With an average of 6 and a height of 13, the 320 by 200 of the groups
    // dialog becomes 480 by 325 pixels.
    const double x = metrics.horizontalAdvance(letters) / double(letters.size());
    return QSize(int(std::lround(width * x / 4)), int(std::lround(height * metrics.height() / 8.0)));
}

// --- login -----------------------------------------------------------------------------------------------------------

namespace {

// The program's main window: the active one, or else the one shown.
QWidget* MainWindow() {
    // An active dialog or message box is not a QMainWindow, so it fails the cast and the search
    // goes on through the visible top-level windows. Null comes back when no main window is shown,
    // and ShowLogin then leaves the dialog without a transient parent.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && qobject_cast<QMainWindow*>(active))
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) return top;
    return nullptr;
}

}  // namespace

CSingleLogin::CSingleLogin(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Вход"));
    setObjectName(QStringLiteral("login"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    userBox_ = new QComboBox(this);
    userBox_->setObjectName(QStringLiteral("user"));
    // The name can be typed as well as picked, because without show users the list stays empty.
    // NoInsert keeps a typed name from becoming an entry, so the entries still match the users
    // read.
    userBox_->setEditable(true);
    userBox_->setInsertPolicy(QComboBox::NoInsert);
    passwordBox_ = new QLineEdit(this);
    passwordBox_->setObjectName(QStringLiteral("password"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    layout_ = new QLabel(this);
    layout_->setObjectName(QStringLiteral("layout"));
    layout_->setAlignment(Qt::AlignCenter);
    layout_->setAutoFillBackground(true);
    QPalette colours = layout_->palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 128));
    colours.setColor(QPalette::WindowText, Qt::white);
    layout_->setPalette(colours);
    layout_->setMinimumWidth(28);
    auto* login = enter_ = new QPushButton(QStringLiteral("Вход"), this);
    login->setObjectName(QStringLiteral("enter"));
    // Enter in either field presses this button. The cancel button gives up auto-default below, so
    // it does not take over that role when it gets the focus.
    login->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь"), this), 0, 0);
    grid->addWidget(userBox_, 0, 1);
    grid->addWidget(layout_, 0, 2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), this), 1, 0);
    grid->addWidget(passwordBox_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The size in dialog units is only a minimum: where the font or style needs more room, the
    // layout's size hint wins.
    resize(DialogUnits(*this, 189, 70).expandedTo(sizeHint()));

    connect(login, &QPushButton::clicked, this, &CSingleLogin::OnLoginClicked);
    // Cancelling only hides the dialog, which is reused by the next ShowLogin. The timer is
    // stopped by hideEvent, so every way of hiding goes through the same cleanup.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

CSingleLogin::~CSingleLogin() {
    // The timer's function holds `this`. It has to be stopped here, since once this destructor has
    // run, a hide from the base class no longer reaches this class's hideEvent.
    StopTimer();
}

void CSingleLogin::ShowLogin() {
    // A dialog shown again must not offer the name or password left from the previous attempt.
    userBox_->clear();
    userBox_->setEditText(QString());
    passwordBox_->clear();
    // The window manager keeps the dialog above the main window, which comes to the front again whenever another
    // dialog or message closes. No parent: the dialog is the component's, whatever becomes of the window.
    if (QWidget* main = MainWindow(); main != nullptr && main->windowHandle() != nullptr) {
        // Asking for the window id makes Qt create the native window. Before the first show there
        // is none, and windowHandle() would be null on the next line.
        winId();
        windowHandle()->setTransientParent(main->windowHandle());
    }
    show();
    raise();
    // ShowLogin may be called while the dialog is already visible, and without this the earlier
    // timer would go on with its id lost. Resetting lastLayout_ makes the direct call to
    // OnLayoutTimer write the label at once instead of at the first tick.
    StopTimer();
    lastLayout_ = 0;
    OnLayoutTimer();
    timer_ = tv::Clock::Start(500, true, [this] { OnLayoutTimer(); });
    userBox_->setFocus();
    // Without show users nothing is read at this point. The database is first asked when the login
    // button is pressed.
    if (!showUsers_) return;
    ReadThen(owner_, this, [this](bool read) {
        if (!read) {
            Tell(owner_, kNoConnection);
            hide();
            return;
        }
        userBox_->clear();
        for (const UserRecord& user : CAccessData::Instance().users)
            userBox_->addItem(user.name);
        // The entry used at the last attempt is offered again if it still exists. With three users
        // the positions are 0 to 2, so a remembered 3 becomes -1, which selects nothing. A
        // remembered -1 passes the test and stays -1.
        userBox_->setCurrentIndex(lastSelection_ < userBox_->count() ? lastSelection_ : -1);
    });
}

void CSingleLogin::hideEvent(QHideEvent* event) {
    StopTimer();
    QDialog::hideEvent(event);
}

void CSingleLogin::StopTimer() {
    // Zero means that no timer runs, so this can be called any number of times: from ShowLogin,
    // hideEvent and the destructor.
    if (timer_ != 0) tv::Clock::Stop(timer_);
    timer_ = 0;
}

void CSingleLogin::OnLayoutTimer() {
    const QLocale::Language language = QGuiApplication::inputMethod()->locale().language();
    // English and Russian are mapped to the two ids the label knows. Any other language keeps Qt's
    // own number, which serves only to notice a change, and is shown as "?".
    const int id = language == QLocale::English ? 0x0409 : language == QLocale::Russian ? 0x0419 : int(language);
    if (id == lastLayout_) return;
    lastLayout_ = id;
    layout_->setText(id == 0x0409 ? QStringLiteral("En") : id == 0x0419 ? QStringLiteral("Ru") : QStringLiteral("?"));
}

void CSingleLogin::OnLoginClicked() {
    // The position is remembered for the next ShowLogin. Name and password are copied now, so what
    // is typed while the lists are being read does not alter this attempt.
    lastSelection_ = userBox_->currentIndex();
    const QString password = passwordBox_->text();
    const QString name = userBox_->currentText();
    enter_->setEnabled(false);  // one attempt at a time
    ReadThen(owner_, this, [this, password, name](bool read) {
        // The button comes back before any of the ways out below, so a failed read or a wrong
        // password leaves the dialog ready for another attempt.
        enter_->setEnabled(true);
        if (!read) {
            Tell(owner_, kNoConnection);
            return;
        }
        const CAccessData& data = CAccessData::Instance();
        std::int32_t matched = 0;
        // A name may occur more than once, so the search goes on after a wrong password until some
        // user of that name accepts it. With users A, B, B and a password that fits neither B,
        // matched ends as 2. If no user has the name it stays 0.
        for (std::size_t i = 0; i < data.users.size(); ++i) {
            const UserRecord& user = data.users[i];
            if (user.name != name) continue;
            if (PasswordMatches(password, user.digest)) {
                // The user's id is handed over before the message is posted, so this call has been
                // made by the time the owner handles kLogin. The message itself carries the
                // position in the list, not the id.
                CAccessData::Instance().ExpectLogin(user.id);
                Post(owner_, kLogin, std::int32_t(i));
                hide();
                return;
            }
            matched = std::int32_t(i);
        }
        // The same text is shown for an unknown name and for a wrong password. The owner gets its
        // message only after this one has been shown.
        Tell(owner_, QStringLiteral("Введен неверный пароль"));
        Post(owner_, kFailedLogin, matched);
    });
}

// --- groups --------------------------------------------------------------------------------------------------------

CGroupDlg::CGroupDlg(tv::WindowHandle control, QWidget* parent) : QDialog(parent), control_(control) {
    setWindowTitle(QStringLiteral("Группы"));
    setObjectName(QStringLiteral("groups"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    list_ = MakeList(this);
    add_ = Button(this, "add", QStringLiteral("Добавить"));
    delete_ = Button(this, "delete", QStringLiteral("Удалить"));
    apply_ = Button(this, "apply", QStringLiteral("Применить"));
    // The buttons stay disabled until ShowGroups has run and knows whether an administrator is
    // logged in.
    for (QPushButton* b : {add_, delete_, apply_})
        b->setEnabled(false);
    rights_ = new QComboBox(this);
    rights_->setObjectName(QStringLiteral("rights"));
    rights_->hide();
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    // Both editors are shared by all rows and start hidden. The list moves one over a cell and
    // shows it when an edit begins there.
    name_->hide();
    resize(DialogUnits(*this, 320, 200));
    LayOut(*this, *list_, {add_, delete_, apply_});
    const int width = (list_->width() - 20) / 2;
    list_->SetColumns({QStringLiteral("Группа"), QStringLiteral("Права")}, width);
    connect(add_, &QPushButton::clicked, this, &CGroupDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CGroupDlg::OnDelete);
    connect(apply_, &QPushButton::clicked, this, &CGroupDlg::OnApply);
    // This only starts the read. The constructor returns with an empty list, which is filled when
    // the result arrives on the GUI thread.
    FillGroupList();
}

// The changes asked for are written by the library's queue, which outlives the dialog: closing never waits for
// the database.
CGroupDlg::~CGroupDlg() = default;

void CGroupDlg::FillGroupList() {
    // The result is ignored on purpose: after a failed read the dialog still shows the groups that
    // CAccessData holds.
    ReadThen(control_, this, [this](bool) { ShowGroups(); });
}

void CGroupDlg::ShowGroups() {
    CAccessData& data = CAccessData::Instance();
    // GroupCellEnd stores the position in this combo box as the group's rights, so the order in
    // which the names are added here carries meaning.
    rights_->clear();
    for (const auto& [value, name] : data.RightsNames())
        rights_->addItem(name);
    list_->DeleteAllItems();
    for (const GroupRecord& group : data.groups) {
        // Rows are added in the order of the groups, into a list that was just emptied, so row r
        // shows data.groups[r]. OnDelete and GroupCellEnd index the groups by row and rely on
        // this.
        const int row = list_->InsertRow({group.name, data.RightsName(group.rights)});
        list_->SetCellEditor(
            row, 0, name_,
            [this](QWidget*, int, int column, QString& text, int, CListCtrlEx&, int) {
                return GroupCellBegin(column, text);
            },
            [this](QWidget*, int r, int column, QString& text, int, CListCtrlEx&, int) {
                return GroupCellEnd(r, column, text);
            });
        list_->SetCellEditor(
            row, 1, rights_,
            [this](QWidget*, int, int column, QString& text, int, CListCtrlEx&, int) {
                return GroupCellBegin(column, text);
            },
            [this](QWidget*, int r, int column, QString& text, int, CListCtrlEx&, int) {
                return GroupCellEnd(r, column, text);
            });
    }
    // Only an administrator changes groups.
    const bool admin = data.AdministratorLoggedIn();
    for (QPushButton* b : {add_, delete_, apply_})
        b->setEnabled(admin);
    // The last row is brought into view, which is also where OnAdd puts a new one.
    if (list_->rowCount() > 0) list_->scrollToItem(list_->item(list_->rowCount() - 1, 0));
    list_->viewport()->update();
}

void CGroupDlg::OnAdd() {
    CAccessData& data = CAccessData::Instance();
    // The new row and the new record both go to the end, which keeps row numbers and positions in
    // data.groups equal.
    const int row = list_->InsertRow({});
    for (int column = 0; column < 2; ++column)
        list_->SetCellEditor(
            row, column, column == 0 ? static_cast<QWidget*>(name_) : rights_,
            [this](QWidget*, int, int c, QString& text, int, CListCtrlEx&, int) { return GroupCellBegin(c, text); },
            [this](QWidget*, int r, int c, QString& text, int, CListCtrlEx&, int) { return GroupCellEnd(r, c, text); });
    // Neither -1 is a stored value: the id marks a group that has none yet, and the rights differ
    // from every position in the combo box. Choosing even the first entry, position 0, therefore
    // counts as a change in GroupCellEnd and sets kGroupRights.
    data.groups.push_back({-1, QString(), -1, kGroupAdded});
    list_->SetRowColours(row, kNewBackground, kBlack);
    list_->scrollToItem(list_->item(row, 0));
}

void CGroupDlg::OnDelete() {
    CAccessData& data = CAccessData::Instance();
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        const std::size_t row = std::size_t(index.row());
        if (row >= data.groups.size()) continue;
        // Deleting only marks the record and colours the row. Both stay in place, so the rows
        // after it keep their numbers, and flags set earlier are kept by the OR.
        data.groups[row].flags |= kGroupDeleted;
        list_->SetRowColours(int(row), kDeletedBackground, kBlack);
    }
}

void CGroupDlg::OnApply() {
    // A value still being typed reaches the groups through GroupCellEnd. This must come before
    // GroupWrites gathers the changes, or the open edit would be left out.
    list_->EndEdit(true);
    CAccessData& data = CAccessData::Instance();
    // The settings and writes are computed here on the GUI thread and moved with the job, so the
    // worker does not read lists that may change under it. The last function captures the control
    // and not `this`, as the dialog may be closed before the write ends.
    data.Queue().Post(
        control_,
        [settings = data.Settings(), writes = data.GroupWrites(control_)](std::stop_token) {
            return CAccessData::WriteGroups(settings, writes);
        },
        [control = control_](const AccessEvents& events) { CAccessData::Instance().PostSaved(control, events); });
}

void CGroupDlg::done(int result) {
    // Accepting and rejecting both pass through done(), so an open edit is finished on either
    // path. That happens before the control is told that the lists changed.
    list_->EndEdit(true);
    Post(control_, kListsChanged, 0);
    QDialog::done(result);
}

int CGroupDlg::GroupCellBegin(int column, const QString& text) {
    if (column == 0) {
        name_->setText(text);
        name_->selectAll();
    } else {
        // Position 0 is the fallback for a text that is not among the names. A new row has an
        // empty cell, so its editor opens on the first entry.
        rights_->setCurrentIndex(0);
        const int found = rights_->findText(text, Qt::MatchExactly);
        if (found >= 0) rights_->setCurrentIndex(found);
    }
    return 0;
}

int CGroupDlg::GroupCellEnd(int row, int column, QString& text) {
    CAccessData& data = CAccessData::Instance();
    // EndEdit passes -1 when the edited row no longer exists. Returning 0 then tells the list to
    // write nothing into the cell.
    if (row < 0 || std::size_t(row) >= data.groups.size()) return 0;
    GroupRecord& group = data.groups[std::size_t(row)];
    if (column == 0) {
        text = name_->text();
        // Only a real change sets a flag, so opening an editor and leaving it untouched adds
        // nothing to what will be written.
        if (text != group.name) {
            group.name = text;
            group.flags |= kGroupRenamed;
        }
    } else {
        text = rights_->currentText();
        const int position = rights_->currentIndex();
        if (position != group.rights) {
            group.rights = position;
            group.flags |= kGroupRights;
        }
    }
    return 1;  // written whatever the request: Esc ends an edit as Enter does
}

// --- users ---------------------------------------------------------------------------------------------------------

CLoginDlg::CLoginDlg(tv::WindowHandle control, QWidget* parent) : QDialog(parent), control_(control) {
    setWindowTitle(QStringLiteral("Управление"));
    setObjectName(QStringLiteral("manage"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    list_ = MakeList(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    // The editor lies over a cell and takes the list's font, so the text looks the same while it
    // is edited.
    edit_->setFont(list_->font());
    edit_->hide();
    add_ = Button(this, "add", QStringLiteral("Добавить"));
    delete_ = Button(this, "delete", QStringLiteral("Удалить"));
    apply_ = Button(this, "apply", QStringLiteral("Применить"));
    groupsButton_ = Button(this, "groups", QStringLiteral("Группы"));
    for (QPushButton* b : {add_, delete_, apply_, groupsButton_})
        b->setEnabled(false);
    groupBox_ = new QComboBox(this);
    groupBox_->setObjectName(QStringLiteral("group"));
    groupBox_->hide();
    resize(DialogUnits(*this, 463, 209));
    LayOut(*this, *list_, {add_, delete_, apply_, groupsButton_});
    const int width = (list_->width() - 20) / 3;
    list_->SetColumns({QStringLiteral("Пользователь"), QStringLiteral("Группа"), QStringLiteral("Пароль")}, width);
    connect(add_, &QPushButton::clicked, this, &CLoginDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CLoginDlg::OnDelete);
    connect(apply_, &QPushButton::clicked, this, &CLoginDlg::OnApply);
    connect(groupsButton_, &QPushButton::clicked, this, &CLoginDlg::OnGroups);
    FillUserList();
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The constructor creates the list and all four buttons before it calls resize(), so the
    // pointers used here are set whenever this runs. The column widths are not recomputed.
    LayOut(*this, *list_, {add_, delete_, apply_, groupsButton_});
}

void CLoginDlg::AddUserRow(int row) {
    // Names and passwords, columns 0 and 2, share one line edit, and UserCellBegin switches its
    // echo mode for each cell. Column 1 uses the combo box of groups.
    for (int column = 0; column < 3; ++column)
        list_->SetCellEditor(
            row, column, column == 1 ? static_cast<QWidget*>(groupBox_) : edit_,
            [this](QWidget*, int, int c, QString& text, int, CListCtrlEx&, int) { return UserCellBegin(c, text); },
            [this](QWidget*, int r, int c, QString& text, int, CListCtrlEx&, int) { return UserCellEnd(r, c, text); });
}

void CLoginDlg::FillUserList() {
    // On failure the lists stay as they were.
    ReadThen(control_, this, [this](bool) { ShowUsers(); });
}

void CLoginDlg::ShowUsers() {
    CAccessData& data = CAccessData::Instance();
    groupBox_->clear();
    for (const GroupRecord& group : data.groups)
        groupBox_->addItem(group.name);
    if (data.loggedIn < 0 || std::size_t(data.loggedIn) >= data.users.size()) data.loggedIn = 0;
    list_->DeleteAllItems();
    const bool admin = data.AdministratorLoggedIn();
    int loggedInRow = 0;
    const QString placeholder = QString::fromUtf16(kPasswordPlaceholder);
    if (admin) {
        for (std::size_t i = 0; i < data.users.size(); ++i) {
            UserRecord& user = data.users[i];
            // listRow ties the record to its row, and OnDelete and UserCellEnd find the user by it
            // rather than by position. The password column gets a fixed placeholder, so nothing of
            // the digest is shown.
            user.listRow = list_->InsertRow({user.name, user.group, placeholder});
            // The first user's row gets no editors, so its cells cannot be changed in this list.
            if (i > 0) AddUserRow(user.listRow);
            if (std::int32_t(i) == data.loggedIn) loggedInRow = user.listRow;
        }
    } else {
        UserRecord& user = data.users[std::size_t(data.loggedIn)];
        user.listRow = list_->InsertRow({user.name, user.group, placeholder});
        // Anyone but an administrator sees a single row, their own, and only its password cell has
        // an editor. Double-clicking the name or the group finds none and begins no edit.
        list_->SetCellEditor(
            user.listRow, 2, edit_,
            [this](QWidget*, int, int c, QString& text, int, CListCtrlEx&, int) { return UserCellBegin(c, text); },
            [this](QWidget*, int r, int c, QString& text, int, CListCtrlEx&, int) { return UserCellEnd(r, c, text); });
    }
    // The administrator's buttons follow the rights as last read.
    for (QPushButton* b : {add_, delete_, groupsButton_})
        b->setEnabled(admin);
    // Applying is open to every user, since each may change their own password here.
    apply_->setEnabled(true);
    list_->SetRowColours(loggedInRow, kLoggedInBackground, kLoggedInText);
    if (list_->rowCount() > 0) list_->scrollToItem(list_->item(list_->rowCount() - 1, 0));
    list_->viewport()->update();
}

void CLoginDlg::OnAdd() {
    CAccessData& data = CAccessData::Instance();
    // The button's state dates from the last time the list was filled, so the right is asked for
    // again at the moment of the click.
    if (!data.AdministratorLoggedIn()) return;
    const int row = list_->InsertRow({});
    AddUserRow(row);
    UserRecord user;
    // The id -1 marks a user not yet in the database. It must not be 0, which OnDelete skips, or a
    // row just added could not be marked as deleted.
    user.id = -1;
    user.listRow = row;
    user.flags = kUserAdded;
    data.users.push_back(user);
    list_->SetRowColours(row, kNewBackground, kBlack);
    list_->scrollToItem(list_->item(row, 0));
}

void CLoginDlg::OnDelete() {
    CAccessData& data = CAccessData::Instance();
    if (!data.AdministratorLoggedIn()) return;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        for (UserRecord& user : data.users)
            if (user.listRow == index.row() && user.id != 0) {
                user.flags |= kUserDeleted;
                list_->SetRowColours(index.row(), kDeletedBackground, kBlack);
            }
}

void CLoginDlg::OnApply() {
    // As with the groups, the open edit has to end first so that its value is among the writes
    // collected below.
    list_->EndEdit(true);
    CAccessData& data = CAccessData::Instance();
    data.Queue().Post(
        control_,
        [settings = data.Settings(), writes = data.UserWrites(control_)](std::stop_token) {
            return CAccessData::WriteUsers(settings, writes);
        },
        [control = control_, dialog = QPointer<CLoginDlg>(this)](const AccessEvents& events) {
            // The logged-in user deleted: they are logged out, and the dialog closes.
            if (CAccessData::Instance().PostSaved(control, events) && dialog) dialog->accept();
        });
}

void CLoginDlg::OnGroups() {
    list_->EndEdit(true);
    // The member is set while exec() runs its own event loop, so Groups() can give the open dialog
    // to code called from there. After the reset it returns null again.
    groups_ = std::make_unique<CGroupDlg>(control_, this);
    groups_->exec();
    groups_.reset();
}

int CLoginDlg::UserCellBegin(int column, const QString& text) {
    if (column == 1) {
        groupBox_->setCurrentIndex(0);
        const int found = groupBox_->findText(text, Qt::MatchExactly);
        if (found >= 0) groupBox_->setCurrentIndex(found);
        return 0;
    }
    // The mode is set on every edit because the same line edit serves both columns. Otherwise a
    // name edited after a password would show as dots, and a password after a name as plain text.
    edit_->setEchoMode(column == 2 ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setText(text);
    edit_->selectAll();
    return 0;
}

int CLoginDlg::UserCellEnd(int row, int column, QString& text) {
    CAccessData& data = CAccessData::Instance();
    UserRecord* user = nullptr;
    // A row of -1, passed for an edit whose row has gone, matches no user, and the function
    // returns 0 without touching anything.
    for (UserRecord& candidate : data.users)
        if (row >= 0 && candidate.listRow == row) user = &candidate;
    if (user == nullptr) return 0;
    const QString placeholder = QString::fromUtf16(kPasswordPlaceholder);
    if (column == 1) {
        text = groupBox_->currentText();
        if (text != user->group) {
            user->group = text;
            user->flags |= kUserRegrouped;
        }
        return 1;
    }
    const QString entered = edit_->text();
    // For a password the cell gets the placeholder back, whatever was typed, so the entered text
    // does not stay in the list. Typing "abc" changes the digest through EnterPassword, while the
    // cell looks the same as before.
    text = column == 2 ? placeholder : entered;
    // The editor opens with the cell's text, which for a password is the placeholder. Finding it
    // unchanged means that nothing was entered, and the digest is left alone.
    if (entered != placeholder) {
        if (column == 0 && entered != user->name) {
            user->name = entered;
            user->flags |= kUserRenamed;
        } else if (column == 2 && EnterPassword(entered, user->digest)) {
            user->flags |= kUserPassword;
        }
    }
    return 1;  // written whatever the request: Esc ends an edit as Enter does
}

}  // namespace jov::access
