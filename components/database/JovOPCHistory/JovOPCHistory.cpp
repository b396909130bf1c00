// Value-history writer: every value of one signal written becomes a row of a database table, holding the server's
// time, the value and a quality word; a value is written as it arrives or on a pulse of the synchronisation input.
// The connection and the writes live on a work queue, so the GUI thread never waits on the database; a value that
// was accepted is held until it is written, across a server that went away and came back.
#include "base/component.h"
#include "components/database/JovOPCHistory/history_rows.h"
#include "components/database/common/odbc_connection.h"
#include "platform/secret/secret.h"
#include "platform/window/clock.h"
#include "platform/window/work_queue.h"

#include <bit>
#include <deque>
#include <memory>

namespace {

using namespace jov::database;

const QString kCaption = QStringLiteral("Исторические данные");
const QString kAuto = QStringLiteral("Авто");
const QString kManual = QStringLiteral("Вручную");
const QString kDefaultServer = QStringLiteral("127.0.0.1");
constexpr std::uint32_t kVersion = 0x30000;
// The synchronisation input and its setting exist from this version on.
constexpr std::uint32_t kSyncVersion = 0x10000;

// How long a writer that lost its server waits before it connects again.
constexpr tv::Clock::Ms kRetry = 1000;

// One value accepted for writing.
struct HeldRow {
    QString table;
    float value = 0;
    std::int32_t quality = 0;
};

// What the queue's jobs share; only they touch it, one after another.
struct HistoryLink {
    HistoryLink() { connection.SetCloseOnError(false); }  // a failing write leaves the connection open
    COdbcConnection connection;
    QStringList columns;
    std::deque<HeldRow> held;  // accepted, not yet written: the server went away or was not yet there
};

// A connection attempt as the GUI thread learns it.
struct Connected {
    bool connected = false;
    QString failure;
};

// The queues of closed writers, which still write what they accepted while the GUI thread goes on. An idle one goes
// at the next close, the others when the library is unloaded.
void Retire(std::unique_ptr<tv::WorkQueue> queue) {
    static std::vector<std::unique_ptr<tv::WorkQueue>> retired;
    std::erase_if(retired, [](const std::unique_ptr<tv::WorkQueue>& q) { return !q->Busy(); });
    retired.push_back(std::move(queue));
}

}  // namespace

class CJovOPCHistoryCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovOPCHistoryCtrl>& m) {
        using C = CJovOPCHistoryCtrl;
        m.Property(1, "IP", "IP-адрес сервера", &C::GetIP, &C::SetIP);
        m.Property(2, "DSN", "Источник данных (DSN)", &C::GetDSN, &C::SetDSN);
        m.Property(3, "Database", "База данных", &C::GetDatabase, &C::SetDatabase);
        m.Property(4, "User", "Имя пользователя", &C::GetUser, &C::SetUser);
        m.Property(5, "Password", "Пароль пользователя", &C::GetPassword, &C::SetPassword).Masked();
        m.Property(6, "Table", "Таблица", &C::GetTable, &C::SetTable);
        m.Property(7, "Type", "Тип синхронизации: Авто; Вручную;", &C::GetType, &C::SetType);
        m.Property(8, "ServerType", "Тип сервера: MySQL/MariaDB; SQLite;", &C::GetServerType, &C::SetServerType);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    ~CJovOPCHistoryCtrl() override { StopRetry(); }

    QString GetIP() const { return server_; }
    void SetIP(QString v) {
        if (v != server_) Reconnect(server_, std::move(v));
    }
    QString GetDSN() const { return dataSource_; }
    void SetDSN(QString v) { Reconnect(dataSource_, std::move(v)); }
    QString GetDatabase() const { return database_; }
    void SetDatabase(QString v) { Reconnect(database_, std::move(v)); }
    QString GetUser() const { return user_; }
    void SetUser(QString v) { Reconnect(user_, std::move(v)); }
    // The protected form only; a clear text given (an older project's) is protected as it is kept.
    QString GetPassword() const { return password_; }
    void SetPassword(QString v) { Reconnect(password_, KeptPassword(v)); }
    QString GetTable() const { return table_; }
    void SetTable(QString v) {
        table_ = std::move(v);
        SetModifiedFlag();
        // The new table's columns, so that no row goes to the old one's names.
        if (RunFlag()) ReadTableColumns();
    }
    QString GetType() const { return sync_ == 0 ? kAuto : sync_ == 1 ? kManual : QString(); }
    void SetType(QString v) {
        sync_ = v == kManual ? 1 : 0;
        Invalidate();
        SetModifiedFlag();
    }
    QString GetServerType() const { return ServerKindText(kind_); }
    void SetServerType(QString v) {
        const ServerKind kind = ServerKindFromText(v, false);
        if (kind != kind_) Reconnect(kind_, kind);
    }

private:
    enum Pin { kValue = 1, kQuality, kSync };

    bool SyncExists() const { return LoadedVersion() > kSyncVersion && DefaultVersion() > kSyncVersion; }

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        AddPin(jov::Input(kValue, jov::PinType::IN_SIGNAL, "Вход", "Добавление значения в Исторический сервер")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Input(kQuality, jov::PinType::IN_BOOL, "Качество", "Метка качества добавляемого значения")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        if (SyncExists())
            AddPin(jov::Input(kSync, jov::PinType::IN_BOOL, "Синхро", "Записать данные")
                       .At(0, 0.75f)
                       .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        // The stored address is kept; 127.0.0.1 is only the default.
        px.Exchange(QStringLiteral("IP-адрес сервера"), server_, kDefaultServer);
        px.Exchange(QStringLiteral("Источник данных (DSN)"), dataSource_, QString());
        px.Exchange(QStringLiteral("База данных"), database_, QString());
        px.Exchange(QStringLiteral("Имя пользователя"), user_, QString());
        px.Exchange(QStringLiteral("Пароль пользователя"), password_, QString());
        if (px.IsLoading()) password_ = KeptPassword(password_);
        px.Exchange(QStringLiteral("Таблица"), table_, QString());
        if (SyncExists()) px.Exchange(QStringLiteral("Тип синхронизации"), sync_, std::uint32_t(0));
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        if (run) {
            Connect(true);
        } else {
            StopRetry();
            Close();
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            if (!connected_ && !connecting_) return;
            switch (in.pin) {
                case kValue:
                    lastValue_ = std::bit_cast<float>(in.bits);
                    if (sync_ == 0) WriteHistoryRow(lastValue_, lastQuality_);
                    break;
                case kQuality:
                    lastQuality_ = std::int32_t(in.bits);
                    break;
                case kSync:
                    if (in.bits != 0) WriteHistoryRow(lastValue_, lastQuality_);
                    break;
                default:
                    break;
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnClose() override {
        StopRetry();
        // The values accepted are still written, then the connection closes; closing never waits for that.
        Close();
        Retire(std::exchange(queue_, std::make_unique<tv::WorkQueue>()));
        CJovBasicOle::OnClose();
    }

    // --- the queue's jobs ---

    template <class T>
    void Reconnect(T& field, T value) {
        field = std::move(value);
        SetModifiedFlag();
        Close();
        Connect(false);
    }

    // The protected form of a password given; empty, and reported, when the user's key is not to be had.
    QString KeptPassword(const QString& given) {
        const auto kept = tv::secret::Keep(given);
        if (!kept) ReportFailure(PasswordNotKept());
        return kept.value_or(QString());
    }

    ConnectionSettings Settings(const QString& password) const {
        return {server_.isEmpty() ? kDefaultServer : server_, dataSource_, database_, user_, password, kind_};
    }

    // A connection asked for by a run start or a setting accepts the values that arrive meanwhile; a later try does
    // not, as the writer knows it has no server.
    void Connect(bool readColumns, bool retry = false) {
        StopRetry();
        const auto password = tv::secret::Reveal(password_);
        if (!password) {
            // Never an empty password in its place; a new one is needed, so no try again either.
            connecting_ = false;
            if (reported_ != PasswordDoesNotOpen()) ReportFailure(reported_ = PasswordDoesNotOpen());
            return;
        }
        connecting_ = !retry;
        retrying_ = retry;
        queue_->Post(
            Handle(),
            [link = link_, settings = Settings(*password), table = table_, readColumns](std::stop_token) {
                Connected result;
                if (link->connection.ConnectOdbc(settings)) {
                    if (readColumns) ReadColumns(*link, table);
                    WriteHeld(*link);
                }
                result.connected = link->connection.IsConnected();
                if (!result.connected)
                    result.failure = QStringLiteral("нет подключения к базе данных: ") +
                                     (link->connection.LastError().isEmpty()
                                          ? QStringLiteral("не заданы источник данных, база данных или пользователь")
                                          : link->connection.LastError());
                return result;
            },
            [this](const Connected& result) {
                connected_ = result.connected;
                connecting_ = retrying_ = false;
                if (connected_) {
                    reported_.clear();
                    return;
                }
                // Told once for each new reason, not at every try.
                if (result.failure != reported_) {
                    reported_ = result.failure;
                    ReportFailure(result.failure);
                }
                if (RunFlag()) Retry();
            });
    }

    void Close() {
        connected_ = false;
        queue_->Post([link = link_](std::stop_token) { link->connection.CloseConnection(); });
    }

    // While running without a server, a connection is tried again a little later, with the columns read anew.
    void Retry() {
        if (retry_ != 0) return;
        retry_ = tv::Clock::Start(kRetry, false, [this] {
            retry_ = 0;
            if (RunFlag() && !connected_ && !connecting_ && !retrying_) Connect(true, true);
        });
    }
    void StopRetry() {
        if (retry_ != 0) tv::Clock::Stop(std::exchange(retry_, 0));
    }

    void ReadTableColumns() {
        queue_->Post([link = link_, table = table_](std::stop_token) { ReadColumns(*link, table); });
    }

    // A failing query leaves the columns as they were.
    static void ReadColumns(HistoryLink& link, const QString& table) {
        if (auto columns = link.connection.TableColumns(table)) link.columns = std::move(*columns);
    }

    // Writes the held rows in order while the server takes them; one that the server refuses is dropped, as is one
    // that no statement carries, and a lost connection keeps the rest. Unlike the table logger's, a dropped row is not
    // recorded: the history writer's inserts fail silently by its rule (a missing table or a table of other columns
    // makes every insert fail, and would fill the log at every value).
    static void WriteHeld(HistoryLink& link) {
        while (!link.held.empty() && link.connection.IsConnected()) {
            const HeldRow& row = link.held.front();
            const auto insert =
                HistoryInsert(link.connection.SqlDialect(), row.table, link.columns, row.value, row.quality);
            if (insert && link.connection.ExecuteStatement(*insert) == Outcome::Lost) return;
            link.held.pop_front();
        }
    }

    void WriteHistoryRow(float value, std::int32_t quality) {
        queue_->Post(
            Handle(),
            [link = link_, row = HeldRow{table_, value, quality}](std::stop_token) {
                link->held.push_back(row);
                WriteHeld(*link);
                return link->connection.IsConnected();
            },
            [this](bool connected) {
                // The server went away: the values from now on are dropped until a connection is back.
                if (connected || connecting_ || !connected_) return;
                connected_ = false;
                if (RunFlag()) Retry();
            });
    }

    QString server_ = kDefaultServer;
    QString dataSource_, database_, user_, password_, table_;
    std::uint32_t sync_ = 0;
    ServerKind kind_ = ServerKind::MySql;
    float lastValue_ = 0;
    std::int32_t lastQuality_ = 0;
    bool connected_ = false;
    bool connecting_ = false;
    bool retrying_ = false;
    QString reported_;  // the last reason a connection failed that was reported
    tv::Clock::TimerId retry_ = 0;
    std::shared_ptr<HistoryLink> link_ = std::make_shared<HistoryLink>();
    // Last: joined before what its jobs touch goes.
    std::unique_ptr<tv::WorkQueue> queue_ = std::make_unique<tv::WorkQueue>();
};

JOV_COMPONENT(CJovOPCHistoryCtrl,
              {.progId = "JOV.OPCHistory.1",
               .name = "Исторические данные",
               .group = jov::Group::Database,
               .icon = "⏲",
               .help = "Запись значений сигнала с временем сервера и меткой качества в таблицу базы данных",
               .classId = "{EBE78958-8EFB-46E3-A468-192D3851E304}"})
