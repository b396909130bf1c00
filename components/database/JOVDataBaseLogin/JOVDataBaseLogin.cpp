// Access point: operators log into a running project against the users and groups tables of a database. The face
// shows who is logged in and in which group, with a login/logout and a management button; every login, logout,
// failed attempt and change of the lists leaves as a text, and the rights of the logged-in user go to the host,
// which hands them to every component. The settings and the login are one per library, shared by every instance.
#include "base/component.h"
#include "components/database/JOVDataBaseLogin/access_data.h"
#include "components/database/JOVDataBaseLogin/dialogs.h"
#include "components/database/JOVDataBaseLogin/panel.h"
#include "platform/secret/secret.h"
#include "platform/window/post.h"

#include <QPainter>
#include <QPointer>

#include <memory>

namespace {

using namespace jov::access;
using jov::database::ServerKind;
using jov::database::ServerKindFromText;
using jov::database::ServerKindText;

const QString kCaption = QStringLiteral("Точка доступа");
// This caption also serves as state: SetEnableExit compares the button's current caption with it
// to learn whether the button now offers logout.
const QString kLogoutCaption = QStringLiteral("Выход");
const QString kLoginCaption = QStringLiteral("Вход");
const QString kInGroup = QStringLiteral(", группа ");

// Every instance reads and writes the same object through this reference, so nothing taken from it
// belongs to one control.
CAccessData& Data() {
    return CAccessData::Instance();
}

// A sunken frame: a dark outline inside two light edges at the right and the bottom.
void DrawEtchedFrame(QPainter& painter, int left, int top, int right, int bottom) {
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1));
    painter.drawRect(QRectF(left + 2, top + 2, right - left - 4, bottom - top - 4));
    painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
    painter.drawLine(left + 1, bottom - 2, right - 2, bottom - 2);
    painter.drawLine(right - 2, top + 1, right - 2, bottom - 2);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, top, right - 1, bottom - 1);
}

// OnAccessEvent drops a code that is not listed here before it reaches its switch, so a new event
// has to be added in both places.
bool IsAccessCode(std::int32_t code) {
    switch (code) {
        case kFailedLogin:
        case kLogin:
        case kLogout:
        case kListsChanged:
        case kUserAdded:
        case kUserRenamed:
        case kUserRegrouped:
        case kUserPassword:
        case kUserDeleted:
        case kGroupAdded:
        case kGroupRenamed:
        case kGroupRights:
        case kGroupDeleted:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The control changes its login state in one place, OnAccessEvent, which WindowProc calls for each
// kAccessEvent message with a code and a list index. The run start posts such a message, and the
// button handlers leave the switching of users to it. The records and the logged-in index live in
// the shared CAccessData, while captions, button states and dialogs belong to the instance. Only
// the operator instance draws, has buttons and owns a login dialog.
class CJOVDataBaseLoginCtrl final : public CJovBasicOle {
public:
    // The plain texts share one getter and one setter, with the CAccessData field given as a
    // template argument. Properties that need converting, or that act on the button or the dialog,
    // have functions of their own.
    static void Describe(tv::Members<CJOVDataBaseLoginCtrl>& m) {
        using C = CJOVDataBaseLoginCtrl;
        m.Property(1, "IP", "IP-адрес сервера", &C::GetText<&CAccessData::server>, &C::SetText<&CAccessData::server>);
        m.Property(2, "DSN", "Источник данных (DSN)", &C::GetText<&CAccessData::dataSource>,
                   &C::SetText<&CAccessData::dataSource>);
        m.Property(3, "User", "Имя пользователя БД", &C::GetText<&CAccessData::user>, &C::SetText<&CAccessData::user>);
        m.Property(4, "Password", "Пароль пользователя БД", &C::GetPassword, &C::SetPassword).Masked();
        m.Property(5, "TableUsers", "Таблица пользователей", &C::GetText<&CAccessData::tableUsers>,
                   &C::SetText<&CAccessData::tableUsers>);
        m.Property(6, "NeedLogin", "Вход при запуске проекта", &C::GetNeedLogin, &C::SetNeedLogin);
        m.Property(7, "Database", "База данных", &C::GetText<&CAccessData::database>,
                   &C::SetText<&CAccessData::database>);
        m.Property(8, "TableGroups", "Таблица групп", &C::GetText<&CAccessData::tableGroups>,
                   &C::SetText<&CAccessData::tableGroups>);
        m.Property(9, "EnableExit", "Разрешить выход пользователя", &C::GetEnableExit, &C::SetEnableExit);
        m.Property(10, "ShowUsers", "Показывать список пользователей", &C::GetShowUsers, &C::SetShowUsers);
        m.Property(11, "ServerType", "Тип сервера: MySQL/MariaDB; SQLite;", &C::GetServerType, &C::SetServerType);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    ~CJOVDataBaseLoginCtrl() override = default;

    // --- properties: the texts are the library's, shared by every instance ---
    template <QString CAccessData::*Field>
    QString GetText() const {
        return Data().*Field;
    }
    // The value lands in the shared object, so the instance that sets a property last decides it
    // for all of them, whereas the redraw and the modified flag concern this instance alone.
    template <QString CAccessData::*Field>
    void SetText(QString v) {
        Data().*Field = std::move(v);
        Redraw();
        SetModifiedFlag();
    }
    // The protected form only; a clear text given (an older project's) is protected as it is kept.
    QString GetPassword() const { return Data().password; }
    // When the text cannot be kept in its protected form, the failure is reported and the field is
    // emptied, so that neither the given text nor the previous password stays behind. Storing
    // through SetText also brings the redraw and the modified flag.
    void SetPassword(QString v) {
        const auto kept = tv::secret::Keep(v);
        if (!kept) ReportFailure(jov::database::PasswordNotKept());
        SetText<&CAccessData::password>(kept.value_or(QString()));
    }
    tv::VBool GetNeedLogin() const { return tv::VBool::FromRaw(needLogin_ ? 1 : 0); }
    void SetNeedLogin(tv::VBool v) {
        needLogin_ = bool(v);
        SetModifiedFlag();
    }
    tv::VBool GetEnableExit() const { return tv::VBool::FromRaw(enableExit_ ? 1 : 0); }
    // The setting acts at once only while the button offers logout. A button that offers login
    // must stay enabled whatever the setting, or nobody could log in.
    void SetEnableExit(tv::VBool v) {
        if (bool(v) != enableExit_) {
            enableExit_ = bool(v);
            if (loginCaption_ == kLogoutCaption) SetLoginButton(kLogoutCaption, enableExit_);
        }
        SetModifiedFlag();
    }
    tv::VBool GetShowUsers() const { return tv::VBool::FromRaw(showUsers_ ? 1 : 0); }
    // The login dialog exists only in the operator instance and only between OnCreate and OnClose.
    // A value set earlier waits in showUsers_ and is handed over when the dialog is made.
    void SetShowUsers(tv::VBool v) {
        if (bool(v) != showUsers_) {
            showUsers_ = bool(v);
            if (login_) login_->SetShowUsers(showUsers_);
        }
        SetModifiedFlag();
    }
    QString GetServerType() const { return ServerKindText(Data().kind); }
    // Only the parsed kind is kept, so the property reads back as the text of that kind and not as
    // it was typed.
    void SetServerType(QString v) {
        Data().kind = ServerKindFromText(v, false);
        SetModifiedFlag();
    }

    // --- appearance ---
    bool HasAppearance() const override { return IsOperatorInstance(); }

    // Runs both for the control itself and for the button widget, whose paint callback passes its
    // own size from (0, 0). The frames and texts inside count from zero and take the right edge as
    // the width, so the bounds must start at the origin. A width of 280 puts the dividing line at
    // 93, with labels to its left and values to its right.
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int w = bounds.right;
        QColor back;
        // The colour is held as 0x00BBGGRR, so red is the lowest byte.
        back.setRgb(backColor_ & 0xFF, (backColor_ >> 8) & 0xFF, (backColor_ >> 16) & 0xFF);
        painter.fillRect(QRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()), back);
        DrawEtchedFrame(painter, bounds.left, bounds.top, bounds.right, bounds.bottom);
        DrawEtchedFrame(painter, 3, 3, w / 3, 30);
        DrawEtchedFrame(painter, w / 3, 3, w - 3, 30);
        DrawEtchedFrame(painter, 3, 30, w / 3, 60);
        DrawEtchedFrame(painter, w / 3, 30, w - 3, 60);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(5, 0, w / 3, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Имя:"));
        painter.drawText(QRectF(5, 30, w / 3, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Группа:"));
        const CAccessData& data = Data();
        // The logged-in index may be negative or lie beyond a list that has since become shorter;
        // the two value fields then stay blank.
        if (data.loggedIn >= 0 && std::size_t(data.loggedIn) < data.users.size()) {
            const UserRecord& user = data.users[std::size_t(data.loggedIn)];
            font.setItalic(true);
            painter.setFont(font);
            const double third = w / 3.0;
            painter.drawText(QRectF(third, 3, 2 * third - 3, 30), Qt::AlignCenter, user.name);
            painter.drawText(QRectF(third, 30, 2 * third - 3, 30), Qt::AlignCenter, user.group);
        }
    }

    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        // The paint callback tests buttons_ because the pointer is still null until this
        // constructor has returned, and becomes null again once the widget is destroyed.
        buttons_ = new AccessButtons(
            [this](QPainter& painter) {
                if (buttons_) OnDraw(painter, tv::Rect::FromSize(0, 0, buttons_->width(), buttons_->height()));
            },
            [this] { OnManageClicked(); }, [this] { OnLoginLogoutClicked(); }, parent);
        // Login events and properties may have changed these states before the widget existed, so
        // the remembered values are applied here.
        buttons_->SetLoginCaption(loginCaption_);
        buttons_->SetLoginEnabled(loginEnabled_);
        buttons_->SetManageEnabled(manageEnabled_);
        return buttons_;
    }

    // For tests and the probe: the login dialog of the operator instance.
    CSingleLogin* LoginDialog() const { return login_.get(); }

private:
    // These numbers identify the pins both in OnCreate, where they are added, and in SendText.
    enum Pin { kUser = 1, kEvent };

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        ApplyStandardSize(190, 112, 280, 100, true);
        AddPin(jov::Output(kUser, jov::PinType::OUT_STRING, "Пользователь", "Данные о пользователе")
                   .At(1.0f, 1.0f / 3)
                   .Kind(jov::kind::kText)
                   .Flags(true, true));
        AddPin(jov::Output(kEvent, jov::PinType::OUT_STRING, "Событие", "Данные о событии")
                   .At(1.0f, 2.0f / 3)
                   .Kind(jov::kind::kText)
                   .Flags(true, true));
        AddPropertyManagerPin();
        if (IsOperatorInstance()) {
            login_ = std::make_unique<CSingleLogin>();
            login_->SetOwnerWindow(Handle());
            login_->SetShowUsers(showUsers_);
        }
    }

    void OnClose() override {
        // A management dialog still running ends; the call that runs it deletes it.
        if (manage_) {
            // Rejecting only ends the dialogs' loops. Deleting them here would pull the dialog
            // from under the exec call in OnManageClicked that is still on the stack.
            if (CGroupDlg* groups = manage_->Groups()) groups->reject();
            manage_->reject();
        }
        login_.reset();
        CJovBasicOle::OnClose();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The code travels in wParam and the index in lParam; the message ends here and is not
        // passed to the base class.
        if (message == kAccessEvent) {
            OnAccessEvent(std::int32_t(wParam), lParam);
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // Stays visible while running and keeps the pins' values; a run start logs the unregistered user in.
    void SetRunMode(bool run) override {
        // A stop only clears the flag: the user stays logged in and the pins are not sent anew.
        // Both the posted login and the dialog are for the operator instance alone.
        SetRunFlag(run);
        if (!run || !IsOperatorInstance()) return;
        // Nothing connects with a password that does not open; say why once a run.
        if (!tv::secret::Reveal(Data().password)) ReportFailure(jov::database::PasswordDoesNotOpen());
        // Index 0 is the unregistered user. The event goes through the window's queue like the
        // others, so OnAccessEvent sets the buttons and sends the texts.
        tv::PostMessage(Handle(), kAccessEvent, kLogin, 0);
        if (needLogin_ && login_) login_->ShowLogin();
    }

    // exec runs a nested event loop in which the control can be closed and destroyed. Everything
    // needed afterwards is therefore held in locals: `dialog` for the deletion, and `alive`, which
    // turns null when guard_ dies with the control. No member may be touched after exec before
    // `alive` is tested. Deleting the dialog also clears manage_, a QPointer.
    void OnManageClicked() {
        const QPointer<CLoginDlg> dialog = new CLoginDlg(Handle());
        manage_ = dialog;
        const QPointer<QObject> alive = guard_.get();
        dialog->exec();
        delete dialog.data();
        // The control may have been closed while the dialog ran.
        if (alive) Redraw();
    }

    // With index 0 nobody is registered and the click asks for a login; any other index is logged
    // out. The captions, rights and texts are not switched here but in the kLogout case of
    // OnAccessEvent.
    void OnLoginLogoutClicked() {
        const std::int32_t index = Data().loggedIn;
        if (index != 0) {
            Data().PostLogout(Handle(), index);
            Redraw();
        } else if (login_) {
            login_->ShowLogin();
        }
    }

    // The face is painted by the control and again by the button widget over it, so both have to
    // be refreshed.
    void Redraw() {
        Invalidate();
        if (buttons_) buttons_->update();
    }

    // The state is stored even without a widget, since CreateChildWidget applies it later and
    // SetEnableExit reads the caption.
    void SetLoginButton(const QString& caption, bool enabled) {
        loginCaption_ = caption;
        loginEnabled_ = enabled;
        if (buttons_) {
            buttons_->SetLoginCaption(caption);
            buttons_->SetLoginEnabled(enabled);
        }
    }

    void SetManageButton(bool enabled) {
        manageEnabled_ = enabled;
        if (buttons_) buttons_->SetManageEnabled(enabled);
    }

    // The pin is given the address of a local, which is valid only until this call returns.
    void SendText(std::int32_t pin, const QString& text) {
        const tv::TypedValue value = tv::TypedValue::FromText(text);
        SendTypedValue(pin, HelpString(), &value);
    }

    // The pin gets the name and group as one text, and the registration event carries the name and
    // the rights. Both a login and a logout end here, the latter with the record of the
    // unregistered user.
    void Register(const UserRecord& user) {
        SendText(kUser, user.name + kInGroup + user.group);
        tv::Fire(*this, jov::event::kRegistration, user.name, user.rights, tv::Variant());
    }

    // Codes up to 255 index the users and higher ones the groups. The names are looked up when the
    // message is handled, not when it was posted, so a list that changed in between decides what
    // is sent.
    void OnAccessEvent(std::int32_t code, std::int64_t index) {
        CAccessData& data = Data();
        // A login is of the user the dialog matched, wherever a reading since has put them.
        if (code == kLogin) index = data.LoginIndex(index);
        // Negative indices must go first, because the range check below compares as unsigned. That
        // check applies to every code, so even kListsChanged, which names nobody, needs an index
        // that exists in its list.
        if (!IsAccessCode(code) || index < 0) return;
        const bool userCode = code <= 255;
        if (std::uint64_t(index) >= (userCode ? data.users.size() : data.groups.size())) return;
        const auto at = std::size_t(index);
        const QString name = userCode ? data.users[at].name : data.groups[at].name;
        const QString group = userCode ? data.users[at].group : data.groups[at].name;
        // For a group code both parts are the group's name, which is why the group cases below
        // send `group` alone.
        const QString who = name + kInGroup + group;
        switch (code) {
            case kFailedLogin:
                SendText(kEvent, QStringLiteral("Безуспешная попытка входа, пользователь ") + who);
                break;
            case kLogin:
                // The button offers logout only where a user may log out, and login always.
                if (at != 0)
                    SetLoginButton(kLogoutCaption, enableExit_);
                else
                    SetLoginButton(kLoginCaption, true);
                // Management is open to registered users only, so index 0 disables the button.
                SetManageButton(at != 0);
                // The buttons are set before this test, so a login of the user already logged in
                // still corrects them but sends nothing: at a run start with index 0 logged in,
                // the button turns to login and no text leaves.
                if (std::int32_t(at) != data.loggedIn) {
                    // The shared index changes before anything is sent, so whatever reacts to the
                    // pins or to the registration event already finds the new user in place.
                    data.SetLoggedIn(std::int32_t(at), Handle());
                    SendText(kEvent, QStringLiteral("Вход пользователя ") + who);
                    Register(data.users[at]);
                    Redraw();
                }
                break;
            case kLogout: {
                // The user as logged in: the record may have gone from the list since.
                const UserRecord leaving = data.LoggedInUser(std::int32_t(at));
                SetLoginButton(kLoginCaption, true);
                SetManageButton(false);
                // The leaving user is announced first; only then does index 0 take over and its
                // rights go out. The list must therefore hold at least the unregistered user's
                // record at the front.
                SendText(kEvent, QStringLiteral("Выход пользователя ") + leaving.name + kInGroup + leaving.group);
                data.SetLoggedIn(0, Handle());
                Register(data.users.front());
                Redraw();
                break;
            }
            case kListsChanged:
                // Only a management dialog that is open needs refilling, and the group list only
                // when its own dialog is open as well.
                if (manage_) {
                    manage_->FillUserList();
                    if (CGroupDlg* groups = manage_->Groups()) groups->FillGroupList();
                }
                break;
            case kUserAdded:
                SendText(kEvent, QStringLiteral("Добавление пользователя ") + who);
                break;
            case kUserRenamed:
            case kUserRegrouped:
                SendText(kEvent, QStringLiteral("Изменение данных пользователя ") + who);
                break;
            case kUserPassword:
                SendText(kEvent, QStringLiteral("Изменение пароля пользователя ") + who);
                break;
            case kUserDeleted:
                SendText(kEvent, QStringLiteral("Удаление пользователя ") + who);
                break;
            case kGroupAdded:
                SendText(kEvent, QStringLiteral("Добавление группы ") + group);
                break;
            case kGroupRenamed:
            case kGroupRights:
                SendText(kEvent, QStringLiteral("Изменение данных группы ") + group);
                break;
            case kGroupDeleted:
                SendText(kEvent, QStringLiteral("Удаление группы ") + group);
                break;
            default:
                break;
        }
    }

    bool needLogin_ = false;
    bool enableExit_ = true;
    bool showUsers_ = false;
    // Until the first login event the button counts as offering logout, so EnableExit set before
    // that also decides whether it is enabled. The login of index 0 at the run start then turns it
    // into an enabled login button.
    QString loginCaption_ = kLogoutCaption;
    bool loginEnabled_ = true;
    bool manageEnabled_ = true;
    // The parent may destroy the widget before the control goes; the pointer then reads as null
    // and each use tests it.
    QPointer<AccessButtons> buttons_;
    QPointer<CLoginDlg> manage_;  // while it runs; OnManageClicked owns it
    // Tells OnManageClicked that the control outlived the dialog.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
    // Null in an instance that is not the operator's and again after OnClose, hence the tests
    // before each use.
    std::unique_ptr<CSingleLogin> login_;
};

JOV_COMPONENT(CJOVDataBaseLoginCtrl,
              {.progId = "JOV.JOVDataBaseLogin.1",
               .name = "Точка доступа",
               .group = jov::Group::Database,
               .icon = "⚿",
               .inOperate = true,
               .help = "Вход операторов по таблицам пользователей и групп базы данных; права вошедшего пользователя "
                       "передаются всем компонентам проекта",
               .classId = "{6D1D355F-29D7-4CF5-9AB6-5152E1F909DF}"})
