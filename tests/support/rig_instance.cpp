// What a test asks of an instance on the rig and feeds it: its properties and calls, values on its pins and what it
// sent, its picture, and the mouse and keys on its operator window.
#include "tests/support/rig_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <bit>

namespace rig {

namespace {

// Each known bit adds its Qt button, so kLeft together with kRight gives LeftButton|RightButton.
// Bits outside the three are dropped, and 0 gives no buttons.
Qt::MouseButtons QtButtons(std::uint32_t bits) {
    Qt::MouseButtons buttons;
    if (bits & tv::button::kLeft) buttons |= Qt::LeftButton;
    if (bits & tv::button::kRight) buttons |= Qt::RightButton;
    if (bits & tv::button::kMiddle) buttons |= Qt::MiddleButton;
    return buttons;
}

Qt::KeyboardModifiers QtModifiers(std::uint32_t bits) {
    Qt::KeyboardModifiers modifiers;
    if (bits & tv::modifier::kShift) modifiers |= Qt::ShiftModifier;
    if (bits & tv::modifier::kControl) modifiers |= Qt::ControlModifier;
    if (bits & tv::modifier::kAlt) modifiers |= Qt::AltModifier;
    return modifiers;
}

}  // namespace

// --- Instance ---------------------------------------------------------------------------------------------------

Instance::Instance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The destructor is defined here because deleting through unique_ptr needs the complete Impl,
// which rig_state.h supplies.
Instance::~Instance() = default;

// Dereferences without a check, so an instance must have its scheme control before it is used; the
// operator control may be null.
tv::Control& Instance::Scheme() const {
    return *impl_->scheme;
}
tv::Control* Instance::Operator() const {
    return impl_->op.get();
}
// The operator twin is chosen only when the instance was set to target it and it exists; otherwise
// this is the scheme control.
tv::Control& Instance::Target() const {
    return impl_->Target();
}
const QString& Instance::ProgId() const {
    return impl_->progId;
}

// The arguments are this function's own copy, so whatever the control writes into them is lost to
// the caller. Linking runs after a failed call too, and over all instances of the rig, since a
// call may have published pins before it returned.
tv::HResult Instance::Invoke(tv::DispId id, tv::InvokeKind kind, std::vector<tv::Variant> args, tv::Variant* result) {
    const tv::HResult hr = Target().Invoke(id, kind, args, result);
    impl_->rig->LinkNewPins();
    return hr;
}

// The name is looked up on the same control that Invoke then calls, so the id always belongs to
// the right twin. An unknown name returns without touching the control or linking pins.
tv::HResult Instance::Set(QStringView name, tv::Variant value) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return tv::HResult::UnknownName;
    return Invoke(*id, tv::InvokeKind::PropertyPut, {std::move(value)}, nullptr);
}

// An unknown name and a refused read both come back as nullopt; a caller who must tell them apart
// has to use Invoke and look at the result code.
std::optional<tv::Variant> Instance::Get(QStringView name) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return std::nullopt;
    tv::Variant value;
    if (!Succeeded(Invoke(*id, tv::InvokeKind::PropertyGet, {}, &value))) return std::nullopt;
    return value;
}

// A method that succeeds without writing a result returns a default Variant, not nullopt, so
// nullopt means only an unknown name or a failed call.
std::optional<tv::Variant> Instance::Call(QStringView name, std::vector<tv::Variant> args) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return std::nullopt;
    tv::Variant value;
    if (!Succeeded(Invoke(*id, tv::InvokeKind::Method, std::move(args), &value))) return std::nullopt;
    return value;
}

// The float travels as its raw bit pattern, not as a rounded integer: 1.0f is sent as 0x3F800000,
// and the kind tells the receiver how to read it.
void Instance::Send(std::int32_t pin, float value, const QString& label) {
    SendBits(pin, std::bit_cast<std::uint32_t>(value), jov::kind::kFloat, label);
}

// The cast keeps the bits of negative values: -1 is sent as 0xFFFFFFFF with the kind the caller
// names.
void Instance::SendInt(std::int32_t pin, std::int32_t value, std::int32_t kind, const QString& label) {
    SendBits(pin, static_cast<std::uint32_t>(value), kind, label);
}

// The peer is only marked and the live controls told; it stays in the map with its request count
// and answer, so RelinkPins can link it again while its pin is published.
void Instance::Unlink(std::int32_t pin) {
    Peer& peer = impl_->PeerOn(pin);
    peer.linked = false;
    for (tv::Control* c : impl_->Live())
        c->SendMessage(message::kUnlinkPeer, tv::WParam{peer.Handle()}, tv::LParam{pin});
}

// Feed delivers to the scheme control and then the operator twin, as far as each has a window and
// a receiver. The arrival names the peer's handle as its sender. Pins are linked only after both
// have been served.
void Instance::SendBits(std::int32_t pin, std::uint32_t bits, std::int32_t kind, const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) { r.RefreshData(tv::Arrival{peer.Handle(), pin, label, bits, kind}); });
    impl_->rig->LinkNewPins();
}

void Instance::SendDouble(std::int32_t pin, double value, std::int32_t kind, const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) { r.RefreshData5(tv::DoubleArrival{peer.Handle(), pin, label, value, kind}); });
    impl_->rig->LinkNewPins();
}

// The typed value lives in this frame and only its address is passed on, so it is valid just for
// the duration of the delivery.
void Instance::SendText(std::int32_t pin, const QString& text, const QString& label) {
    const tv::TypedValue value = tv::TypedValue::FromText(text, jov::kind::kText);
    SendTyped(pin, &value, label);
}

// A null value is forwarded as it is, which lets a test deliver an arrival that carries no value.
void Instance::SendTyped(std::int32_t pin, const tv::TypedValue* value, const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) { r.RefreshDataU(tv::TypedArrival{peer.Handle(), pin, label, value}); });
    impl_->rig->LinkNewPins();
}

void Instance::SendFloats(std::int32_t pin, const std::vector<float>& values, const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    const tv::ArrayView array = tv::ArrayView::FromFloats(values);
    const auto count = static_cast<std::int32_t>(values.size());
    peer.Feed([&](tv::ValueReceiver& r) {
        r.RefreshData2(tv::ArrayArrival{peer.Handle(), pin, label, array, count, jov::kind::kFloatArray});
    });
    impl_->rig->LinkNewPins();
}

// The count is passed on unchecked and apart from the array, so a test can announce a number of
// elements that differs from the array's own length.
void Instance::SendArray(std::int32_t pin, const tv::ArrayView& array, std::int32_t count, std::int32_t kind,
                         const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) {
        r.RefreshData2(tv::ArrayArrival{peer.Handle(), pin, label, array, count, kind});
    });
    impl_->rig->LinkNewPins();
}

// This goes to the scheme control even when the instance targets its operator twin.
void Instance::SetReportMode(bool on) {
    Scheme().SendMessage(jov::message::kReportMode, tv::WParam{0}, tv::LParam{on ? 1 : 0});
}

void Instance::SendTexts(std::int32_t pin, const std::vector<QString>& values, const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    const tv::ArrayView array = tv::ArrayView::NewStrings(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        array.SetString(i, values[i]);
    const auto count = static_cast<std::int32_t>(values.size());
    peer.Feed([&](tv::ValueReceiver& r) {
        r.RefreshData2(tv::ArrayArrival{peer.Handle(), pin, label, array, count, jov::kind::kStringArray});
    });
    impl_->rig->LinkNewPins();
}

// Here the peer is the asking side. The same number serves as the peer's pin and as the
// component's output, because a peer carries the number of the pin it stands on.
void Instance::RequestResend(std::int32_t pin) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) { r.GetUncertainData(peer.Handle(), pin, pin); });
    impl_->rig->LinkNewPins();
}

// Looks the peer up without creating one, so a pin that has no peer counts as 0 requests.
int Instance::ResendRequests(std::int32_t pin) const {
    auto it = impl_->peers.find(pin);
    return it != impl_->peers.end() ? it->second->requests : 0;
}

// The shared empty vector gives the reference something to refer to when nothing was sent on the
// pin. A reference to a real record dies with ClearSent.
const std::vector<Sent>& Instance::SentOn(std::int32_t pin) const {
    static const std::vector<Sent> none;
    auto it = impl_->sent.find(pin);
    return it != impl_->sent.end() ? it->second : none;
}

// The pointer leads into the pin's record vector, so a further value sent on that pin may
// invalidate it.
const Sent* Instance::Last(std::int32_t pin) const {
    const auto& all = SentOn(pin);
    return all.empty() ? nullptr : &all.back();
}

// The running count behind Sent::order is not reset: if seven values were recorded before, the
// next one gets order 8. Request counts of the peers stay as well.
void Instance::ClearSent() {
    impl_->sent.clear();
}
// StorePin keeps one entry per number in ascending order: storing 1, 3 and then 2 gives 1, 2, 3,
// and storing 3 again replaces its entry.
const std::vector<PublishedPin>& Instance::Pins() const {
    return impl_->pins;
}
const std::vector<Event>& Instance::Events() const {
    return impl_->events;
}

// The pointers lead into the event vector and may dangle once another event is recorded.
std::vector<const Event*> Instance::EventsOf(tv::DispId id) const {
    std::vector<const Event*> found;
    for (const Event& e : impl_->events)
        if (e.id == id) found.push_back(&e);
    return found;
}

// The answer is optional, so an answer of 0 differs from none having been set.
void Instance::AnswerResend(std::int32_t pin, float value) {
    impl_->PeerOn(pin).answer = value;
}

// Links again whatever the peer's linked flag says, but skips peers whose pin is not published or
// is a manager pin.
void Instance::RelinkPins() {
    for (auto& [pin, peer] : impl_->peers) {
        const bool published = std::any_of(
            impl_->pins.begin(), impl_->pins.end(),
            [number = pin](const PublishedPin& p) { return p.number == number && p.type != kManagerPinType; });
        if (published) impl_->Link(*peer);
    }
    // No pin went through StorePin here, so the flag is raised by hand before the pass over the
    // rig.
    impl_->pinsChanged = true;
    impl_->rig->LinkNewPins();
}

// --- appearance and input ------------------------------------------------------------------------------------

QImage Instance::Shot(qreal ratio) {
    // Without an operator window there is no widget and the image is null. The copy detaches the
    // picture from the widget's buffer, so later drawing cannot change a shot already taken.
    tv::ControlWidget* widget = impl_->Widget();
    return widget != nullptr ? widget->Render(ratio).copy() : QImage();
}

// Widgets that were never shown keep their resizes pending, so their children are not laid out yet; a screen would
// have shown them before any click.
static void SendPendingResizes(QWidget* w) {
    if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
        // The mark is cleared first so that the same resize is not delivered again later. The old
        // size is invalid, as for a widget that had none.
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resize(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resize);
    }
    // Children come after their parent because the parent's resize may lay them out and leave new
    // resizes pending on them.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        SendPendingResizes(child);
}

void Instance::Impl::Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, std::uint32_t modifiers) {
    tv::ControlWidget* w = Widget();
    if (w == nullptr) return;
    // Qt reports the buttons as they stand after the event: a press includes its own button, a
    // release no longer does. With right held, pressing left gives both, and releasing left leaves
    // right.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    // A control shown by a real widget gets the mouse in the innermost widget under the point, as on a screen.
    SendPendingResizes(w);
    QWidget* target = w->childAt(x, y);
    if (target == nullptr) target = w;
    // The position must be in the target's own coordinates: for a direct child at (10, 20), the
    // point (15, 25) becomes (5, 5).
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    QMouseEvent event(type, local, w->mapToGlobal(QPointF(x, y)), button, held, QtModifiers(modifiers));
    QCoreApplication::sendEvent(target, &event);
    rig->LinkNewPins();
}

// A mouse event names one button, so a combination is cut to the first match: left, then right,
// then middle.
static Qt::MouseButton OneButton(std::uint32_t bits) {
    const Qt::MouseButtons b = QtButtons(bits);
    if (b & Qt::LeftButton) return Qt::LeftButton;
    if (b & Qt::RightButton) return Qt::RightButton;
    if (b & Qt::MiddleButton) return Qt::MiddleButton;
    return Qt::NoButton;
}

void Instance::Press(int x, int y, std::uint32_t button, std::uint32_t modifiers) {
    impl_->Mouse(QEvent::MouseButtonPress, x, y, OneButton(button), modifiers);
}
void Instance::Release(int x, int y, std::uint32_t button, std::uint32_t modifiers) {
    impl_->Mouse(QEvent::MouseButtonRelease, x, y, OneButton(button), modifiers);
}
void Instance::Click(int x, int y, std::uint32_t button, std::uint32_t modifiers) {
    Press(x, y, button, modifiers);
    Release(x, y, button, modifiers);
}
// The order a pointer gives: press, release, then the second press arrives as a double click, and its release.
void Instance::DoubleClick(int x, int y, std::uint32_t button, std::uint32_t modifiers) {
    Click(x, y, button, modifiers);
    impl_->Mouse(QEvent::MouseButtonDblClick, x, y, OneButton(button), modifiers);
    Release(x, y, button, modifiers);
}
// The given buttons replace those held, so a drag must name its button on each move; a move with 0
// after a press reports none held, and a later wheel event sees that too.
void Instance::Move(int x, int y, std::uint32_t buttons, std::uint32_t modifiers) {
    impl_->held = QtButtons(buttons);
    impl_->Mouse(QEvent::MouseMove, x, y, Qt::NoButton, modifiers);
}

void Instance::Wheel(int x, int y, int delta, std::uint32_t modifiers) {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    // The wheel too goes to the innermost widget under the point, as on a screen.
    SendPendingResizes(w);
    QWidget* target = w->childAt(x, y);
    if (target == nullptr) target = w;
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    // Only the vertical angle delta is filled, in Qt's units, where 120 is one notch of a common
    // wheel; the pixel delta stays null.
    QWheelEvent event(local, w->mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, delta), impl_->held,
                      QtModifiers(modifiers), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
    impl_->rig->LinkNewPins();
}

void Instance::Leave() {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
    impl_->rig->LinkNewPins();
}

// The event is sent straight to the widget, so its handler runs but Qt's own focus widget does not
// change.
void Instance::Focus(bool in) {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
    QCoreApplication::sendEvent(w, &event);
    impl_->rig->LinkNewPins();
}

// Keys go to the control's widget itself, not to a child under a point as the mouse does.
void Instance::KeyPress(int qtKey, const QString& text, std::uint32_t modifiers) {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    QKeyEvent event(QEvent::KeyPress, qtKey, QtModifiers(modifiers), text);
    QCoreApplication::sendEvent(w, &event);
    impl_->rig->LinkNewPins();
}
void Instance::KeyRelease(int qtKey, const QString& text, std::uint32_t modifiers) {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    QKeyEvent event(QEvent::KeyRelease, qtKey, QtModifiers(modifiers), text);
    QCoreApplication::sendEvent(w, &event);
    impl_->rig->LinkNewPins();
}
// Pins published by the press are linked before the release is sent.
void Instance::Key(int qtKey, const QString& text, std::uint32_t modifiers) {
    KeyPress(qtKey, text, modifiers);
    KeyRelease(qtKey, text, modifiers);
}

}  // namespace rig
