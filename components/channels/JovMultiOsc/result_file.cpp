// The oscilloscope's result file and the thread that writes it.
#include "components/channels/JovMultiOsc/result_file.h"

#include "platform/files/numbers.h"
#include "platform/files/text_files.h"

namespace jov::scope {

// Turns one record of samples into tab-separated text and saves it away from the submitting
// thread. A posted job owns its record, has the text built in memory and then written in one call,
// and a failure's reason travels back through the error string to the callback.
QString ResultFileText(const ResultRecord& record) {
    const QDate day = record.written.date();
    const QTime time = record.written.time();
    QString text = QStringLiteral("Временная реализация сигнала\n\n");
    text += QStringLiteral("Частотный диапазон - от 0Гц до %1Гц\n").arg(tv::FormatFixed(record.frequency));
    text += QString::asprintf("Дата:   %02d-%02d-%4d\n", day.day(), day.month(), day.year());
    text += QString::asprintf("Время:  %2d:%02d:%02d\n", time.hour(), time.minute(), time.second());
    text += QStringLiteral("Время");
    for (const ResultColumn& c : record.columns)
        text += u'\t' + c.name;
    text += QStringLiteral("\nc");
    for (const ResultColumn& c : record.columns)
        text += u'\t' + c.unit;
    text += u'\n';
    // Row r is stamped r * interval / m: 4 samples over 2 s give 0, 0.5, 1 and 1.5, so the last
    // row stays short of the interval. With a count of 0 the loop, and so the division, never
    // runs.
    const float m = static_cast<float>(record.count);
    for (std::int32_t r = 0; r < record.count; ++r) {
        text += tv::FormatFixed(static_cast<float>(r) * record.interval / m);
        for (const ResultColumn& c : record.columns) {
            text += u'\t';
            const auto at = static_cast<std::size_t>(r);
            // A column shorter than count is filled with zeros, which keeps the row's tabs aligned
            // with the headings.
            text += tv::FormatFixed(at < c.samples.size() ? c.samples[at] : 0.0f);
        }
        text += u'\n';
    }
    return text;
}

bool WriteResultFile(const ResultRecord& record, QString* error) {
    if (record.path.isEmpty()) {
        if (error) *error = QStringLiteral("No file name");
        return false;
    }
    return tv::WriteTextFile(record.path, ResultFileText(record), tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf,
                             error);
}

void ResultWriter::Submit(ResultRecord record) {
    // The job captures this, so the writer must outlive it; the stop token is ignored.
    queue_.Post([this, record = std::move(record)](std::stop_token) {
        if (QString error; !WriteResultFile(record, &error) && failed_)
            failed_(tv::FileNotWrittenText(record.path, error));
    });
}

}  // namespace jov::scope
