// Reading and writing the users and groups tables of the access point.
#include "components/database/JOVDataBaseLogin/access_data.h"

#include "components/database/JOVDataBaseLogin/password.h"
#include "platform/files/numbers.h"
#include "platform/secret/secret.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "platform/window/window.h"

namespace jov::access {

using database::COdbcConnection;
using database::Outcome;
using database::ServerKind;
using database::Statement;

namespace {

constexpr std::uint32_t kRowLimit = 1000;

std::int32_t Integer(const QString& text) {
    return tv::LeadingInteger(text);
}

void Post(tv::WindowHandle control, std::int32_t code, std::size_t index) {
    tv::PostMessage(control, kAccessEvent, tv::WParam(code), tv::LParam(index));
}

void Post(tv::WindowHandle control, std::int32_t code, std::int32_t index) {
    tv::PostMessage(control, kAccessEvent, tv::WParam(code), tv::LParam(index));
}

void Refuse(tv::WindowHandle control, const QString& text) {
    tv::Questions::Current().Message(control, text, QString(), tv::Buttons::Ok, tv::Icon::None);
}

const QString kNameTaken = QStringLiteral("Пользователь с таким именем уже существует");
const QString kTooSimple = QStringLiteral("Недостаточно сложный пароль!!!");
const QString kGroupTaken = QStringLiteral("Такая группа уже существует");

// A text that a statement's value carries whole: the drivers end a value at a NUL.
bool Storable(const QString& text) {
    return !text.contains(QChar(0));
}

}  // namespace

UserRecord PseudoUser() {
    UserRecord pseudo;
    pseudo.id = 0;
    pseudo.name = QStringLiteral("Незарегистрированный");
    pseudo.group = QStringLiteral("Не задана");
    pseudo.rights = 0;
    return pseudo;
}

CAccessData& CAccessData::Instance() {
    static CAccessData data;
    return data;
}

CAccessData::CAccessData()
    : rightsNames_{
          {0, QStringLiteral("Нет")}, {1, QStringLiteral("Квитирование")}, {2, QStringLiteral("Администрирование")}} {}

void CAccessData::Reset() {
    server = dataSource = database = user = password = tableUsers = tableGroups = QString();
    kind = ServerKind::MySql;
    users = {PseudoUser()};
    groups.clear();
    loggedIn = -1;
    loggedInUser_ = UserRecord();
    loggedInControl_ = 0;
    logoutPending_ = false;
    connection_.CloseConnection();
}

QString CAccessData::RightsName(std::int32_t rights) const {
    const auto found = rightsNames_.find(rights);
    return found == rightsNames_.end() ? QString() : found->second;
}

std::int32_t CAccessData::LoggedInRights() const {
    return loggedIn >= 0 && std::size_t(loggedIn) < users.size() ? users[std::size_t(loggedIn)].rights : 0;
}

void CAccessData::SetLoggedIn(std::int32_t index, tv::WindowHandle control) {
    loggedIn = index;
    logoutPending_ = false;
    loggedInUser_ = index > 0 && std::size_t(index) < users.size() ? users[std::size_t(index)] : UserRecord();
    loggedInControl_ = index > 0 ? control : 0;
}

UserRecord CAccessData::LoggedInUser(std::int32_t index) const {
    if (loggedInUser_.id > 0) return loggedInUser_;
    return index >= 0 && std::size_t(index) < users.size() ? users[std::size_t(index)] : PseudoUser();
}

void CAccessData::PostLogout(tv::WindowHandle control, std::int32_t index) {
    if (index > 0) logoutPending_ = true;
    Post(control, kLogout, index);
}

QString CAccessData::GroupsTable() const {
    return tableGroups.isEmpty() ? QStringLiteral("groups") : tableGroups;
}

bool CAccessData::Connect(COdbcConnection& connection) const {
    // The file database needs no user; a server does.
    if (dataSource.isEmpty() || database.isEmpty() || (user.isEmpty() && kind != ServerKind::Sqlite)) return false;
    const QString clear = tv::secret::Reveal(password).value_or(QString());
    return connection.ConnectOdbc(server.isEmpty() ? QStringLiteral("127.0.0.1") : server, dataSource, database, user,
                                  clear, std::int32_t(kind));
}

std::optional<QString> CAccessData::Table(const COdbcConnection& connection, const QString& name,
                                          bool qualified) const {
    const auto& dialect = connection.SqlDialect();
    const auto table = dialect.QuoteIdentifier(name);
    if (!table) return std::nullopt;
    // Only a server has databases to qualify a name with; the file database is its own.
    if (!qualified || dialect.Kind() != ServerKind::MySql) return table;
    const auto base = dialect.QuoteIdentifier(database);
    if (!base) return std::nullopt;
    return *base + u'.' + *table;
}

QString CAccessData::Column(const COdbcConnection& connection, const char16_t* name) const {
    return connection.SqlDialect().QuoteIdentifier(QString::fromUtf16(name)).value_or(QString());
}

bool CAccessData::LoadUsersAndGroups() {
    COdbcConnection& c = connection_;
    if (!Connect(c)) {
        c.CloseConnection();
        return false;
    }
    const auto& d = c.SqlDialect();
    const auto usersTable = Table(c, tableUsers, false);
    const auto groupsTable = Table(c, GroupsTable(), false);
    std::vector<UserRecord> readUsers{PseudoUser()};
    std::vector<GroupRecord> readGroups;
    bool read = false;
    if (usersTable && groupsTable) {
        const QString key = Column(c, u"#"), name = Column(c, u"Имя"), group = Column(c, u"Группа");
        const QString digest = Column(c, u"Пароль"), rights = Column(c, u"Права");
        const QString users = QStringLiteral(
                                  "SELECT %1ur.%2, ur.%3, g.%4, ur.%5, g.%6 FROM %7 ur LEFT JOIN %8 g ON "
                                  "ur.%4 = g.%2%9")
                                  .arg(d.LimitHead(kRowLimit), key, name, group, digest, rights, *usersTable,
                                       *groupsTable, d.LimitTail(kRowLimit));
        QStringList columns;
        std::vector<QStringList> rows;
        if (c.OpenQuery({users, {}})) {
            c.FetchAll(columns, rows);
            c.CloseQuery();
            for (const QStringList& row : rows) {
                if (row.size() < 5) continue;
                readUsers.push_back({Integer(row[0]), -1, row[1], row[2], row[3], Integer(row[4]), 0});
            }
            const QString groupsQuery = QStringLiteral("SELECT %1* FROM %2 ORDER BY %3%4")
                                            .arg(d.LimitHead(kRowLimit), *groupsTable, key, d.LimitTail(kRowLimit));
            rows.clear();
            if (c.OpenQuery({groupsQuery, {}})) {
                c.FetchAll(columns, rows);
                c.CloseQuery();
                for (const QStringList& row : rows) {
                    if (row.size() < 3) continue;
                    readGroups.push_back({Integer(row[0]), row[1], Integer(row[2]), 0});
                }
                read = true;
            }
        }
    }
    c.CloseConnection();
    if (!read) return false;
    users = std::move(readUsers);
    groups = std::move(readGroups);
    // The logged-in user is followed by id: the rows may come in another order, and the user may have gone.
    if (loggedIn > 0 && loggedInUser_.id > 0) {
        std::int32_t found = -1;
        for (std::size_t i = 1; i < users.size(); ++i)
            if (users[i].id == loggedInUser_.id) found = std::int32_t(i);
        if (found > 0) {
            loggedIn = found;
        } else {
            loggedIn = 0;
            if (!logoutPending_) PostLogout(loggedInControl_, 0);
            logoutPending_ = true;
        }
    }
    return true;
}

std::int32_t CAccessData::QueryLastId(COdbcConnection& connection, const QString& table) {
    const auto name = Table(connection, table, false);
    if (!name) return 0;
    const auto& d = connection.SqlDialect();
    const QString key = Column(connection, u"#");
    if (!connection.OpenQuery(
            {QStringLiteral("SELECT %1%2 FROM %3 ORDER BY %2 DESC%4").arg(d.LimitHead(1), key, *name, d.LimitTail(1)),
             {}}))
        return 0;
    QStringList columns;
    std::vector<QStringList> rows;
    connection.FetchAll(columns, rows);
    connection.CloseQuery();
    return rows.empty() || rows[0].isEmpty() ? 0 : Integer(rows[0][0]);
}

std::optional<std::int32_t> CAccessData::GroupId(COdbcConnection& connection, const QString& name) {
    const auto table = Table(connection, GroupsTable(), false);
    if (!table) return std::nullopt;
    const auto& d = connection.SqlDialect();
    const QString query =
        QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 = ?%5")
            .arg(d.LimitHead(1), Column(connection, u"#"), *table, Column(connection, u"Группа"), d.LimitTail(1));
    if (!connection.OpenQuery({query, {name}})) return std::nullopt;
    QStringList columns;
    std::vector<QStringList> rows;
    connection.FetchAll(columns, rows);
    connection.CloseQuery();
    if (rows.empty() || rows[0].isEmpty()) return std::nullopt;
    return Integer(rows[0][0]);
}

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

bool CAccessData::SaveUsers(COdbcConnection& c, tv::WindowHandle control) {
    bool loggedInDeleted = false;
    // Only an administrator changes other users; anybody else only their own password.
    const bool admin = AdministratorLoggedIn();
    if (Connect(c)) {
        const auto table = Table(c, tableUsers, false);
        const auto qualified = Table(c, tableUsers, true);
        const QString key = Column(c, u"#"), name = Column(c, u"Имя"), group = Column(c, u"Группа");
        const QString digest = Column(c, u"Пароль");
        for (std::size_t i = 0; i < users.size() && table && qualified; ++i) {
            UserRecord& r = users[i];
            if (r.id == 0 || r.flags == 0) continue;
            if (!admin && (std::int32_t(i) != loggedIn || (r.flags & ~kUserPassword) != 0)) continue;
            if (r.flags & kUserDeleted) {
                if (r.flags & kUserAdded) continue;
                const Statement remove{QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(*qualified, key),
                                       {QString::number(r.id)}};
                if (c.ExecuteStatement(remove) != Outcome::Done) continue;
                Post(control, kUserDeleted, i);
                if (std::int32_t(i) == loggedIn) {
                    PostLogout(control, std::int32_t(i));
                    loggedInDeleted = true;
                }
            } else if (r.flags & kUserAdded) {
                if (r.name.isEmpty() || r.group.isEmpty() || !Storable(r.name)) continue;
                if (UserNameTaken(i)) {
                    Refuse(control, kNameTaken);
                    continue;
                }
                if (IsRejectedDigest(r.digest)) {
                    Refuse(control, kTooSimple);
                    continue;
                }
                const auto groupId = GroupId(c, r.group);
                if (!groupId) continue;  // no group of that name: no row to write
                const std::int32_t id = QueryLastId(c, tableUsers) + 1;
                const Statement insert{QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                                           .arg(*table, key, name, group, digest),
                                       {QString::number(id), r.name, QString::number(*groupId), r.digest}};
                if (c.ExecuteStatement(insert) == Outcome::Done) Post(control, kUserAdded, i);
            } else {
                QStringList assignments, values;
                std::vector<std::int32_t> codes;
                if (r.flags & kUserRenamed) {
                    if (!Storable(r.name)) continue;
                    if (UserNameTaken(i)) {
                        Refuse(control, kNameTaken);
                        continue;
                    }
                    assignments << name + QStringLiteral(" = ?");
                    values << r.name;
                    codes.push_back(kUserRenamed);
                }
                if (r.flags & kUserRegrouped) {
                    const auto groupId = GroupId(c, r.group);
                    if (!groupId) continue;  // no group of that name: nothing of the record is written
                    assignments << group + QStringLiteral(" = ?");
                    values << QString::number(*groupId);
                    codes.push_back(kUserRegrouped);
                }
                if (r.flags & kUserPassword) {
                    if (IsRejectedDigest(r.digest)) {
                        Refuse(control, kTooSimple);
                        continue;
                    }
                    assignments << digest + QStringLiteral(" = ?");
                    values << r.digest;
                    codes.push_back(kUserPassword);
                }
                if (assignments.isEmpty()) continue;
                values << QString::number(r.id);
                const Statement update{
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(*table, assignments.join(u", "), key), values};
                if (c.ExecuteStatement(update) != Outcome::Done) continue;
                for (std::int32_t code : codes)
                    Post(control, code, i);
            }
        }
    }
    c.CloseConnection();
    Post(control, kListsChanged, 0);
    return loggedInDeleted;
}

void CAccessData::SaveGroups(COdbcConnection& c, tv::WindowHandle control) {
    if (AdministratorLoggedIn() && Connect(c)) {
        const auto table = Table(c, GroupsTable(), false);
        const auto qualified = Table(c, GroupsTable(), true);
        const QString key = Column(c, u"#"), name = Column(c, u"Группа"), rights = Column(c, u"Права");
        for (std::size_t i = 0; i < groups.size() && table && qualified; ++i) {
            GroupRecord& g = groups[i];
            if (g.flags & kGroupDeleted) {
                if (g.flags & kGroupAdded) continue;
                const Statement remove{QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(*qualified, key),
                                       {QString::number(g.id)}};
                if (c.ExecuteStatement(remove) == Outcome::Done) Post(control, kGroupDeleted, i);
            } else if (g.flags & kGroupAdded) {
                if (g.name.isEmpty() || !Storable(g.name)) continue;
                if (GroupNameTaken(i)) {
                    Refuse(control, kGroupTaken);
                    continue;
                }
                const std::int32_t id = QueryLastId(c, GroupsTable()) + 1;
                const Statement insert{
                    QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)").arg(*table, key, name, rights),
                    {QString::number(id), g.name, QString::number(g.rights)}};
                if (c.ExecuteStatement(insert) == Outcome::Done) Post(control, kGroupAdded, i);
            } else {
                QStringList assignments, values;
                std::vector<std::int32_t> codes;
                if (g.flags & kGroupRenamed) {
                    if (!Storable(g.name)) continue;
                    if (GroupNameTaken(i)) {
                        Refuse(control, kGroupTaken);
                        continue;
                    }
                    assignments << name + QStringLiteral(" = ?");
                    values << g.name;
                    codes.push_back(kGroupRenamed);
                }
                if (g.flags & kGroupRights) {
                    assignments << rights + QStringLiteral(" = ?");
                    values << QString::number(g.rights);
                    codes.push_back(kGroupRights);
                }
                if (assignments.isEmpty()) continue;
                values << QString::number(g.id);
                const Statement update{
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(*table, assignments.join(u", "), key), values};
                if (c.ExecuteStatement(update) != Outcome::Done) continue;
                for (std::int32_t code : codes)
                    Post(control, code, i);
            }
        }
    }
    c.CloseConnection();
    Post(control, kListsChanged, 0);
}

}  // namespace jov::access
