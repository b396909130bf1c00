// The frame's script runner over the script engine.
#include "host/shell/script_runner.h"

#include "platform/script/engine.h"
#include "platform/window/questions.h"

namespace tv::shell {

CScriptRunner::CScriptRunner(const Window* owner)
    : owner_(owner), code_(DefaultCode()), engine_(std::make_unique<script::Engine>()) {
    engine_->SetLanguage(language_);
}

WindowHandle CScriptRunner::Owner() const {
    return owner_ != nullptr ? owner_->Handle() : 0;
}

CScriptRunner::~CScriptRunner() = default;

QString CScriptRunner::DefaultCode() {
    return QStringLiteral(
        "Function Initialization(param)\nDim Input\nInput = InputBox(\"\",param,\"Текст комментария\")\n"
        "Initialization = Input\nend Function\n");
}

void CScriptRunner::ResetScript() {
    engine_->SetLanguage(language_);
    engine_->Reset();
    engine_->SetLanguage(language_);
    engine_->SetOwnerWindow(Owner());
}

script::Value CScriptRunner::RunFunction(const QString& function, const QString& argument) {
    if (busy_ || engine_ == nullptr) return script::Value::String(QString());
    busy_ = true;
    try {
        ResetScript();
        engine_->AddCode(code_);
        script::Value result = engine_->Run(function, {script::Value::String(argument)});
        busy_ = false;
        return result;
    } catch (const script::ScriptError& e) {
        // An error without a source is the engine's answer to a function name that the code lacks.
        const QString message =
            e.source.isEmpty()
                ? QStringLiteral(
                      "Ошибка выполнения сценария:\nВозможно, что при вызове неправильно указано название "
                      "функции.\nВы пытаетесь вызвать функцию- ") +
                      function
                : QStringLiteral("Error (%1)\t%2\t Строка %3")
                      .arg(QStringLiteral("%1").arg(e.hresult, 8, 16, QChar(u'0')), e.description,
                           QString::number(e.line));
        Questions::Current().Message(Owner(), message, QStringLiteral("Jov.Assistant"), Buttons::Ok, Icon::None);
    }
    busy_ = false;
    return script::Value::String(QString());
}

}  // namespace tv::shell
