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
    // True when the key was the editor's.
    bool OnKey(int key, Qt::KeyboardModifiers modifiers, bool release);

signals:
    // The selection or the first selected component changed: the property pane shows it.
    void selectionChanged();
    // The selection is gone: the property pane forgets its component.
    void selectionCleared();
    // Delete was released over the scheme.
    void deleteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectBody(int index, Qt::KeyboardModifiers modifiers);
    void SelectLink(int link, Qt::KeyboardModifiers modifiers);
    void PressPin(int index, int pin, Qt::KeyboardModifiers modifiers);
    void MoveSelectionBy(int dx, int dy);

    CCommon& model_;
    scheme::SchemeWidget& widget_;
    LinkWiring wiring_;
    QPointF anchor_;  // window point of the press that started a block drag
    bool dragging_ = false;
};

}  // namespace tv::workbench
