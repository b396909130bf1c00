// Service components in the real main frame. Constants drive a gauge's reading and a slider's place through a
// property manager and a standard property manager while the project runs; the host sets each property on the
// managed instance and its operator twin, and the property grid shows the value set. A list of found files is
// written into a file by one component, read back by another and written again by a third. Values of the scheme go
// into cells of a workbook that is saved and read back by openpyxl; a started program's end arrives on its pin.
#include "base/contract.h"
#include "platform/files/paths.h"
#include "platform/window/clock.h"
#include "tests/host/e2e/program_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>

#include <set>

namespace tv::workbench::e2e {
namespace {

class ManagerProgram : public Program {
protected:
    static void Put(const CCommon& model, int index, QStringView name, Variant value) {
        Control* control = model.GetWindow(index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))));
    }
    // The number of the first pin of the record with that type, or with that short name.
    static int PinOfType(const CCommon& model, int index, jov::PinType type) {
        const std::vector<ContactSlot>& contacts = model.Component(index).Contacts();
        for (std::size_t i = 0; i < contacts.size(); ++i)
            if (contacts[i].present && contacts[i].pinType == static_cast<int>(type)) return static_cast<int>(i) + 1;
        return 0;
    }
    static int PinNamed(const CCommon& model, int index, const QString& name) {
        const std::vector<ContactSlot>& contacts = model.Component(index).Contacts();
        for (std::size_t i = 0; i < contacts.size(); ++i)
            if (contacts[i].present && contacts[i].shortName == name) return static_cast<int>(i) + 1;
        return 0;
    }
    // The text that the property grid shows for a property of the component it shows.
    QString GridText(const QString& name) {
        PropertyGrid& grid = bench_->Properties().Grid();
        const QModelIndexList found = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QStringLiteral("<no row>") : found.first().siblingAtColumn(1).data().toString();
    }
    void ShowInGrid(int index) {
        model_.ClearSelection();
        model_.Component(index).selected = true;
        model_.selectedComponents = {index};
        bench_->Properties().ShowProperties();
    }
    // A pulse input's source: a constant masked by 1, which gives 1 or 0 of integer kind as pulse inputs take it.
    int Pulser(QPoint at, int target, int targetPin) {
        DragFromPalette(QStringLiteral("JOV.Const.1"), design_, at);
        const int constant = LastScheme();
        DragFromPalette(QStringLiteral("JOV.Masking.1"), design_, at + QPoint(120, 0));
        const int mask = LastScheme();
        Put(model_, mask, u"Mask", 1);
        Put(model_, mask, u"FirstReaction", VBool(true));
        Link(constant, 1, mask, 1);
        Link(mask, 3, target, targetPin);
        return constant;
    }
};

// Runs python with the system's interpreter; its output, or the error text when it failed.
QString Python(const QString& program, const QStringList& args) {
    QProcess python;
    python.start(QStringLiteral(TALVANE_SYSTEM_PYTHON), QStringList{QStringLiteral("-c"), program} + args);
    if (!python.waitForFinished(60000)) return QStringLiteral("python did not finish");
    if (python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

TEST_F(ManagerProgram, ManagersDriveAGaugeAndASliderOnBothTheirInstances) {
    DragFromPalette(QStringLiteral("JOV.JovGaugeCtrl.1"), design_, {500, 120});
    const int gauge = LastScheme();
    DragFromPalette(QStringLiteral("JOV.HorSliderCtrl.1"), design_, {500, 420});
    const int slider = LastScheme();
    DragFromPalette(QStringLiteral("JOV.PropertyManager.1"), design_, {250, 60});
    const int manager = LastScheme();
    DragFromPalette(QStringLiteral("JOV.StdPropertyManager.1"), design_, {250, 360});
    const int standard = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {80, 200});
    const int reading = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {80, 420});
    const int place = LastScheme();
    for (int i : {gauge, slider, manager, standard, reading, place})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    const int gaugeTwin = model_.FindTwin(gauge);
    const int sliderTwin = model_.FindTwin(slider);
    ASSERT_GE(gaugeTwin, 0);
    ASSERT_GE(sliderTwin, 0);

    // The managed component's pin lies at its bottom, where links start, and the manager's on its top.
    Link(gauge, PinOfType(model_, gauge, jov::PinType::IN_MANAGE), manager, 1);
    // The manager now offers the gauge's properties as pins.
    const int currentValue = PinNamed(model_, manager, QStringLiteral("CurrentValue"));
    ASSERT_GE(currentValue, 2);
    EXPECT_EQ(model_.Component(manager).Contact(currentValue)->pinType, static_cast<int>(jov::PinType::IN_SIGNAL));
    Link(reading, 1, manager, currentValue);
    Link(slider, PinOfType(model_, slider, jov::PinType::IN_MANAGE), standard, 1);
    Link(place, 1, standard, 2);  // Left
    ASSERT_EQ(model_.LinkCount(), 4);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    Settle();
    ASSERT_TRUE(model_.running);
    ShowInGrid(gauge);
    Put(model_, reading, u"Value", 42.5f);
    Put(model_, place, u"Value", 120.7f);
    Settle();
    for (int i : {gauge, gaugeTwin})
        EXPECT_FLOAT_EQ(*Property(i, u"CurrentValue").ToFloat(), 42.5f) << i;
    for (int i : {slider, sliderTwin})
        EXPECT_EQ(*Property(i, u"Left").ToInt32(), 120) << i;
    EXPECT_EQ(GridText(QStringLiteral("CurrentValue")).toDouble(), 42.5)
        << GridText(QStringLiteral("CurrentValue")).toStdString();

    // A value set while a cell is being edited leaves the editor open, and shows once the edit ends.
    PropertyGrid& grid = bench_->Properties().Grid();
    const QModelIndexList style = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, QStringLiteral("Style"),
                                                     1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_FALSE(style.isEmpty());
    const QModelIndex edited = style.first().siblingAtColumn(1);
    grid.setCurrentIndex(edited);  // the grid opens its editor on the current cell
    if (!grid.IsEditing()) grid.edit(edited);
    ASSERT_TRUE(grid.IsEditing());
    QWidget* editor = grid.indexWidget(edited);
    ASSERT_NE(editor, nullptr);
    Put(model_, reading, u"Value", 7.5f);
    Settle();
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_EQ(GridText(QStringLiteral("CurrentValue")).toDouble(), 42.5);
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(GridText(QStringLiteral("CurrentValue")).toDouble(), 7.5)
        << GridText(QStringLiteral("CurrentValue")).toStdString();

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_FALSE(model_.running);
    // Stopped, the standard manager passes nothing on.
    Put(model_, place, u"Value", 10.0f);
    Settle();
    EXPECT_EQ(*Property(slider, u"Left").ToInt32(), 120);
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

// The eight requests of a manager go through the program's own route, from the manager's event to the named
// instance: each set changes its property, each read gives it back. A read that cannot be served (a property the
// target lacks, a window that is no component's, a component that is gone) leaves the asker's value as it was.
TEST_F(ManagerProgram, EveryRequestOfAManagerIsServedOnTheNamedInstance) {
    DragFromPalette(QStringLiteral("JOV.JovGaugeCtrl.1"), design_, {500, 120});
    const int gauge = LastScheme();
    DragFromPalette(QStringLiteral("JOV.JovGaugeCtrl.1"), design_, {500, 400});
    const int gone = LastScheme();
    DragFromPalette(QStringLiteral("JOV.PropertyManager.1"), design_, {250, 60});
    const int manager = LastScheme();
    for (int i : {gauge, gone, manager})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    Control& asker = *model_.GetWindow(manager);
    Control& target = *model_.GetWindow(gauge);
    const auto window = [&](int index) { return static_cast<std::int32_t>(model_.Component(index).Instance().window); };
    const auto id = [&](QStringView name) { return target.GetIdOfName(name).value_or(-1); };
    const DispId reading = id(u"CurrentValue"), style = id(u"Style"), border = id(u"DrawBorder"),
                 colour = id(u"BorderColor");

    Fire(asker, jov::event::kSetCompPropertyFloat, window(gauge), reading, 42.5f);
    Fire(asker, jov::event::kSetCompPropertyBstr, window(gauge), style, QStringLiteral("Плоский"));
    Fire(asker, jov::event::kSetCompPropertyBool, window(gauge), border, VBool(false));
    Fire(asker, jov::event::kSetCompPropertyLong, window(gauge), colour, std::int32_t{0x123456});
    EXPECT_EQ(Property(gauge, u"CurrentValue").ToFloat(), 42.5f);
    EXPECT_EQ(Property(gauge, u"Style").ToText(), QStringLiteral("Плоский"));
    EXPECT_EQ(Property(gauge, u"DrawBorder").ToBool(), false);
    EXPECT_EQ(Property(gauge, u"BorderColor").ToInt32(), 0x123456);

    float value = -1;
    QString text;
    bool flag = true;
    std::int32_t number = -1;
    Fire(asker, jov::event::kGetCompPropertyFloat, window(gauge), reading, Out(value));
    Fire(asker, jov::event::kGetCompPropertyBstr, window(gauge), style, Out(text));
    Fire(asker, jov::event::kGetCompPropertyBool, window(gauge), border, Out(flag));
    Fire(asker, jov::event::kGetCompPropertyLong, window(gauge), colour, Out(number));
    EXPECT_EQ(value, 42.5f);
    EXPECT_EQ(text, QStringLiteral("Плоский"));
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, 0x123456);

    const std::int32_t goneWindow = window(gone);
    model_.ClearSelection();
    model_.Component(gone).selected = true;
    model_.selectedComponents = {gone};
    design_->DeleteSelection();
    ASSERT_FALSE(model_.HasWindow(gone));
    const struct {
        std::int32_t window;
        DispId id;
    } unserved[] = {{window(gauge), 999},
                    {static_cast<std::int32_t>(model_.mainFrameWindow), reading},
                    {goneWindow, reading},
                    {0, reading}};
    for (const auto& [at, property] : unserved) {
        SCOPED_TRACE(testing::Message() << at << " " << property);
        float kept = 7;
        Fire(asker, jov::event::kGetCompPropertyFloat, at, property, Out(kept));
        EXPECT_EQ(kept, 7.0f);
    }
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

TEST_F(ManagerProgram, AFileWrittenByOneComponentIsReadByAnother) {
    const QTemporaryDir dir;
    for (const char* name : {"b.txt", "a.txt", "c.log"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DragFromPalette(QStringLiteral("JOV.FindDirFilesCtrl.1"), design_, {80, 120});
    const int find = LastScheme();
    DragFromPalette(QStringLiteral("JOV.FileWrite.1"), design_, {320, 120});
    const int write = LastScheme();
    DragFromPalette(QStringLiteral("JOV.JOVFileRead.1"), design_, {80, 360});
    const int read = LastScheme();
    DragFromPalette(QStringLiteral("JOV.FileWrite.1"), design_, {320, 360});
    const int copy = LastScheme();
    for (int i : {find, write, read, copy})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    ASSERT_EQ(std::set<int>({find, write, read, copy}).size(), 4u);
    const QString list = dir.filePath(QStringLiteral("список файлов.lst"));
    const QString copied = dir.filePath(QStringLiteral("копия/список.lst"));  // its folder is made
    Put(model_, find, u"AddFolderName", VBool(false));
    Put(model_, write, u"fileName", list);
    Put(model_, read, u"fileName", list);
    Put(model_, copy, u"fileName", copied);
    Link(find, 3, write, 1);
    Link(write, 3, read, 1);
    Link(read, 2, copy, 1);
    ASSERT_EQ(model_.LinkCount(), 3);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    Settle();
    ASSERT_TRUE(model_.running);
    Put(model_, find, u"DirecrionName", dir.path() + u'/');
    Settle();
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "a.txt;b.txt;";
    for (const QString& path : {list, copied}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), expected) << path.toStdString();
    }
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

TEST_F(ManagerProgram, ValuesOfTheSchemeGoIntoCellsOfASavedWorkbook) {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчёт/книга.xlsx"));  // its folder is made
    DragFromPalette(QStringLiteral("JOV.ExcelDocumentCtrl.1"), design_, {300, 40});
    const int document = LastScheme();
    DragFromPalette(QStringLiteral("JOV.ExcelWorkSheeCtrl.1"), design_, {420, 40});
    const int sheet = LastScheme();
    DragFromPalette(QStringLiteral("JOV.JOVExcelWorkCell.1"), design_, {540, 40});
    const int first = LastScheme();
    DragFromPalette(QStringLiteral("JOV.JOVExcelWorkCell.1"), design_, {540, 240});
    const int second = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {300, 240});
    const int reading = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {300, 400});
    const int level = LastScheme();
    const int connect = Pulser({40, 40}, document, 1);
    const int save = Pulser({40, 240}, document, 4);
    for (int i : {document, sheet, first, second, reading, level, connect, save})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    Put(model_, document, u"ExcelDocName", path);
    Put(model_, sheet, u"SheetNumber", 1);
    Put(model_, first, u"Line", 2);
    Put(model_, first, u"Row", 3);
    Put(model_, second, u"Line", 4);
    Put(model_, second, u"Row", 1);
    Link(document, 5, sheet, 1);
    Link(sheet, 3, first, 1);
    Link(sheet, 3, second, 1);
    Link(reading, 1, first, 2);
    Link(level, 1, second, 2);
    ASSERT_EQ(model_.LinkCount(), 9);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    Settle();
    ASSERT_TRUE(model_.running);
    Put(model_, connect, u"Value", 1.0f);
    Settle();
    Put(model_, reading, u"Value", 42.5f);
    Put(model_, level, u"Value", -3.0f);
    Settle();
    Put(model_, reading, u"Value", 17.25f);  // the later value wins
    Settle();
    EXPECT_FALSE(QFile::exists(path));  // nothing is written before the save
    Put(model_, save, u"Value", 1.0f);
    Settle();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(
        Python(QStringLiteral("import openpyxl, sys\n"
                              "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "print(repr(s.cell(2, 3).value), repr(s.cell(4, 1).value), s.max_row, s.max_column)"),
               {path}),
        QStringLiteral("17.25 -3 4 3"));
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

TEST_F(ManagerProgram, AStartedProgramsEndArrivesOnItsPin) {
    const ManualClock clock;
    // A script that tells its process id through a pipe, so that the test can wait for its end.
    const QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pid"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString script = dir.filePath(QStringLiteral("короткая программа.exe"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho $$ > \"$1\"\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    DragFromPalette(QStringLiteral("JOV.JOVCreateProcessCtrl.1"), design_, {300, 120});
    const int starter = LastScheme();
    DragFromPalette(QStringLiteral("JOV.FileWrite.1"), design_, {420, 120});
    const int writer = LastScheme();
    const int start = Pulser({40, 120}, starter, 1);
    for (int i : {starter, writer, start})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    const QString ended = dir.filePath(QStringLiteral("ended.txt"));
    Put(model_, starter, u"fileName", script);
    Put(model_, starter, u"fileParametr", u'"' + fifo + u'"');
    Put(model_, writer, u"fileName", ended);
    Link(starter, 3, writer, 2);  // the end's pulse asks for a write
    ASSERT_EQ(model_.LinkCount(), 3);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    Settle();
    ASSERT_TRUE(model_.running);
    Put(model_, start, u"Value", 1.0f);
    Settle();
    QFile told(fifo);
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(told.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0)
        ASSERT_EQ(errno, EINTR);
    EXPECT_FALSE(QFile::exists(ended));  // told only at the watch's next look
    Clock::Advance(1000);
    Settle();
    EXPECT_TRUE(QFile::exists(ended));
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

// The project's folder is the current folder of the names its components read: saved as into one folder and opened
// again, the project reads a relative name there, not in the program's working folder.
TEST_F(ManagerProgram, ARelativeNameIsReadInTheFolderOfTheOpenedProject) {
    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("проект где-то"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile data(folder + QStringLiteral("/данные.txt"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("из папки проекта");
    }
    ASSERT_FALSE(QFile::exists(QStringLiteral("данные.txt")));
    DragFromPalette(QStringLiteral("JOV.JOVFileRead.1"), design_, {300, 120});
    const int read = LastScheme();
    DragFromPalette(QStringLiteral("JOV.FileWrite.1"), design_, {420, 120});
    const int write = LastScheme();
    Pulser({40, 120}, read, 1);
    ASSERT_TRUE(model_.HasWindow(read));
    ASSERT_TRUE(model_.HasWindow(write));
    const QString copied = dir.filePath(QStringLiteral("копия.txt"));
    Put(model_, read, u"fileName", QStringLiteral("данные.txt"));
    Put(model_, write, u"fileName", copied);
    Link(read, 2, write, 1);
    ASSERT_EQ(model_.LinkCount(), 3);
    const QString project = folder + QStringLiteral("/чтение.tpx");
    questions_.savePaths = {project};
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSaveAs));
    EXPECT_EQ(CurrentFolder(), folder);

    // Opened afresh, with the program working elsewhere.
    questions_.answers = {Answer::No};
    frame_->OnOpenDocument(project);
    Settle();
    ASSERT_EQ(model_.projectPath, project);
    EXPECT_EQ(CurrentFolder(), folder);
    EXPECT_NE(QDir::currentPath(), folder);
    const int constant = FindRecord(model_, QStringLiteral("JOV.Const.1"), false);
    ASSERT_GE(constant, 0);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    Settle();
    Put(model_, constant, u"Value", 1.0f);
    Settle();
    QFile file(copied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("из папки проекта").toUtf8());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));

    // With no project open, names are read in the working folder again.
    frame_->CloseProject(false);
    EXPECT_EQ(CurrentFolder(), QDir::currentPath());
}

}  // namespace
}  // namespace tv::workbench::e2e
