// The private database sandbox of the tests: the server is a child process of the test program, ended by its id.
#include "tests/components/database/database_fixture.h"

#include "tests/support/free_port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <list>
#include <thread>
#include <vector>

namespace jov::database::testing {

namespace {

// Limit for a single start. Shared() makes up to five, so a server that never gets ready can hold
// a test program for about 5 x 60 = 300 seconds.
constexpr auto kServerStartLimit = std::chrono::seconds(60);

// The first path that is executable wins; an empty string means there is no server, which
// Installed() relies on.
QString ServerBinary() {
    for (const char* path : {"/usr/sbin/mariadbd", "/usr/sbin/mysqld"})
        if (QFileInfo(QString::fromUtf8(path)).isExecutable()) return QString::fromUtf8(path);
    return {};
}

// The arguments of a program as it is started.
struct Argv {
    // The strings are all stored before the first pointer is taken, and the list never moves its
    // elements. The pointers lead into bytes, so the object has to live until posix_spawn has
    // returned.
    explicit Argv(const QStringList& arguments) {
        for (const QString& argument : arguments)
            bytes.push_back(argument.toUtf8());
        for (QByteArray& argument : bytes)
            pointers.push_back(argument.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        pointers.push_back(nullptr);
    }
    std::list<QByteArray> bytes;
    std::vector<char*> pointers;
};

// Runs a program to its end with its output in a file; its exit status, or -1.
int RunProgram(const QStringList& arguments, const QString& output = QStringLiteral("/dev/null")) {
    Argv argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = output.toUtf8();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Runs after the open above, so errors land in the same file as normal output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program that exits with 3 gives 3; one ended by a signal has no exit status and gives -1,
    // so comparing with 0 catches both.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QTemporaryDir& SandboxFolder() {
    // Made at first use, with a unique name, and removed with its contents when the program exits.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/talvane-db-XXXXXX"));
    return folder;
}

}  // namespace

QString OdbcSandbox() {
    // The initializer runs once per process, so later calls only return the path. The environment
    // has to be set before the ODBC driver manager reads its configuration, hence the call to this
    // function before any settings are handed out.
    static const QString folder = [] {
        QString path = SandboxFolder().path();
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"), path + QStringLiteral("/odbcinst.ini"));
        QFile(path + QStringLiteral("/odbc.ini")).open(QIODevice::WriteOnly);
        setenv("ODBCSYSINI", path.toUtf8().constData(), 1);
        setenv("ODBCINI", (path + QStringLiteral("/user-odbc.ini")).toUtf8().constData(), 1);
        return path;
    }();
    return folder;
}

ConnectionSettings SqliteSettings(const QString& dataSource, const QString& fileName) {
    const QString file = OdbcSandbox() + u'/' + fileName;
    // Every call starts from an empty database; asking twice for the same file name discards what
    // the first user wrote.
    QFile::remove(file);
    return {QString(), dataSource, file, QString(), QString(), ServerKind::Sqlite};
}

bool RunSqlite(const QString& file, const QString& sql) {
    // With -bail the tool stops at the first failing statement, so a bad statement in the middle
    // of a script is reported as false.
    return RunProgram({QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-bail"), file, sql}) == 0;
}

bool MariaDbServer::Installed() {
    return !ServerBinary().isEmpty();
}

// Null means no server is installed. If one is installed but cannot be set up or started, the
// result is a blank object whose Start() and Run() return false, so callers can tell the two cases
// apart.
MariaDbServer* MariaDbServer::Shared() {
    static std::unique_ptr<MariaDbServer> server = []() -> std::unique_ptr<MariaDbServer> {
        if (!Installed()) return nullptr;
        // Creates the sandbox folder before this static is complete. Statics are destroyed in
        // reverse order, so the server is stopped before its folder is deleted.
        OdbcSandbox();
        std::unique_ptr<MariaDbServer> made(new MariaDbServer);
        made->folder_ = SandboxFolder().path() + QStringLiteral("/mariadb");
        made->socket_ = made->folder_ + QStringLiteral("/server.sock");
        // Temporary tables go into the server's own folder: in the shared one, two test programs' servers can
        // take the same names and remove each other's files.
        QDir().mkpath(made->folder_ + QStringLiteral("/tmp"));
        const QStringList install{
            QStringLiteral("/usr/bin/mariadb-install-db"),
            QStringLiteral("--no-defaults"),
            QStringLiteral("--datadir=") + made->folder_ + QStringLiteral("/data"),
            QStringLiteral("--user=") + QString::fromUtf8(getenv("USER") ? getenv("USER") : "root"),
            QStringLiteral("--auth-root-authentication-method=socket"),
            QStringLiteral("--skip-test-db"),
            QStringLiteral("--tmpdir=") + made->folder_ + QStringLiteral("/tmp")};
        if (RunProgram(install, made->folder_ + QStringLiteral("/install.log")) != 0)
            return std::unique_ptr<MariaDbServer>(new MariaDbServer);  // installed but broken: port 0
        // A port found free can be taken by another test program's server before ours binds it; then ours ends at
        // once, and another port is tried.
        for (int attempt = 0; attempt < 5; ++attempt) {
            made->port_ = rig::FreePort();
            if (made->Start()) return made;
            // Ends and reaps a server that is still running after the time limit, so the next
            // attempt has the data folder to itself.
            made->Stop();
        }
        return std::unique_ptr<MariaDbServer>(new MariaDbServer);
    }();
    return server.get();
}

bool MariaDbServer::Start() {
    // A blank server from Shared() has no folder and cannot be started.
    if (folder_.isEmpty()) return false;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return false;
    const QStringList arguments{ServerBinary(),
                                QStringLiteral("--no-defaults"),
                                QStringLiteral("--datadir=") + folder_ + QStringLiteral("/data"),
                                QStringLiteral("--socket=") + socket_,
                                QStringLiteral("--port=%1").arg(port_),
                                QStringLiteral("--bind-address=127.0.0.1"),
                                QStringLiteral("--user=root"),
                                QStringLiteral("--skip-log-bin"),
                                QStringLiteral("--innodb-buffer-pool-size=16M"),
                                QStringLiteral("--pid-file=") + folder_ + QStringLiteral("/server.pid"),
                                QStringLiteral("--tmpdir=") + folder_ + QStringLiteral("/tmp")};
    Argv argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's error stream becomes the write end of the pipe; the child has no use for the
    // read end and closes it.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end. Otherwise read() would never report the end of the
    // stream when the server dies, and the loop below would wait for the full limit.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return false;
    }
    pid_ = pid;
    // The server tells on its error stream when it takes connections.
    QByteArray log;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{pipe_ends[0], POLLIN, 0};
        // Waits at most a second at a time, so the deadline is checked even when the server is
        // silent.
        if (poll(&wait, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        // The stream ended, so the server is gone, for example because its port was taken; ready
        // stays false.
        if (got <= 0) break;
        // Text is collected over all reads because the phrase can be split, such as "ready for
        // conn" in one and "ections" in the next.
        log.append(buffer, got);
        ready = log.contains("ready for connections");
    }
    // The rest of the server's messages are read and dropped, so that the pipe never fills; the reader ends with
    // the server.
    std::thread([fd = pipe_ends[0]] {
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }).detach();
    return ready;
}

void MariaDbServer::Stop() {
    // Makes a second call harmless, such as the destructor after an explicit Stop(). It also keeps
    // kill() from getting 0, which would signal the test program's own process group.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the server has ended, so its files are no longer in use when a new start or the
    // removal of the folder follows.
    waitpid(pid_, &status, 0);
    pid_ = 0;
}

MariaDbServer::~MariaDbServer() {
    Stop();
}

bool MariaDbServer::Run(const QString& sql) const {
    if (socket_.isEmpty()) return false;
    // Connects through the socket as the database's root, the account that the installation set to
    // socket authentication, so no password is passed.
    return RunProgram({QStringLiteral("/usr/bin/mariadb"), QStringLiteral("--no-defaults"), QStringLiteral("-S"),
                       socket_, QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-e"), sql},
                      folder_ + QStringLiteral("/client.log")) == 0;
}

bool MariaDbServer::MakeDatabase(const QString& database, const QString& user, const QString& password) const {
    QString quoted = password;
    // Backslashes are doubled first; in the other order, those added before quotes would be
    // doubled too. The password a'b becomes a\'b.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    // Dropping first makes a repeated call give an empty database again.
    QString sql =
        QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4;").arg(database);
    // An account is a pair of user and host, and a local client can be seen under either host
    // name, so both get the rights. An existing account keeps its old password.
    for (const char* host : {"127.0.0.1", "localhost"})
        sql +=
            QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%2' IDENTIFIED BY '%3'; GRANT ALL ON `%4`.* TO '%1'@'%2';")
                .arg(user, QString::fromUtf8(host), quoted, database);
    return Run(sql);
}

ConnectionSettings MariaDbServer::Settings(const QString& dataSource, const QString& database, const QString& user,
                                           const QString& password) const {
    return {QStringLiteral("127.0.0.1:%1").arg(port_), dataSource, database, user, password, ServerKind::MySql};
}

namespace {

class SqliteBackend final : public Backend {
public:
    SqliteBackend() {
        // Numbers the backends of this process, so each has its own file and data source: the
        // first gets db1.sqlite, the second db2.sqlite.
        static int made = 0;
        const int number = ++made;
        settings_ =
            SqliteSettings(QStringLiteral("talvane_lite_%1").arg(number), QStringLiteral("db%1.sqlite").arg(number));
    }
    ConnectionSettings Settings() const override { return settings_; }
    bool Run(const QString& sql) const override { return RunSqlite(settings_.database, sql); }
    QString AutoKey() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString Text() const override { return QStringLiteral("TEXT"); }
    QString Stamp() const override { return QStringLiteral("DATETIME"); }
    // SQLite accepts an expression as a column default only in parentheses.
    QString Now() const override { return QStringLiteral("(datetime('now','localtime'))"); }
    QString Name() const override { return QStringLiteral("file"); }

private:
    ConnectionSettings settings_;
};

class MariaDbBackend final : public Backend {
public:
    explicit MariaDbBackend(MariaDbServer* server) : server_(server) {
        static int made = 0;
        database_ = QStringLiteral("talvane_%1").arg(++made);
        ready_ = server_->MakeDatabase(database_, QStringLiteral("operator"), QStringLiteral("s3cret;PWD={x}"));
    }
    ConnectionSettings Settings() const override {
        // User and password have to match those given to MakeDatabase() in the constructor. The
        // password holds characters with a meaning in ODBC connection strings, so it also
        // exercises their quoting.
        return server_->Settings(QStringLiteral("talvane_") + database_, database_, QStringLiteral("operator"),
                                 QStringLiteral("s3cret;PWD={x}"));
    }
    bool Run(const QString& sql) const override {
        // Each call is a new client process with a new session, so the database has to be selected
        // every time.
        return server_->Run(QStringLiteral("USE `%1`; ").arg(database_) + sql);
    }
    QString AutoKey() const override { return QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY"); }
    QString Text() const override { return QStringLiteral("VARCHAR(250)"); }
    QString Stamp() const override { return QStringLiteral("DATETIME(3)"); }
    // Three fractional digits, as in Stamp(), so the default keeps milliseconds.
    QString Now() const override { return QStringLiteral("CURRENT_TIMESTAMP(3)"); }
    QString Name() const override { return QStringLiteral("server"); }
    bool Ready() const { return ready_; }
    MariaDbServer* Server() const override { return server_; }

private:
    // Not owned: the static in Shared() keeps the server until the program exits, and all backends
    // of this kind share it.
    MariaDbServer* server_;
    QString database_;
    bool ready_ = false;
};

}  // namespace

// Any name other than "SQLite" selects the server. Null means only that none is installed; with a
// blank server a backend is still made, and its Run() returns false.
std::unique_ptr<Backend> Backend::Make(const std::string& name) {
    if (name == "SQLite") return std::make_unique<SqliteBackend>();
    MariaDbServer* server = MariaDbServer::Shared();
    if (!server) return nullptr;
    return std::make_unique<MariaDbBackend>(server);
}

QString Backend::Quoted(const QString& name) const {
    // Always quoted, as the server's own tool reads names.
    const QChar quote = Settings().kind == ServerKind::MySql ? u'`' : u'"';
    QString inner = name;
    // A quote character inside the name is doubled so that it does not end the name: for the
    // server, a`b becomes `a``b`.
    inner.replace(quote, QString(quote) + quote);
    return quote + inner + quote;
}

bool Backend::MakeTable(const QString& table, const QStringList& columns, bool stamp) const {
    // SQLite also accepts backticks around names, so the fixed column names need no Quoted(). For
    // table t with column a, SQLite gets CREATE TABLE "t" (`#` INTEGER PRIMARY KEY AUTOINCREMENT,
    // "a" TEXT);
    QString sql = QStringLiteral("CREATE TABLE %1 (`#` %2").arg(Quoted(table), AutoKey());
    for (const QString& column : columns)
        sql += QStringLiteral(", %1 %2").arg(Quoted(column), Text());
    if (stamp) sql += QStringLiteral(", `Дата и время` %1 DEFAULT %2").arg(Stamp(), Now());
    return Run(sql + QStringLiteral(");"));
}

}  // namespace jov::database::testing
