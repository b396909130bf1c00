// What an engineer meets on a first project in the real main frame: the page properties follow the page in front,
// the running screen scrolls only when the ribbon asks for scroll bars, and a printed view looks as it does on the
// screen.
#include "tests/host/e2e/program_fixture.h"

#include "host/pages/run/run_view_host.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/shell/commands.h"
#include "host/shell/qt_questions.h"
#include "platform/files/settings.h"
#include "suite/clients/windowslog.h"
#include "suite/log/log_store.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

namespace tv::workbench {
namespace {

using namespace e2e;

// Answers colour and file questions as a modal dialog treats the window behind it: the focus leaves for the
// dialog's own window, and whatever closed meanwhile is deleted before the answer comes back.
class FocusTakingQuestions final : public UnattendedQuestions {
public:
    std::optional<std::uint32_t> ChooseColor(WindowHandle, std::uint32_t) override {
        TakeFocus();
        return colour;
    }
    std::optional<QString> OpenFile(WindowHandle, const FileQuestion&) override {
        TakeFocus();
        return file;
    }

    std::uint32_t colour = 0;
    QString file;

private:
    static void TakeFocus() {
        QLineEdit dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.setFocus(Qt::ActiveWindowFocusReason);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

class FirstUse : public Program {
protected:
    void ClickTab(int index) {
        QTabBar* tabs = frame_->Pages().Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(frame_->Pages().Tabs()->currentIndex(), index);
    }
    QString GridText(const QString& name) {
        PropertyGrid& grid = bench_->Properties().Grid();
        const QModelIndexList found = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QString() : found.first().siblingAtColumn(1).data(Qt::DisplayRole).toString();
    }
};

TEST_F(FirstUse, ThePagePropertiesFollowThePageInFrontAndEditOnlyThatPage) {
    shell::CChildFrame* second = frame_->Pages().NewPage();
    ASSERT_NE(second, nullptr);
    ClickTab(0);
    bench_->Properties().ShowPageProperties();  // a click on the empty scheme
    ASSERT_EQ(GridText(QStringLiteral("Name")), model_.Pages()[0].name);

    // The second page's tab: the grid now names that page, and an edit goes to it alone.
    ClickTab(1);
    EXPECT_EQ(GridText(QStringLiteral("Name")), model_.Pages()[1].name);
    const QString firstName = model_.Pages()[0].name;
    TypeIntoGrid(QStringLiteral("Name"), QStringLiteral("Pump"));
    Settle();
    EXPECT_EQ(model_.Pages()[1].name, QStringLiteral("Pump"));
    EXPECT_EQ(model_.Pages()[0].name, firstName);

    // Back on the first page, the grid shows it again, and clicking its empty scheme edits it.
    ClickTab(0);
    EXPECT_EQ(GridText(QStringLiteral("Name")), firstName);
    bench_->Properties().ShowPageProperties();
    TypeIntoGrid(QStringLiteral("Name"), QStringLiteral("Tank"));
    Settle();
    EXPECT_EQ(model_.Pages()[0].name, QStringLiteral("Tank"));
    EXPECT_EQ(model_.Pages()[1].name, QStringLiteral("Pump"));

    // A selected component keeps the grid on itself when the tab changes.
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    ASSERT_FALSE(model_.selectedComponents.empty());
    ClickTab(1);
    EXPECT_TRUE(GridText(QStringLiteral("Name")).isEmpty());
    EXPECT_EQ(model_.Pages()[1].name, QStringLiteral("Pump"));
}

// A run shows every page's operator screen and the scheme again after; the grid stays on the page in front.
TEST_F(FirstUse, AfterARunThePagePropertiesBelongToThePageInFront) {
    ASSERT_NE(frame_->Pages().NewPage(), nullptr);
    ClickTab(0);
    bench_->Properties().ShowPageProperties();
    const QString firstName = model_.Pages()[0].name;
    ASSERT_EQ(GridText(QStringLiteral("Name")), firstName);
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    ASSERT_TRUE(model_.running);
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    ASSERT_FALSE(model_.running);
    DeliverPostedMessages();
    ASSERT_EQ(frame_->Pages().Tabs()->currentIndex(), 0);
    EXPECT_EQ(GridText(QStringLiteral("Name")), firstName);
    TypeIntoGrid(QStringLiteral("Name"), QStringLiteral("Tank"));
    Settle();
    EXPECT_EQ(model_.Pages()[0].name, QStringLiteral("Tank"));
    EXPECT_NE(model_.Pages()[1].name, QStringLiteral("Tank"));
}

// A project file dropped on the window or picked from the recent list while the project runs is not opened, as the
// open command is not offered then: the running project stays whole and stops as usual.
TEST_F(FirstUse, AProjectNamedWhileTheProjectRunsIsNotOpened) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("line.tpx"));
    questions_.savePaths = {saved};
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSaveAs));
    const int components = model_.ComponentCount();
    const int live = FindRecord(model_, QStringLiteral("JOV.Const.1"), false);
    ASSERT_GE(live, 0);

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    ASSERT_TRUE(model_.running);
    frame_->OnOpenDocument(saved);
    DeliverPostedMessages();
    EXPECT_TRUE(model_.running);
    EXPECT_EQ(model_.ComponentCount(), components);
    EXPECT_TRUE(model_.Component(live).HasLiveWindow());
    EXPECT_EQ(frame_->Pages().PageCount(), 1);

    QTest::keyClick(frame_.get(), Qt::Key_F5);
    EXPECT_FALSE(model_.running);
    EXPECT_EQ(model_.projectPath, saved);
}

TEST_F(FirstUse, TheRunningScreenScrollsOnlyWithTheScrollBarSwitchOn) {
    pages::RunViewHost& host = run_->Host();
    const QPoint place(300, 200);
    const auto runOnce = [&](bool expectScrolling) {
        ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
        host.ScrollTo(place);
        ASSERT_EQ(host.ScrollPosition(), place);
        QTest::keyClick(frame_.get(), Qt::Key_F5);
        ASSERT_TRUE(model_.running);
        QApplication::processEvents();
        const Qt::ScrollBarPolicy policy = expectScrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        EXPECT_EQ(host.horizontalScrollBarPolicy(), policy);
        EXPECT_EQ(host.verticalScrollBarPolicy(), policy);
        EXPECT_EQ(host.ScrollPosition(), expectScrolling ? place : QPoint(0, 0));
        if (!expectScrolling) {
            // Neither the wheel nor the keys move a screen that does not scroll.
            QWheelEvent wheel(QPointF(50, 50), host.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(host.viewport(), &wheel);
            QTest::keyClick(&host, Qt::Key_PageDown);
            EXPECT_EQ(host.ScrollPosition(), QPoint(0, 0));
        }
        QTest::keyClick(frame_.get(), Qt::Key_F5);
        ASSERT_FALSE(model_.running);
        // The design state gets its bars and its place back.
        EXPECT_EQ(host.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(host.ScrollPosition(), place);
    };
    ASSERT_FALSE(Settings().Int(QStringLiteral("bScrollLines"), 0));
    runOnce(false);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kScrollBarsWhileRunning));
    runOnce(true);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kScrollBarsWhileRunning));
    EXPECT_FALSE(Settings().Int(QStringLiteral("bScrollLines"), 0));
}

// A switch whose settings cannot be written still switches, and the program's log says the settings were not kept.
TEST_F(FirstUse, ASwitchThatCannotBeStoredIsRecordedInTheProgramsLog) {
    const QString settingsFolder = QFileInfo(Settings().FileName()).dir().path();
    const QString configFolder = QFileInfo(settingsFolder).path();
    QTemporaryDir dir;
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LogStore log(LogStore::DefaultPath());
    LogPosition at = log.End();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());
    const auto restore =
        qScopeGuard([&] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder); });
    const QString expected = SettingsNotWrittenText();
    ASSERT_TRUE(expected.startsWith(QStringLiteral("Файл не записан: ") + blocker.fileName() + u'/'));
    ASSERT_TRUE(frame_->Commands().Execute(shell::kGridLinkage));
    int found = 0;
    for (const LogRecord& r : log.RecordsAfter(at))
        found += r.text.contains(expected) && r.flags == logrecord::kFailureFlags;
    EXPECT_EQ(found, 1);
}

TEST_F(FirstUse, APrintedSchemeHasTheColoursThatTheScreenShows) {
    if (!HasGl()) GTEST_SKIP() << "the scheme draws only with OpenGL";
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    scheme::SchemeWidget* scheme = design_->Scheme();
    scheme->update();
    QApplication::processEvents();
    QImage picture = bench_->PictureOfActiveView().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    picture.setDevicePixelRatio(1);

    // What the screen shows in the scheme's place, read back from the display.
    const QPoint corner = scheme->mapToGlobal(QPoint(0, 0));
    const QImage seen = scheme->screen()
                            ->grabWindow(0, corner.x(), corner.y(), scheme->width(), scheme->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32)
                            .scaled(picture.size());
    ASSERT_EQ(seen.size(), picture.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = seen.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    }
    EXPECT_LT(differing, picture.width() * picture.height() / 200) << "pixels unlike the screen";
}

TEST_F(FirstUse, AColourOrFileChosenInItsDialogReachesTheComponent) {
    FocusTakingQuestions dialogs;
    dialogs.colour = 0x0000FF;  // red, as 0x00BBGGRR
    dialogs.file = QStringLiteral("/data/spectrum.dtu");
    Questions::Install(&dialogs);
    const auto restore = qScopeGuard([this] { Questions::Install(&questions_); });

    // Opens the editor of a property's value cell and presses its button, as the mouse does.
    const auto pressButtonOf = [this](const QString& name) -> bool {
        PropertyGrid& grid = bench_->Properties().Grid();
        const QModelIndexList found = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchRecursive | Qt::MatchExactly);
        if (found.isEmpty()) return false;
        grid.scrollTo(found.first().siblingAtColumn(1));
        grid.setCurrentIndex(found.first().siblingAtColumn(1));
        QToolButton* button = nullptr;
        for (QToolButton* each : grid.viewport()->findChildren<QToolButton*>())
            if (each->isVisible()) button = each;
        if (button == nullptr) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    };

    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {200, 150});
    const int indicator = LastScheme();
    ASSERT_TRUE(pressButtonOf(QStringLiteral("BackColor")));
    EXPECT_EQ(Property(indicator, u"BackColor").ToInt32().value_or(-1), 0x0000FF);

    DragFromPalette(QStringLiteral("JOV.Histograph.1"), design_, {400, 150});
    const int histogram = LastScheme();
    ASSERT_EQ(model_.Component(histogram).progId, QStringLiteral("JOV.Histograph.1"));
    ASSERT_TRUE(pressButtonOf(QStringLiteral("FileName")));
    EXPECT_EQ(Property(histogram, u"FileName").ToText().value_or(QString()), dialogs.file);
}

TEST_F(FirstUse, ARealNumberTakesADecimalCommaForThePoint) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const int constant = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("2,5"));
    Settle();
    EXPECT_EQ(Property(constant, u"Value").ToFloat(), 2.5f);
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 350});
    const int other = LastScheme();
    TypeIntoGrid(QStringLiteral("Value"), QStringLiteral("-1,25e2"));
    Settle();
    EXPECT_EQ(Property(other, u"Value").ToFloat(), -125.0f);
}

// A value that the component does not take leaves the grid showing what the component holds, the project unchanged,
// and a word on the help line; a value taken shows as the component keeps it, in bold.
TEST_F(FirstUse, TheGridShowsWhatTheComponentHoldsAfterAnEditAndARefusalChangesNothing) {
    DragFromPalette(QStringLiteral("JOV.ColbaCtrl.1"), design_, {300, 200});
    const int flask = LastScheme();
    model_.ClearSelection();
    model_.Component(flask).selected = true;
    model_.selectedComponents = {flask};
    bench_->Properties().ShowProperties();
    Settle();
    PropertyGrid& grid = bench_->Properties().Grid();
    const auto cell = [&](const QString& name) {
        const QModelIndexList found = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first().siblingAtColumn(1);
    };
    const auto bold = [&](const QString& name) { return cell(name).data(Qt::FontRole).value<QFont>().bold(); };
    auto* help = bench_->Properties().findChild<QLabel*>(QStringLiteral("HelpLine"));
    ASSERT_NE(help, nullptr);
    const QString accuracy = QStringLiteral("Accuracy");
    ASSERT_EQ(GridText(accuracy), QStringLiteral("0.1"));
    model_.SetModified(false);

    TypeIntoGrid(accuracy, QStringLiteral("0,5"));  // no step of the scale
    Settle();
    EXPECT_EQ(Property(flask, accuracy).ToText(), QStringLiteral("0.1"));
    EXPECT_EQ(GridText(accuracy), QStringLiteral("0.1"));
    EXPECT_FALSE(bold(accuracy));
    EXPECT_FALSE(model_.IsModified());
    EXPECT_TRUE(help->text().contains(QStringLiteral("«0,5» не принято"))) << help->text().toStdString();
    EXPECT_TRUE(help->text().contains(QStringLiteral("«0.1»"))) << help->text().toStdString();
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();

    TypeIntoGrid(accuracy, QStringLiteral("0.01"));
    Settle();
    EXPECT_EQ(Property(flask, accuracy).ToText(), QStringLiteral("0.01"));
    EXPECT_EQ(GridText(accuracy), QStringLiteral("0.01"));
    EXPECT_TRUE(bold(accuracy));
    EXPECT_TRUE(model_.IsModified());
    EXPECT_FALSE(help->text().contains(QStringLiteral("не принято"))) << help->text().toStdString();

    // A number beyond what the property can hold fails its conversion with the usual message, and changes nothing
    // either; a size below the least is taken as the least, which the grid shows and the help line tells.
    const QString size = QStringLiteral("TextSize");
    const QString sizeBefore = GridText(size);
    model_.SetModified(false);
    TypeIntoGrid(size, QStringLiteral("99999"));
    Settle();
    EXPECT_EQ(questions_.messages.size(), 1) << questions_.messages.join(u'|').toStdString();
    EXPECT_EQ(GridText(size), sizeBefore);
    EXPECT_FALSE(model_.IsModified());
    TypeIntoGrid(size, QStringLiteral("2"));
    Settle();
    EXPECT_EQ(Property(flask, size).ToInt32(), 5);
    EXPECT_EQ(GridText(size), QStringLiteral("5"));
    EXPECT_EQ(model_.IsModified(), sizeBefore != QStringLiteral("5"));
    EXPECT_TRUE(help->text().contains(QStringLiteral("«2» принято как «5»"))) << help->text().toStdString();
}

TEST(FileQuestions, AFolderNotMadeYetIsNotOfferedAsAFileName) {
    App();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Made")));
    shell::QtQuestions questions;
    // The name box of each dialog as it opens; the dialog is then cancelled.
    const auto offered = [&](const QString& folder) {
        QString name = QStringLiteral("(no dialog)");
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
                dialog->reject();
            }
        });
        EXPECT_FALSE(questions.OpenFile(0, {.title = QStringLiteral("Открытие файла"), .folder = folder}).has_value());
        return name;
    };
    EXPECT_EQ(offered(dir.filePath(QStringLiteral("Projects"))), QString());
    EXPECT_EQ(offered(dir.filePath(QStringLiteral("Made"))), QString());
}

// The file and folder dialogs open large enough to show a folder's names, sizes and dates uncut.
TEST(FileQuestions, TheDialogsOpenLargeEnoughForTheirColumns) {
    App();
    shell::QtQuestions questions;
    QSize opened;
    const auto measure = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                opened = dialog->size();
                dialog->reject();
            }
        });
    };
    const QSize screen = QApplication::primaryScreen()->availableSize();
    const QSize least = QSize(900, 560).boundedTo(screen);
    measure();
    EXPECT_FALSE(questions.OpenFile(0, {.title = QStringLiteral("Открытие файла")}).has_value());
    EXPECT_GE(opened.width(), least.width());
    EXPECT_GE(opened.height(), least.height());
    opened = {};
    measure();
    EXPECT_FALSE(questions.SaveFile(0, {.title = QStringLiteral("Сохранение файла")}).has_value());
    EXPECT_GE(opened.width(), least.width());
    opened = {};
    measure();
    EXPECT_FALSE(questions.ChooseFolder(0, QStringLiteral("Выбор директории..."), QDir::tempPath()).has_value());
    EXPECT_GE(opened.width(), least.width());
}

TEST_F(FirstUse, TheDialogSizeBoxesTakeSizesAndTheFileNeverNoSize) {
    ASSERT_TRUE(frame_->Commands().Execute(shell::kAsDialog));
    frame_->Commands().UpdateAll();
    QLineEdit* width = frame_->DialogWidthEdit();
    QLineEdit* height = frame_->DialogHeightEdit();
    ASSERT_TRUE(width->isEnabled());
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("-6x40"));
    EXPECT_EQ(width->text(), QStringLiteral("640"));
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("0"));

    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 150});
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dialog.tpx"));
    questions_.savePaths.push_back(path);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kFileSave));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch params =
        QRegularExpression(QStringLiteral("<CompileParams[^>]*CX=\"(-?\\d+)\"[^>]*CY=\"(-?\\d+)\"")).match(text);
    ASSERT_TRUE(params.hasMatch()) << text.toStdString();
    EXPECT_EQ(params.captured(1), QStringLiteral("640"));
    EXPECT_GT(params.captured(2).toInt(), 0) << "a window of no height";
}

TEST_F(FirstUse, ThePanesStayAwayWhileTheProjectRunsAndComeBackAfter) {
    shell::DockingPanes& panes = frame_->Panes();
    ASSERT_TRUE(panes.IsVisible(shell::Pane::Properties));
    ASSERT_TRUE(panes.IsVisible(shell::Pane::Palette));
    // A component selected on each view: the operator screen gives its selection back when it is shown again.
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design_, {200, 150});
    ASSERT_FALSE(model_.selectedComponents.empty());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    Control* op = model_.GetWindow(model_.FindTwin(LastScheme()));
    ASSERT_NE(op, nullptr);
    const Rect r = op->WindowRect();
    QTest::mouseClick(run_->Host().Screen(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_FALSE(model_.selectedComponents.empty());
    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DeliverPostedMessages();
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    ASSERT_TRUE(model_.running);
    DeliverPostedMessages();
    QApplication::processEvents();
    EXPECT_FALSE(panes.IsVisible(shell::Pane::Properties));
    EXPECT_FALSE(panes.IsVisible(shell::Pane::Palette));
    QTest::keyClick(frame_.get(), Qt::Key_F5);
    ASSERT_FALSE(model_.running);
    DeliverPostedMessages();
    QApplication::processEvents();
    EXPECT_TRUE(panes.IsVisible(shell::Pane::Properties));
    EXPECT_TRUE(panes.IsVisible(shell::Pane::Palette));
}

// A component that lives only on the operator screen, dropped on the scheme, makes nothing there and says where it
// goes; dropped on the operator screen it is made.
TEST_F(FirstUse, AnOperatorOnlyComponentDroppedOnTheSchemeSaysWhereItGoes) {
    const PaletteEntry* entry = model_.catalogue.FindByProgId(QStringLiteral("JOV.StdLabelText.1"));
    ASSERT_NE(entry, nullptr);
    ASSERT_FALSE(entry->inDesign);
    DragFromPalette(entry->progId, design_, {200, 150});
    EXPECT_EQ(model_.ComponentCount(), 0);
    EXPECT_EQ(frame_->statusBar()->currentMessage(), OperatorOnlyText(*entry));
    EXPECT_TRUE(frame_->statusBar()->currentMessage().contains(QStringLiteral("«Текст»")));

    ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    DragFromPalette(entry->progId, run_->Host().Screen(), {200, 150});
    ASSERT_EQ(model_.ComponentCount(), 1);
    EXPECT_TRUE(model_.Component(0).isOperatorView);
}

// An indicator linked to a slider: the switch of views puts the slider's value on its operator instance, which sends
// it along its links, so both instances of the indicator change under the grid. The grid never shows the value the
// indicator had before: with nothing selected on the operator screen it shows the page, and the indicator selected
// again on the scheme shows what its window draws.
TEST_F(FirstUse, TheGridKeepsNoValueThatTheSwitchOfViewsChanged) {
    const char* const indicators[] = {"JOV.ColbaCtrl.1", "JOV.TermometrCtrl.1"};
    // The operator screen looked at once before, so that the switches below change only the view.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
    Settle();
    int row = 0;
    for (const char* progId : indicators) {
        SCOPED_TRACE(progId);
        const int y = 100 + 130 * row++;
        DragFromPalette(QStringLiteral("JOV.HorSliderCtrl.1"), design_, {120, y});
        const int slider = LastScheme();
        Control* sliderControl = model_.GetWindow(slider);
        ASSERT_NE(sliderControl, nullptr);
        ASSERT_TRUE(Succeeded(sliderControl->PutProperty(*sliderControl->GetIdOfName(u"CurrentValue"), 7.0f)));
        DragFromPalette(QString::fromLatin1(progId), design_, {420, y});
        const int indicator = LastScheme();
        Link(slider, 1, indicator, 1);
        Settle();
        // The indicator selected alone, as a click on it leaves it.
        for (int index : model_.selectedComponents)
            model_.Component(index).selected = false;
        model_.Component(indicator).selected = true;
        model_.selectedComponents = {indicator};
        bench_->Properties().ShowProperties();
        Settle();
        ASSERT_NE(GridText(QStringLiteral("CurrentValue")), QStringLiteral("7"));

        ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
        Settle();
        const int op = model_.FindTwin(indicator);
        ASSERT_GE(op, 0);
        EXPECT_EQ(Property(op, u"CurrentValue").ToFloat(), std::optional<float>(7.0f));
        EXPECT_EQ(GridText(QStringLiteral("CurrentValue")), QString());
        EXPECT_EQ(GridText(QStringLiteral("Name")), model_.Pages()[0].name);

        ASSERT_TRUE(frame_->Commands().Execute(shell::kOperatorInterface));
        Settle();
        ASSERT_EQ(model_.selectedComponents, std::vector<int>{indicator});
        EXPECT_EQ(GridText(QStringLiteral("CurrentValue")), QStringLiteral("7"));
    }
}

// A block widened to show its pin names comes back wide from the file, whatever its pins.
TEST_F(FirstUse, AWideBlockStaysWideInTheFile) {
    DragFromPalette(QStringLiteral("JOV.PIDregulatorCtrl.1"), design_, {200, 200});
    DragFromPalette(QStringLiteral("JOV.Integrator.1"), design_, {450, 200});
    // Both widened, as a double click on each does.
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        CompRecord& r = model_.Component(i);
        r.wideBlock = true;
        r.blockRect.right = r.blockRect.left + 180;
        r.instanceRect = r.blockRect;
    }
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.tpx"));
    CCommon reopened;
    const auto again = SaveAsAndReopen(path, reopened);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(reopened.ComponentCount(), 2);
    for (int i = 0; i < reopened.ComponentCount(); ++i)
        EXPECT_EQ(reopened.Component(i).blockRect.Width(), 180) << reopened.Component(i).progId.toStdString();
}

}  // namespace
}  // namespace tv::workbench
