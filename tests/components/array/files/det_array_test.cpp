// The deterministic array, through the real library: formulas, the table, file reads and the settings sheet.
#include "tests/components/array/array_fixture.h"
#include "tests/components/array/files/temp_files.h"
#include "tests/support/dialogs.h"

#include "platform/window/questions.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QtEndian>

#include <cmath>

using namespace array_test;
using rig::ButtonText;
using rig::OnNextDialog;

namespace {

// Drives the component named here through the rig, as a host would: a test sets properties by
// name, sends the integer 1 to pin 1 and looks at what came out. Pin 2 carries the Y values, pin 3
// the X values, and pin 4 sends 1 when a file read starts and 0 when it ends. Formula and table
// arrays are checked straight after the pulse, but a file is read by a worker, so those tests call
// rig_.Wait(0) first. Sheet tests queue a handler with OnNextDialog before they open the settings,
// then check the properties the sheet left behind.
constexpr char kProgId[] = "JOV.DetArray.1";

class DetArrayTest : public ArrayTest {
protected:
    rig::Instance& DetArray() { return Make(kProgId); }
    // A failed ASSERT returns from this helper only, so the calling test goes on after a refused
    // property and its later checks may fail as a result.
    void Set(rig::Instance& c, const char16_t* name, tv::Variant value) {
        ASSERT_TRUE(tv::Succeeded(c.Set(QStringView(name), std::move(value))))
            << QString::fromUtf16(name).toStdString();
    }
    // A value with no text form reads as an empty string. The result of Get is dereferenced at
    // once, so the name has to be a property the component has.
    static QString Text(rig::Instance& c, const char16_t* name) {
        return c.Get(QStringView(name))->ToText().value_or(QString());
    }
    // NaN equals nothing, not even itself, so an EXPECT_EQ on a value that is not a number fails
    // whatever it is compared with.
    static float Number(rig::Instance& c, const char16_t* name) {
        return c.Get(QStringView(name))->ToFloat().value_or(kNaN);
    }
    // The answer {-1} means that nothing was sent, which keeps it apart from an empty array that
    // was sent: a formula with quantity 0 is expected to give {}.
    static std::vector<float> Last(rig::Instance& c, std::int32_t pin) {
        const rig::Sent* sent = c.Last(pin);
        return sent != nullptr ? sent->Floats() : std::vector<float>{-1};
    }
    // Pulses in file mode and lets the read end; answers what pin 4 sent.
    std::vector<std::int32_t> Read(rig::Instance& c) {
        // Earlier sends are dropped first, so the answer holds this read alone: {1, 0} for a read
        // that started and ended, and an empty list when none started.
        c.ClearSent();
        c.SendInt(1, 1);
        rig_.Wait(0);  // the clock waits for the read's worker and delivers what it posted
        std::vector<std::int32_t> reading;
        for (const rig::Sent& s : c.SentOn(4))
            reading.push_back(s.AsInt());
        return reading;
    }
    // Answers the path of the written file, ready to be stored in FileName.
    QString Write(const QString& name, const QByteArray& bytes) { return files_.Write(name, bytes); }

    // Each test gets a fixture of its own, so files are not shared between tests. As a member of
    // the derived class it is destroyed before the base's rig_.
    files_test::TempFiles files_;
};

TEST_F(DetArrayTest, FormulasMakeTheirArrays) {
    // X runs evenly from start to finish with both ends included: 3 elements over 0 to 2 are 0, 1,
    // 2. The octave rows follow y = 10^(0.3 * x / n), with n = 1, 2, 3, 6 and 12; for the
    // semi-octave, x = 20 gives 10^(0.3 * 20 / 2) = 1000. The exponent row is e^(Kexp * x), so x =
    // 1 gives e^2.
    struct Case {
        const char* form;
        float quantity, start, finish;
        std::vector<float> x, y;
    } cases[] = {
        {"Polynomia", 3, 0, 2, {0, 1, 2}, {1, 2, 5}},  // x^2 + 1
        {"Exponent", 2, 0, 1, {0, 1}, {1, std::exp(2.0f)}},
        {"Octave range",
         4,
         0,
         3,
         {0, 1, 2, 3},
         {1, std::pow(10.0f, 0.3f), std::pow(10.0f, 0.6f), std::pow(10.0f, 0.9f)}},
        {"Semi-octave range", 2, 0, 20, {0, 20}, {1, 1000}},
        {"Third octave range", 2, 0, 10, {0, 10}, {1, 10}},
        {"Six octave range", 2, 0, 20, {0, 20}, {1, 10}},
        {"Twelve octave range", 2, 0, 40, {0, 40}, {1, 10}},
        // One element is the start alone.
        {"Polynomia", 1, 5, 9, {5}, {26}},
        {"Polynomia", 0, 5, 9, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form << " " << c.quantity);
        // Each case asks for its own instance, because the checks below expect exactly one send on
        // a pin and nothing is cleared between cases.
        rig::Instance& d = DetArray();
        Set(d, u"FormType", tv::Variant(QString::fromUtf8(c.form)));
        Set(d, u"FormulaQuantity", tv::Variant(c.quantity));
        Set(d, u"FormulaStart", tv::Variant(c.start));
        Set(d, u"FormulaFinish", tv::Variant(c.finish));
        // All coefficients are set for every form, and each form uses its own. Bsqr keeps its
        // default, which has to be 0 for the polynomial rows: x = 2 gives 4 + 0 + 1 = 5, and x = 5
        // gives 25 + 0 + 1 = 26.
        Set(d, u"Asqr", tv::Variant(1.0f));
        Set(d, u"Csqr", tv::Variant(1.0f));
        Set(d, u"Kexp", tv::Variant(2.0f));
        d.SendInt(1, 1);
        // These stop the test before Last(2) is dereferenced. They also hold for quantity 0, where
        // an empty array is still sent on both pins.
        ASSERT_EQ(d.SentOn(2).size(), 1u);
        ASSERT_EQ(d.SentOn(3).size(), 1u);
        EXPECT_EQ(d.Last(2)->count, static_cast<std::int32_t>(c.y.size()));
        // X can be compared exactly since the steps are whole numbers; Y comes from powers and
        // needs a tolerance.
        EXPECT_EQ(Last(d, 3), c.x);
        const std::vector<float> y = Last(d, 2);
        ASSERT_EQ(y.size(), c.y.size());
        // The tolerance is relative, 0.01 for an expected 1000, and works because the expected Y
        // values are all above zero.
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.y[i], 1e-5f * c.y[i]) << i;
        EXPECT_EQ(d.Last(2)->label, Text(d, u"sHelpString"));
        // Pin 4 tells of file reads only, so a formula leaves it silent.
        EXPECT_TRUE(d.SentOn(4).empty());
    }
}

TEST_F(DetArrayTest, PropertiesAndTheirLimits) {
    rig::Instance& d = DetArray();
    EXPECT_EQ(Text(d, u"FormType"), QStringLiteral("Table"));
    EXPECT_EQ(Number(d, u"ColNumber"), 1);
    EXPECT_EQ(Number(d, u"Kexp"), 1);
    EXPECT_EQ(Text(d, u"ReadChannel"), QStringLiteral("Channel 1"));
    // Guards the index below. Pins() counts from 0, so entry 3 is the pin addressed as 4 in the
    // sends.
    ASSERT_EQ(d.Pins().size(), 5u);
    EXPECT_EQ(d.Pins()[3].description, QStringLiteral("1 - производится чтение данных, 0 - режим ожидания"));

    // Sizes are held within 0 to 500000 and lose their fraction without rounding: 3.9 becomes 3.
    // An out-of-range value is no error, as Set asserts success.
    struct Limit {
        const char16_t* name;
        float set, got;
    } limits[] = {{u"FormulaQuantity", 600000.7f, 500000},
                  {u"FormulaQuantity", -5, 0},
                  {u"FormulaQuantity", 3.9f, 3},
                  {u"TableSize", 600000, 500000},
                  {u"TableSize", -1, 0}};
    for (const Limit& l : limits) {
        Set(d, l.name, tv::Variant(l.set));
        EXPECT_EQ(Number(d, l.name), l.got) << l.set;
    }
    // Table comes last, so the lower-case spelling tried next starts from it. What has to read
    // back is the proper spelling, not the one typed.
    for (const char* form : {"File", "Polynomia", "Exponent", "Octave range", "Semi-octave range", "Third octave range",
                             "Six octave range", "Twelve octave range", "Table"}) {
        Set(d, u"FormType", tv::Variant(QString::fromUtf8(form)));
        EXPECT_EQ(Text(d, u"FormType"), QString::fromUtf8(form));
    }
    Set(d, u"FormType", tv::Variant(QStringLiteral("table")));
    EXPECT_EQ(Text(d, u"FormType"), QStringLiteral("Table"));
    Set(d, u"ReadChannel", tv::Variant(QStringLiteral("Channel 6")));
    // An unknown channel is accepted without an error but changes nothing, so Channel 6 stays.
    Set(d, u"ReadChannel", tv::Variant(QStringLiteral("Channel 7")));
    EXPECT_EQ(Text(d, u"ReadChannel"), QStringLiteral("Channel 6"));
}

TEST_F(DetArrayTest, TableRows) {
    rig::Instance& d = DetArray();
    // The first column is X and the second Y: the rows 1, 2 and 3, 4 send {1, 3} on pin 3 and {2,
    // 4} on pin 2.
    Set(d, u"TableSize", tv::Variant(std::int32_t{2}));
    Set(d, u"TableArray", tv::Variant(QStringLiteral("1\t2\n3\t4\n")));
    d.SendInt(1, 2);  // only a pulse of exactly 1 makes the arrays
    EXPECT_TRUE(d.SentOn(2).empty());
    d.SendInt(1, 1);
    EXPECT_EQ(Last(d, 3), (std::vector<float>{1, 3}));
    EXPECT_EQ(Last(d, 2), (std::vector<float>{2, 4}));
    // Sending reports the arrays only in report mode, and nothing else does.
    EXPECT_TRUE(d.EventsOf(jov::event::kPinValueArray).empty());
    d.SetReportMode(true);
    d.SendInt(1, 1);
    // One event for each of the two arrays, both with 2 elements.
    EXPECT_EQ(ReportedCounts(d), (std::vector<std::int32_t>{2, 2}));

    // A size beyond the rows makes nothing.
    d.ClearSent();
    Set(d, u"TableSize", tv::Variant(std::int32_t{3}));
    d.SendInt(1, 1);
    EXPECT_TRUE(d.SentOn(2).empty());

    // Text stored while another source is chosen reaches the rows at the next run.
    Set(d, u"TableSize", tv::Variant(std::int32_t{1}));
    Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
    Set(d, u"TableArray", tv::Variant(QStringLiteral("5\t6\n")));
    Set(d, u"FormType", tv::Variant(QStringLiteral("Table")));
    // With size 1 only the first row is sent. It is still the old row, with X = 1, although
    // TableArray already holds the new text.
    d.SendInt(1, 1);
    EXPECT_EQ(Last(d, 3), std::vector<float>{1});
    // Starting the run is what brings the stored text into the rows, so the same pulse now gives
    // 5.
    rig_.Run(true);
    d.SendInt(1, 1);
    EXPECT_EQ(Last(d, 3), std::vector<float>{5});
}

// A 16-bit WAV holding these samples.
QByteArray Wave16(int channels, int rate, const std::vector<std::int16_t>& samples) {
    // The data size is given in bytes, two a sample. The header function has to return room for
    // the samples as well, since the loop writes into the array without growing it.
    QByteArray bytes = files_test::WaveHeader(1, channels, rate, 16, static_cast<qsizetype>(samples.size()) * 2);
    // Samples follow a 44-byte header, so sample 2 lands at byte 48. WAV data is little-endian
    // whatever the host's byte order.
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], bytes.data() + 44 + i * 2);
    return bytes;
}

TEST_F(DetArrayTest, FileReads) {
    std::vector<float> archive(1000);
    for (std::size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<float>(i) * 0.5f;
    // This text file describes s.ana, which shares its base name. The rate of 1000 makes the
    // archive's X step 0.001.
    Write(QStringLiteral("s.anp"), "COMMENT\nFRQ  1000\nFORMAT f2\n");
    // Goes with bad.ana, whose read is expected to fail at the end of the test.
    Write(QStringLiteral("bad.anp"), "FRQ  1000\nFORMAT f4\n");
    struct Case {
        const char* name;
        // Write runs while the table is built, so every file exists before the first case is read.
        QString path;
        // Matters for the wave case, where the samples of two channels alternate: channel 2 is
        // 16384, -32768, 8192. Divided by 65536 they give 0.25, -0.5, 0.125, and the rate of 100
        // gives an X step of 0.01.
        const char* channel;
        // Fields count from 0, with X as field 0. Column 2 of the row 1, 2, 3 is therefore 3,
        // while column 1 would be 2.
        int column;
        std::vector<float> x, y;  // the first elements
        std::int32_t count;
    } cases[] = {
        {"result file",
         Write(QStringLiteral("r.dtu"),
               "\xEF\xBB\xBFMassiv\r\nX\tY\r\n-1.000000\t2.000000\r\n0.500000\t3.000000\t9\r\n"),
         "Channel 1",
         1,
         {-1, 0.5f},
         {2, 3},
         2},
        {"column", Write(QStringLiteral("r3.dtu"), "1\t2\t3\n4\t5\t6\n"), "Channel 1", 2, {1, 4}, {3, 6}, 2},
        {"archive",
         Write(QStringLiteral("s.ana"), files_test::LittleEndianFloats(archive)),
         "Channel 1",
         1,
         {0, 0.001f, 0.002f},
         {0, 0.5f, 1},
         1000},
        {"wave",
         Write(QStringLiteral("w.wav"), Wave16(2, 100, {1, 16384, 2, -32768, 3, 8192})),
         "Channel 2",
         1,
         {0, 0.01f, 0.02f},
         {0.25f, -0.5f, 0.125f},
         3},
        // A folder's name does not choose the reader.
        {"folder", Write(QStringLiteral("f.wav/in.ana.x/c"), "1.5\n2.5\n"), "Channel 1", 1, {1, 2}, {1.5f, 2.5f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig::Instance& d = DetArray();
        Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
        Set(d, u"FileName", tv::Variant(c.path));
        Set(d, u"ReadChannel", tv::Variant(QString::fromUtf8(c.channel)));
        Set(d, u"ColNumber", tv::Variant(std::int32_t{c.column}));
        // The same pair comes from a read that fails, so only the arrays checked next show
        // success.
        EXPECT_EQ(Read(d), (std::vector<std::int32_t>{1, 0}));
        ASSERT_EQ(d.SentOn(2).size(), 1u);
        EXPECT_EQ(d.Last(2)->count, c.count);
        EXPECT_EQ(d.Last(3)->count, c.count);
        std::vector<float> x = Last(d, 3), y = Last(d, 2);
        // Cuts the arrays down to the listed elements, 1000 to 3 for the archive. Resizing would
        // also pad a short array with zeros, but the count checks above have already covered the
        // length.
        x.resize(c.x.size());
        y.resize(c.y.size());
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // Reading an archive also stores its element count in TableSize. The string_view makes
        // this a comparison of text, not of pointers.
        if (std::string_view(c.name) == "archive") {
            EXPECT_EQ(Number(d, u"TableSize"), 1000);
        }
    }

    // A read that fails says so on pin 4 and sends no arrays; a missing file or no name does nothing at all.
    rig::Instance& d = DetArray();
    Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
    Set(d, u"FileName", tv::Variant(Write(QStringLiteral("bad.ana"), files_test::LittleEndianFloats({1, 2}))));
    EXPECT_EQ(Read(d), (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(d.SentOn(2).empty());
    for (const QString& name : {files_.Path(QStringLiteral("missing.dtu")), QString(), files_.Folder()}) {
        Set(d, u"FileName", tv::Variant(name));
        d.ClearSent();
        d.SendInt(1, 1);
        // Gives a read time to show itself, so that silence on pin 4 means none was started.
        rig_.Wait(0);
        EXPECT_TRUE(d.SentOn(4).empty());
    }
}

// There is nothing to compare here: the test passes if the program survives. The 200000 rows are
// there to keep the worker busy while the instance is destroyed.
TEST_F(DetArrayTest, GoingAwayDuringARead) {
    QByteArray rows;
    for (int i = 0; i < 200000; ++i)
        rows += QByteArray::number(i) + "\t1.5\n";
    const QString path = Write(QStringLiteral("big.dtu"), rows);
    rig::Instance& d = DetArray();
    Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
    Set(d, u"FileName", tv::Variant(path));
    d.SendInt(1, 1);
    d.SendInt(1, 1);  // one read at a time
    rig_.Destroy(&d);
    // Delivers whatever the worker posted, now that its receiver is gone. The reference d must not
    // be used after Destroy.
    rig_.Wait(0);
}

TEST_F(DetArrayTest, OneReadAtATimeAndWhatTheRecorderWroteReadsBack) {
    // The recorder writes a table with negative X; the deterministic array reads its rows, and nothing else.
    rig::Instance& recorder = Make("JOV.ArrayRecorder.1");
    // The name has no extension; the recorder adds one, and the file is read back below as
    // rec.dtu.
    recorder.Set(u"FileName", tv::Variant(files_.Path(QStringLiteral("rec"))));
    // The recorder takes X on pin 2 and Y on pin 1, unlike the deterministic array, which sends Y
    // on 2 and X on 3.
    recorder.SendFloats(2, {-2.5f, -1, 0, 1.25f}, QStringLiteral("Время"));
    recorder.SendFloats(1, {4, -3, 2, -1}, QStringLiteral("Сигнал"));
    rig_.Run(true);
    recorder.SendInt(3, 1);
    rig_.Destroy(&recorder);  // which waits for the write

    rig::Instance& d = DetArray();
    Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
    Set(d, u"FileName", tv::Variant(files_.Path(QStringLiteral("rec.dtu"))));
    d.ClearSent();
    d.SendInt(1, 1);
    d.SendInt(1, 1);  // while the first read goes on
    rig_.Wait(0);
    // A second read, if accepted, would add another 1 and 0 and make four sends.
    ASSERT_EQ(d.SentOn(4).size(), 2u);
    EXPECT_EQ(d.SentOn(4)[0].AsInt(), 1);
    EXPECT_EQ(d.SentOn(4)[1].AsInt(), 0);
    ASSERT_EQ(d.SentOn(2).size(), 1u);
    // An exact comparison is possible because these values are multiples of 0.25, which the file's
    // six decimals hold in full.
    EXPECT_EQ(Last(d, 3), (std::vector<float>{-2.5f, -1, 0, 1.25f}));
    EXPECT_EQ(Last(d, 2), (std::vector<float>{4, -3, 2, -1}));
}

TEST_F(DetArrayTest, SettingsSurviveSavingAndOpening) {
    rig::Instance& d = DetArray();
    // The table text is already in the six-decimal form the component writes, so it can be
    // compared as it stands.
    const struct {
        const char16_t* name;
        tv::Variant value;
    } settings[] = {
        {u"TableArray", tv::Variant(QStringLiteral("1.000000\t2.000000\n"))},
        {u"FileName", tv::Variant(QStringLiteral("data/r.dtu"))},
        {u"FormType", tv::Variant(QStringLiteral("Semi-octave range"))},
        {u"TableSize", tv::Variant(std::int32_t{1})},
        {u"FormulaQuantity", tv::Variant(12.0f)},
        {u"FormulaStart", tv::Variant(-1.5f)},
        {u"FormulaFinish", tv::Variant(8.25f)},
        {u"Asqr", tv::Variant(0.5f)},
        {u"Bsqr", tv::Variant(-2.0f)},
        {u"Csqr", tv::Variant(3.0f)},
        {u"ColNumber", tv::Variant(std::int32_t{4})},
    };
    // Set takes its value by copy here, which leaves the list intact for the comparison after
    // loading.
    for (const auto& s : settings)
        Set(d, s.name, s.value);
    rig::Instance& loaded = rig_.SaveAndOpen(d);
    // Both sides are compared as text, so it does not matter whether a number comes back as an
    // integer or a float.
    for (const auto& s : settings)
        EXPECT_EQ(Text(loaded, s.name), s.value.ToText()) << QString::fromUtf16(s.name).toStdString();
}

void Ok(QDialog& d) {
    ButtonText(d, QStringLiteral("OK"))->click();
}

class DetArraySheetTest : public DetArrayTest {
protected:
    // The tests read properties right after this call, so it has to return only once the sheet is
    // closed. A handler must be queued beforehand to close it.
    void OpenSettings(rig::Instance& d) { d.Scheme().SendMessage(jov::message::kOpenSettings); }
};

TEST_F(DetArraySheetTest, FormulaFormsAreShownAndKept) {
    rig::Instance& d = DetArray();
    Set(d, u"FormType", tv::Variant(QStringLiteral("Octave range")));
    // Shows that the handler really ran: were no sheet opened, its checks would be skipped without
    // a failure.
    bool checked = false;
    OnNextDialog([&](QDialog& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Детерминированный массив"));
        checked = ButtonText(sheet, QStringLiteral("из формулы"))->isChecked();
        // The buttons more0, more1 and more2 open the table, the file choice and the formula. The
        // table's is disabled while the formula is the source.
        EXPECT_FALSE(sheet.findChild<QAbstractButton*>(QStringLiteral("more0"))->isEnabled());
        // The formula dialog offers no dependency for an octave range, and keeps the form.
        OnNextDialog([](QDialog& formula) {
            EXPECT_EQ(formula.windowTitle(), QStringLiteral("Формула"));
            for (QRadioButton* r : formula.findChildren<QRadioButton*>())
                EXPECT_FALSE(r->isChecked()) << r->text().toStdString();
            Ok(formula);
        });
        // The handler for the inner dialog is queued before this click, since the click opens that
        // dialog.
        sheet.findChild<QAbstractButton*>(QStringLiteral("more2"))->click();
        Ok(sheet);
    });
    OpenSettings(d);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Text(d, u"FormType"), QStringLiteral("Octave range"));
}

TEST_F(DetArraySheetTest, FormulaDialogChoosesTheForm) {
    rig::Instance& d = DetArray();
    OnNextDialog([](QDialog& sheet) {
        // A new instance starts on Table, so the source is switched before the formula button is
        // pressed; Qt ignores a click on a disabled button.
        ButtonText(sheet, QStringLiteral("из формулы"))->click();
        OnNextDialog([](QDialog& formula) {
            ButtonText(formula, QStringLiteral("Линейная"))->click();
            // Choosing the linear form disables the fields of the quadratic one.
            EXPECT_FALSE(formula.findChild<QLineEdit*>(QStringLiteral("2.a"))->isEnabled());
            formula.findChild<QLineEdit*>(QStringLiteral("1.k"))->setText(QStringLiteral("2"));
            formula.findChild<QLineEdit*>(QStringLiteral("1.b"))->setText(QStringLiteral("1"));
            formula.findChild<QSpinBox*>()->setValue(3);
            formula.findChild<QLineEdit*>(QStringLiteral("finish"))->setText(QStringLiteral("2"));
            Ok(formula);
        });
        sheet.findChild<QAbstractButton*>(QStringLiteral("more2"))->click();
        Ok(sheet);
    });
    OpenSettings(d);
    // A straight line has no form of its own: it is kept as a polynomial with Asqr 0, k in Bsqr
    // and b in Csqr.
    EXPECT_EQ(Text(d, u"FormType"), QStringLiteral("Polynomia"));
    EXPECT_EQ(Number(d, u"Asqr"), 0);
    EXPECT_EQ(Number(d, u"Bsqr"), 2);
    EXPECT_EQ(Number(d, u"Csqr"), 1);
    EXPECT_EQ(Number(d, u"FormulaQuantity"), 3);
    d.SendInt(1, 1);
    // y = 2x + 1 at x = 0, 1, 2; the start was left at its default of 0.
    EXPECT_EQ(Last(d, 2), (std::vector<float>{1, 3, 5}));
}

TEST_F(DetArraySheetTest, TableDialogPadsAndEdits) {
    rig::Instance& d = DetArray();
    Set(d, u"TableArray", tv::Variant(QStringLiteral("1\t2\n")));
    // One row of text with a size of 3 leaves two rows for the dialog to fill with zeros.
    Set(d, u"TableSize", tv::Variant(std::int32_t{3}));
    OnNextDialog([](QDialog& sheet) {
        OnNextDialog([](QDialog& table) {
            EXPECT_EQ(table.windowTitle(), QStringLiteral("Массив"));
            QAbstractItemModel* cells = table.findChild<QTableView*>()->model();
            // The heading row plus 3 data rows. Column 0 holds the row numbers, 1 is X and 2 is Y.
            ASSERT_EQ(cells->rowCount(), 4);
            EXPECT_EQ(cells->index(0, 0).data().toString(), QStringLiteral("№"));
            EXPECT_EQ(cells->index(1, 2).data().toString(), QStringLiteral("2.000000"));
            EXPECT_EQ(cells->index(3, 1).data().toString(), QStringLiteral("0.000000"));
            cells->setData(cells->index(1, 2), QStringLiteral("7.5"));
            // An emptied cell is not kept blank: it is stored as 0.000000, as the last row checked
            // below shows.
            cells->setData(cells->index(3, 1), QString());
            // A new count keeps what was typed.
            table.findChild<QSpinBox*>()->setValue(4);
            ASSERT_EQ(cells->rowCount(), 5);
            EXPECT_EQ(cells->index(1, 2).data().toString(), QStringLiteral("7.500000"));
            // Back to 3, so the row added by the larger count is not stored.
            table.findChild<QSpinBox*>()->setValue(3);
            Ok(table);
        });
        sheet.findChild<QAbstractButton*>(QStringLiteral("more0"))->click();
        Ok(sheet);
    });
    OpenSettings(d);
    EXPECT_EQ(Text(d, u"TableArray"), QStringLiteral("1.000000\t7.500000\n0.000000\t0.000000\n0.000000\t0.000000\n"));
    d.SendInt(1, 1);
    // Rows edited in the dialog take effect at the next pulse, with no new run needed.
    EXPECT_EQ(Last(d, 2), (std::vector<float>{7.5f, 0, 0}));

    // Rows edited in the table dialog go when the sheet is cancelled.
    OnNextDialog([](QDialog& sheet) {
        OnNextDialog([](QDialog& table) {
            QAbstractItemModel* cells = table.findChild<QTableView*>()->model();
            cells->setData(cells->index(1, 2), QStringLiteral("9"));
            Ok(table);
        });
        sheet.findChild<QAbstractButton*>(QStringLiteral("more0"))->click();
        // The table dialog was accepted, but its rows belong to the sheet until the sheet itself
        // is accepted.
        ButtonText(sheet, QStringLiteral("Отмена"))->click();
    });
    OpenSettings(d);
    d.SendInt(1, 1);
    EXPECT_EQ(Last(d, 2), (std::vector<float>{7.5f, 0, 0}));
}

// Answers the open-file question with a fixed path, or cancels.
class OpenAnswer final : public tv::UnattendedQuestions {
public:
    // An empty optional plays the user who cancels the question.
    explicit OpenAnswer(std::optional<QString> path) : path_(std::move(path)) {}
    std::optional<QString> OpenFile(tv::WindowHandle, const tv::FileQuestion& q) override {
        filter = q.filter;
        return path_;
    }
    // Keeps the filter of the last question, so a test can check which file types were offered.
    QString filter;

private:
    std::optional<QString> path_;
};

TEST_F(DetArraySheetTest, FileChoiceAndCancel) {
    rig::Instance& d = DetArray();
    Set(d, u"FormType", tv::Variant(QStringLiteral("File")));
    Set(d, u"FileName", tv::Variant(QStringLiteral("/data/old.dtu")));
    const auto chooseFile = [](QDialog& sheet) {
        sheet.findChild<QAbstractButton*>(QStringLiteral("more1"))->click();
        // The sheet shows a path in either case: the old one after a cancelled question, the new
        // one after a choice.
        EXPECT_FALSE(sheet.findChild<QLabel*>(QStringLiteral("path"))->text().isEmpty());
        Ok(sheet);
    };
    OpenAnswer cancel(std::nullopt);
    // Only the pointer is handed over, so the answer object must live for as long as it is
    // installed.
    tv::Questions::Install(&cancel);
    OnNextDialog(chooseFile);
    OpenSettings(d);
    // The sheet was accepted, yet cancelling the file question kept the old name.
    EXPECT_EQ(Text(d, u"FileName"), QStringLiteral("/data/old.dtu"));
    EXPECT_TRUE(cancel.filter.contains(QStringLiteral("Файл записи (*.wav)")));

    OpenAnswer chosen(QStringLiteral("/data/new.wav"));
    tv::Questions::Install(&chosen);
    OnNextDialog(chooseFile);
    OpenSettings(d);
    EXPECT_EQ(Text(d, u"FileName"), QStringLiteral("/data/new.wav"));

    // Cancelling the sheet changes nothing.
    Set(d, u"TableSize", tv::Variant(std::int32_t{4}));
    OnNextDialog([](QDialog& sheet) {
        // The source is switched in the sheet alone; after cancelling, FormType must still be
        // File.
        ButtonText(sheet, QStringLiteral("из таблицы:"))->click();
        ButtonText(sheet, QStringLiteral("Отмена"))->click();
    });
    OpenSettings(d);
    EXPECT_EQ(Text(d, u"FormType"), QStringLiteral("File"));
    // Removes the pointer to a local object before that object is destroyed. The checks in this
    // test are EXPECTs, so a failed one does not skip this line.
    tv::Questions::Install(nullptr);
}

}  // namespace
