// A control: a window that others call by dispatch id, that fires events to its site and keeps its properties
// through property exchange. Components, stand-ins and hosted inner controls are all controls.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/input.h"
#include "platform/automation/members.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/window.h"

#include <QtCore/qnamespace.h>

#include <span>

class QPainter;
class QWidget;

namespace tv {

class Control;

// The container of a control: receives its events synchronously, so by-reference answers are there when the fire
// returns. An event the site does not handle leaves its arguments unchanged.
class ControlSite {
public:
    virtual void OnControlEvent(Control& sender, DispId event, std::span<Variant> args) = 0;

protected:
    ~ControlSite() = default;
};

struct ClassIdentity {
    QUuid classId;
    QString progId;
};

class Control : public Window, public IDispatch {
public:
    Control() = default;
    ~Control() override;

    // Set by the class factory before anything else happens to the object. `self` is the object as the table's class
    // sees it.
    void Bind(const DispatchTable* table, ClassIdentity identity, void* self);

    // The host's order: a new object gets its defaults (InitNew) or a stored stream (Load), then its window.
    void InitNew();
    void Load(const PropertyStream& stream);
    void Save(PropertyStream& stream);
    bool CreateControl(Window* parent, ControlSite* site, int controlId, Rect rect, bool visible);
    // Closes the control as a container does before it destroys it.
    void Close();

    ControlSite* Site() const { return site_; }
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    DispatchRef Self() { return DispatchRef{this, Handle()}; }

    // IDispatch
    const TypeInfo& GetTypeInfo() const override;
    HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;
    std::optional<DispId> GetIdOfName(QStringView name) const override;
    QUuid ClassId() const override { return identity_.classId; }
    QString ProgId() const override { return identity_.progId; }
    const DispatchTable* Table() const { return table_; }

    // Fires an event to the site; nothing happens without one.
    void FireEvent(DispId event, std::span<Variant> args);

    // The appearance. Only a control that is seen has one; a view then binds a widget to its window, which calls
    // OnDraw to paint and hands it the input. The control itself owns no widget and includes no widget header:
    // a control that draws includes <QPainter> from QtGui.
    virtual bool HasAppearance() const { return false; }
    // Paints the whole picture; `bounds` is the client rectangle (0, 0, width, height) in logical pixels. The painter
    // draws into an off-screen buffer at the screen's pixel ratio, antialiased.
    virtual void OnDraw(QPainter&, const Rect&) {}
    // Input while the window is enabled; answers whether the control used it.
    virtual bool OnMouse(const MouseInput&) { return false; }
    virtual bool OnKey(const KeyInput&) { return false; }
    // Whether a click or Tab gives the window the keyboard focus.
    virtual bool TakesFocus() const { return false; }
    // The keyboard focus came to the window or left it.
    virtual void OnFocus(bool /*gained*/) {}
    // The mouse pointer's shape over the window, asked after each mouse input.
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // The text shown when the pointer rests on the window; empty for none.
    virtual QString ToolTip() const { return {}; }
    // A real widget in place of the drawing (an edit field, a list), made once as a child of `parent`, which owns
    // it and keeps it to the window's size. Null for a drawn control.
    virtual QWidget* CreateChildWidget(QWidget* /*parent*/) { return nullptr; }

protected:
    virtual void DoPropExchange(PropExchange& exchange);
    // The control's own work on close, before the window goes.
    virtual void OnClose() {}

private:
    const DispatchTable* table_ = nullptr;
    void* self_ = nullptr;
    ClassIdentity identity_;
    ControlSite* site_ = nullptr;
    bool modified_ = false;
};

// Marks an argument of a typed fire as by-reference: the site may write it, and the new value is read back.
template <class T>
struct Out {
    T& target;
    explicit Out(T& t) : target(t) {}
};

namespace detail {
template <class A>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};
}  // namespace detail

// Fires an event with typed arguments: Fire(control, 103, Out(answer)).
template <class... A>
void Fire(Control& control, DispId event, A&&... args) {
    constexpr std::size_t n = sizeof...(A);
    std::array<Variant, n == 0 ? 1 : n> holders;
    std::array<Variant, n == 0 ? 1 : n> passed;
    std::size_t i = 0;
    [[maybe_unused]] auto put = [&](auto&& arg) {
        using Arg = std::remove_cvref_t<decltype(arg)>;
        if constexpr (detail::IsOut<Arg>::value) {
            holders[i] = Variant(arg.target);
            passed[i] = Variant::Ref(holders[i]);
        } else {
            passed[i] = Variant(arg);
        }
        ++i;
    };
    (put(args), ...);
    control.FireEvent(event, std::span<Variant>(passed.data(), n));
    i = 0;
    [[maybe_unused]] auto take = [&](auto&& arg) {
        using Arg = std::remove_cvref_t<decltype(arg)>;
        if constexpr (detail::IsOut<Arg>::value) {
            using T = std::remove_cvref_t<decltype(arg.target)>;
            if (auto v = detail::FromVariant<T>(holders[i])) arg.target = *v;
        }
        ++i;
    };
    (take(args), ...);
}

}  // namespace tv
