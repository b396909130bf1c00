// The commands that the workbench answers for the page views and the window: fitting the scheme into its view,
// printing the shown view, and moving the keyboard between the page area and the panes.
#include "host/pages/scheme/scheme_widget.h"
#include "host/project/common.h"
#include "host/shell/child_frame.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"

#include <QApplication>
#include <QDockWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <limits>

namespace tv::workbench {

void Workbench::BindViewCommands() {
    shell::CommandTable& commands = frame_.Commands();
    commands.OnCommand(shell::kAutoScale, [this] { AutoScale(); });
    commands.OnUpdate(shell::kAutoScale, [this](QAction& a) { a.setEnabled(!model_.running && ActiveScheme()); });
    commands.OnCommand(shell::kPrint, [this] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, &frame_);
        dialog.setWindowTitle(QStringLiteral("Печать"));
        if (dialog.exec() == QDialog::Accepted) PrintActiveView(printer);
    });
    commands.OnUpdate(shell::kPrint, [this](QAction& a) { a.setEnabled(frame_.Pages().ActivePage() != nullptr); });
    commands.OnCommand(shell::kNextPane, [this] { FocusNextArea(1); });
    commands.OnCommand(shell::kPreviousPane, [this] { FocusNextArea(-1); });
    // Nothing keeps an undo history.
    commands.OnUpdate(shell::kUndo, [](QAction& a) { a.setEnabled(false); });
}

scheme::SchemeWidget* Workbench::ActiveScheme() const {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    if (page == nullptr || page->ViewName() != QLatin1String("design")) return nullptr;
    DesignPageView* design = DesignOf(*page);
    return design != nullptr ? design->Scheme() : nullptr;
}

void Workbench::AutoScale() {
    scheme::SchemeWidget* scheme = ActiveScheme();
    if (model_.running || scheme == nullptr) return;
    // The blocks of the page's live scheme instances, at their resting places.
    constexpr float kNone = std::numeric_limits<float>::max();
    scheme::SceneArea box{kNone, -kNone, kNone, -kNone};
    const int page = scheme->View().page;
    for (int i = 0; i < model_.ComponentCount(); ++i) {
        const CompRecord& r = model_.Component(i);
        if (r.isOperatorView || r.page != page || !r.HasLiveWindow()) continue;
        box.xMin = std::min(box.xMin, static_cast<float>(r.instanceRect.left));
        box.xMax = std::max(box.xMax, static_cast<float>(r.instanceRect.right));
        box.yMin = std::min(box.yMin, static_cast<float>(r.instanceRect.top));
        box.yMax = std::max(box.yMax, static_cast<float>(r.instanceRect.bottom));
    }
    if (box.xMin > box.xMax) return;
    scheme->GetCamera().Fit(box);
    scheme->update();
}

QImage Workbench::PictureOfActiveView() const {
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    if (page == nullptr) return {};
    shell::PageView* shown = page->ViewName() == QLatin1String("operate") ? page->RunView() : page->DesignView();
    if (shown == nullptr || shown->Widget() == nullptr) return {};
    scheme::SchemeWidget* scheme = ActiveScheme();
    if (scheme == nullptr) return shown->Widget()->grab().toImage();
    // The scheme's frame buffer keeps the coverage of its blended lines and texts in the alpha channel, which the
    // screen ignores: the picture takes the colours alone, as they are seen. Composed through a widget grab, that
    // alpha would be blended in and turn the grid and the texts into stripes of other colours.
    QImage picture = scheme->grabFramebuffer();
    switch (picture.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            picture.reinterpretAsFormat(QImage::Format_RGB32);
            break;
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            picture.reinterpretAsFormat(QImage::Format_RGBX8888);
            break;
        default:
            break;
    }
    return picture;
}

bool Workbench::PrintActiveView(QPrinter& printer) {
    // What the view shows, as large as the page allows and in its proportions.
    QImage picture = PictureOfActiveView();
    picture.setDevicePixelRatio(1);  // the page's window counts the picture's own pixels
    QPainter painter;
    if (picture.isNull() || !painter.begin(&printer)) return false;
    const QRect area = painter.viewport();
    const QSize size = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.setViewport(area.x(), area.y(), size.width(), size.height());
    painter.setWindow(picture.rect());
    painter.drawImage(0, 0, picture);
    return painter.end();
}

void Workbench::FocusNextArea(int step) {
    // The page area first, then the panes that are shown, in their order.
    std::vector<QWidget*> areas;
    if (frame_.Pages().ActivePage() != nullptr) areas.push_back(&frame_.Pages());
    for (shell::Pane pane :
         {shell::Pane::Palette, shell::Pane::ProjectTree, shell::Pane::Watch, shell::Pane::Properties}) {
        QDockWidget* dock = frame_.Panes().Dock(pane);
        if (dock != nullptr && dock->isVisible() && dock->widget() != nullptr) areas.push_back(dock->widget());
    }
    if (areas.empty()) return;
    const QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < static_cast<int>(areas.size()); ++i)
        if (focus != nullptr && (focus == areas[i] || areas[i]->isAncestorOf(focus))) current = i;
    const int count = static_cast<int>(areas.size());
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    QWidget* target = areas[static_cast<std::size_t>(next)];
    if (QWidget* inner = target->focusWidget(); inner != nullptr && target->isAncestorOf(inner)) target = inner;
    target->setFocus(Qt::OtherFocusReason);
    if (QWidget* proxy = target->focusProxy()) proxy->setFocus(Qt::OtherFocusReason);
    if (!target->hasFocus()) target->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

}  // namespace tv::workbench
