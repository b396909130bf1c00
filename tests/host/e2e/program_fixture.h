// The program's main window as a test drives it: the frame with its workbench and one blank page, the questions
// answered from prepared lists, and the mouse steps that drop components from the palette, type into the property
// grid and link pins.
#pragma once

#include "host/pages/scheme/scheme_geometry.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/palette_pane.h"
#include "host/panes/property_pane.h"
#include "host/project/common.h"
#include "host/shell/child_frame.h"
#include "host/shell/main_frame.h"
#include "host/workbench/link_wiring.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <dlfcn.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tv::workbench::e2e {

inline QApplication& App() {
#if defined(__SANITIZE_ADDRESS__)
    // The GL dispatch library unloads the driver's window-system part at exit, before the leak check runs; kept
    // mapped, the driver's own allocations stay attributable to it and are left to the suppressions.
    static void* const driver = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    (void)driver;
#endif
    static int argc = 1;
    static char name[] = "talvane";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the component libraries stay loaded to the end and outlive any application object.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Answers the file dialogs and message boxes from prepared lists, the unattended way once a list runs dry, and
// records the text of every message box.
class RecordingQuestions final : public UnattendedQuestions {
public:
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override {
        messages.append(text);
        if (answers.empty()) return UnattendedQuestions::Message(owner, text, caption, buttons, icon);
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Pop-up menus are answered by the text of an item, looked for in the submenus too.
    int PopupMenu(WindowHandle, const std::vector<MenuItem>& items, int, int) override {
        menus.push_back(items);
        if (menuChoices.empty()) return 0;
        const QString wanted = menuChoices.front();
        menuChoices.pop_front();
        return IdOf(items, wanted);
    }
    std::optional<QString> OpenFile(WindowHandle, const FileQuestion&) override { return Take(openPaths); }
    std::optional<QString> SaveFile(WindowHandle, const FileQuestion&) override { return Take(savePaths); }

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> openPaths, savePaths;
    QStringList messages;
    std::deque<QString> menuChoices;
    std::vector<std::vector<MenuItem>> menus;

    static int IdOf(const std::vector<MenuItem>& items, const QString& text) {
        for (const MenuItem& item : items) {
            if (item.submenu.empty() && item.text == text && item.enabled) return item.id;
            if (const int inner = IdOf(item.submenu, text)) return inner;
        }
        return 0;
    }

private:
    static std::optional<QString> Take(std::deque<std::optional<QString>>& from) {
        std::optional<QString> path;
        if (from.empty()) return path;
        path.swap(from.front());
        from.pop_front();
        return path;
    }
};

// The test clock, stepped by the test, for as long as it lives.
struct ManualClock {
    ManualClock() { Clock::SetManual(true); }
    ~ManualClock() { Clock::SetManual(false); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

// Steps the test clock a tenth of a second at a time, delivering what each step posts and the window system's
// events, as the program's loop does, until `done` holds or `seconds` of its time have passed.
inline bool StepUntil(int seconds, const std::function<bool()>& done) {
    for (int i = 0; i < seconds * 10 && !done(); ++i) {
        Clock::Advance(100);
        DeliverPostedMessages();
        QApplication::processEvents();
    }
    return done();
}

inline const QString kSavePrompt = QStringLiteral("Сохранить изменения в TALVANE программе?");

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        Questions::Install(&questions_);
        MainFrameOptionsNoSplash();
        frame_ = std::make_unique<shell::CMainFrame>(model_, options_);
        bench_ = ShowFrame(*frame_);
        page_ = frame_->Pages().ActivePage();
        ASSERT_NE(page_, nullptr);
        design_ = Workbench::DesignOf(*page_);
        run_ = Workbench::RunOf(*page_);
        ASSERT_NE(design_, nullptr);
        ASSERT_NE(run_, nullptr);
    }
    void TearDown() override {
        frame_.reset();
        DeliverPostedMessages();
        Questions::Install(nullptr);
    }
    void MainFrameOptionsNoSplash() { options_.showSplash = false; }

    // A main window as the program makes it: the frame, the workbench, one blank page, shown and active.
    Workbench* ShowFrame(shell::CMainFrame& frame) {
        EXPECT_TRUE(frame.OnCreate());
        auto* bench = new Workbench(frame);
        frame.Pages().NewPage();
        frame.resize(1400, 900);
        frame.show();
        QApplication::setActiveWindow(&frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        return bench;
    }

    // Saves the project as `path` through the window's command, closes the window, and opens the file through the
    // command of a new window on `reopened`, as a user who comes back to it does. Null when either command failed.
    std::unique_ptr<shell::CMainFrame> SaveAsAndReopen(const QString& path, CCommon& reopened) {
        questions_.savePaths = {path};
        if (!frame_->Commands().Execute(shell::kFileSaveAs)) return nullptr;
        frame_.reset();
        model_.Clear();
        auto again = std::make_unique<shell::CMainFrame>(reopened, options_);
        ShowFrame(*again);
        questions_.openPaths.push_back(path);
        if (!again->Commands().Execute(shell::kFileOpen)) return nullptr;
        return again;
    }

    // The first record of a ProgID on the given view, or -1.
    static int FindRecord(const CCommon& model, const QString& progId, bool operatorView) {
        for (int i = 0; i < model.ComponentCount(); ++i) {
            const CompRecord& r = model.Component(i);
            if (r.HasLiveWindow() && r.progId == progId && r.isOperatorView == operatorView) return i;
        }
        return -1;
    }

    // Drags a palette entry by its ProgID onto a point of a widget, with the mouse.
    void DragFromPalette(const QString& progId, QWidget* target, QPoint at) {
        PalettePane& palette = bench_->Palette();
        const PaletteEntry* entry = model_.catalogue.FindByProgId(progId);
        ASSERT_NE(entry, nullptr) << progId.toStdString();
        QStandardItem* item = palette.ItemOfEntry(entry->index);
        ASSERT_NE(item, nullptr);
        const QModelIndex visible = palette.Visible(item->index());
        palette.View().scrollTo(visible);
        QWidget* viewport = palette.View().viewport();
        const QPoint from = palette.View().visualRect(visible).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(12, 0));
        const QPoint over = viewport->mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseMove(viewport, over);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
    }

    // Lets what the last input started finish: the grid's commit through its editor, the zero-delay reload after it
    // and the messages those post. None of it waits for time, so nothing steps the clock.
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            DeliverPostedMessages();
            QCoreApplication::processEvents();
        }
    }

    // The last record of the model and its twin, after a drop.
    int LastScheme() const { return model_.ComponentCount() - 1; }

    // Types a value into the property grid's row of that property name.
    void TypeIntoGrid(const QString& name, const QString& text) {
        PropertyGrid& grid = bench_->Properties().Grid();
        const QModelIndexList found = grid.Model().match(grid.Model().index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        const QModelIndex value = found.first().siblingAtColumn(1);
        grid.scrollTo(value);
        grid.setCurrentIndex(value);  // the grid opens its editor on the current cell
        const auto shownEditor = [&] {
            QWidget* editor = nullptr;
            for (QWidget* child : grid.viewport()->findChildren<QWidget*>())
                if (child->isVisible() && (qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractSpinBox*>(child)))
                    editor = child;
            return editor;
        };
        // A cell that was current already is opened as a click on it would, for a second edit of the property.
        if (shownEditor() == nullptr) grid.edit(value);
        QWidget* editor = shownEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    Variant Property(int index, QStringView name) const {
        Control* control = model_.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(control->GetIdOfName(name).value_or(-1), value);
        return value;
    }

    // A pin's point in the scheme widget's window.
    QPoint PinPoint(int index, int pin) {
        const CompRecord& r = model_.Component(index);
        const ContactSlot* slot = r.Contact(pin);
        EXPECT_NE(slot, nullptr);
        if (slot == nullptr) return {};
        return design_->Scheme()->GetCamera().ToWindow(scheme::LinkEnd(r, *slot)).toPoint();
    }

    // Links two pins: on the scheme with the mouse where it draws, else through the design view's wiring.
    void Link(int from, int fromPin, int to, int toPin) {
        scheme::SchemeWidget* scheme = design_->Scheme();
        if (scheme == nullptr) {
            LinkWiring wiring(model_);
            ASSERT_TRUE(wiring.BeginAt(from, fromPin));
            ASSERT_EQ(wiring.CompleteAt(to, toPin), LinkWiring::Result::Completed);
            return;
        }
        QTest::mouseClick(scheme, Qt::LeftButton, {}, PinPoint(from, fromPin));
        QTest::mouseMove(scheme, PinPoint(to, toPin));
        QTest::mouseClick(scheme, Qt::LeftButton, {}, PinPoint(to, toPin));
    }

    CCommon model_;
    shell::MainFrameOptions options_;
    RecordingQuestions questions_;
    std::unique_ptr<shell::CMainFrame> frame_;
    Workbench* bench_ = nullptr;
    shell::CChildFrame* page_ = nullptr;
    DesignPageView* design_ = nullptr;
    RunPageView* run_ = nullptr;
};

inline bool HasGl() {
    QString why;
    const bool gl = scheme::SchemeWidget::IsOpenGLAvailable(&why);
    if (!gl)
        std::printf("[ SKIPPED  ] the scheme's mouse steps: %s Links are drawn through the wiring.\n", qPrintable(why));
    return gl;
}

}  // namespace tv::workbench::e2e
