// An xlsx report of 10 sheets holding 10,000 placeholders, filled and written on a work queue as the report
// component does it, off the calling thread. The template is laid out by openpyxl, as an office program lays it out.
#include "bench/report_goal.h"
#include "components/report/common/office_reports.h"
#include "platform/window/work_queue.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSheets = 10;
constexpr int kPlaceholders = 10000;

// The template's sheets: each placeholder once, in rows of ten cells, with some text around every tenth.
QByteArray TemplateSheets() {
    QJsonObject sheets;
    for (int s = 0; s < kSheets; ++s) {
        QJsonArray rows;
        const int per = kPlaceholders / kSheets;
        for (int r = 0; r < per / 10; ++r) {
            QJsonArray row;
            for (int c = 0; c < 10; ++c) {
                const int n = s * per + r * 10 + c;
                row.append(c == 0 ? QStringLiteral("Значение %1: &v%1/&").arg(n) : QStringLiteral("&v%1/&").arg(n));
            }
            rows.append(row);
        }
        sheets.insert(QStringLiteral("Лист%1").arg(s + 1), rows);
    }
    return QJsonDocument(sheets).toJson(QJsonDocument::Compact);
}

void Xlsx(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.xlsx"));
    QProcess python;
    python.start(QStringLiteral(TALVANE_PYTHON),
                 {QStringLiteral(REPORT_FILES_SCRIPT), QStringLiteral("make-xlsx"), templatePath, QStringLiteral("-")});
    python.write(TemplateSheets());
    python.closeWriteChannel();
    python.waitForFinished(120000);
    if (python.exitCode() != 0) {
        state.SkipWithError("no template: python3-openpyxl is needed");
        return;
    }
    jov::report::OfficeReportJob job;
    job.templatePath = templatePath;
    job.outputPath = dir.filePath(QStringLiteral("r.xlsx"));
    job.fillLeftovers = true;
    for (int n = 0; n < kPlaceholders; ++n)
        job.values.push_back({QStringLiteral("v%1").arg(n),
                              n % 3 == 0 ? QStringLiteral("%1,5").arg(n) : QStringLiteral("текст %1 & <b>").arg(n)});
    tv::WorkQueue queue;
    QString error;
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        timer.Start();
        queue.Post([&](std::stop_token) { error = jov::report::WriteXlsxReport(job); });
        queue.Drain();
        timer.Stop();
    }
    if (!error.isEmpty()) state.SkipWithError(qUtf8Printable(error));
    timer.Flag(state);
}
BENCHMARK(Xlsx)->Name("Report/Xlsx")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
