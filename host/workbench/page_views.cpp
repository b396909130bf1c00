// The page's design view over the link scheme and its run view over the operator screen.
#include "host/workbench/page_views.h"

#include "host/pages/scheme/scheme_widget.h"
#include "host/panes/component_icons.h"
#include "host/shell/child_frame.h"
#include "host/workbench/editing.h"
#include "host/workbench/scheme_editor.h"
#include "platform/surface/control_widget.h"

#include <QKeyEvent>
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

QColor ToQColor(ColorRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A key released on a view's widget, after the widget's own handling, goes to the view; a held key's repeats are
// not releases.
void PassKeyRelease(QEvent* event, CBasic& view) {
    if (event->type() != QEvent::KeyRelease) return;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return;
    view.OnKeyUp(VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier));
}

}  // namespace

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
    scheme_ = qobject_cast<scheme::SchemeWidget*>(scheme);
    if (scheme_ == nullptr) return;
    // The blocks show the palette's tile of their component.
    scheme_->SetIconProvider([&model](const QString& progId) {
        const PaletteEntry* entry = model.catalogue.FindByProgId(progId);
        if (entry == nullptr) return QImage();
        return ComponentTileImage(entry->glyph, GroupTileColor(entry->groupName, entry->group), 64);
    });
    editor_ = new SchemeEditor(model, *scheme_);
    connect(editor_, &SchemeEditor::selectionChanged, this, &DesignPageView::selectionChanged);
    connect(editor_, &SchemeEditor::selectionCleared, this, &DesignPageView::selectionCleared);
    connect(editor_, &SchemeEditor::deleteRequested, this, &DesignPageView::DeleteSelection);
    scheme_->installEventFilter(this);
}

bool DesignPageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scheme_) PassKeyRelease(event, *view_);
    return QWidget::eventFilter(watched, event);
}

DesignPageView::~DesignPageView() {
    // The instances go before the widget that draws their records.
    view_.reset();
}

void DesignPageView::DeleteSelection() {
    if (model_.running || (model_.selectedComponents.empty() && model_.selectedLinks.empty())) return;
    emit selectionCleared();
    workbench::DeleteSelection(model_, [this](int index) { emit componentRemoved(index); });
    emit componentsChanged();
    Redraw();
}

QPoint DesignPageView::ToViewPoint(QPoint local) {
    scheme::Camera* camera = &fallback_;
    if (scheme_ != nullptr) {
        camera = &scheme_->GetCamera();
    } else {
        fallback_.Resize(width(), height());
    }
    const QPointF scene = camera->ToScene(local);
    // The model takes design points with y downwards and turns them into scene units itself.
    return {static_cast<int>(std::lround(scene.x())), static_cast<int>(std::lround(-scene.y()))};
}

void DesignPageView::Redraw() {
    if (scheme_ != nullptr) scheme_->update();
}

RunPageView::RunPageView(CCommon& model, shell::CChildFrame& frame, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("runView"));
    view_ = std::make_unique<CTalvane2ViewOperate>(model, frame.PageIndex());
    view_->CreateWindowAs(FrameWindowOf(frame), kRunViewId, Rect::FromSize(0, 0, kInitialWidth, kInitialHeight), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new pages::RunViewHost(*view_, this);
    host_->SetBackground(ToQColor(view_->BackgroundColor()));
    layout->addWidget(host_);
    host_->installEventFilter(this);
}

bool RunPageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) PassKeyRelease(event, *view_);
    return QWidget::eventFilter(watched, event);
}

RunPageView::~RunPageView() {
    // The screen lets go of the operator windows before they close.
    delete host_;
    host_ = nullptr;
    view_.reset();
}

QPoint RunPageView::ToViewPoint(QPoint local) {
    const QPoint scroll = host_->ScrollPosition();
    view_->SetScrollPosition(scroll.x(), scroll.y());
    const QPoint client = host_->viewport()->mapFrom(this, local);
    return client;
}

shell::PageViewFactory MakePageViewFactory(CCommon& model) {
    return {[&model](shell::CChildFrame& frame, QWidget* parent) -> shell::PageView* {
                return new DesignPageView(model, frame, parent);
            },
            [&model](shell::CChildFrame& frame, QWidget* parent) -> shell::PageView* {
                return new RunPageView(model, frame, parent);
            }};
}

}  // namespace tv::workbench
