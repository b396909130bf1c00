// The frame's script runner over the script engine.
#include "host/shell/script_runner.h"

#include "platform/script/engine.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QCoreApplication>

#include <exception>

namespace tv::shell {

namespace {

// The code and description of a failure that is no error of the script (one thrown by an object it called).
constexpr std::uint32_t kUnspecified = 0x80004005;

}  // namespace

struct CScriptRunner::State {
    script::Engine engine;
    bool alive = true;
    bool busy = false;
    Clock::Ms deadline = 0;  // 0: none
};

CScriptRunner::CScriptRunner(const Window* owner)
    : owner_(owner), code_(DefaultCode()), state_(std::make_shared<State>()) {
    state_->engine.SetLanguage(language_);
    // The program stays alive during a long run; a run past its time is interrupted.
    state_->engine.SetPoll([state = std::weak_ptr<State>(state_)] {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        DeliverPostedMessages();
        const std::shared_ptr<State> s = state.lock();
        if (s == nullptr || !s->alive || (s->deadline != 0 && Clock::Now() >= s->deadline)) {
            if (s != nullptr) s->engine.Interrupt();
        }
    });
}

WindowHandle CScriptRunner::Owner() const {
    return owner_ != nullptr ? owner_->Handle() : 0;
}

CScriptRunner::~CScriptRunner() {
    state_->alive = false;
    if (state_->busy) state_->engine.Interrupt();
}

bool CScriptRunner::Busy() const {
    return state_->busy;
}

void CScriptRunner::Interrupt() {
    state_->engine.Interrupt();
}

QString CScriptRunner::DefaultCode() {
    return QStringLiteral(
        "Function Initialization(param)\nDim Input\nInput = InputBox(\"\",param,\"Текст комментария\")\n"
        "Initialization = Input\nend Function\n");
}

void CScriptRunner::ResetScript() {
    script::Engine& engine = state_->engine;
    engine.SetLanguage(language_);
    engine.Reset();
    engine.SetLanguage(language_);
    engine.SetOwnerWindow(Owner());
}

script::Value CScriptRunner::RunFunction(const QString& function, const QString& argument) {
    const std::shared_ptr<State> state = state_;
    if (state->busy) return script::Value::String(QString());
    // Every way out of the run, an exception of any kind too, leaves the runner ready for the next one.
    struct BusyScope {
        State& state;
        explicit BusyScope(State& s) : state(s) { state.busy = true; }
        ~BusyScope() {
            state.busy = false;
            state.deadline = 0;
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    } busy(*state);
    if (timeoutMs_ > 0) state->deadline = Clock::Now() + timeoutMs_;
    const QString code = code_;
    const WindowHandle owner = Owner();
    script::ScriptError error;
    try {
        ResetScript();
        state->engine.AddCode(code);
        return state->engine.Run(function, {script::Value::String(argument)});
    } catch (const script::ScriptError& e) {
        error = e;
    } catch (const std::exception& e) {
        error.hresult = kUnspecified;
        error.number = static_cast<std::int32_t>(kUnspecified);
        error.description = QString::fromLocal8Bit(e.what());
        error.source = QStringLiteral("Talvane");
    } catch (...) {
        error.hresult = kUnspecified;
        error.number = static_cast<std::int32_t>(kUnspecified);
        error.description = QStringLiteral("Unspecified error");
        error.source = QStringLiteral("Talvane");
    }
    // A run whose runner went during it tells nobody.
    if (!state->alive) return script::Value::String(QString());
    const QString message = script::RunFailureText(error, function);
    Questions::Current().Message(owner, message, QStringLiteral("Jov.Assistant"), Buttons::Ok, Icon::None);
    return script::Value::String(QString());
}

}  // namespace tv::shell
