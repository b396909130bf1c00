// The docx and xlsx writers against templates laid out by python-docx, openpyxl and Python's zipfile, read back by
// python-docx and openpyxl: values with quotes in attributes, parts written as ZIP64 entries, a part that cannot be
// read, a local header's own method, twin parts and parts past the bound.
#include "components/report/common/office_reports.h"
#include "components/report/common/xls_reports.h"
#include "platform/office/xls_document.h"
#include "tests/components/report/report_files.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report_test {
namespace {

using jov::report::OfficeReportJob;

QJsonArray Strings(const QStringList& texts) {
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

class OfficeReports : public ::testing::Test {
protected:
    void SetUp() override {
        bool skipped = false;
        Python({QStringLiteral("make-docx-attributes"), Path("t.docx"), QStringLiteral("Подсказка &tip/&"),
                QStringLiteral("&alt/&"), QStringLiteral("Имя &name/&")},
               &skipped);
        if (skipped) GTEST_SKIP() << "no python-docx or openpyxl";
        Python({QStringLiteral("make-xlsx"), Path("t.xlsx"),
                QStringLiteral(R"({"Лист": [["&name/&", "Насос &tip/&"], ["&alt/&", "x"]]})")});
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    OfficeReportJob Job(const char* templateName, const char* outputName) const {
        OfficeReportJob job;
        job.templatePath = Path(templateName);
        job.outputPath = Path(outputName);
        job.values = {{QStringLiteral("tip"), QStringLiteral(R"(Pump "A" & 'B' <1>)")},
                      {QStringLiteral("alt"), QStringLiteral(R"(Насос "Б")")},
                      {QStringLiteral("name"), QStringLiteral("O'Brien")}};
        return job;
    }

    QTemporaryDir dir_;
};

// Quotes in a value are written as entity references, so that a placeholder inside an attribute (a hyperlink's
// tooltip, a picture's description) leaves the part well formed, and the readers give the value back.
TEST_F(OfficeReports, ValuesWithQuotesFillAttributesAndTexts) {
    ASSERT_EQ(jov::report::WriteDocxReport(Job("t.docx", "r.docx")), QString());
    const QJsonObject docx = Python({QStringLiteral("read-docx-attributes"), Path("r.docx")}).object();
    EXPECT_EQ(docx.value("paragraphs").toArray().first().toString(), QStringLiteral("Имя O'Brien"));
    EXPECT_EQ(docx.value("tooltips").toArray(), Strings({QStringLiteral(R"(Подсказка Pump "A" & 'B' <1>)")}));
    EXPECT_EQ(docx.value("alts").toArray(), Strings({QStringLiteral(R"(Насос "Б")")}));

    ASSERT_EQ(jov::report::WriteXlsxReport(Job("t.xlsx", "r.xlsx")), QString());
    const QJsonObject xlsx = Python({QStringLiteral("read-xlsx"), Path("r.xlsx")}).object();
    const QJsonArray rows = xlsx.value(QStringLiteral("Лист")).toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray(), Strings({QStringLiteral("O'Brien"), QStringLiteral(R"(Насос Pump "A" & 'B' <1>)")}));
    EXPECT_EQ(rows[1].toArray(), Strings({QStringLiteral(R"(Насос "Б")"), QStringLiteral("x")}));
}

// Every part written as a ZIP64 entry, as zipfile writes them with force_zip64 and as a large sheet gets them: the
// report holds every part, filled.
TEST_F(OfficeReports, TemplatesOfZip64EntriesAreFilledWhole) {
    Python({QStringLiteral("zip64"), Path("t.docx")});
    Python({QStringLiteral("zip64"), Path("t.xlsx")});
    ASSERT_EQ(jov::report::WriteDocxReport(Job("t.docx", "r.docx")), QString());
    const QJsonObject docx = Python({QStringLiteral("read-docx-attributes"), Path("r.docx")}).object();
    EXPECT_EQ(docx.value("paragraphs").toArray().first().toString(), QStringLiteral("Имя O'Brien"));
    EXPECT_EQ(docx.value("alts").toArray(), Strings({QStringLiteral(R"(Насос "Б")")}));
    ASSERT_EQ(jov::report::WriteXlsxReport(Job("t.xlsx", "r.xlsx")), QString());
    const QJsonObject xlsx = Python({QStringLiteral("read-xlsx"), Path("r.xlsx")}).object();
    EXPECT_EQ(xlsx.value(QStringLiteral("Лист")).toArray().first().toArray().first().toString(),
              QStringLiteral("O'Brien"));
}

// A part that the directory names and that cannot be read (its ZIP64 sizes gone) refuses the template; the older
// report stays whole.
TEST_F(OfficeReports, ATemplateWithAPartThatCannotBeReadIsRefused) {
    Python({QStringLiteral("zip64"), Path("t.xlsx")});
    QFile file(Path("t.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray raw = file.readAll();
    file.close();
    // The sheet's local header comes before any other mention of its name (the parts are compressed): the name,
    // then the extra field, whose first block is the ZIP64 one.
    const QByteArray name = "xl/worksheets/sheet1.xml";
    const qsizetype at = raw.indexOf(name) - 30;
    ASSERT_GE(at, 0);
    ASSERT_EQ(raw.mid(at, 4), QByteArray("PK\x03\x04", 4));
    const qsizetype extra = at + 30 + name.size();
    ASSERT_EQ(raw.mid(extra, 2), QByteArray("\x01\x00", 2));
    raw[extra] = '\x99';
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(raw);
    file.close();

    QFile older(Path("r.xlsx"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    const QString error = jov::report::WriteXlsxReport(Job("t.xlsx", "r.xlsx"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Шаблон отчета не читается"))) << error.toStdString();
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
}

// Values that double a placeholder would make a workbook without end: the report is refused and the older one stays.
TEST_F(OfficeReports, AWorkbookThatOutgrowsTheFillsLimitIsRefused) {
    OfficeReportJob job = Job("t.xlsx", "r.xlsx");
    job.values = {{QStringLiteral("name"), QStringLiteral("&v0/&")}};
    for (int n = 0; n < 40; ++n)
        job.values.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1).repeated(2)});
    QFile older(Path("r.xlsx"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    EXPECT_EQ(jov::report::WriteXlsxReport(job), jov::report::FilledTooLargeText(Path("t.xlsx")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
}

// The cells of an xls workbook are held to the same limit.
TEST(XlsReports, AWorkbookThatOutgrowsTheFillsLimitIsRefused) {
    QTemporaryDir dir;
    jov::report::XlsDocument document;
    document.AddSheet(QStringLiteral("A")).CellAt(0, 0)->SetTextW(QStringLiteral("&v0/&"));
    OfficeReportJob job;
    job.templatePath = dir.filePath(QStringLiteral("t.xls"));
    job.outputPath = dir.filePath(QStringLiteral("r.xls"));
    ASSERT_TRUE(document.SaveAs(job.templatePath));
    for (int n = 0; n < 40; ++n)
        job.values.push_back({QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1).repeated(2)});
    QFile older(job.outputPath);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    QString error;
    EXPECT_EQ(jov::report::WriteXlsReport(job, &error), jov::report::XlsOutcome::Failed);
    EXPECT_EQ(error, jov::report::FilledTooLargeText(job.templatePath));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
}

// A workbook costs what its cells cost: one text cell at the sheet's last row and column is one cell read, filled
// and written, not a grid of 16.7 million; a template of more cells than a document reads is refused by its count,
// and the older report stays.
TEST(XlsReports, AWorkbookHoldsOnlyItsCellsAndOneOfTooManyIsRefused) {
    QTemporaryDir dir;
    OfficeReportJob job;
    job.templatePath = dir.filePath(QStringLiteral("t.xls"));
    job.outputPath = dir.filePath(QStringLiteral("r.xls"));
    job.values = {{QStringLiteral("v"), QStringLiteral("далеко")}};
    {
        jov::report::XlsDocument far;
        far.AddSheet(QStringLiteral("A")).CellAt(65535, 255)->SetTextW(QStringLiteral("&v/&"));
        ASSERT_TRUE(far.SaveAs(job.templatePath));
    }
    QString error;
    ASSERT_EQ(jov::report::WriteXlsReport(job, &error), jov::report::XlsOutcome::Written) << error.toStdString();
    EXPECT_LT(QFileInfo(job.outputPath).size(), 64 << 10);
    jov::report::XlsDocument written;
    ASSERT_TRUE(written.Load(job.outputPath));
    const jov::report::XlsSheet& sheet = *written.Sheet(0);
    EXPECT_EQ(sheet.CellCount(), 1u);
    EXPECT_EQ(sheet.RowCount(), 65536);
    EXPECT_EQ(sheet.ColumnCount(), 256);
    ASSERT_NE(sheet.CellAt(65535, 255), nullptr);
    EXPECT_EQ(sheet.CellAt(65535, 255)->Text(), QStringLiteral("далеко"));
    written.Close();

    {
        // One row of numbers past the bound.
        jov::report::XlsDocument many;
        jov::report::XlsSheet& cells = many.AddSheet(QStringLiteral("A"));
        const int rows = int(jov::report::XlsDocument::kMaxCells / 256) + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 256; ++c)
                cells.CellAt(r, c)->SetInteger(c);
        cells.CellAt(0, 0)->SetTextW(QStringLiteral("&v/&"));
        ASSERT_TRUE(many.SaveAs(job.templatePath));
    }
    jov::report::XlsDocument refused;
    EXPECT_FALSE(refused.Load(job.templatePath));
    EXPECT_TRUE(refused.TooLarge());
    QFile older(job.outputPath);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    EXPECT_EQ(jov::report::WriteXlsReport(job, &error), jov::report::XlsOutcome::Failed);
    EXPECT_EQ(error, jov::report::TemplateTooManyCellsText(job.templatePath));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older"));
}

// A local header that names a method of its own (the directory says deflate, as readers follow): the part is read
// as deflate and written so in both headers, and the readers give the values back.
TEST_F(OfficeReports, APartWhoseLocalHeaderNamesAnotherMethodIsWrittenAsRead) {
    for (const char* method : {"99", "12", "65535"}) {
        Python({QStringLiteral("local-method"), Path("t.docx"), QStringLiteral("word/document.xml"),
                QString::fromUtf8(method)});
        Python({QStringLiteral("local-method"), Path("t.xlsx"), QStringLiteral("xl/sharedStrings.xml"),
                QString::fromUtf8(method)});
        ASSERT_EQ(jov::report::WriteDocxReport(Job("t.docx", "r.docx")), QString()) << method;
        const QJsonObject docx = Python({QStringLiteral("read-docx-attributes"), Path("r.docx")}).object();
        EXPECT_EQ(docx.value("paragraphs").toArray().first().toString(), QStringLiteral("Имя O'Brien")) << method;
        ASSERT_EQ(jov::report::WriteXlsxReport(Job("t.xlsx", "r.xlsx")), QString()) << method;
        const QJsonObject xlsx = Python({QStringLiteral("read-xlsx"), Path("r.xlsx")}).object();
        EXPECT_EQ(xlsx.value(QStringLiteral("Лист")).toArray().first().toArray().first().toString(),
                  QStringLiteral("O'Brien"))
            << method;
    }
}

// Two parts of one name (the readers show the second, a fill would take the first) and parts that inflate past
// 256 MiB are refused, each with its message, and the older report stays whole.
TEST_F(OfficeReports, TemplatesOfTwinPartsOrOfPartsPastTheBoundAreRefused) {
    const struct {
        const char* change;
        const char* templateName;
        const char* part;
        const char* message;
        const char* reason;
    } cases[] = {
        {"duplicate", "t.docx", "word/document.xml", "Шаблон отчета не читается",
         "(часть word/document.xml есть в пакете дважды)"},
        {"duplicate", "t.xlsx", "xl/sharedStrings.xml", "Шаблон отчета не читается",
         "(часть xl/sharedStrings.xml есть в пакете дважды)"},
        {"inflate", "t.docx", "word/document.xml", "Шаблон отчета слишком велик",
         "(больше 256 МиБ в распакованном виде)"},
        {"inflate", "t.xlsx", "xl/worksheets/sheet1.xml", "Шаблон отчета слишком велик",
         "(больше 256 МиБ в распакованном виде)"},
    };
    const QString pastTheBound = QString::number((256 << 20) + 1);
    for (const auto& c : cases) {
        const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(c.change), QString::fromUtf8(c.part));
        const QString changed = Path("changed") + QString::fromUtf8(c.templateName).mid(1);
        QFile::remove(changed);
        ASSERT_TRUE(QFile::copy(Path(c.templateName), changed));
        QStringList args{QString::fromUtf8(c.change), changed, QString::fromUtf8(c.part)};
        if (QByteArray(c.change) == "inflate") args << pastTheBound;
        Python(args);
        QFile older(Path("older"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
        older.write("older");
        older.close();
        OfficeReportJob job = Job(c.templateName, "older");
        job.templatePath = changed;
        const QString error = changed.endsWith(QStringLiteral(".docx")) ? jov::report::WriteDocxReport(job)
                                                                        : jov::report::WriteXlsxReport(job);
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message)))
            << what.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.reason))) << what.toStdString() << ": " << error.toStdString();
        ASSERT_TRUE(older.open(QIODevice::ReadOnly));
        EXPECT_EQ(older.readAll(), QByteArray("older")) << what.toStdString();
    }
}

}  // namespace
}  // namespace report_test
