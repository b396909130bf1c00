// The page's design view over the link scheme and its run view over the operator screen.
#include "host/workbench/page_views.h"

#include "host/pages/arranging.h"
#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/component_icons.h"
#include "host/shell/child_frame.h"
#include "host/shell/main_frame.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/editing.h"
#include "host/workbench/scheme_editor.h"
#include "platform/surface/control_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tv::workbench {
namespace {

// Control ids of the two view windows in their page frame.
constexpr int kDesignViewId = 0xE900;
constexpr int kRunViewId = 0xE901;
// The size the model views start with; the widgets give them their real one.
constexpr int kInitialWidth = 1600, kInitialHeight = 1200;

Window* FrameWindowOf(shell::CChildFrame& frame) {
    return Window::FromHandle(frame.FrameWindow());
}

// The lowest byte is red and the third is blue, the reverse of Qt's packed order: 0x00FF8000
// becomes red 0, green 128, blue 255.
QColor ToQColor(ColorRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A key released on a view's widget, after the widget's own handling, goes to the view; a held key's repeats are
// not releases.
void PassKeyRelease(QEvent* event, CBasic& view) {
    if (event->type() != QEvent::KeyRelease) return;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return;
    // The keypad flag goes along because Qt gives a digit the same key code on the keypad as on
    // the main row.
    view.OnKeyUp(VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier));
}

// QColor's own constructor from a QRgb ignores the alpha byte; fromRgba keeps it, which the
// half-transparent selection frames depend on.
QColor Argb(QRgb argb) {
    return QColor::fromRgba(argb);
}

// The operator layout's grid step and the drop frame's side, in pixels.
constexpr int kGridStep = 10;
constexpr int kDropFrameSide = 30;

// Every cursor has its own case and there is no default, so a compiler can warn when a new one is
// added. The plain arrow, and a value outside the list, end at the return below.
Qt::CursorShape ShapeOf(ArrangeCursor cursor) {
    switch (cursor) {
        case ArrangeCursor::SizeAll:
            return Qt::SizeAllCursor;
        case ArrangeCursor::SizeWestEast:
            return Qt::SizeHorCursor;
        case ArrangeCursor::SizeNorthSouth:
            return Qt::SizeVerCursor;
        case ArrangeCursor::SizeNorthWestSouthEast:
            return Qt::SizeFDiagCursor;
        case ArrangeCursor::SizeNorthEastSouthWest:
            return Qt::SizeBDiagCursor;
        case ArrangeCursor::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

// A closed path of four lines and four quarter arcs of radius 3.
void DrawRoundedFrame(QPainter& painter, const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, 3, 3);
    painter.drawPath(path);
}

// A frame drawn as the platform's focus rectangle would be: a dotted line that shows on any background.
void DrawFocusFrame(QPainter& painter, const Rect& r) {
    // The half pixel puts the one-pixel pen on pixel centres, and the size is one less so that the
    // line stays inside: a rectangle from 10 to 40 is drawn from 10.5 to 39.5. An empty rectangle
    // is held at size 0 instead of going negative.
    const QRectF rect(r.left + 0.5, r.top + 0.5, std::max(r.Width() - 1, 0), std::max(r.Height() - 1, 0));
    painter.setBrush(Qt::NoBrush);
    // The pale solid line goes first and the dark dots over it; in the other order the pale line
    // would cover most of the dots' contrast.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    painter.drawRect(rect);
    painter.setPen(QPen(QColor(20, 20, 20), 1, Qt::DotLine));
    painter.drawRect(rect);
}

}  // namespace

// The model view comes first, then the scheme widget and the editor on top of it. Without a scheme
// widget the constructor stops early and both scheme_ and editor_ stay null, so their users must
// test for that.
DesignPageView::DesignPageView(CCommon& model, shell::CChildFrame& frame, QWidget* parent)
    : QWidget(parent), model_(model), frame_(frame) {
    setObjectName(QStringLiteral("designView"));
    const int page = frame.PageIndex();
    view_ = std::make_unique<CTalvane2View>(model, page);
    view_->CreateWindowAs(FrameWindowOf(frame), kDesignViewId, Rect::FromSize(0, 0, kInitialWidth, kInitialHeight),
                          true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* scheme = scheme::CreateSchemeView(model, page, this);
    layout->addWidget(scheme);
    // The cast gives null when the created widget is some other kind; that widget stays in the
    // layout as the page's content.
    scheme_ = qobject_cast<scheme::SchemeWidget*>(scheme);
    if (scheme_ == nullptr) return;
    // The blocks show the palette's tile of their component.
    scheme_->SetIconProvider([&model](const QString& progId) {
        const PaletteEntry* entry = model.catalogue.FindByProgId(progId);
        // An unknown program id yields an empty image, since there is no palette entry to take a
        // glyph from.
        if (entry == nullptr) return QImage();
        return ComponentTileImage(entry->glyph, GroupTileColor(entry->groupName, entry->group), 64);
    });
    editor_ = new SchemeEditor(model, *scheme_);
    connect(editor_, &SchemeEditor::selectionChanged, this, &DesignPageView::selectionChanged);
    connect(editor_, &SchemeEditor::selectionCleared, this, &DesignPageView::selectionCleared);
    connect(editor_, &SchemeEditor::deleteRequested, this, &DesignPageView::DeleteSelection);
    // The point arrives in the scheme widget's coordinates and is passed on in this widget's.
    connect(editor_, &SchemeEditor::menuRequested, this,
            [this](QPoint window) { emit menuRequested(scheme_->mapTo(this, window)); });
    scheme_->installEventFilter(this);
}

bool DesignPageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scheme_) PassKeyRelease(event, *view_);
    // The base class returns false, so the filter only listens and the scheme widget still
    // receives its keys.
    return QWidget::eventFilter(watched, event);
}

DesignPageView::~DesignPageView() {
    // The instances go before the widget that draws their records.
    view_.reset();
}

// Does nothing during a run or with nothing selected. Listeners hear that the selection is cleared
// before the records go, so they can let go of indexes that are about to change; they hear of each
// lost instance during the deletion and of the changed list after it.
void DesignPageView::DeleteSelection() {
    if (model_.running || (model_.selectedComponents.empty() && model_.selectedLinks.empty())) return;
    emit selectionCleared();
    // The namespace must be spelled out: the bare name would find this method instead of the free
    // function.
    workbench::DeleteSelection(model_, [this](int index) { emit componentRemoved(index); });
    emit componentsChanged();
    Redraw();
}

QPoint DesignPageView::ToViewPoint(QPoint local) {
    scheme::Camera* camera = &fallback_;
    if (scheme_ != nullptr) {
        camera = &scheme_->GetCamera();
    } else {
        // The fallback camera has no widget that keeps its size current, so it takes this widget's
        // size before each conversion.
        fallback_.Resize(width(), height());
    }
    const QPointF scene = camera->ToScene(local);
    // The model takes design points with y downwards and turns them into scene units itself.
    return {static_cast<int>(std::lround(scene.x())), static_cast<int>(std::lround(-scene.y()))};
}

void DesignPageView::CentreOn(int index) {
    if (model_.IsComponentIndex(index) && model_.Component(index).isOperatorView) index = model_.FindTwin(index);
    // Checked again because the index may have been replaced by that of a twin, and a component
    // without a twin must leave the camera where it is.
    if (!model_.IsComponentIndex(index)) return;
    const Rect& block = model_.Component(index).blockRect;
    (scheme_ != nullptr ? scheme_->GetCamera() : fallback_).CentreOn(QPointF(block.left, block.top));
    Redraw();
}

void DesignPageView::Redraw() {
    if (scheme_ != nullptr) scheme_->update();
}

// The arranger and the host both work on the model view, so it is made first. Two filters are
// installed: the one on the screen handles mouse, keys and focus, the one on the host only passes
// on key releases.
RunPageView::RunPageView(CCommon& model, shell::CChildFrame& frame, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("runView"));
    view_ = std::make_unique<CTalvane2ViewOperate>(model, frame.PageIndex());
    view_->CreateWindowAs(FrameWindowOf(frame), kRunViewId, Rect::FromSize(0, 0, kInitialWidth, kInitialHeight), true);
    arranger_ = std::make_unique<Arranger>(*view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new pages::RunViewHost(*view_, this);
    host_->SetBackground(ToQColor(view_->BackgroundColor()));
    // Both painters capture this object and use the view and the arranger, so the host must not
    // paint after those are gone; the destructor deletes it first for that reason.
    host_->SetBackgroundPainter([this](QPainter& p, const QRect& clip) { PaintBackground(p, clip); });
    host_->SetOverlayPainter([this](QPainter& p, const QRect& clip) { PaintOverlay(p, clip); });
    host_->Screen()->installEventFilter(this);
    layout->addWidget(host_);
    host_->installEventFilter(this);
}

RunPageView::~RunPageView() {
    // The screen lets go of the operator windows before they close.
    host_->Screen()->removeEventFilter(this);
    // Left to QWidget's destructor, the host would go only after the members, while it still
    // refers to the view. Deleting it here also takes it off the parent's list of children, so it
    // is not deleted twice.
    delete host_;
    host_ = nullptr;
    // The arranger refers to the view and therefore goes before it.
    arranger_.reset();
    view_.reset();
}

void RunPageView::Redraw() {
    host_->UpdateOverlay();
}

// A component without a window, or one that sits on another view, ends the current blink instead
// of starting one. The rectangle is taken at the time of the call, so a window that moves later
// does not carry the colour with it until the next call.
void RunPageView::FillBlink(int index, bool red) {
    const Control* control = model_.GetWindow(index);
    if (control == nullptr || control->Parent() != view_.get()) return EndBlink();
    blink_.emplace(control->WindowRect(), red ? QColor(255, 0, 0) : QColor(0, 255, 0));
    host_->UpdateOverlay();
}

void RunPageView::EndBlink() {
    if (!blink_) return;
    blink_.reset();
    host_->UpdateOverlay();
}

// While the frame is set, FollowCursor leaves the cursor alone, so the hand stays until
// EraseDropFrame.
void RunPageView::DrawDropFrame(QPoint onScreen) {
    const QPoint at = SnapToGrid(onScreen);
    dropFrame_ = QRect(at.x(), at.y(), kDropFrameSide, kDropFrameSide);
    host_->Screen()->setCursor(Qt::PointingHandCursor);
    host_->UpdateOverlay();
}

void RunPageView::EraseDropFrame() {
    // Without a frame there is nothing to undo, and unsetting the cursor would wipe the shape that
    // FollowCursor chose.
    if (!dropFrame_) return;
    dropFrame_.reset();
    host_->Screen()->unsetCursor();
    host_->UpdateOverlay();
}

void RunPageView::FollowCursor() {
    if (dropFrame_) return;
    host_->Screen()->setCursor(model_.running ? Qt::ArrowCursor : ShapeOf(arranger_->Cursor()));
}

// Returning true keeps an event from the screen, false lets it through. Events of the host are
// only listened to; the rest of the method deals with the screen.
bool RunPageView::eventFilter(QObject* watched, QEvent* event) {
    // Keys that the screen leaves reach the host, and from there the view's service codes.
    if (watched == host_) {
        PassKeyRelease(event, *view_);
        return false;
    }
    if (watched != host_->Screen()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // The position is recorded before the buttons are told apart, so the view knows it for
            // a middle click as well.
            view_->SetMousePoint(at.x(), at.y());
            if (mouse->button() == Qt::RightButton) {
                // A right press while the left button is held is swallowed, so no menu opens in
                // the middle of a drag.
                if (mouse->buttons() & Qt::LeftButton) return true;
                view_->SetMenuPoint(at.x(), at.y());
                emit menuRequested(at, mouse->globalPosition().toPoint());
                return true;
            }
            if (mouse->button() != Qt::LeftButton) return false;
            host_->Screen()->setFocus(Qt::MouseFocusReason);
            // The arranger must know Ctrl and Shift before it gets the press, since it is given
            // only the coordinates there.
            arranger_->SetModifiers(mouse->modifiers() & Qt::ControlModifier, mouse->modifiers() & Qt::ShiftModifier);
            if (event->type() == QEvent::MouseButtonDblClick) {
                // Qt delivers the first click as an ordinary press and release, so the arranger
                // has already dealt with it by now. The second press is not handed to the
                // arranger, and it asks for editing only in the operator layout, outside a run,
                // when the current component has a window.
                const int current = arranger_->CurrentComponent();
                if (!model_.running && view_->OperatorLayout() && model_.HasWindow(current))
                    emit editRequested(current);
                return true;
            }
            // The grid switch is read again at each press, so a change of it takes effect with the
            // next drag.
            model_.arranging.snap = shell::CMainFrame::GridLinkage();
            arranger_->OnLButtonDown(at.x(), at.y());
            FollowCursor();
            host_->UpdateOverlay();
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            view_->SetMousePoint(at.x(), at.y());
            arranger_->OnMouseMove(at.x(), at.y());
            FollowCursor();
            // Plain hovering changes only the cursor; the overlay needs repainting only while a
            // drag or a rubber band may be in progress.
            if (model_.arranging.buttonDown) host_->UpdateOverlay();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QPoint at = mouse->position().toPoint();
            // Read before the arranger handles the release, which may clear the flag. The
            // selection signal below depends on it, so a release without a press known to the
            // arranger reports nothing.
            const bool wasDown = model_.arranging.buttonDown;
            arranger_->SetModifiers(mouse->modifiers() & Qt::ControlModifier, mouse->modifiers() & Qt::ShiftModifier);
            arranger_->OnLButtonUp(at.x(), at.y());
            FollowCursor();
            host_->UpdateOverlay();
            if (wasDown && !model_.running) emit selectionChanged();
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const int vk = VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
            // Only the key release can set this, so holding Delete down does not ask for a
            // deletion on each press event.
            bool deleting = false;
            const bool mine =
                event->type() == QEvent::KeyPress ? arranger_->OnKeyDown(vk) : arranger_->OnKeyUp(vk, &deleting);
            host_->UpdateOverlay();
            if (deleting) emit deleteRequested();
            // A key the arranger claims stops here; any other goes on to the screen.
            return mine;
        }
        case QEvent::FocusOut:
            // Once the focus is gone, the release of Ctrl or Shift goes to another widget, and the
            // arranger would go on treating the key as held.
            arranger_->ReleaseModifiers();
            return false;
        default:
            return false;
    }
}

// In a run only the plain page colour is painted; the grid, the border and the selection frames
// belong to the layout.
void RunPageView::PaintBackground(QPainter& painter, const QRect& clip) {
    painter.fillRect(clip, ToQColor(view_->BackgroundColor()));
    if (model_.running) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int page = view_->PageIndex();
    // The range check covers a view whose index has no page record, which then shows no grid.
    // Otherwise both the view's switch and the record's flag must be on.
    const bool pageGrid = page >= 0 && page < static_cast<int>(model_.Pages().size()) &&
                          model_.Pages()[static_cast<std::size_t>(page)].coordinateGrid;
    const int width = pages::RunViewHost::kExtent, height = pages::RunViewHost::kExtent;
    QColor grid = ToQColor(view_->ForeColor());
    grid.setAlpha(150);
    if (view_->GridSwitch() && pageGrid) {
        painter.setPen(QPen(grid, 0));
        // Starts at the grid line at or before the edge of the clip, so lines keep their places
        // when only part of the page is repainted: a left edge of 37 starts at 30, and an edge of
        // 0 starts at 10, as no line is drawn at 0.
        for (int x = (std::max(clip.left(), kGridStep) / kGridStep) * kGridStep; x <= clip.right() && x < width - 1;
             x += kGridStep)
            if (x >= kGridStep) painter.drawLine(x, std::max(1, clip.top()), x, std::min(height - 1, clip.bottom()));
        for (int y = (std::max(clip.top(), kGridStep) / kGridStep) * kGridStep; y <= clip.bottom() && y < height - 1;
             y += kGridStep)
            if (y >= kGridStep) painter.drawLine(std::max(1, clip.left()), y, std::min(width - 1, clip.right()), y);
    }
    painter.setPen(QPen(grid, 0));
    painter.drawRect(1, 1, width, height - 20);

    DrawSelectionFrames(painter);
}

// Each selected component gets a wide soft band, a thin rounded line outside its middle and a
// square line close to the component. The frame marked as first is bluish, the others grey.
void RunPageView::DrawSelectionFrames(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<SelectionFrame> frames = arranger_->SelectionFrames();
    for (const SelectionFrame& f : frames) {
        const int L = f.rect.left, T = f.rect.top, R = f.rect.right, B = f.rect.bottom;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Argb(f.first ? 0x96BFDBFF : 0x96ACACAC), 6));
        // For a component from 100 to 200 across, the band's centre line runs from 95 to 204, and
        // the six-pixel pen covers 92 to 207. The thin rounded line runs from 93 to 206 and the
        // square one from 98 to 201.
        DrawRoundedFrame(painter, QRectF(L - 5, T - 5, R - L + 9, B - T + 10));
        painter.setPen(QPen(Argb(f.first ? 0x4600A2E8 : 0x32141414), 1));
        DrawRoundedFrame(painter, QRectF(L - 7, T - 7, R - L + 13, B - T + 14));
        painter.drawRect(QRectF(L - 2, T - 2, R - L + 3, B - T + 3));
    }
    // Both counts must be one: a single frame here with a larger selection in the model gets no
    // handle marks.
    if (frames.size() == 1 && model_.selectedComponents.size() == 1) {
        // Handle marks: grey L shapes at the corners, and ticks in the middle of the sides of a large enough frame.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Argb(0xFF7F7F7F), 0));
        const Rect& r = frames.front().rect;
        const int l = r.left - 10, t = r.top - 10, rr = r.right + 9, b = r.bottom + 10;
        constexpr int arm = 4;
        for (const auto& [x, y, dx, dy] :
             {std::array{l, t, 1, 1}, std::array{rr, t, -1, 1}, std::array{l, b, 1, -1}, std::array{rr, b, -1, -1}}) {
            // The signs point each arm inwards from its corner: at the bottom right, with -1 and
            // -1, the arms run four pixels left and four up.
            painter.drawLine(x, y, x + dx * arm, y);
            painter.drawLine(x, y, x, y + dy * arm);
        }
        // The span includes the margins of 10 and 9, so a component 7 wide gives 26 and gets the
        // ticks, while one 6 wide gives 25 and does not.
        if (rr - l > 25) {
            const int cx = (l + rr) / 2;
            painter.drawLine(cx - 2, t, cx + 2, t);
            painter.drawLine(cx - 2, b, cx + 2, b);
        }
        if (b - t > 25) {
            const int cy = (t + b) / 2;
            painter.drawLine(l, cy - 2, l, cy + 2);
            painter.drawLine(rr, cy - 2, rr, cy + 2);
        }
    }
}

void RunPageView::PaintOverlay(QPainter& painter, const QRect&) {
    // The blink comes before the test for a run, so a component can be located in a run too; the
    // drag frames, the rubber band and the drop frame appear only in the layout.
    if (blink_) {
        const Rect& r = blink_->first;
        painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), blink_->second);
    }
    if (model_.running) return;
    for (const Rect& frame : arranger_->DragFrames())
        DrawFocusFrame(painter, frame);
    if (const auto band = arranger_->RubberBand()) DrawFocusFrame(painter, *band);
    if (dropFrame_)
        DrawFocusFrame(painter,
                       Grown(Rect::FromSize(dropFrame_->x(), dropFrame_->y(), kDropFrameSide, kDropFrameSide), 1));
}

QPoint RunPageView::ToViewPoint(QPoint local) {
    // The screen scrolls under its windows, which keep their places on it: a point of the screen is the point of the
    // page, wherever the page is scrolled to, and the windows' rectangles are those of their records.
    return host_->Screen()->mapFrom(this, local);
}

// The first function makes design views and the second run views. Both keep a reference to the
// model, which must outlive the factory and the views it makes; each view is handed to the given
// parent widget.
shell::PageViewFactory MakePageViewFactory(CCommon& model, std::function<void(const QString&)> log) {
    return {[&model, log = std::move(log)](shell::CChildFrame& frame, QWidget* parent) -> shell::PageView* {
                auto* view = new DesignPageView(model, frame, parent);
                // The log is copied into each scheme, so the factory can make further pages with
                // it; a page without a scheme widget gets none.
                if (view->Scheme() != nullptr) view->Scheme()->SetFailureLog(log);
                return view;
            },
            [&model](shell::CChildFrame& frame, QWidget* parent) -> shell::PageView* {
                return new RunPageView(model, frame, parent);
            }};
}

}  // namespace tv::workbench
