// Editing on the pages joined to the frame: the views' context menus and their commands, the run view's
// arranging, its deleting and its drop frame, and the ribbon's alignment commands.
#include "host/pages/arranging.h"
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_pane.h"
#include "host/panes/watch_pane.h"
#include "host/project/frame_messages.h"
#include "host/shell/child_frame.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/page_views.h"
#include "host/workbench/scheme_editor.h"
#include "host/workbench/workbench.h"
#include "platform/window/post.h"

#include <QFileInfo>

namespace tv::workbench {

// Turns clicks, drags and menu choices on a page into changes of the model, then refreshes the
// views and panes that show it. A right click goes through ShowMenus, which builds the menu from
// the current selection, to RunMenuCommand, which carries out the chosen number. Deleting on the
// run view ends in DeleteOnRunView, whether it came from a key, the menu or Cut. The methods share
// the selection in model_, and those that change components check that the project is not running.
// Pasting and showing properties are posted to the main window instead of being done inside the
// handler.
void Workbench::BindEditing() {
    // The loop relies on the alignment commands having consecutive numbers: a command placed
    // between the two ends is bound to OnAlign as well. Each handler captures its own copy of id.
    for (int id = shell::kAlignLeft; id <= shell::kSpaceVertically; ++id) {
        frame_.Commands().OnCommand(id, [this, id] { OnAlign(id); });
        // Offered only from two selected components on, and never while the project runs.
        frame_.Commands().OnUpdate(
            id, [this](QAction& a) { a.setEnabled(!model_.running && model_.selectedComponents.size() >= 2); });
    }
    connect(palette_, &PalettePane::componentDragMoved, this, [this](const QPoint& at) { ShowDropFrame(at, true); });
    // A drop passes false for dragging, which erases the frame on every run view.
    connect(palette_, &PalettePane::componentDropped, this, [this](const QPoint& at) { ShowDropFrame(at, false); });
}

// The handlers keep references to page and view. The connections end with the view, which is their
// sender, but the page must live as long as the view can still send signals.
void Workbench::JoinRunView(shell::CChildFrame& page, RunPageView& view) {
    connect(&view, &RunPageView::selectionChanged, this, [this] {
        ShowSelection();
        frame_.Commands().UpdateAll();
    });
    connect(&view, &RunPageView::menuRequested, this, [this, &page, &view](QPoint onScreen, QPoint) {
        // The point arrives in the screen widget's coordinates, while ShowMenus and RunMenuCommand
        // expect those of the view.
        ShowMenus(page, false, view.Host().Screen()->mapTo(&view, onScreen));
    });
    connect(&view, &RunPageView::editRequested, this, [this, &view](int index) {
        const CommandEffects effects = EditComponent(model_, index, false);
        // The index is tested after the edit, so the message is posted only if it still names a
        // component.
        if (model_.IsComponentIndex(index))
            PostMessage(model_.mainFrameWindow, frame::kShowProperties, static_cast<WParam>(index), 0);
        if (effects.repaint) view.Redraw();
        ShowSelection();
    });
    connect(&view, &RunPageView::deleteRequested, this, [this, &view] { DeleteOnRunView(view); });
}

// Selected links alone are enough to go on. The property pane is emptied before the deletion, so
// it does not go on showing a component that is about to disappear; the tree drops its items one
// by one through the callback.
void Workbench::DeleteOnRunView(RunPageView& view) {
    if (model_.running || (model_.selectedComponents.empty() && model_.selectedLinks.empty())) return;
    properties_->ClearProperties();
    DeleteSelection(model_, [this](int index) { tree_->RemoveComponentItem(index); });
    ComponentsChanged();
    view.Redraw();
}

// Visits every page, not just the one under the pointer: when a drag passes from one page to the
// next, the same call erases the frame on the first and draws it on the second.
void Workbench::ShowDropFrame(const QPoint& globalPos, bool dragging) {
    for (shell::CChildFrame* page : frame_.Pages().Pages()) {
        RunPageView* run = RunOf(*page);
        if (run == nullptr) continue;
        QWidget* screen = run->Host().Screen();
        // The hit test uses the viewport, so parts of the screen scrolled out of sight do not
        // count. The frame itself is then drawn in the screen's own coordinates.
        const bool over = dragging && run->isVisible() && model_.drag.entry.inOperate &&
                          run->Host().viewport()->rect().contains(run->Host().viewport()->mapFromGlobal(globalPos));
        if (over) {
            run->DrawDropFrame(screen->mapFromGlobal(globalPos));
        } else {
            run->EraseDropFrame();
        }
    }
}

// A stopped project with a selection gets the component menu. With nothing selected, or while the
// project runs, the view's menu appears.
void Workbench::ShowMenus(shell::CChildFrame& page, bool designView, QPoint local) {
    DesignPageView* design = DesignOf(page);
    RunPageView* run = RunOf(page);
    if (design == nullptr || run == nullptr) return;
    QWidget* widget = designView ? static_cast<QWidget*>(design) : run;
    CBasic& view = designView ? static_cast<CBasic&>(design->View()) : run->View();
    if (designView) view.SetMenuPoint(local.x(), local.y());
    std::vector<MenuItem> items;
    if (!model_.running && !model_.selectedComponents.empty()) {
        // The current component becomes the first of the selection.
        model_.selectedUnderMouse = 0;
        items = ComponentMenu(model_, view);
    } else {
        std::vector<QString> names;
        // The names keep the order of Pages(), because RunMenuCommand uses a link command's
        // distance from the first one as an index into that list.
        for (const PageRecord& record : model_.Pages())
            names.push_back(record.name);
        const QString scada = frame_.Outside().Folders().scada;
        const bool canPaste =
            !scada.isEmpty() && frame_.Pages().PageCount() > 0 && QFileInfo::exists(scada + QStringLiteral("copy.xml"));
        items = ViewMenu(model_, view, names, canPaste);
    }
    const QPoint global = widget->mapToGlobal(local);
    const int chosen = Questions::Current().PopupMenu(frame_.FrameWindow().Handle(), items, global.x(), global.y());
    // Zero means that the menu was closed without a choice.
    if (chosen != 0) RunMenuCommand(page, designView, local, chosen);
}

// Tests the two number ranges first, palette entries and then page links, next the commands
// handled here, and leaves the rest to OnComponentCommand.
void Workbench::RunMenuCommand(shell::CChildFrame& page, bool designView, QPoint local, int command) {
    DesignPageView* design = DesignOf(page);
    RunPageView* run = RunOf(page);
    if (design == nullptr || run == nullptr) return;
    CBasic& view = designView ? static_cast<CBasic&>(design->View()) : run->View();
    const PageViews views{design->View(), run->View()};
    const int paletteSize = static_cast<int>(model_.catalogue.palette.size());
    const int firstLink = FirstPageLinkCommand(model_);

    // A component chosen in a menu lands at the menu point, snapped to ten.
    const auto insertPoint = [&] {
        // The design view snaps before converting the point, the run view after it.
        return designView ? design->ToViewPoint(SnapToGrid(local)) : SnapToGrid(run->ToViewPoint(local));
    };
    // With 40 palette entries, kFirstInsert + 39 is the last one; kFirstInsert + 40 falls through
    // to the page link test.
    if (command >= kFirstInsert && command < kFirstInsert + paletteSize) {
        if (!model_.running) OnInsertComponent(model_, views, designView, command - kFirstInsert, insertPoint());
        ComponentsChanged();
        run->Redraw();
        return;
    }
    // With firstLink at 500 and three pages, command 501 links to Pages()[1], and 503 is no longer
    // a link.
    if (command >= firstLink && command < firstLink + static_cast<int>(model_.Pages().size())) {
        if (!model_.running)
            OnInsertPageLink(model_, views, designView,
                             model_.Pages()[static_cast<std::size_t>(command - firstLink)].name, insertPoint());
        ComponentsChanged();
        return;
    }
    switch (command) {
        case kRunStop:
            frame_.Commands().Execute(shell::kRunProject);
            return;
        case kGroupComment:
            if (designView && !model_.running) {
                OnGroupComment(model_, design->View(), design->ToViewPoint(local));
                ComponentsChanged();
            }
            return;
        case kCopySelection:
            frame_.Commands().Execute(shell::kCopy);
            return;
        case kPasteHere: {
            // The run view pastes at its menu point, the design view at the scene point of its last right click.
            QPoint at = designView ? local : run->ToViewPoint(local);
            if (designView && design->Scheme() != nullptr) {
                const QPointF scene = design->Scheme()->GetCamera().ToScene(design->Scheme()->mapFrom(design, local));
                // The casts cut off the fraction toward zero: a scene point of (12.8, -3.4) is
                // posted as (12, -3).
                at = QPoint(static_cast<int>(scene.x()), static_cast<int>(scene.y()));
            }
            PostMessage(model_.mainFrameWindow, frame::kPasteAt, static_cast<WParam>(at.x()),
                        static_cast<LParam>(at.y()));
            return;
        }
        default:
            break;
    }
    const CommandEffects effects = OnComponentCommand(model_, view, command);
    if (!effects.handled) return;
    if (command == kAddToDebug || command == kRemoveFromDebug) watch_->SyncWithProject();
    // Deletion returns early: the delete methods take care of the display, and the refresh below
    // is for commands that keep the selection.
    if (effects.deleteSelection) {
        if (designView) {
            design->DeleteSelection();
        } else {
            DeleteOnRunView(*run);
        }
        return;
    }
    if (effects.opcTags) frame_.Commands().Execute(shell::kOpcTags);
    if (effects.locateTwin >= 0) Locate(effects.locateTwin, designView);
    // Toggle would hide a pane that is already open, hence the visibility test.
    if (command == kCustomProperties && !frame_.Panes().IsVisible(shell::Pane::Properties))
        frame_.Panes().Toggle(shell::Pane::Properties);
    ShowSelection();
    design->Redraw();
    run->Redraw();
}

// The command is offered from two components on, but this method itself stops only at an empty
// selection.
void Workbench::OnAlign(int command) {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    if (page == nullptr || model_.running || model_.selectedComponents.empty()) return;
    if (page->ViewName() == QLatin1String("operate")) {
        // Operator windows are aligned through their geometry properties, by the property pane.
        properties_->OnPropertyEdited(command);
        if (RunPageView* run = RunOf(*page)) run->Redraw();
        ShowSelection();
        return;
    }
    if (DesignPageView* design = DesignOf(*page)) {
        // With a scheme editor the alignment goes through it; without one the blocks are aligned
        // directly in the model.
        if (design->Editor() != nullptr) {
            design->Editor()->Align(command);
        } else {
            AlignBlocks(model_, command);
        }
        design->Redraw();
    }
}

}  // namespace tv::workbench
