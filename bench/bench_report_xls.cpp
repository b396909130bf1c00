// An .xls report as the report control makes one: a template of 10 sheets holding 10,000 placeholders, loaded from
// its compound file, every text cell filled from a store of 10,000 named values, and saved under another name.
// The goal is under 0.5 s.
#include "platform/office/compound_file.h"
#include "platform/office/xls_document.h"

#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSheets = 10;
constexpr int kPlaceholders = 10000;
constexpr int kColumns = 10;

QString Placeholder(int n) {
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
            sheet.CellAt(k / kColumns, k % kColumns)->SetTextW(QStringLiteral("Значение: ") + Placeholder(n));
            sheet.CellAt(k / kColumns, kColumns)->SetDouble(k * 0.25);
        }
    }
    return *jov::report::MakeCompoundFile(QStringLiteral("Workbook"), doc.Write());
}

// Fills each placeholder of a cell's text from the store, going on after the inserted value.
void FillCell(QString& text, const QHash<QString, QString>& store) {
    for (qsizetype from = 0;;) {
        const qsizetype open = text.indexOf(u'&', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u"/&", open + 1);
        if (close < 0) return;
        const auto value = store.constFind(text.mid(open + 1, close - open - 1));
        if (value == store.cend()) {
            from = open + 1;
            continue;
        }
        text.replace(open, close + 2 - open, *value);
        from = open + value->size();
    }
}

void ReportXls(benchmark::State& state) {
    QTemporaryDir dir;
    const QString templatePath = dir.filePath("template.xls"), reportPath = dir.filePath("report.xls");
    QFile file(templatePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateFile()) < 0) return state.SkipWithError("no template");
    file.close();
    QHash<QString, QString> store;
    for (int n = 0; n < kPlaceholders; ++n)
        store.insert(QStringLiteral("v%1").arg(n), QStringLiteral("%1,%2").arg(n).arg(n % 100, 2, 10, QChar('0')));
    for (auto _ : state) {
        jov::report::XlsDocument doc;
        if (!doc.Load(templatePath)) return state.SkipWithError("the template does not load");
        int filled = 0;
        for (int s = 0; s < doc.SheetCount(); ++s) {
            jov::report::XlsSheet& sheet = *doc.Sheet(s);
            for (int c = 0; c < sheet.ColumnCount(); ++c)
                for (int r = 0; r < sheet.RowCount(); ++r) {
                    jov::report::XlsCell& cell = *sheet.CellAt(r, c);
                    const std::optional<QString> text = cell.Text();
                    if (!text || cell.type == jov::report::XlsCell::kFormula) continue;
                    QString value = *text;
                    FillCell(value, store);
                    cell.SetTextW(value);
                    ++filled;
                }
        }
        if (filled != kPlaceholders || !doc.SaveAs(reportPath)) return state.SkipWithError("the report is not saved");
        doc.Close();
    }
}
BENCHMARK(ReportXls)->Name("Report/Xls")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
