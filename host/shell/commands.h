// The main frame's commands: their ids, and the table that gives each one its text, shortcuts, icon and handlers.
#pragma once

#include <QAction>
#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace tv::shell {

// Command ids. Stored and scripted behaviour speaks of commands by these numbers, so they stay.
enum Command : int {
    kLookFirst = 210,
    kLookWindows7 = 210,
    kLookXp1 = 211,
    kLookXp2 = 212,
    kLookOffice2003 = 213,
    kLookVs2005 = 214,
    kLookOfficeBlue = 215,
    kLookOfficeBlack = 216,
    kLookOfficeSilver = 217,
    kLookOfficeAqua = 218,
    kLookLast = 218,
    kMergeProjects = 324,
    kOperatorInterface = 32772,
    kRunProject = 32776,
    kShowPalette = 32778,
    kShowProperties = 32781,
    kScrollBarsWhileRunning = 32782,
    kFullScreenProgram = 32785,
    kFullScreenPage = 32786,
    kShowWatch = 32789,
    kFileSave = 32811,
    kCloseAllWindows = 32814,
    kHelp = 32829,
    kCompileProgram = 32837,
    kProjectConfiguration = 32838,
    kAutoScale = 32847,
    kSaveConfiguration = 32849,
    kCheckConfiguration = 32850,
    kAsDialog = 32851,
    kDialogWidth = 32852,
    kDialogHeight = 32853,
    kFileSaveAs = 32854,
    kSaveConfigOnClose = 32855,
    kExit = 32856,
    kAlignLeft = 32857,
    kAlignTop = 32858,
    kAlignHorizontalCentre = 32859,
    kAlignVerticalCentre = 32860,
    kAlignRight = 32861,
    kAlignBottom = 32862,
    kSameWidth = 32863,
    kSameHeight = 32864,
    kSpaceHorizontally = 32865,
    kSpaceVertically = 32866,
    kNextPage = 32869,
    kGridLinkage = 32870,
    kShowProjectTree = 32871,
    kOpcTags = 32872,
    kAsFullWindow = 32890,
    kFileNew = 57600,
    kFileOpen = 57601,
    kPrint = 57607,
    kCopy = 57634,
    kCut = 57635,
    kPaste = 57637,
    kSelectAll = 57642,
    kUndo = 57643,
    kAbout = 57664,
    kAppExit = 57665,
    kNextPane = 57680,
    kPreviousPane = 57681,
    kShowStatusBar = 59393,
};

enum class CommandKind { Button, Check, Radio, Edit };

// What the table knows of one command.
struct CommandInfo {
    int id = 0;
    QString text;  // the program's own text, '&' marks included
    QList<QKeySequence> keys;
    QString glyph;  // drawn on the icon's tile
    QColor tile;    // the tile's colour, one for each family of commands
    CommandKind kind = CommandKind::Button;
};

// The texts, shortcuts and icons of every command, in ribbon order.
const std::vector<CommandInfo>& CommandInfos();
const CommandInfo* FindCommandInfo(int id);
// The text without '&' marks and trailing dots, as the status bar and the tests name a command.
QString PlainText(const QString& text);

// One QAction per command, with a handler for its work and one that updates its state (enabled, checked), like the
// idle-time update of a frame's commands. Actions without a handler say in the status bar that their work is yet to
// come.
class CommandTable : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(QAction&)>;

    explicit CommandTable(QObject* parent = nullptr);

    QAction* Action(int id) const;
    const std::map<int, QAction*>& Actions() const { return actions_; }

    void OnCommand(int id, Handler handler);
    void OnUpdate(int id, Updater updater);
    bool HasHandler(int id) const { return handlers_.contains(id); }

    // Runs the command's handler, as a click or its shortcut does; false when the command is disabled or unknown.
    bool Execute(int id);
    // Runs every update handler.
    void UpdateAll();

signals:
    // A command without its work yet; the frame shows the text in its status bar.
    void notYetAvailable(const QString& message);

private:
    std::map<int, QAction*> actions_;
    std::map<int, Handler> handlers_;
    std::map<int, Updater> updaters_;
};

}  // namespace tv::shell
