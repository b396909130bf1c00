// An .xls report made by the report's own writer: a template of 10 sheets holding 10,000 placeholders, loaded from
// its compound file, every text cell filled from a store of 10,000 named values, and saved under another name.
// The goal is under 0.5 s.
#include "bench/report_goal.h"
#include "components/report/common/xls_reports.h"
#include "platform/office/compound_file.h"
#include "platform/office/xls_document.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSheets = 10;
constexpr int kPlaceholders = 10000;
constexpr int kColumns = 10;

QString PlaceholderOf(int n) {
    return QStringLiteral("&v%1/&").arg(n);
}

// The template: per sheet 100 rows of 10 cells, each "Значение: &vN/&", with a number beside every row.
QByteArray TemplateFile() {
    jov::report::XlsDocument doc;
    const int perSheet = kPlaceholders / kSheets;
    for (int s = 0; s < kSheets; ++s) {
        jov::report::XlsSheet& sheet = doc.AddSheet(QStringLiteral("Лист%1").arg(s + 1));
        for (int k = 0; k < perSheet; ++k) {
            const int n = s * perSheet + k;
            sheet.CellAt(k / kColumns, k % kColumns)->SetTextW(QStringLiteral("Значение: ") + PlaceholderOf(n));
            sheet.CellAt(k / kColumns, kColumns)->SetDouble(k * 0.25);
        }
    }
    return *jov::report::MakeCompoundFile(QStringLiteral("Workbook"), doc.Write());
}

void ReportXls(benchmark::State& state) {
    QTemporaryDir dir;
    QFile file(dir.filePath("template.xls"));
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateFile()) < 0) return state.SkipWithError("no template");
    file.close();
    jov::report::OfficeReportJob job;
    job.templatePath = file.fileName();
    job.outputPath = dir.filePath("report.xls");
    job.fillLeftovers = true;
    for (int n = 0; n < kPlaceholders; ++n)
        job.values.push_back(
            {QStringLiteral("v%1").arg(n), QStringLiteral("%1,%2").arg(n).arg(n % 100, 2, 10, QChar('0'))});
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        timer.Start();
        QString error;
        const jov::report::XlsOutcome outcome = jov::report::WriteXlsReport(job, &error);
        timer.Stop();
        if (outcome != jov::report::XlsOutcome::Written) return state.SkipWithError("the report is not saved");
    }
    // The last report holds every value: no placeholder is left.
    jov::report::XlsDocument report;
    if (!report.Load(job.outputPath)) return state.SkipWithError("the report does not load");
    for (int s = 0; s < report.SheetCount(); ++s)
        for (int r = 0; r < report.Sheet(s)->RowCount(); ++r)
            if (report.Sheet(s)->CellAt(r, 0)->Text().value_or(QString()).contains(u'&'))
                return state.SkipWithError("a placeholder was left");
    timer.Flag(state);
}
BENCHMARK(ReportXls)->Name("Report/Xls")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
