// The access point's data, one per loaded library and shared by all its controls: the connection settings, the
// users and groups as last read from the database with the changes the dialogs made to them, the names of the
// rights and the user logged in; reading the two tables and writing the changes back.
#pragma once

#include "components/database/common/odbc_connection.h"
#include "platform/window/handle.h"
#include "platform/window/messages.h"
#include "platform/window/work_queue.h"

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

// The settings at the moment a job was asked for, which the job reads on its own thread.
struct AccessSettings {
    QString server, dataSource, database, user, password, tableUsers, tableGroups;
    database::ServerKind kind = database::ServerKind::MySql;

    // Connects with them; false when they name no database to connect to or the connection fails.
    bool Connect(database::COdbcConnection& connection) const;
    // The groups table: TableGroups, or "groups" while it is empty.
    QString GroupsTable() const;
};

// Both lists as one reading found them.
struct AccessLists {
    bool read = false;
    std::vector<UserRecord> users;
    std::vector<GroupRecord> groups;
};

// One change of a record to be written, and the event that tells it when it is.
struct AccessWrite {
    enum Kind { Delete, Insert, Update } kind = Update;
    std::size_t index = 0;
    std::int32_t id = -1;
    QString name, group, digest;
    std::int32_t rights = -1;
    std::int32_t flags = 0;
};

// The events of the writes that succeeded: code and record index, in the order of the list.
using AccessEvents = std::vector<std::pair<std::int32_t, std::size_t>>;

class CAccessData {
public:
    // The one of this library.
    static CAccessData& Instance();

    // Settings, as the properties give them (the password in its protected form).
    QString server, dataSource, database, user, password, tableUsers, tableGroups;
    database::ServerKind kind = database::ServerKind::MySql;
    AccessSettings Settings() const;

    std::vector<UserRecord> users{PseudoUser()};
    std::vector<GroupRecord> groups;
    const std::map<std::int32_t, QString>& RightsNames() const { return rightsNames_; }
    QString RightsName(std::int32_t rights) const;

    // -1 not yet known, 0 nobody, above 0 the position of the logged-in user in `users`.
    std::int32_t loggedIn = -1;
    std::int32_t LoggedInRights() const;
    bool AdministratorLoggedIn() const { return LoggedInRights() == kAdministration; }
    // Records a login or logout that the control has made: the user is followed by id across readings.
    void SetLoggedIn(std::int32_t index, tv::WindowHandle control);
    // The user logged in as the control saw them at login, or the record at `index` when nobody real is.
    UserRecord LoggedInUser(std::int32_t index) const;
    // The user a login dialog matched, by id: the lists may be read again before the control takes the login.
    void ExpectLogin(std::int32_t id) { expectedLogin_ = id; }
    // Where the user of a login message stands now: the expected user's position (-1 when they have gone), or
    // `index` when no login is expected.
    std::int64_t LoginIndex(std::int64_t index);
    // Posts the logout of the logged-in user to the control, once.
    void PostLogout(tv::WindowHandle control, std::int32_t index);

    // Reads both lists from the database, on any thread. Nothing is read when there is no connection or a query
    // fails.
    static AccessLists ReadLists(const AccessSettings& settings);
    // Takes what a reading found, on the GUI thread; false, with the lists and the login as they were, when
    // nothing was read. A logged-in user whose record has gone is logged out.
    bool TakeLists(AccessLists lists);

    // The changes of a list that may be written, on the GUI thread; the refused ones are told through the
    // questions service, in list order. Only an administrator changes others than themselves, and groups.
    std::vector<AccessWrite> UserWrites(tv::WindowHandle owner) const;
    std::vector<AccessWrite> GroupWrites(tv::WindowHandle owner) const;
    // Writes them, on any thread; the events of those that were written.
    static AccessEvents WriteUsers(const AccessSettings& settings, const std::vector<AccessWrite>& writes);
    static AccessEvents WriteGroups(const AccessSettings& settings, const std::vector<AccessWrite>& writes);
    // Posts the events of a save to the control, then code 4; true when the logged-in user was deleted (and is
    // logged out), in which case the management dialog closes.
    bool PostSaved(tv::WindowHandle control, const AccessEvents& events);

    bool UserNameTaken(std::size_t index) const;
    bool GroupNameTaken(std::size_t index) const;

    // The one queue of the library's readings and writings: they run one after another, never two connections at
    // once, as the data has no lock.
    tv::WorkQueue& Queue() { return queue_; }

private:
    CAccessData();

    std::map<std::int32_t, QString> rightsNames_;
    UserRecord loggedInUser_;
    tv::WindowHandle loggedInControl_ = 0;
    bool logoutPending_ = false;
    std::int32_t expectedLogin_ = 0;
    tv::WorkQueue queue_;  // last: joined before the rest goes
};

}  // namespace jov::access
