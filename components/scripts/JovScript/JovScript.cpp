// Programmable component: runs a VBScript program that the user writes in the component's own editor. The program
// sees the component as "This", a unit control as "Unit" and every other component of the project under a name made
// from its caption; values on the input become calls of its functions, and it sends on the output through "This".
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/scripts/JovScript/editor_host.h"
#include "components/scripts/JovScript/program_dialog.h"
#include "components/scripts/JovScript/script_program.h"
#include "components/scripts/common/install_folder.h"
#include "platform/automation/registry.h"
#include "platform/files/cp1251.h"
#include "platform/files/debug_output.h"
#include "platform/files/numbers.h"
#include "platform/script/dispatch_object.h"
#include "platform/script/engine.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "suite/clients/unit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

using jov::scripts::ScriptObject;
using tv::script::Value;

constexpr std::uint32_t kVersion = 0x30000;
constexpr int kUnitControlId = 205;
constexpr std::size_t kCommandLineLimit = 255;  // characters that a started program's command line may hold
const QString kDefaultCaption = QStringLiteral("Программируемый компонент");
// How long a wait on the stepped clock rests between looks at what was posted; the stepped clock wakes no event loop.
constexpr std::chrono::milliseconds kManualSlice{20};

// Keeps the program alive while the program runs or waits: the window system's events, then what was posted. With
// `rest` the thread rests until something comes (a clock timer, a post, the user) rather than spinning.
void PumpEvents(bool rest) {
    auto* app = QCoreApplication::instance();
    if (rest && app != nullptr && !tv::Clock::IsManual()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        if (app != nullptr) QCoreApplication::processEvents();
        if (rest && tv::DeliverPostedMessages() == 0) tv::WaitForPosted(kManualSlice);
    }
    tv::DeliverPostedMessages();
}

// What a call of the program needs beyond the component's own life. The program's polls process events, and one of
// them may close the project and destroy the component while its program still runs: the engine then unwinds into
// this state alone, and the component's frames below it see that it is gone and touch nothing of it.
struct RunState {
    tv::script::Engine engine;
    std::recursive_mutex receiving;
    bool alive = true;         // the component still exists
    bool interrupted = false;  // Stop or a close ended the call under way

    void Interrupt() {
        interrupted = true;
        engine.Interrupt();
    }
};

}  // namespace

class CJovScriptCtrl final : public CJovBasicOle, public jov::scripts::EditorHost {
public:
    static void Describe(tv::Members<CJovScriptCtrl>& m) {
        using C = CJovScriptCtrl;
        m.Method(1, "FillNaibList", "Элемент списка компонентов проекта", &C::FillNaibList);
        m.Property(2, "ScriptText", "Текст программы", &C::GetScriptText, &C::SetScriptText);
        m.Method(500, "scriptReady", "Разрешить (1) или остановить (0) выполнение программы", &C::scriptReady);
        m.Method(505, "Sleep_", "Пауза, мс", &C::Sleep_);
        m.Method(506, "UnitSetParamString", "Текстовый параметр компонента Unit", &C::UnitSetParamString);
        m.Method(507, "RefreshNeighbor", "Не действует", &C::RefreshNeighbor);
        m.Method(508, "GetHandle", "Окно компонента", &C::GetHandle);
        m.Method(511, "mLtoF", "Целое в число с плавающей точкой", &C::mLtoF);
        m.Method(512, "PutValueToArray", "Записать элемент выходного массива", &C::PutValueToArray);
        m.Method(513, "mFtoL", "Число с плавающей точкой в целое", &C::mFtoL);
        m.Method(514, "Send", "Выдать значение на выход", &C::Send);
        m.Method(515, "defNaibCall", "Вызов NeighborCall без соседа", &C::defNaibCall);
        m.Method(516, "ShellExecute", "Запустить программу", &C::ShellExecute);
        m.Method(517, "ShellKill", "Завершить запущенную программу", &C::ShellKill);
        m.Method(518, "ShowConsole", "Показать консоль", &C::ShowConsole);
        m.Method(519, "HideConsole", "Скрыть консоль", &C::HideConsole);
        m.Method(520, "PrintConsole", "Вывести строку в консоль", &C::PrintConsole);
        m.Method(521, "SendArray", "Выдать выходной массив", &C::SendArrayOut);
        m.Method(522, "SendDouble", "Выдать значение двойной точности", &C::SendDoubleOut);
        // Its first letter is the Cyrillic "с": scripts call it by that name.
        m.Method(523, "сomponent", "Компонент по названию", &C::Component);
        m.Method(524, "DebugOut", "Отладочный вывод", &C::DebugOut);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovScriptCtrl() {
        // A client of the measurement server: the host sends it the channel lists that the editor's menu offers.
        EnableConnectToServer();
        // A program that runs long keeps the program alive, so that Stop can reach it.
        run_->engine.SetPoll([] { PumpEvents(false); });
    }

    ~CJovScriptCtrl() override {
        run_->alive = false;
        run_->Interrupt();
        unit_.Destroy();
        if (process_ != nullptr) process_->kill();
    }

    // --- the members of the table ---

    std::int32_t FillNaibList(std::int32_t window, QString caption, tv::DispatchRef dispatch) {
        const auto handle = static_cast<tv::WindowHandle>(window);
        if (handle == 0 && caption.isEmpty()) {
            neighbours_.clear();
            AddSelfAndUnitObjects();
            return 0;
        }
        if (handle == Handle()) return 0;
        const QString scriptName = CaptionToScriptName(caption);
        if (scriptName.isEmpty()) return 0;
        for (const ScriptObject& n : neighbours_)
            if (n.scriptName == scriptName) return 0;
        neighbours_.push_back({handle, scriptName, jov::scripts::LowerCaptionKey(caption), dispatch});
        return 0;
    }

    QString GetScriptText() const { return script_; }
    void SetScriptText(QString text) {
        script_ = std::move(text);
        SetModifiedFlag();
    }

    std::int32_t scriptReady(std::int32_t isReady) {
        if (isReady == 0 || isReady == 1) ready_ = isReady == 1;
        return 0;
    }

    // Holds the program, as scripts that pace themselves expect, for that long on the clock; the thread goes on
    // handling its events meanwhile, so a Stop or a close ends the wait at once.
    std::int32_t Sleep_(std::int32_t ms) {
        if (ms <= 0) return 0;
        const std::shared_ptr<RunState> run = run_;
        const bool inCall = running_;
        const tv::Clock::Ms deadline = tv::Clock::Now() + ms;
        bool due = false;
        const tv::Clock::TimerId timer = tv::Clock::Start(ms, false, [&due] { due = true; });
        while (!due && run->alive && !(inCall && run->interrupted)) {
            PumpEvents(true);
            // Without an application object only the stepped clock fires timers.
            if (!tv::Clock::IsManual() && tv::Clock::Now() >= deadline) due = true;
        }
        tv::Clock::Stop(timer);
        return 0;
    }

    void UnitSetParamString(std::int32_t param, QString text) { unit_.SetTextParamA(param, tv::EncodeCp1251(text)); }
    void RefreshNeighbor(QString, QString, double, std::int32_t) {}
    std::int32_t GetHandle() { return static_cast<std::int32_t>(Handle()); }
    float mLtoF(std::int32_t value, std::int32_t) { return static_cast<float>(value); }
    std::int32_t mFtoL(float value) { return tv::TruncateToInt32(value); }

    void PutValueToArray(float value, std::int32_t index) {
        if (buffer_.IsNull() || buffer_.Count() == 0) return;
        const auto last = static_cast<std::int32_t>(std::min<std::size_t>(buffer_.Count(), jov::kArrayCapacity)) - 1;
        buffer_.WritableFloats()[static_cast<std::size_t>(std::clamp(index, 0, last))] = value;
    }

    void Send(QString helpString, tv::Variant parametr, std::int32_t kind) {
        const Value value = tv::script::FromVariant(parametr);
        if (jov::kind::IsFloat(kind)) {
            const auto f = static_cast<float>(value.ToHostDouble());
            SendValue(kOutput, helpString + HelpString(), std::bit_cast<std::int32_t>(f), kind);
        } else if (IsDoubleKind(kind)) {
            SendDouble(kOutput, helpString + HelpString(), kind, value.ToHostDouble());
        } else if (kind == jov::kind::kText) {
            outgoing_.kind = jov::kind::kText;
            outgoing_.payload = value.ToString();
            SendTypedValue(kOutput, helpString, &outgoing_);
            outgoing_.payload = std::monostate{};
        } else {
            SendValue(kOutput, helpString + HelpString(), value.ToLong(), kind);
        }
    }

    void SendDoubleOut(QString helpString, double value, std::int32_t kind) {
        if (IsDoubleKind(kind)) SendDouble(kOutput, helpString + HelpString(), kind, value);
    }

    void SendArrayOut(QString helpString, std::int32_t count) {
        if (buffer_.IsNull()) return;
        SendArray(kOutput, helpString, buffer_, std::clamp(count, 0, jov::kArrayCapacity), jov::kind::kFloatArray);
    }

    void defNaibCall() {
        const QString none;
        RefreshData(tv::Arrival{0, 0, none, 0, jov::kind::kInteger});
    }

    // Starts a program and forgets the one started before, ending it first. A command line too long for the
    // program's buffer is refused.
    void ShellExecute(QString program, QString parameters) {
        ShellKill(QString());
        if (program.size() + parameters.size() + 3 > static_cast<qsizetype>(kCommandLineLimit)) return;
        process_ = std::make_unique<QProcess>();
        process_->setProgram(program);
        process_->setArguments(QProcess::splitCommand(parameters));
        process_->start();
    }

    void ShellKill(QString) {
        if (process_ == nullptr) return;
        process_->kill();
        process_->waitForFinished(1000);
        process_.reset();
    }

    void ShowConsole() { tv::Fire(*this, jov::event::kShowScadaConsole); }
    void HideConsole() { tv::Fire(*this, jov::event::kHideScadaConsole); }
    void PrintConsole(QString text) { tv::Fire(*this, jov::event::kPrintScadaConsole, text); }
    void DebugOut(QString text) { tv::DebugOutput(text); }

    tv::DispatchRef Component(QString name) {
        const QString scriptName = CaptionToScriptName(name);
        for (const ScriptObject& n : neighbours_)
            if (n.scriptName == scriptName && n.dispatch.Get() != nullptr) return n.dispatch;
        return {};
    }

    // --- what the editor reads ---

    std::span<const ScriptObject> Neighbours() const override { return neighbours_; }
    bool HasUnit() const override { return unit_.HasWindow(); }
    QStringList ChannelNames() const override {
        QStringList names;
        for (const jov::ChannelRecord& c : ChannelLists().newChannels)
            names.append(c.name);
        return names;
    }
    QString InstallFolder() const override { return installFolder_; }
    void ApplyProgram(const QString& text, bool ready) override {
        SetScriptText(text);
        if (ready) ready_ = true;
    }
    tv::WindowHandle OwnerWindow() const override { return Handle(); }

private:
    enum Pin { kInput = 1, kOutput };

    static bool IsDoubleKind(std::int32_t kind) { return kind >= 14 && kind <= 16; }

    void OnCreate() override {
        // Script names are made only in script mode.
        SetScriptMode(true);
        SetNumberedCaption(kDefaultCaption);
        AddPin(jov::Input(kInput, jov::PinType::IN_ALL, "Возд-е", "Условные воздействия").Kind(jov::kind::kInteger));
        AddPin(
            jov::Output(kOutput, jov::PinType::OUT_ALL, "Связи", "Визуализация связей скрипта с другими компонентами")
                .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        unit_.Create(this, this, kUnitControlId, {}, false);
        installFolder_ = jov::scripts::ScadaFolder();
        jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, jov::kArrayCapacity, buffer_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        px.Exchange(QStringLiteral("Текст программы"), script_, jov::scripts::DefaultProgram());
        ClearExchangeBaseFlag();
        script_ = jov::scripts::UpgradeStartHeaders(script_);
        if (px.IsLoading()) script_ = jov::scripts::TranslateNames(script_, NamePairs(), false);
        SetModifiedFlag();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kRunMode) {
            if (wParam == 1) StartRun();
            if (wParam == 0) StopRun();
            return 0;
        }
        if (message == jov::message::kOpenSettings) {
            OpenEditor();
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnClose() override {
        quiet_ = true;
        if (running_) run_->Interrupt();
        if (script_.contains(QStringLiteral("onClose"))) {
            SetRunFlag(false);
            noObjects_ = true;
            if (!RunScript(QStringLiteral("onClose"), {Value::Long(0)})) return;
        }
        CJovBasicOle::OnClose();
    }

    // --- values in ---

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            const std::shared_ptr<RunState> run = run_;
            std::lock_guard lock(run->receiving);
            float param = 0;
            if (in.kind == jov::kind::kInteger) param = static_cast<float>(in.AsInt());
            if (jov::kind::IsFloat(in.kind)) param = in.AsFloat();
            if (!RunScript(QStringLiteral("NeighborCall"),
                           {Value::Long(in.kind), Value::String(in.label), Value::Single(param)}))
                return;
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        if (RunFlag()) {
            const std::shared_ptr<RunState> run = run_;
            std::lock_guard lock(run->receiving);
            if (!RunScript(QStringLiteral("NeighborCall"),
                           {Value::Long(in.kind), Value::String(in.label), Value::Double(in.value)}))
                return;
        }
        const auto truncated = static_cast<std::uint32_t>(tv::TruncateToInt32(in.value));
        CJovBasicOle::RefreshData(tv::Arrival{in.sender, in.pin, in.label, truncated, in.kind});
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        const QString* text = in.value != nullptr && in.value->kind == jov::kind::kText ? in.value->Text() : nullptr;
        if (in.pin == kInput && text != nullptr) {
            const std::shared_ptr<RunState> run = run_;
            std::lock_guard lock(run->receiving);
            if (!RunScript(QStringLiteral("NeighborCall"),
                           {Value::Long(jov::kind::kText), Value::String(in.label), Value::String(*text)}))
                return;
        }
        // Of the base's receiver only the report of a text applies, on any pin.
        if (ReportFlag() && text != nullptr) FireTextValue(ParentHandle(), in.pin, *text);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kInput) return;
        // A count beyond what any array of the system holds is taken at that capacity.
        const std::int32_t count = std::min(in.count > 0 ? in.count : in.count + 1, jov::kArrayCapacity);
        if (count <= 0) return;
        if (!RunFlag()) return;
        auto array = tv::script::ArrayData::Make({count - 1});
        const std::size_t available = in.array.Count();
        for (std::int32_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            array->elements[at] = Value::Single(at < available ? in.array.FloatAt(at) : 0.0f);
        }
        RunScript(QStringLiteral("NeighborCallArr"),
                  {Value::Long(count), Value::String(in.label), Value::ArrayOf(std::move(array))});
    }

    // --- the engine ---

    void AddSelfAndUnitObjects() {
        if (tv::Control* unit = unit_.GetControl())
            neighbours_.push_back({unit->Handle(), QStringLiteral("Unit"), QStringLiteral("Unit"), unit->Self()});
        if (HasWindow()) neighbours_.push_back({Handle(), QStringLiteral("This"), QStringLiteral("This"), Self()});
    }

    std::vector<jov::scripts::NamePair> NamePairs() const {
        std::vector<jov::scripts::NamePair> pairs;
        for (const ScriptObject& n : neighbours_)
            pairs.push_back({n.lowered, n.scriptName});
        return pairs;
    }

    void BuildScript() {
        if (built_) return;
        tv::script::Engine& engine = run_->engine;
        engine.SetLanguage(QStringLiteral("VBScript"));
        engine.Reset();
        engine.SetLanguage(QStringLiteral("VBScript"));
        engine.SetOwnerWindow(Handle());
        built_ = true;
        if (!noObjects_) {
            for (const ScriptObject& n : neighbours_)
                if (n.dispatch.object != nullptr && !n.scriptName.isEmpty())
                    engine.AddObject(n.scriptName, std::make_shared<tv::script::DispatchObject>(n.dispatch));
        }
        engine.AddCode(jov::scripts::TranslateNames(script_, NamePairs(), true));
    }

    // Runs a procedure of the program. Answers false when the component was destroyed during the call; the caller
    // then returns at once.
    bool RunScript(const QString& name, std::vector<Value> args) {
        if (!ready_) return true;
        const std::shared_ptr<RunState> run = run_;
        run->interrupted = false;
        try {
            // The module's own statements run while the code is added: they poll too, and a Stop may end them.
            running_ = true;
            BuildScript();
            if (!run->alive) return false;
            ready_ = false;
            run->engine.Run(name, std::move(args));
            if (!run->alive) return false;
            running_ = false;
            ready_ = true;
            dialog_.ClearErrorFlag();
        } catch (const tv::script::ScriptError& error) {
            if (!run->alive) return false;
            running_ = false;
            if (stopping_ && error.hresult == tv::script::Engine::kInterrupted) {
                // Stopped by the user: not a fault of the program.
                ready_ = true;
                return true;
            }
            if (quiet_) return true;
            ready_ = false;
            ReportError(error);
            // The project may have closed while the editor showed the error.
            if (!run->alive) return false;
        }
        return true;
    }

    void ReportError(const tv::script::ScriptError& error) {
        const QString text = QString::asprintf("\tError (%08x)\t", error.hresult) + error.description +
                             QStringLiteral("\t Строка %1").arg(error.line);
        dialog_.SetError(error.line, text);
        if (editorOpen_) {
            dialog_.ShowError();
            return;
        }
        editorOpen_ = true;
        dialog_.SetText(script_);
        const std::shared_ptr<RunState> run = run_;
        dialog_.Run();
        if (!run->alive) return;
        editorOpen_ = false;
    }

    void StartRun() {
        SetRunFlag(true);
        ready_ = true;
        built_ = false;
        RunScript(QStringLiteral("Initialization"), {Value::Long(0)});
    }

    void StopRun() {
        SetRunFlag(false);
        if (running_) {
            // The program is still in a call (a loop that does not end): it stops at its next step; onClose then runs
            // once the call has unwound.
            stopping_ = true;
            run_->Interrupt();
            CloseAfterStop();
            return;
        }
        RunScript(QStringLiteral("onClose"), {Value::Long(0)});
    }

    // The program's own polls deliver what is posted, so the task may come while the call is still unwinding: it
    // then waits for the next delivery.
    void CloseAfterStop() {
        tv::PostTask(Handle(), [this] {
            if (running_) {
                CloseAfterStop();
                return;
            }
            stopping_ = false;
            if (!RunFlag()) RunScript(QStringLiteral("onClose"), {Value::Long(0)});
        });
    }

    void OpenEditor() {
        dialog_.SetText(script_);
        dialog_.SetTitle(CaptionText());
        editorOpen_ = true;
        const std::shared_ptr<RunState> run = run_;
        dialog_.Run();
        if (!run->alive) return;
        editorOpen_ = false;
        built_ = false;
        dialog_.ClearErrorFlag();
    }

    std::shared_ptr<RunState> run_ = std::make_shared<RunState>();
    std::vector<ScriptObject> neighbours_;
    tv::CDUnit unit_;
    QString script_ = jov::scripts::DefaultProgram();
    QString installFolder_;
    bool built_ = false;
    bool editorOpen_ = false;
    bool ready_ = true;
    bool quiet_ = false;
    bool noObjects_ = false;
    bool running_ = false;   // a call of the program is under way
    bool stopping_ = false;  // Stop interrupted it
    tv::ArrayView buffer_;
    tv::TypedValue outgoing_;
    std::unique_ptr<QProcess> process_;
    jov::scripts::ProgramDialog dialog_{*this};
};

JOV_COMPONENT(CJovScriptCtrl, {.progId = "JOV.Script.1",
                               .name = "Программируемый компонент",
                               .group = jov::Group::Script,
                               .icon = "VB",
                               .help = "Программа на VBScript, которая видит компонент, блок Unit и соседей проекта",
                               .classId = "{9A9CF89E-3D15-4CC4-9F19-D9382A4747B5}"})
