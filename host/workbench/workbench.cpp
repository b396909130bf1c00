// Joining the frame, the page views and the panes.
#include "host/workbench/workbench.h"

#include "base/contract.h"
#include "host/file/twin_transfer.h"
#include "host/opc/opc_client.h"
#include "host/opc/opc_dialogs.h"
#include "host/pages/arranging.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/configuration_dialog.h"
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_pane.h"
#include "host/panes/watch_pane.h"
#include "host/shell/child_frame.h"
#include "host/shell/unit_windows.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/editing.h"
#include "host/workbench/link_wiring.h"
#include "host/workbench/page_views.h"
#include "host/workbench/property_choices.h"
#include "platform/automation/registry.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <QStatusBar>

namespace tv::workbench {
namespace {

// A tab's hidden view can still have a rectangle under the pointer, so visibility is tested as
// well as position. Of a page's two views, only the one on screen can match.
bool Under(QWidget* widget, const QPoint& globalPos) {
    return widget != nullptr && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPos));
}

}  // namespace

QString OperatorOnlyText(const PaletteEntry& entry) {
    return QStringLiteral("«%1» есть только на экране оператора: перетащите его на «Интерфейс оператора» (F6)")
        .arg(entry.name);
}

// What the page views hand on to the panes.
class Workbench::Hooks final : public PageHooks {
public:
    explicit Hooks(Workbench& owner) : owner_(owner) {}
    void ClearProperties() override { owner_.properties_->ClearProperties(); }
    // The view that was shown hands its components' state to their twins on the view about to be shown.
    void TransferStatesToTwins(CBasic& from) override {
        // Both steps take the view being left: the states are first gathered from all it holds,
        // then written to the twins. The transfer object lives for this one call, so no state is
        // carried over to a later switch.
        ComponentStateTransfer transfer(owner_.model_);
        transfer.Collect(from);
        transfer.ApplyToTwins(from);
    }
    void OnPageRequest(CBasic& view, Control&, DispId id, std::span<Variant> args) override {
        owner_.OnPageRequest(view, id, args);
    }
    // The index is ignored: every page's scheme is redrawn, not only the one holding the moved
    // block.
    void OnBlockGeometry(int) override { Redraw(); }
    // A pairing that two components ask for, each for its own pin.
    void OnLinkRequest(CBasic&, Control& sender, DispId id, std::span<Variant> args) override {
        // Other events, and requests made during a run, leave a half-finished pairing as it was.
        if (id != jov::event::kConnectorPoint || owner_.model_.running) return;
        // The two halves of a pairing arrive as separate calls, which is why pairing_ is a member
        // and not a local. The panes and schemes are refreshed only when the call reports success.
        if (pairing_.OnEnd(owner_.model_, sender.Handle(), event_args::Int(args, 1), event_args::Int(args, 2))) {
            owner_.ComponentsChanged();
        }
    }
    void CentreOnComponent(CBasic& view, int index) override {
        if (shell::CChildFrame* page = PageOf(view))
            if (DesignPageView* design = DesignOf(*page)) design->CentreOn(index);
    }
    void FillBlink(CBasic& view, int index, bool red) override {
        // PageOf finds a page by either of its views, so the address is compared too: a request
        // from the design view must not start a blink on the run view of the same page.
        if (shell::CChildFrame* page = PageOf(view))
            if (RunPageView* run = RunOf(*page); run != nullptr && &run->View() == &view) run->FillBlink(index, red);
    }
    void EndBlink(CBasic& view, int) override {
        if (shell::CChildFrame* page = PageOf(view))
            if (RunPageView* run = RunOf(*page)) run->EndBlink();
    }
    void OnValueReported(int index) override { owner_.watch_->ScheduleUpdate(index); }
    void OnPropertyManager(CBasic&, Control&, DispId id, std::span<Variant> args) override {
        owner_.OnPropertyManager(id, args);
    }
    void OnUnitService(CBasic&, Control&, DispId id, std::span<Variant> args) override {
        owner_.frame_.OnUnitServiceEvent(id, args);
    }
    void RegisterOpcItem(const Variant& value, std::uint8_t quality, const QString& server, const QString& item,
                         const QString& host) override {
        owner_.opc_->RegisterOpcItem(value, quality, server, item, host);
    }
    void ShowUnitWindows(bool show) override { shell::ShowUnitWindows(owner_.frame_.Outside(), show); }

    void Redraw() {
        for (shell::CChildFrame* page : owner_.frame_.Pages().Pages())
            if (DesignPageView* view = DesignOf(*page)) view->Redraw();
    }

private:
    shell::CChildFrame* PageOf(const CBasic& view) const { return owner_.PageOfView(view); }

    // The constructor makes the hooks in its initialiser list, while the pane pointers are still
    // null. Keeping the workbench and reading its members at each call means the hooks see the
    // panes once they exist; copies taken here would stay null.
    Workbench& owner_;
    PinPairing pairing_;
};

// The order of the body matters. The panes come first, because the connections and the page view
// factories use their pointers; the factories and commands follow. The object is a child of the
// frame, which therefore deletes it.
Workbench::Workbench(shell::CMainFrame& frame)
    : QObject(&frame),
      frame_(frame),
      model_(frame.Model()),
      hooks_(std::make_unique<Hooks>(*this)),
      run_(frame),
      pages_(frame.Pages()),
      progress_(frame.Status()) {
    ReadCatalogueFiles();
    // Where the scheme draws with OpenGL the main window composes through it from its first show: the scheme of a
    // page made later (for a project named at start) would otherwise make the window anew, which loses its place on
    // the screen and its maximised state. The stand-in is never shown, so it makes no context.
    if (scheme::SchemeWidget::IsOpenGLAvailable()) {
        auto* surface = new QOpenGLWidget(&frame);
        surface->setObjectName(QStringLiteral("openGLSurface"));
        surface->hide();
    }

    palette_ = new PalettePane(model_);
    {
        // The frame does not close while the palette fills, and the wait cursor shows meanwhile.
        model_.busy = true;
        // Override cursors stack, so each set needs its own restore. A return added between here
        // and the reset of busy would leave the wait cursor showing and the frame refusing to
        // close.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        palette_->Fill();
        QApplication::restoreOverrideCursor();
        model_.busy = false;
    }
    properties_ = new PropertyPane(model_, frame.FrameWindow().Handle());
    properties_->SetChoices(ProjectChoices(model_, frame.Outside().Server()));
    tree_ = new ProjectTreePane(model_);
    tree_->FillTree();
    frame.Panes().SetPaneWidget(shell::Pane::Palette, palette_);
    frame.Panes().SetPaneWidget(shell::Pane::Properties, properties_);
    frame.Panes().SetPaneWidget(shell::Pane::ProjectTree, tree_);
    watch_ = new CWatchView(model_, frame.FrameWindow().Handle());
    frame.Panes().SetPaneWidget(shell::Pane::Watch, watch_);

    connect(palette_, &PalettePane::componentDropped, this, [this](const QPoint& at) { DropAt(at); });
    connect(tree_, &ProjectTreePane::showPropertiesRequested, this, [this](int) { ShowSelection(); });
    connect(tree_, &ProjectTreePane::locateRequested, this, &Workbench::Locate);
    connect(properties_, &PropertyPane::pageApplied, this, &Workbench::ApplyPageRecord);
    connect(properties_, &PropertyPane::componentApplied, this, [this](int index) {
        // A caption edited in the grid shows on the block and in the tree.
        if (Control* control = model_.GetWindow(index))
            if (auto* view = dynamic_cast<const InstanceHost*>(control->Parent()))
                model_.RefreshComponent(index, view, std::nullopt);
        // These three refreshes run even when the component has no control or its parent is not an
        // InstanceHost; only the refresh of the record above depends on both. It goes first, so
        // that the schemes are redrawn after it.
        hooks_->Redraw();
        tree_->FillTree();
        watch_->UpdateComponent(index);
    });

    // Both lambdas below keep their own copy of this factory, since the local ends with the
    // constructor while the frame goes on making pages later.
    const shell::PageViewFactory views = MakePageViewFactory(model_, [this](const QString& text) {
        frame_.Outside().WriteLog(logrecord::kFailure, logrecord::kFailureFlags, text);
    });
    frame.SetPageViewFactory({[this, views](shell::CChildFrame& page, QWidget* parent) {
                                  shell::PageView* view = views.design(page, parent);
                                  // The cast is unchecked, so it relies on views.design making a
                                  // DesignPageView; the run lambda relies on views.run in the same
                                  // way. JoinDesignView connects to properties_ and tree_, which
                                  // must exist by then.
                                  JoinDesignView(*static_cast<DesignPageView*>(view));
                                  return view;
                              },
                              [this, views](shell::CChildFrame& page, QWidget* parent) {
                                  shell::PageView* view = views.run(page, parent);
                                  // JoinDesignView sets the hooks for a design view; for a run
                                  // view they are set here, before it is joined.
                                  static_cast<RunPageView*>(view)->View().SetHooks(hooks_.get());
                                  JoinRunView(page, *static_cast<RunPageView*>(view));
                                  return view;
                              }});
    connect(&frame.Pages(), &shell::PageArea::pagesChanged, this, [this] {
        // A page that closes moves the records of the later pages down by one; their schemes follow.
        for (shell::CChildFrame* each : frame_.Pages().Pages())
            if (DesignPageView* design = DesignOf(*each); design != nullptr && design->Scheme() != nullptr)
                design->Scheme()->SetPage(each->PageIndex());
        // A page can stay in front and still get a new index: with pages 0, 1 and 2 and the last
        // in front, closing page 0 makes it page 1. The property pane has to be given that new
        // index.
        FollowActivePage();
    });
    connect(&frame.Pages(), &shell::PageArea::activePageChanged, this, &Workbench::FollowActivePage);

    BindOpc();
    run_.SetClearProperties([this] { properties_->ClearProperties(); });
    // A run changes pages through the same SwitchView as the operator interface command, so the
    // hand-over between the views is the same in both cases.
    run_.SetShowPage([this](shell::CChildFrame& page, bool toRun) { SwitchView(page, toRun); });
    frame.Commands().OnCommand(shell::kRunProject, [this] { run_.Toggle(); });
    frame.Commands().OnCommand(shell::kOperatorInterface, [this] {
        if (model_.running) return;
        // Showing "design" gives toRun = true and "operate" gives false, so repeating the command
        // goes back and forth.
        if (shell::CChildFrame* page = frame_.Pages().ActivePage())
            SwitchView(*page, page->ViewName() == QLatin1String("design"));
    });
    BindFiles();
    BindClipboard();
    BindViewCommands();
    BindEditing();
}

// The members, configuration_ among them, are destroyed after this body, and child objects only
// later, in the QObject destructor. Deleting a null pointer does nothing, so a dialog that was
// never made needs no test.
Workbench::~Workbench() {
    // The dialog shows the configuration that this object holds, so it goes first.
    delete configurationDialog_;
}

// Null stands both for a page without a design view and for a view of another type, so callers
// test the result. RunOf follows the same rule.
DesignPageView* Workbench::DesignOf(shell::CChildFrame& page) {
    return dynamic_cast<DesignPageView*>(page.DesignView());
}

RunPageView* Workbench::RunOf(shell::CChildFrame& page) {
    return dynamic_cast<RunPageView*>(page.RunView());
}

void Workbench::JoinDesignView(DesignPageView& view) {
    view.View().SetHooks(hooks_.get());
    connect(&view, &DesignPageView::selectionChanged, this, &Workbench::ShowSelection);
    connect(&view, &DesignPageView::selectionCleared, properties_, &PropertyPane::ClearProperties);
    connect(&view, &DesignPageView::componentRemoved, tree_, &ProjectTreePane::RemoveComponentItem);
    connect(&view, &DesignPageView::componentsChanged, this, &Workbench::ComponentsChanged);
    // The lambda may hold the view by reference because the view is also the sender: the
    // connection ends when the view is destroyed.
    connect(&view, &DesignPageView::menuRequested, this,
            [this, &view](QPoint local) { ShowMenus(view.Frame(), true, local); });
}

void Workbench::FollowActivePage() {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    // An index of -1 tells the pane that no page is in front.
    properties_->SetActivePage(page != nullptr ? page->PageIndex() : -1,
                               page != nullptr && page->ViewName() == QLatin1String("operate"));
}

// The pane is given no index and the model's selection decides, so selectedComponents must be up
// to date before this is called.
void Workbench::ShowSelection() {
    if (model_.selectedComponents.empty()) {
        properties_->ClearProperties();
        return;
    }
    properties_->ShowProperties();
}

// Call this after the model has changed, since the panes are refilled from it. It leaves the
// property pane alone; DropAt therefore calls ShowSelection as well.
void Workbench::ComponentsChanged() {
    tree_->FillTree();
    watch_->SyncWithProject();
    hooks_->Redraw();
    frame_.RefreshStatusLine();
}

bool Workbench::DropAt(const QPoint& globalPos) {
    // A refused drop still ends the drag, so that no active drag is left in the model.
    if (model_.running || model_.drag.kind != QLatin1String(PaletteDrag::kComponentKind)) {
        model_.drag.active = false;
        return false;
    }
    // The first visible view under the point decides the outcome, and later pages are not tried.
    // Pages lacking either of the workbench's views are passed over, because DropComponent is
    // given both.
    for (shell::CChildFrame* page : frame_.Pages().Pages()) {
        DesignPageView* design = DesignOf(*page);
        RunPageView* run = RunOf(*page);
        if (design == nullptr || run == nullptr) continue;
        const PageViews views{design->View(), run->View()};
        if (Under(design, globalPos)) {
            const QPoint at = design->ToViewPoint(design->mapFromGlobal(globalPos));
            // Copied before the drop, so the message below can name the entry whatever happens to
            // model_.drag meanwhile.
            const PaletteEntry entry = model_.drag.entry;
            if (!DropComponent(model_, views, true, at)) {
                // A component without a block has no place on the scheme: the user hears where it goes instead.
                if (entry.inOperate && !entry.inDesign) frame_.statusBar()->showMessage(OperatorOnlyText(entry), 10000);
                return false;
            }
            // The new block is selected and shows its properties.
            model_.ClearSelection();
            // The new component is taken to be the last record: with five components after the
            // drop, its index is 4. DropComponent must therefore append.
            const int last = model_.ComponentCount() - 1;
            if (model_.HasWindow(last)) {
                // The selection is kept twice, as a list of indices and as a flag in each record,
                // and the two must agree. Without a window nothing is selected, and ShowSelection
                // then clears the grid.
                model_.selectedComponents.push_back(last);
                model_.Component(last).selected = true;
            }
            ComponentsChanged();
            ShowSelection();
            return true;
        }
        if (Under(run, globalPos)) {
            const QPoint client = run->ToViewPoint(run->mapFromGlobal(globalPos));
            // On the run view the point is snapped to the grid first, and the new component is not
            // selected. The refresh follows whether or not one was made.
            const bool made = DropComponent(model_, views, false, SnapToGrid(client));
            ComponentsChanged();
            return made;
        }
    }
    model_.drag.active = false;
    return false;
}

void Workbench::SwitchView(shell::CChildFrame& page, bool toRun) {
    DesignPageView* design = DesignOf(page);
    RunPageView* run = RunOf(page);
    const bool showsRun = page.ViewName() == QLatin1String("operate");
    // When the wanted view is already shown there is nothing to hand over, and a view must not
    // hand over to itself. ShowView and the property pane update below still run.
    if (design != nullptr && run != nullptr && showsRun != toRun) {
        // The cast gives both branches of the conditional the common base type CBasic.
        CBasic& from = showsRun ? static_cast<CBasic&>(run->View()) : design->View();
        CBasic& to = toRun ? static_cast<CBasic&>(run->View()) : design->View();
        // The hand-over comes before ShowView, while the old view is still the one on screen.
        from.HandOverTo(to, model_.running);
        run->Arranging().ReleaseModifiers();
        to.SetOperatorLayout(toRun);
    }
    page.ShowView(toRun ? QStringLiteral("operate") : QStringLiteral("design"));
    // A run switches every page; the grid follows only the page in front.
    if (&page == frame_.Pages().ActivePage()) properties_->SetActivePage(page.PageIndex(), toRun);
    if (!toRun && design != nullptr) design->Redraw();
}

void Workbench::Locate(int index, bool operatorView) {
    if (!model_.IsComponentIndex(index)) return;
    const int pageIndex = model_.Component(index).page;
    for (shell::CChildFrame* page : frame_.Pages().Pages()) {
        if (page->PageIndex() != pageIndex) continue;
        frame_.Pages().ActivatePage(page);
        // During a run the page keeps the view it shows. Otherwise the switch comes before
        // LocateComponent, so the view is already shown when it is asked to find the component.
        if (!model_.running) SwitchView(*page, operatorView);
        CBasic* view = operatorView ? static_cast<CBasic*>(RunOf(*page) ? &RunOf(*page)->View() : nullptr)
                                    : static_cast<CBasic*>(DesignOf(*page) ? &DesignOf(*page)->View() : nullptr);
        if (view != nullptr) view->LocateComponent(index);
        return;
    }
}

}  // namespace tv::workbench
