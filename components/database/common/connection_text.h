// The texts that name a data source and open a connection, built so that no value can add a keyword: a value that
// the format cannot carry is refused rather than cut or passed on.
#pragma once
#include <QString>
#include <optional>
#include <utility>
#include <vector>
#include "components/database/common/dialect.h"

namespace jov::database {

// The five connection settings of a component, as it holds them (the password in clear).
struct ConnectionSettings {
    QString server;  // a host name or address, optionally with ":port"; empty means 127.0.0.1
    QString dataSource;
    QString database;
    QString user;
    QString password;
    ServerKind kind = ServerKind::MySql;
};

// One keyword=value pair of a data source's entry.
using Attribute = std::pair<QString, QString>;

// The data source's entry: DSN, SERVER (and PORT), DATABASE, UID; the password is never written there. Nothing
// when a value holds a line break or a NUL or is longer than a line of the entry holds, or the data source name a
// character that entries cannot carry.
std::optional<std::vector<Attribute>> DataSourceAttributes(const ConnectionSettings& settings);

// The connection string: DSN, SERVER (and PORT), UID, PWD, each value in braces with "}" doubled when it holds a
// character that would end it; for the file database, DATABASE too. Nothing when a value holds a NUL.
std::optional<QString> ConnectionString(const ConnectionSettings& settings);

// One value as a connection string carries it.
std::optional<QString> ConnectionValue(const QString& value);

// What a component reports when the user's key is not to be had for a password it was given, and when a stored
// password does not open with this user's key (sealed under another's, or damaged): it then does not connect.
inline QString PasswordNotKept() {
    return QStringLiteral("пароль не сохранён: ключ пользователя недоступен");
}
inline QString PasswordDoesNotOpen() {
    return QStringLiteral("пароль не открывается ключом этого пользователя: подключение не выполняется");
}

// The host and the port of a server address; an empty address is 127.0.0.1, and no port gives an empty one.
std::pair<QString, QString> SplitServer(const QString& server);

}  // namespace jov::database
