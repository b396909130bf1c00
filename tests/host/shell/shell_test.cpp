// The shell end to end: the real main frame with its ribbon, commands, pages, looks, status line and close prompt,
// and the splash's digest and version line.
#include "host/project/common.h"
#include "host/shell/application.h"
#include "host/shell/commands.h"
#include "host/shell/file_md5.h"
#include "host/shell/looks.h"
#include "host/shell/main_frame.h"
#include "host/shell/ribbon.h"
#include "host/shell/splash_window.h"
#include "host/shell/start_up.h"
#include "platform/window/questions.h"
#include "tests/support/questions.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace tv::shell {
namespace {

// Every test that needs widgets calls this first. The function static builds the application on
// the first call and hands the same one back afterwards, since Qt allows one per process. The
// argument count and array are static too, because QApplication keeps referring to them for as
// long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane_shell_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the input devices that a processed event loop registers outlive any application object.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using Answering = rig::MessageAnswers;

// Gives each test a new model and a visible frame built on it, with the splash off.
// Application-wide state, such as the palette of the chosen look, outlives the frame, so a test
// that changes it has to put it back.
class ShellTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use the frame
    // without checking it for null.
    void SetUp() override {
        App();
        frame = std::make_unique<CMainFrame>(model, MainFrameOptions{.showSplash = false});
        ASSERT_TRUE(frame->OnCreate());
        frame->show();
    }
    void TearDown() override { frame.reset(); }

    // Declared before the frame, so that the frame is destroyed first even without TearDown. Tests
    // also write to it directly, and then need UpdateAll before the actions show the change.
    CCommon model;
    std::unique_ptr<CMainFrame> frame;
};

// The table pins each text with its mnemonic and its shortcuts in order: the first is the one Qt
// shows in menus, so swapping "Ctrl+V" and "Shift+Ins" fails. A command without shortcuts joins to
// an empty text.
TEST_F(ShellTest, EveryCommandHasItsTextShortcutAndOwnIcon) {
    const struct {
        int id;
        const char* text;
        const char* keys;
    } expected[] = {
        {kFileNew, "&Новая страница", "Ctrl+N"},
        {kFileOpen, "&Открыть...", "Ctrl+O"},
        {kFileSave, "&Сохранить", "Ctrl+S"},
        {kFileSaveAs, "Сохранить &Как...", ""},
        {kCloseAllWindows, "Закрыть все окна", ""},
        {kAppExit, "В&ыйти из программы", ""},
        {kPaste, "&Вставить", "Ctrl+V; Shift+Ins"},
        {kCopy, "Копировать", "Ctrl+C; Ctrl+Ins"},
        {kCut, "Вырезать", "Shift+Del; Ctrl+X"},
        {kUndo, "Отменить", "Alt+Backspace; Ctrl+Z"},
        {kRunProject, "Запустить проект", "F5"},
        {kOperatorInterface, "Интерфейс оператора", "F6"},
        {kCompileProgram, "Cкомпилировать в *.EXE", ""},
        {kSaveConfigOnClose, "Автосохранение параметов", ""},
        {kAlignLeft, "По левому краю", "Ctrl+T"},
        {kAlignVerticalCentre, "По центру вертикально", "Ctrl+G"},
        {kAlignRight, "По правому краю", "Ctrl+B"},
        {kAlignTop, "По верхней кромке", "Ctrl+U"},
        {kAlignHorizontalCentre, "По центру горизонтально", "Ctrl+J"},
        {kAlignBottom, "По нижней кромке", "Ctrl+M"},
        {kSameWidth, "По ширине", "Ctrl+I"},
        {kSameHeight, "По высоте", "Ctrl+K"},
        {kGridLinkage, "Включить привязку  к сетке", ""},
        {kPrint, "Печать...", "Ctrl+P"},
        {kNextPane, "Следующая область", "F10"},
        {kPreviousPane, "Предыдущая область", "F9"},
        {kNextPage, "Следующая страница", "Tab"},
        {kHelp, "Справка", "F1"},
        {kLookOfficeSilver, "Office 2007 (&Серебристый цвет)", ""},
    };
    for (const auto& command : expected) {
        SCOPED_TRACE(command.text);
        QAction* action = frame->Commands().Action(command.id);
        // An id without an action ends the test here instead of going on to dereference null.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(command.text));
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys.append(key.toString());
        EXPECT_EQ(keys.join(QStringLiteral("; ")), QString::fromUtf8(command.keys));
    }
    // Two commands with the same glyph on the same tile colour fall together in the set and leave
    // it smaller than the table. The same glyph on tiles of different colours still counts as two
    // icons.
    QSet<QString> icons;
    for (const CommandInfo& info : CommandInfos())
        icons.insert(info.glyph + info.tile.name());
    EXPECT_EQ(icons.size(), static_cast<qsizetype>(CommandInfos().size()));

    QStringList categories;
    for (RibbonCategory* category : frame->GetRibbon()->Categories())
        categories.append(category->Name());
    EXPECT_EQ(categories, (QStringList{"&Главная панель", "Рабочая среда", "Конфигурирование"}));
    EXPECT_EQ(frame->GetRibbon()->ApplicationButton()->text(), QStringLiteral("Файл"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("SCADA-system TALVANE "));
}

// A small ribbon icon, enabled or greyed, shows its glyph: bright ink against the tile it sits on.
TEST_F(ShellTest, SmallIconsShowTheirGlyphAlsoWhenDisabled) {
    for (const int id : {kPaste, kCopy, kSelectAll, kFileNew, kAlignLeft}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            SCOPED_TRACE(testing::Message() << id << (mode == QIcon::Disabled ? " disabled" : " normal"));
            const QImage image = frame->Commands().Action(id)->icon().pixmap(QSize(16, 16), mode).toImage();
            // Both start at the opposite end of the scale, so the first pixel read sets them both.
            int darkest = 255, brightest = 0;
            // Reads the inner 10 by 10 pixels, 3 to 12 each way, so that the rounded or
            // transparent edge of a tile cannot supply the contrast that the glyph should give.
            for (int y = 3; y < 13; ++y)
                for (int x = 3; x < 13; ++x) {
                    const int grey = qGray(image.pixel(x, y));
                    darkest = std::min(darkest, grey), brightest = std::max(brightest, grey);
                }
            // Ink of grey 175 on a tile of grey 100 just passes; a greyed icon whose glyph fades
            // closer to its tile than that fails.
            EXPECT_GE(brightest - darkest, 75);
        }
    }
}

// Makes three pages, tries closes that must be refused, then closes the pages one after another
// until none is left, following the current page and the page index of a component on the way.
TEST_F(ShellTest, PagesAreNamedAskedBeforeClosingAndHandCurrencyOn) {
    PageArea& pages = frame->Pages();
    // The first page comes through the command and the next two straight from the page area; both
    // ways must add to the same model.
    ASSERT_TRUE(frame->Commands().Execute(kFileNew));
    pages.NewPage();
    CChildFrame* third = pages.NewPage();
    ASSERT_EQ(model.Pages().size(), 3u);
    EXPECT_EQ(model.Pages()[2].name, QStringLiteral("Страница  3"));
    EXPECT_EQ(pages.Tabs()->tabText(2), QStringLiteral("Страница  3"));
    EXPECT_EQ(model.Pages()[0].backColor, 0xF0FBFFu);

    {
        // Each answerer lives in its own block, so the texts it holds belong to one attempt to
        // close.
        Answering decline(Answer::Cancel);
        EXPECT_FALSE(pages.ClosePage(third));
        EXPECT_EQ(decline.texts, QStringList{"Вы действительно хотите удалить страницу из проекта ?"});
    }
    model.running = true;
    {
        // The prepared answer would allow the close, so the refusal together with the empty list
        // shows that a running project is turned down before any question is put.
        Answering confirm(Answer::Ok);
        EXPECT_FALSE(pages.ClosePage(third));
        EXPECT_TRUE(confirm.texts.isEmpty());
    }
    model.running = false;

    // A component on the last page moves down with its page when an earlier page goes.
    CompRecord onThird;
    // The page of a component is a zero-based index, so 2 is the page titled with number 3.
    onThird.page = 2;
    const int component = model.AddComponent(onThird);
    {
        // A page that holds components asks as well, and a Cancel keeps it with them.
        Answering decline(Answer::Cancel);
        EXPECT_FALSE(pages.ClosePage(third));
        EXPECT_EQ(decline.texts, QStringList{"Вы действительно хотите удалить страницу из проекта ?"});
        EXPECT_EQ(model.Pages().size(), 3u);
        EXPECT_EQ(model.Component(component).page, 2);
    }
    // Stays to the end of the test, because each of the three closes below may ask.
    Answering confirm(Answer::Ok);
    CChildFrame* first = pages.Pages().first();
    ASSERT_TRUE(pages.ClosePage(first));
    EXPECT_EQ(model.Pages().size(), 2u);
    // Removing page 0 moves the later pages down by one, so the component's index must go from 2
    // to 1 or it would point past the two pages that remain.
    EXPECT_EQ(model.Component(component).page, 1);
    EXPECT_EQ(pages.CurrentPage(), pages.Pages().first());

    // The pointer is still good here: closing the first page changed this page's index, not its
    // window. It must not be used after this close.
    ASSERT_TRUE(pages.ClosePage(third));
    EXPECT_EQ(pages.CurrentPage(), pages.Pages().first());
    ASSERT_TRUE(pages.ClosePage(pages.Pages().first()));
    EXPECT_EQ(pages.CurrentPage(), nullptr);
    EXPECT_TRUE(model.Pages().empty());
    EXPECT_FALSE(frame->Commands().Action(kFileSave)->isEnabled());
}

TEST_F(ShellTest, ViewSwitchAndScreenshot) {
    CChildFrame* page = frame->Pages().NewPage();
    EXPECT_EQ(page->ViewName(), QStringLiteral("design"));
    ASSERT_TRUE(frame->Commands().Execute(kOperatorInterface));
    EXPECT_EQ(page->ViewName(), QStringLiteral("operate"));
    // isVisibleTo asks whether the view would show if its page did, so the answer does not depend
    // on the state of the windows around it.
    EXPECT_TRUE(page->RunView()->Widget()->isVisibleTo(page));
    frame->resize(1400, 860);
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture goes to the current directory for a person to look at, replacing that of an
    // earlier run; the test checks that it could be written, not what it shows.
    EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("shell_main_frame.png"))));
}

TEST_F(ShellTest, RibbonChoicesFollowTheirRules) {
    frame->Pages().NewPage();
    CommandTable& commands = frame->Commands();
    EXPECT_FALSE(frame->DialogWidthEdit()->isEnabled());
    // Full window is chosen first so that the dialog choice has something to clear; the two
    // exclude each other, and the width box is open for the dialog choice.
    commands.Execute(kAsFullWindow);
    commands.Execute(kAsDialog);
    EXPECT_TRUE(frame->AsDialog());
    EXPECT_FALSE(frame->AsFullWindow());
    EXPECT_TRUE(commands.Action(kAsDialog)->isChecked());
    EXPECT_FALSE(commands.Action(kAsFullWindow)->isChecked());
    EXPECT_TRUE(frame->DialogWidthEdit()->isEnabled());

    // The path is set behind the commands' back, so UpdateAll has to carry it to the actions. With
    // a project open, Open is greyed.
    model.projectPath = QStringLiteral("/data/a.tpx");
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(kFileOpen)->isEnabled());

    // The flag belongs to the class and not to this frame, so the second run, besides testing the
    // way back, leaves it off for later tests.
    commands.Execute(kGridLinkage);
    EXPECT_TRUE(CMainFrame::GridLinkage());
    commands.Execute(kGridLinkage);
    EXPECT_FALSE(CMainFrame::GridLinkage());

    model.running = true;
    // The tick is remembered rather than assumed: running must grey the pane's switch without
    // changing whether it is ticked.
    const bool paletteShown = commands.Action(kShowPalette)->isChecked();
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(kShowPalette)->isEnabled());
    EXPECT_EQ(commands.Action(kShowPalette)->isChecked(), paletteShown);
    model.running = false;
}

TEST_F(ShellTest, LooksAreStoredAndUnknownOnesFallBack) {
    ASSERT_TRUE(frame->Commands().Execute(kLookOfficeSilver));
    EXPECT_EQ(StoredLook(), kLookOfficeSilver);
    EXPECT_TRUE(frame->Commands().Action(kLookOfficeSilver)->isChecked());
    EXPECT_FALSE(frame->Commands().Action(kLookWindows7)->isChecked());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              LookFor(kLookOfficeSilver).palette.color(QPalette::Window));
    // An id that no look has yields the Windows 7 look, so a stored number that is no longer known
    // still gives a usable one.
    EXPECT_EQ(LookFor(999).id, kLookWindows7);
    EXPECT_NE(LookFor(kLookOfficeBlack).palette.color(QPalette::Window),
              LookFor(kLookOfficeAqua).palette.color(QPalette::Window));
    // The stored choice and the palette outlast this frame, so the default is put back for the
    // tests that follow.
    frame->Commands().Execute(kLookWindows7);
}

TEST_F(ShellTest, StatusProgressShowsShareBeforeBaseText) {
    StatusProgress& status = frame->Status();
    status.SetText(QStringLiteral("Загрузка"));
    status.SetRange(0, 0);
    status.SetPos(7);  // no range: no share to show
    EXPECT_EQ(status.ShownText(), QStringLiteral("Загрузка"));
    status.SetRange(0, 200);
    // 50 of 200 is a quarter, shown as a percentage with one decimal in front of the base text.
    status.SetPos(50);
    EXPECT_EQ(status.ShownText(), QStringLiteral("25.0 | Загрузка"));
    frame->SetSchemeCounts(3, 2);
    frame->RefreshStatusLine();
    // The line now begins with the counts, so the share of 25.0 shown before must be gone from its
    // front. The rest of the text is left open.
    EXPECT_TRUE(status.ShownText().startsWith(QStringLiteral("Количество компонентов = 3; соединительных линий = 2.")));
}

// Counts the paints of a widget.
struct PaintCounter final : QObject {
    int paints = 0;
    // Adds one for a paint and zero for anything else. Returning false passes the event on, so the
    // label still draws as usual while it is watched.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ShellTest, AnIdleStatusLineIsNotDrawnAgain) {
    frame->SetSchemeCounts(3, 2);
    frame->RefreshStatusLine();
    // The label is found by the text it shows, so the search has to come after the refresh that
    // sets that text.
    QLabel* line = nullptr;
    for (QLabel* label : frame->statusBar()->findChildren<QLabel*>())
        if (label->text() == frame->Status().ShownText()) line = label;
    ASSERT_NE(line, nullptr);
    QCoreApplication::processEvents();  // the first showing of the window
    PaintCounter counter;
    line->installEventFilter(&counter);
    // Events are handled on every round, so a repaint that a refresh merely scheduled would also
    // reach the counter.
    for (int tick = 0; tick < 4; ++tick) {
        frame->RefreshStatusLine();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    // A change is drawn at once.
    frame->SetSchemeCounts(4, 2);
    // No events are handled between this refresh and the check, so the paint has to happen within
    // the call. During a load that holds the GUI thread, a scheduled one would wait.
    frame->RefreshStatusLine();
    EXPECT_GE(counter.paints, 1);
    line->removeEventFilter(&counter);
}

// The label shows the progress and the bar merely shows activity: Qt draws a bar whose minimum and
// maximum are both 0 as busy, and the ranges given to the report must not change that. 1 of 4
// reads 25.0, then 6 of 8 reads 75.0.
TEST_F(ShellTest, ALoadShowsItsStepsWhileTheBarIsBusyAndEndsOnTheStatusText) {
    StatusProgress& status = frame->Status();
    StatusProgressReport report(status);
    report.Begin(QStringLiteral("Загрузка компонентов"));
    EXPECT_EQ(status.ShownText(), QStringLiteral("Загрузка компонентов"));
    EXPECT_EQ(status.Bar()->maximum(), 0);  // busy
    report.SetRange(4);
    report.SetPosition(1);
    EXPECT_EQ(status.ShownText(), QStringLiteral("25.0 | Загрузка компонентов"));
    EXPECT_EQ(status.Bar()->maximum(), 0);
    report.SetRange(8);
    report.SetLabel(QStringLiteral("Загрузка соединений"));
    report.SetPosition(6);
    EXPECT_EQ(status.ShownText(), QStringLiteral("75.0 | Загрузка соединений"));
    report.End(true);
    EXPECT_EQ(status.ShownText(), QStringLiteral("Строка состояния"));
    // A maximum above 0 takes the bar out of its busy state, and the value 0 leaves it empty.
    EXPECT_GT(status.Bar()->maximum(), 0);
    EXPECT_EQ(status.Bar()->value(), 0);
}

TEST_F(ShellTest, TheBusyBarStopsItsAnimationWhenTheLoadEnds) {
    frame->Commands().Execute(kLookXp2);  // a look whose style animates the busy bar
    StatusProgress& status = frame->Status();
    StatusProgressReport report(status);
    // Counts the running animations that the style has hung on the bar as child objects; the bar
    // itself offers no way to ask.
    const auto running = [&] {
        int count = 0;
        for (const QAbstractAnimation* animation : status.Bar()->findChildren<QAbstractAnimation*>())
            count += animation->state() == QAbstractAnimation::Running;
        return count;
    };
    QCoreApplication::processEvents();
    report.Begin(QStringLiteral("Загрузка компонентов"));
    // The style starts its animation while it paints the busy bar, so a paint is forced at once.
    // The check after it matters: without a running animation, the zero expected later would prove
    // nothing.
    status.Bar()->repaint();
    ASSERT_GT(running(), 0) << "the busy bar animates";
    // A window that holds an OpenGL view puts its painting off while the view's picture is being composed, so the
    // end of the load may come with no paint of the bar at all: the next one shows it empty, with no word to the
    // style's animation.
    frame->setUpdatesEnabled(false);
    // With updates off, no paint can tell the style that the bar is no longer busy, so End has to
    // stop the animation itself.
    report.End(true);
    frame->setUpdatesEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(status.Bar()->value(), 0);
    // The next load animates again.
    report.Begin(QStringLiteral("Загрузка компонентов"));
    status.Bar()->repaint();
    EXPECT_GT(running(), 0);
    report.End(true);
    // Checked straight after End with no events handled, so the animation must stop within the
    // call.
    EXPECT_EQ(running(), 0);
    frame->Commands().Execute(kLookWindows7);
}

TEST_F(ShellTest, CloseAsksForUnsavedWorkAndStaysWhenNothingWasSaved) {
    frame->Pages().NewPage();
    model.AddComponent(CompRecord());
    model.AddComponent(CompRecord());
    model.SetModified(true);
    {
        // Yes is not enough to close: no save handler is set yet, so nothing gets saved and the
        // frame stays open with its changes.
        Answering yes(Answer::Yes);
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(yes.texts, QStringList{"Сохранить изменения в TALVANE программе?"});
    }
    {
        Answering cancel(Answer::Cancel);
        EXPECT_FALSE(frame->close());
    }
    bool saved = false;
    // The assignment's value, true, is also the handler's result, which tells the frame that the
    // save succeeded and the close may go on.
    frame->SetSaveHandler([&saved] { return saved = true; });
    Answering yes(Answer::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(saved);
}

TEST_F(ShellTest, PanesDockedTogetherShowTheirWholeTitlesOnTheirTabs) {
    for (Pane pane : {Pane::ProjectTree, Pane::Watch})
        frame->Panes().Show(pane, false);
    frame->resize(1400, 900);
    QApplication::processEvents();
    int tabs = 0;
    // QMainWindow makes the tab bars of docked panes its own direct children, so bars deeper in
    // the window are left out. It also keeps spare bars hidden for reuse, which the visibility
    // check skips.
    for (const QTabBar* bar : frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i, ++tabs) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            // A tab narrower than its text would have to cut the title short.
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
    }
    // Also guards the loop: were no bar found, the width checks would pass without having looked
    // at a tab.
    EXPECT_EQ(tabs, 3);
}

TEST(SplashTest, DigestsTheProgramFileAndShowsTheVersionDate) {
    App();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("talvane"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    // Closing flushes the buffered bytes, so the splash digests all three of them.
    file.close();
    // The version's fields are year, month and day, shown the other way round: 2015, 10, 15
    // becomes 15.10.2015.
    CSplashWnd splash(program, FileVersion{2015, 10, 15, 0});
    EXPECT_EQ(splash.DigestLine(), QStringLiteral("md5 900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(splash.VersionText(), QStringLiteral("Version 15.10.2015"));
    splash.resize(600, 290);
    EXPECT_TRUE(splash.grab().toImage().save(QDir::current().filePath(QStringLiteral("shell_splash.png"))));

    FileMd5 missing;
    // A file that cannot be opened adds no bytes and raises no error, so the digest is the one MD5
    // gives for empty input.
    missing.AddFile(dir.filePath(QStringLiteral("absent")));
    EXPECT_EQ(missing.Digest(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(StartTest, WithoutAScreenTheProgramSaysWhy) {
    // With no platform named, either display is enough. A named one needs its own: "xcb" is not
    // helped by a Wayland display, "wayland" fails without one, and "offscreen" needs neither.
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool canStart;
    } cases[] = {
        {"", "", "", false},         {"", ":0", "", true},
        {"", "", "wayland-0", true}, {"xcb", "", "wayland-0", false},
        {"offscreen", "", "", true}, {"wayland", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(MissingScreenReason(QString::fromLatin1(c.platform), QString::fromLatin1(c.display),
                                      QString::fromLatin1(c.wayland))
                      .isEmpty(),
                  c.canStart);
    }
}

// The words match whole, in any case, after a slash or a dash, and at any position. "/Automationx"
// is therefore a path, as a leading slash may well start one. A relative name is resolved against
// the current directory, and a second project is ignored.
TEST(StartTest, OnlyTheAutomationWordsAreSwitchesAndTheFirstOtherArgumentIsTheProject) {
    App();
    const QString here = QDir::current().absoluteFilePath(QStringLiteral("line.tpx"));
    const struct {
        QStringList arguments;
        bool embedded;
        QString project;
    } cases[] = {
        {{}, false, {}},
        {{QStringLiteral("/Automation")}, true, {}},
        {{QStringLiteral("-embedding")}, true, {}},
        {{QStringLiteral("/EMBEDDING"), QStringLiteral("line.tpx")}, true, here},
        {{QStringLiteral("/srv/line.tpx"), QStringLiteral("/Automation")}, true, QStringLiteral("/srv/line.tpx")},
        {{QStringLiteral("/Automationx")}, false, QStringLiteral("/Automationx")},
        {{QStringLiteral("line.tpx"), QStringLiteral("/srv/other.tpx")}, false, here},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartRequest request = ParseCommandLine(c.arguments);
        EXPECT_EQ(request.embedded, c.embedded);
        EXPECT_EQ(request.project, c.project);
    }
}

// Searches the application's top-level widgets by class, so it finds a splash whoever owns it; one
// that exists but is hidden does not count.
bool SplashShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CSplashWnd*>(widget) != nullptr && widget->isVisible()) return true;
    return false;
}

TEST(StartTest, AStartForAutomationShowsNoSplashMakesNoPageAndCannotRun) {
    App();
    CCommon model;
    const StartRequest request = ParseCommandLine({QStringLiteral("/Automation")});
    CMainFrame frame(model, MainFrameOptions{.embedded = request.embedded});
    ASSERT_TRUE(frame.OnCreate());
    ProcessShellCommand(frame, request);
    ShowMainFrame(frame);
    EXPECT_FALSE(SplashShown());
    EXPECT_EQ(frame.Pages().PageCount(), 0);
    EXPECT_TRUE(model.projectPath.isEmpty());
    // Even with a page the run command stays off: nothing is run for automation.
    frame.Pages().NewPage();
    frame.Commands().UpdateAll();
    EXPECT_FALSE(frame.Commands().Action(kRunProject)->isEnabled());
    EXPECT_TRUE(frame.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.isMaximized());
    // The available area leaves out task bars and the like, and frameGeometry counts the title bar
    // and borders, so a title pushed off the top edge fails.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(frame.frameGeometry())) << "the whole window on the screen";
}

// A load holds the GUI thread; were it to run between the window's showing and its first drawing, the screen would
// keep an empty rectangle where the window stands for as long as the load takes.
TEST(StartTest, AProjectNamedAtStartLoadsOnlyOnceTheShownWindowHasDrawnAndTheSplashStaysUntilThen) {
    App();
    const Answering answers;
    CCommon model;
    CMainFrame frame(model, MainFrameOptions{.programFile = QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(frame.OnCreate());
    int loads = 0;
    // Both flags start at the opposite of what is expected, so a hook that never ran could not
    // pass for a good result.
    bool exposedAtLoad = false;
    bool splashAtLoad = true;
    ProjectHooks hooks;
    // Stands in for the real load and notes how things are at the moment it is called. The window
    // handle is checked first because a widget has none until its native window is made.
    hooks.openProject = [&](const QString&, QString*) {
        ++loads;
        exposedAtLoad = frame.windowHandle() != nullptr && frame.windowHandle()->isExposed();
        splashAtLoad = SplashShown();
        return false;
    };
    // Set before the command line is processed, since that is what asks for the load.
    frame.SetProjectHooks(std::move(hooks));
    const StartRequest request = ParseCommandLine({QStringLiteral("line.tpx")});
    ProcessShellCommand(frame, request);
    EXPECT_TRUE(SplashShown());
    ShowMainFrame(frame);
    // Runs the event loop until the load comes, for at most five seconds; the drawing that the
    // load waits for needs that loop as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 5000));
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(exposedAtLoad);
    EXPECT_FALSE(splashAtLoad) << "the splash goes once the frame has drawn";
}

TEST(StartTest, APlainStartIsMaximisedOnTheScreen) {
    App();
    CCommon model;
    CMainFrame frame(model, MainFrameOptions{.showSplash = false});
    ASSERT_TRUE(frame.OnCreate());
    const StartRequest request = ParseCommandLine({QStringLiteral("line.tpx")});
    ShowMainFrame(frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.isMaximized());
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(frame.frameGeometry())) << frame.frameGeometry().y();
}

TEST(StartTest, ADialogProgramKeepsItsSizeWithItsFrameAtTheScreensCorner) {
    App();
    CCommon model;
    CompiledProgramState compiled;
    compiled.isCompiled = true;
    compiled.asDialog = true;
    compiled.cx = 640;
    compiled.cy = 320;
    CMainFrame frame(model, MainFrameOptions{.showSplash = false, .compiled = compiled});
    ASSERT_TRUE(frame.OnCreate());
    ShowMainFrame(frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The 640 by 320 of the compiled program is the outer size with title bar and borders, so the
    // area inside is smaller wherever the window system adds them.
    EXPECT_EQ(frame.frameGeometry(), QRect(0, 0, 640, 320));
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // What a drag of the border asks.
    frame.resize(900, 700);
    EXPECT_EQ(frame.frameGeometry().size(), QSize(640, 320));
}

TEST(StartTest, TheWindowSystemIsGivenTheCaptionsAsTheyStand) {
    QApplication& application = App();
    // Keeps the default locale as it was, because setting up the application changes it for the
    // whole process and the other tests share that process.
    const QLocale locale;
    SetUpApplication(application);
    // The window system adds a display name to every title once one is set; unset, it follows the name.
    const QString name = QCoreApplication::applicationName();
    // If a display name had been set, it would come back here in place of "probe". The old name is
    // restored afterwards, as the application is shared.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);
    QLocale::setDefault(locale);
}

}  // namespace
}  // namespace tv::shell
