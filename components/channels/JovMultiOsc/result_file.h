// The oscilloscope's result file: the blocks of one acquisition tick, written as a ".dtu" text by a thread of the
// component's own, so that the GUI thread never waits for the disk.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

#include "platform/window/work_queue.h"

namespace jov::scope {

// One channel's column: its name, its unit and the m samples that were read.
struct ResultColumn {
    QString name, unit;
    std::vector<float> samples;
};

// What one write request hands to the file: it owns its blocks, so a later request never touches it.
struct ResultRecord {
    std::int32_t count = 0;  // samples per channel
    float frequency = 0;     // the rate after decimation, Hz
    float interval = 0;      // seconds
    QString path;
    QDateTime written;  // the local date and time shown in the header
    std::vector<ResultColumn> columns;
};

// The whole file as text with LF line ends: title, frequency range, date and time, names, units, then one row per
// sample with its time and each column's value.
QString ResultFileText(const ResultRecord& record);
// Writes the file (UTF-8 with a byte-order mark, CR LF); false, with the reason in *error if given, when the path is
// empty or cannot be written.
[[nodiscard]] bool WriteResultFile(const ResultRecord& record, QString* error = nullptr);

// Writes the records it is given one after another on a work queue of its own, and hands the text of each failure to
// `failed` there. Its destruction writes what is still queued and then joins the thread.
class ResultWriter {
public:
    explicit ResultWriter(std::function<void(const QString&)> failed) : failed_(std::move(failed)) {}
    ~ResultWriter() { queue_.Drain(); }
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    void Submit(ResultRecord record);

private:
    std::function<void(const QString&)> failed_;
    tv::WorkQueue queue_;  // last: drained and joined before what its jobs use goes
};

}  // namespace jov::scope
