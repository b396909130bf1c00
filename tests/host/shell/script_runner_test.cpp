// The frame's script runner: the default text asks for a comment, a function runs with its text argument, and errors
// are told in a box and answer an empty text, after which the runner works again.
#include "host/shell/script_runner.h"

#include "platform/script/engine.h"
#include "platform/window/questions.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tv::shell
