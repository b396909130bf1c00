// Value-history writer: every value of one signal written becomes a row of a database table, holding the server's
// time, the value and a quality word; a value is written as it arrives or on a pulse of the synchronisation input.
// The connection and the writes live on a work queue, so the GUI thread never waits on the database.
#include "base/component.h"
#include "components/database/JovOPCHistory/history_rows.h"
#include "components/database/common/odbc_connection.h"
#include "platform/secret/secret.h"
#include "platform/window/work_queue.h"

#include <bit>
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

// What the queue's jobs share; only they touch it, one after another.
struct HistoryLink {
    HistoryLink() { connection.SetCloseOnError(false); }  // a failing write leaves the connection open
    COdbcConnection connection;
    QStringList columns;
};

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
        m.Property(7, "Type", "Тип синхронизации: Авто или Вручную", &C::GetType, &C::SetType);
        m.Property(8, "ServerType", "Тип сервера: MySQL/MariaDB или SQLite", &C::GetServerType, &C::SetServerType);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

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
    void SetPassword(QString v) { Reconnect(password_, tv::secret::Keep(v)); }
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
        if (px.IsLoading()) password_ = tv::secret::Keep(password_);
        px.Exchange(QStringLiteral("Таблица"), table_, QString());
        if (SyncExists()) px.Exchange(QStringLiteral("Тип синхронизации"), sync_, std::uint32_t(0));
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
        if (run)
            Connect(true);
        else
            Close();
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
        queue_.Drain();  // the values accepted are written
        queue_.Stop();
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

    ConnectionSettings Settings() const {
        return {server_.isEmpty() ? kDefaultServer : server_,      dataSource_, database_, user_,
                tv::secret::Reveal(password_).value_or(QString()), kind_};
    }

    void Connect(bool readColumns) {
        connecting_ = true;
        queue_.Post(
            Handle(),
            [link = link_, settings = Settings(), table = table_, readColumns](std::stop_token) {
                link->connection.ConnectOdbc(settings);
                if (readColumns && link->connection.IsConnected()) ReadColumns(*link, table);
                return link->connection.IsConnected();
            },
            [this](bool connected) {
                connected_ = connected;
                connecting_ = false;
            });
    }

    void Close() {
        connected_ = false;
        queue_.Post([link = link_](std::stop_token) { link->connection.CloseConnection(); });
    }

    void ReadTableColumns() {
        queue_.Post([link = link_, table = table_](std::stop_token) { ReadColumns(*link, table); });
    }

    // A failing query leaves the columns as they were.
    static void ReadColumns(HistoryLink& link, const QString& table) {
        if (auto columns = link.connection.TableColumns(table)) link.columns = std::move(*columns);
    }

    void WriteHistoryRow(float value, std::int32_t quality) {
        queue_.Post([link = link_, table = table_, value, quality](std::stop_token) {
            if (!link->connection.IsConnected()) return;
            if (const auto insert = HistoryInsert(link->connection.SqlDialect(), table, link->columns, value, quality))
                link->connection.ExecuteStatement(*insert);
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
    std::shared_ptr<HistoryLink> link_ = std::make_shared<HistoryLink>();
    tv::WorkQueue queue_;  // last: joined before what its jobs touch goes
};

JOV_COMPONENT(CJovOPCHistoryCtrl,
              {.progId = "JOV.OPCHistory.1",
               .name = "Исторические данные",
               .group = jov::Group::Database,
               .icon = "⏲",
               .help = "Запись значений сигнала с временем сервера и меткой качества в таблицу базы данных",
               .classId = "{EBE78958-8EFB-46E3-A468-192D3851E304}"})
