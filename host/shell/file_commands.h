// The Open, Save and Save As commands: they choose the file, keep the project path, and call the loader or the
// saver. A cancelled dialog changes nothing; the project path is taken only once a load or a save has succeeded,
// and the modified flag is cleared only then.
#pragma once

#include "host/file/project_loader.h"
#include "host/file/project_saver.h"

#include <functional>

namespace tv::shell {

class CommandTable;

// The status line's word on a project file that did not open, with the reason when there is one.
QString NotOpenedText(const QString& path, const QString& failure);

class FileCommands {
public:
    // What the commands need of the frame.
    struct Frame {
        WindowHandle owner = 0;
        // The default folder of the dialogs when no LastPath is stored: the program's data folder.
        QString dataFolder;
        // Empties the project (pages, components, links) before another replaces it.
        std::function<void()> closeProject;
        std::function<void(const QString& path)> updateTitle;
        // A project that Save As has just given its file: it joins the recent files.
        std::function<void(const QString& path)> projectNamed;
        // A log record of the frame (type 1, failure).
        std::function<void(const QString& text)> writeLog;
        // A few words on the status line.
        std::function<void(const QString& text)> showStatus;
        // The frame's settings that a save writes, and those that a load gives back.
        std::function<SaveSettings()> saveSettings;
        std::function<void(const ProjectContent&)> applyLoaded;
        // The autosave timer stops while a project opens.
        std::function<void(bool)> autosave;
        // The path control's proposal of a file path from a folder and a name (an empty text when it has none).
        std::function<QString(const QString& folder, const QString& name)> composePath;
        LoadOptions load;
    };

    FileCommands(CCommon& model, ProjectPageFrames& pages, Frame frame)
        : model_(model), pages_(pages), frame_(std::move(frame)) {}

    void OnFileOpen();
    // True when the project was written.
    bool OnFileSave();
    bool OnFileSaveAs();

    // Opens a file named by the user, the command line or a snapshot: the blank start project goes first, and
    // only project files are read. True when the file was loaded; otherwise `failure` (when given) says why.
    bool OpenProject(const QString& path, QString* failure = nullptr);
    // Saves to the path; true when the file was written.
    [[nodiscard]] bool SaveProjectTo(const QString& path);

    // The commands' handlers in the frame's command table.
    void Bind(CommandTable& table);

private:
    void Deliver(const ProjectMessages& messages) const;
    // Saves; a save that fails is logged, and with `tellFailure` also shown with its reason.
    [[nodiscard]] bool Save(const QString& path, bool tellFailure);

    CCommon& model_;
    ProjectPageFrames& pages_;
    Frame frame_;
};

}  // namespace tv::shell
