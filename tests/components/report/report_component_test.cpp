// The report component on the rig: its properties and settings, the values its pins collect, and the reports it
// writes, the Office ones read back by independent readers.
#include "platform/automation/registry.h"
#include "platform/window/questions.h"
#include "suite/log/log_store.h"
#include "tests/components/report/opened_files.h"
#include "tests/components/report/report_files.h"
#include "tests/support/dialogs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/rig.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <tuple>

namespace report_test {
namespace {

// Pin numbers start at 1 and follow the order in which the component lists its pins, so kDone is
// 6. PinsAndPropertiesAsTheUserSeesThem holds the component to that order.
enum Pin { kValue = 1, kName, kMake, kShowLast, kShowValues, kDone };
// Used as an index into kTypeNames, so both lists must keep one order: kDocx is 2 and picks
// "Microsoft Word (.docx)".
enum Type { kText, kWord, kDocx, kXls, kXlsx, kResultFile, kHtml };

// The component knows a type by this whole text. A shorter one such as "Excel" is ignored and
// leaves the type as it was, so a misspelt entry here would quietly test the previous type.
const char16_t* const kTypeNames[] = {u"Блокнот (.txt)",         u"Microsoft Word (.doc)",   u"Microsoft Word (.docx)",
                                      u"Microsoft Excel (.xls)", u"Microsoft Excel (.xlsx)", u"Файл результатов (.dtu)",
                                      u"HTML-файл (.html)"};

// Message boxes kept, save dialogs answered with a set path.
class Answers final : public tv::UnattendedQuestions {
public:
    // The handler is one for the whole process: a second Answers living at the same time would
    // take over from the first, and the end of either would leave none installed.
    Answers() { tv::Questions::Install(this); }
    ~Answers() override { tv::Questions::Install(nullptr); }
    // Returns at once, so a message never holds up a test. Just the text is kept; tests that
    // expect none check that the list is empty, and those that make several reports clear it or
    // count on.
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        messages.append(text);
        return tv::Answer::Ok;
    }
    // An empty savePath stands for a dialog the user cancelled; a set one is handed back as it is,
    // without an extension being added here.
    std::optional<QString> SaveFile(tv::WindowHandle, const tv::FileQuestion& question) override {
        saveQuestions.push_back(question);
        return savePath;
    }
    // The report's own dialogs are shown, for the test's dialog handler to answer, unless an answer is set.
    tv::Answer ShowBox(tv::WindowHandle, const QString& title, tv::Buttons,
                       const std::function<tv::Answer()>& show) override {
        // The title is kept in either case, so boxes counts the dialogs asked for, not those
        // shown. With boxAnswer set, show is not called, and a handler waiting in
        // rig::OnNextDialog gets no dialog from this box.
        boxes.append(title);
        return boxAnswer ? *boxAnswer : show();
    }
    QStringList messages;
    QStringList boxes;
    std::optional<tv::Answer> boxAnswer;
    std::vector<tv::FileQuestion> saveQuestions;
    std::optional<QString> savePath;
};

// A file that is missing or cannot be opened reads as empty, the same as an empty file. Where the
// difference matters, tests compare with nonempty contents or ask QFile::exists.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. ASSERT_TRUE returns from this helper alone: a failed open marks the
// test as failed, but its body runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A text report as written: UTF-8 with its mark, line ends CR LF.
QString ReportText(const QString& path) {
    // The mark is removed if it is there and not demanded, and CR LF is folded to LF so that
    // expectations can be written with "\n". A report that was not written gives an empty text.
    QByteArray bytes = ReadBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes).replace(u"\r\n"_qs, u"\n"_qs);
}

// Gives each test its own folder, rig and recorders of dialogs and opened files. Members are
// destroyed in reverse order, so the folder, declared first, outlives the rig and whatever its
// components still write as they close.
class ReportTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A report made at an impulse, named by pin 2 into the test's folder.
    rig::Instance& AutoNamed(Type type, const QString& templatePath) {
        rig::Instance& c = rig_.Make(u"JOV.Report.1");
        c.Set(u"ReportType", QString::fromUtf16(kTypeNames[type]));
        c.Set(u"FileTemplateName", templatePath);
        // Has to come before the name is sent below: a name that arrives while automatic naming is
        // off is dropped, as NamesThatLeaveTheFolderAreRefused shows.
        c.Set(u"AutoName", tv::VBool(true));
        c.Set(u"FolderName", dir_.path());
        // The extension is added by the component, so a text report made next is day.txt and an
        // .xlsx one day.xlsx. Tests that need another file send a new name on the same pin.
        c.SendText(kName, u"day"_qs);
        return c;
    }

    // The placeholder's name travels as the label of the sent text: name "a" with value "5" fills
    // "&a/&" with 5.
    static void Store(rig::Instance& c, const QString& name, const QString& value) { c.SendText(kValue, value, name); }

    // A running total for the instance, not the pulses since the last look. Refused, failed and
    // cancelled reports pulse too, so the expected numbers count the requests made and not the
    // files written.
    static std::size_t Pulses(rig::Instance& c) { return c.SentOn(kDone).size(); }

    QTemporaryDir dir_;
    rig::Rig rig_;
    Answers answers_;
    OpenedFiles opened_;
};

TEST_F(ReportTest, PinsAndPropertiesAsTheUserSeesThem) {
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    const auto& pins = c.Pins();
    // The loop below indexes six pins, so a shorter list has to stop the test here. More pins than
    // six are allowed.
    ASSERT_GE(pins.size(), 6u);
    const jov::PinType types[] = {jov::PinType::IN_ALL,  jov::PinType::IN_STRING, jov::PinType::IN_BOOL,
                                  jov::PinType::IN_BOOL, jov::PinType::IN_BOOL,   jov::PinType::OUT_BOOL};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].type, types[i]) << i;
        EXPECT_EQ(pins[i].side, i < 5 ? jov::PinSide::Left : jov::PinSide::Right) << i;
    }
    EXPECT_EQ(c.Get(u"ReportType")->ToText(), QString::fromUtf16(kTypeNames[kText]));

    // Each property answers by both of its names.
    c.Set(u"Точность записи значений в отчет", std::int32_t{9});
    // Precision is held to 0 through 6: 9 is stored as 6, and -1 below as 0. It is set by the
    // Russian name and read by the English one, which shows that both reach the same value.
    EXPECT_EQ(c.Get(u"Precision")->ToInt32(), 6);
    c.Set(u"Precision", std::int32_t{-1});
    EXPECT_EQ(c.Get(u"Precision")->ToInt32(), 0);

    c.Set(u"ReportType", u"HTML-файл (.html)"_qs);
    EXPECT_EQ(c.Get(u"Тип отчета")->ToText(), u"HTML-файл (.html)"_qs);
    c.Set(u"ReportType", u"Excel"_qs);
    // An unknown type is ignored and the HTML type set before it stays.
    EXPECT_EQ(c.Get(u"ReportType")->ToText(), u"HTML-файл (.html)"_qs);

    c.Set(u"Delimeter", u"Запятая"_qs);
    EXPECT_EQ(c.Get(u"Delimeter")->ToText(), u"Запятая"_qs);
    c.Set(u"Delimeter", u"запятая"_qs);
    // Names of delimiters are compared with case. Unlike an unknown type, an unknown delimiter
    // does not keep the old value but becomes the point: "Запятая" was set, "запятая" turns it
    // into "Точка".
    EXPECT_EQ(c.Get(u"Delimeter")->ToText(), u"Точка"_qs);
}

// The type, the delimiter and the flags are set away from what a new report has (text, comma,
// off), so a setting lost on the way through the project would show as its default.
TEST_F(ReportTest, SettingsSurviveAProject) {
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    c.Set(u"FileTemplateName", u"/t/form.txt"_qs);
    c.Set(u"Show", tv::VBool(true));
    c.Set(u"Replace", tv::VBool(true));
    c.Set(u"Reset", tv::VBool(true));
    c.Set(u"Precision", std::int32_t{3});
    c.Set(u"AutoName", tv::VBool(true));
    c.Set(u"FolderName", u"/r"_qs);
    c.Set(u"ReportType", QString::fromUtf16(kTypeNames[kXlsx]));
    c.Set(u"BufferVar", u"chart"_qs);
    c.Set(u"Delimeter", u"Точка"_qs);
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"FileTemplateName")->ToText(), u"/t/form.txt"_qs);
    EXPECT_TRUE(opened.Get(u"Show")->ToBool());
    EXPECT_TRUE(opened.Get(u"Replace")->ToBool());
    EXPECT_TRUE(opened.Get(u"Reset")->ToBool());
    EXPECT_EQ(opened.Get(u"Precision")->ToInt32(), 3);
    EXPECT_TRUE(opened.Get(u"AutoName")->ToBool());
    EXPECT_EQ(opened.Get(u"FolderName")->ToText(), u"/r"_qs);
    EXPECT_EQ(opened.Get(u"ReportType")->ToText(), QString::fromUtf16(kTypeNames[kXlsx]));
    EXPECT_EQ(opened.Get(u"BufferVar")->ToText(), u"chart"_qs);
    EXPECT_EQ(opened.Get(u"Delimeter")->ToText(), u"Точка"_qs);
}

// Changes the saved stream itself, so the value comes in by loading and not through the property's
// setter. Loading has to hold the range on its own: a stored 9 is read as 6.
TEST_F(ReportTest, AStoredPrecisionIsHeldToItsRange) {
    tv::PropertyStream stream;
    rig_.Make(u"JOV.Report.1").Scheme().Save(stream);
    for (tv::PropertyStream::Entry& entry : stream.entries)
        if (entry.name == u"Точность") entry.value = tv::Variant(std::int32_t{9});
    rig::Instance& loaded = rig_.MakeFromExchange(u"JOV.Report.1", stream);
    EXPECT_EQ(loaded.Get(u"Precision")->ToInt32(), 6);
}

TEST_F(ReportTest, OnlyTheIntegerOneMakesAReport) {
    WriteBytes(Path(u"t.txt"_qs), "A=&a/&");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    c.SendInt(kMake, 2);
    // The bits 0x3F800000 are 1065353216 when read as an integer but 1.0 when converted. The
    // report has to look at the kind of the value: a conversion to a number would give 1 and make
    // a report.
    c.SendBits(kMake, 0x3F800000, jov::kind::kFloat);  // the float 1.0
    EXPECT_EQ(Pulses(c), 0u);
    EXPECT_FALSE(QFile::exists(Path(u"day.txt"_qs)));
    c.SendInt(kMake, 1);
    ASSERT_EQ(Pulses(c), 1u);
    EXPECT_EQ(c.SentOn(kDone)[0].AsInt(), 1);
    ASSERT_FALSE(c.SentOn(kMake).empty());
    // After the report, the component sends 0 back on the input pin itself under the label
    // "setStatus", which puts the impulse down again. The done pulse carries 1.
    EXPECT_EQ(c.SentOn(kMake).back().label, u"setStatus"_qs);
    EXPECT_EQ(c.SentOn(kMake).back().AsInt(), 0);
    EXPECT_TRUE(QFile::exists(Path(u"day.txt"_qs)));
}

// Two passes over one template. The first leaves Replace off, so the unfilled "&zz/&" stays in the
// text; the second turns it on and gets a dash there. "R&D 5" has no closing "/&" and is left
// alone in both.
TEST_F(ReportTest, ATextReportFillsEveryOccurrenceAndTurnsLeftoversIntoDashes) {
    WriteBytes(Path(u"t.txt"_qs), "A=&a/& B=&b/& A=&a/&\nTom & Jerry &zz/&\nR&D 5\n");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    c.Set(u"Precision", std::int32_t{1});
    // An integer is written without decimals, whatever the precision: this gives "1", while the
    // float 2.0 gives "2,0" with precision 1 and the default comma.
    c.SendInt(kValue, 1, jov::kind::kInteger, u"a"_qs);
    c.SendBits(kValue, 0x40000000, jov::kind::kFloat, u"b"_qs);  // 2.0
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"day.txt"_qs)), u"A=1 B=2,0 A=1\nTom & Jerry &zz/&\nR&D 5\n"_qs);

    c.Set(u"Replace", tv::VBool(true));
    c.Set(u"Delimeter", u"Точка"_qs);
    // Sent again after the delimiter has changed, so the value in the store is one that arrived
    // under the point. "a" is not sent again: without Reset the store keeps it from the first
    // report.
    c.SendBits(kValue, 0x40000000, jov::kind::kFloat, u"b"_qs);
    // An existing day.txt would bring up the question whether to replace it, and no dialog handler
    // is waiting here.
    QFile::remove(Path(u"day.txt"_qs));
    c.SendInt(kMake, 1);
    // A stray "&" before a placeholder is text: only the placeholder goes.
    EXPECT_EQ(ReportText(Path(u"day.txt"_qs)), u"A=1 B=2.0 A=1\nTom & Jerry -\nR&D 5\n"_qs);
}

// Nothing is escaped in an HTML report, so markup in a value becomes markup in the page. The value
// of "self" contains "&self/&"; filling that again would never finish, so it is put in once and
// its inner placeholder stays.
TEST_F(ReportTest, HtmlTakesValuesAsTheyAreAndAValueHoldingItsPlaceholderEnds) {
    WriteBytes(Path(u"t.html"_qs), "<p>&v/&</p><p>&self/&</p>");
    rig::Instance& c = AutoNamed(kHtml, Path(u"t.html"_qs));
    Store(c, u"v"_qs, u"<b>5</b>"_qs);
    Store(c, u"self"_qs, u"[&self/&]"_qs);
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"day.html"_qs)), u"<p><b>5</b></p><p>[&self/&]</p>"_qs);
}

// An array sent as "T" is stored as "1_T", "2_T" and so on, with its last element also under plain
// "T". The second array has two elements, so "3_T" of the first must go: "&1_T/& &2_T/& &3_T/&
// &T/&" gives "4,0 5,0 - 5,0". "A_T" has no number in front and survives both arrays.
TEST_F(ReportTest, ArraysReplaceTheirNumberedEntriesAndTextsStayWhole) {
    WriteBytes(Path(u"t.txt"_qs), "&1_T/& &2_T/& &3_T/& &T/& &A_T/& | &1_S/& &S/&");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    c.Set(u"Precision", std::int32_t{1});
    c.Set(u"Replace", tv::VBool(true));
    Store(c, u"A_T"_qs, u"kept"_qs);
    c.SendFloats(kValue, {1, 2, 3}, u"T"_qs);
    c.SendFloats(kValue, {4, 5}, u"T"_qs);
    c.SendTexts(kValue, {u"R&D"_qs}, u"S"_qs);
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"day.txt"_qs)), u"4,0 5,0 - 5,0 kept | R&D R&D"_qs);
}

// The store is emptied in two ways: by a change of the run mode, and, with Reset on, after a
// report. A request refused for its name does not count as a report and leaves the values alone.
TEST_F(ReportTest, RunModeChangesAndResetEmptyTheStore) {
    WriteBytes(Path(u"t.txt"_qs), "[&a/&]");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    c.Set(u"Replace", tv::VBool(true));
    Store(c, u"a"_qs, u"1"_qs);
    rig_.Run(true);
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"day.txt"_qs)), u"[-]"_qs);

    c.Set(u"Reset", tv::VBool(true));
    Store(c, u"a"_qs, u"1"_qs);
    // No name yet, no report: the values stay for the next one.
    c.SendText(kName, u".hidden"_qs);
    c.SendInt(kMake, 1);
    c.SendText(kName, u"second"_qs);
    c.SendInt(kMake, 1);
    // The value outlived the refused request before it. The report written here empties the store,
    // so the third one finds nothing and gets the dash.
    EXPECT_EQ(ReportText(Path(u"second.txt"_qs)), u"[1]"_qs);
    c.SendText(kName, u"third"_qs);
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"third.txt"_qs)), u"[-]"_qs);
    // The requests were day, the refused .hidden, second and third; the refused one pulses like
    // the others.
    EXPECT_EQ(Pulses(c), 4u);
    rig_.Run(false);
}

TEST_F(ReportTest, NamesThatLeaveTheFolderAreRefused) {
    WriteBytes(Path(u"t.txt"_qs), "x");
    QDir(dir_.path()).mkdir(u"inner"_qs);
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    c.Set(u"FileTemplateName", Path(u"t.txt"_qs));
    c.Set(u"FolderName", Path(u"inner"_qs));
    // A name while automatic naming is off is no name.
    c.SendText(kName, u"early"_qs);
    c.Set(u"AutoName", std::int32_t{-1});  // any nonzero value switches it on, an automation TRUE too
    c.SendInt(kMake, 1);
    EXPECT_FALSE(QFile::exists(Path(u"inner/early.txt"_qs)));
    EXPECT_TRUE(answers_.messages.isEmpty());
    // Each refused name is told when a report is asked for under it; one that ends in a separator names a folder and
    // no file. A name let through by mistake finds no one to ask whether to replace its report.
    answers_.boxAnswer = tv::Answer::Cancel;
    for (const QString& name :
         {u"../out"_qs, u"a/../../out"_qs, u"..\\out"_qs, u".x"_qs, u"/tmp/out"_qs, u"sub/"_qs, u"sub\\"_qs}) {
        answers_.messages.clear();
        c.SendText(kName, name);
        c.SendInt(kMake, 1);
        EXPECT_EQ(answers_.messages, QStringList{u"Недопустимое имя отчета: "_qs + name}) << name.toStdString();
    }
    // "../out" from the inner folder would land in the test's own folder, so both folders are
    // looked at: the outer one may hold just the template, the inner one nothing.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{u"t.txt"_qs});
    EXPECT_TRUE(QDir(Path(u"inner"_qs)).isEmpty());
    answers_.boxAnswer.reset();
    // A name may contain ".." as long as the path it resolves to stays inside the folder:
    // "sub/../day" is "day" again.
    c.SendText(kName, u"sub/../day"_qs);
    c.SendInt(kMake, 1);
    EXPECT_TRUE(QFile::exists(Path(u"inner/day.txt"_qs)));
    // A dot in a folder name is no extension.
    c.Set(u"FolderName", Path(u"r.old"_qs));
    c.SendText(kName, u"day"_qs);
    c.SendInt(kMake, 1);
    EXPECT_TRUE(QFile::exists(Path(u"r.old/day.txt"_qs)));
    // One request under the early name, seven refused ones, then day in each of the two folders: 1
    // + 7 + 1 + 1 = 10.
    EXPECT_EQ(Pulses(c), 10u);
}

TEST_F(ReportTest, AnExistingReportIsReplacedKeptOrJoinedByANewOne) {
    WriteBytes(Path(u"t.txt"_qs), "new");
    WriteBytes(Path(u"day.txt"_qs), "old");
    // Takes the first number a new report would get, so the report has to go on to day(3).txt.
    WriteBytes(Path(u"day(2).txt"_qs), "older");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    c.Set(u"Show", tv::VBool(true));

    QString asked;
    // Set before the request, because the dialog runs inside SendInt and needs someone to close
    // it. The third radio button keeps the file and writes a new one; the text is copied out
    // because the dialog is gone afterwards.
    rig::OnNextDialog([&](QDialog& d) {
        asked = d.findChild<QLabel*>()->text();
        d.findChildren<QRadioButton*>()[2]->setChecked(true);
        rig::ButtonText(d, u"OK"_qs)->click();
    });
    c.SendInt(kMake, 1);
    EXPECT_EQ(answers_.boxes, QStringList{u"Создание файла отчета"_qs});
    EXPECT_TRUE(asked.contains(Path(u"day.txt"_qs)));
    EXPECT_EQ(ReportText(Path(u"day(3).txt"_qs)), u"new"_qs);
    EXPECT_EQ(ReadBytes(Path(u"day.txt"_qs)), "old");
    // The file just written is the one shown, now and later.
    c.Call(u"ShowReport");
    // Two entries: Show opened the file when it was written, and ShowReport opened it again. Both
    // must give day(3).txt, not the name that was sent.
    EXPECT_EQ(opened_.paths, (QStringList{Path(u"day(3).txt"_qs), Path(u"day(3).txt"_qs)}));

    // Closing the dialog without OK keeps the file and makes no report.
    rig::OnNextDialog([](QDialog& d) {
        d.findChildren<QRadioButton*>()[0]->setChecked(true);
        d.reject();
    });
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReadBytes(Path(u"day.txt"_qs)), "old");
    EXPECT_FALSE(QFile::exists(Path(u"day(4).txt"_qs)));

    // Unattended, the box goes unseen and its safe answer keeps the file too.
    answers_.boxAnswer = tv::Answer::Cancel;
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReadBytes(Path(u"day.txt"_qs)), "old");
    answers_.boxAnswer.reset();

    // No radio button is touched, so this takes the dialog's first choice, which is to replace the
    // file.
    rig::OnNextDialog([](QDialog& d) { rig::ButtonText(d, u"OK"_qs)->click(); });
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReportText(Path(u"day.txt"_qs)), u"new"_qs);
    // Four requests: a new file, a closed dialog, an unattended box and a replacement. The two
    // that wrote nothing pulse as well.
    EXPECT_EQ(Pulses(c), 4u);
}

// Two failures with different culprits: the first message has to name the template that cannot be
// read, the second the report that cannot be written.
TEST_F(ReportTest, AFailedReadOrWriteLeavesTheOlderReportAndIsTold) {
    WriteBytes(Path(u"day.txt"_qs), "old");
    rig::Instance& c = AutoNamed(kText, Path(u"missing.txt"_qs));
    // The user agrees to replace the older report and the template fails after that, so agreement
    // alone must not remove or empty the file.
    rig::OnNextDialog([](QDialog& d) { rig::ButtonText(d, u"OK"_qs)->click(); });
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReadBytes(Path(u"day.txt"_qs)), "old");
    ASSERT_EQ(answers_.messages.size(), 1);
    EXPECT_TRUE(answers_.messages[0].contains(Path(u"missing.txt"_qs)));

    // A folder that cannot be made: a file stands in its place.
    WriteBytes(Path(u"t.txt"_qs), "x");
    WriteBytes(Path(u"block"_qs), "");
    c.Set(u"FileTemplateName", Path(u"t.txt"_qs));
    c.Set(u"FolderName", Path(u"block/r"_qs));
    c.SendText(kName, u"day"_qs);
    c.SendInt(kMake, 1);
    ASSERT_EQ(answers_.messages.size(), 2);
    EXPECT_TRUE(answers_.messages[1].contains(u"day.txt"_qs));
}

TEST_F(ReportTest, AReportThatOutgrowsTheFillsLimitIsToldAndLeavesTheOlderOne) {
    WriteBytes(Path(u"t.txt"_qs), "&v0/&");
    WriteBytes(Path(u"day.txt"_qs), "old");
    rig::Instance& c = AutoNamed(kText, Path(u"t.txt"_qs));
    // Each value doubles the next placeholder.
    for (int n = 0; n < 40; ++n)
        Store(c, QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1).repeated(2));
    rig::OnNextDialog([](QDialog& d) { rig::ButtonText(d, u"OK"_qs)->click(); });
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReadBytes(Path(u"day.txt"_qs)), "old");
    ASSERT_EQ(answers_.messages.size(), 1);
    EXPECT_TRUE(answers_.messages[0].contains(u"256 МиБ"_qs)) << answers_.messages[0].toStdString();
    EXPECT_TRUE(answers_.messages[0].contains(Path(u"t.txt"_qs)));
    EXPECT_EQ(Pulses(c), 1u);
}

TEST_F(ReportTest, WithoutAutomaticNamesTheUserChoosesTheFile) {
    WriteBytes(Path(u"t.txt"_qs), "&a/&");
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    c.Set(u"FileTemplateName", Path(u"t.txt"_qs));
    c.Set(u"ReportType", QString::fromUtf16(kTypeNames[kResultFile]));
    Store(c, u"a"_qs, u"5"_qs);
    // Has no extension; the component adds the one of its type, so the report is chosen.dtu.
    answers_.savePath = Path(u"chosen"_qs);
    c.SendInt(kMake, 1);
    ASSERT_EQ(answers_.saveQuestions.size(), 1u);
    EXPECT_EQ(answers_.saveQuestions[0].fileName, u"Отчет"_qs);
    EXPECT_TRUE(answers_.saveQuestions[0].filter.contains(u"*.dtu"_qs));
    EXPECT_EQ(ReportText(Path(u"chosen.dtu"_qs)), u"5"_qs);
    // From here on the save dialog is cancelled. The request still pulses, and it also forgets the
    // path of the report written before, which is why ShowReport opens nothing.
    answers_.savePath.reset();
    c.SendInt(kMake, 1);
    EXPECT_EQ(Pulses(c), 2u);
    // A cancelled dialog leaves no report path to show.
    c.Call(u"ShowReport");
    EXPECT_TRUE(opened_.paths.isEmpty());
}

TEST_F(ReportTest, PastesFillTheReportFromTheClipboard) {
    WriteBytes(Path(u"t.txt"_qs), "&c/& &c/&");
    for (const Type type : {kText, kResultFile}) {
        rig::Instance& c = AutoNamed(type, Path(u"t.txt"_qs));
        // Both forms of a name are tried: "p" gets its extension added, and "p.dtu", which has it
        // already, does not become "p.dtu.dtu".
        c.SendText(kName, type == kText ? u"p"_qs : u"p.dtu"_qs);
        // No value "c" was stored and Replace is off, so the report keeps both "&c/&" placeholders
        // for the paste to find.
        c.SendInt(kMake, 1);
        QGuiApplication::clipboard()->setText(u"clip"_qs);
        c.Call(u"PasteFromBuffer", {u"c"_qs});
        const QString file = Path(type == kText ? u"p.txt"_qs : u"p.dtu"_qs);
        // A text report takes the clipboard at both placeholders, a result file at the first one
        // alone.
        EXPECT_EQ(ReportText(file), type == kText ? u"clip clip"_qs : u"clip &c/&"_qs) << type;
        // A report that cannot be read is not written over.
        QFile::remove(file);
        c.Call(u"PasteFromBuffer", {u"c"_qs});
        EXPECT_FALSE(QFile::exists(file));
        rig_.Destroy(&c);
    }
}

TEST_F(ReportTest, PastesIntoOfficeReportsTellWhatTheirScriptCouldNotDo) {
    // No word processor is here, and a report that is no workbook does not open: each script's failure is told in
    // its box, and the report stays as it was.
    WriteBytes(Path(u"t.xls"_qs), "x");
    for (const Type type : {kWord, kXls}) {
        rig::Instance& c = AutoNamed(type, Path(u"t.xls"_qs));
        // No report is made here: the name alone, with automatic naming on, points the paste at
        // the existing file.
        c.SendText(kName, u"old.xls"_qs);
        WriteBytes(Path(u"old.xls"_qs), "kept");
        answers_.messages.clear();
        c.Call(u"PasteFromBuffer", {u"c"_qs});
        ASSERT_EQ(answers_.messages.size(), 1) << type;
        EXPECT_TRUE(answers_.messages[0].startsWith(u"Error ("_qs)) << answers_.messages[0].toStdString();
        EXPECT_EQ(ReadBytes(Path(u"old.xls"_qs)), "kept");
        rig_.Destroy(&c);
    }
}

// The failure is told once with the general text about the format and no file is left behind, yet
// the done pulse still goes out.
TEST_F(ReportTest, WordReportsTellThatWordIsMissing) {
    WriteBytes(Path(u"t.doc"_qs), "x");
    rig::Instance& c = AutoNamed(kWord, Path(u"t.doc"_qs));
    c.SendInt(kMake, 1);
    EXPECT_EQ(answers_.messages, QStringList{u"Невозможно сохранить отчет в выбранном формате!"_qs});
    EXPECT_EQ(Pulses(c), 1u);
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files) == QStringList{u"t.doc"_qs});
}

TEST_F(ReportTest, CurrentValuesShowInAGridUnderAHeading) {
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    // The same instance is asked first with an empty store, then with three values.
    for (const int count : {0, 3}) {
        for (int i = 1; i <= count; ++i)
            c.SendInt(kValue, i * 10, jov::kind::kInteger, QStringLiteral("v%1").arg(i));
        std::vector<QStringList> rows;
        rig::OnNextDialog([&](QDialog& d) {
            const QAbstractItemModel* model = d.findChild<QTableView*>()->model();
            for (int r = 0; r < model->rowCount(); ++r)
                rows.push_back({model->index(r, 0).data().toString(), model->index(r, 1).data().toString()});
            rig::ButtonText(d, u"OK"_qs)->click();
        });
        // Returns after the handler has closed the dialog, so rows is filled by the next line.
        c.SendInt(kShowValues, 1);
        EXPECT_EQ(answers_.boxes.takeLast(), u"Текущие значения"_qs);
        // The heading is row 0 of the model and not a header of the view, so three values make
        // four rows. An empty store has no rows at all, not even the heading.
        ASSERT_EQ(rows.size(), count == 0 ? 0u : 4u);
        if (count == 0) continue;
        EXPECT_EQ(rows[0], (QStringList{u"Переменная"_qs, u"Значение"_qs}));
        EXPECT_EQ(rows[3], (QStringList{u"v3"_qs, u"30"_qs}));
    }
}

// A short store keeps one line an entry, and a long name is shown whole.
TEST_F(ReportTest, CurrentValuesKeepTheirLineHeightAndWholeNames) {
    rig::Instance& c = rig_.Make(u"JOV.Report.1");
    const QString name = u"Горизонтальная прокрутка_1"_qs;
    c.SendInt(kValue, 7, jov::kind::kInteger, name);
    int header = 0, entry = 0, line = 0, nameWidth = 0, needed = 0;
    rig::OnNextDialog([&](QDialog& d) {
        auto* view = d.findChild<QTableView*>();
        header = view->rowHeight(0);
        entry = view->rowHeight(1);
        // The height the view gives a row that nobody resized. Rows stretched to fill the window,
        // or grown for wrapped text, would differ from it.
        line = view->verticalHeader()->defaultSectionSize();
        nameWidth = view->columnWidth(0);
        needed = view->fontMetrics().horizontalAdvance(name);
        rig::ButtonText(d, u"OK"_qs)->click();
    });
    c.SendInt(kShowValues, 1);
    EXPECT_EQ(header, line);
    EXPECT_EQ(entry, line);
    // Strictly wider than the text, since a cell has margins of its own; a column of just the
    // text's width would cut the name short.
    EXPECT_GT(nameWidth, needed);
}

TEST_F(ReportTest, ADocxReportIsReadByAnotherProgram) {
    bool skipped = false;
    Python({u"make-docx"_qs, Path(u"t.docx"_qs), u"Оператор: &Name/&"_qs, u"Дата: &Date/& и &Date/&"_qs,
            u"Отдел &Dept/&"_qs, u"Остаток &none/& и всё"_qs},
           &skipped);
    // The Python reader and writer are optional on a test machine: without the library the test is
    // skipped and does not fail.
    if (skipped) GTEST_SKIP() << "no python-docx";
    rig::Instance& c = AutoNamed(kDocx, Path(u"t.docx"_qs));
    c.Set(u"Replace", tv::VBool(true));
    c.Set(u"FolderName", Path(u"new/folder"_qs));
    c.SendText(kName, u"day"_qs);
    Store(c, u"Name"_qs, u"Иванов"_qs);
    Store(c, u"Date"_qs, u"29.12.2026"_qs);
    // The value needs escaping in the document's XML. Getting "<R&D>" back from an independent
    // reader shows that it was escaped once and not twice.
    c.SendText(kValue, u"<R&D>"_qs, u"Dept"_qs);
    c.SendInt(kMake, 1);
    const QJsonDocument read = Python({u"read-docx"_qs, Path(u"new/folder/day.docx"_qs)});
    ASSERT_TRUE(read.isArray());
    const QJsonArray texts = read.array();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0].toString(), u"Оператор: Иванов"_qs);
    // Only the first occurrence, as Word reports always had it; the second is left over and goes.
    EXPECT_EQ(texts[1].toString(), u"Дата: 29.12.2026 и -"_qs);
    EXPECT_EQ(texts[2].toString(), u"Отдел <R&D>"_qs);
    EXPECT_EQ(texts[3].toString(), u"Остаток - и всё"_qs);
    // Word reports in the .docx form are not remembered for showing, so nothing opens although the
    // file exists.
    c.Call(u"ShowReport");
    EXPECT_TRUE(opened_.paths.isEmpty());
}

TEST_F(ReportTest, XlsxReportsAreWrittenOffTheCallerInTheOrderAskedFor) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs),
            uR"({"Итоги": [["&T/&", "&T/&", "&N/&"], ["&Label/&", "&gone/&"]], "Второй": [["&T/&"]]})"_qs},
           &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    rig::Instance& c = AutoNamed(kXlsx, Path(u"t.xlsx"_qs));
    c.Set(u"Replace", tv::VBool(true));
    c.Set(u"Reset", tv::VBool(true));
    c.Set(u"Delimeter", u"Точка"_qs);
    c.Set(u"Precision", std::int32_t{1});
    c.SendBits(kValue, 0x40200000, jov::kind::kFloat, u"T"_qs);  // 2.5
    c.SendInt(kValue, 7, jov::kind::kInteger, u"N"_qs);
    Store(c, u"Label"_qs, u"R&D"_qs);
    c.SendInt(kMake, 1);
    // The pulse goes out before the workbook is written; a second report, into a folder not made yet, waits for the
    // first, with the values it had: none, since the first emptied them.
    EXPECT_EQ(Pulses(c), 1u);
    c.Set(u"FolderName", Path(u"new/folder"_qs));
    c.SendText(kName, u"next"_qs);
    c.SendInt(kMake, 1);
    EXPECT_EQ(Pulses(c), 2u);
    // Lets the queued workbooks be finished. Before this neither file can be counted on, nor a
    // failure's message.
    rig_.Wait(1);
    EXPECT_TRUE(answers_.messages.isEmpty()) << answers_.messages.join(u'\n').toStdString();
    const QJsonDocument first = Python({u"read-xlsx"_qs, Path(u"day.xlsx"_qs)});
    ASSERT_TRUE(first.isObject());
    const QJsonArray rows = first[u"Итоги"_qs].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray()[0].toDouble(), 2.5);
    EXPECT_EQ(rows[0].toArray()[1].toDouble(), 2.5);
    EXPECT_EQ(rows[0].toArray()[2].toDouble(), 7);
    EXPECT_EQ(rows[1].toArray()[0].toString(), u"R&D"_qs);
    EXPECT_EQ(rows[1].toArray()[1].toString(), u"-"_qs);
    EXPECT_EQ(first[u"Второй"_qs].toArray()[0].toArray()[0].toDouble(), 2.5);
    const QJsonDocument second = Python({u"read-xlsx"_qs, Path(u"new/folder/next.xlsx"_qs)});
    ASSERT_TRUE(second.isObject());
    // Reset emptied the store when the first report was asked for, not when it was written, so the
    // second one has no "T" and gets the dash.
    EXPECT_EQ(second[u"Итоги"_qs].toArray()[0].toArray()[0].toString(), u"-"_qs);
    c.Call(u"ShowReport");
    EXPECT_EQ(opened_.paths, QStringList{Path(u"new/folder/next.xlsx"_qs)});
}

TEST_F(ReportTest, AWorkbookAskedForIsWrittenEvenWhenTheReportCloses) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    rig::Instance& c = AutoNamed(kXlsx, Path(u"t.xlsx"_qs));
    Store(c, u"a"_qs, u"closing"_qs);
    c.SendInt(kMake, 1);
    // There is no Wait here: closing the component must itself see the queued workbook through,
    // since the file is read right after.
    rig_.Destroy(&c);
    const QJsonDocument read = Python({u"read-xlsx"_qs, Path(u"day.xlsx"_qs)});
    ASSERT_TRUE(read.isObject());
    EXPECT_EQ(read[u"S"_qs].toArray()[0].toArray()[0].toString(), u"closing"_qs);
}

TEST_F(ReportTest, AWorkbookThatFailsAsTheReportClosesIsInTheLog) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    // A file stands where the report's folder would be made.
    WriteBytes(Path(u"block"_qs), "");
    rig::Instance& c = AutoNamed(kXlsx, Path(u"t.xlsx"_qs));
    // The log is the default one and may hold records of other runs. A new identifier in the
    // folder's name makes this failure's path unique, so exactly one record can match.
    const QString folder = Path(u"block/"_qs) + QUuid::createUuid().toString(QUuid::Id128);
    c.Set(u"FolderName", folder);
    c.SendText(kName, u"day"_qs);
    c.SendInt(kMake, 1);
    // The failure may come when the component is no longer there to show a box, which leaves the
    // log as the place where it has to be found.
    rig_.Destroy(&c);
    int found = 0;
    for (const tv::LogRecord& r : tv::LogStore(tv::LogStore::DefaultPath()).Records())
        found += r.type == 1 && r.text.contains(folder + u"/day.xlsx"_qs);
    EXPECT_EQ(found, 1);
}

TEST_F(ReportTest, ADamagedWorkbookIsToldAndWritesNothing) {
    // Begins as a package does but holds none, so the writer gets past the first bytes and fails
    // on the contents.
    WriteBytes(Path(u"t.xlsx"_qs), "PK\x03\x04 not a package");
    rig::Instance& c = AutoNamed(kXlsx, Path(u"t.xlsx"_qs));
    c.SendInt(kMake, 1);
    // The writer runs after the request has returned, so its message is there only once this wait
    // is over.
    rig_.Wait(1);
    EXPECT_FALSE(QFile::exists(Path(u"day.xlsx"_qs)));
    ASSERT_EQ(answers_.messages.size(), 1);
    EXPECT_TRUE(answers_.messages[0].contains(Path(u"t.xlsx"_qs)));
}

// Placeholders are filled inside longer texts too: "a &x/& b" gives "a - b", and a cell with two
// of them gets both. "x && y" holds no placeholder, and the number 3.5 stays a number.
TEST_F(ReportTest, AnXlsReportFillsEveryTextCellAndIsReadByAnotherProgram) {
    bool skipped = false;
    Python({u"make-xls"_qs, Path(u"t.xls"_qs),
            uR"({"Итоги": [["&T/&", "a &x/& b", "x && y"], ["Счёт: &N/&", 3.5]], "Второй": [["&T/& и &T/&"]]})"_qs},
           &skipped);
    if (skipped) GTEST_SKIP() << "no xlwt";
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xls"_qs));
    c.Set(u"Replace", tv::VBool(true));
    c.Set(u"Show", tv::VBool(true));
    c.SendText(kValue, u"25,5"_qs, u"T"_qs);
    c.SendInt(kValue, 4, jov::kind::kInteger, u"N"_qs);
    c.SendInt(kMake, 1);
    // Read without waiting: unlike an .xlsx report, this one is written before SendInt returns.
    const QJsonDocument read = Python({u"read-xls"_qs, Path(u"day.xls"_qs)});
    ASSERT_TRUE(read.isObject()) << answers_.messages.join(u'|').toStdString();
    const QJsonArray rows = read[u"Итоги"_qs].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray()[0].toString(), u"25,5"_qs);
    EXPECT_EQ(rows[0].toArray()[1].toString(), u"a - b"_qs);
    EXPECT_EQ(rows[0].toArray()[2].toString(), u"x && y"_qs);
    EXPECT_EQ(rows[1].toArray()[0].toString(), u"Счёт: 4"_qs);
    EXPECT_EQ(rows[1].toArray()[1].toDouble(), 3.5);
    EXPECT_EQ(read[u"Второй"_qs].toArray()[0].toArray()[0].toString(), u"25,5 и 25,5"_qs);
    EXPECT_EQ(opened_.paths, QStringList{Path(u"day.xls"_qs)});
    c.Call(u"ShowReport");
    EXPECT_EQ(opened_.paths.size(), 2);
}

TEST_F(ReportTest, AnXlsReportOfAnUnreadableTemplateIsTold) {
    WriteBytes(Path(u"t.xls"_qs), "no compound file");
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xls"_qs));
    c.SendInt(kMake, 1);
    ASSERT_EQ(answers_.messages.size(), 1);
    EXPECT_TRUE(answers_.messages[0].contains(Path(u"t.xls"_qs)));
    EXPECT_FALSE(QFile::exists(Path(u"day.xls"_qs)));
    EXPECT_EQ(Pulses(c), 1u);
}

// Without the workbook application a BIFF8 template is still filled; only a template that needs the object model
// is refused with the box of a format that cannot be written.
TEST_F(ReportTest, AnXlsReportAsksForTheWorkbookApplicationOnlyWhenItsTemplateNeedsIt) {
    bool skipped = false;
    Python({u"make-xls"_qs, Path(u"t.xls"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no xlwt";
    Python({u"make-xlsx"_qs, Path(u"p.xls"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    // A registry of every class but the workbook application's.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(u"registry"_qs));
    // The folder is listed while the variable still points to the real root; the copy leaves out a
    // single class.
    const QDir registry(tv::classes::RegistryFolder());
    for (const QString& name : registry.entryList({u"*.json"_qs}, QDir::Files))
        if (name != u"ExcelApplication.json") {
            ASSERT_TRUE(QFile::copy(registry.filePath(name), root.filePath(u"registry/"_qs + name)));
        }
    const QByteArray saved = qgetenv("TALVANE_ROOT");
    qputenv("TALVANE_ROOT", root.path().toLocal8Bit());
    // The classes already read would otherwise stay in use, so each change of TALVANE_ROOT is
    // followed by a reload.
    tv::classes::Reload();
    // Kept for the check further down. No ASSERT may stand between the change of TALVANE_ROOT and
    // its restoring: it would return early and leave the tests that follow without the class.
    const bool excel = tv::classes::ClassIdFromProgId(u"Excel.Application").has_value();
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xls"_qs));
    Store(c, u"a"_qs, u"без Excel"_qs);
    c.SendInt(kMake, 1);
    // Copied before the second request, so that messages of the two reports can be told apart. The
    // comparison with a single text below relies on this list being empty.
    const QStringList binary = answers_.messages;
    c.Set(u"FileTemplateName", Path(u"p.xls"_qs));
    c.SendText(kName, u"model"_qs);
    c.SendInt(kMake, 1);
    const QStringList model = answers_.messages;
    rig_.Destroy(&c);
    qputenv("TALVANE_ROOT", saved);
    tv::classes::Reload();
    ASSERT_FALSE(excel);
    EXPECT_TRUE(binary.isEmpty()) << binary.join(u'|').toStdString();
    const QJsonDocument read = Python({u"read-xls"_qs, Path(u"day.xls"_qs)});
    ASSERT_TRUE(read.isObject());
    EXPECT_EQ(read[u"S"_qs].toArray()[0].toArray()[0].toString(), u"без Excel"_qs);
    EXPECT_EQ(model, QStringList{u"Невозможно сохранить отчет в выбранном формате!"_qs});
    EXPECT_FALSE(QFile::exists(Path(u"model.xls"_qs)));
}

TEST_F(ReportTest, AnXlsxTemplateOfAnXlsReportGoesThroughTheWorkbookModel) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs), uR"({"S": [["&T/&", "&gone/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xlsx"_qs));
    c.Set(u"Replace", tv::VBool(true));
    c.SendText(kValue, u"full"_qs, u"T"_qs);
    c.SendInt(kMake, 1);
    // The name ends in ".xlsx" as the template's does, and the workbook is saved in that format.
    const QJsonDocument read = Python({u"read-xlsx"_qs, Path(u"day.xlsx"_qs)});
    ASSERT_TRUE(read.isObject()) << answers_.messages.join(u'|').toStdString();
    EXPECT_EQ(read[u"S"_qs].toArray()[0].toArray()[0].toString(), u"full"_qs);
    EXPECT_EQ(read[u"S"_qs].toArray()[0].toArray()[1].toString(), u"-"_qs);

    // A package named ".xls" goes through the model too, and its report, named ".xls" as well, is a BIFF8 workbook.
    QFile::copy(Path(u"t.xlsx"_qs), Path(u"p.xls"_qs));
    c.Set(u"FileTemplateName", Path(u"p.xls"_qs));
    c.SendText(kName, u"binary"_qs);
    c.SendText(kValue, u"full"_qs, u"T"_qs);
    c.SendInt(kMake, 1);
    ASSERT_TRUE(answers_.messages.isEmpty()) << answers_.messages.join(u'|').toStdString();
    // The compound file's signature: xlrd would read a package too.
    EXPECT_TRUE(ReadBytes(Path(u"binary.xls"_qs)).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    const QJsonDocument binary = Python({u"read-xls"_qs, Path(u"binary.xls"_qs)});
    ASSERT_TRUE(binary.isObject());
    EXPECT_EQ(binary[u"S"_qs].toArray()[0].toArray()[0].toString(), u"full"_qs);
}

// The doubling values of AReportThatOutgrowsTheFillsLimitIsToldAndLeavesTheOlderOne, this time in
// a cell filled through the object model. That path has to stop at the same limit and leave the
// older file whole.
TEST_F(ReportTest, AWorkbookFilledThroughTheModelIsHeldToTheFillsLimit) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs), uR"({"S": [["&v0/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    WriteBytes(Path(u"day.xlsx"_qs), "old");
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xlsx"_qs));
    for (int n = 0; n < 40; ++n)
        Store(c, QStringLiteral("v%1").arg(n), QStringLiteral("&v%1/&").arg(n + 1).repeated(2));
    rig::OnNextDialog([](QDialog& d) { rig::ButtonText(d, u"OK"_qs)->click(); });
    c.SendInt(kMake, 1);
    EXPECT_EQ(ReadBytes(Path(u"day.xlsx"_qs)), "old");
    ASSERT_EQ(answers_.messages.size(), 1);
    EXPECT_TRUE(answers_.messages[0].contains(u"256 МиБ"_qs)) << answers_.messages[0].toStdString();
}

TEST_F(ReportTest, AnXlsReportTakesTheClipboardAtItsPlaceholder) {
    bool skipped = false;
    Python({u"make-xls"_qs, Path(u"t.xls"_qs), uR"({"S": [["head", "keep"], ["x", "&c/&"]], "T": [["&c/&"]]})"_qs},
           &skipped);
    if (skipped) GTEST_SKIP() << "no xlwt";
    rig::Instance& c = AutoNamed(kXls, Path(u"t.xls"_qs));
    c.SendInt(kMake, 1);
    ASSERT_TRUE(QFile::exists(Path(u"day.xls"_qs))) << answers_.messages.join(u'|').toStdString();
    // Tabs part the columns and line ends the rows, from the cell where the placeholder was.
    QGuiApplication::clipboard()->setText(u"clip\t12\r\nnext\n"_qs);
    c.Call(u"PasteFromBuffer", {u"c"_qs});
    EXPECT_TRUE(answers_.messages.isEmpty()) << answers_.messages.join(u'|').toStdString();
    const QJsonDocument read = Python({u"read-xls"_qs, Path(u"day.xls"_qs)});
    ASSERT_TRUE(read.isObject());
    const QJsonArray rows = read[u"S"_qs].toArray();
    ASSERT_EQ(rows.size(), 3);
    const QStringList expected[] = {
        {u"head"_qs, u"keep"_qs, {}}, {u"x"_qs, u"clip"_qs, u"12"_qs}, {{}, u"next"_qs, {}}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(rows[r].toArray()[col].toString(), expected[r][col]) << r << "," << col;
    // Only the active sheet is searched: the second sheet keeps its placeholder.
    EXPECT_EQ(read[u"T"_qs].toArray()[0].toArray()[0].toString(), u"&c/&"_qs);
}

TEST_F(ReportTest, QueuedWorkbooksNeverShareAName) {
    bool skipped = false;
    Python({u"make-xlsx"_qs, Path(u"t.xlsx"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no openpyxl";
    WriteBytes(Path(u"day.xlsx"_qs), "older");
    rig::Instance& c = AutoNamed(kXlsx, Path(u"t.xlsx"_qs));
    // Two reports asked for before either is written, each keeping the file and writing a new one.
    for (const QString& value : {u"first"_qs, u"second"_qs}) {
        Store(c, u"a"_qs, value);
        rig::OnNextDialog([](QDialog& d) {
            d.findChildren<QRadioButton*>()[2]->setChecked(true);
            rig::ButtonText(d, u"OK"_qs)->click();
        });
        c.SendInt(kMake, 1);
    }
    // A name still waiting in the queue is asked about as an existing file would be.
    c.SendText(kName, u"fresh"_qs);
    Store(c, u"a"_qs, u"third"_qs);
    // No file and no queued report has this name yet, so no dialog comes up; the handler for the
    // next request is set after it.
    c.SendInt(kMake, 1);
    rig::OnNextDialog([](QDialog& d) {
        d.findChildren<QRadioButton*>()[2]->setChecked(true);
        rig::ButtonText(d, u"OK"_qs)->click();
    });
    Store(c, u"a"_qs, u"fourth"_qs);
    c.SendInt(kMake, 1);
    // Two questions about day.xlsx and one about the queued fresh.xlsx.
    EXPECT_EQ(answers_.boxes.size(), 3);
    rig_.Wait(1);
    EXPECT_TRUE(answers_.messages.isEmpty()) << answers_.messages.join(u'\n').toStdString();
    EXPECT_EQ(ReadBytes(Path(u"day.xlsx"_qs)), "older");
    const std::pair<const char16_t*, const char16_t*> written[] = {{u"day(2).xlsx", u"first"},
                                                                   {u"day(3).xlsx", u"second"},
                                                                   {u"fresh.xlsx", u"third"},
                                                                   {u"fresh(2).xlsx", u"fourth"}};
    for (const auto& [name, value] : written) {
        const QJsonDocument read = Python({u"read-xlsx"_qs, Path(QString::fromUtf16(name))});
        ASSERT_TRUE(read.isObject()) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(read[u"S"_qs].toArray()[0].toArray()[0].toString(), QString::fromUtf16(value));
    }
}

// A limit on the size of a written file stands in for the full disk. Text, .docx and .xls reports
// each have to keep the older file, tell the failure once, and leave no partly written file in the
// folder.
TEST_F(ReportTest, AFullDiskLeavesTheOlderReportWholeAndIsTold) {
    bool skipped = false;
    WriteBytes(Path(u"t.txt"_qs), "&a/&");
    Python({u"make-docx"_qs, Path(u"t.docx"_qs), u"&a/&"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no python-docx";
    Python({u"make-xls"_qs, Path(u"t.xls"_qs), uR"({"S": [["&a/&"]]})"_qs}, &skipped);
    if (skipped) GTEST_SKIP() << "no xlwt";
    // A value that no compression brings below the limit.
    QString value;
    std::uint32_t seed = 12345;
    // Letters from a generator with a fixed seed, the same on every run; the 32-bit product wraps
    // by design of the type. One of 26 letters carries about 4.7 bits, so 30000 of them need some
    // 17600 bytes even when packed well, more than the 16384 allowed below.
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        value += QChar(u'a' + (seed >> 16) % 26);
    }
    // What ShowReport opens after the failure: a text report the file under its current name, here the older one
    // left whole; a docx report nothing; an xls report the last one written.
    const std::tuple<Type, const char16_t*, const char16_t*> cases[] = {
        {kText, u"txt", u"day.txt"}, {kDocx, u"docx", nullptr}, {kXls, u"xls", u"earlier.xls"}};
    for (const auto& [type, extension, showReport] : cases) {
        const QString ext = QString::fromUtf16(extension);
        const QString report = Path(u"day."_qs + ext);
        WriteBytes(report, "old");
        rig::Instance& c = AutoNamed(type, Path(u"t."_qs + ext));
        c.Set(u"Show", tv::VBool(true));
        Store(c, u"a"_qs, value);
        // A report written first with room to spare, shown as Show asks.
        opened_.paths.clear();
        c.SendText(kName, u"earlier"_qs);
        c.SendInt(kMake, 1);
        // Taken as it is and not assumed, because a .docx report opens nothing even with Show on.
        const QStringList shown = opened_.paths;
        c.SendText(kName, u"day"_qs);
        rig::OnNextDialog([](QDialog& d) { rig::ButtonText(d, u"OK"_qs)->click(); });  // replace the older report
        answers_.messages.clear();
        // Listed with the older report in place; the same list after the failure shows that no
        // temporary file was left.
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        {
            // The block keeps the limit to this one request: it ends before the checks, and the
            // files of the next round are written without it.
            const rig::FileSizeLimit limit(16 * 1024);
            c.SendInt(kMake, 1);
        }
        EXPECT_EQ(ReadBytes(report), "old") << ext.toStdString();
        ASSERT_EQ(answers_.messages.size(), 1) << ext.toStdString();
        // Names the report and not the template, since the reading went well and the writing did
        // not.
        EXPECT_TRUE(answers_.messages[0].contains(report)) << answers_.messages[0].toStdString();
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before) << ext.toStdString();
        // The failed report is neither shown nor remembered.
        EXPECT_EQ(opened_.paths, shown) << ext.toStdString();
        c.Call(u"ShowReport");
        const QStringList reopened = showReport ? QStringList{Path(QString::fromUtf16(showReport))} : QStringList();
        // Looks just at what was opened after the failure. For text the path comes from the
        // current name, so the older day.txt opens; for .xls it is the last report written,
        // earlier.xls.
        EXPECT_EQ(opened_.paths.mid(shown.size()), reopened) << ext.toStdString();
        rig_.Destroy(&c);
    }
}

}  // namespace
}  // namespace report_test
