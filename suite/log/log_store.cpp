// Every store object of one file shares that file's lock and its next record number, so that several writers in
// the process (the log control, components, worker threads) never interleave or reuse a number.
#include "suite/log/log_store.h"

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"
#include "platform/files/settings.h"
#include "platform/window/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tv {
namespace {

// Shared by the stores of one path; Append reads and changes both numbers only while holding the
// mutex.
struct FileState {
    std::mutex mutex;
    std::uint64_t next = 1;
    qint64 knownSize = -1;  // the size after our last write; any other size means someone else wrote
};

std::shared_ptr<FileState> StateOf(const QString& path) {
    // This lock covers the map alone and is released on return, so work on one file does not hold
    // up another. Entries stay for the life of the process, which keeps the numbering going after
    // a store is gone.
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<FileState>> states;
    std::lock_guard lock(mutex);
    auto& state = states[path];
    if (state == nullptr) state = std::make_shared<FileState>();
    return state;
}

// A file that cannot be opened reads as an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The complete lines of the file's bytes; a last line without its LF was cut off and is left out.
std::vector<QByteArrayView> CompleteLines(QByteArrayView bytes) {
    // The views point into the caller's bytes, which must outlive them. Each view includes its LF,
    // so that adding up sizes gives true file offsets.
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        lines.emplace_back(bytes.constData() + start, end + 1 - start);
        start = end + 1;
    }
    return lines;
}

// Takes the highest number, not the last line's, and skips lines that are not records; with no
// record at all the numbering starts at 1.
std::uint64_t NextNumberIn(const QByteArray& bytes) {
    std::uint64_t last = 0;
    for (QByteArrayView line : CompleteLines(bytes))
        if (auto record = ParseLogLine(line)) last = std::max(last, record->number);
    return last + 1;
}

// The record's line, its text cut so that the line takes at most `limit` bytes.
QByteArray LineWithin(LogRecord record, qint64 limit) {
    QByteArray line = FormatLogLine(record);
    if (line.size() <= limit) return line;
    // Escapes and UTF-8 make bytes per character uneven, so the cut is found by halving, measuring
    // the whole line each time. For a text of 10 units it tries 5, then 7 if that fitted or 2 if
    // not.
    const QString full = record.text;
    qsizetype fits = 0, tooLong = full.size();
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        record.text = full.left(mid) + u'…';
        (FormatLogLine(record).size() <= limit ? fits : tooLong) = mid;
    }
    // A cut between the halves of a surrogate pair would leave a broken character, so the first
    // half goes too.
    if (fits > 0 && full[fits - 1].isHighSurrogate()) --fits;
    record.text = full.left(fits) + u'…';
    return FormatLogLine(record);
}

}  // namespace

// StateOf goes by the path's spelling, so a relative path is made absolute to share its lock and
// numbers with the absolute one.
LogStore::LogStore(QString path, qint64 bound)
    : path_(QFileInfo(NativePath(path)).absoluteFilePath()), bound_(std::max(bound, kSmallestBound)) {}

QString LogStore::DefaultPath() {
    return UserDataFolder() + QStringLiteral("/log/events.log");
}

std::optional<QString> LogStore::PathOfLog(const QString& name) {
    if (name == QStringLiteral("Application")) return DefaultPath();
    static const QRegularExpression plain(QStringLiteral("^\\w[\\w \\-]*$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Names with a slash or a dot give nothing, so a log's name cannot lead to another folder.
    if (!plain.match(name).hasMatch()) return std::nullopt;
    return QFileInfo(DefaultPath()).path() + u'/' + name + QStringLiteral(".log");
}

std::optional<std::uint64_t> LogStore::Append(std::int32_t type, std::uint32_t flags, const QString& source,
                                              const QString& text) {
    const std::shared_ptr<FileState> state = StateOf(path_);
    // Held to the end, so that the size, the number and the write belong together.
    std::lock_guard lock(state->mutex);
    if (!EnsureFileFolder(path_)) return std::nullopt;

    const QFileInfo info(path_);
    const qint64 size = info.exists() ? info.size() : 0;
    QByteArray old;
    // True on the first append to a file with content and after someone else's write. Taking the
    // larger number means the count never goes back, even if the file has shrunk.
    if (size != state->knownSize && size > 0) {
        old = ReadAll(path_);
        state->next = std::max(state->next, NextNumberIn(old));
    }
    const LogRecord record{state->next, Clock::WallNow().toUTC(), type, flags, source, text};
    // Half the bound for the new line leaves the other half for old ones when the file is trimmed.
    const QByteArray line = LineWithin(record, bound_ / 2);

    QByteArray lead;  // mends a last line that a crash cut off, so that the new record starts a line of its own
    if (size > 0) {
        QFile file(path_);
        // Starts as LF, so a failed read adds no line break.
        char last = '\n';
        if (file.open(QIODevice::ReadOnly) && file.seek(size - 1)) file.getChar(&last);
        if (last != '\n') lead = "\n";
    }

    qint64 newSize = 0;
    if (size + lead.size() + line.size() <= bound_) {
        QFile file(path_);
        const QByteArray bytes = lead + line;
        // A failure leaves the state alone. If part of the line did get out, the size no longer
        // matches knownSize and the next call counts the numbers afresh.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush())
            return std::nullopt;
        newSize = size + bytes.size();
    } else {
        // The newest lines that fit into half the bound stay; the new line fits into the other half.
        if (old.isEmpty()) old = ReadAll(path_);
        const std::vector<QByteArrayView> lines = CompleteLines(old);
        qint64 kept = 0;
        auto first = lines.end();
        // Goes back from the newest line and stops at the first that does not fit, so what stays
        // has no gaps. With a bound of 1000 and lines of 200 bytes, two stay, since a third would
        // make 600.
        while (first != lines.begin() && kept + std::prev(first)->size() <= bound_ / 2)
            kept += (--first)->size();
        QByteArray content;
        content.reserve(kept + line.size());
        for (auto it = first; it != lines.end(); ++it)
            content += *it;
        content += line;
        if (!WriteFileSafely(path_, content)) return std::nullopt;
        newSize = content.size();
    }
    state->knownSize = newSize;
    // The number is used up only once the record is written.
    return state->next++;
}

// `at` names the last record the reader has, by place and number, and moves on with each record
// returned; with nothing new it stays as it was.
std::vector<LogRecord> LogStore::RecordsAfter(LogPosition& at, std::uint64_t* newest) const {
    const std::shared_ptr<FileState> state = StateOf(path_);
    std::lock_guard lock(state->mutex);
    if (newest != nullptr) *newest = 0;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<LogRecord> records;
    const auto take = [&](const QByteArray& bytes, qint64 base, bool skipFirst) {
        qint64 offset = base;
        bool first = true;
        for (QByteArrayView line : CompleteLines(bytes)) {
            const qint64 start = offset;
            // Lines that are skipped or unreadable count as well, or later offsets would be wrong.
            offset += line.size();
            if (std::exchange(first, false) && skipFirst) continue;
            auto record = ParseLogLine(line);
            if (!record) continue;
            if (newest != nullptr) *newest = std::max(*newest, record->number);
            if (record->number <= at.number) continue;
            at = {start, record->number};
            records.push_back(std::move(*record));
        }
    };
    if (at.offset >= 0 && at.offset < file.size() && file.seek(at.offset)) {
        const QByteArray bytes = file.readAll();
        const std::vector<QByteArrayView> lines = CompleteLines(bytes);
        const auto mark = lines.empty() ? std::nullopt : ParseLogLine(lines.front());
        // Trimming in Append moves records, so the place is believed only if the expected number
        // is still there. Otherwise the whole file is read, and the number alone keeps old records
        // out.
        if (mark && mark->number == at.number) {
            // The marked line is skipped below, so its number is reported here in case nothing
            // follows it.
            if (newest != nullptr) *newest = at.number;
            take(bytes, at.offset, true);
            return records;
        }
        file.seek(0);
    }
    take(file.readAll(), 0, false);
    return records;
}

LogPosition LogStore::End() const {
    const std::shared_ptr<FileState> state = StateOf(path_);
    std::lock_guard lock(state->mutex);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    // A tail long enough to hold a whole record line, doubled until it does.
    for (qint64 tail = 4096;; tail *= 2) {
        const qint64 from = std::max<qint64>(0, size - tail);
        if (!file.seek(from)) return {};
        const QByteArray bytes = file.read(size - from);
        // Unless the tail starts the file, its first piece may be the end of a longer line.
        const qsizetype lead = from == 0 ? 0 : bytes.indexOf('\n') + 1;
        // No LF in the tail means it lies wholly inside one line, so a longer one is needed.
        if (from > 0 && lead == 0) continue;
        const std::vector<QByteArrayView> lines = CompleteLines(QByteArrayView(bytes).sliced(lead));
        // The offset just after the last complete line. With a size of 10000, a tail of 4096, a
        // lead of 96 and 3900 bytes of whole lines, 100 bytes are a cut-off end and the result is
        // 9900.
        qint64 end = size - (bytes.size() - lead - [&] {
                         qint64 whole = 0;
                         for (QByteArrayView line : lines)
                             whole += line.size();
                         return whole;
                     }());
        // Walking backwards, `end` becomes the start of each line in turn, so at the first real
        // record it is that record's place.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            end -= line->size();
            if (auto record = ParseLogLine(*line)) return {end, record->number};
        }
        if (from == 0) return {};
    }
}

std::vector<LogRecord> LogStore::Records() const {
    QByteArray bytes;
    {
        // The lock covers the reading only; parsing works on the copy and does not hold up
        // writers.
        const std::shared_ptr<FileState> state = StateOf(path_);
        std::lock_guard lock(state->mutex);
        bytes = ReadAll(path_);
    }
    std::vector<LogRecord> records;
    for (QByteArrayView line : CompleteLines(bytes))
        if (auto record = ParseLogLine(line)) records.push_back(std::move(*record));
    return records;
}

}  // namespace tv
