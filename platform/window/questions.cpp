// The installed questions service, and the answers given when none is installed.
#include "platform/window/questions.h"

#include <atomic>
#include <cstdio>

namespace tv {
namespace {

// Keeps one process-wide pointer to the service that answers questions, with built-in unattended
// answers behind it. Install swaps the pointer and Current reads it, both atomically. The pointer
// is not owned, so a service must outlive its installation and every use of a reference that
// Current gave out.
std::atomic<Questions*> installed{nullptr};

}  // namespace

Answer SafeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        // The remaining sets, OkCancel, YesNoCancel and RetryCancel, all have a Cancel button, so
        // YesNoCancel answers Cancel and not No.
        default:
            return Answer::Cancel;
    }
}

Answer UnattendedQuestions::Message(WindowHandle, const QString& text, const QString& caption, Buttons buttons, Icon) {
    std::fprintf(stderr, "%s%s%s\n", qUtf8Printable(caption), caption.isEmpty() ? "" : ": ", qUtf8Printable(text));
    return SafeAnswer(buttons);
}

Answer UnattendedQuestions::ShowBox(WindowHandle, const QString& title, Buttons buttons,
                                    const std::function<Answer()>&) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(title));
    return SafeAnswer(buttons);
}

// A service that does not override this runs the box at once; UnattendedQuestions overrides it and
// never calls `show`.
Answer Questions::ShowBox(WindowHandle, const QString&, Buttons, const std::function<Answer()>& show) {
    return show();
}

std::optional<QString> Questions::InputText(WindowHandle, const QString&, const QString&, const QString&) {
    return std::nullopt;
}

std::optional<QString> Questions::ChooseFolder(WindowHandle, const QString&, const QString&) {
    return std::nullopt;
}

Questions& Questions::Current() {
    static UnattendedQuestions unattended;
    Questions* q = installed.load();
    return q != nullptr ? *q : unattended;
}

void Questions::Install(Questions* questions) {
    installed.store(questions);
}

}  // namespace tv
