// The panes dock on any side and float, close, resize and hide as docks do.
#include "host/shell/docking_panes.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>

namespace tv::shell {
namespace {

struct PaneSpec {
    Pane pane;
    const char* objectName;
    Qt::DockWidgetArea area;
    int width;
    bool visible;
};

constexpr PaneSpec kPanes[] = {
    {Pane::Palette, "palettePane", Qt::LeftDockWidgetArea, 320, true},
    {Pane::ProjectTree, "projectTreePane", Qt::LeftDockWidgetArea, 320, false},
    {Pane::Watch, "watchPane", Qt::LeftDockWidgetArea, 320, false},
    {Pane::Properties, "propertiesPane", Qt::RightDockWidgetArea, 340, true},
};

}  // namespace

QString DockingPanes::Title(Pane pane) {
    switch (pane) {
        case Pane::Palette:
            return QStringLiteral("Перечень компонентов ВП");
        case Pane::ProjectTree:
            return QStringLiteral("Компоненты в проекте");
        case Pane::Watch:
            return QStringLiteral("Окно отладки");
        case Pane::Properties:
            return QStringLiteral("Настраиваемые свойства");
    }
    return {};
}

bool DockingPanes::CreatePanes(QMainWindow& frame) {
    for (const PaneSpec& spec : kPanes) {
        auto* dock = new QDockWidget(Title(spec.pane), &frame);
        dock->setObjectName(QString::fromLatin1(spec.objectName));
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        auto* empty = new QWidget(dock);
        empty->setAutoFillBackground(true);
        empty->setBackgroundRole(QPalette::Base);
        empty->setMinimumWidth(spec.width / 2);
        dock->setWidget(empty);
        frame.addDockWidget(spec.area, dock);
        frame.resizeDocks({dock}, {spec.width}, Qt::Horizontal);
        docks_[static_cast<int>(spec.pane)] = dock;
    }
    frame.tabifyDockWidget(Dock(Pane::Palette), Dock(Pane::ProjectTree));
    frame.tabifyDockWidget(Dock(Pane::ProjectTree), Dock(Pane::Watch));
    for (const PaneSpec& spec : kPanes)
        Dock(spec.pane)->setVisible(spec.visible);
    Dock(Pane::Palette)->raise();
    // The tabs of panes docked together carry whole titles; where the side is too narrow for them, the tabs scroll.
    // The frame makes its tab bars as panes come together, so each change of the docks looks at them again.
    const auto keepTitlesWhole = [&frame] {
        for (QTabBar* bar : frame.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
            bar->setElideMode(Qt::ElideNone);
            bar->setUsesScrollButtons(true);
        }
    };
    for (QDockWidget* dock : docks_) {
        QObject::connect(dock, &QDockWidget::visibilityChanged, &frame, keepTitlesWhole);
        QObject::connect(dock, &QDockWidget::dockLocationChanged, &frame, keepTitlesWhole);
    }
    keepTitlesWhole();
    return true;
}

void DockingPanes::SetPaneWidget(Pane pane, QWidget* widget) {
    QDockWidget* dock = Dock(pane);
    if (dock == nullptr) return;
    QWidget* old = dock->widget();
    dock->setWidget(widget);
    delete old;
}

void DockingPanes::Toggle(Pane pane) {
    QDockWidget* dock = Dock(pane);
    if (dock == nullptr) return;
    const bool show = !dock->isVisible();
    dock->setVisible(show);
    if (show) dock->raise();
}

void DockingPanes::Show(Pane pane, bool toFront) {
    QDockWidget* dock = Dock(pane);
    if (dock == nullptr) return;
    dock->show();
    if (toFront) dock->raise();
}

bool DockingPanes::IsVisible(Pane pane) const {
    QDockWidget* dock = Dock(pane);
    return dock != nullptr && dock->isVisible();
}

}  // namespace tv::shell
