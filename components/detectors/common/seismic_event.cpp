// The seismic event calculation and its result files.
#include "components/detectors/common/seismic_event.h"

#include "components/detectors/common/date_time_text.h"
#include "components/detectors/common/event_window.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"

#include <optional>

namespace jov::detectors {
namespace {

// Works on one recorded event of one to three channels: it denoises the samples in place, finds
// the onset in the result and writes text dumps of the signal. CalcEvent drives the sequence of
// dump, denoising, second dump and onset search, all on the same record, so each step sees what
// the previous one left in the arrays. Both denoising and dumping first check the record's shape
// with Usable, and a stop token is passed down to them.
std::vector<std::span<const float>> Channels(const SeismicEventRecord& record) {
    std::vector<std::span<const float>> channels;
    for (int c = 0; c < record.channels && c < static_cast<int>(record.arrays.size()); ++c)
        channels.emplace_back(record.arrays[static_cast<std::size_t>(c)]);
    return channels;
}

// Callers index the arrays by channel and sample without further checks, so each used array must
// hold exactly `length` samples. Arrays beyond `channels` are ignored.
bool Usable(const SeismicEventRecord& record) {
    if (record.channels < 1 || record.channels > 3 || record.length <= 0 ||
        record.arrays.size() < static_cast<std::size_t>(record.channels))
        return false;
    for (int c = 0; c < record.channels; ++c)
        if (record.arrays[static_cast<std::size_t>(c)].size() != static_cast<std::size_t>(record.length)) return false;
    return true;
}

}  // namespace

int DenoiseEvent(SeismicEventRecord& record, std::stop_token stop) {
    if (!Usable(record)) return kDenoiseSetupFailed;
    std::vector<std::span<float>> channels;
    channels.reserve(static_cast<std::size_t>(record.channels));
    for (int c = 0; c < record.channels; ++c)
        channels.emplace_back(record.arrays[static_cast<std::size_t>(c)]);
    // These read-only views cover the same samples as `channels`, so the denoised signal replaces
    // the raw one.
    const std::vector<std::span<const float>> sources(channels.begin(), channels.end());
    return DenoiseWavelet(sources, channels, record.triggerPosition - record.staLength, record.wavelet, record.level,
                          stop);
}

// Returns kDenoised only when an onset was found as well. A dump that fails is listed in
// `unwritten` and does not change the result.
int CalcEvent(SeismicEventRecord& record, std::stop_token stop) {
    record.unwritten.clear();
    const auto dump = [&record, &stop](const QString& name, const QString& title) {
        QString error;
        // A dump cut short by a stop also returns false, but it is not reported as an unwritten
        // file.
        if (!WriteDumpFile(record, name, title, &error, stop) && !stop.stop_requested())
            record.unwritten.push_back(tv::FileNotWrittenText(record.folder + name, error));
    };
    // This has to come before DenoiseEvent, which overwrites the samples.
    if (record.dump) dump(kSignalBeforeFile, kSignalBeforeTitle);
    int result = DenoiseEvent(record, stop);
    if (result == kDenoised) {
        if (record.dump) dump(kSignalAfterFile, kSignalAfterTitle);
        const std::optional<int> onset = FirstNonZero(Channels(record), record.triggerPosition - record.staLength);
        if (onset) {
            record.onsetTime = record.windowStart + *onset * record.period;
            // The onset index becomes seconds, then days: index 500 at a period of 0.01 s is 5 s,
            // or about 0.0000579 of a day after the window's start.
            record.onsetDate = *onset * record.period / 86400.0 + record.windowStartDate;
            return kDenoised;
        }
        result = kSeismicNoOnset;
    }
    // Reached with the denoiser's own code or with kSeismicNoOnset; clearing both fields keeps an
    // earlier run's onset from surviving.
    record.onsetTime = 0;
    record.onsetDate = 0;
    return result;
}

bool WriteDumpFile(const SeismicEventRecord& record, const QString& name, const QString& title, QString* error,
                   std::stop_token stop) {
    // Also keeps the index into the three axis names below within bounds.
    if (!Usable(record)) {
        if (error != nullptr) *error = QStringLiteral("нет данных");
        return false;
    }
    static const QString kNames[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    // The text is cut by position: the first 10 characters are the date, one separator is skipped,
    // and the time follows.
    const QString when = FormatDateTime(record.windowStartDate, record.period);
    QStringList names, units;
    for (int c = 0; c < record.channels; ++c) {
        names.push_back(kNames[c]);
        units.push_back(record.unit);
    }
    QString text = QStringLiteral("Временная реализация сигнала\n") + title +
                   QStringLiteral("\nЧастотный диапазон - от 0Гц до ") + tv::FormatFixed(record.frequency * 0.5) +
                   QStringLiteral("Гц\nДата:\t") + when.left(10) + QStringLiteral("\nВремя:\t") + when.mid(11) +
                   QStringLiteral("\nВремя\t") + names.join(u'\t') + QStringLiteral("\nc\t") + units.join(u'\t') +
                   u'\n';
    // An estimate of 14 characters a column, time included: 1000 samples of 3 channels reserve
    // 56000 more.
    text.reserve(text.size() + static_cast<qsizetype>(record.length) * 14 * (record.channels + 1));
    // The text is built whole in memory and written only after the loop, so a stop here leaves
    // `error` unset and no partial file from this call.
    for (int i = 0; i < record.length; ++i) {
        // Tens of thousands of lines: a stop is looked for now and then.
        if (i % 4096 == 0 && stop.stop_requested()) return false;
        const auto at = static_cast<std::size_t>(i);
        // Each time is computed from the index, so rounding errors do not add up over a long
        // record.
        text += QString::asprintf("%.4f\t%g", record.windowStart + i * record.period,
                                  static_cast<double>(record.arrays[0][at]));
        for (int c = 1; c < record.channels; ++c)
            text += QString::asprintf("\t%g", static_cast<double>(record.arrays[static_cast<std::size_t>(c)][at]));
        text += u'\n';
    }
    return tv::WriteTextFile(tv::NativePath(record.folder + name), text, tv::TextEncoding::Utf8WithBom,
                             tv::LineEnds::CrLf, error);
}

QString CalculationErrorText(int code) {
    return QStringLiteral("При выполнении расчётов параметров события произошла ошибка. Код ошибки = %1").arg(code);
}

}  // namespace jov::detectors
