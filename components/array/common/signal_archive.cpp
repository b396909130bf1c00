// Reading the signal archive.
#include "components/array/common/signal_archive.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace jov::array {
namespace {

// Loads a sample file and its neighbouring parameter text into buffers the caller owns.
// ReadSignalArchive finds the text through ArchiveParamsPath, has ParseArchiveParams fill the
// fields by way of GetArchiveParam, and uses the frequency to turn sample indexes into times. The
// parameters come before the samples because the format and the frequency decide whether x and y
// are touched.
constexpr std::size_t kMaxSamples = 500000;

}  // namespace

QString GetArchiveParam(QStringView text, QStringView key) {
    const qsizetype at = text.indexOf(key);
    if (at < 0) return {};
    QStringView value = text.mid(at + key.size());
    // A value on the last line may have no line feed after it; it then runs to the end of the
    // text.
    const qsizetype end = value.indexOf(u'\n');
    if (end >= 0) value = value.left(end);
    return value.left(kArchiveParamLength).toString();
}

void ParseArchiveParams(ArchiveParams& p, QStringView text) {
    if (text.isEmpty()) return;
    const qsizetype comment = text.indexOf(u"COMMENT");
    // Stepping back one drops the line break: in "abc\nCOMMENT" the key is at 4, so left(3) gives
    // "abc". A key at 0 or absent gives an empty comment.
    p.comment = comment > 0 ? text.left(comment - 1).left(kArchiveParamLength).toString() : QString();
    const struct {
        QString ArchiveParams::*field;
        const char16_t* key;
    } keys[] = {
        {&ArchiveParams::gain, u"GAIN "},      {&ArchiveParams::absoluteVolts, u"ABSVOLT "},
        {&ArchiveParams::frequency, u"FRQ  "}, {&ArchiveParams::tmi, u"TMI "},
        {&ArchiveParams::frl, u"FRL "},        {&ArchiveParams::frh, u"FRH "},
        {&ArchiveParams::format, u"FORMAT "},  {&ArchiveParams::start, u"START  "},
        {&ArchiveParams::date, u"DATE  "},     {&ArchiveParams::maximumLevel, u"MAXLEVEL "},
        {&ArchiveParams::sense, u"SENSE "},    {&ArchiveParams::convert, u"CONVERT "},
        {&ArchiveParams::amplitude, u"AMPL "}, {&ArchiveParams::reference, u"REFER "},
        {&ArchiveParams::dc, u"DC "},
    };
    // A key that does not occur assigns an empty text, so no field keeps its earlier value.
    for (const auto& k : keys)
        p.*k.field = GetArchiveParam(text, QStringView(k.key));
}

QString ArchiveParamsPath(const QString& samplePath) {
    // Either kind of slash counts. Without one, slash is -1, so the name is the whole path and the
    // folder part is empty.
    const qsizetype slash = std::max(samplePath.lastIndexOf(u'/'), samplePath.lastIndexOf(u'\\'));
    QString name = samplePath.mid(slash + 1);
    name.replace(QStringLiteral(".ana"), QStringLiteral(".anp"));
    return samplePath.left(slash + 1) + name;
}

std::optional<std::size_t> ReadSignalArchive(const QString& path, ArchiveParams& params, std::span<float> x,
                                             std::span<float> y) {
    const QString native = tv::NativePath(path);
    if (native.isEmpty() || QFileInfo(native).isDir()) return std::nullopt;
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size < 4) return std::nullopt;
    // Integer division ignores a partial sample at the end: 10 bytes give 2 samples.
    const std::size_t n = std::min({static_cast<std::size_t>(size / 4), kMaxSamples, x.size(), y.size()});

    // A parameter file that is missing leaves no field of an earlier archive behind.
    params = ArchiveParams{};
    params.sampleCount = static_cast<std::int32_t>(n);
    ParseArchiveParams(params, tv::DecodeCp1251(tv::ReadTextFileAnsi(ArchiveParamsPath(path), -1)));
    if (params.format != u"f2") return std::nullopt;
    const auto frequency = tv::ScanNumber(params.frequency);
    if (!frequency || !std::isfinite(frequency->value) || frequency->value == 0) return std::nullopt;
    const double f = frequency->value;
    // The last time has the largest magnitude, so this one test covers them all before x is
    // written. Two samples at a frequency of 1e-40 would need the time 1e40, beyond float.
    if (!std::isfinite(static_cast<float>(static_cast<double>(n - 1) / f))) return std::nullopt;

    const QByteArray bytes = file.read(static_cast<qint64>(n * 4));
    // A short read fails here, before either output is changed.
    if (bytes.size() != static_cast<qsizetype>(n * 4)) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = qFromLittleEndian<float>(bytes.constData() + i * 4);
        x[i] = static_cast<float>(static_cast<double>(i) / f);
    }
    return n;
}

}  // namespace jov::array
