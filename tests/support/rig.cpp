// The rig: hosts real component libraries as the program does, with a design view and a run view of its own, a peer
// on every pin, a stepped clock and unattended questions.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "host/file/component_loader.h"
#include "host/file/headless_pages.h"
#include "host/file/project_saver.h"
#include "host/project/component_calls.h"
#include "platform/automation/registry.h"
#include "platform/surface/control_widget.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <bit>
#include <map>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

namespace rig {

namespace event = jov::event;
namespace message = jov::message;

namespace {

constexpr int kFirstControlId = 34000;
constexpr jov::PinType kManagerPinType = jov::PinType::IN_MANAGE;
constexpr tv::DispId kCompWidth = 206, kCompHeight = 207, kLeftX = 208, kLeftY = 209, kCaption = 210;
constexpr tv::DispId kUniqueIdent = 211, kSecondIdent = 212, kQueue = 232, kMeDispatch = 233;
constexpr tv::DispId kConnectionInfo = 228, kPostRunFromScada = 250, kQueOnRun = 252;
constexpr tv::DispId kRemoveAllChannels = 241, kApplyChannels = 242, kOnChangeGenParam = 246;
constexpr std::uint32_t kRunViewColor = 0xFFFFFF;

// Some code reads the application object (paths, settings), and appearances need the widget one; tests and the
// probe need not make it. It lives for the rest of the process, as the program's own does.
void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "talvane-rig";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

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

tv::Control* ControlOf(tv::WindowHandle handle) {
    return dynamic_cast<tv::Control*>(tv::Window::FromHandle(handle));
}

std::int32_t HandleArg(const tv::Variant& v) {
    return v.ToInt32().value_or(0);
}

void Put(std::span<tv::Variant> args, std::size_t index, tv::Variant value) {
    if (index < args.size() && args[index].IsByRef()) args[index].Deref() = std::move(value);
}

}  // namespace

float Sent::AsFloat() const {
    return std::bit_cast<float>(bits);
}

std::vector<float> Sent::Floats() const {
    const auto values = array.Floats();
    const auto n = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, values.size());
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The rig's end of one pin of a component: it records what the component sends there, feeds the component's inputs
// as a linked peer would, and answers resend requests.
class Peer final : public tv::Control, public tv::ValueReceiver {
public:
    Peer(Instance::Impl& owner, std::int32_t pin) : owner_(owner), pin_(pin) {}

    tv::ValueReceiver* QueryReceiver() override { return this; }
    tv::HResult Invoke(tv::DispId id, tv::InvokeKind kind, std::span<tv::Variant> args, tv::Variant* result) override {
        if (kind != tv::InvokeKind::PropertyGet || !args.empty()) return tv::HResult::MemberNotFound;
        if (id == kMeDispatch && result != nullptr)
            *result = tv::Variant(Self());
        else if (id == kCaption && result != nullptr)
            *result = tv::Variant(QStringLiteral("peer_%1").arg(pin_));
        else
            return tv::HResult::MemberNotFound;
        return tv::HResult::Ok;
    }

    void RefreshData(const tv::Arrival& in) override;
    void RefreshData2(const tv::ArrayArrival& in) override;
    void RefreshData5(const tv::DoubleArrival& in) override;
    void RefreshDataU(const tv::TypedArrival& in) override;
    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override;

    // Calls `deliver` on the receiver of every live instance of the component.
    template <class Deliver>
    void Feed(Deliver&& deliver);

    std::int32_t Pin() const { return pin_; }
    int requests = 0;
    std::optional<float> answer;
    bool linked = false;

private:
    Instance::Impl& owner_;
    std::int32_t pin_;
};

struct Instance::Impl {
    Rig::Impl* rig = nullptr;
    QString progId;
    std::unique_ptr<tv::Control> scheme;
    std::unique_ptr<tv::Control> op;
    bool targetOperator = false;
    std::vector<PublishedPin> pins;
    std::vector<Event> events;
    std::map<std::int32_t, std::unique_ptr<Peer>> peers;
    std::map<std::int32_t, std::vector<Sent>> sent;
    bool pinsChanged = false;
    std::unique_ptr<tv::ControlWidget> widget;  // the operator twin's, made at the first shot or input
    Qt::MouseButtons held;

    tv::ControlWidget* Widget() {
        if (widget == nullptr && op != nullptr && op->HasWindow()) widget = std::make_unique<tv::ControlWidget>(*op);
        return widget != nullptr && widget->Bound() != nullptr ? widget.get() : nullptr;
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, std::uint32_t modifiers);

    std::vector<tv::Control*> Live() const {
        std::vector<tv::Control*> live;
        for (tv::Control* c : {scheme.get(), op.get()})
            if (c != nullptr && c->HasWindow()) live.push_back(c);
        return live;
    }
    tv::Control& Target() const { return targetOperator && op != nullptr ? *op : *scheme; }
    Peer& PeerOn(std::int32_t pin);
    void Link(Peer& peer);
    void LinkNewPins();
    void Record(tv::WindowHandle from, Sent sent) {
        sent.fromOperator = op != nullptr && op->HasWindow() && op->Handle() == from;
        sent.order = ++sentCount;
        this->sent[sent.pin].push_back(std::move(sent));
    }
    std::uint64_t sentCount = 0;
    void StorePin(PublishedPin pin) {
        auto it = std::find_if(pins.begin(), pins.end(), [&](const PublishedPin& p) { return p.number == pin.number; });
        if (it != pins.end())
            *it = std::move(pin);
        else
            pins.insert(std::upper_bound(pins.begin(), pins.end(), pin.number,
                                         [](std::int32_t n, const PublishedPin& p) { return n < p.number; }),
                        std::move(pin));
        pinsChanged = true;
    }
};

template <class Deliver>
void Peer::Feed(Deliver&& deliver) {
    for (tv::Control* target : owner_.Live())
        if (tv::ValueReceiver* receiver = target->QueryReceiver()) deliver(*receiver);
}

void Peer::RefreshData(const tv::Arrival& in) {
    owner_.Record(in.sender,
                  {.route = Sent::Route::Value, .pin = pin_, .kind = in.kind, .label = in.label, .bits = in.bits});
}

void Peer::RefreshData2(const tv::ArrayArrival& in) {
    owner_.Record(in.sender, {.route = Sent::Route::Array,
                              .pin = pin_,
                              .kind = in.kind,
                              .label = in.label,
                              .array = in.array,
                              .count = in.count});
}

void Peer::RefreshData5(const tv::DoubleArrival& in) {
    owner_.Record(in.sender,
                  {.route = Sent::Route::Double, .pin = pin_, .kind = in.kind, .label = in.label, .value = in.value});
}

void Peer::RefreshDataU(const tv::TypedArrival& in) {
    Sent s{.route = Sent::Route::Typed, .pin = pin_, .label = in.label};
    if (in.value != nullptr) {
        s.kind = in.value->kind;
        s.typed = in.value->DeepCopy();
    }
    owner_.Record(in.sender, std::move(s));
}

void Peer::GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) {
    ++requests;
    if (!answer) return;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(*answer);
    const QString label;
    Feed([&](tv::ValueReceiver& r) { r.RefreshData(tv::Arrival{Handle(), pin_, label, bits, jov::kind::kFloat}); });
}

// --- the rig ----------------------------------------------------------------------------------------------------

struct Rig::Impl final : tv::ControlSite {
    tv::Window designView;
    tv::Window runView;
    tv::UnattendedQuestions questions;
    bool wasManual = false;
    int nextIndex = 0;
    std::int32_t generatorCount = -1;  // what event 120 answers; below 0 it stays unanswered
    std::vector<std::unique_ptr<Instance>> instances;
    std::unordered_map<const tv::Control*, Instance::Impl*> owners;
    std::vector<tv::ArrayView> buffers;  // owned by the design view, as the program's are, until it closes

    // Also finds instances still being created.
    Instance::Impl* OwnerOf(tv::WindowHandle handle) const {
        for (const auto& [control, owner] : owners)
            if (control->HasWindow() && control->Handle() == handle) return owner;
        return nullptr;
    }

    void OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) override;
    void Answer(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args);

    // A stored exchange, when given, is replayed over the defaults, as loading a project does.
    std::unique_ptr<tv::Control> MakeControl(const QUuid& classId, Instance::Impl& owner, bool operatorView,
                                             QString* error, const tv::PropertyStream* exchange = nullptr);
    // Links the twins, finishes both as new instances, and keeps the instance.
    Instance& Adopt(std::unique_ptr<Instance::Impl> impl);
    void Update(tv::Control& control, bool operatorView);
    void LinkNewPins() {
        for (const auto& i : instances)
            i->impl_->LinkNewPins();
    }
};

void Rig::Impl::OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) {
    auto owner = owners.find(&sender);
    if (owner == owners.end()) return;
    Answer(sender, id, args);
    Event e{.id = id, .fromOperator = sender.Parent() == &runView};
    e.args.reserve(args.size());
    for (const tv::Variant& a : args)
        e.args.push_back(a.Deref());
    owner->second->events.push_back(std::move(e));
}

// The host's answers. Some events are handled by the design view only, as in the program.
void Rig::Impl::Answer(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) {
    const bool design = sender.Parent() == &designView;
    switch (id) {
        case event::kDefineView:
            if (sender.Parent() == &runView) Put(args, 0, std::int32_t{1});
            return;
        case event::kGetJovIDispatch: {
            if (args.size() < 3) return;
            tv::Control* peer = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0])));
            if (peer == nullptr) return;
            tv::Variant dispatch, caption;
            if (Succeeded(peer->GetProperty(kMeDispatch, dispatch))) Put(args, 1, dispatch);
            if (Succeeded(peer->GetProperty(kCaption, caption))) Put(args, 2, caption);
            return;
        }
        case event::kGetFloatBuffer:
        case event::kGetStringBuffer:
        case event::kGetDoubleBuffer: {
            if (!design || args.size() < 5) return;
            const std::int32_t count = args[2].ToInt32().value_or(0);
            tv::ArrayView buffer = id == event::kGetFloatBuffer ? tv::ArrayView::NewFloats(jov::kArrayCapacity)
                                   : id == event::kGetStringBuffer
                                       ? tv::ArrayView::NewStrings(static_cast<std::size_t>(std::max(count, 0)))
                                       : tv::ArrayView::NewDoubles(static_cast<std::size_t>(std::max(count, 0)));
            Put(args, 3, static_cast<std::int32_t>(buffers.size()));
            Put(args, 4, buffer);
            buffers.push_back(std::move(buffer));
            return;
        }
        case event::kContactPinInformation: {
            if (!design || args.size() < 11) return;
            Instance::Impl* target = OwnerOf(static_cast<tv::WindowHandle>(HandleArg(args[0])));
            if (target == nullptr) return;
            PublishedPin pin{.number = args[1].ToInt32().value_or(0),
                             .shortName = args[2].ToText().value_or(QString()),
                             .description = args[3].ToText().value_or(QString()),
                             .x = args[4].ToFloat().value_or(0),
                             .y = args[5].ToFloat().value_or(0),
                             .side = static_cast<jov::PinSide>(args[6].ToInt32().value_or(0)),
                             .type = static_cast<jov::PinType>(args[7].ToInt32().value_or(0)),
                             .kind = args[8].ToInt32().value_or(0),
                             .flagA = args[9].ToBool().value_or(false),
                             .flagB = args[10].ToBool().value_or(false)};
            if (pin.number >= 1) target->StorePin(std::move(pin));
            return;
        }
        case event::kGetComponentInfo: {
            if (!design || args.size() < 3) return;
            tv::Control* c = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0])));
            if (c == nullptr || owners.find(c) == owners.end()) return;
            tv::Variant caption;
            if (Succeeded(c->GetProperty(kCaption, caption))) Put(args, 1, caption);
            Put(args, 2, c->ProgId());
            return;
        }
        case event::kGetGuid:
            if (design)
                Put(args, 1, QStringLiteral("{00000000-0000-0000-0000-%1}").arg(nextIndex, 12, 10, QChar(u'0')));
            return;
        case event::kGetProjectName:
            Put(args, 0, QStringLiteral("rig"));
            return;
        case event::kRequestChannels:
            // No measurement server: the lists are pushed empty.
            if (tv::Control* c = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args.empty() ? 0 : args[0])))) {
                c->Call(kRemoveAllChannels, {});
                c->Call(kApplyChannels, {});
            }
            return;
        case event::kChangeGenParam:
            if (args.size() >= 4)
                if (tv::Control* c = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0]))))
                    c->Call(kOnChangeGenParam, {args[1].Deref(), args[2].Deref(), args[3].Deref()});
            return;
        case event::kGetMaxQuanDac:
            if (generatorCount >= 0) Put(args, 0, generatorCount);
            return;
        case event::kGetScrollPosition:
        case event::kGetViewOffsets:
            Put(args, 0, std::int32_t{0});
            Put(args, 1, std::int32_t{0});
            return;
        default:
            return;
    }
}

std::unique_ptr<tv::Control> Rig::Impl::MakeControl(const QUuid& classId, Instance::Impl& owner, bool operatorView,
                                                    QString* error, const tv::PropertyStream* exchange) {
    auto control = tv::classes::Create(classId, error);
    if (control == nullptr) return nullptr;
    control->InitNew();
    if (exchange != nullptr) {
        control->Load(*exchange);
        // As the program does: the windows that a stream names belong to the run that saved it.
        control->PutProperty(kUniqueIdent, std::int32_t{0});
        control->PutProperty(kSecondIdent, std::int32_t{0});
    }
    owners[control.get()] = &owner;
    const int controlId = kFirstControlId + nextIndex++;
    if (!control->CreateControl(operatorView ? &runView : &designView, this, controlId, tv::Rect{}, true)) {
        owners.erase(control.get());
        if (error != nullptr) *error = QStringLiteral("the control of %1 refused its window").arg(owner.progId);
        return nullptr;
    }
    control->EnableWindow(false);
    return control;
}

// A new instance as the program finishes it: geometry for an operator instance, its identifier, its pins.
void Rig::Impl::Update(tv::Control& control, bool operatorView) {
    if (operatorView) {
        control.SendMessage(message::kBackColor, tv::WParam{kRunViewColor}, tv::LParam{0});
        tv::Variant width, height;
        control.GetProperty(kCompWidth, width);
        control.GetProperty(kCompHeight, height);
        control.MoveWindow(0, 0, width.ToInt32().value_or(0), height.ToInt32().value_or(0), true);
        control.PutProperty(kLeftX, std::int32_t{0});
        control.PutProperty(kLeftY, std::int32_t{0});
    }
    control.PutProperty(kUniqueIdent, static_cast<std::int32_t>(control.Handle()));
    control.SendMessage(message::kPublishPins, tv::WParam{0}, tv::LParam{1});
}

Peer& Instance::Impl::PeerOn(std::int32_t pin) {
    auto& peer = peers[pin];
    if (peer == nullptr) {
        peer = std::make_unique<Peer>(*this, pin);
        peer->CreateControl(&rig->designView, nullptr, 0, tv::Rect{}, false);
    }
    return *peer;
}

// Both ends learn of each other; the peer is ours and needs no telling.
void Instance::Impl::Link(Peer& peer) {
    peer.linked = true;
    for (tv::Control* c : Live())
        c->Call(kConnectionInfo, {static_cast<std::int32_t>(c->Handle()), peer.Pin(),
                                  static_cast<std::int32_t>(peer.Handle()), peer.Pin()});
}

void Instance::Impl::LinkNewPins() {
    // Linking may make the component publish again; go on until its pins stay as they are.
    for (int round = 0; pinsChanged && round < 16; ++round) {
        pinsChanged = false;
        const std::vector<PublishedPin> now = pins;
        for (const PublishedPin& pin : now) {
            if (pin.type == kManagerPinType) continue;
            Peer& peer = PeerOn(pin.number);
            if (!peer.linked) Link(peer);
        }
    }
}

// --- Instance ---------------------------------------------------------------------------------------------------

Instance::Instance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Instance::~Instance() = default;

tv::Control& Instance::Scheme() const {
    return *impl_->scheme;
}
tv::Control* Instance::Operator() const {
    return impl_->op.get();
}
tv::Control& Instance::Target() const {
    return impl_->Target();
}
const QString& Instance::ProgId() const {
    return impl_->progId;
}

tv::HResult Instance::Invoke(tv::DispId id, tv::InvokeKind kind, std::vector<tv::Variant> args, tv::Variant* result) {
    const tv::HResult hr = Target().Invoke(id, kind, args, result);
    impl_->rig->LinkNewPins();
    return hr;
}

tv::HResult Instance::Set(QStringView name, tv::Variant value) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return tv::HResult::UnknownName;
    return Invoke(*id, tv::InvokeKind::PropertyPut, {std::move(value)}, nullptr);
}

std::optional<tv::Variant> Instance::Get(QStringView name) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return std::nullopt;
    tv::Variant value;
    if (!Succeeded(Invoke(*id, tv::InvokeKind::PropertyGet, {}, &value))) return std::nullopt;
    return value;
}

std::optional<tv::Variant> Instance::Call(QStringView name, std::vector<tv::Variant> args) {
    const auto id = Target().GetIdOfName(name);
    if (!id) return std::nullopt;
    tv::Variant value;
    if (!Succeeded(Invoke(*id, tv::InvokeKind::Method, std::move(args), &value))) return std::nullopt;
    return value;
}

void Instance::Send(std::int32_t pin, float value, const QString& label) {
    SendBits(pin, std::bit_cast<std::uint32_t>(value), jov::kind::kFloat, label);
}

void Instance::SendInt(std::int32_t pin, std::int32_t value, std::int32_t kind, const QString& label) {
    SendBits(pin, static_cast<std::uint32_t>(value), kind, label);
}

void Instance::Unlink(std::int32_t pin) {
    Peer& peer = impl_->PeerOn(pin);
    peer.linked = false;
    for (tv::Control* c : impl_->Live())
        c->SendMessage(message::kUnlinkPeer, tv::WParam{peer.Handle()}, tv::LParam{pin});
}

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

void Instance::SendText(std::int32_t pin, const QString& text, const QString& label) {
    const tv::TypedValue value = tv::TypedValue::FromText(text, jov::kind::kText);
    SendTyped(pin, &value, label);
}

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

void Instance::SendArray(std::int32_t pin, const tv::ArrayView& array, std::int32_t count, std::int32_t kind,
                         const QString& label) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) {
        r.RefreshData2(tv::ArrayArrival{peer.Handle(), pin, label, array, count, kind});
    });
    impl_->rig->LinkNewPins();
}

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

void Instance::RequestResend(std::int32_t pin) {
    Peer& peer = impl_->PeerOn(pin);
    peer.Feed([&](tv::ValueReceiver& r) { r.GetUncertainData(peer.Handle(), pin, pin); });
    impl_->rig->LinkNewPins();
}

int Instance::ResendRequests(std::int32_t pin) const {
    auto it = impl_->peers.find(pin);
    return it != impl_->peers.end() ? it->second->requests : 0;
}

const std::vector<Sent>& Instance::SentOn(std::int32_t pin) const {
    static const std::vector<Sent> none;
    auto it = impl_->sent.find(pin);
    return it != impl_->sent.end() ? it->second : none;
}

const Sent* Instance::Last(std::int32_t pin) const {
    const auto& all = SentOn(pin);
    return all.empty() ? nullptr : &all.back();
}

void Instance::ClearSent() {
    impl_->sent.clear();
}
const std::vector<PublishedPin>& Instance::Pins() const {
    return impl_->pins;
}
const std::vector<Event>& Instance::Events() const {
    return impl_->events;
}

std::vector<const Event*> Instance::EventsOf(tv::DispId id) const {
    std::vector<const Event*> found;
    for (const Event& e : impl_->events)
        if (e.id == id) found.push_back(&e);
    return found;
}

void Instance::AnswerResend(std::int32_t pin, float value) {
    impl_->PeerOn(pin).answer = value;
}

void Instance::RelinkPins() {
    for (auto& [pin, peer] : impl_->peers) {
        const bool published = std::any_of(
            impl_->pins.begin(), impl_->pins.end(),
            [number = pin](const PublishedPin& p) { return p.number == number && p.type != kManagerPinType; });
        if (published) impl_->Link(*peer);
    }
    impl_->pinsChanged = true;
    impl_->rig->LinkNewPins();
}

// --- appearance and input ------------------------------------------------------------------------------------

QImage Instance::Shot(qreal ratio) {
    tv::ControlWidget* widget = impl_->Widget();
    return widget != nullptr ? widget->Render(ratio).copy() : QImage();
}

// Widgets that were never shown keep their resizes pending, so their children are not laid out yet; a screen would
// have shown them before any click.
static void SendPendingResizes(QWidget* w) {
    if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resize(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resize);
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        SendPendingResizes(child);
}

void Instance::Impl::Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, std::uint32_t modifiers) {
    tv::ControlWidget* w = Widget();
    if (w == nullptr) return;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    // A control shown by a real widget gets the mouse in the innermost widget under the point, as on a screen.
    SendPendingResizes(w);
    QWidget* target = w->childAt(x, y);
    if (target == nullptr) target = w;
    const QPointF local = target->mapFrom(w, QPointF(x, y));
    QMouseEvent event(type, local, w->mapToGlobal(QPointF(x, y)), button, held, QtModifiers(modifiers));
    QCoreApplication::sendEvent(target, &event);
    rig->LinkNewPins();
}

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

void Instance::Focus(bool in) {
    tv::ControlWidget* w = impl_->Widget();
    if (w == nullptr) return;
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
    QCoreApplication::sendEvent(w, &event);
    impl_->rig->LinkNewPins();
}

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
void Instance::Key(int qtKey, const QString& text, std::uint32_t modifiers) {
    KeyPress(qtKey, text, modifiers);
    KeyRelease(qtKey, text, modifiers);
}

// --- Rig --------------------------------------------------------------------------------------------------------

Rig::Rig() : impl_(std::make_unique<Impl>()) {
    EnsureApplication();
    impl_->wasManual = tv::Clock::IsManual();
    tv::Clock::SetManual(true);
    tv::Questions::Install(&impl_->questions);
    impl_->designView.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 1600, 1200), true);
    impl_->runView.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 1600, 1200), true);
}

Rig::~Rig() {
    while (!impl_->instances.empty())
        Destroy(impl_->instances.back().get());
    impl_->designView.DestroyWindow();
    impl_->runView.DestroyWindow();
    tv::DeliverPostedMessages();
    tv::Questions::Install(nullptr);
    tv::Clock::SetManual(impl_->wasManual);
}

Instance* Rig::Create(QStringView progIdOrClassId, bool withOperator, QString* error) {
    QUuid classId(progIdOrClassId.toString());
    if (classId.isNull()) {
        const auto found = tv::classes::ClassIdFromProgId(progIdOrClassId);
        if (!found) {
            if (error != nullptr) *error = QStringLiteral("%1 is not registered").arg(progIdOrClassId);
            return nullptr;
        }
        classId = *found;
    }
    auto impl = std::make_unique<Instance::Impl>();
    impl->rig = impl_.get();
    impl->progId = tv::classes::ProgIdFromClassId(classId);
    if (impl->progId.isEmpty()) impl->progId = progIdOrClassId.toString();
    impl->targetOperator = withOperator;
    // The operator twin comes first, as loading makes it.
    if (withOperator) {
        impl->op = impl_->MakeControl(classId, *impl, true, error);
        if (impl->op == nullptr) return nullptr;
        impl_->Update(*impl->op, true);
    }
    impl->scheme = impl_->MakeControl(classId, *impl, false, error);
    if (impl->scheme == nullptr) {
        if (impl->op != nullptr) {
            impl->op->Close();
            impl_->owners.erase(impl->op.get());
        }
        return nullptr;
    }
    return &impl_->Adopt(std::move(impl));
}

Instance& Rig::Impl::Adopt(std::unique_ptr<Instance::Impl> impl) {
    if (impl->op != nullptr) {
        impl->scheme->PutProperty(kSecondIdent, static_cast<std::int32_t>(impl->op->Handle()));
        impl->op->PutProperty(kSecondIdent, static_cast<std::int32_t>(impl->scheme->Handle()));
    }
    Update(*impl->scheme, false);
    instances.push_back(std::unique_ptr<Instance>(new Instance(std::move(impl))));
    Instance& instance = *instances.back();
    instance.impl_->LinkNewPins();
    return instance;
}

namespace {

[[noreturn]] void FailReopen(const QString& progId, const QString& reason) {
    throw std::runtime_error((progId + QStringLiteral(" saved and opened: ") + reason).toStdString());
}

// The program's records of an instance whose controls the rig keeps, as its model holds a loaded component.
int AddRecord(tv::CCommon& model, const QUuid& guid, const QString& progId, tv::Control& control, bool operatorView) {
    tv::CompRecord record(guid);
    record.progId = progId;
    record.classId = control.ClassId();
    record.isOperatorView = operatorView;
    record.page = 0;
    record.caption = tv::ReadText(control, kCaption).value_or(QString());
    const int index = model.AddComponent(std::move(record));
    model.SetInstance(index, {true, control.Handle(), &control});
    return index;
}

}  // namespace

Instance& Rig::SaveAndOpen(const Instance& saved) {
    const Instance::Impl& from = *saved.impl_;
    const QString& progId = from.progId;
    QTemporaryDir dir;
    if (!dir.isValid()) FailReopen(progId, QStringLiteral("no folder for the file"));
    const QString path = dir.filePath(QStringLiteral("saved.tpx"));

    // Saving: the instance stands on a page of the program's model, its operator twin first, as loading puts it.
    {
        tv::CCommon model;
        tv::HeadlessPages pages(model);
        pages.CreatePageFrame(QStringLiteral("Страница 1"));
        const QUuid guid = QUuid::createUuid();
        if (from.op != nullptr) {
            const int index = AddRecord(model, guid, progId, *from.op, true);
            model.Component(index).instanceRect = from.op->WindowRect();
        }
        AddRecord(model, guid, progId, *from.scheme, false);
        tv::ProjectMessages messages;
        if (!tv::SaveProject(model, pages, path, {}, messages))
            FailReopen(progId, QStringLiteral("the file was not written"));
        for (const tv::ProjectMessage& m : messages)
            FailReopen(progId, m.text);
    }

    // Opening: the reader's elements, each made into a control of the rig's and given its stored values by the
    // loader's own steps.
    tv::ReadResult read = tv::ReadProjectFile(path);
    if (read.status != tv::ReadStatus::Ok || read.content.items.empty())
        FailReopen(progId, QStringLiteral("the file was not read"));
    const auto* page = std::get_if<tv::PageElement>(&read.content.items.front());
    if (page == nullptr || page->components.empty()) FailReopen(progId, QStringLiteral("no component in the file"));

    tv::CCommon model;
    tv::HeadlessPages pages(model);
    tv::ProjectPageFrame* frame = pages.CreatePageFrame(QStringLiteral("Страница 1"));
    tv::ProjectMessages messages;
    tv::LoadContext context{model, messages, {}, false, path};
    auto impl = std::make_unique<Instance::Impl>();
    impl->rig = impl_.get();
    impl->progId = progId;
    impl->targetOperator = from.targetOperator;
    // A failure leaves no half-made instance behind.
    struct Unfinished {
        Rig::Impl& rig;
        std::unique_ptr<Instance::Impl>& impl;
        ~Unfinished() {
            if (impl == nullptr) return;
            for (auto* control : {&impl->op, &impl->scheme}) {
                if (*control == nullptr) continue;
                (*control)->Close();
                rig.owners.erase(control->get());
            }
        }
    } unfinished{*impl_, impl};
    for (const tv::ComponentElement& element : page->components) {
        const QUuid classId = tv::classes::ClassIdFromProgId(element.progId).value_or(element.classId);
        const tv::PropertyStream* exchange = element.exchange ? &*element.exchange : nullptr;
        QString error;
        std::unique_ptr<tv::Control>& made = element.isOperatorView ? impl->op : impl->scheme;
        if (made != nullptr) FailReopen(progId, QStringLiteral("two instances of one kind in the file"));
        made = impl_->MakeControl(classId, *impl, element.isOperatorView, &error, exchange);
        if (made == nullptr) FailReopen(progId, error);
        const int index = AddRecord(model, element.guid, element.progId, *made, element.isOperatorView);
        tv::CBasic& view = element.isOperatorView ? static_cast<tv::CBasic&>(frame->RunView()) : frame->DesignView();
        tv::LoadCommonAttributes(context, element, view);
        tv::LoadTypedProperties(context, element, index);
        if (exchange != nullptr) tv::GuardedLoad(*made, *exchange);
    }
    if (impl->scheme == nullptr) FailReopen(progId, QStringLiteral("no scheme instance in the file"));
    for (const tv::ProjectMessage& m : messages)
        FailReopen(progId, m.text);
    if (impl->op != nullptr) impl_->Update(*impl->op, true);
    return impl_->Adopt(std::move(impl));
}

QStringList RefusedProperties(const Instance& from, const Instance& to) {
    constexpr tv::DispId kFirstBaseId = 200;
    QStringList refused;
    for (const tv::VarInfo& property : from.Scheme().GetTypeInfo().Variables()) {
        tv::Variant value;
        if (property.id >= kFirstBaseId || !tv::Succeeded(from.Scheme().GetProperty(property.id, value))) continue;
        if (!tv::Succeeded(to.Scheme().PutProperty(property.id, value))) refused.append(property.name);
    }
    return refused;
}

std::vector<std::pair<QString, QStringList>> UnkeptChoices(const Instance& instance) {
    std::vector<std::pair<QString, QStringList>> unkept;
    for (const tv::VarInfo& property : instance.Scheme().GetTypeInfo().Variables()) {
        const qsizetype colon = property.doc.indexOf(u':');
        if (property.type != tv::VarType::BStr || colon < 0 || !property.doc.contains(u';')) continue;
        QStringList lost;
        QStringView rest = QStringView(property.doc).mid(colon + 1);
        for (qsizetype end = rest.indexOf(u';'); end >= 0; end = rest.indexOf(u';')) {
            const QString choice = (rest.startsWith(u' ') ? rest.mid(1, end - 1) : rest.left(end)).toString();
            rest = rest.mid(end + 1);
            tv::Variant back;
            if (!tv::Succeeded(instance.Scheme().PutProperty(property.id, tv::Variant(choice))) ||
                !tv::Succeeded(instance.Scheme().GetProperty(property.id, back)) ||
                back.ToText().value_or(QString()) != choice)
                lost.append(choice);
        }
        unkept.emplace_back(property.name, lost);
    }
    return unkept;
}

Instance& Rig::Make(QStringView progIdOrClassId, bool withOperator) {
    QString error;
    Instance* instance = Create(progIdOrClassId, withOperator, &error);
    if (instance == nullptr)
        throw std::runtime_error((progIdOrClassId.toString() + QStringLiteral(": ") + error).toStdString());
    return *instance;
}

Instance& Rig::MakeFromExchange(QStringView progId, const tv::PropertyStream& exchange) {
    const auto classId = tv::classes::ClassIdFromProgId(progId);
    if (!classId) throw std::runtime_error((progId.toString() + QStringLiteral(" is not registered")).toStdString());
    auto impl = std::make_unique<Instance::Impl>();
    impl->rig = impl_.get();
    impl->progId = progId.toString();
    QString error;
    impl->scheme = impl_->MakeControl(*classId, *impl, false, &error, &exchange);
    if (impl->scheme == nullptr)
        throw std::runtime_error((progId.toString() + QStringLiteral(": ") + error).toStdString());
    return impl_->Adopt(std::move(impl));
}

void Rig::Run(bool run) {
    struct Entry {
        tv::Control* control;
        std::int32_t queue;
    };
    std::vector<Entry> entries;
    for (const auto& i : impl_->instances) {
        for (tv::Control* c : {i->impl_->scheme.get(), i->impl_->op.get()}) {
            if (c == nullptr || !c->HasWindow()) continue;
            tv::Variant queue;
            c->GetProperty(kQueue, queue);
            entries.push_back({c, queue.ToInt32().value_or(20)});
        }
    }
    // The program's own ordering by queue, a shell sort: equal queues need not keep table order.
    for (std::size_t gap = entries.size() / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < entries.size(); ++i)
            for (std::size_t j = i; j >= gap && entries[j].queue < entries[j - gap].queue; j -= gap)
                std::swap(entries[j], entries[j - gap]);
    for (const Entry& e : entries) {
        if (!e.control->HasWindow()) continue;
        e.control->EnableWindow(run);
        e.control->SendMessage(message::kRunMode, tv::WParam{run}, tv::LParam{run});
    }
    for (std::int32_t group : {3, 2, 1}) {
        for (const auto& i : impl_->instances) {
            tv::Control* c = i->impl_->scheme.get();
            if (c == nullptr || !c->HasWindow()) continue;
            tv::Variant queOnRun;
            if (!Succeeded(c->GetProperty(kQueOnRun, queOnRun)) || queOnRun.ToInt32() != group) continue;
            c->Call(kPostRunFromScada, {std::int32_t{0}});
        }
    }
    impl_->LinkNewPins();
}

void Rig::SetGeneratorCount(std::int32_t count) {
    impl_->generatorCount = count;
}

void Rig::Wait(std::int64_t ms) {
    tv::Clock::Advance(ms);
    impl_->LinkNewPins();
}

void Rig::Destroy(Instance* instance) {
    auto it = std::find_if(impl_->instances.begin(), impl_->instances.end(),
                           [&](const auto& i) { return i.get() == instance; });
    if (it == impl_->instances.end()) return;
    Instance::Impl& impl = *instance->impl_;
    impl.widget.reset();
    for (auto* control : {&impl.op, &impl.scheme}) {
        if (*control == nullptr) continue;
        (*control)->Close();
        impl_->owners.erase(control->get());
        control->reset();
    }
    impl.peers.clear();
    impl_->instances.erase(it);
}

void Rig::Connect(Instance& from, std::int32_t outPin, Instance& to, std::int32_t inPin) {
    for (tv::Control* a : from.impl_->Live()) {
        for (tv::Control* b : to.impl_->Live()) {
            const auto ha = static_cast<std::int32_t>(a->Handle()), hb = static_cast<std::int32_t>(b->Handle());
            a->Call(kConnectionInfo, {ha, outPin, hb, inPin});
            b->Call(kConnectionInfo, {hb, inPin, ha, outPin});
        }
    }
    impl_->LinkNewPins();
}

void Rig::Disconnect(Instance& from, std::int32_t outPin, Instance& to, std::int32_t inPin) {
    for (tv::Control* a : from.impl_->Live()) {
        for (tv::Control* b : to.impl_->Live()) {
            a->SendMessage(message::kUnlinkPeer, tv::WParam{b->Handle()}, tv::LParam{outPin});
            b->SendMessage(message::kUnlinkPeer, tv::WParam{a->Handle()}, tv::LParam{inPin});
        }
    }
    impl_->LinkNewPins();
}

}  // namespace rig

namespace jov {

void PrintTo(PinType type, std::ostream* out) {
    struct Named {
        PinType type;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {PinType::OUT_SIGNAL, "OUT_SIGNAL"},
        {PinType::IN_SIGNAL, "IN_SIGNAL"},
        {PinType::OUT_BOOL, "OUT_BOOL"},
        {PinType::IN_BOOL, "IN_BOOL"},
        {PinType::OUT_POLYSIGNAL, "OUT_POLYSIGNAL"},
        {PinType::IN_POLYSIGNAL, "IN_POLYSIGNAL"},
        {PinType::OUT_CONTROLS, "OUT_CONTROLS"},
        {PinType::IN_CONTROLS, "IN_CONTROLS"},
        {PinType::OUT_POWER, "OUT_POWER"},
        {PinType::IN_POWER, "IN_POWER"},
        {PinType::OUT_ALL, "OUT_ALL"},
        {PinType::IN_ALL, "IN_ALL"},
        {PinType::OUT_STRING, "OUT_STRING"},
        {PinType::IN_STRING, "IN_STRING"},
        {PinType::OUT_PARRAY, "OUT_PARRAY"},
        {PinType::IN_PARRAY, "IN_PARRAY"},
        {PinType::OUT_MANAGE, "OUT_MANAGE"},
        {PinType::IN_MANAGE, "IN_MANAGE"},
        {PinType::OUT_PARRAY_STRING, "OUT_PARRAY_STRING"},
        {PinType::IN_PARRAY_STRING, "IN_PARRAY_STRING"},
        {PinType::OUT_EXCEL_INTERFACE, "OUT_EXCEL_INTERFACE"},
        {PinType::IN_EXCEL_INTERFACE, "IN_EXCEL_INTERFACE"},
        {PinType::OUT_DOUBLE, "OUT_DOUBLE"},
        {PinType::IN_DOUBLE, "IN_DOUBLE"},
        {PinType::OUT_STRUCTURE, "OUT_STRUCTURE"},
        {PinType::IN_STRUCTURE, "IN_STRUCTURE"},
    };
    const auto named =
        std::find_if(std::begin(kNames), std::end(kNames), [&](const Named& n) { return n.type == type; });
    if (named != std::end(kNames))
        *out << named->name;
    else
        *out << "pin type " << static_cast<std::int32_t>(type);
}

void PrintTo(PinSide side, std::ostream* out) {
    switch (side) {
        case PinSide::Left:
            *out << "Left";
            return;
        case PinSide::Right:
            *out << "Right";
            return;
        case PinSide::Top:
            *out << "Top";
            return;
        case PinSide::Bottom:
            *out << "Bottom";
            return;
    }
    *out << "pin side " << static_cast<std::int32_t>(side);
}

}  // namespace jov
