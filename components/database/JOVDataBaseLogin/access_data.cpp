// Reading and writing the users and groups tables of the access point. The reading and the writing run on a
// dialog's work queue with a snapshot of the settings; what they find is taken on the GUI thread.
#include "components/database/JOVDataBaseLogin/access_data.h"

#include "components/database/JOVDataBaseLogin/password.h"
#include "platform/files/numbers.h"
#include "platform/secret/secret.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

namespace jov::access {

using database::COdbcConnection;
using database::Outcome;
using database::ServerKind;
using database::Statement;

namespace {

// Bounds the users query and the groups query separately, so one reading takes in at most this
// many rows of each table.
constexpr std::uint32_t kRowLimit = 1000;

// The texts shown when a change is refused: a user of that name already exists, the password is
// not complex enough, such a group already exists.
const QString kNameTaken = QStringLiteral("Пользователь с таким именем уже существует");
const QString kTooSimple = QStringLiteral("Недостаточно сложный пароль!!!");
const QString kGroupTaken = QStringLiteral("Такая группа уже существует");

std::int32_t Integer(const QString& text) {
    return tv::LeadingInteger(text);
}

// Puts the event in the queue of the control's window and returns without waiting for it to be
// handled. The index is a plain position in a list, so it has meaning only against the list it was
// taken from.
void Post(tv::WindowHandle control, std::int32_t code, std::int64_t index) {
    tv::PostMessage(control, kAccessEvent, tv::WParam(code), tv::LParam(index));
}

void Refuse(tv::WindowHandle owner, const QString& text) {
    tv::Questions::Current().Message(owner, text, QString(), tv::Buttons::Ok, tv::Icon::None);
}

// A text that a statement's value carries whole: the drivers end a value at a NUL.
bool Storable(const QString& text) {
    return !text.contains(QChar(0));
}

// The names of one connection's statements, quoted by its server's rule.
class Names {
public:
    // Keeps references to the connection's dialect and to the settings, so both must outlive this
    // object. The callers build it on the stack after a successful Connect, beside the connection
    // it refers to.
    Names(const COdbcConnection& connection, const AccessSettings& settings)
        : dialect_(connection.SqlDialect()), settings_(settings) {}

    // Gives nothing when the dialect cannot quote the name, and the callers then give up before
    // any SQL is built. A qualified name quotes the database and the table separately and joins
    // them with a dot, so a dot inside either name is not taken for the separator.
    std::optional<QString> Table(const QString& name, bool qualified = false) const {
        auto table = dialect_.QuoteIdentifier(name);
        if (!table) return std::nullopt;
        // Only a server has databases to qualify a name with; the file database is its own.
        if (!qualified || dialect_.Kind() != ServerKind::MySql) return table;
        const auto base = dialect_.QuoteIdentifier(settings_.database);
        if (!base) return std::nullopt;
        return *base + u'.' + *table;
    }
    // The column names are literals in this file, not settings, which is why a name that cannot be
    // quoted becomes an empty text here instead of a failure that each caller must test.
    QString Column(const char16_t* name) const {
        return dialect_.QuoteIdentifier(QString::fromUtf16(name)).value_or(QString());
    }
    const database::Dialect& Dialect() const { return dialect_; }

private:
    const database::Dialect& dialect_;
    const AccessSettings& settings_;
};

// The rows of a query, or nothing when it fails.
std::optional<std::vector<QStringList>> Query(COdbcConnection& connection, const Statement& statement) {
    QStringList columns;
    std::vector<QStringList> rows;
    if (!connection.Query(statement, columns, rows)) return std::nullopt;
    return rows;
}

// Whether a write changed a row: a record that another client removed meanwhile leaves the statement done with
// nothing written, and tells no event.
bool Wrote(COdbcConnection& connection, const Statement& statement) {
    return connection.ExecuteStatement(statement) == Outcome::Done && connection.AffectedRows() > 0;
}

// The largest "#" of a table, 0 when it is empty or the query fails.
std::int32_t QueryLastId(COdbcConnection& connection, const Names& names, const QString& table) {
    const auto name = names.Table(table);
    if (!name) return 0;
    const auto& d = names.Dialect();
    // Sorting by the key downwards and taking one row gives the maximum. The limit has a place
    // both after SELECT and at the end, since SQL dialects differ in where they accept it. All the
    // texts go into one arg call, which replaces the markers in a single pass, so a "%1" inside a
    // table name is not expanded again.
    const auto rows = Query(connection, {QStringLiteral("SELECT %1%2 FROM %3 ORDER BY %2 DESC%4")
                                             .arg(d.LimitHead(1), names.Column(u"#"), *name, d.LimitTail(1)),
                                         {}});
    return !rows || rows->empty() || rows->front().isEmpty() ? 0 : Integer(rows->front().front());
}

// The "#" of the first group of that name; nothing when none has it or the query fails.
std::optional<std::int32_t> GroupId(COdbcConnection& connection, const Names& names, const QString& table,
                                    const QString& group) {
    const auto name = names.Table(table);
    if (!name) return std::nullopt;
    const auto& d = names.Dialect();
    // The group's name is bound as a value and not put into the SQL text, so quotes in it need no
    // escaping. Without an ORDER BY, the server chooses which row comes first when several groups
    // share the name.
    const auto rows =
        Query(connection, {QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 = ?%5")
                               .arg(d.LimitHead(1), names.Column(u"#"), *name, names.Column(u"Группа"), d.LimitTail(1)),
                           {group}});
    if (!rows || rows->empty() || rows->front().isEmpty()) return std::nullopt;
    return Integer(rows->front().front());
}

// The placeholders are filled by position, so the values must stand in the order of the
// assignments, and the id is added last for the WHERE clause. Renaming record 12 and moving it to
// group 3 gives two assignments and the values name, "3", "12". At least one assignment is needed
// for valid SQL; UserWrites and GroupWrites drop updates that would have none.
Statement Update(const QString& table, const QString& key, const QStringList& assignments, QStringList values,
                 std::int32_t id) {
    values << QString::number(id);
    return {QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, assignments.join(u", "), key), values};
}

}  // namespace

// Stands at position 0 of the users, both at the start and after each reading. Real users
// therefore begin at position 1, and a position of 0 can mean that nobody is logged in. Its rights
// of 0 make the rights checks fail without a special case.
UserRecord PseudoUser() {
    UserRecord pseudo;
    pseudo.id = 0;
    pseudo.name = QStringLiteral("Незарегистрированный");
    pseudo.group = QStringLiteral("Не задана");
    pseudo.rights = 0;
    return pseudo;
}

// --- settings ------------------------------------------------------------------------------------------------------

bool AccessSettings::Connect(COdbcConnection& connection) const {
    // The file database needs no user; a server does.
    if (dataSource.isEmpty() || database.isEmpty() || (user.isEmpty() && kind != ServerKind::Sqlite)) return false;
    // Never an empty password in place of one that does not open (the control reports that).
    const auto clear = tv::secret::Reveal(password);
    // A password that cannot be revealed is kept apart from one that is revealed as empty: the
    // first ends the attempt here, the second is passed on to the connection.
    if (!clear) return false;
    return connection.ConnectOdbc(server.isEmpty() ? QStringLiteral("127.0.0.1") : server, dataSource, database, user,
                                  *clear, std::int32_t(kind));
}

QString AccessSettings::GroupsTable() const {
    return tableGroups.isEmpty() ? QStringLiteral("groups") : tableGroups;
}

// Built on the first call, and the language guarantees that this happens once even if threads race
// for it. That covers the construction only: the members have no lock and belong to the GUI
// thread.
CAccessData& CAccessData::Instance() {
    static CAccessData data;
    return data;
}

// The names read: none, acknowledgement, administration. The key 2 is the value of
// kAdministration, which AdministratorLoggedIn compares with.
CAccessData::CAccessData()
    : rightsNames_{
          {0, QStringLiteral("Нет")}, {1, QStringLiteral("Квитирование")}, {2, QStringLiteral("Администрирование")}} {}

// The texts are copied by value, so a job on the queue keeps the settings it was started with
// while the GUI thread goes on changing the properties.
AccessSettings CAccessData::Settings() const {
    return {server, dataSource, database, user, password, tableUsers, tableGroups, kind};
}

// A value without an entry gives an empty text; looking it up does not add it to the map.
QString CAccessData::RightsName(std::int32_t rights) const {
    const auto found = rightsNames_.find(rights);
    return found == rightsNames_.end() ? QString() : found->second;
}

// --- the login -------------------------------------------------------------------------------------------------------

std::int32_t CAccessData::LoggedInRights() const {
    // While the login is not yet known, loggedIn is -1 and the range test yields 0, the same
    // rights as nobody. The rights are taken from the current list, so a new reading that changes
    // the user's group rights takes effect at once.
    return loggedIn >= 0 && std::size_t(loggedIn) < users.size() ? users[std::size_t(loggedIn)].rights : 0;
}

// Keeps a copy of the user beside the position, because the position loses its meaning when the
// list is replaced. For 0 or -1 the copy becomes a default record with the id -1, so an id above 0
// in it shows that a real user is held. Clearing the pending flag lets the next logout be posted.
void CAccessData::SetLoggedIn(std::int32_t index, tv::WindowHandle control) {
    loggedIn = index;
    logoutPending_ = false;
    loggedInUser_ = index > 0 && std::size_t(index) < users.size() ? users[std::size_t(index)] : UserRecord();
    loggedInControl_ = index > 0 ? control : 0;
}

// The copy made at login comes first, so the user can still be named after their record has left
// the list, until SetLoggedIn replaces the copy.
UserRecord CAccessData::LoggedInUser(std::int32_t index) const {
    if (loggedInUser_.id > 0) return loggedInUser_;
    return index >= 0 && std::size_t(index) < users.size() ? users[std::size_t(index)] : PseudoUser();
}

std::int64_t CAccessData::LoginIndex(std::int64_t index) {
    // The expectation is used up by this call whatever the result, so it cannot redirect a later
    // message. If the dialog matched id 7 at position 3 and a new reading moved that user to
    // position 5, the message's 3 becomes 5.
    const std::int32_t id = std::exchange(expectedLogin_, 0);
    // An index of 0 or below names no real user and is passed through as it came.
    if (id <= 0 || index <= 0) return index;
    for (std::size_t i = 1; i < users.size(); ++i)
        if (users[i].id == id) return std::int64_t(i);
    return -1;
}

void CAccessData::PostLogout(tv::WindowHandle control, std::int32_t index) {
    // Marks the logout as under way until the control answers with SetLoggedIn. TakeLists tests
    // the flag, so a reading that arrives in between does not post a second logout.
    if (index > 0) logoutPending_ = true;
    Post(control, kLogout, index);
}

// --- reading ---------------------------------------------------------------------------------------------------------

AccessLists CAccessData::ReadLists(const AccessSettings& settings) {
    AccessLists lists;
    COdbcConnection c;
    if (!settings.Connect(c)) return lists;
    const Names names(c, settings);
    const auto& d = names.Dialect();
    const auto usersTable = names.Table(settings.tableUsers);
    const auto groupsTable = names.Table(settings.GroupsTable());
    if (!usersTable || !groupsTable) return lists;
    const QString key = names.Column(u"#"), name = names.Column(u"Имя"), group = names.Column(u"Группа");
    const QString digest = names.Column(u"Пароль"), rights = names.Column(u"Права");
    // The users' groups come from the configured groups table.
    const auto userRows = Query(c, {QStringLiteral("SELECT %1ur.%2, ur.%3, g.%4, ur.%5, g.%6 FROM %7 ur LEFT JOIN %8 "
                                                   "g ON ur.%4 = g.%2%9")
                                        .arg(d.LimitHead(kRowLimit), key, name, group, digest, rights, *usersTable,
                                             *groupsTable, d.LimitTail(kRowLimit)),
                                    {}});
    if (!userRows) return lists;
    // All columns are selected and then read by position, so the groups table must begin with the
    // id, the name and the rights, in that order.
    const auto groupRows = Query(c, {QStringLiteral("SELECT %1* FROM %2 ORDER BY %3%4")
                                         .arg(d.LimitHead(kRowLimit), *groupsTable, key, d.LimitTail(kRowLimit)),
                                     {}});
    if (!groupRows) return lists;
    lists.users.push_back(PseudoUser());
    for (const QStringList& row : *userRows)
        if (row.size() >= 5) lists.users.push_back({Integer(row[0]), -1, row[1], row[2], row[3], Integer(row[4]), 0});
    for (const QStringList& row : *groupRows)
        if (row.size() >= 3) lists.groups.push_back({Integer(row[0]), row[1], Integer(row[2]), 0});
    // Set last, when both lists are complete: TakeLists replaces the users and the groups together
    // or not at all.
    lists.read = true;
    return lists;
}

bool CAccessData::TakeLists(AccessLists lists) {
    if (!lists.read) return false;
    // This replaces the records together with their change flags, so changes not yet saved go with
    // the old lists, and positions taken before this point may name other records.
    users = std::move(lists.users);
    groups = std::move(lists.groups);
    // The logged-in user is followed by id: the rows may come in another order, and the user may have gone.
    if (loggedIn > 0 && loggedInUser_.id > 0) {
        // Position 0 belongs to the pseudo-user, so the search starts at 1 and anything not above
        // 0 means that the user is gone.
        std::int32_t found = -1;
        for (std::size_t i = 1; i < users.size(); ++i)
            if (users[i].id == loggedInUser_.id) found = std::int32_t(i);
        if (found > 0) {
            loggedIn = found;
        } else {
            // Moving to the pseudo-user takes the rights away at once, before the control has
            // handled the posted logout.
            loggedIn = 0;
            if (!logoutPending_) PostLogout(loggedInControl_, 0);
            // PostLogout marks the logout only for an index above 0, and here it is given 0, so
            // the flag has to be set separately.
            logoutPending_ = true;
        }
    }
    return true;
}

// The index must be a valid position. Names are compared exactly, including case, and the
// pseudo-user and records marked as deleted count too, so a deleted user's name is free only after
// the lists have been read again.
bool CAccessData::UserNameTaken(std::size_t index) const {
    // Every other record counts, saved or not: two new records both have the id -1.
    for (std::size_t i = 0; i < users.size(); ++i)
        if (i != index && users[i].name == users[index].name) return true;
    return false;
}

bool CAccessData::GroupNameTaken(std::size_t index) const {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (i != index && groups[i].name == groups[index].name) return true;
    return false;
}

// --- writing -------------------------------------------------------------------------------------------------------

std::vector<AccessWrite> CAccessData::UserWrites(tv::WindowHandle owner) const {
    std::vector<AccessWrite> writes;
    // Only an administrator changes other users; anybody else only their own password.
    const bool admin = AdministratorLoggedIn();
    for (std::size_t i = 0; i < users.size(); ++i) {
        const UserRecord& r = users[i];
        if (r.id == 0 || r.flags == 0) continue;
        // Anybody but an administrator needs a record that is their own and has the password flag
        // alone. The flags 0x40 pass, while 0x50, a rename together with a new password, drops the
        // whole record and not just the rename.
        if (!admin && (std::int32_t(i) != loggedIn || (r.flags & ~kUserPassword) != 0)) continue;
        AccessWrite write{AccessWrite::Update, i, r.id, r.name, r.group, r.digest, r.rights, r.flags};
        if (r.flags & kUserDeleted) {
            // Added and deleted before being saved: the database has no such row, so there is
            // nothing to remove.
            if (r.flags & kUserAdded) continue;
            write.kind = AccessWrite::Delete;
        } else if (r.flags & kUserAdded) {
            if (r.name.isEmpty() || r.group.isEmpty() || !Storable(r.name)) continue;
            if (UserNameTaken(i)) {
                Refuse(owner, kNameTaken);
                continue;
            }
            // The digest is tested here, on the GUI thread, because the refusal is shown in a
            // message and the writing has no window to show it with.
            if (IsRejectedDigest(r.digest)) {
                Refuse(owner, kTooSimple);
                continue;
            }
            write.kind = AccessWrite::Insert;
        } else {
            if (r.flags & kUserRenamed) {
                if (!Storable(r.name)) continue;
                if (UserNameTaken(i)) {
                    Refuse(owner, kNameTaken);
                    continue;
                }
            }
            if ((r.flags & kUserPassword) && IsRejectedDigest(r.digest)) {
                Refuse(owner, kTooSimple);
                continue;
            }
            // Flags outside these three would give an UPDATE with nothing to set, so such a record
            // is not passed on.
            if ((r.flags & (kUserRenamed | kUserRegrouped | kUserPassword)) == 0) continue;
        }
        writes.push_back(std::move(write));
    }
    return writes;
}

// The writes are independent of each other: one that fails adds no event, and the loop goes on
// with the next. The caller learns what was stored from the events alone, and an empty list may
// also mean that there was no connection.
AccessEvents CAccessData::WriteUsers(const AccessSettings& settings, const std::vector<AccessWrite>& writes) {
    AccessEvents events;
    COdbcConnection c;
    if (!settings.Connect(c)) return events;
    const Names names(c, settings);
    const auto table = names.Table(settings.tableUsers);
    const auto qualified = names.Table(settings.tableUsers, true);
    if (!table || !qualified) return events;
    const QString key = names.Column(u"#"), name = names.Column(u"Имя"), group = names.Column(u"Группа");
    const QString digest = names.Column(u"Пароль");
    const QString groups = settings.GroupsTable();
    for (const AccessWrite& w : writes) {
        switch (w.kind) {
            case AccessWrite::Delete:
                if (Wrote(c, {QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(*qualified, key),
                              {QString::number(w.id)}}))
                    events.emplace_back(kUserDeleted, w.index);
                break;
            case AccessWrite::Insert: {
                // The record knows its group by name while the table stores the group's id, so the
                // id is looked up at the moment of writing.
                const auto groupId = GroupId(c, names, groups, w.group);
                if (!groupId) break;  // no group of that name: no row to write
                // Asked again for each insert, because the insert before it has raised the
                // maximum. With 7 as the largest id, two new users get 8 and 9; in an empty table
                // the first gets 1.
                const std::int32_t id = QueryLastId(c, names, settings.tableUsers) + 1;
                const Statement insert{QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                                           .arg(*table, key, name, group, digest),
                                       {QString::number(id), w.name, QString::number(*groupId), w.digest}};
                if (Wrote(c, insert)) events.emplace_back(kUserAdded, w.index);
                break;
            }
            case AccessWrite::Update: {
                // By the record's id; the group is looked up only when it changed.
                QStringList assignments, values;
                // Collected beside the assignments but turned into events only after the statement
                // has succeeded. The flags 0x50 give one UPDATE and two events, 0x10 and 0x40,
                // with the same index.
                std::vector<std::int32_t> codes;
                if (w.flags & kUserRenamed) {
                    assignments << name + QStringLiteral(" = ?");
                    values << w.name;
                    codes.push_back(kUserRenamed);
                }
                if (w.flags & kUserRegrouped) {
                    const auto groupId = GroupId(c, names, groups, w.group);
                    // This break leaves the switch before the UPDATE is run, so a rename or new
                    // password collected for the same record is not written either, and the loop
                    // moves on to the next record.
                    if (!groupId) break;  // no group of that name: nothing of the record is written
                    assignments << group + QStringLiteral(" = ?");
                    values << QString::number(*groupId);
                    codes.push_back(kUserRegrouped);
                }
                if (w.flags & kUserPassword) {
                    assignments << digest + QStringLiteral(" = ?");
                    values << w.digest;
                    codes.push_back(kUserPassword);
                }
                if (!Wrote(c, Update(*table, key, assignments, values, w.id))) break;
                for (std::int32_t code : codes)
                    events.emplace_back(code, w.index);
                break;
            }
        }
    }
    return events;
}

// Works as UserWrites does for the groups, with the administrator test made once for the whole
// list, since nobody has a group of their own to change.
std::vector<AccessWrite> CAccessData::GroupWrites(tv::WindowHandle owner) const {
    std::vector<AccessWrite> writes;
    if (!AdministratorLoggedIn()) return writes;  // only an administrator changes groups
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const GroupRecord& g = groups[i];
        // The writing of groups uses the name, the rights and the flags; the digest stays empty
        // because a group has none.
        AccessWrite write{AccessWrite::Update, i, g.id, g.name, g.name, QString(), g.rights, g.flags};
        if (g.flags & kGroupDeleted) {
            if (g.flags & kGroupAdded) continue;
            write.kind = AccessWrite::Delete;
        } else if (g.flags & kGroupAdded) {
            if (g.name.isEmpty() || !Storable(g.name)) continue;
            if (GroupNameTaken(i)) {
                Refuse(owner, kGroupTaken);
                continue;
            }
            write.kind = AccessWrite::Insert;
        } else {
            // Tested before the name, so a group without changes is passed over without comparing
            // its name and without a message.
            if ((g.flags & (kGroupRenamed | kGroupRights)) == 0) continue;
            if (g.flags & kGroupRenamed) {
                if (!Storable(g.name)) continue;
                if (GroupNameTaken(i)) {
                    Refuse(owner, kGroupTaken);
                    continue;
                }
            }
        }
        writes.push_back(std::move(write));
    }
    return writes;
}

// Users refer to a group by its id, so renaming a group or changing its rights needs no write to
// the users table; the next reading brings the new values in through the join.
AccessEvents CAccessData::WriteGroups(const AccessSettings& settings, const std::vector<AccessWrite>& writes) {
    AccessEvents events;
    COdbcConnection c;
    if (!settings.Connect(c)) return events;
    const Names names(c, settings);
    const QString groups = settings.GroupsTable();
    const auto table = names.Table(groups);
    const auto qualified = names.Table(groups, true);
    if (!table || !qualified) return events;
    const QString key = names.Column(u"#"), name = names.Column(u"Группа"), rights = names.Column(u"Права");
    for (const AccessWrite& w : writes) {
        switch (w.kind) {
            case AccessWrite::Delete:
                if (Wrote(c, {QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(*qualified, key),
                              {QString::number(w.id)}}))
                    events.emplace_back(kGroupDeleted, w.index);
                break;
            case AccessWrite::Insert: {
                // Numbered like the users, from the groups table's own maximum, queried afresh for
                // each insert.
                const std::int32_t id = QueryLastId(c, names, groups) + 1;
                const Statement insert{
                    QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)").arg(*table, key, name, rights),
                    {QString::number(id), w.name, QString::number(w.rights)}};
                if (Wrote(c, insert)) events.emplace_back(kGroupAdded, w.index);
                break;
            }
            case AccessWrite::Update: {
                QStringList assignments, values;
                std::vector<std::int32_t> codes;
                if (w.flags & kGroupRenamed) {
                    assignments << name + QStringLiteral(" = ?");
                    values << w.name;
                    codes.push_back(kGroupRenamed);
                }
                if (w.flags & kGroupRights) {
                    assignments << rights + QStringLiteral(" = ?");
                    values << QString::number(w.rights);
                    codes.push_back(kGroupRights);
                }
                if (!Wrote(c, Update(*table, key, assignments, values, w.id))) break;
                for (std::int32_t code : codes)
                    events.emplace_back(code, w.index);
                break;
            }
        }
    }
    return events;
}

// Must run while the users are still the list the writes were made from, because the event's index
// is compared with the current login position.
bool CAccessData::PostSaved(tv::WindowHandle control, const AccessEvents& events) {
    bool loggedInDeleted = false;
    for (const auto& [code, index] : events) {
        Post(control, code, std::int64_t(index));
        // The code has to match as well as the index: group events carry positions in the other
        // list, so deleting the group at position 2 does not log out the user at position 2.
        if (code == kUserDeleted && std::int32_t(index) == loggedIn) {
            PostLogout(control, loggedIn);
            loggedInDeleted = true;
        }
    }
    // Sent even when no write succeeded, and after the record events, so that these are posted
    // ahead of the notice that the lists have changed.
    Post(control, kListsChanged, 0);
    return loggedInDeleted;
}

}  // namespace jov::access
