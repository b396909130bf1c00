// The log line format. Times are written as ISO 8601 in UTC with milliseconds, flag words as eight hex digits.
#include "suite/log/log_record.h"

#include <QList>
#include <QTimeZone>

namespace tv {
namespace {

// Must agree with what FormatLogLine writes: ParseLogLine refuses a line with any other number of
// tab-separated fields.
constexpr int kFieldCount = 6;

}  // namespace

// The backslash is escaped as well, or the reverse would be ambiguous: a backslash followed by the
// letter t is stored as two backslashes and a t, and so does not come back as a tab.
QString EscapeLogField(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString UnescapeLogField(QStringView field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash at the very end has no partner and is kept; the test also keeps the `++i`
        // below inside the field.
        if (c != u'\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        // Steps over the partner too, so the second of two backslashes cannot start an escape of
        // its own.
        switch (field[++i].unicode()) {
            case u't':
                out += u'\t';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u'\\':
                out += u'\\';
                break;
            default:  // not an escape of ours: kept as it stands
                out += u'\\';
                out += field[i];
        }
    }
    return out;
}

QByteArray FormatLogLine(const LogRecord& record) {
    // The flag word is padded with zeros, 8 becoming 00000008, and toUpper touches that field
    // alone.
    const QString line = QString::number(record.number) + u'\t' + record.time.toUTC().toString(Qt::ISODateWithMs) +
                         u'\t' + QString::number(record.type) + u'\t' +
                         QStringLiteral("%1").arg(record.flags, 8, 16, QChar(u'0')).toUpper() + u'\t' +
                         EscapeLogField(record.source) + u'\t' + EscapeLogField(record.text) + u'\n';
    return line.toUtf8();
}

std::optional<LogRecord> ParseLogLine(QByteArrayView bytes) {
    if (bytes.endsWith('\n')) bytes.chop(1);
    // A line that ends in CR LF is accepted too. A CR belonging to the text is not lost here, as
    // it is stored as a backslash and an r.
    if (bytes.endsWith('\r')) bytes.chop(1);
    const QString line = QString::fromUtf8(bytes);
    const QList<QStringView> fields = QStringView(line).split(u'\t');
    if (fields.size() != kFieldCount) return std::nullopt;
    bool ok = false;
    LogRecord record;
    record.number = fields[0].toULongLong(&ok);
    if (!ok) return std::nullopt;
    record.time = QDateTime::fromString(fields[1].toString(), Qt::ISODateWithMs);
    if (!record.time.isValid()) return std::nullopt;
    // A time written with another offset is brought to UTC, as LogRecord promises.
    record.time = record.time.toUTC();
    record.type = fields[2].toInt(&ok);
    if (!ok) return std::nullopt;
    record.flags = fields[3].toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // Unescaping has to wait until the line is split, since a restored tab would otherwise count
    // as a separator.
    record.source = UnescapeLogField(fields[4]);
    record.text = UnescapeLogField(fields[5]);
    return record;
}

}  // namespace tv
