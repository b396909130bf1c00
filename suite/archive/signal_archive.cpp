// Reading and writing the signal archive.
#include "suite/archive/signal_archive.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tv::archive {
namespace {

// Turns a parameter text into ArchiveParams and back, and moves samples between float spans and a
// headerless file of 4-byte values. Parsing and formatting walk one key table, so what
// FormatArchiveParams writes is what ParseArchiveParams looks up. ReadSignalArchive loads one
// bounded piece from the start, while ArchiveReader keeps the file open and seeks. Both need the
// parameter text to give a usable rate. ArchiveWriter goes through Open, Append and Finish, and
// only Finish writes the parameter file.
constexpr char16_t kCommentKey[] = u"COMMENT";

// Ties a key to the member that holds its value, so a parameter added to the table is both parsed
// and written. The text is matched exactly, trailing blanks included.
struct Key {
    QString ArchiveParams::*field;
    const char16_t* text;
};

// Every field but the comment, in the order they are written.
constexpr std::array<Key, 15> kKeys{{
    {&ArchiveParams::gain, u"GAIN "},
    {&ArchiveParams::absoluteVolts, u"ABSVOLT "},
    {&ArchiveParams::frequency, u"FRQ  "},
    {&ArchiveParams::tmi, u"TMI "},
    {&ArchiveParams::frl, u"FRL "},
    {&ArchiveParams::frh, u"FRH "},
    {&ArchiveParams::format, u"FORMAT "},
    {&ArchiveParams::start, u"START  "},
    {&ArchiveParams::date, u"DATE  "},
    {&ArchiveParams::maximumLevel, u"MAXLEVEL "},
    {&ArchiveParams::sense, u"SENSE "},
    {&ArchiveParams::convert, u"CONVERT "},
    {&ArchiveParams::amplitude, u"AMPL "},
    {&ArchiveParams::reference, u"REFER "},
    {&ArchiveParams::dc, u"DC "},
}};

// The text before the comment key, without the line break before it; empty when the key is missing or first.
QStringView CommentOf(QStringView text) {
    const qsizetype at = text.indexOf(QStringView(kCommentKey));
    // For "abc\nCOMMENT" the key is found at 4 and left(3) gives "abc", dropping the line break.
    return at > 0 ? text.left(at - 1) : QStringView();
}

// A comment that ParseArchiveParams reads back as it is, and that hides none of the keys.
bool IsSafeComment(QStringView comment) {
    if (comment.contains(u'\n') || comment.contains(u'\r') || comment.contains(QStringView(kCommentKey))) return false;
    return std::none_of(kKeys.begin(), kKeys.end(),
                        [&](const Key& k) { return comment.contains(QStringView(k.text)); });
}

// A value is read only up to its line break, so a break inside it would cut it short; each break
// character becomes a blank.
QString OneLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// A negative frequency passes here; ArchiveReader::Open turns it down itself.
std::optional<double> RateOf(const ArchiveParams& params) {
    if (params.format != QStringView(kFloatFormat)) return std::nullopt;
    const auto frequency = ScanNumber(params.frequency);
    if (!frequency || !std::isfinite(frequency->value) || frequency->value == 0) return std::nullopt;
    return frequency->value;
}

// `bytes` must hold at least 4 * out.size() bytes; it needs no alignment.
void ToFloats(const char* bytes, std::span<float> out) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<float>(bytes + i * 4);
}

}  // namespace

// The key is searched as a substring of the whole text, not only at line starts. In "FRQ  1000\n"
// the key "FRQ  " leaves "1000"; a last line without a break runs to the end of the text.
QString GetArchiveParam(QStringView text, QStringView key) {
    const qsizetype at = text.indexOf(key);
    if (at < 0) return {};
    QStringView value = text.mid(at + key.size());
    const qsizetype end = value.indexOf(u'\n');
    if (end >= 0) value = value.left(end);
    return value.left(kArchiveParamLength).toString();
}

void ParseArchiveParams(ArchiveParams& p, QStringView text) {
    // Fields keep their old values here, so callers reset the parameters first. With any other
    // text, a missing key empties its field.
    if (text.isEmpty()) return;
    p.comment = CommentOf(text).left(kArchiveParamLength).toString();
    for (const Key& k : kKeys)
        p.*k.field = GetArchiveParam(text, QStringView(k.text));
}

QString FormatArchiveParams(const ArchiveParams& p) {
    QString text;
    // The comment has to come before its key, since CommentOf takes what precedes it: "test" gives
    // "test\nCOMMENT\n" and then the keys.
    if (!p.comment.isEmpty() && IsSafeComment(p.comment)) text += p.comment + u'\n';
    text += QStringView(kCommentKey);
    text += u'\n';
    for (const Key& k : kKeys)
        text += QString::fromUtf16(k.text) + OneLine(p.*k.field) + u'\n';
    return text;
}

QString ArchiveParamsPath(const QString& samplePath) {
    // Both separators count, and only the part after the last one is changed: "x.ana/s.ana"
    // becomes "x.ana/s.anp". Without a separator the index is -1 and the whole path is the name.
    const qsizetype slash = std::max(samplePath.lastIndexOf(u'/'), samplePath.lastIndexOf(u'\\'));
    QString name = samplePath.mid(slash + 1);
    name.replace(QStringLiteral(".ana"), QStringLiteral(".anp"));
    return samplePath.left(slash + 1) + name;
}

QString ArchiveFileName(const QString& channelName) {
    QString name = channelName.trimmed();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'_';
    }
    // Windows drops trailing dots from file names, so they are removed here: "ch1." becomes "ch1",
    // and "..." ends as "_".
    while (name.endsWith(u'.'))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString ReadArchiveParamText(const QString& samplePath) {
    return DecodeCp1251(ReadTextFileAnsi(ArchiveParamsPath(samplePath), -1));
}

std::optional<std::size_t> ReadSignalArchive(const QString& path, ArchiveParams& params, std::span<float> x,
                                             std::span<float> y) {
    const QString native = NativePath(path);
    if (native.isEmpty() || QFileInfo(native).isDir()) return std::nullopt;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size < 4) return std::nullopt;
    // The division drops an incomplete last sample: 4002 bytes give 1000 samples. The shorter of
    // the two spans also limits the count.
    const std::size_t n = std::min({static_cast<std::size_t>(size / 4), kMaxReadSamples, x.size(), y.size()});

    // A parameter file that is missing leaves no field of an earlier archive behind.
    params = ArchiveParams{};
    params.sampleCount = static_cast<std::int32_t>(n);
    ParseArchiveParams(params, ReadArchiveParamText(path));
    const std::optional<double> rate = RateOf(params);
    if (!rate) return std::nullopt;
    const double f = *rate;
    // The last time is the largest in magnitude, so this one check covers them all. It comes
    // before x or y is written, which keeps both unchanged on failure.
    if (!std::isfinite(static_cast<float>(static_cast<double>(n - 1) / f))) return std::nullopt;

    const QByteArray bytes = file.read(static_cast<qint64>(n) * 4);
    if (bytes.size() != static_cast<qsizetype>(n) * 4) return std::nullopt;
    ToFloats(bytes.constData(), y.first(n));
    // Each time is computed from its index in double and rounded once, so no error accumulates:
    // sample 250 at 1000 Hz is 0.25.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(static_cast<double>(i) / f);
    return n;
}

bool ArchiveReader::Open(const QString& path, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error != nullptr) *error = reason;
        // Read checks that the file is open, so after a failed Open it answers 0.
        file_.close();
        return false;
    };
    file_.close();
    const QString native = NativePath(path);
    if (native.isEmpty() || QFileInfo(native).isDir()) return fail(QStringLiteral("файл записи не найден"));
    file_.setFileName(native);
    if (!file_.open(QIODevice::ReadOnly)) return fail(file_.errorString());
    count_ = file_.size() / 4;
    if (count_ < 1) return fail(QStringLiteral("в файле записи нет ни одного отсчёта"));
    const QString text = ReadArchiveParamText(path);
    params_ = ArchiveParams{};
    ParseArchiveParams(params_, text);
    // Only this 32-bit field is capped; count_ keeps the full length that Read works with.
    params_.sampleCount = static_cast<std::int32_t>(std::min<std::int64_t>(count_, INT32_MAX));
    // Taken from the text again because the comment in params_ is cut to 19 characters.
    comment_ = CommentOf(text).toString();
    const std::optional<double> rate = RateOf(params_);
    if (!rate || *rate < 0) return fail(QStringLiteral("файл параметров не задаёт отсчёты float и частоту"));
    rate_ = *rate;
    return true;
}

std::size_t ArchiveReader::Read(std::int64_t first, std::span<float> out) {
    if (!file_.isOpen() || first < 0 || first >= count_) return 0;
    // With 1000 samples, first = 950 and room for 100, this gives 50.
    const auto n =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), count_ - first));
    if (!file_.seek(first * 4)) return 0;
    const QByteArray bytes = file_.read(static_cast<qint64>(n) * 4);
    // A short read counts only complete floats: 10 bytes give 2. The rest of `out` is left
    // untouched.
    const auto whole = static_cast<std::size_t>(std::max<qsizetype>(bytes.size(), 0)) / 4;
    ToFloats(bytes.constData(), out.first(whole));
    return whole;
}

// A writer destroyed before Finish leaves its sample file on disk and writes no parameter file.
ArchiveWriter::~ArchiveWriter() {
    Abandon();
}

bool ArchiveWriter::Open(const QString& samplePath, QString* error) {
    // Closes a file still open from an earlier recording, since QFile must not be renamed while
    // open.
    Abandon();
    path_ = samplePath;
    count_ = 0;
    failed_ = false;
    file_.setFileName(NativePath(samplePath));
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    if (error != nullptr) *error = file_.errorString();
    return false;
}

bool ArchiveWriter::Append(std::span<const float> samples, QString* error) {
    if (!file_.isOpen() || failed_) {
        if (error != nullptr) *error = QStringLiteral("файл записи не открыт");
        return false;
    }
    std::vector<char> bytes(samples.size() * 4);
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<float>(samples[i], bytes.data() + i * 4);
    const auto size = static_cast<qint64>(bytes.size());
    // Flushed at once: a full disk shows at the write that met it, not later at the close.
    if (file_.write(bytes.data(), size) != size || !file_.flush()) {
        // A failed write may have left part of the block in the file, so later samples would no
        // longer follow on from the counted ones. count_ therefore grows only after a complete
        // write.
        failed_ = true;
        if (error != nullptr) *error = file_.errorString();
        return false;
    }
    count_ += static_cast<std::int64_t>(samples.size());
    return true;
}

bool ArchiveWriter::Finish(ArchiveParams params, QString* error) {
    if (!file_.isOpen() || failed_) {
        if (error != nullptr) *error = QStringLiteral("файл записи не открыт");
        Abandon();
        return false;
    }
    const bool flushed = file_.flush();
    // Taken before close(), which resets the error string.
    const QString reason = file_.errorString();
    file_.close();
    if (!flushed || file_.error() != QFileDevice::NoError) {
        failed_ = true;
        if (error != nullptr) *error = reason;
        return false;
    }
    // The count comes from what Append wrote, replacing whatever the caller put in the field.
    params.sampleCount = static_cast<std::int32_t>(std::min<std::int64_t>(count_, INT32_MAX));
    return WriteTextFile(ArchiveParamsPath(path_), FormatArchiveParams(params), TextEncoding::Cp1251, LineEnds::CrLf,
                         error);
}

// Can be called repeatedly. It neither deletes the sample file nor resets count_ and failed_; Open
// does that reset.
void ArchiveWriter::Abandon() {
    if (file_.isOpen()) file_.close();
}

}  // namespace tv::archive
