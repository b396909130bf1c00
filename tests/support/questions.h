// Message boxes (and boxes of a component's own making) answered with one set answer, the texts shown kept, for as long
// as the answers are alive.
#pragma once

#include "platform/window/questions.h"

#include <QStringList>

namespace rig {

class MessageAnswers final : public tv::UnattendedQuestions {
public:
    explicit MessageAnswers(tv::Answer answer = tv::Answer::Ok) : answer_(answer) { tv::Questions::Install(this); }
    ~MessageAnswers() override { tv::Questions::Install(nullptr); }
    MessageAnswers(const MessageAnswers&) = delete;
    MessageAnswers& operator=(const MessageAnswers&) = delete;

    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        texts.append(text);
        return answer_;
    }
    // Boxes of a component's own making are answered unseen; their titles are kept.
    tv::Answer ShowBox(tv::WindowHandle, const QString& title, tv::Buttons,
                       const std::function<tv::Answer()>&) override {
        boxes.append(title);
        return answer_;
    }
    QStringList texts, boxes;

private:
    tv::Answer answer_;
};

}  // namespace rig
