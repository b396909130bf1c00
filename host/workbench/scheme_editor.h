// The design view's hands on the scheme: selecting blocks and links, moving the selected blocks, drawing links
// from pin to pin, the rubber band, and the keys (arrows, Escape, Delete). It listens to the scheme widget's picks
// and watches its mouse and keys; panning and zooming stay the widget's own.
#pragma once

#include "host/pages/scheme/scheme_widget.h"
#include "host/workbench/link_wiring.h"

#include <QObject>

namespace tv::workbench {

class SchemeEditor final : public QObject {
    Q_OBJECT
public:
    SchemeEditor(CCommon& model, scheme::SchemeWidget& widget);

    LinkWiring& Wiring() { return wiring_; }
    // The page whose blocks are edited.
    int Page() const { return widget_.View().page; }

    // A press on the scheme at a window point, as the widget reports it.
    void OnPressed(scheme::PickName hit, QPointF scene, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The selected blocks follow the mouse from the press point while the button is down.
    void DragTo(QPointF window);
    void EndDrag();
    void SelectInBand(const QRectF& scene);
    // A double click on a block's body makes every selected block wide, or narrow again.
    void OnDoubleClicked(scheme::PickName hit);
    // A group element's handle follows the mouse from the press point while the button is down.
    void ResizeGroupTo(QPointF window);
    // The alignment commands on the selected blocks; width and height are refused with a message.
    void Align(int command);
    // True when the key was the editor's.
    bool OnKey(int key, Qt::KeyboardModifiers modifiers, bool release);

signals:
    // The selection or the first selected component changed: the property pane shows it.
    void selectionChanged();
    // The selection is gone: the property pane forgets its component.
    void selectionCleared();
    // Delete was released over the scheme.
    void deleteRequested();
    // A right click wants the view's menus at a window point of the scheme.
    void menuRequested(QPoint window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectBody(int index, Qt::KeyboardModifiers modifiers);
    void SelectLink(int link, Qt::KeyboardModifiers modifiers);
    void PressPin(int index, int pin, Qt::KeyboardModifiers modifiers);
    void MoveSelectionBy(int dx, int dy);
    // A selected record that moves with the selection: a live block, or a group element of the page.
    bool Movable(int index) const;

    CCommon& model_;
    scheme::SchemeWidget& widget_;
    LinkWiring wiring_;
    QPointF anchor_;  // window point of the press that started a block drag or a group resize
    bool dragging_ = false;
    int resizing_ = -1;  // the group element whose handle is dragged
    int handleKind_ = 0;
};

}  // namespace tv::workbench
