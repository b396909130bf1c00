// The matrix on the rig: the rows and columns it sends, its table dialog with saving and loading, and the text file
// writer it carries.
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include "base/contract.h"
#include "components/texts/JovMatrix/matrix_text.h"
#include "components/texts/common/text_file.h"
#include "platform/window/questions.h"
#include "tests/support/file_size_limit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

// Answers the file questions with set paths and keeps the messages shown.
class Answers final : public tv::UnattendedQuestions {
public:
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        messages.push_back(text);
        return tv::Answer::Ok;
    }
    std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion&) override { return open; }
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& q) override {
        saveName = q.fileName;
        return save;
    }
    std::optional<QString> open, save;
    QString saveName;
    std::vector<QString> messages;
};

class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        matrix = rig_.Create(u"JOV.Matrix.1");
        ASSERT_NE(matrix, nullptr);
        tv::Questions::Install(&answers);
    }
    void TearDown() override { tv::Questions::Install(nullptr); }

    std::vector<float> Sent() {
        const rig::Sent* sent = matrix->Last(2);
        if (sent == nullptr) return {-999};
        EXPECT_EQ(sent->kind, jov::kind::kFloatArray);
        return sent->Floats();
    }
    QString Text() { return matrix->Get(u"VariableList")->ToText().value_or(QString()); }

    // Opens the settings and runs `act` on the dialog once it shows.
    void Edit(std::function<void(QDialog&)> act) {
        rig::OnNextDialog(std::move(act));
        EXPECT_EQ(matrix->Scheme().SendMessage(jov::message::kOpenSettings), 1);
    }
    static void Press(QDialog& d, const QString& text) {
        if (QAbstractButton* b = rig::ButtonText(d, text)) b->click();
    }
    static QSpinBox& SizeField(QDialog& d, const char* name) {
        return *d.findChild<QSpinBox*>(QString::fromUtf8(name));
    }
    static QTableView& Grid(QDialog& d) { return *d.findChild<QTableView*>(QStringLiteral("grid")); }
    static QString Cell(QDialog& d, int row, int col) { return Grid(d).model()->index(row, col).data().toString(); }
    static void Type(QDialog& d, int row, int col, const QString& text) {
        Grid(d).model()->setData(Grid(d).model()->index(row, col), text);
    }

    rig::Rig rig_;
    rig::Instance* matrix = nullptr;
    Answers answers;
    QTemporaryDir dir;
};

TEST_F(MatrixTest, SendsTheChosenRowOrColumnHeldWithinTheTable) {
    ASSERT_EQ(matrix->Pins().size(), 3u);
    EXPECT_EQ(matrix->Pins()[1].type, jov::PinType::OUT_PARRAY);
    rig_.Run(true);
    matrix->Send(1, 0.0f);
    EXPECT_EQ(Sent(), std::vector<float>{0.0f});

    matrix->Set(u"VariableList", QStringLiteral("1\t2\t3\n4\t5\t6\n"));
    struct Case {
        const char* outType;
        float number;
        std::vector<float> sent;
        int numberAfter;
    };
    const Case cases[] = {
        {"Выдача строки по номеру", 1, {4, 5, 6}, 1},
        {"Выдача строки по номеру", 7, {4, 5, 6}, 1},
        {"Выдача строки по номеру", -0.5f, {1, 2, 3}, 0},  // truncated toward zero
        {"Выдача столбца по номеру", 2, {3, 6}, 2},
        {"Выдача столбца по номеру", 9, {3, 6}, 2},
        {"Выдача столбца по номеру", 2.9f, {3, 6}, 2},
        {"столбец", 0, {1, 4}, 0},  // any text but the rows' selects columns
    };
    for (const Case& c : cases) {
        matrix->Set(u"OutType", QString::fromUtf8(c.outType));
        matrix->Send(1, c.number);
        EXPECT_EQ(Sent(), c.sent) << c.outType << " " << c.number;
        EXPECT_EQ(matrix->Get(u"Number")->ToInt32(), c.numberAfter);
    }
    EXPECT_EQ(matrix->Get(u"OutType")->ToText(), QStringLiteral("Выдача столбца по номеру"));

    // A negative number sends nothing and is kept; so does a column that a short row lacks.
    matrix->ClearSent();
    matrix->Send(1, -2.0f);
    EXPECT_EQ(matrix->Get(u"Number")->ToInt32(), -2);
    // What is no whole number of 32 bits is the least one: below 0 as well.
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), 1e10f, -1e10f}) {
        matrix->Send(1, odd);
        EXPECT_EQ(matrix->Get(u"Number")->ToInt32(), std::numeric_limits<std::int32_t>::min()) << odd;
    }
    matrix->Set(u"VariableList", QStringLiteral("1\t\t2\n3\n"));
    matrix->Send(1, 1.0f);
    EXPECT_EQ(matrix->Last(2), nullptr);
    // An empty table sends the last array again and reads -1.
    matrix->Send(1, 0.0f);
    EXPECT_EQ(Sent(), (std::vector<float>{1, 3}));
    matrix->Set(u"VariableList", QStringLiteral("\n\n"));
    matrix->ClearSent();
    matrix->Send(1, 0.0f);
    EXPECT_EQ(Sent(), (std::vector<float>{1, 3}));
    EXPECT_EQ(matrix->Get(u"Number")->ToInt32(), -1);

    // A put of Number sends while running, held at 0 from below; stopped, nothing goes.
    matrix->Set(u"VariableList", QStringLiteral("1 x\t2\nabc\t4\n"));
    matrix->Set(u"OutType", QStringLiteral("Выдача строки по номеру"));
    matrix->Set(u"Number", std::int32_t{-5});
    EXPECT_EQ(Sent(), (std::vector<float>{1, 2}));
    matrix->Set(u"Number", std::int32_t{1});
    EXPECT_EQ(Sent(), (std::vector<float>{0, 4}));  // a text that is no number reads 0
    rig_.Run(false);
    matrix->ClearSent();
    matrix->Set(u"Number", std::int32_t{0});
    matrix->Send(1, 0.0f);
    EXPECT_EQ(matrix->Last(2), nullptr);
}

TEST_F(MatrixTest, SettingsComeBack) {
    matrix->Set(u"VariableList", QStringLiteral("7\t8\n"));
    matrix->Set(u"OutType", QStringLiteral("Выдача столбца по номеру"));
    matrix->Set(u"Number", std::int32_t{1});
    rig::Instance* loaded = &rig_.SaveAndOpen(*matrix);
    EXPECT_EQ(loaded->Get(u"VariableList")->ToText(), QStringLiteral("7\t8\n"));
    EXPECT_EQ(loaded->Get(u"OutType")->ToText(), QStringLiteral("Выдача столбца по номеру"));
    EXPECT_EQ(loaded->Get(u"Number")->ToInt32(), 1);
}

TEST_F(MatrixTest, DialogEditsACopyThatKeepsCutCellsUntilOk) {
    matrix->Set(u"VariableList", QStringLiteral("1\t2\n3\t4\n"));
    // Shrinking and growing again brings the cut cells back; a new column is "0"; Cancel keeps the matrix as it
    // was, and so do the size changes made before it (a cancelled dialog that kept them would lose the matrix the
    // user had).
    Edit([](QDialog& d) {
        EXPECT_EQ(SizeField(d, "columns").value(), 2);
        EXPECT_EQ(SizeField(d, "rows").value(), 2);
        EXPECT_EQ(Cell(d, 0, 1), QStringLiteral("0"));  // the headings count from 0
        EXPECT_EQ(Cell(d, 2, 0), QStringLiteral("1"));
        SizeField(d, "columns").setValue(1);
        EXPECT_EQ(Grid(d).model()->columnCount(), 2);
        SizeField(d, "columns").setValue(3);
        EXPECT_EQ(Cell(d, 1, 2), QStringLiteral("2"));
        EXPECT_EQ(Cell(d, 1, 3), QStringLiteral("0"));
        Press(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(Text(), QStringLiteral("1\t2\n3\t4\n"));

    // A size of 0 is 1; an emptied cell keeps its place as "0" (dropped, it would move the row's later values one
    // column left); OK stores.
    Edit([](QDialog& d) {
        SizeField(d, "rows").setValue(0);
        EXPECT_EQ(SizeField(d, "rows").value(), 1);
        SizeField(d, "rows").setValue(3);
        Type(d, 1, 1, QString());
        // Enter in a field is OK.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&SizeField(d, "rows"), &enter);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(Text(), QStringLiteral("0\t2\n3\t4\n0\t0\n"));

    // An edit still open in the cell is committed by OK.
    Edit([](QDialog& d) {
        QTableView& grid = Grid(d);
        QWidget* viewport = grid.viewport();
        const QPointF at = grid.visualRect(grid.model()->index(2, 2)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        QLineEdit* editor = nullptr;
        for (QLineEdit* edit : grid.findChildren<QLineEdit*>())
            if (edit->isVisible()) editor = edit;
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("-4.5"));
        Press(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Text(), QStringLiteral("0\t2\n3\t-4.5\n0\t0\n"));
}

// Save writes the table as the dialog shows it, edits not yet stored included: the text as of the last size change
// would be a table the user no longer sees.
TEST_F(MatrixTest, SaveWritesTheEditsAndLoadGivesThemBack) {
    const QString path = dir.filePath(QStringLiteral("new/folder/table.txt"));
    answers.save = path;
    matrix->Set(u"VariableList", QStringLiteral("1\t2\n"));
    Edit([](QDialog& d) {
        Type(d, 1, 2, QStringLiteral("9"));
        Press(d, QStringLiteral("Сохранить..."));
        Press(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(answers.saveName, QStringLiteral("Файл сохранения.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "1\t9\r\n"));
    EXPECT_EQ(Text(), QStringLiteral("1\t2\n"));

    answers.open = path;
    Edit([](QDialog& d) {
        Press(d, QStringLiteral("Загрузить..."));
        Press(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Text(), QStringLiteral("1\t9\n"));
    EXPECT_TRUE(answers.messages.empty());
}

// A file that cannot be read keeps the matrix and says so, and so does a save that fails: emptying the table, or
// saying nothing, would pass a failure off as done.
TEST_F(MatrixTest, UnreadableOrRaggedFilesLoseNothing) {
    matrix->Set(u"VariableList", QStringLiteral("5\t6\n"));
    answers.open = dir.filePath(QStringLiteral("absent.txt"));
    Edit([](QDialog& d) {
        Press(d, QStringLiteral("Загрузить..."));
        EXPECT_EQ(Cell(d, 1, 2), QStringLiteral("6"));
        Press(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Text(), QStringLiteral("5\t6\n"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].contains(QStringLiteral("absent.txt")));

    // A row longer than the first is shown whole; the short rows fill with "0".
    const QString ragged = dir.filePath(QStringLiteral("ragged.txt"));
    QFile file(ragged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n2\t3\t4\n\n5\t6\n");
    file.close();
    answers.open = ragged;
    Edit([](QDialog& d) {
        Press(d, QStringLiteral("Загрузить..."));
        EXPECT_EQ(SizeField(d, "columns").value(), 3);
        EXPECT_EQ(SizeField(d, "rows").value(), 3);
        Press(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(Text(), QStringLiteral("1\t0\t0\n2\t3\t4\n5\t6\t0\n"));

    // A save that fails says so.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    answers.save = dir.filePath(QStringLiteral("plain/table.txt"));
    Edit([](QDialog& d) {
        Press(d, QStringLiteral("Сохранить..."));
        Press(d, QStringLiteral("Cancel"));
    });
    EXPECT_EQ(answers.messages.size(), 2u);
}

TEST_F(MatrixTest, TextFileWriterAnswersWhetherTheTextArrived) {
    using jov::texts::WriteTextFileUtf8;
    const QString path = dir.filePath(QStringLiteral("a/b/c.txt"));
    EXPECT_EQ(WriteTextFileUtf8(path, QStringLiteral("ж\nz")), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF\xD0\xB6\r\nz"));
    // A file in the way of the folder, and a folder in the way of the file.
    EXPECT_EQ(WriteTextFileUtf8(path + QStringLiteral("/d.txt"), QStringLiteral("x")), 0);
    EXPECT_EQ(WriteTextFileUtf8(dir.filePath(QStringLiteral("a")), QStringLiteral("x")), 0);

    // A write that cannot be finished over a file that is there, as on a full disk (here a file size limit): 0 is
    // told, the old text stays whole and nothing is left beside it.
    std::int32_t answer = -1;
    {
        const rig::FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Held());
        answer = WriteTextFileUtf8(path, QStringLiteral("длинный новый текст"));
    }
    EXPECT_EQ(answer, 0);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF\xD0\xB6\r\nz"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("c.txt")});
}

TEST(MatrixText, SkipsEmptyLinesAndFields) {
    const auto rows = jov::texts::MatrixRows(QStringLiteral("\n1\t\t2\t\n\n\t3\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(jov::texts::MatrixColumns(rows), 2);
    EXPECT_EQ(jov::texts::MatrixRow(jov::texts::MatrixRows(QStringLiteral("  2.5e1abc\tx")), 0),
              (std::vector<float>{25.0f, 0.0f}));
    // A tab typed into a cell does not split it.
    EXPECT_EQ(jov::texts::MatrixText({{QStringLiteral("1\t2")}}, 1, 2), QStringLiteral("1 2\t0\n"));
}

}  // namespace
