// The rig hosts any registered component as the program would: it creates the instance (or the twin pair) from the
// real shared object, answers its events, links every pin to a peer of its own, records what leaves, feeds inputs,
// steps the clock and delivers what was posted. Tests and talvane-probe drive components only through it.
#pragma once

#include "base/contract.h"
#include "platform/automation/control.h"
#include "platform/automation/receiver.h"
#include "platform/automation/variant.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rig {

// One value that a component sent on one of its pins, as its linked peer received it.
struct Sent {
    enum class Route { Value, Array, Double, Typed };
    Route route = Route::Value;
    std::int32_t pin = 0;  // the component's own pin
    std::int32_t kind = 0;
    QString label;
    std::uint32_t bits = 0;  // Value: the 32 raw bits
    double value = 0;        // Double: the value
    tv::ArrayView array;     // Array: the view, and the count as sent
    std::int32_t count = 0;
    std::optional<tv::TypedValue> typed;  // Typed: a deep copy
    bool fromOperator = false;            // sent by the operator twin rather than the scheme instance
    std::uint64_t order = 0;              // its place among everything the instance sent, from 1

    float AsFloat() const;
    std::int32_t AsInt() const { return static_cast<std::int32_t>(bits); }
    std::vector<float> Floats() const;  // Array: the first `count` elements (at least 0)
};

// One event that the component fired to its host.
struct Event {
    tv::DispId id = 0;
    std::vector<tv::Variant> args;  // by-reference arguments as the rig answered them
    bool fromOperator = false;
};

// A pin as the scheme instance published it. Side and type keep whatever number arrived, named or not.
struct PublishedPin {
    std::int32_t number = 0;
    QString shortName, description;
    float x = 0, y = 0;
    jov::PinSide side{};
    jov::PinType type{};
    std::int32_t kind = 0;
    bool flagA = false, flagB = false;
};

class Rig;

// One component under test: its scheme instance, its operator twin when it has one, and the rig's peers on its pins.
class Instance {
public:
    tv::Control& Scheme() const;
    tv::Control* Operator() const;  // null without a twin
    // The instance that requests go to: the operator twin when the rig was asked for it, else the scheme instance.
    tv::Control& Target() const;

    // Properties and methods by name, as scripts and the host call them.
    tv::HResult Set(QStringView name, tv::Variant value);
    std::optional<tv::Variant> Get(QStringView name);
    std::optional<tv::Variant> Call(QStringView name, std::vector<tv::Variant> args = {});
    tv::HResult Invoke(tv::DispId id, tv::InvokeKind kind, std::vector<tv::Variant> args, tv::Variant* result);

    // Inputs, sent by the rig's peer linked to that pin, with the given label.
    void Send(std::int32_t pin, float value, const QString& label = {});
    void SendInt(std::int32_t pin, std::int32_t value, std::int32_t kind = jov::kind::kInteger,
                 const QString& label = {});
    void SendBits(std::int32_t pin, std::uint32_t bits, std::int32_t kind, const QString& label = {});
    void SendDouble(std::int32_t pin, double value, std::int32_t kind = jov::kind::kDouble, const QString& label = {});
    void SendText(std::int32_t pin, const QString& text, const QString& label = {});  // a typed value of kind 4
    void SendTyped(std::int32_t pin, const tv::TypedValue* value, const QString& label = {});  // null passes none
    void SendFloats(std::int32_t pin, const std::vector<float>& values, const QString& label = {});
    void SendTexts(std::int32_t pin, const std::vector<QString>& values, const QString& label = {});
    // An array as a sender hands it on: any view (null too), any count, any kind.
    void SendArray(std::int32_t pin, const tv::ArrayView& array, std::int32_t count, std::int32_t kind,
                   const QString& label = {});
    // Report mode, in which the component copies what it receives and sends to the host (jov::message::kReportMode).
    void SetReportMode(bool on);
    // The peer on `pin` asks the component to resend that output.
    void RequestResend(std::int32_t pin);
    // How often the component asked the peer on `pin` to send its value again.
    int ResendRequests(std::int32_t pin) const;

    // What left on a pin so far, oldest first; Last is null when nothing did.
    const std::vector<Sent>& SentOn(std::int32_t pin) const;
    const Sent* Last(std::int32_t pin) const;
    void ClearSent();

    // Pins as published (jov::message::kPublishPins) and every event fired so far.
    const std::vector<PublishedPin>& Pins() const;
    const std::vector<Event>& Events() const;
    std::vector<const Event*> EventsOf(tv::DispId id) const;

    // Answers the peer on `pin` gives when the component asks it to resend (the value is sent back on that pin).
    void AnswerResend(std::int32_t pin, float value);

    // Links every peer again (connectionInfo once more) after the component rebuilt its pins; the rig links new pins
    // itself.
    void RelinkPins();
    // Takes the rig's peer off the pin, as the host removes a link (until the component publishes its pins again).
    void Unlink(std::int32_t pin);

    const QString& ProgId() const;

    // The operator twin's appearance, painted through the widget that a run view binds to it; a null image without
    // a twin. `ratio` is the device pixel ratio of the screen it stands for.
    QImage Shot(qreal ratio = 1.0);
    // Mouse and keys, delivered as Qt events to that widget (so they reach the twin only while its window is
    // enabled, that is while running). Coordinates are the twin's own; buttons and modifiers are tv::button and
    // tv::modifier bits, keys Qt's key numbers.
    void Press(int x, int y, std::uint32_t button = 1, std::uint32_t modifiers = 0);
    void Release(int x, int y, std::uint32_t button = 1, std::uint32_t modifiers = 0);
    void Click(int x, int y, std::uint32_t button = 1, std::uint32_t modifiers = 0);
    void DoubleClick(int x, int y, std::uint32_t button = 1, std::uint32_t modifiers = 0);
    void Move(int x, int y, std::uint32_t buttons = 0, std::uint32_t modifiers = 0);
    void Wheel(int x, int y, int delta, std::uint32_t modifiers = 0);
    // The pointer leaves the widget; the keyboard focus comes to it or leaves it.
    void Leave();
    void Focus(bool in);
    void KeyPress(int qtKey, const QString& text = {}, std::uint32_t modifiers = 0);
    void KeyRelease(int qtKey, const QString& text = {}, std::uint32_t modifiers = 0);
    void Key(int qtKey, const QString& text = {}, std::uint32_t modifiers = 0);

    struct Impl;

private:
    friend class Rig;
    explicit Instance(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;

public:
    ~Instance();
};

// The names of the properties of `from` that `to` refuses when each is put as `from` reads it, as a settings sheet
// puts them back; the base's own ids, from 200, are left out.
QStringList RefusedProperties(const Instance& from, const Instance& to);
// The text properties of the scheme instance whose description offers choices ("label: one; two;", as the property
// pane lists them), each with the choices that do not read back as put; those that offer none are left out.
std::vector<std::pair<QString, QStringList>> UnkeptChoices(const Instance& instance);

class Rig {
public:
    // A rig with a design view and a run view, a stepped clock and unattended questions. It makes the widget
    // application when the process has none (under Qt's offscreen platform when there is no display).
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Creates the component from its shared object by ProgID (or class id text), publishes and links its pins.
    // With `withOperator`, the operator twin is made as well (before the scheme instance, as loading does) and
    // becomes the target of requests. Null with `error` set when the component cannot be created.
    Instance* Create(QStringView progIdOrClassId, bool withOperator = false, QString* error = nullptr);
    // Create for a test that cannot go on without the instance: when it cannot be made, it throws with the ProgID and
    // the reason, which fails the test where it stands.
    Instance& Make(QStringView progIdOrClassId, bool withOperator = false);

    // Make as loading makes an instance from a stored element that holds the exchange and no typed properties:
    // `exchange` is replayed over the defaults before the window is made, so that a stored version chooses the pins,
    // and once more when the window is made and the identifier given; with an operator twin, on it too. A stream that
    // the component cannot read fails the test, as the program would open it at its defaults.
    Instance& MakeFromExchange(QStringView progId, const tv::PropertyStream& exchange, bool withOperator = false);

    // Run mode as the host does it: jov::message::kRunMode to every instance, then PostRunFromScada by group 3, 2, 1.
    void Run(bool run);
    // The neighbour lists that the host hands before a start, by the host's own code: every scenario and
    // programmable component gets the reset call of its method 1, then one call for each instance with a caption
    // (by its operator twin when it has one; a scenario gets no block controls or group boxes; a failing one is
    // skipped).
    void HandNeighbourLists();
    // Steps the clock and delivers what was posted.
    void Wait(std::int64_t ms);
    // The number of generator outputs that the host tells when a component asks (event 120); unanswered by default.
    void SetGeneratorCount(std::int32_t count);
    // Closes and destroys one instance (both twins).
    void Destroy(Instance* instance);

    // The view of a page that is shown while a project is saved: the one of the target, where requests go, as a
    // user edits an instance in the view that shows it; or either view.
    enum class ShownView { OfTarget, Design, Run };
    // The instance as a saved project brings it back: `saved` (both twins) is written into a project file by the
    // program's own save, the file is read by its own reader, and a new instance is made from it as loading makes
    // one (the stored property exchange replayed over the defaults, then the stored attributes and properties put).
    // As the program's save does, the instance of the shown view first hands its properties and exchange to its
    // twin, so that both twins of `saved` and of the new instance hold the shown instance's settings; `saved` stays
    // as it is otherwise. Throws, failing the test where it stands, when the file cannot be written or read, a twin
    // refuses a value handed over, or the new instance refuses one of its stored properties.
    Instance& SaveAndOpen(const Instance& saved, ShownView shown = ShownView::OfTarget);

    // Links an output of one instance to an input of another, as the host wires a link (connectionInfo on both ends,
    // for every pairing of their instances).
    void Connect(Instance& from, std::int32_t outPin, Instance& to, std::int32_t inPin);
    void Disconnect(Instance& from, std::int32_t outPin, Instance& to, std::int32_t inPin);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rig

namespace jov {
// Test failures show a published side or type by its name, and by its number when it has none.
void PrintTo(PinType type, std::ostream* out);
void PrintTo(PinSide side, std::ostream* out);
}  // namespace jov

// Test failures show a text as its characters.
void PrintTo(const QString& text, std::ostream* out);
