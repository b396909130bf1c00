// The scenario: ordered steps, each a late-bound call on a neighbour component, run in passes with pauses on the
// clock, waits for other scenarios and a stop position; the steps come from its editor or a scenario file and take
// the variables that a variable list sends.
#include "base/component.h"
#include "components/scripts/JovAssistant/scenario_editor.h"
#include "components/scripts/common/install_folder.h"
#include "components/scripts/common/scenario_steps.h"
#include "platform/automation/registry.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "platform/sound/sound.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <array>

namespace {

namespace scripts = jov::scripts;
using scripts::Neighbour;
using scripts::ScenarioStep;

// NotifyScenarioNeighbours compares this id with the class of each neighbour to find the other
// scenarios, and the registration at the end of the file repeats it, so the two literals have to
// stay equal.
constexpr auto kClassId = "{28E8B929-4712-43A1-B7F4-1BF997240720}";
// Its lParam carries the serial of the pause that ended, which lets OnPauseDone drop a late one.
constexpr tv::Message kPauseDone = tv::UserMessage(1000);
// Passes between scenario windows with the sender's handle in wParam, so every scenario has to
// agree on the number and on that parameter.
constexpr tv::Message kScenarioDone = tv::UserMessage(1001);
constexpr std::uint32_t kPauseTimer = 1;
// Scenarios that start each other without a pause nest their runs; beyond this depth the run ends as broken.
constexpr int kMaxNesting = 64;

// One count shared by all scenario objects: nested runs go through different objects, and a
// counter held in each would not see the depth of the whole chain.
int& Nesting() {
    static int depth = 0;
    return depth;
}

// Counts one level for as long as it lives and gives it back on every way out of RunSteps, early
// returns included. Copying is deleted because a copy would give the same level back twice.
struct NestingScope {
    NestingScope() { ++Nesting(); }
    ~NestingScope() { --Nesting(); }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
    // The scope itself is already counted: the 64th nested run still goes ahead, the 65th is
    // refused.
    bool TooDeep() const { return Nesting() > kMaxNesting; }
};

}  // namespace

// The run is a state machine held in fields. Execute sets it up and RunSteps works through the
// steps until it has to pause, wait or end, then returns to the message loop. A pause comes back
// through OnPauseDone and an awaited scenario through OnScenarioDone; both enter RunSteps again at
// current_. Nothing blocks in between, so a Break or a new Execute can come at any such point.
class CJovAssistantCtrl final : public CJovBasicOle {
public:
    // RunSteps recognises Execute and Break by these very names in a step's member. "Wait" is not
    // among the entries: RunSteps carries that step out itself.
    static void Describe(tv::Members<CJovAssistantCtrl>& m) {
        using C = CJovAssistantCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "FillNeighbourList", "Список соседних компонентов", &C::FillNeighbourList);
        m.Method(2, "Execute", "Выполнить сценарий", &C::Execute);
        m.Property(3, "SetScriptText", "Текст сценария", &C::GetScriptText, &C::SetScriptText).Alias("ScriptText");
        m.Method(6, "Break", "Прервать выполнение сценария", &C::Break);
        m.Method(8, "BreakInfoBox", "Информационное сообщение", &C::BreakInfoBox);
        m.Method(9, "AlternativeInfoBox", "Сообщение с возможностью прервать сценарий", &C::AlternativeInfoBox);
        m.Property(10, "CycleQuantity", "Количество циклов", &C::GetCycleQuantity, &C::SetCycleQuantity);
        m.Property(11, "CycleWaitTime", "Время ожидания между циклами, с", &C::GetCycleWaitTime, &C::SetCycleWaitTime);
        m.Property(12, "HappyEndString", "Строка успешного выполнения сценария", &C::GetHappyEnd, &C::SetHappyEnd);
        m.Property(13, "BadEndString", "Строка прерывания сценария", &C::GetBadEnd, &C::SetBadEnd);
        m.Property(14, "ProcessString", "Строка процесса выполнения сценария", &C::GetProcess, &C::SetProcess);
        m.Method(15, "BreakPictureBox", "Сообщение с рисунком", &C::BreakPictureBox);
        m.Method(16, "Sound", "Звуковой сигнал", &C::Sound);
        m.Property(17, "StopPosition", "Позиция останова", &C::GetStopPosition, &C::SetStopPosition);
    }

    CJovAssistantCtrl() { SetScriptMode(true); }

    // The caller fills the list in a sequence: a call with window 0 and an empty caption empties
    // it and enters this component as "This", then one call follows for each neighbour. The result
    // is 0 on every path, so a caller cannot tell a neighbour that was left out from one that was
    // added.
    std::int32_t FillNeighbourList(std::int32_t window, QString caption, tv::DispatchRef dispatch) {
        const auto handle = static_cast<tv::WindowHandle>(window);
        if (handle == 0 && caption.isEmpty()) {
            neighbours_.clear();
            neighbours_.push_back({Handle(), GetCaption(), QStringLiteral("This"), GetmeDispatch()});
            return 0;
        }
        // The opening call has already entered this component; a second entry would list it twice.
        if (handle == Handle()) return 0;
        tv::IDispatch* object = dispatch.Get();
        // Neighbours without an object, with a null class id or with a program id on the excluded
        // list stay out, so the editor does not offer them and RebindSteps does not bind steps to
        // them.
        if (object == nullptr || object->ClassId().isNull() || excluded_.contains(object->ProgId())) return 0;
        neighbours_.push_back({handle, caption, CaptionToScriptName(caption), dispatch});
        return 0;
    }

    // The text is built anew from the steps at each read, so changes made in the editor show up
    // without anyone updating scriptText_.
    QString GetScriptText() {
        scriptText_ = scripts::FormatScriptText(steps_);
        return scriptText_;
    }
    // Replaces all steps. Neighbours are not looked up here; RebindSteps does that on entering run
    // mode and on opening the editor.
    void SetScriptText(QString text) {
        scriptText_ = std::move(text);
        steps_ = scripts::ParseScriptText(scriptText_);
        SetModifiedFlag();
    }

    std::int32_t GetCycleQuantity() const { return cycleQuantity_; }
    void SetCycleQuantity(std::int32_t v) {
        cycleQuantity_ = v;
        SetModifiedFlag();
    }
    float GetCycleWaitTime() const { return cycleWaitTime_; }
    void SetCycleWaitTime(float v) {
        cycleWaitTime_ = v;
        SetModifiedFlag();
    }
    QString GetHappyEnd() const { return happyEnd_; }
    void SetHappyEnd(QString v) {
        happyEnd_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetBadEnd() const { return badEnd_; }
    void SetBadEnd(QString v) {
        badEnd_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetProcess() const { return process_; }
    void SetProcess(QString v) {
        process_ = std::move(v);
        SetModifiedFlag();
    }
    // The position is a zero-based step index: 3 lets steps 0, 1 and 2 run and completes before
    // step 3. With 0 the run completes at once, and a value beyond the number of steps is never
    // met.
    std::int32_t GetStopPosition() const { return stopPosition_; }
    void SetStopPosition(std::int32_t v) {
        stopPosition_ = v;
        SetModifiedFlag();
    }

    // A run starts again from the first step; a pause or a wait of a run in progress is dropped with it.
    void Execute() {
        CancelPause();
        waiting_ = false;
        awaited_ = 0;
        // If a step of the present run made this call, the RunSteps loop further up the stack sees
        // a changed serial afterwards and leaves the new run alone.
        ++runSerial_;
        SendText(process_);
        running_ = true;
        current_ = 0;
        pass_ = 1;
        // Returns as soon as the run first pauses, waits or ends; messages drive the rest.
        RunSteps();
    }

    // Does nothing without a run, so the break text and the state 0 go out once for each broken
    // run.
    void Break() {
        if (!running_) return;
        CancelPause();
        current_ = static_cast<std::int32_t>(steps_.size());
        pass_ = cycleQuantity_;
        // Cleared before the texts and notifications below, which reach other components: a Break
        // that comes back from one of them finds no run and returns.
        running_ = false;
        waiting_ = false;
        awaited_ = 0;
        ++runSerial_;
        SendText(badEnd_);
        NotifyScenarioNeighbours();
        SendValue(kState, QString(), 0, jov::kind::kInteger);
    }

    void BreakInfoBox(QString info) {
        tv::Questions::Current().Message(Handle(), info, QStringLiteral("Сообщение"), tv::Buttons::Ok,
                                         tv::Icon::Information);
    }
    // The box is answered inside the step's call, so the run stands still until then. On Cancel,
    // Break ends the run and RunSteps notices it when the call returns.
    void AlternativeInfoBox(QString info) {
        const tv::Answer answer = tv::Questions::Current().Message(Handle(), info, QStringLiteral("Сообщение"),
                                                                   tv::Buttons::OkCancel, tv::Icon::None);
        if (answer == tv::Answer::Cancel) Break();
    }
    void BreakPictureBox(QString fileName) {
        scripts::ShowPictureBox(Handle(), scadaFolder_ + QStringLiteral("pictures/") + fileName);
    }
    // The operator's tone, 500 Hz for a second; it sounds beside the run, which goes on with its next step.
    void Sound() {
        // Computed at the first call and then shared by all scenarios.
        static const tv::PcmSound kTone = tv::SineTone(500, 1.0);
        tone_.Play(kTone);
    }

private:
    enum Pin { kExecute = 1, kInfo, kCycles, kWaitTime, kVariables, kState };

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Cценарий"));  // the first letter is a Latin C, as stored projects have it
        SetNumberedCaption(QStringLiteral("Сценарий"));
        using T = jov::PinType;
        using S = jov::PinSide;
        AddPin(kExecute, QStringLiteral("Выполнить"), QStringLiteral("Выполнить Сценарий"), 0.0f, 0.2f, S::Left,
               T::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kInfo, QStringLiteral("Инфо"), QStringLiteral("Информация о выполнении сценария"), 1.0f, 1.0f / 3,
               S::Right, T::OUT_STRING, jov::kind::kInteger, true, false);
        AddPin(kCycles, QStringLiteral("Циклы"), QStringLiteral("Количество циклов выполнения \"программы\" сценария"),
               0.0f, 0.4f, S::Left, T::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kWaitTime, QStringLiteral("Время"),
               QStringLiteral("Пауза между двумя циклами выполнения сценария (в мС)"), 0.0f, 0.6f, S::Left,
               T::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kVariables, QStringLiteral("Список"), QStringLiteral("Список переменных для работы"), 0.0f, 0.8f,
               S::Left, T::IN_STRING, jov::kind::kInteger, true, false);
        AddPin(kState, QStringLiteral("Состояние"), QStringLiteral("Конец работы сценария"), 1.0f, 2.0f / 3, S::Right,
               T::OUT_BOOL, jov::kind::kInteger, true, false);
        AddPropertyManagerPin();
        // Has to come first, as the path of the excluded list below is built on it, and later
        // those of the pictures and the editor's catalogue. File names are appended without a
        // slash, so the folder has to end in one.
        scadaFolder_ = scripts::ScadaFolder();
        // A list that cannot be read counts as empty text and does not keep the component from
        // being created.
        excluded_ = scripts::ParseExcludedList(
            tv::ReadTextFileUtf8(scadaFolder_ + QStringLiteral("_IDlist.inf")).value_or(QString()));
        received_.kind = jov::kind::kText;
        output_.kind = jov::kind::kText;
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        static const std::array<const char*, 5> kWidthNames{"Ширина первого столбца", "Ширина второго столбца",
                                                            "Ширина третьего столбца", "Ширина четвертого столбца",
                                                            "Ширина пятого столбца"};
        // The default 0 matters: while all the widths are 0, the editor works out widths of its
        // own.
        for (std::size_t c = 0; c < kWidthNames.size(); ++c)
            px.Exchange(QString::fromUtf8(kWidthNames[c]), widths_[c], 0);
        px.Exchange(QStringLiteral("Количество циклов"), cycleQuantity_, 1);
        px.Exchange(QStringLiteral("Время ожидания между циклами"), cycleWaitTime_, 0.0f);
        px.Exchange(QStringLiteral("Строка успешного выполнения сценария"), happyEnd_,
                    QStringLiteral("Сценарий успешно выполнен!"));
        px.Exchange(QStringLiteral("Строка прерывания сценария"), badEnd_,
                    QStringLiteral("Выполнение сценария прервано!"));
        px.Exchange(QStringLiteral("Строка процесса выполнения сценария"), process_,
                    QStringLiteral("Сценарий выполняется..."));
        // With the default 500, a scenario of fewer than 500 steps does not meet its stop position
        // and runs through all its passes.
        px.Exchange(QStringLiteral("Позиция останова"), stopPosition_, 500);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnClose() override {
        // Done before the base closes, while there may still be a window whose timer has to be
        // killed.
        CancelPause();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        // The base goes first because RunFlag() is read right after it. Entering run mode binds
        // the steps to the neighbours listed by then; leaving it breaks a run that is still in
        // progress, with the usual text and notifications.
        CJovBasicOle::SetRunMode(run);
        if (RunFlag())
            RebindSteps();
        else if (running_)
            Break();
    }

    void RefreshData(const tv::Arrival& in) override {
        // A 1 that arrives during a run is ignored, while a direct call of Execute starts the run
        // afresh.
        if (in.pin == kExecute) {
            // Only the integer 1 starts a run; a float 1.0 does not.
            if (RunFlag() && in.AsInt() == 1 && !running_) Execute();
        } else if (in.pin == kCycles) {
            const float cycles = in.AsFloat();
            if (cycles > 0) {
                // The fraction is cut off: 2.9 gives 2 passes. A value such as 0.5 gives 0, which
                // still makes one pass, since pass_ starts at 1 and the count is compared at the
                // end of a pass.
                cycleQuantity_ = tv::TruncateToInt32(cycles);
            } else {
                // Zero and negative counts become 1, and the corrected value goes back out through
                // the pin.
                cycleQuantity_ = 1;
                SendValue(kCycles, QStringLiteral("SetCurrent"), 1.0f);
            }
        } else if (in.pin == kWaitTime) {
            cycleWaitTime_ = in.AsFloat();  // seconds, whatever the pin's description says
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kVariables && in.value != nullptr) {
            // Kept as a copy of its own, and `text` points into it, so received_ must not change
            // until the list has been parsed.
            received_ = in.value->DeepCopy();
            if (const QString* text = received_.Text(); text != nullptr && received_.kind == jov::kind::kText) {
                scripts::ParsedVariables parsed = scripts::ParseVariableList(*text);
                // Replaces the whole list even when it is malformed: what the parser returned is
                // in use before the check below.
                variables_ = std::move(parsed.variables);
                // A line without a tab ends the list there, and the arrival goes no further.
                if (parsed.malformed) return;
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            OpenEditor();
            return 0;
        }
        if (message == kPauseDone) {
            OnPauseDone(static_cast<std::uint32_t>(lParam));
            return 0;
        }
        if (message == kScenarioDone) {
            OnScenarioDone(static_cast<tv::WindowHandle>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kPauseTimer) {
            CJovBasicOle::OnTimer(id);
            return;
        }
        // The timer would fire again at every interval; a pause ends once.
        KillTimer(kPauseTimer);
        // Goes through the same message as a pause of zero length, so both kinds end in
        // OnPauseDone with the same check of the serial.
        tv::PostMessage(Handle(), kPauseDone, 0, pauseSerial_);
    }

    // With several neighbours of one caption, the last one wins.
    void RebindSteps() {
        // A step whose caption matches no neighbour keeps the window and object it had; CallStep
        // tests the window before it makes a call.
        for (const Neighbour& n : neighbours_)
            for (ScenarioStep& s : steps_)
                if (s.caption == n.caption) {
                    s.window = n.window;
                    s.dispatch = n.dispatch;
                }
    }

    void OpenEditor() {
        // The editor lists the members of a step's object and colours steps without one, so the
        // bindings have to be current before it opens.
        RebindSteps();
        // The widths go by address and the editor writes into them directly; the steps come back
        // as the result.
        scripts::ScenarioEditorInput input{steps_,
                                           neighbours_,
                                           Handle(),
                                           GetmeDispatch(),
                                           QUuid(kClassId),
                                           GetCaption(),
                                           scadaFolder_,
                                           &widths_,
                                           [this](const QString& caption) { return CaptionToScriptName(caption); },
                                           [this](const QString& failure) { ReportFailure(failure); }};
        std::optional<std::vector<ScenarioStep>> edited = scripts::EditScenario(std::move(input));
        if (!edited) return;
        steps_.clear();
        // Here the rows deleted in the editor really go, and with them the rows for which no
        // object was chosen.
        for (ScenarioStep& s : *edited)
            if (!s.caption.isEmpty() && !s.deleted) steps_.push_back(std::move(s));
        RebindSteps();
        SetModifiedFlag();
    }

    // --- the run ---------------------------------------------------------------------------------------------

    bool OnSelf(const ScenarioStep& step) const { return step.window == Handle(); }

    // Goes on from current_ and returns at each pause, wait or end, to be entered again later. For
    // that reason current_ and pass_ are fields: a local would not survive from one entry to the
    // next.
    void RunSteps() {
        const NestingScope nesting;
        if (nesting.TooDeep()) {
            Break();
            return;
        }
        const std::uint32_t run = runSerial_;
        // Any call of a step may come back and end this run or start another one. running_ alone
        // would not show a restart, because it is true again by then; the serial shows it.
        const auto broken = [&] { return !running_ || runSerial_ != run; };
        for (;;) {
            while (current_ >= 0 && current_ < StepCount() && current_ != stopPosition_ &&
                   !IsSpecial(steps_[static_cast<std::size_t>(current_)].member)) {
                CallStep(current_);
                if (broken()) return;
                ++current_;
            }
            // Tested before the end of the list, so reaching the stop position completes the run
            // whatever passes are left.
            if (current_ == stopPosition_) {
                Complete();
                return;
            }
            if (current_ >= StepCount() || current_ < 0) {
                current_ = 0;
                // With three cycles, a pause follows passes 1 and 2, and the end of pass 3
                // completes the run. The pause is made even for a wait time of 0.
                if (pass_ < cycleQuantity_) {
                    StartPause(tv::TruncateToInt32(static_cast<double>(cycleWaitTime_) * 1000.0));
                    ++pass_;
                } else {
                    Complete();
                }
                return;
            }
            const ScenarioStep step = steps_[static_cast<std::size_t>(current_)];
            const bool self = OnSelf(step);
            if (step.member == u"Wait" && self) {
                const QString text = scripts::SubstituteVariable(step.params, variables_);
                // Moved on before the pause, because RunSteps starts again at current_ when the
                // pause ends and would otherwise pause for ever. The parameter is in milliseconds,
                // unlike the wait between cycles: "1500" here and 1.5 there pause equally long.
                ++current_;
                StartPause(tv::TruncateToInt32(tv::LeadingNumber(text)));
                return;
            }
            // A scenario that executes itself from a step is ended as broken, and the call is not
            // made.
            if (step.member == u"Execute" && self) {
                Break();
                return;
            }
            if (step.member == u"Execute") {
                // Set before the call: a scenario that ends at once tells us so before the call returns. A neighbour
                // that is unbound or gone gets no call and never ends, so the run waits until a Break.
                awaited_ = step.window;
                waiting_ = true;
                CallStep(current_);
                // current_ stays on this step until OnScenarioDone moves past it. If the neighbour
                // ended inside the call, the rest of the run has already gone on in a nested
                // RunSteps, so nothing may be touched here.
                return;
            }
            if (step.member == u"Break" && self) {
                CallStep(current_);
                return;
            }
            // "Wait" and "Break" on another neighbour are ordinary calls.
            CallStep(current_);
            if (broken()) return;
            ++current_;
        }
    }

    static bool IsSpecial(const QString& member) {
        return member == u"Wait" || member == u"Execute" || member == u"Break";
    }
    std::int32_t StepCount() const { return static_cast<std::int32_t>(steps_.size()); }

    // The run is marked as over before the neighbours hear of it, since the notification is
    // delivered at once and a notified scenario may start this one again from within.
    void Complete() {
        current_ = 0;
        running_ = false;
        NotifyScenarioNeighbours();
        SendText(happyEnd_);
        SendValue(kState, QString(), 1, jov::kind::kInteger);
    }

    // One late-bound call; nothing when the step is unbound, its neighbour gone or the member unknown.
    void CallStep(std::int32_t index) {
        if (index < 0 || index >= StepCount()) return;
        // A copy, so that a call which replaces steps_ does not take the step away while it is
        // being carried out.
        const ScenarioStep step = steps_[static_cast<std::size_t>(index)];
        if (step.window == 0 || !tv::IsWindow(step.window)) return;
        tv::IDispatch* object = step.dispatch.Get();
        if (object == nullptr) return;
        // Substituted at each call, not once at the start, so a variable list that arrives during
        // a run applies from the next step on.
        const QString text = scripts::SubstituteVariable(step.params, variables_);
        const tv::TypeInfo& info = object->GetTypeInfo();
        const int count = scripts::ArgumentCount(step.argTypes);
        const bool none = step.argTypes == u"void";
        tv::Variant result;
        try {
            if (step.kind == u"method") {
                for (const tv::FuncInfo& f : info.Functions()) {
                    if (f.name != step.member) continue;
                    std::vector<tv::Variant> args = scripts::ConvertArguments(step.argTypes, text, count);
                    if (none) args.clear();
                    object->Invoke(f.id, tv::InvokeKind::Method, args, &result);
                    return;
                }
            } else if (step.kind == u"property") {
                for (const tv::VarInfo& v : info.Variables()) {
                    if (v.name != step.member) continue;
                    std::vector<tv::Variant> args = scripts::ConvertArguments(step.argTypes, text, count);
                    // The put takes the last argument alone.
                    std::vector<tv::Variant> put;
                    if (!none && !args.empty()) put.push_back(std::move(args.back()));
                    object->Invoke(v.id, tv::InvokeKind::PropertyPut, put, &result);
                    return;
                }
            }
        } catch (...) {
            // A neighbour's failure stays there; the run goes on.
        }
    }

    void StartPause(std::int32_t ms) {
        CancelPause();
        pausing_ = true;
        ++pauseSerial_;
        // Even a pause of no length goes through the message queue. RunSteps returns first, so a
        // scenario of a thousand passes without wait time does not nest a thousand runs on the
        // stack.
        if (ms <= 0)
            tv::PostMessage(Handle(), kPauseDone, 0, pauseSerial_);
        else
            SetTimer(kPauseTimer, ms);
    }

    void CancelPause() {
        if (!pausing_) return;
        pausing_ = false;
        ++pauseSerial_;  // a pause that already posted its end is ignored when that arrives
        if (HasWindow()) KillTimer(kPauseTimer);
    }

    void OnPauseDone(std::uint32_t serial) {
        // Suppose pause 7 has posted its end and Execute then cancels it: the serial goes to 8,
        // and the next pause takes 9. The message with 7 still arrives, matches nothing and is
        // dropped.
        if (!pausing_ || serial != pauseSerial_) return;
        pausing_ = false;
        if (running_) RunSteps();
    }

    void OnScenarioDone(tv::WindowHandle sender) {
        // Ends of scenarios other than the awaited one are ignored. A neighbour that broke off
        // counts like one that completed, since both report through the same message.
        if (!waiting_ || awaited_ == 0 || sender != awaited_) return;
        ++current_;
        // Cleared before the run goes on, because RunSteps may set it again for the next scenario
        // it waits for.
        waiting_ = false;
        RunSteps();
    }

    void NotifyScenarioNeighbours() {
        const QUuid own(kClassId);
        const std::vector<Neighbour> neighbours = neighbours_;  // a notified scenario may refill the list
        for (const Neighbour& n : neighbours) {
            tv::IDispatch* object = n.dispatch.Get();
            // Sent, not posted: the receiver's run goes on inside this call. The list holds this
            // component too, but its own message finds waiting_ false and has no effect.
            if (object != nullptr && object->ClassId() == own) tv::Window::SendTo(n.window, kScenarioDone, Handle(), 0);
        }
    }

    void SendText(const QString& text) {
        output_.kind = jov::kind::kText;
        output_.SetDouble(-1.0);
        output_.payload = text;
        SendTypedValue(kInfo, HelpString(), &output_);
    }

    std::vector<Neighbour> neighbours_;
    std::vector<ScenarioStep> steps_;
    std::vector<scripts::Variable> variables_;
    QStringList excluded_;
    // In twips, one entry for each column of the editor's grid.
    std::array<std::int32_t, 6> widths_{};
    std::int32_t current_ = 0;
    std::int32_t stopPosition_ = 0;
    // Counts from 1 during a run.
    std::int32_t pass_ = 0;
    bool running_ = false;
    bool waiting_ = false;
    bool pausing_ = false;
    std::uint32_t pauseSerial_ = 0;
    std::uint32_t runSerial_ = 0;
    std::int32_t cycleQuantity_ = 0;
    float cycleWaitTime_ = 0;
    QString happyEnd_, badEnd_, process_;
    QString scadaFolder_;
    tv::WindowHandle awaited_ = 0;
    QString scriptText_;
    tv::TypedValue received_{.kind = -1};
    tv::TypedValue output_{.kind = -1};
    // A member because the tone goes on sounding after Sound has returned.
    tv::SoundPlayer tone_;
};

JOV_COMPONENT(CJovAssistantCtrl, {.progId = "JOV.Assistant.1",
                                  .name = "Сценарий",
                                  .group = jov::Group::Script,
                                  .icon = "☰",
                                  .help = "Выполняет по порядку шаги сценария: вызовы методов и установку свойств "
                                          "соседних компонентов, с паузами и ожиданием других сценариев",
                                  .classId = "{28E8B929-4712-43A1-B7F4-1BF997240720}"})
