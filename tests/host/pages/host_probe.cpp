/*
 * Probes run as ordinary components under the host and leave a trace that tests read back. The
 * run, post-run and window message handlers write an entry through Note first and then pass the
 * call on to CJovBasicOle, so the base class still does its work. One journal serves every probe
 * in the process, which is why entries carry the ProgID and the operator flag, and why a test
 * clears it before counting. RegisterProbes comes before any creation by ProgID.
 */
#include "tests/host/pages/host_probe.h"

#include "platform/automation/registry.h"

QString tv::ThisLibraryName() {
    return QStringLiteral("HostProbe");
}

namespace hostprobe {

namespace event = jov::event;

// The vector lives as long as the process, but a reference to one entry may dangle after the next
// Note, because growth can move the entries.
std::vector<Entry>& Journal() {
    static std::vector<Entry> journal;
    return journal;
}

// Returns copies in journal order, so entries noted later do not show up in a result already
// taken.
std::vector<Entry> JournalOf(const std::string& what) {
    std::vector<Entry> found;
    for (const Entry& e : Journal())
        if (e.what == what) found.push_back(e);
    return found;
}

void Probe::Describe(tv::Members<Probe>& m) {
    m.Method(1, "FillNeighbourList", "Список соседей", &Probe::FillNeighbourList);
    m.Method(4, "Poll", "Опрос", &Probe::Poll);
}

// Window 0 counts a reset and leaves the collected pairs alone: calls with 0, 5, 7, 0 end with two
// resets and the pairs for 5 and 7.
std::int32_t Probe::FillNeighbourList(std::int32_t window, QString caption, tv::DispatchRef) {
    if (window == 0)
        ++neighbourResets;
    else
        neighbours.emplace_back(window, std::move(caption));
    return 0;
}

void Probe::OnCreate() {
    SetNumberedCaption(QStringLiteral("Проба"));
    AddPin(jov::Input(kIn, jov::PinType::IN_SIGNAL, "Вход", "Входное значение"));
    AddPin(jov::Output(kOut, jov::PinType::OUT_SIGNAL, "Выход", "Удвоенный вход"));
    AddPin(jov::Input(kAll, jov::PinType::IN_ALL, "Всё", "Вход любого вида"));
    if (ProgId() == QLatin1String(kArrays)) {
        tv::Fire(*this, event::kGetFloatBuffer, static_cast<std::int32_t>(Handle()), true, jov::kArrayCapacity,
                 tv::Out(floatsIndex), tv::Out(floats));
        tv::Fire(*this, event::kGetFloatBuffer, static_cast<std::int32_t>(Handle()), true, std::int32_t{100},
                 tv::Out(moreFloatsIndex), tv::Out(moreFloats));
        // Shared by the two requests below, so the string buffer's index is overwritten by the
        // double buffer's; just the float indexes are kept in members.
        std::int32_t index = -1;
        tv::Fire(*this, event::kGetStringBuffer, static_cast<std::int32_t>(Handle()), true, std::int32_t{10},
                 tv::Out(index), tv::Out(strings));
        tv::Fire(*this, event::kGetDoubleBuffer, static_cast<std::int32_t>(Handle()), true, std::int32_t{20},
                 tv::Out(index), tv::Out(doubles));
    }
    AddPropertyManagerPin();
}

std::int32_t Probe::OnChangeGenParam(std::int32_t parameter, float value, QString) {
    Note("genparam", parameter);
    // Note has no parameter for the float, so it is added to the entry just pushed; nothing may be
    // noted in between.
    Journal().back().number = value;
    return 0;
}

void OldServerClientProbe::Describe(tv::Members<OldServerClientProbe>& m) {
    m.Method(jov::dispid::kFillDevices, "fillDevices", "Добавить устройство", &OldServerClientProbe::RefuseDevices);
}

std::int32_t OldServerClientProbe::RefuseDevices(std::int32_t, std::int32_t, std::int32_t) {
    throw std::runtime_error("no devices in this version");
}

void Probe::Note(std::string what, std::int64_t value) {
    Journal().push_back({std::move(what), ProgId(), Getqueue(), IsOperatorInstance(), value});
}

// The entry holds the enabled state as 0 or 1 from before the base class handles the switch.
void Probe::SetRunMode(bool run) {
    Note(run ? "run" : "stop", IsWindowEnabled());
    CJovBasicOle::SetRunMode(run);
}

void Probe::PostRunFromScada(std::int32_t unused) {
    Note("post", GetQueOnRun());
    CJovBasicOle::PostRunFromScada(unused);
}

void Probe::RefreshData(const tv::Arrival& in) {
    // An input of 1.5 leaves on kOut as 3 under the same label; values on other pins go to the
    // base class alone.
    if (in.pin == kIn) SendValue(kOut, in.label, in.AsFloat() * 2);
    CJovBasicOle::RefreshData(in);
}

tv::LResult Probe::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::message::kUserLevel) Note("level", static_cast<std::int64_t>(wParam));
    if (message == jov::message::kPublishPins) Note("publish", static_cast<std::int64_t>(wParam));
    if (message == jov::message::kServiceMode) Note("service", static_cast<std::int64_t>(wParam));
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void RegisterProbes() {
    // The static's initialiser runs once, so each test suite may call this again without
    // registering twice. The factories are static too, because the registry is handed their
    // addresses.
    static const bool registered = [] {
        static jov::ComponentFactory<Probe> probe(kProbe, "");
        static jov::ComponentFactory<Probe> twin(kTwin, "");
        static jov::ComponentFactory<Probe> arrays(kArrays, "");
        static jov::ComponentFactory<ServerClientProbe> serverClient(kServerClient, "");
        static jov::ComponentFactory<OldServerClientProbe> oldServerClient(kOldServerClient, "");
        static jov::ComponentFactory<Probe> script(kScript, "");
        static jov::ComponentFactory<Probe> initialization(kInitialization, "");
        static jov::ComponentFactory<Probe> assistant(kAssistant, "");
        for (tv::ClassFactory* f : std::initializer_list<tv::ClassFactory*>{
                 &probe, &twin, &arrays, &serverClient, &oldServerClient, &script, &initialization, &assistant})
            tv::classes::RegisterFactory(f);
        return true;
    }();
    (void)registered;
}

}  // namespace hostprobe
