/*
 * Provides the bench on which the component tests run: a host that answers and records events,
 * windows for design and run views, and helpers that create and link components. The suite setup
 * registers the classes and stops the clock, then each test gets its own windows. Make passes the
 * host to a new component, whose kind depends on the host's answer during creation. Teardown
 * destroys the components before it drains the message queue.
 */
#include "tests/base/probe.h"

#include "base/module.h"
#include "platform/automation/registry.h"

// Entries in the event log start with this name.
QString tv::ThisLibraryName() {
    return QStringLiteral("JovProbe");
}

namespace probe {

namespace {

class InnerBoxFactory final : public tv::ClassFactory {
public:
    tv::ClassIdentity Identity() const override { return {InnerBoxClassId(), QStringLiteral("Test.InnerBox.1")}; }
    std::unique_ptr<tv::Control> CreateInstance() override {
        auto box = std::make_unique<InnerBox>();
        box->Bind(nullptr, Identity(), box.get());
        return box;
    }
};

}  // namespace

jov::ComponentFactory<Probe>& ProbeFactory() {
    // Static, because registration is given its address.
    static jov::ComponentFactory<Probe> factory("JOV.Probe.1", "");
    return factory;
}

const QUuid& InnerBoxClassId() {
    static const QUuid id = tv::ClassIdForProgId(u"Test.InnerBox.1");
    return id;
}

void Host::OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) {
    // The answer goes through a by-reference argument: 1 makes an operator instance, 0 a scheme
    // instance.
    if (id == jov::event::kDefineView) args[0].Deref() = tv::Variant(viewAnswer);
    if (id == jov::event::kGetJovIDispatch) {
        const auto window = static_cast<tv::WindowHandle>(*args[0].ToInt32());
        // The cast yields null for a window that is no control, and the arguments then stay as
        // they were.
        if (auto* peer = dynamic_cast<tv::Control*>(tv::Window::FromHandle(window))) {
            tv::Variant caption;
            peer->GetProperty(jov::dispid::kCaption, caption);
            args[1].Deref() = tv::Variant(peer->Self());
            args[2].Deref() = caption;
        }
    }
    // Recorded after answering, so the copies include the answers. Deref stores values, not
    // references to the sender's variables.
    Event e{&sender, id, {}};
    for (const tv::Variant& a : args)
        e.args.push_back(a.Deref());
    events.push_back(std::move(e));
}

std::vector<Host::Event> Host::Of(tv::DispId id) const {
    std::vector<Event> found;
    for (const Event& e : events)
        if (e.id == id) found.push_back(e);
    return found;
}

void Scene::SetUpTestSuite() {
    // Every suite calls this, but the static lets registration happen once per process.
    static const bool registered = [] {
        tv::classes::RegisterFactory(&ProbeFactory());
        static InnerBoxFactory inner;
        tv::classes::RegisterFactory(&inner);
        return true;
    }();
    (void)registered;
    tv::Clock::SetManual(true);
}

void Scene::SetUp() {
    frame.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 1000, 800), true);
    design.CreateWindowAs(&frame, 1, tv::Rect::FromSize(0, 0, 1000, 800), true);
    run.CreateWindowAs(&frame, 2, tv::Rect::FromSize(0, 0, 1000, 800), true);
    otherFrame.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 1000, 800), true);
    otherDesign.CreateWindowAs(&otherFrame, 1, tv::Rect::FromSize(0, 0, 1000, 800), true);
}

void Scene::TearDown() {
    // Components go while their host and windows still exist; leftover messages are then delivered
    // so none reaches the next test.
    components.clear();
    tv::DeliverPostedMessages();
}

Probe& Scene::Make(tv::Window& view, std::int32_t answer) {
    std::unique_ptr<tv::Control> control = tv::classes::Create(ProbeFactory().Identity().classId);
    auto* probe = dynamic_cast<Probe*>(control.get());
    EXPECT_NE(probe, nullptr);
    probe->InitNew();
    host.viewAnswer = answer;
    // Ids count up from 34000, so the third component gets 34002.
    const int id = 34000 + static_cast<int>(components.size());
    EXPECT_TRUE(probe->CreateControl(&view, &host, id, tv::Rect::FromSize(0, 0, 100, 50), true));
    host.viewAnswer = 0;
    components.push_back(std::move(control));
    return *probe;
}

Probe& Scene::Scheme(tv::Window* view) {
    return Make(view != nullptr ? *view : design, 0);
}
Probe& Scene::Operator() {
    return Make(run, 1);
}

void Scene::Link(Probe& from, std::int32_t fromPin, Probe& to, std::int32_t toPin) {
    const auto a = static_cast<std::int32_t>(from.Handle());
    const auto b = static_cast<std::int32_t>(to.Handle());
    // Each end is told of the link with its own window and pin first.
    from.connectionInfo(a, fromPin, b, toPin);
    to.connectionInfo(b, toPin, a, fromPin);
}

}  // namespace probe
