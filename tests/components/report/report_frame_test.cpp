// The report in the real main frame: two constants of a running scheme fill a docx and an xlsx template when a
// logical operation pulses both reports, and the files open in independent readers.
#include "tests/components/report/report_files.h"
#include "tests/host/e2e/program_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace tv::workbench::e2e {
namespace {

class ReportProgram : public Program {
protected:
    void Put(int index, QStringView name, Variant value) {
        Control* control = model_.GetWindow(index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))));
    }
    int Drop(const QString& progId, QPoint at) {
        DragFromPalette(progId, design_, at);
        EXPECT_TRUE(model_.HasWindow(LastScheme())) << progId.toStdString();
        return LastScheme();
    }
};

TEST_F(ReportProgram, ValuesOfASchemeFillADocumentAndAWorkbookAtAPulse) {
    const QTemporaryDir dir;
    const QString docxTemplate = dir.filePath(QStringLiteral("t.docx"));
    const QString xlsxTemplate = dir.filePath(QStringLiteral("t.xlsx"));
    bool skipped = false;
    report_test::Python({QStringLiteral("make-docx"), docxTemplate, QStringLiteral("Температура &Temp/& °C"),
                         QStringLiteral("Счёт &Count/&")},
                        &skipped);
    if (skipped) GTEST_SKIP() << "no python-docx";
    report_test::Python({QStringLiteral("make-xlsx"), xlsxTemplate,
                         QStringLiteral(R"({"Замер": [["Температура", "&Temp/&"], ["Счёт", "&Count/&"]]})")});

    // The reports come first: a start empties them, and the constants send their values as they start.
    const int document = Drop(QStringLiteral("JOV.Report.1"), {500, 150});
    const int workbook = Drop(QStringLiteral("JOV.Report.1"), {500, 420});
    const int temp = Drop(QStringLiteral("JOV.Const.1"), {150, 120});
    const int count = Drop(QStringLiteral("JOV.Const.1"), {150, 300});
    const int pulse = Drop(QStringLiteral("JOV.LogicalNot.1"), {150, 480});
    Put(temp, u"Value", 21.5f);
    Put(temp, u"sHelpString", QStringLiteral("Temp"));
    Put(count, u"Value", 7.0f);
    Put(count, u"sHelpString", QStringLiteral("Count"));
    Put(document, u"ReportType", QStringLiteral("Microsoft Word (.docx)"));
    Put(document, u"FileTemplateName", docxTemplate);
    Put(workbook, u"ReportType", QStringLiteral("Microsoft Excel (.xlsx)"));
    Put(workbook, u"FileTemplateName", xlsxTemplate);
    for (const int report : {document, workbook}) {
        Put(report, u"Precision", std::int32_t{1});
        Link(temp, 1, report, 1);
        Link(count, 1, report, 1);
    }
    Link(pulse, 2, document, 3);
    Link(pulse, 2, workbook, 3);
    ASSERT_EQ(model_.LinkCount(), 6);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    // The operation's input turns to 0 and its output pulses: each report asks where to write, in link order.
    questions_.savePaths = {dir.filePath(QStringLiteral("замер")), dir.filePath(QStringLiteral("книга"))};
    Control* operation = model_.GetWindow(pulse);
    ASSERT_NE(operation, nullptr);
    std::vector<Variant> args = {std::int32_t{0}, std::int32_t{1}, QString(), std::int32_t{0},
                                 std::int32_t{jov::kind::kInteger}};
    Variant result;
    ASSERT_TRUE(Succeeded(operation->Invoke(jov::dispid::kRefreshData, InvokeKind::Method, args, &result)));
    EXPECT_TRUE(questions_.savePaths.empty());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    // Closing the project writes the workbook that was asked for, if it is not written yet.
    frame_.reset();
    DeliverPostedMessages();
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();

    const QJsonDocument texts =
        report_test::Python({QStringLiteral("read-docx"), dir.filePath(QStringLiteral("замер.docx"))});
    ASSERT_TRUE(texts.isArray());
    EXPECT_EQ(texts.array()[0].toString(), QStringLiteral("Температура 21,5 °C"));
    EXPECT_EQ(texts.array()[1].toString(), QStringLiteral("Счёт 7,0"));
    const QJsonDocument cells =
        report_test::Python({QStringLiteral("read-xlsx"), dir.filePath(QStringLiteral("книга.xlsx"))});
    ASSERT_TRUE(cells.isObject());
    const QJsonArray rows = cells[QStringLiteral("Замер")].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray()[1].toDouble(), 21.5);
    EXPECT_EQ(rows[1].toArray()[1].toDouble(), 7.0);
}

}  // namespace
}  // namespace tv::workbench::e2e
