// The rig: hosts real component libraries as the program does, with a design view and a run view of its own, a peer
// on every pin, a stepped clock and unattended questions. It answers the components' events, makes, runs, links and
// destroys them; what an instance is asked and fed, and saving and opening, have files of their own.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "host/project/instance_host.h"
#include "host/project/neighbour_lists.h"
#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "tests/support/rig_state.h"

#include <QApplication>

#include <algorithm>
#include <bit>
#include <ostream>
#include <stdexcept>

namespace rig {

namespace {

// Some code reads the application object (paths, settings), and appearances need the widget one; tests and the
// probe need not make it. It lives for the rest of the process, as the program's own does.
void EnsureApplication() {
    // Qt allows one application object in a process, so one made earlier by anyone is kept as it
    // is.
    if (QCoreApplication::instance() != nullptr) return;
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that. It is set only when all three are unset or empty; a platform chosen
    // by whoever runs the tests stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and the argv pointers for as long as it lives, so
    // these are static rather than locals of a function that returns at once.
    static int argc = 1;
    static char name[] = "talvane-rig";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Null both for a handle that names no window and for a window that is not a control; the callers
// that answer events test for it.
tv::Control* ControlOf(tv::WindowHandle handle) {
    return dynamic_cast<tv::Control*>(tv::Window::FromHandle(handle));
}

// Handles travel in event arguments as 32-bit integers. A value that does not convert gives 0.
std::int32_t HandleArg(const tv::Variant& v) {
    return v.ToInt32().value_or(0);
}

// An index past the end or an argument passed by value is skipped without a word, so an answer can
// be put without checking first how many arguments the component passed.
void Put(std::span<tv::Variant> args, std::size_t index, tv::Variant value) {
    if (index < args.size() && args[index].IsByRef()) args[index].Deref() = std::move(value);
}

}  // namespace

// Reinterprets the 32 bits rather than converting the number: 0x3F800000 reads as 1.0 here and as
// 1065353216 from AsInt. Which reading makes sense depends on `kind`.
float Sent::AsFloat() const {
    return std::bit_cast<float>(bits);
}

// The count is what the sender claimed and may disagree with the view, so it is clamped at both
// ends: 5 over a view of 3 gives 3 elements, and -2 gives none.
std::vector<float> Sent::Floats() const {
    const auto values = array.Floats();
    const auto n = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, values.size());
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n)};
}

// One peer serves a pin for every live twin of the instance, so the sender's handle is passed
// along with each record; the pin number alone would not tell the twins apart.
void Peer::RefreshData(const tv::Arrival& in) {
    owner_.Record(in.sender,
                  {.route = Sent::Route::Value, .pin = pin_, .kind = in.kind, .label = in.label, .bits = in.bits});
}

// View and count are stored just as they came, even when they disagree, so that a test can check
// the count itself; Floats does the clamping.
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

// The sender's value is reached through a pointer, so the record takes a deep copy that outlives
// the call. When the pointer is null the arrival is still recorded, with kind 0 and `typed` empty.
void Peer::RefreshDataU(const tv::TypedArrival& in) {
    Sent s{.route = Sent::Route::Typed, .pin = pin_, .label = in.label};
    if (in.value != nullptr) {
        s.kind = in.value->kind;
        s.typed = in.value->DeepCopy();
    }
    owner_.Record(in.sender, std::move(s));
}

// The request is counted before the check for an answer, so one that gets no reply is counted as
// well. A reply goes back on the same pin as a float, with an empty label and the peer's own
// handle as sender.
void Peer::GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) {
    ++requests;
    if (!answer) return;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(*answer);
    const QString label;
    Feed([&](tv::ValueReceiver& r) { r.RefreshData(tv::Arrival{Handle(), pin_, label, bits, jov::kind::kFloat}); });
}

// Events from a control missing in `owners` are dropped, which is why MakeControl registers a
// control before its creation goes on. Answering comes before recording, so the stored arguments
// hold the rig's answers. If the answer calls back into the component and it fires more events,
// those are recorded ahead of this one.
void Rig::Impl::OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) {
    auto owner = owners.find(&sender);
    if (owner == owners.end()) return;
    Answer(sender, id, args);
    Event e{.id = id, .fromOperator = sender.Parent() == &RunView()};
    e.args.reserve(args.size());
    for (const tv::Variant& a : args)
        e.args.push_back(a.Deref());
    owner->second->events.push_back(std::move(e));
}

// The host's answers. Some events are handled by the design view only, as in the program.
void Rig::Impl::Answer(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) {
    // An operator twin's parent is the run view, so the cases that test this flag leave its
    // requests unanswered, though OnControlEvent still records them.
    const bool design = sender.Parent() == &DesignView();
    switch (id) {
        // Only a control in the run view gets a 1; in the design view the argument keeps the value
        // the component passed in.
        case event::kDefineView:
            if (sender.Parent() == &RunView()) Put(args, 0, std::int32_t{1});
            return;
        // Argument 0 names the control asked about, and its dispatch and caption go into 1 and 2.
        // Any control's handle will do, so a component can look up a rig peer as well as another
        // instance.
        case event::kGetJovIDispatch: {
            if (args.size() < 3) return;
            tv::Control* peer = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0])));
            if (peer == nullptr) return;
            tv::Variant dispatch, caption;
            if (Succeeded(peer->GetProperty(kMeDispatch, dispatch))) Put(args, 1, dispatch);
            if (Succeeded(peer->GetProperty(kCaption, caption))) Put(args, 2, caption);
            return;
        }
        // Argument 2 is the wanted length, 3 receives the buffer's index and 4 the buffer. A float
        // buffer has the fixed capacity whatever length was asked for; the other two follow the
        // request, with a negative length taken as 0.
        case event::kGetFloatBuffer:
        case event::kGetStringBuffer:
        case event::kGetDoubleBuffer: {
            if (!design || args.size() < 5) return;
            const std::int32_t count = args[2].ToInt32().value_or(0);
            tv::ArrayView buffer = id == event::kGetFloatBuffer ? tv::ArrayView::NewFloats(jov::kArrayCapacity)
                                   : id == event::kGetStringBuffer
                                       ? tv::ArrayView::NewStrings(static_cast<std::size_t>(std::max(count, 0)))
                                       : tv::ArrayView::NewDoubles(static_cast<std::size_t>(std::max(count, 0)));
            // The index is read before the buffer is appended, so the first buffer gets 0. The
            // buffer is put into the arguments before it is moved into the list, since a
            // moved-from view could not be handed out.
            Put(args, 3, static_cast<std::int32_t>(buffers.size()));
            Put(args, 4, buffer);
            buffers.push_back(std::move(buffer));
            return;
        }
        // The pin goes to the instance whose handle is in argument 0, not to the sender as such.
        // Fields that do not convert fall back to zero, empty or false, and a pin whose number
        // ends up below 1 is not stored.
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
        // Only a control listed in `owners` is described; for another handle the arguments stay
        // untouched.
        case event::kGetComponentInfo: {
            if (!design || args.size() < 3) return;
            tv::Control* c = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0])));
            if (c == nullptr || owners.find(c) == owners.end()) return;
            tv::Variant caption;
            if (Succeeded(c->GetProperty(kCaption, caption))) Put(args, 1, caption);
            Put(args, 2, c->ProgId());
            return;
        }
        // The last group is `nextIndex` padded to twelve digits, so 7 gives 000000000007. The
        // counter moves when a control is made, not when this is asked, and it has already moved
        // on when that control's creation events arrive.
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
        // Argument 0 names the control to be told, which need not be the sender. The other three
        // are dereferenced first, so that it receives plain values and not references into the
        // sender's arguments.
        case event::kChangeGenParam:
            if (args.size() >= 4)
                if (tv::Control* c = ControlOf(static_cast<tv::WindowHandle>(HandleArg(args[0]))))
                    c->Call(kOnChangeGenParam, {args[1].Deref(), args[2].Deref(), args[3].Deref()});
            return;
        // A negative count means that no answer is given and the argument keeps the component's
        // own value; 0 is a real answer.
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
                                                    QString* error, const tv::PropertyStream* exchange,
                                                    bool* exchangeRefused) {
    // The program's own steps; the rig answers the events that creation fires, so it knows the control first.
    tv::Control* known = nullptr;
    auto control = tv::MakeInstanceControl(
        classId, exchange, operatorView ? static_cast<tv::Window*>(&RunView()) : &DesignView(), this,
        kFirstControlId + nextIndex++, error,
        [&](tv::Control& made) {
            // Registered from inside the creation, since the events fired from here on look their
            // owner up in `owners`. The pointer is kept so that a failed creation can be undone.
            known = &made;
            owners[known] = &owner;
        },
        exchangeRefused);
    if (control == nullptr) {
        // The pointer serves only as a key here and is not dereferenced, as the control may be
        // gone. A leftover entry would point at an instance that the caller is about to drop.
        if (known != nullptr) owners.erase(known);
        return nullptr;
    }
    // Controls stay disabled until Run(true) enables them.
    control->EnableWindow(false);
    return control;
}

// A new instance as the program finishes it: the view's colour and, unless it was opened at its stored place,
// geometry for an operator instance; its identifier, its pins.
void Rig::Impl::Update(tv::Control& control, bool operatorView, bool place) {
    if (operatorView) control.SendMessage(message::kBackColor, tv::WParam{kRunViewColor}, tv::LParam{0});
    // The twin goes to the origin of the run view at the size it reports itself, and its stored
    // position is set to match the window. A size that cannot be read counts as 0.
    if (operatorView && place) {
        tv::Variant width, height;
        control.GetProperty(kCompWidth, width);
        control.GetProperty(kCompHeight, height);
        control.MoveWindow(0, 0, width.ToInt32().value_or(0), height.ToInt32().value_or(0), true);
        control.PutProperty(kLeftX, std::int32_t{0});
        control.PutProperty(kLeftY, std::int32_t{0});
    }
    // The window handle doubles as the identifier, so it differs between the twins.
    control.PutProperty(kUniqueIdent, static_cast<std::int32_t>(control.Handle()));
    control.SendMessage(message::kPublishPins, tv::WParam{0}, tv::LParam{1});
}

// A peer is made when its pin is first needed and then kept, so one already there is reused when
// the component publishes the same pin number again.
Peer& Instance::Impl::PeerOn(std::int32_t pin) {
    auto& peer = peers[pin];
    if (peer == nullptr) {
        peer = std::make_unique<Peer>(*this, pin);
        peer->CreateControl(&rig->DesignView(), nullptr, 0, tv::Rect{}, false);
    }
    return *peer;
}

// Both ends learn of each other; the peer is ours and needs no telling.
void Instance::Impl::Link(Peer& peer) {
    // Marked before the component is called, because the calls below may make it publish its pins
    // again.
    peer.linked = true;
    // Each twin hears its own handle first, then the peer's. The peer uses the number of the pin
    // it serves, so for pin 3 both pin arguments are 3.
    for (tv::Control* c : Live())
        c->Call(kConnectionInfo, {static_cast<std::int32_t>(c->Handle()), peer.Pin(),
                                  static_cast<std::int32_t>(peer.Handle()), peer.Pin()});
}

// Does nothing while `pinsChanged` is false, so it is cheap to call after anything that may have
// made a component publish. The limit of 16 rounds keeps a component that publishes on every link
// from looping for ever; the flag then stays set and the next call carries on.
void Instance::Impl::LinkNewPins() {
    // Linking may make the component publish again; go on until its pins stay as they are.
    for (int round = 0; pinsChanged && round < 16; ++round) {
        // Cleared before the pass, so that a change made while linking raises it again and earns
        // another round. Clearing it afterwards would lose that change.
        pinsChanged = false;
        // A copy, because linking can change `pins` while the loop walks over them.
        const std::vector<PublishedPin> now = pins;
        for (const PublishedPin& pin : now) {
            if (pin.type == kManagerPinType) continue;
            Peer& peer = PeerOn(pin.number);
            if (!peer.linked) Link(peer);
        }
    }
}

// --- Rig --------------------------------------------------------------------------------------------------------

Rig::Rig() : impl_(std::make_unique<Impl>()) {
    EnsureApplication();
    // The clock mode belongs to the whole process, so the earlier one is remembered and the
    // destructor puts it back.
    impl_->wasManual = tv::Clock::IsManual();
    tv::Clock::SetManual(true);
    tv::Questions::Install(&impl_->questions);
    impl_->page = impl_->pages.CreatePageFrame(QStringLiteral("Страница 1"));
    impl_->RunView().ShowWindow(true);
}

Rig::~Rig() {
    // Destroy erases the entry it is given, so the loop ends; the newest instances go first.
    while (!impl_->instances.empty())
        Destroy(impl_->instances.back().get());
    impl_->pages.CloseAll();
    // Messages still posted are delivered while the clock is manual and the questions are
    // unattended, so a box raised this late gets an answer instead of waiting for a user. Both are
    // restored only after that.
    tv::DeliverPostedMessages();
    tv::Questions::Install(nullptr);
    tv::Clock::SetManual(impl_->wasManual);
}

Instance* Rig::Create(QStringView progIdOrClassId, bool withOperator, QString* error) {
    // Text that is not a class id parses to a null QUuid and is then looked up as a ProgID; a
    // valid class id skips the lookup.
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
    // A class without a ProgID goes by the text it was asked for with.
    if (impl->progId.isEmpty()) impl->progId = progIdOrClassId.toString();
    impl->targetOperator = withOperator;
    // The operator twin comes first, as loading makes it.
    if (withOperator) {
        impl->op = impl_->MakeControl(classId, *impl, true, error);
        if (impl->op == nullptr) return nullptr;
        // The twin's own pins are not stored, as pin events are taken from the design view only;
        // the scheme instance publishes the list that counts.
        impl_->Update(*impl->op, true);
    }
    impl->scheme = impl_->MakeControl(classId, *impl, false, error);
    if (impl->scheme == nullptr) {
        // The half-made pair is undone here: `owners` must lose the twin before `impl` dies, or it
        // would keep pointers to a control and an instance that no longer exist.
        if (impl->op != nullptr) {
            impl->op->Close();
            impl_->owners.erase(impl->op.get());
        }
        return nullptr;
    }
    return &impl_->Adopt(std::move(impl));
}

// Each twin is given the other's handle as its second identifier; an instance without a twin is
// left alone.
void Rig::Impl::JoinTwins(Instance::Impl& impl) {
    if (impl.op == nullptr || impl.scheme == nullptr) return;
    impl.scheme->PutProperty(kSecondIdent, static_cast<std::int32_t>(impl.op->Handle()));
    impl.op->PutProperty(kSecondIdent, static_cast<std::int32_t>(impl.scheme->Handle()));
}

// The twins are joined before the scheme instance publishes its pins, and linking comes last
// because it needs those pins. The returned reference survives later additions, since the list
// holds pointers to the instances.
Instance& Rig::Impl::Adopt(std::unique_ptr<Instance::Impl> impl) {
    JoinTwins(*impl);
    Update(*impl->scheme, false);
    // The constructor is private, so std::make_unique could not call it.
    instances.push_back(std::unique_ptr<Instance>(new Instance(std::move(impl))));
    Instance& instance = *instances.back();
    instance.impl_->LinkNewPins();
    return instance;
}

Instance& Rig::Make(QStringView progIdOrClassId, bool withOperator) {
    QString error;
    Instance* instance = Create(progIdOrClassId, withOperator, &error);
    if (instance == nullptr)
        throw std::runtime_error((progIdOrClassId.toString() + QStringLiteral(": ") + error).toStdString());
    return *instance;
}

void Rig::Run(bool run) {
    struct Entry {
        tv::Control* control;
        std::int32_t queue;
    };
    // Lower queues come first, and an unreadable queue counts as 20. With queues A 20, B 20, C 10,
    // D 20 the first pass, at gap 2, swaps A with C and leaves C, B, A, D, so B now runs before A.
    // A stable sort would give C, A, B, D instead.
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
        // Checked again, as an earlier component may have closed this window in its own run
        // handler.
        if (!e.control->HasWindow()) continue;
        e.control->EnableWindow(run);
        e.control->SendMessage(message::kRunMode, tv::WParam{run}, tv::LParam{run});
    }
    // Starts only after every entry has had the run mode message, and goes to scheme instances
    // alone, on stopping as well as on starting. Within a group the order is that of creation, and
    // a component whose value is none of the three gets no call.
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

void Rig::HandNeighbourLists() {
    // As the program hands them: every instance, its scheme instance standing back for its operator twin.
    std::vector<tv::Neighbour> neighbours;
    for (const auto& i : impl_->instances) {
        // The flag marks a scheme instance only while its operator twin has a window; without one
        // the scheme instance stands for itself.
        const bool twinned = i->impl_->op != nullptr && i->impl_->op->HasWindow();
        for (tv::Control* c : i->impl_->Live())
            neighbours.push_back({c->Handle(), i->impl_->progId, twinned && c == i->impl_->scheme.get()});
    }
    // The list is complete before the first receiver gets it, so all receivers are handed the same
    // entries, their own included.
    for (const auto& receiver : impl_->instances) {
        const QString& progId = receiver->impl_->progId;
        const bool scenario = progId == u"JOV.Assistant.1";
        if (!scenario && progId != u"JOV.Script.1") continue;
        for (tv::Control* target : receiver->impl_->Live())
            tv::HandNeighbourList(target->Handle(), neighbours, scenario);
    }
    impl_->LinkNewPins();
}

void Rig::SetGeneratorCount(std::int32_t count) {
    impl_->generatorCount = count;
}

void Rig::Wait(std::int64_t ms) {
    tv::Clock::Advance(ms);
    // Timers and posted messages can make a component publish new pins, which are linked before
    // the test goes on.
    impl_->LinkNewPins();
}

void Rig::Destroy(Instance* instance) {
    // The pointer is only compared until it is found in the list, so null or an instance already
    // destroyed is ignored.
    auto it = std::find_if(impl_->instances.begin(), impl_->instances.end(),
                           [&](const auto& i) { return i.get() == instance; });
    if (it == impl_->instances.end()) return;
    Instance::Impl& impl = *instance->impl_;
    // The widget is bound to the operator twin, so it goes before the twin does.
    impl.widget.reset();
    for (auto* control : {&impl.op, &impl.scheme}) {
        if (*control == nullptr) continue;
        (*control)->Close();
        // Erased after Close, so that events fired while closing still find their instance, and
        // before the reset, which clears the pointer used as the key.
        impl_->owners.erase(control->get());
        control->reset();
    }
    // Peers outlive both controls, so a component that is closing still has the other end of its
    // links.
    impl.peers.clear();
    // Frees the instance, and with it what `impl` refers to, so nothing may use either after this.
    impl_->instances.erase(it);
}

void Rig::Connect(Instance& from, std::int32_t outPin, Instance& to, std::int32_t inPin) {
    for (tv::Control* a : from.impl_->Live()) {
        for (tv::Control* b : to.impl_->Live()) {
            // With twins on both sides there are four pairings and eight calls. Each end is given
            // its own handle and pin first, then those of the far end.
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
            // Each side is told the other's handle but its own pin number, the reverse of what
            // might be expected from the handle.
            a->SendMessage(message::kUnlinkPeer, tv::WParam{b->Handle()}, tv::LParam{outPin});
            b->SendMessage(message::kUnlinkPeer, tv::WParam{a->Handle()}, tv::LParam{inPin});
        }
    }
    impl_->LinkNewPins();
}

}  // namespace rig

namespace jov {

// Kept in the enum's namespace because GoogleTest finds PrintTo by argument-dependent lookup.
// Published types are cast from whatever number arrived, so a value missing from the table prints
// as its number.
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
    // Each named side returns; any other number falls out of the switch to the line that prints
    // it.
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

// QString lives in the global namespace, so this overload must too for the lookup to find it. The
// quotes make an empty text or a trailing space visible.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
