/*
 * Ties an OPC client to a simulated network and to the page's components through the callbacks of
 * its environment. The client reads the inputs and the run flag from the fixture and writes its
 * notices back into it. A test adds inputs, starts the run and steps the checks, and each step
 * ends by delivering what the host threads posted.
 */
#include "tests/host/opc/opc_fixture.h"

#include "platform/automation/registry.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"

namespace tv::opc {

void OpcTest::SetUpTestSuite() {
    PageTest::SetUpTestSuite();
    // The statics make the registration happen once per process, although every suite derived from
    // OpcTest comes through here.
    static jov::ComponentFactory<FakeOpcInput> factory(kOpcInputProgId, "");
    static const bool registered = (classes::RegisterFactory(&factory), true);
    (void)registered;
}

void OpcTest::SetUp() {
    PageTest::SetUp();
    network = std::make_shared<SimulatedNetwork>();
    InstallActivation(network);
    client = std::make_unique<OpcClient>(Environment());
}

OpcClient::Environment OpcTest::Environment(Clock::Ms reconnectSettle) {
    OpcClient::Environment env;
    env.log = [this](std::int32_t type, std::uint32_t flags, const QString& text) {
        notices.push_back({type, flags, text});
    };
    env.sources = [this] {
        std::vector<Control*> found;
        for (int i = 0; i < model.ComponentCount(); ++i)
            if (model.Component(i).progId == QLatin1String(kOpcInputProgId))
                if (Control* c = model.GetWindow(i)) found.push_back(c);
        return found;
    };
    env.running = [this] { return running; };
    // A host missing from the map answers 0; asking count first keeps the lookup from adding it.
    env.reachable = [this](const QString& host) { return reachability.count(host) != 0 ? reachability[host] : 0; };
    env.reconnectSettle = reconnectSettle;
    return env;
}

void OpcTest::TearDown() {
    // The client goes while the network is still installed. Messages are delivered last, so that
    // none is left for the next test.
    client.reset();
    InstallActivation(nullptr);
    network.reset();
    DeliverPostedMessages();
    PageTest::TearDown();
}

int OpcTest::AddInput(const QString& hosts, const QString& servers, const QString& tags, bool autoUpdate) {
    const int index = Create(kOpcInputProgId, true);
    FakeOpcInput& input = Input(index);
    input.host = hosts;
    input.server = servers;
    input.tag = tags;
    input.autoUpdate = autoUpdate;
    return index;
}

void OpcTest::StartRun() {
    // Set before the client starts, so env.running already answers true.
    running = true;
    client->OpcStartThread();
    Deliver();
}

void OpcTest::NextCheck() {
    Clock::Advance(kCheckPeriod);
    Deliver();
}

void OpcTest::Deliver() {
    // Each step by nothing waits for the host threads' jobs and delivers what they posted, whose handling may give
    // them more.
    for (int i = 0; i < 4; ++i)
        Clock::Advance(0);
}

std::vector<QString> OpcTest::Texts() const {
    std::vector<QString> texts;
    for (const Notice& n : notices)
        texts.push_back(n.text);
    return texts;
}

bool OpcTest::Logged(const QString& text) const {
    for (const Notice& n : notices)
        if (n.text == text) return true;
    return false;
}

}  // namespace tv::opc
