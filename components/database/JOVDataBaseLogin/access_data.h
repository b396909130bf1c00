// The access point's data, one per loaded library and shared by all its controls: the connection settings, the
// users and groups as last read from the database with the changes the dialogs made to them, the names of the
// rights and the user logged in; reading the two tables and writing the changes back.
#pragma once

#include "components/database/common/odbc_connection.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace jov::access {

// Posted to the control's window: wParam an access-event code, lParam the index of a record.
inline constexpr tv::Message kAccessEvent = tv::UserMessage(10);

// Access-event codes; the change flags of the records are the same numbers.
enum Code : std::int32_t {
    kFailedLogin = 0,
    kLogin = 1,
    kLogout = 2,
    kListsChanged = 4,
    kUserAdded = 0x08,
    kUserRenamed = 0x10,
    kUserRegrouped = 0x20,
    kUserPassword = 0x40,
    kUserDeleted = 0x80,
    kGroupAdded = 0x100,
    kGroupRenamed = 0x200,
    kGroupRights = 0x400,
    kGroupDeleted = 0x800,
};

inline constexpr std::int32_t kAdministration = 2;

struct UserRecord {
    std::int32_t id = -1;  // 0 the pseudo-user, -1 added and not yet saved
    std::int32_t listRow = -1;
    QString name;
    QString group;
    QString digest;
    std::int32_t rights = 0;
    std::int32_t flags = 0;
};

struct GroupRecord {
    std::int32_t id = -1;
    QString name;
    std::int32_t rights = -1;
    std::int32_t flags = 0;
};

// The record that stands for nobody being logged in.
UserRecord PseudoUser();

class CAccessData {
public:
    // The one of this library.
    static CAccessData& Instance();

    // Settings, as the properties give them (the password in its protected form).
    QString server, dataSource, database, user, password, tableUsers, tableGroups;
    database::ServerKind kind = database::ServerKind::MySql;

    std::vector<UserRecord> users{PseudoUser()};
    std::vector<GroupRecord> groups;
    const std::map<std::int32_t, QString>& RightsNames() const { return rightsNames_; }
    QString RightsName(std::int32_t rights) const;

    // -1 not yet known, 0 nobody, above 0 the position of the logged-in user in `users`.
    std::int32_t loggedIn = -1;
    std::int32_t LoggedInRights() const;
    bool AdministratorLoggedIn() const { return LoggedInRights() == kAdministration; }
    // Records a login or logout that the control has made: the user is followed by id across reloads.
    void SetLoggedIn(std::int32_t index, tv::WindowHandle control);
    // The user logged in as the control saw them at login, or the record at `index` when nobody real is.
    UserRecord LoggedInUser(std::int32_t index) const;
    // Posts the logout of the logged-in user to the control, once.
    void PostLogout(tv::WindowHandle control, std::int32_t index);

    // Both lists from the database. False, with the lists and the login as they were, when there is no connection
    // or a query fails. A logged-in user whose record has gone is logged out.
    bool LoadUsersAndGroups();
    // Writes the changes of a list and posts an event to `control` for each write that succeeded, then code 4.
    // Refusals are told through the questions service. SaveUsers answers whether the logged-in user was deleted,
    // in which case the management dialog closes.
    bool SaveUsers(database::COdbcConnection& connection, tv::WindowHandle control);
    void SaveGroups(database::COdbcConnection& connection, tv::WindowHandle control);

    bool UserNameTaken(std::size_t index) const;
    bool GroupNameTaken(std::size_t index) const;

    // The settings as a connection takes them; false when they name no database to connect to.
    bool Connect(database::COdbcConnection& connection) const;
    // The groups table: TableGroups, or "groups" while it is empty.
    QString GroupsTable() const;

    // Back to the state of a freshly loaded library (for tests).
    void Reset();

private:
    CAccessData();

    std::int32_t QueryLastId(database::COdbcConnection& connection, const QString& table);
    // The "#" of the first group of that name; nothing when none has it or the query fails.
    std::optional<std::int32_t> GroupId(database::COdbcConnection& connection, const QString& name);
    std::optional<QString> Table(const database::COdbcConnection& connection, const QString& name,
                                 bool qualified) const;
    QString Column(const database::COdbcConnection& connection, const char16_t* name) const;

    std::map<std::int32_t, QString> rightsNames_;
    database::COdbcConnection connection_;
    UserRecord loggedInUser_;
    tv::WindowHandle loggedInControl_ = 0;
    bool logoutPending_ = false;
};

}  // namespace jov::access
