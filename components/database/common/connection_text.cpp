// Data source entries and connection strings from the settings of a component.
#include "components/database/common/connection_text.h"

namespace jov::database {

namespace {

// The driver manager keeps each line of its data source file, a section's name or an entry, in 1,000 bytes, and
// overruns its own copy of a longer value; a name or value stays within this, leaving room for a keyword.
constexpr qsizetype kMostEntryBytes = 900;

bool FitsEntry(const QString& value) {
    return value.toUtf8().size() <= kMostEntryBytes;
}

bool CarriesLine(const QString& value) {
    for (QChar c : value)
        if (c == u'\n' || c == u'\r' || c == QChar(0)) return false;
    return FitsEntry(value);
}

// Names of data sources may not hold what the driver manager reads as syntax in its entries and strings.
bool IsDataSourceName(const QString& name) {
    static const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");
    for (QChar c : name)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control) return false;
    return !name.trimmed().isEmpty() && name.trimmed() == name && FitsEntry(name);
}

}  // namespace

std::pair<QString, QString> SplitServer(const QString& server) {
    QString host = server.trimmed();
    if (host.isEmpty()) return {QStringLiteral("127.0.0.1"), {}};
    const qsizetype colon = host.indexOf(u':');
    if (colon > 0 && colon == host.lastIndexOf(u':')) {
        const QString port = host.mid(colon + 1);
        bool number = false;
        const int value = port.toInt(&number);
        if (number && value > 0 && value < 65536) return {host.left(colon), QString::number(value)};
    }
    return {host, {}};
}

std::optional<std::vector<Attribute>> DataSourceAttributes(const ConnectionSettings& settings) {
    if (!IsDataSourceName(settings.dataSource)) return std::nullopt;
    for (const QString* value : {&settings.server, &settings.database, &settings.user})
        if (!CarriesLine(*value)) return std::nullopt;
    const auto [host, port] = SplitServer(settings.server);
    std::vector<Attribute> attributes{{QStringLiteral("DSN"), settings.dataSource}, {QStringLiteral("SERVER"), host}};
    if (!port.isEmpty()) attributes.emplace_back(QStringLiteral("PORT"), port);
    attributes.emplace_back(QStringLiteral("DATABASE"), settings.database);
    attributes.emplace_back(QStringLiteral("UID"), settings.user);
    return attributes;
}

std::optional<QString> ConnectionValue(const QString& value) {
    if (value.contains(QChar(0))) return std::nullopt;
    static const QString special = QStringLiteral(";{}=");
    bool plain = value.trimmed() == value;
    for (QChar c : value)
        if (special.contains(c)) plain = false;
    if (plain) return value;
    QString inner = value;
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

std::optional<QString> ConnectionString(const ConnectionSettings& settings) {
    if (!IsDataSourceName(settings.dataSource)) return std::nullopt;
    const auto [host, port] = SplitServer(settings.server);
    std::vector<Attribute> pairs{{QStringLiteral("DSN"), settings.dataSource}, {QStringLiteral("SERVER"), host}};
    if (!port.isEmpty()) pairs.emplace_back(QStringLiteral("PORT"), port);
    if (settings.kind == ServerKind::Sqlite) pairs.emplace_back(QStringLiteral("DATABASE"), settings.database);
    pairs.emplace_back(QStringLiteral("UID"), settings.user);
    pairs.emplace_back(QStringLiteral("PWD"), settings.password);
    // The server counts the rows an UPDATE matched, not only those it changed, so that a write that found its row
    // tells so even when the values stood already.
    if (settings.kind == ServerKind::MySql) pairs.emplace_back(QStringLiteral("OPTION"), QStringLiteral("2"));
    QString text;
    for (const auto& [keyword, value] : pairs) {
        const auto carried = ConnectionValue(value);
        if (!carried) return std::nullopt;
        text += keyword + u'=' + *carried + u';';
    }
    return text;
}

}  // namespace jov::database
