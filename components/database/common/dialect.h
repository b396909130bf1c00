// What differs between the database servers behind the database components: how a name is quoted, how a row limit
// and the server's time are written. Every statement of the components is made through one of these.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace jov::database {

// The server kind a component keeps (its ServerType); Sqlite is the embedded file database that needs no server.
enum class ServerKind : int32_t { MySql = 0, Firebird = 1, Sqlite = 2 };

// The ServerType texts of the components: "MySQL/MariaDB", "Firebird/Interbase" and "SQLite". A text that names no
// kind the component offers is MySQL; only the logger offers Firebird.
QString ServerKindText(ServerKind kind);
ServerKind ServerKindFromText(const QString& text, bool offersFirebird);

// A statement with its values, each bound as a parameter in the order of the statement's "?" marks.
struct Statement {
    QString text;
    QStringList values;
};

class Dialect {
public:
    // The dialect of a kind; an unknown kind speaks MySQL's.
    static const Dialect& For(ServerKind kind);
    static const Dialect& For(int32_t kind) { return For(static_cast<ServerKind>(kind)); }
    // The dialect of a server as it names itself when connected (SQL_DBMS_NAME); nullptr when unknown.
    static const Dialect* ForServerName(const QString& name);

    ServerKind Kind() const { return kind_; }

    // A name as it stands in a statement: always enclosed in the server's quote character, with that character
    // doubled inside; on Firebird a name of ASCII letters, digits and "_" (not starting with a digit) in upper
    // case, as the server keeps it unquoted. A name that no quoting can carry (empty, or holding a NUL) gives
    // nothing.
    std::optional<QString> QuoteIdentifier(const QString& name) const;

    // The clause after SELECT and the one at the end of a statement that keep it to `rows` rows; one of them is
    // empty for each server.
    QString LimitHead(uint32_t rows) const;
    QString LimitTail(uint32_t rows) const;

    // The server's current date and time as an expression.
    QString Now() const;

    // SELECT COUNT(*) over a table, and SELECT * of at most one row: nothing when the name cannot be quoted.
    std::optional<QString> CountRows(const QString& table) const;
    std::optional<QString> FirstRow(const QString& table) const;

private:
    constexpr Dialect(ServerKind kind, char16_t quote) : kind_(kind), quote_(quote) {}

    ServerKind kind_;
    char16_t quote_;
};

}  // namespace jov::database
