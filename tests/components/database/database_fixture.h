// What the database tests run against: a private ODBC configuration in a temporary folder (the system's drivers,
// data sources of their own), a file database, and a MariaDB server of their own, started on a socket and a
// loopback port in a temporary folder and stopped when the program ends.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>
#include "components/database/common/connection_text.h"

namespace jov::database::testing {

// Points the driver manager at a temporary folder once per process; the folder lives until the process ends.
QString OdbcSandbox();

class MariaDbServer {
public:
    // The server of this test program, started at the first call; nullptr when no server binary is installed.
    // A server that is installed but does not start fails the calling test.
    static MariaDbServer* Shared();
    static bool Installed();

    ~MariaDbServer();
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    // Runs statements as the server's administrator, over the socket; false when the client reports an error.
    bool Run(const QString& sql) const;
    // A database of its own with a user who may do everything in it; the user's password is `password`.
    bool MakeDatabase(const QString& database, const QString& user, const QString& password) const;
    // Settings that reach that database over the loopback port.
    ConnectionSettings Settings(const QString& dataSource, const QString& database, const QString& user,
                                const QString& password) const;
    int Port() const { return port_; }

    // Stops the server and starts it again on the same folder and port (for tests of a server gone away).
    void Stop();
    bool Start();

private:
    MariaDbServer() = default;

    QString folder_;
    QString socket_;
    int port_ = 0;
    int pid_ = 0;
};

// Settings of a fresh file database in the sandbox.
ConnectionSettings SqliteSettings(const QString& dataSource, const QString& fileName);

// The server type as the database components name it: "SQLite" for a file database, "MySQL" for a server.
inline QString ServerTypeText(const ConnectionSettings& s) {
    return s.kind == ServerKind::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("MySQL");
}

// Points a database component on the rig at a database: its server, data source, database, user and password.
template <class Component>
void SetConnection(Component& c, const ConnectionSettings& s) {
    c.Set(u"IP", s.server);
    c.Set(u"DSN", s.dataSource);
    c.Set(u"Database", s.database);
    c.Set(u"User", s.user);
    c.Set(u"Password", s.password);
}

// Runs statements on a file database with the sqlite3 tool: false on an error.
bool RunSqlite(const QString& file, const QString& sql);

// One of the two databases that every database test runs against, with a fresh database of its own.
class Backend {
public:
    // The backends by name, for parameterised tests.
    static std::vector<std::string> Names() { return {"SQLite", "MariaDB"}; }
    // A fresh database; nullptr when the MariaDB server is not installed (the test then skips).
    static std::unique_ptr<Backend> Make(const std::string& name);
    virtual ~Backend() = default;

    virtual ConnectionSettings Settings() const = 0;
    // Runs statements over the server's own tool, as its administrator.
    virtual bool Run(const QString& sql) const = 0;
    // A table whose first column "#" is the row number the database fills, then the text columns, then, with
    // `stamp`, the date-time column "Дата и время" that the server fills.
    bool MakeTable(const QString& table, const QStringList& columns, bool stamp = false) const;
    virtual QString Text() const = 0;
    // A name as the server's tool takes it.
    QString Quoted(const QString& name) const;
    virtual QString Name() const = 0;
    virtual MariaDbServer* Server() const { return nullptr; }

protected:
    virtual QString AutoKey() const = 0;
    virtual QString Stamp() const = 0;
    virtual QString Now() const = 0;
};

}  // namespace jov::database::testing
