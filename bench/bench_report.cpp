// An xlsx report of 10 sheets holding 10,000 placeholders, filled and written on a work queue as the report
// component does it, off the calling thread, and a docx report of 100,000 placeholders in 10,000 paragraphs. The
// templates are laid out by openpyxl and python-docx, as an office program lays them out.
#include "bench/report_goal.h"
#include "components/report/common/office_reports.h"
#include "components/report/common/template_fill.h"
#include "platform/window/work_queue.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>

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

// A template made by the helper script from JSON on its standard input; false when it could not be made.
bool MakeTemplate(const char* command, const QString& path, const QByteArray& json) {
    QProcess python;
    python.start(QStringLiteral(TALVANE_PYTHON),
                 {QStringLiteral(REPORT_FILES_SCRIPT), QString::fromUtf8(command), path, QStringLiteral("-")});
    python.write(json);
    python.closeWriteChannel();
    python.waitForFinished(300000);
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// The values of placeholders v0 ... v(count - 1): numbers and texts that need escaping.
std::vector<jov::report::NamedValue> Values(int count) {
    std::vector<jov::report::NamedValue> values;
    for (int n = 0; n < count; ++n)
        values.push_back({QStringLiteral("v%1").arg(n),
                          n % 3 == 0 ? QStringLiteral("%1,5").arg(n) : QStringLiteral("текст %1 & \"<b>\"").arg(n)});
    return values;
}

void Xlsx(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.xlsx"));
    if (!MakeTemplate("make-xlsx", templatePath, TemplateSheets())) {
        state.SkipWithError("no template: python3-openpyxl is needed");
        return;
    }
    jov::report::OfficeReportJob job;
    job.templatePath = templatePath;
    job.outputPath = dir.filePath(QStringLiteral("r.xlsx"));
    job.fillLeftovers = true;
    job.values = Values(kPlaceholders);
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

constexpr int kDocxPlaceholders = 100000;

// The document's paragraphs: ten placeholders each, with some text around them.
QByteArray TemplateParagraphs() {
    QJsonArray paragraphs;
    for (int p = 0; p < kDocxPlaceholders / 10; ++p) {
        QString text = QStringLiteral("Строка %1:").arg(p);
        for (int c = 0; c < 10; ++c)
            text += QStringLiteral(" &v%1/&").arg(p * 10 + c);
        paragraphs.append(text);
    }
    return QJsonDocument(paragraphs).toJson(QJsonDocument::Compact);
}

void Docx(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    if (!MakeTemplate("make-docx", templatePath, TemplateParagraphs())) {
        state.SkipWithError("no template: python3-docx is needed");
        return;
    }
    jov::report::OfficeReportJob job;
    job.templatePath = templatePath;
    job.outputPath = dir.filePath(QStringLiteral("r.docx"));
    job.fillLeftovers = true;
    job.values = Values(kDocxPlaceholders);
    QString error;
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        timer.Start();
        error = jov::report::WriteDocxReport(job);
        timer.Stop();
    }
    if (!error.isEmpty()) state.SkipWithError(qUtf8Printable(error));
    timer.Flag(state);
}
BENCHMARK(Docx)->Name("Report/Docx")->Unit(benchmark::kMillisecond)->UseRealTime();

// The document of the Docx bench with one more entry whose name holds an "&", as a text "A&B&C" stores it.
void DocxAmpersandName(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.docx"));
    if (!MakeTemplate("make-docx", templatePath, TemplateParagraphs())) {
        state.SkipWithError("no template: python3-docx is needed");
        return;
    }
    jov::report::OfficeReportJob job;
    job.templatePath = templatePath;
    job.outputPath = dir.filePath(QStringLiteral("r.docx"));
    job.values = Values(kDocxPlaceholders);
    job.values.push_back({QStringLiteral("a&b"), QStringLiteral("x")});
    QString error;
    bench_report::GoalTimer timer;
    for (auto _ : state) {
        timer.Start();
        error = jov::report::WriteDocxReport(job);
        timer.Stop();
    }
    if (!error.isEmpty()) state.SkipWithError(qUtf8Printable(error));
    timer.Flag(state);
}
BENCHMARK(DocxAmpersandName)->Name("Report/DocxAmpersandName")->Unit(benchmark::kMillisecond)->UseRealTime();

// A workbook of one sheet: the cells in rows of ten, then the last cell.
QByteArray OneSheet(int cells, const std::function<QJsonValue(int)>& cell, const QString& last) {
    QJsonArray rows, row;
    for (int n = 0; n < cells; ++n) {
        row.append(cell(n));
        if (row.size() == 10) {
            rows.append(row);
            row = QJsonArray();
        }
    }
    if (!row.isEmpty()) rows.append(row);
    rows.append(QJsonArray{last});
    return QJsonDocument(QJsonObject{{QStringLiteral("Лист1"), rows}}).toJson(QJsonDocument::Compact);
}

void XlsxOfOneSheet(benchmark::State& state, const QByteArray& sheet) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("t.xlsx"));
    if (!MakeTemplate("make-xlsx", templatePath, sheet)) {
        state.SkipWithError("no template: python3-openpyxl is needed");
        return;
    }
    jov::report::OfficeReportJob job;
    job.templatePath = templatePath;
    job.outputPath = dir.filePath(QStringLiteral("r.xlsx"));
    job.values = {{QStringLiteral("v"), QStringLiteral("1,5")}};
    QString error;
    for (auto _ : state)
        error = jov::report::WriteXlsxReport(job);
    if (!error.isEmpty()) state.SkipWithError(qUtf8Printable(error));
}

// Many number cells and one text cell after them.
void XlsxNumberCells(benchmark::State& state) {
    XlsxOfOneSheet(state,
                   OneSheet(
                       int(state.range(0)), [](int n) { return QJsonValue(n + 0.5); }, QStringLiteral("итог &v/&")));
}
BENCHMARK(XlsxNumberCells)
    ->Name("Report/XlsxNumberCells")
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Many text cells, each its own, holding an "&" that is no placeholder, and one placeholder after them.
void XlsxAmpersandCells(benchmark::State& state) {
    XlsxOfOneSheet(state, OneSheet(
                              int(state.range(0)), [](int n) { return QJsonValue(QStringLiteral("R&D %1").arg(n)); },
                              QStringLiteral("&v/&")));
}
BENCHMARK(XlsxAmpersandCells)
    ->Name("Report/XlsxAmpersandCells")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A text report's template of HTML with many entities before one placeholder.
void TextEntities(benchmark::State& state) {
    QString source;
    for (int n = 0; n < state.range(0); ++n)
        source += QStringLiteral("a&nbsp;");
    source += QStringLiteral("&v/&");
    const std::vector<jov::report::NamedValue> values{{QStringLiteral("v"), QStringLiteral("1")}};
    for (auto _ : state) {
        QString text = source;
        if (!jov::report::FillTemplate(text, values)) return state.SkipWithError("the text outgrew the limit");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(TextEntities)->Name("Report/TextEntities")->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Values each holding the next one's placeholder, in order, from the one in a document's body of 341 KB that follows
// it: each fill hands the rest of the body on. The counter is the process's peak memory.
void DocxChain(benchmark::State& state) {
    const QString body = QStringLiteral("<w:t>&amp;v0/&amp;</w:t>") +
                         QStringLiteral("<w:p><w:r><w:t>Строка</w:t></w:r></w:p>").repeated(341 * 1024 / 40);
    const int count = int(state.range(0));
    std::vector<jov::report::NamedValue> values;
    for (int n = 0; n < count; ++n)
        values.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&amp;v%1/&amp;").arg(n + 1)});
    for (auto _ : state) {
        QString text = body;
        if (!jov::report::FillFirstOfEach(text, values, jov::report::XmlForm()))
            return state.SkipWithError("the document outgrew the limit");
        benchmark::DoNotOptimize(text);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(DocxChain)->Name("Report/DocxChain")->Arg(4000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A text of 1,000,000 entities after its first placeholder, whose value holds the next one's, 60,000 deep: the time
// should grow with the text and the values, not with the text times the chain's depth.
void TextEntitiesChain(benchmark::State& state) {
    const QString source = QStringLiteral("&v0/&") + QStringLiteral("&nbsp;").repeated(int(state.range(0)));
    const int count = int(state.range(1));
    std::vector<jov::report::NamedValue> values;
    for (int n = 0; n < count; ++n)
        values.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1)});
    for (auto _ : state) {
        QString text = source;
        if (!jov::report::FillTemplate(text, values)) return state.SkipWithError("the text outgrew the limit");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(TextEntitiesChain)
    ->Name("Report/TextEntitiesChain")
    ->Args({1000000, 6000})
    ->Args({1000000, 60000})
    ->Unit(benchmark::kMillisecond);

// A text template whose 29 values each double the next placeholder, which would make 2^29 of them: the time until
// the fill is refused at its limit.
void TextDoubling(benchmark::State& state) {
    std::vector<jov::report::NamedValue> values;
    for (int n = 0; n < 29; ++n)
        values.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1).repeated(2)});
    for (auto _ : state) {
        QString text = QStringLiteral("&v0/&");
        if (jov::report::FillTemplate(text, values)) return state.SkipWithError("the fill was not refused");
        benchmark::DoNotOptimize(text);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(TextDoubling)->Name("Report/TextDoubling")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
