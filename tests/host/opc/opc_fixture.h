// OPC input components on a page, an OPC client over them whose host threads the stepped clock waits for, a fresh
// simulated network, and the notices that the client writes.
#pragma once

#include "base/component.h"
#include "host/opc/opc_client.h"
#include "platform/opc/simulated_server.h"
#include "tests/host/pages/page_fixture.h"

namespace tv::opc {

// An OPC input as far as the client uses it: its names, its automatic update and what the host delivers to it.
class FakeOpcInput final : public CJovBasicOle {
public:
    static void Describe(Members<FakeOpcInput>& m) {
        m.Property(9, "CurrTag", "Теги", &FakeOpcInput::tag);
        m.Property(10, "CurrSrv", "Серверы", &FakeOpcInput::server);
        m.Property(12, "CurrHost", "Хосты", &FakeOpcInput::host);
        m.Method(15, "SetComplex", "Значение и качество", &FakeOpcInput::SetComplex);
        m.Property(16, "AutoUpdate", "Автообновление", &FakeOpcInput::autoUpdate);
    }
    void SetComplex(Variant value, std::uint8_t quality) { delivered.emplace_back(std::move(value), quality); }

    QString tag, server, host;
    bool autoUpdate = false;
    std::vector<std::pair<Variant, std::uint8_t>> delivered;

protected:
    void OnCreate() override { SetNumberedCaption(QStringLiteral("Вход (OPC)")); }
};

struct Notice {
    std::int32_t type;
    std::uint32_t flags;
    QString text;
};

class OpcTest : public PageTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // What the client is given: these notices, the page's inputs, the run flag and the reachability below.
    OpcClient::Environment Environment(Clock::Ms reconnectSettle = 0);

    // An OPC input component on the page with these lists; its record's index.
    int AddInput(const QString& hosts, const QString& servers, const QString& tags, bool autoUpdate = false);
    FakeOpcInput& Input(int index) { return As<FakeOpcInput>(index); }
    // Starts the run as the run command does: the client collects and its hosts connect and read.
    void StartRun();
    // Steps the clock by the check period, so that every host is checked (and written) once.
    void NextCheck();
    // Lets the host threads do what they were given and delivers what they posted.
    void Deliver();
    std::vector<QString> Texts() const;
    bool Logged(const QString& text) const;

    std::shared_ptr<SimulatedNetwork> network;
    std::unique_ptr<OpcClient> client;
    std::vector<Notice> notices;
    std::map<QString, int> reachability;  // hosts that answer no ping
    bool running = false;
};

inline const QString kLocal = QStringLiteral("localhost");
inline const QString kSim = QString::fromLatin1(kSimulatedProgId);

}  // namespace tv::opc
