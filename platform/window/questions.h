// Questions to the user (message boxes, file and colour choices, pop-up menus) go through one service, so that a
// program shows dialogs and a test answers them.
#pragma once

#include "platform/window/handle.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tv {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileQuestion {
    QString title;
    QString folder;
    QString fileName;
    QString filter;  // "Проекты (*.tpx);;Все файлы (*)"
    // A save dialog adds it to a name typed without a suffix, before it asks whether to replace a file.
    QString defaultSuffix;
};

struct MenuItem {
    int id = 0;  // 0 makes a separator, unless the item has a submenu
    QString text;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuItem> submenu;  // a pop-up of these items
    QString glyph;                  // the icon: a short symbol on a tile of this colour (0xRRGGBB)
    std::uint32_t tile = 0;
    bool IsSeparator() const { return id == 0 && submenu.empty() && text.isEmpty(); }
};

class Questions {
public:
    virtual ~Questions() = default;
    virtual Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                           Icon icon) = 0;
    virtual std::optional<QString> OpenFile(WindowHandle owner, const FileQuestion& question) = 0;
    virtual std::optional<QString> SaveFile(WindowHandle owner, const FileQuestion& question) = 0;
    // Colours are 0x00BBGGRR.
    virtual std::optional<std::uint32_t> ChooseColor(WindowHandle owner, std::uint32_t initial) = 0;
    // Answers the chosen item's id, 0 when none, also from a submenu. The point is in screen pixels.
    virtual int PopupMenu(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y) = 0;
    // A line of text typed by the user, shown with a prompt and a title and starting as `initial`; null when the
    // user cancels. Unattended, the question is cancelled.
    virtual std::optional<QString> InputText(WindowHandle owner, const QString& prompt, const QString& title,
                                             const QString& initial);
    // A box of a component's own making (a picture with OK, say), which `show` runs modally, answering how it was
    // closed. The service decides whether it is shown: the program runs it, a test answers in its place. Unattended,
    // it is not shown and gets the safe answer for its buttons.
    virtual Answer ShowBox(WindowHandle owner, const QString& title, Buttons buttons,
                           const std::function<Answer()>& show);
    // An existing folder picked by the user, the dialog starting at `start`; null when the user cancels.
    // Unattended, the question is cancelled.
    virtual std::optional<QString> ChooseFolder(WindowHandle owner, const QString& title, const QString& start);

    // The service in use. Until one is installed, questions get the unattended answer: the safe choice (Cancel, No),
    // or Ok where that is the only button, and the text is written to standard error.
    static Questions& Current();
    // Installs a service (not owned); null restores the unattended one.
    static void Install(Questions* questions);
};

// The safe answer to a message with these buttons: Cancel or No, Abort, or Ok where that is the only button. It is
// what an unattended question gets, and what closing a box without choosing counts as.
Answer SafeAnswer(Buttons buttons);

// The unattended answers, also useful as a base for services that answer only some questions.
class UnattendedQuestions : public Questions {
public:
    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> OpenFile(WindowHandle, const FileQuestion&) override { return std::nullopt; }
    std::optional<QString> SaveFile(WindowHandle, const FileQuestion&) override { return std::nullopt; }
    std::optional<std::uint32_t> ChooseColor(WindowHandle, std::uint32_t) override { return std::nullopt; }
    int PopupMenu(WindowHandle, const std::vector<MenuItem>&, int, int) override { return 0; }
    Answer ShowBox(WindowHandle owner, const QString& title, Buttons buttons,
                   const std::function<Answer()>& show) override;
};

}  // namespace tv
