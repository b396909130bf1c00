// The three dialects: MySQL/MariaDB quote with backticks, Firebird and SQLite with double quotes (the file database's
// driver reads a ";" between backticks or brackets as the end of a statement); Firebird limits with FIRST after SELECT,
// the others with LIMIT at the end. Every name is quoted, also one of letters and digits alone: such a name may be a
// word that a server reserves (groups and rank since MySQL 8.0, order, select), or be no name to it at all unquoted
// (123).
#include "components/database/common/dialect.h"

#include <algorithm>

namespace jov::database {

QString ServerKindText(ServerKind kind) {
    switch (kind) {
        case ServerKind::Firebird:
            return QStringLiteral("Firebird/Interbase");
        case ServerKind::Sqlite:
            return QStringLiteral("SQLite");
        default:
            return QStringLiteral("MySQL/MariaDB");
    }
}

ServerKind ServerKindFromText(const QString& text, bool offersFirebird) {
    for (const ServerKind kind : {ServerKind::Firebird, ServerKind::Sqlite})
        if (text == ServerKindText(kind) && (offersFirebird || kind != ServerKind::Firebird)) return kind;
    return ServerKind::MySql;
}

const Dialect& Dialect::For(ServerKind kind) {
    static constexpr Dialect mysql(ServerKind::MySql, u'`');
    static constexpr Dialect firebird(ServerKind::Firebird, u'"');
    static constexpr Dialect sqlite(ServerKind::Sqlite, u'"');
    switch (kind) {
        case ServerKind::Firebird:
            return firebird;
        case ServerKind::Sqlite:
            return sqlite;
        default:
            return mysql;
    }
}

const Dialect* Dialect::ForServerName(const QString& name) {
    if (name.contains(u"SQLite", Qt::CaseInsensitive)) return &For(ServerKind::Sqlite);
    if (name.contains(u"Firebird", Qt::CaseInsensitive) || name.contains(u"InterBase", Qt::CaseInsensitive))
        return &For(ServerKind::Firebird);
    if (name.contains(u"MySQL", Qt::CaseInsensitive) || name.contains(u"MariaDB", Qt::CaseInsensitive))
        return &For(ServerKind::MySql);
    return nullptr;
}

namespace {

// A name that a server takes unquoted: ASCII letters, digits and "_", not starting with a digit.
bool IsPlainName(const QString& name) {
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

}  // namespace

std::optional<QString> Dialect::QuoteIdentifier(const QString& name) const {
    if (name.isEmpty() || name.contains(QChar(0))) return std::nullopt;
    // Firebird keeps an unquoted name in upper case and matches a quoted one exactly: a plain name is quoted as the
    // server stores it, so that a table made as log is found as "LOG".
    if (kind_ == ServerKind::Firebird && IsPlainName(name)) return u'"' + name.toUpper() + u'"';
    const QString quote(QChar{quote_});
    QString inner = name;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

QString Dialect::LimitHead(uint32_t rows) const {
    return kind_ == ServerKind::Firebird ? QStringLiteral("FIRST %1 ").arg(rows) : QString();
}

QString Dialect::LimitTail(uint32_t rows) const {
    return kind_ == ServerKind::Firebird ? QString() : QStringLiteral(" LIMIT %1").arg(rows);
}

QString Dialect::Now() const {
    switch (kind_) {
        case ServerKind::Firebird:
            return QStringLiteral("CURRENT_TIMESTAMP");
        case ServerKind::Sqlite:
            return QStringLiteral("datetime('now','localtime')");
        default:
            return QStringLiteral("NOW()");
    }
}

std::optional<QString> Dialect::CountRows(const QString& table) const {
    const auto name = QuoteIdentifier(table);
    if (!name) return std::nullopt;
    return QStringLiteral("SELECT COUNT(*) FROM ") + *name;
}

std::optional<QString> Dialect::FirstRow(const QString& table) const {
    const auto name = QuoteIdentifier(table);
    if (!name) return std::nullopt;
    return QStringLiteral("SELECT ") + LimitHead(1) + QStringLiteral("* FROM ") + *name + LimitTail(1);
}

}  // namespace jov::database
