// Service components in the real main frame. Constants drive a gauge's reading and a slider's place through a
// property manager and a standard property manager while the project runs; the host sets each property on the
// managed instance and its operator twin, and the property grid shows the value set. A list of found files is
// written into a file by one component, read back by another and written again by a third.
#include "base/contract.h"
#include "tests/host/e2e/program_fixture.h"

#include <QFile>
#include <QTemporaryDir>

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
        for (const ContactSlot& slot : model.Component(index).Contacts())
            if (slot.present && slot.pinType == static_cast<int>(type)) return slot.number;
        return 0;
    }
    static int PinNamed(const CCommon& model, int index, const QString& name) {
        for (const ContactSlot& slot : model.Component(index).Contacts())
            if (slot.present && slot.shortName == name) return slot.number;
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
    static void Settle() {
        DeliverPostedMessages();
        QCoreApplication::processEvents();
    }
};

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

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_FALSE(model_.running);
    // Stopped, the standard manager passes nothing on.
    Put(model_, place, u"Value", 10.0f);
    Settle();
    EXPECT_EQ(*Property(slider, u"Left").ToInt32(), 120);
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

}  // namespace
}  // namespace tv::workbench::e2e
