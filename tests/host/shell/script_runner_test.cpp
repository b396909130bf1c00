// The frame's script runner: the default text asks for a comment, a function runs with its text argument, and errors
// are told in a box and answer an empty text, after which the runner works again.
#include "host/shell/script_runner.h"

#include "platform/script/engine.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tv::shell {
namespace {

// Records the boxes and answers input boxes with a prepared text, running a callback inside the question first.
class Answers final : public UnattendedQuestions {
public:
    Answers() { Questions::Install(this); }
    ~Answers() override { Questions::Install(nullptr); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    Answer Message(WindowHandle, const QString& text, const QString& caption, Buttons, Icon) override {
        messages.append(caption + u'|' + text);
        return Answer::Ok;
    }
    std::optional<QString> InputText(WindowHandle, const QString& prompt, const QString& title,
                                     const QString& initial) override {
        inputs.append(prompt + u'|' + title + u'|' + initial);
        if (during) during();
        return typed;
    }
    QStringList messages, inputs;
    QString typed;
    std::function<void()> during;
};

TEST(ScriptRunner, TheDefaultTextAsksForACommentTitledByTheArgument) {
    Answers answers;
    answers.typed = QStringLiteral("насос включён");
    CScriptRunner runner(nullptr);
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Initialization"), QStringLiteral("Журнал")).ToString(),
              u"насос включён");
    EXPECT_EQ(answers.inputs, QStringList{"|Журнал|Текст комментария"});
    // A second run while the first waits in its input box answers an empty text at once.
    QString nested = QStringLiteral("unset");
    answers.during = [&] { nested = runner.RunFunction(QStringLiteral("Initialization"), {}).ToString(); };
    runner.RunFunction(QStringLiteral("Initialization"), QStringLiteral("x"));
    EXPECT_EQ(nested, u"");
    EXPECT_FALSE(runner.Busy());
    EXPECT_TRUE(answers.messages.isEmpty());
}

TEST(ScriptRunner, ErrorsAreToldWithTheirCodeAndLineOrTheMissingFunction) {
    Answers answers;
    CScriptRunner runner(nullptr);
    runner.SetCode(
        QStringLiteral("Function Twice(x)\nTwice = x & x\nEnd Function\nFunction Fail(x)\n"
                       "Fail = 1 / 0\nEnd Function\n"));
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Twice"), QStringLiteral("ab")).ToString(), u"abab");
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Fail"), {}).ToString(), u"");
    // Division by zero is the language's error 11 on the fifth line.
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0], u"Jov.Assistant|Error (800a000b)\tDivision by zero\t Строка 5");
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Missing"), {}).ToString(), u"");
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_EQ(answers.messages[1],
              u"Jov.Assistant|Ошибка выполнения сценария:\nВозможно, что при вызове неправильно указано название "
              u"функции.\nВы пытаетесь вызвать функцию- Missing");
    // After the failures the runner works as before.
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Twice"), QStringLiteral("c")).ToString(), u"cc");
}

// A script that never ends: Stop reaches it through the events that the run keeps handling, and so does a time
// limit; either ends it with the error box, and the runner works again.
TEST(ScriptRunner, AnEndlessRunEndsByStopOrByItsTimeLimit) {
    Answers answers;
    Clock::SetManual(true);
    Window frame;
    frame.CreateWindowAs(nullptr, 0, Rect{}, false);
    CScriptRunner runner(&frame);
    runner.SetCode(
        QStringLiteral("Function Spin(x)\nDo\nLoop\nEnd Function\nFunction Echo(x)\nEcho = x\nEnd Function\n"));
    const struct {
        const char* how;
        std::function<void()> during;
        std::int32_t timeout;
    } kStops[] = {
        {"stop", [&] { runner.Interrupt(); }, 0},
        {"time limit", [] { Clock::Advance(1500); }, 1000},
    };
    for (const auto& stop : kStops) {
        answers.messages.clear();
        runner.SetTimeout(stop.timeout);
        PostTask(frame.Handle(), stop.during);
        EXPECT_EQ(runner.RunFunction(QStringLiteral("Spin"), QStringLiteral("a")).ToString(), u"") << stop.how;
        ASSERT_EQ(answers.messages.size(), 1) << stop.how;
        EXPECT_TRUE(answers.messages[0].startsWith(u"Jov.Assistant|Error (80004004)\t"))
            << answers.messages[0].toStdString();
        EXPECT_FALSE(runner.Busy());
        EXPECT_EQ(runner.RunFunction(QStringLiteral("Echo"), QStringLiteral("b")).ToString(), u"b") << stop.how;
    }
    Clock::SetManual(false);
}

// Something other than a script error thrown during the run (here by the question an input box asks) is told like
// one, and leaves the runner ready.
TEST(ScriptRunner, AnyFailureLeavesTheRunnerReady) {
    Answers answers;
    CScriptRunner runner(nullptr);
    answers.during = [] { throw std::runtime_error("no answer"); };
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Initialization"), QStringLiteral("x")).ToString(), u"");
    EXPECT_FALSE(runner.Busy());
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith(u"Jov.Assistant|Error (80004005)\tno answer\t"))
        << answers.messages[0].toStdString();
    answers.during = nullptr;
    answers.typed = QStringLiteral("да");
    EXPECT_EQ(runner.RunFunction(QStringLiteral("Initialization"), QStringLiteral("x")).ToString(), u"да");
}

}  // namespace
}  // namespace tv::shell
