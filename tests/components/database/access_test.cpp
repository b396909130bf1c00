// The access point on the rig, against a file database and a MariaDB server alike: a user logs in with the rights
// of the configured groups table and loses them when deleted, a wrong or empty password never logs in, the
// management dialogs write users and groups back, and hostile names and values stay texts. Expected digests come
// from Python's hashlib: md5((password + "plumTigerOceanVelvetQ").encode("utf-16-le")).hexdigest().
#include "components/database/JOVDataBaseLogin/access_data.h"
#include "components/database/common/odbc_connection.h"
#include "tests/components/database/database_fixture.h"
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "platform/secret/secret.h"
#include "platform/surface/control_widget.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failures as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace jov::access {
namespace {

using database::COdbcConnection;
using database::ConnectionSettings;
using database::testing::Backend;
using database::testing::ServerTypeText;
using database::testing::SetConnection;

// SentOn takes these numbers, which start at 1, while the vector from Pins() starts at 0: the last
// test finds the user pin at index 0 and the event pin at index 1.
constexpr std::int32_t kUserPin = 1, kEventPin = 2;
const QString kProgId = QStringLiteral("JOV.JOVDataBaseLogin.1");
// The user pin sends a name, the word "группа" and the group's name, and this is that text when
// nobody is logged in. Failed logins under a name that the table does not hold are told under it
// too.
const QString kPseudo = QStringLiteral("Незарегистрированный, группа Не задана");

// kIvan, kOlga and kPetr are seeded into the table, so a login has to compute the same digest.
// kStrong and kNewOlga go the other way: the dialogs must have written them. A password changed in
// a test needs its digest recomputed here.
const char* const kIvan = "f791ba0349a04a6207322be1fae132a2";     // Secret12
const char* const kOlga = "564e04f71ba3148b16d5040b4d5d6420";     // abcDEF12
const char* const kPetr = "8983c34c176afb474be878c89e61d910";     // Petr#2026
const char* const kStrong = "b8cee394e0d80b4b80d8b0ceed50874d";   // Str0ng!pw
const char* const kNewOlga = "d8e9c7e8c64c09b7374109e9b7e87bc2";  // N3w-pass
// Seeded for the user nobody. An empty password hashes to exactly this value, so comparing digests
// alone would let nobody in; the login has to refuse it by a rule of its own.
const char* const kMarker = "8f5e2f197cf4094c4b0ed51edfc0db56";   // the empty password

// Answers every message with Ok and keeps its text.
class Answers final : public tv::UnattendedQuestions {
public:
    // The list grows through the whole test and is compared as a whole, so an unexpected extra
    // message fails a test just as a missing one does.
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        texts << text;
        return tv::Answer::Ok;
    }
    QStringList texts;
};

QStringList TextsOn(rig::Instance& instance, std::int32_t pin) {
    QStringList texts;
    for (const rig::Sent& sent : instance.SentOn(pin))
        texts << (sent.typed && sent.typed->Text() ? *sent.typed->Text() : QStringLiteral("<none>"));
    return texts;
}

// The user name and rights of every Registration the instance fired.
std::vector<std::pair<QString, std::int32_t>> Registrations(rig::Instance& instance) {
    // Arguments of the wrong type turn into an empty name and rights of -99, which match no
    // expected pair.
    std::vector<std::pair<QString, std::int32_t>> all;
    for (const rig::Event* e : instance.EventsOf(event::kRegistration))
        all.emplace_back(e->args.at(0).ToText().value_or(QString()), e->args.at(1).ToInt32().value_or(-99));
    return all;
}

// The search covers the whole subtree and needs both the type and the object name to match, giving
// null otherwise. The names passed here therefore have to equal the object names set on the face
// and in the dialogs.
template <class W>
W* Child(QWidget& parent, const char* name) {
    return parent.findChild<W*>(QString::fromUtf8(name));
}

// The parameter is a backend's name, so each TEST_P below runs once per backend, with a new rig,
// new tables and an empty list of answers.
class Access : public ::testing::TestWithParam<std::string> {
protected:
    // A skip here keeps the test body from running, but googletest still calls TearDown, which
    // then only installs a null handler.
    void SetUp() override {
        database::testing::OdbcSandbox();
        backend_ = Backend::Make(GetParam());
        if (!backend_) GTEST_SKIP() << "no MariaDB server installed";
        tv::Questions::Install(&answers_);
        MakeTables(QStringLiteral("users"), QStringLiteral("groups"));
        // The last column holds the rights. The groups dialog shows 2 as "Администрирование", 1 as
        // "Квитирование" and 0 as "Нет".
        ASSERT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'admins', 2), (2, 'operators', 1), (3, 'guests', 0);")
                            .arg(Q("groups"))));
        // The columns are id, name, group id and digest. ivan and petr are administrators, olga is
        // an operator, and nobody is a guest. Two administrators let a test delete one while the
        // other stays logged in.
        ASSERT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'ivan', 1, '%2'), (2, 'olga', 2, '%3'), "
                                       "(3, 'petr', 1, '%4'), (4, 'nobody', 3, '%5');")
                            .arg(Q("users"), kIvan, kOlga, kPetr, kMarker)));
    }
    void TearDown() override { tv::Questions::Install(nullptr); }

    // Identifiers have to go through this: "#" starts a comment in MariaDB when it stands bare,
    // and a table may be named "order".
    QString Q(const char* name) const { return backend_->Quoted(QString::fromUtf8(name)); }
    bool Run(const QString& sql) const { return backend_->Run(sql); }

    // A failed ASSERT leaves only this function, not its caller; the inserts that follow then fail
    // by their own assertions.
    void MakeTables(const QString& users, const QString& groups) {
        const QString text = backend_->Text();
        // %4 is the backend's text type and is used twice, for the name and for the password
        // digest.
        ASSERT_TRUE(Run(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 %4, %5 INTEGER, %6 %4);")
                            .arg(backend_->Quoted(users), Q("#"), Q("Имя"), text, Q("Группа"), Q("Пароль"))));
        ASSERT_TRUE(Run(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 %4, %5 INTEGER);")
                            .arg(backend_->Quoted(groups), Q("#"), Q("Группа"), text, Q("Права"))));
    }

    // The defaults keep the login dialog from opening at the run start and allow logging out. A
    // test that wants it otherwise sets the property on the returned instance before Start.
    rig::Instance& MakeAccess(const QString& groupsTable = QStringLiteral("groups")) {
        rig::Instance& access = rig_.Make(kProgId, true);
        const ConnectionSettings s = backend_->Settings();
        access.Set(u"ServerType", ServerTypeText(s));
        SetConnection(access, s);
        access.Set(u"TableUsers", QStringLiteral("users"));
        access.Set(u"TableGroups", groupsTable);
        access.Set(u"EnableExit", tv::VBool(true));
        access.Set(u"ShowUsers", tv::VBool(false));
        access.Set(u"NeedLogin", tv::VBool(false));
        return access;
    }

    // The operator face's button of that name; the face is made first.
    QPushButton* Button(rig::Instance& access, const char* name) {
        access.Shot();
        // Every widget of the process is searched, so the comparison with this instance's operator
        // control is what picks the right face.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* face = dynamic_cast<tv::ControlWidget*>(w); face != nullptr && face->Bound() == access.Operator())
                return Child<QPushButton>(*face, name);
        return nullptr;
    }

    // The login dialog of the operator instance, while it is shown.
    QDialog* LoginDialog() {
        // Only visible top-level windows count. That passes over the face's button, which is also
        // named "login", and a dialog that is already hidden.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("login") && w->isVisible()) return qobject_cast<QDialog*>(w);
        return nullptr;
    }

    // Delivers what was posted and lets the dialogs' queues answer, and what their answers post in turn.
    void Settle() {
        for (int i = 0; i < 4; ++i)
            rig_.Wait(1);
    }

    // Starts the project (the unregistered user logs in) and logs `name` in with `password` through the dialog.
    void Start(rig::Instance&) {
        rig_.Run(true);
        Settle();
    }
    // Success is read from the dialog having gone. After a refused attempt it stays open, and the
    // next call types into it again instead of pressing the button. The caller must be logged out,
    // since the button logs out while a user is in.
    bool LogIn(rig::Instance& access, const QString& name, const QString& password) {
        if (LoginDialog() == nullptr) Button(access, "login")->click();
        QDialog* login = LoginDialog();
        if (login == nullptr) return false;
        // The name is typed, not chosen from the entries, so names that no record holds can be
        // tried as well.
        Child<QComboBox>(*login, "user")->setEditText(name);
        Child<QLineEdit>(*login, "password")->setText(password);
        Child<QPushButton>(*login, "enter")->click();
        // `login` is not used after the click, because a successful entry closes the dialog;
        // LoginDialog() looks for it anew.
        Settle();
        return LoginDialog() == nullptr;
    }

    // Opens the management dialog from the face and hands it to `act` while it runs.
    void Manage(rig::Instance& access, std::function<void(QDialog&, QTableWidget&)> act) {
        // Guards against a dialog that never opens: the expectations inside `act` would then not
        // run at all, and the test would pass without them.
        bool ran = false;
        // The handler has to be registered before the click, as the dialog runs inside it. An
        // ASSERT failing in `act` leaves only `act`, so the dialog is still closed here and the
        // click can return.
        rig::OnNextDialog([&](QDialog& dialog) {
            ran = true;
            Settle();  // the lists are read
            act(dialog, *Child<QTableWidget>(dialog, "list"));
            // `act` may already have ended the dialog, as when the logged in user deletes their
            // own record, so it is rejected only while visible.
            if (dialog.isVisible()) dialog.reject();
        });
        Button(access, "manage")->click();
        Settle();
        EXPECT_TRUE(ran);
    }

    // The editor laid over a cell of the list, while one is.
    static QWidget* Editor(QTableWidget& list) {
        // Only direct children of the viewport are looked at, which leaves out the line edit
        // inside an editable combo box. A closed editor may linger hidden until it is deleted,
        // hence the test for visibility.
        for (QWidget* w : list.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) return w;
        return nullptr;
    }

    // A double click on a cell, as the mouse makes it; true when an editor opened over it.
    static bool OpenCell(QTableWidget& list, int row, int column) {
        // The item is scrolled into view first, since its rectangle is measured in viewport
        // coordinates and the events are sent to the viewport.
        list.scrollToItem(list.item(row, column));
        const QPointF at = list.visualItemRect(list.item(row, column)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event, so a release carries none, while
            // a press and a double click carry the left one.
            QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &event);
        }
        // False is a result of its own: it is how a test shows that a cell cannot be edited.
        return Editor(list) != nullptr;
    }

    // Edits a cell through its editor as the user would: a double click, the text or the entry, then Enter.
    static void EditCell(QTableWidget& list, int row, int column, const QString& text) {
        // Leaves only this function when no editor opens; the calling test goes on and shows the
        // failure at its later checks too.
        ASSERT_TRUE(OpenCell(list, row, column));
        QWidget* editor = Editor(list);
        // Texts are typed into a line edit, while a combo box takes only an entry it already has:
        // findText gives -1 for an unknown one, which selects nothing.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(text));
        // sendEvent delivers at once, so Enter must commit and close the editor before the check
        // below, without a turn of the event loop.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        EXPECT_EQ(Editor(list), nullptr);
    }

    // Finds the first row whose name cell holds the text now, including edits not yet applied, and
    // gives -1 when there is none. Rows move when the lists are read again, so indexes should be
    // looked up anew after that.
    static int RowOf(QTableWidget& list, const QString& name) {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.item(r, 0)->text() == name) return r;
        return -1;
    }

    // Reads through a connection of its own, so it shows what reached the database and not what a
    // dialog displays. Rows come in id order: with ids 1, 2, 4 and 5 left, index 3 is the record
    // with id 5.
    std::vector<QStringList> Rows(const char* table) {
        COdbcConnection connection;
        EXPECT_TRUE(connection.ConnectOdbc(backend_->Settings()));
        QStringList columns;
        std::vector<QStringList> rows;
        // EXPECT and not ASSERT, because googletest's fatal assertions return without a value and
        // this function returns one.
        EXPECT_TRUE(connection.OpenQuery({"SELECT * FROM " + Q(table) + " ORDER BY 1", {}}))
            << connection.LastError().toStdString();
        connection.FetchAll(columns, rows);
        return rows;
    }

    // Members are destroyed in reverse order: the backend, then the rig with its instances, then
    // the answers. TearDown has removed the pointer to the answers before any of that.
    Answers answers_;
    rig::Rig rig_;
    std::unique_ptr<Backend> backend_;
};

// Walks one instance through a restart, four refused logins, a good login and a logout. After each
// step the pins, the Registration events and the face's buttons have to agree.
TEST_P(Access, AUserLogsInWithTheRightsOfTheGroupAndAWrongOrEmptyPasswordNever) {
    rig::Instance& access = MakeAccess();
    Start(access);
    // Whoever was logged in (the login is the library's), a run start leaves the unregistered user logged in.
    ASSERT_TRUE(LogIn(access, "olga", "abcDEF12"));
    access.ClearSent();
    rig_.Run(false);
    rig_.Run(true);
    Settle();
    // The whole list is compared, so the restart must send the text exactly once.
    EXPECT_EQ(TextsOn(access, kUserPin), QStringList{kPseudo});
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Вход пользователя " + kPseudo});
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"Незарегистрированный", 0}));
    EXPECT_EQ(Button(access, "login")->text(), QStringLiteral("Вход"));
    EXPECT_FALSE(Button(access, "manage")->isEnabled());
    access.ClearSent();
    // The count is kept so that the refused logins can be shown to have fired no Registration.
    const std::size_t registrations = Registrations(access).size();

    // A wrong case, the refused marker's empty password, the unregistered user and an unknown name.
    EXPECT_FALSE(LogIn(access, "ivan", "secret12"));
    // The stored digest does match the empty password here, so only the explicit refusal keeps
    // this user out.
    EXPECT_FALSE(LogIn(access, "nobody", ""));
    EXPECT_FALSE(LogIn(access, "Незарегистрированный", ""));
    EXPECT_FALSE(LogIn(access, "ivan' OR '1'='1", "x' OR '1'='1"));
    EXPECT_EQ(answers_.texts, QStringList(4, QStringLiteral("Введен неверный пароль")));
    // A refused attempt names the user when the record exists, as for ivan and nobody. The
    // unregistered user and the injected name both end up under the unregistered user's text.
    EXPECT_EQ(TextsOn(access, kEventPin), (QStringList{"Безуспешная попытка входа, пользователь ivan, группа admins",
                                                       "Безуспешная попытка входа, пользователь nobody, группа guests",
                                                       "Безуспешная попытка входа, пользователь " + kPseudo,
                                                       "Безуспешная попытка входа, пользователь " + kPseudo}));
    EXPECT_EQ(Registrations(access).size(), registrations);

    access.ClearSent();
    // The dialog is still open from the refused attempts, so this types into the same one.
    ASSERT_TRUE(LogIn(access, "olga", "abcDEF12"));
    EXPECT_EQ(TextsOn(access, kUserPin), QStringList{"olga, группа operators"});
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Вход пользователя olga, группа operators"});
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"olga", 1}));
    EXPECT_EQ(Button(access, "login")->text(), QStringLiteral("Выход"));
    // Rights of 1 are enough to open the management, where such a user can change their own
    // password.
    EXPECT_TRUE(Button(access, "manage")->isEnabled());

    // Logging out by the button.
    access.ClearSent();
    Button(access, "login")->click();
    Settle();
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Выход пользователя olga, группа operators"});
    EXPECT_EQ(TextsOn(access, kUserPin), QStringList{kPseudo});
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"Незарегистрированный", 0}));
    EXPECT_EQ(Button(access, "login")->text(), QStringLiteral("Вход"));
}

TEST_P(Access, RightsComeFromTheConfiguredGroupsTable) {
    ASSERT_TRUE(Run(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 %4, %5 INTEGER);")
                        .arg(Q("roles"), Q("#"), Q("Группа"), backend_->Text(), Q("Права"))));
    // olga's group id is 2, which is operators with rights 1 in the default table but keepers with
    // rights 2 here. The result therefore shows which table was read.
    ASSERT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'chiefs', 0), (2, 'keepers', 2);").arg(Q("roles"))));
    rig::Instance& access = MakeAccess(QStringLiteral("roles"));
    Start(access);
    ASSERT_TRUE(LogIn(access, "olga", "abcDEF12"));
    EXPECT_EQ(TextsOn(access, kUserPin).back(), QStringLiteral("olga, группа keepers"));
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"olga", 2}));
    // An administrator by that table: the management lists the users and the groups dialog the roles.
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        // The four seeded users and the unregistered one, who heads the list without having a
        // record.
        EXPECT_EQ(list.rowCount(), 5);
        EXPECT_TRUE(Child<QPushButton>(dialog, "groups")->isEnabled());
    });
}

// Users and groups tables named by words that the servers reserve are read as any others.
TEST_P(Access, TablesNamedByReservedWordsAreRead) {
    // The default tables stay beside these. There olga would be an operator with rights 1; here
    // her group id 1 makes her a chief with rights 2, so the checks tell the two pairs of tables
    // apart.
    MakeTables(QStringLiteral("order"), QStringLiteral("desc"));
    ASSERT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'chiefs', 2);").arg(Q("desc"))));
    ASSERT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'olga', 1, '%2');").arg(Q("order"), kOlga)));
    rig::Instance& access = MakeAccess(QStringLiteral("desc"));
    access.Set(u"TableUsers", QStringLiteral("order"));
    Start(access);
    ASSERT_TRUE(LogIn(access, "olga", "abcDEF12"));
    EXPECT_EQ(TextsOn(access, kUserPin).back(), QStringLiteral("olga, группа chiefs"));
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"olga", 2}));
}

// The logged in user has to be followed by record and not by position. The unregistered user takes
// position 0, so petr is at 3 at first; once ivan is deleted he moves to 2, and position 3 belongs
// to nobody.
TEST_P(Access, AUserWhoseRecordIsGoneIsLoggedOutAndAnotherKeepsTheirPlace) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "petr", "Petr#2026"));
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"petr", 2}));
    // A user listed before petr goes: petr is still the one logged in, with his rights.
    ASSERT_TRUE(Run(QStringLiteral("DELETE FROM %1 WHERE %2 = 1;").arg(Q("users"), Q("#"))));
    access.ClearSent();
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        EXPECT_EQ(list.rowCount(), 4);
        const int petr = RowOf(list, "petr");
        ASSERT_GE(petr, 0);
        // The background colour that marks the logged in user's row.
        EXPECT_EQ(list.item(petr, 0)->background().color(), QColor(197, 243, 210));
        EXPECT_TRUE(Child<QPushButton>(dialog, "add")->isEnabled());
    });
    // Reading the lists again while petr is still there must not look like a new login or a
    // logout.
    EXPECT_TRUE(TextsOn(access, kEventPin).isEmpty());

    // Now petr himself goes, deleted by another client: the next reading logs him out, and his rights go.
    ASSERT_TRUE(Run(QStringLiteral("DELETE FROM %1 WHERE %2 = 3;").arg(Q("users"), Q("#"))));
    // Opening the management reads the tables again, and this is where the missing record is
    // noticed.
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        EXPECT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("Незарегистрированный"));
        for (const char* name : {"add", "delete", "groups"})
            EXPECT_FALSE(Child<QPushButton>(dialog, name)->isEnabled()) << name;
    });
    // The text still gives petr's name and group although his record is gone, so it has to come
    // from what was read earlier.
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Выход пользователя petr, группа admins"});
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"Незарегистрированный", 0}));
    EXPECT_EQ(TextsOn(access, kUserPin).back(), kPseudo);
}

TEST_P(Access, AnAdministratorAddsRenamesAndDeletesUsersWithHostileNamesKeptAsTexts) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    access.ClearSent();
    // Holds the characters that could end a quoted text or identifier: a single quote, a backtick
    // and a double quote, along with a statement that would drop the users table.
    const QString hostile = QStringLiteral("x'); DROP TABLE users; -- `b\"c;");
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        ASSERT_EQ(list.rowCount(), 5);
        Child<QPushButton>(dialog, "add")->click();
        // "add" appends at the end, so with five rows the new ones get indexes 5, 6 and 7, which
        // the edits below rely on.
        const int fresh = list.rowCount() - 1;
        EditCell(list, fresh, 0, hostile);
        EditCell(list, fresh, 1, "operators");
        EditCell(list, fresh, 2, "Str0ng!pw");
        // The mask is longer than the nine characters typed, so it does not give away the
        // password's length.
        EXPECT_EQ(list.item(fresh, 2)->text(), QStringLiteral("************"));
        // A second new user with too simple a password, and olga renamed to a name that is taken.
        Child<QPushButton>(dialog, "add")->click();
        EditCell(list, fresh + 1, 0, "weak");
        EditCell(list, fresh + 1, 1, "guests");
        EditCell(list, fresh + 1, 2, "abc");
        // A name that no statement carries whole is not written at all.
        Child<QPushButton>(dialog, "add")->click();
        // This record is dropped without a message: only two are expected further down, for olga's
        // taken name and for the weak password.
        EditCell(list, fresh + 2, 0, QStringLiteral("nul") + QChar(0) + QStringLiteral("name"));
        EditCell(list, fresh + 2, 1, "guests");
        EditCell(list, fresh + 2, 2, "Str0ng!pw");
        EditCell(list, RowOf(list, "olga"), 0, "ivan");
        list.selectRow(RowOf(list, "petr"));
        Child<QPushButton>(dialog, "delete")->click();
        Child<QPushButton>(dialog, "apply")->click();
        Settle();  // the events, then the lists read again
        // The lists have been read from the database again, so rows that were refused are gone
        // from the dialog too.
        EXPECT_EQ(RowOf(list, "petr"), -1);
        EXPECT_GE(RowOf(list, hostile), 0);
        EXPECT_EQ(RowOf(list, "weak"), -1);
    });
    // In the order of the list: olga's record before the new ones.
    EXPECT_EQ(answers_.texts,
              (QStringList{"Пользователь с таким именем уже существует", "Недостаточно сложный пароль!!!"}));
    EXPECT_EQ(TextsOn(access, kEventPin), (QStringList{"Удаление пользователя petr, группа admins",
                                                       "Добавление пользователя " + hostile + ", группа operators"}));
    // Four seeded records, less petr, plus the one accepted addition.
    const auto users = Rows("users");
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[1], (QStringList{"2", "olga", "2", kOlga}));
    // The new id is 5, one above the highest in use, and not petr's freed 3.
    EXPECT_EQ(users[3], (QStringList{"5", hostile, "2", kStrong}));
    EXPECT_EQ(Rows("groups").size(), 3u);
}

// EnableExit is off, which disables the button while a user is logged in. Deleting one's own
// record still has to log out.
TEST_P(Access, DeletingTheLoggedInUserLogsThemOutAndClosesTheDialog) {
    rig::Instance& access = MakeAccess();
    access.Set(u"EnableExit", tv::VBool(false));
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    EXPECT_FALSE(Button(access, "login")->isEnabled());
    access.ClearSent();
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        list.selectRow(RowOf(list, "ivan"));
        Child<QPushButton>(dialog, "delete")->click();
        Child<QPushButton>(dialog, "apply")->click();
        Settle();
        // The dialog closes by itself, since the user it was opened for no longer exists.
        EXPECT_FALSE(dialog.isVisible());
    });
    // The deletion is told before the logout that follows from it.
    EXPECT_EQ(TextsOn(access, kEventPin),
              (QStringList{"Удаление пользователя ivan, группа admins", "Выход пользователя ivan, группа admins"}));
    EXPECT_EQ(Registrations(access).back(), (std::pair<QString, std::int32_t>{"Незарегистрированный", 0}));
    EXPECT_EQ(Rows("users").size(), 3u);
    // The button offers login again, and may be used although logout may not.
    EXPECT_EQ(Button(access, "login")->text(), QStringLiteral("Вход"));
    EXPECT_TRUE(Button(access, "login")->isEnabled());
}

// The host may close the control while its management dialog runs: the dialog ends, and nothing of the closed
// control is touched afterwards.
TEST_P(Access, ClosingTheControlWhileItsManagementDialogRunsEndsTheDialog) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    bool ended = false;
    // Manage is not used here, because it touches the dialog after its callback, and by then this
    // dialog may be destroyed.
    rig::OnNextDialog([&](QDialog& dialog) {
        Settle();
        // Destroying the control may delete the dialog; the QPointer then turns null, where a
        // plain reference would dangle.
        QPointer<QDialog> watched(&dialog);
        rig_.Destroy(&access);
        Settle();
        ended = !watched || !watched->isVisible();
        // A dialog that stayed open is closed by hand, so that the click returns and the test
        // fails instead of hanging.
        if (watched && watched->isVisible()) watched->reject();
    });
    Button(access, "manage")->click();
    // `access` refers to a destroyed instance from here on and must not be used.
    Settle();
    EXPECT_TRUE(ended);
}

TEST_P(Access, AUserWithoutAdministrationChangesOnlyTheirOwnPassword) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "olga", "abcDEF12"));
    access.ClearSent();
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        // Without administration the list holds only the user's own row.
        ASSERT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.item(0, 0)->text(), QStringLiteral("olga"));
        for (const char* name : {"add", "delete", "groups"})
            EXPECT_FALSE(Child<QPushButton>(dialog, name)->isEnabled()) << name;
        EXPECT_FALSE(OpenCell(list, 0, 0));  // the name is not hers to change
        EditCell(list, 0, 2, "N3w-pass");
        Child<QPushButton>(dialog, "apply")->click();
        Settle();
    });
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Изменение пароля пользователя olga, группа operators"});
    // Index 1 is the record with id 2; only its digest has changed.
    EXPECT_EQ(Rows("users")[1], (QStringList{"2", "olga", "2", kNewOlga}));
    // The restart logs olga out, so that the button offers a login again.
    rig_.Run(false);
    rig_.Run(true);
    Settle();
    EXPECT_FALSE(LogIn(access, "olga", "abcDEF12"));
    EXPECT_TRUE(LogIn(access, "olga", "N3w-pass"));
}

TEST_P(Access, GroupsAreAddedAndRenamedOnlyToFreeNames) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    access.ClearSent();
    const QString hostile = QStringLiteral("g`; DROP TABLE groups; --\"'");
    Manage(access, [&](QDialog& manage, QTableWidget&) {
        // The groups dialog opens from inside the management dialog, so its handler is registered
        // here, before the click that opens it.
        rig::OnNextDialog([&](QDialog& groups) {
            Settle();
            EXPECT_EQ(groups.windowTitle(), QStringLiteral("Группы"));
            QTableWidget& list = *Child<QTableWidget>(groups, "list");
            ASSERT_EQ(list.rowCount(), 3);
            EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("Администрирование"));
            Child<QPushButton>(groups, "add")->click();
            EditCell(list, 3, 0, hostile);
            EditCell(list, 3, 1, "Квитирование");
            EditCell(list, 2, 0, "admins");  // taken
            EditCell(list, 1, 1, "Нет");     // operators lose their rights
            Child<QPushButton>(groups, "apply")->click();
            Settle();
            groups.reject();
        });
        Child<QPushButton>(manage, "groups")->click();
    });
    EXPECT_EQ(answers_.texts, QStringList{"Такая группа уже существует"});
    // Events follow the order of the rows and not of the edits: operators at row 1 was edited last
    // but comes before the new group at row 3. The refused renaming of guests tells nothing.
    EXPECT_EQ(TextsOn(access, kEventPin),
              (QStringList{"Изменение данных группы operators", "Добавление группы " + hostile}));
    const auto groups = Rows("groups");
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[1], (QStringList{"2", "operators", "0"}));
    EXPECT_EQ(groups[2], (QStringList{"3", "guests", "0"}));
    // Stored with the next id, 4, and the rights 1 that "Квитирование" stands for.
    EXPECT_EQ(groups[3], (QStringList{"4", hostile, "1"}));
}

TEST_P(Access, EachAccessEventIsATextAndAnIndexOutsideItsListIsIgnored) {
    rig::Instance& access = MakeAccess();
    access.Set(u"NeedLogin", tv::VBool(true));
    // Stands for the host program's window. It is shown before the start, so that it has a window
    // handle when the login dialog opens.
    QMainWindow program;
    program.show();
    Start(access);
    ASSERT_NE(LoginDialog(), nullptr);  // shown at the run start
    ASSERT_NE(LoginDialog()->windowHandle(), nullptr);
    EXPECT_EQ(LoginDialog()->windowHandle()->transientParent(), program.windowHandle())
        << "the login stays above the program's window";
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    access.ClearSent();
    const tv::WindowHandle window = access.Operator()->Handle();
    // The index is a position in a list and not a record's id. Users count from the unregistered
    // one at 0, so 2 is olga and 4 is nobody; groups count from admins at 0, so 2 is guests.
    struct Case {
        std::int32_t code;
        std::int64_t index;
        const char* text;  // nothing sent when null
    };
    // Codes 8 to 128 take a position among the users and 256 to 2048 one among the groups. The
    // rows without a text try positions past the end (5 for users, 4 for groups), a negative one,
    // and codes that are not known.
    for (const Case& c :
         {Case{8, 2, "Добавление пользователя olga, группа operators"},
          Case{16, 2, "Изменение данных пользователя olga, группа operators"},
          Case{32, 3, "Изменение данных пользователя petr, группа admins"},
          Case{64, 4, "Изменение пароля пользователя nobody, группа guests"},
          Case{128, 2, "Удаление пользователя olga, группа operators"}, Case{256, 0, "Добавление группы admins"},
          Case{512, 1, "Изменение данных группы operators"}, Case{1024, 2, "Изменение данных группы guests"},
          Case{2048, 2, "Удаление группы guests"}, Case{512, 4, nullptr},  // a user's index, but no group's
          Case{8, 5, nullptr}, Case{8, -1, nullptr}, Case{3, 1, nullptr}, Case{4096, 0, nullptr},
          Case{1, 1, nullptr}}) {  // the user already logged in: nothing
        access.ClearSent();
        // The message is posted and not sent, so nothing has arrived until Settle runs the queue.
        tv::PostMessage(window, jov::access::kAccessEvent, tv::WParam(c.code), tv::LParam(c.index));
        Settle();
        EXPECT_EQ(TextsOn(access, kEventPin), c.text ? QStringList{QString::fromUtf8(c.text)} : QStringList())
            << c.code << " " << c.index;
        // None of these events changes who is logged in, so the user pin stays silent.
        EXPECT_TRUE(TextsOn(access, kUserPin).isEmpty());
    }
}

TEST_P(Access, AUserWhoseGroupIsGoneIsStillRenamedByItsId) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    // Removes guests, while nobody's record goes on pointing at group id 3.
    ASSERT_TRUE(Run(QStringLiteral("DELETE FROM %1 WHERE %2 = 3;").arg(Q("groups"), Q("#"))));
    access.ClearSent();
    Manage(access, [&](QDialog& dialog, QTableWidget& list) {
        const int nobody = RowOf(list, "nobody");
        ASSERT_GE(nobody, 0);
        EXPECT_EQ(list.item(nobody, 1)->text(), QString());
        EditCell(list, nobody, 0, "nemo");
        // Two new users of one name: each finds the other.
        for (int i = 0; i < 2; ++i) {
            // Both rows are new and neither is in the table yet, so the check for a taken name has
            // to look at the other rows of the list as well. Each twin is refused, which gives two
            // messages and no record.
            Child<QPushButton>(dialog, "add")->click();
            const int fresh = list.rowCount() - 1;
            EditCell(list, fresh, 0, "twin");
            EditCell(list, fresh, 1, "admins");
            EditCell(list, fresh, 2, "Str0ng!pw");
        }
        Child<QPushButton>(dialog, "apply")->click();
    });
    EXPECT_EQ(answers_.texts, QStringList(2, QStringLiteral("Пользователь с таким именем уже существует")));
    // The group's name is empty at the end, because no group has the id 3 any more.
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList{"Изменение данных пользователя nemo, группа "});
    const auto users = Rows("users");
    ASSERT_EQ(users.size(), 4u);
    // The renaming leaves the group id 3 and the digest as they were.
    EXPECT_EQ(users[3], (QStringList{"4", "nemo", "3", kMarker}));
}

// Records that another client removed while the dialogs were open: their writes find no row and tell no event.
TEST_P(Access, AWriteThatFindsNoRowTellsNoEvent) {
    rig::Instance& access = MakeAccess();
    Start(access);
    ASSERT_TRUE(LogIn(access, "ivan", "Secret12"));
    access.ClearSent();
    Manage(access, [&](QDialog& manage, QTableWidget& list) {
        // The dialog has read its lists already, so olga and petr still have rows that can be
        // edited and deleted.
        ASSERT_TRUE(Run(QStringLiteral("DELETE FROM %1 WHERE %2 IN ('olga', 'petr');").arg(Q("users"), Q("Имя"))));
        EditCell(list, RowOf(list, "olga"), 0, "olga2");
        list.selectRow(RowOf(list, "petr"));
        Child<QPushButton>(manage, "delete")->click();
        Child<QPushButton>(manage, "apply")->click();
        Settle();
        rig::OnNextDialog([&](QDialog& groups) {
            Settle();
            QTableWidget& rows = *Child<QTableWidget>(groups, "list");
            ASSERT_TRUE(Run(QStringLiteral("DELETE FROM %1 WHERE %2 = 'guests';").arg(Q("groups"), Q("Группа"))));
            // Row 2 is guests, read before its record was removed.
            EditCell(rows, 2, 0, "visitors");
            Child<QPushButton>(groups, "apply")->click();
            Settle();
            groups.reject();
        });
        Child<QPushButton>(manage, "groups")->click();
    });
    // An event is told only for a write that changed a record; the update and the deletion of
    // users and the update of a group all found none.
    EXPECT_EQ(TextsOn(access, kEventPin), QStringList());
    EXPECT_EQ(Rows("users").size(), 2u);
    EXPECT_EQ(Rows("groups").size(), 2u);
}

// Each try has to end with a message and a hidden login dialog. The two names close a backtick and
// a double quote in turn, the characters that may surround an identifier.
TEST_P(Access, HostileTableNamesReadNothingAndDropNothing) {
    rig::Instance& access = MakeAccess();
    access.Set(u"TableUsers", QStringLiteral("users`; DROP TABLE groups; --"));
    access.Set(u"ShowUsers", tv::VBool(true));
    Start(access);
    Button(access, "login")->click();
    Settle();
    EXPECT_EQ(LoginDialog(), nullptr);  // nothing read: told, and hidden again
    access.Set(u"TableUsers", QStringLiteral("users\"; DROP TABLE groups; --"));
    Button(access, "login")->click();
    Settle();
    // A data source that would add a keyword to the connection is not connected to at all.
    access.Set(u"TableUsers", QStringLiteral("users"));
    const QString source = access.Get(u"DSN")->ToText().value_or(QString());
    access.Set(u"DSN", source + QStringLiteral(";DATABASE=mysql"));
    Button(access, "login")->click();
    Settle();
    EXPECT_EQ(LoginDialog(), nullptr);
    access.Set(u"DSN", source);
    // One message for each of the three tries: two table names and one data source.
    EXPECT_EQ(answers_.texts, QStringList(3, QStringLiteral("Нет подключения к БД пользователей")));
    EXPECT_EQ(Rows("groups").size(), 3u);
    EXPECT_EQ(Rows("users").size(), 4u);
    // Shown with the names once the settings are right.
    Button(access, "login")->click();
    Settle();
    ASSERT_NE(LoginDialog(), nullptr);
    // The four users and the unregistered one, listed because ShowUsers is on.
    EXPECT_EQ(Child<QComboBox>(*LoginDialog(), "user")->count(), 5);
}

// The backend's name becomes part of each test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Access, ::testing::ValuesIn(Backend::Names()),
                         [](const auto& info) { return info.param; });

// A boolean as the getter gives it, all 16 bits.
std::int16_t Raw(rig::Instance& instance, QStringView name) {
    // The raw value matters: a COM true is usually -1, while these getters must answer 1, and a
    // comparison as bool would not tell them apart. A missing property or one of another type
    // gives -99.
    const auto value = instance.Get(name);
    return value && value->Get<tv::VBool>() ? value->Get<tv::VBool>()->raw : std::int16_t(-99);
}

// Needs no database, so it uses a rig of its own and not the fixture.
TEST(AccessSettings, AreSharedByEveryInstanceAndSurviveASavedProjectWithThePasswordProtected) {
    rig::Rig rig;
    rig::Instance& first = rig.Make(kProgId, true);
    rig::Instance& second = rig.Make(kProgId);
    first.Set(u"TableUsers", QStringLiteral("people"));
    EXPECT_EQ(second.Get(u"TableUsers")->ToText(), QStringLiteral("people"));
    first.Set(u"Password", QStringLiteral("clear"));
    // The getter gives the protected form and never the clear text, which Reveal restores.
    const QString kept = second.Get(u"Password")->ToText().value_or("");
    EXPECT_TRUE(tv::secret::IsProtected(kept));
    EXPECT_EQ(tv::secret::Reveal(kept), QStringLiteral("clear"));
    // The instance's own settings, whose getters answer 1 or 0.
    EXPECT_EQ(Raw(first, u"EnableExit"), 1);
    first.Set(u"EnableExit", tv::VBool(false));
    first.Set(u"NeedLogin", tv::VBool(true));
    first.Set(u"ShowUsers", tv::VBool(true));
    EXPECT_EQ(Raw(first, u"NeedLogin"), 1);
    // The table names and the password are shared, but this flag belongs to each instance: setting
    // it on the first leaves the second at 0.
    EXPECT_EQ(Raw(second, u"NeedLogin"), 0);
    rig::Instance& opened = rig.SaveAndOpen(first);
    // The saved text comes back unchanged, so opening a project must not protect an already
    // protected password once more.
    EXPECT_EQ(opened.Get(u"Password")->ToText(), kept);
    EXPECT_EQ(opened.Get(u"TableUsers")->ToText(), QStringLiteral("people"));
    EXPECT_EQ(Raw(opened, u"EnableExit"), 0);
    EXPECT_EQ(Raw(opened, u"NeedLogin"), 1);
    EXPECT_EQ(Raw(opened, u"ShowUsers"), 1);

    const auto& pins = first.Pins();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].shortName, QStringLiteral("Пользователь"));
    EXPECT_EQ(pins[0].type, PinType::OUT_STRING);
    EXPECT_EQ(pins[1].shortName, QStringLiteral("Событие"));
    EXPECT_EQ(pins[2].type, PinType::IN_MANAGE);
}

}  // namespace
}  // namespace jov::access
