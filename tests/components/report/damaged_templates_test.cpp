// Damaged docx, xlsx and xls templates, seeded as the other file rounds are: a writer may refuse a template or fill
// what it reads, but it never crashes or loops, and a refusal is told and leaves the older report whole.
#include "components/report/common/office_reports.h"
#include "components/report/common/xls_reports.h"
#include "tests/components/report/report_files.h"
#include "tests/files/mutation.h"
#include "tests/files/office_layouts.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report_test {
namespace {

using files::XlsLayout;
using files::ZipLayout;

// A file that cannot be opened reads as empty, just like an empty one. The samples are therefore
// asserted non-empty before a round, and a report that has vanished differs from the older text
// and counts as changed.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// RunRound hands damaged copies of the two templates to the callback, which returns the text of a
// broken rule, or nullopt when the case holds. A refusal is judged on the spot; a written report
// is kept for one check after the round.
TEST(DamagedTemplates, AreRefusedOrFilledNeverHalfWritten) {
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("t.docx")), xlsx = dir.filePath(QStringLiteral("t.xlsx"));
    bool skipped = false;
    Python({QStringLiteral("make-docx"), docx, QStringLiteral("Имя &a/&"), QStringLiteral("&b/& и &a/&")}, &skipped);
    if (skipped) GTEST_SKIP() << "no python-docx";
    Python({QStringLiteral("make-xlsx"), xlsx, QStringLiteral(R"({"S": [["&a/&", "&b/&"], ["1,5", "x"]]})")});
    const std::vector<files::Sample> samples = {{"docx", ReadAll(docx), ZipLayout}, {"xlsx", ReadAll(xlsx), ZipLayout}};
    // A template that could not be read back would be an empty sample, and the round would then
    // say nothing about real documents.
    ASSERT_FALSE(samples[0].bytes.isEmpty());
    ASSERT_FALSE(samples[1].bytes.isEmpty());

    const QByteArray older = "the older report";
    const QString writtenDir = dir.filePath(QStringLiteral("written"));
    ASSERT_TRUE(QDir().mkpath(writtenDir));
    // Both kinds of sample share this counter, so no kept name repeats: a docx report followed by
    // an xlsx one gives docx-1 and xlsx-2.
    int writtenCount = 0;
    const files::RoundResult round = files::RunRound(
        "report templates", samples,
        [&](const files::Sample& sample, const QByteArray& damaged, std::mt19937_64&) -> std::optional<std::string> {
            jov::report::OfficeReportJob job;
            job.templatePath = dir.filePath(QStringLiteral("damaged"));
            job.outputPath = dir.filePath(QStringLiteral("report"));
            job.fillLeftovers = true;
            // The value of b is itself the placeholder of a, so filling "&b/&" puts placeholder
            // text into the document.
            job.values = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("&a/&")}};
            QFile::remove(job.templatePath);
            QFile in(job.templatePath), out(job.outputPath);
            if (!in.open(QIODevice::WriteOnly) || in.write(damaged) != damaged.size()) return "template not written";
            // Closing flushes QFile's buffer; the writer opens the template by its path and must
            // find all the damaged bytes there.
            in.close();
            // The older report is laid down anew in each case, since the case before may have left
            // a filled report at the same path.
            if (!out.open(QIODevice::WriteOnly) || out.write(older) != older.size()) return "older report not written";
            out.close();
            // The damaged file has no extension, so the sample's name picks the writer. Both
            // writers return an empty text when the report was written.
            const QString error =
                sample.name == "docx" ? jov::report::WriteDocxReport(job) : jov::report::WriteXlsxReport(job);
            const QByteArray written = ReadAll(job.outputPath);
            // After a refusal the whole file is compared, so a truncated, partly overwritten or
            // deleted report fails alike.
            if (!error.isEmpty()) {
                if (written != older) return "a refused template changed the older report";
                return std::nullopt;
            }
            // What was written is kept for an independent reader, which reads them all at the end.
            QFile kept(
                QDir(writtenDir)
                    .filePath(QStringLiteral("%1-%2").arg(QString::fromStdString(sample.name)).arg(++writtenCount)));
            // The file is closed when the callback returns, so its buffered bytes are on disk
            // before check-zips reads the directory.
            if (!kept.open(QIODevice::WriteOnly) || kept.write(written) != written.size()) return "report not kept";
            return std::nullopt;
        });
    files::ExpectNoFailures(round);
    // Without these two checks, a round that ran no case or saw every template refused would pass
    // with nothing for check-zips to read.
    EXPECT_GT(round.cases, 0);
    EXPECT_GT(writtenCount, 0);
    // Every report written is a whole package to Python's zipfile: its CRCs, every local entry in the directory.
    const QJsonDocument faults = Python({QStringLiteral("check-zips"), writtenDir});
    // The answer maps a file to its fault, and an empty object means no faults. An answer of
    // another shape must fail here, or it would look like an empty one.
    ASSERT_TRUE(faults.isObject());
    const QJsonObject found = faults.object();
    for (auto it = found.begin(); it != found.end(); ++it)
        ADD_FAILURE() << it.key().toStdString() << ": " << it.value().toString().toStdString();
}

TEST(DamagedTemplates, XlsAreRefusedOrFilledNeverHalfWritten) {
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("t.xls"));
    bool skipped = false;
    Python(
        {QStringLiteral("make-xls"), xls, QStringLiteral(R"({"S": [["&a/&", "&b/&"], [1.5, "x"]], "T": [["&a/&"]]})")},
        &skipped);
    if (skipped) GTEST_SKIP() << "no xlwt";
    const std::vector<files::Sample> samples = {{"xls", ReadAll(xls), XlsLayout}};
    ASSERT_FALSE(samples[0].bytes.isEmpty());
    // The intact template must yield pieces, which shows that XlsLayout recognises the file it
    // describes to the round.
    ASSERT_FALSE(XlsLayout(samples[0].bytes).pieces.empty());

    const QByteArray older = "the older report";
    const QString writtenDir = dir.filePath(QStringLiteral("written"));
    ASSERT_TRUE(QDir().mkpath(writtenDir));
    int writtenCount = 0;
    const files::RoundResult round = files::RunRound(
        "xls report templates", samples,
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) -> std::optional<std::string> {
            jov::report::OfficeReportJob job;
            job.templatePath = dir.filePath(QStringLiteral("damaged.xls"));
            job.outputPath = dir.filePath(QStringLiteral("report.xls"));
            job.fillLeftovers = true;
            job.values = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("&a/&")}};
            QFile in(job.templatePath), out(job.outputPath);
            if (!in.open(QIODevice::WriteOnly) || in.write(damaged) != damaged.size()) return "template not written";
            in.close();
            if (!out.open(QIODevice::WriteOnly) || out.write(older) != older.size()) return "older report not written";
            out.close();
            QString error;
            const jov::report::XlsOutcome outcome = jov::report::WriteXlsReport(job, &error);
            const QByteArray written = ReadAll(job.outputPath);
            // The outcome decides here, not the error text: whatever is not Written is held to the
            // rule for refusals.
            if (outcome != jov::report::XlsOutcome::Written) {
                if (written != older) return "a refused template changed the older report";
                return std::nullopt;
            }
            const QString keptName = QDir(writtenDir).filePath(QStringLiteral("xls-%1").arg(++writtenCount));
            // The damaged template is kept beside its report, as xls-1 and xls-1.template, because
            // a report is held to xlrd's reading only where xlrd takes the template too.
            QFile kept(keptName), keptTemplate(keptName + QStringLiteral(".template"));
            if (!kept.open(QIODevice::WriteOnly) || kept.write(written) != written.size() ||
                !keptTemplate.open(QIODevice::WriteOnly) || keptTemplate.write(damaged) != damaged.size())
                return "report not kept";
            return std::nullopt;
        });
    files::ExpectNoFailures(round);
    // A written report also proves that cases were run, so the number of cases needs no check of
    // its own.
    EXPECT_GT(writtenCount, 0);
    // Every workbook written opens in xlrd, each of its sheets read whole, where xlrd takes its template.
    const QJsonDocument faults = Python({QStringLiteral("check-xls"), writtenDir});
    ASSERT_TRUE(faults.isObject());
    const QJsonObject found = faults.object();
    for (auto it = found.begin(); it != found.end(); ++it)
        ADD_FAILURE() << it.key().toStdString() << ": " << it.value().toString().toStdString();
}

}  // namespace
}  // namespace report_test
