// Reading and writing result files, on files made here.
#include "components/array/common/result_file.h"
#include "tests/components/array/files/temp_files.h"

#include <gtest/gtest.h>

#include <vector>

using namespace jov::array;

namespace {

class ResultFileTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) { return files_.Write(name, bytes); }
    // Reads into buffers of `room` elements, prefilled with 7 so that an element left alone shows.
    std::optional<std::size_t> Read(const QString& path, ResultFileKind kind = ResultFileKind::Dtu, int column = 1,
                                    std::size_t room = 16) {
        x_.assign(room, 7);
        y_.assign(room, 7);
        return ReadResultFile(path, kind, column, x_, y_);
    }
    std::vector<float> X(std::size_t n) const { return {x_.begin(), x_.begin() + static_cast<std::ptrdiff_t>(n)}; }
    std::vector<float> Y(std::size_t n) const { return {y_.begin(), y_.begin() + static_cast<std::ptrdiff_t>(n)}; }

    files_test::TempFiles files_;
    std::vector<float> x_, y_;
};

TEST_F(ResultFileTest, ReadsDataRowsOfEachLayout) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<float> x, y;
    } cases[] = {
        // As the recorder writes it: the header lines are no data, and negative rows are.
        {"recorder",
         "\xEF\xBB\xBF\xD0\x9C\xD0\xB0\xD1\x81\xD1\x81\xD0\xB8\xD0\xB2\r\n\xD0\x94: 05-03-2021\r\n"
         "X\tY\r\n-1.500000\t2.000000\r\n0.500000\t-3.250000\r\n",
         {-1.5f, 0.5f},
         {2.0f, -3.25f}},
        // A bare column gets running numbers from 1, negative values included.
        {"column", "1.5\n-2.5\n", {1, 2}, {1.5f, -2.5f}},
        {"blanks", "1.5 2.5 3.5\n", {1, 2, 3}, {1.5f, 2.5f, 3.5f}},
        // Text after the rows makes the file not tabular: the rows with tabs come through as they are.
        {"trailer", "title\n1\t10\n2\t20\nend\n30\n", {1, 2, 1}, {10, 20, 30}},
        // A Y that is no number reads 0.
        {"bad y", "1\tabc\n2\t5\n", {1, 2}, {0, 5}},
        {"no y", "1\t\n2\t5\n", {1, 2}, {0, 5}},
        // A last line without a line break is read.
        {"no break", "1\t2\n3\t4", {1, 3}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = Read(Write(QStringLiteral("f.dtu"), c.bytes));
        ASSERT_EQ(n, c.x.size());
        EXPECT_EQ(X(*n), c.x);
        EXPECT_EQ(Y(*n), c.y);
    }
}

TEST_F(ResultFileTest, ColumnChoice) {
    const QString path = Write(QStringLiteral("c.dtu"), "1\t2\t3\t4\n5\t6\n");
    struct Case {
        int column;
        std::vector<float> y;
    } cases[] = {{3, {4, 6}}, {1, {2, 6}}, {9, {2, 6}}, {-4, {2, 6}}, {0, {1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_EQ(Read(path, ResultFileKind::Dtu, c.column), 2u);
        EXPECT_EQ(Y(2), c.y);
    }
}

TEST_F(ResultFileTest, LongRowsAreOneLine) {
    // A row of 80 fields is longer than any fixed piece a reader might cut, and stays one row.
    QByteArray row = "1";
    for (int i = 1; i < 80; ++i)
        row += "\t" + QByteArray::number(i * 1000.125, 'f', 6);
    ASSERT_GT(row.size(), 400);
    const QString path = Write(QStringLiteral("long.dtu"), row + "\n2\t5\n");
    EXPECT_TRUE(IsTabularResultText(QString::fromLatin1(row + "\n2\t5\n")));
    ASSERT_EQ(Read(path, ResultFileKind::Dtu, 79), 2u);
    EXPECT_EQ(X(2), (std::vector<float>{1, 2}));
    EXPECT_EQ(Y(2), (std::vector<float>{79009.875f, 5}));
}

TEST_F(ResultFileTest, LimitsOfRoomAndOfDtn) {
    QByteArray rows;
    for (int i = 0; i < 60000; ++i)
        rows += QByteArray::number(i) + "\t1\n";
    const QString dtn = Write(QStringLiteral("big.dtn"), rows);
    EXPECT_EQ(Read(dtn, ResultFileKind::Dtn, 1, 100000), 49999u);
    EXPECT_EQ(Read(dtn, ResultFileKind::Dtu, 1, 100000), 60000u);
    EXPECT_EQ(Read(dtn, ResultFileKind::Dtu, 1, 3), 3u);
    // A .dtn that needs converting is read whole.
    const QString column = Write(QStringLiteral("column.dtn"), QByteArray("5\n").repeated(50001));
    EXPECT_EQ(Read(column, ResultFileKind::Dtn, 1, 60000), 50001u);
}

TEST_F(ResultFileTest, NothingToRead) {
    EXPECT_FALSE(Read(files_.Path(QStringLiteral("missing.dtu"))));
    EXPECT_FALSE(Read(files_.Folder()));
    EXPECT_FALSE(Read(Write(QStringLiteral("empty.dtu"), "")));
    EXPECT_FALSE(Read(Write(QStringLiteral("header.dtu"), "title\n x\t1\n")));
    EXPECT_EQ(x_, std::vector<float>(16, 7));
    // The file forms of the test and the conversion.
    EXPECT_TRUE(IsTabularResultFile(files_.Path(QStringLiteral("missing.dtu"))));
    EXPECT_FALSE(ConvertToTabularFileText(files_.Path(QStringLiteral("missing.dtu"))));
    const QString column = Write(QStringLiteral("column.dtu"), "x\n4\n");
    EXPECT_FALSE(IsTabularResultFile(column));
    EXPECT_EQ(ConvertToTabularFileText(column), QStringLiteral("x\n1\t4\n"));
}

TEST_F(ResultFileTest, WritesAsReadersExpect) {
    QString text = ResultFileHeader(QStringLiteral("Массив данных"), QDateTime(QDate(2021, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(text, QStringLiteral("Массив данных\nДата:   05-03-2021\nВремя:   7:08:09\n"));
    EXPECT_EQ(ResultFileHeader(QStringLiteral("T"), QDateTime()),
              QStringLiteral("T\nДата:   00-00-   0\nВремя:  -1:-1:-1\n"));
    text += QStringLiteral("X\tY\n");
    AppendResultRow(text, std::vector<double>{-1.5, 0.25});
    AppendResultRow(text, std::vector<double>{2, 1e6});
    const QString path = files_.Path(QStringLiteral("w.dtu"));
    ASSERT_TRUE(WriteResultFile(path, text));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("X\tY\r\n-1.500000\t0.250000\r\n2.000000\t1000000.000000\r\n"));
    ASSERT_EQ(Read(path), 2u);
    EXPECT_EQ(X(2), (std::vector<float>{-1.5f, 2}));
    EXPECT_EQ(Y(2), (std::vector<float>{0.25f, 1e6f}));

    // A folder that is not there, or a folder in the way, is a failed write.
    QString error;
    EXPECT_FALSE(WriteResultFile(files_.Path(QStringLiteral("no/such/w.dtu")), text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteResultFile(files_.Folder(), text));
}

}  // namespace
