// The program's answerer of questions to the user: Qt's message boxes, file and colour dialogs and pop-up menus.
#pragma once

#include "platform/window/questions.h"

#include <QPointer>
#include <QWidget>

namespace tv::shell {

class QtQuestions final : public Questions {
public:
    // Dialogs belong to this window unless an owner scope names another.
    explicit QtQuestions(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    Answer Message(WindowHandle owner, const QString& text, const QString& caption, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> OpenFile(WindowHandle owner, const FileQuestion& question) override;
    std::optional<QString> SaveFile(WindowHandle owner, const FileQuestion& question) override;
    std::optional<std::uint32_t> ChooseColor(WindowHandle owner, std::uint32_t initial) override;
    int PopupMenu(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y) override;
    std::optional<QString> InputText(WindowHandle owner, const QString& prompt, const QString& title,
                                     const QString& initial) override;
    std::optional<QString> ChooseFolder(WindowHandle owner, const QString& title, const QString& start) override;

    // Makes a window the owner of the questions asked while the scope lives, so that they show in front of it.
    class OwnerScope {
    public:
        explicit OwnerScope(QWidget* owner);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        QPointer<QWidget> previous_;
    };

private:
    QWidget* Owner() const;

    QPointer<QWidget> mainWindow_;
};

}  // namespace tv::shell
