// What the program editor reads of and hands back to the programmable component it edits. The component implements
// it; the editor knows no component.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/window/handle.h"

#include <QString>
#include <QStringList>

#include <span>

namespace jov::scripts {

// One object of the program: "This", "Unit" or a neighbour component.
struct ScriptObject {
    tv::WindowHandle window = 0;
    QString scriptName;  // the name the engine knows
    QString lowered;     // the name the user writes
    tv::DispatchRef dispatch;
};

class EditorHost {
public:
    virtual ~EditorHost() = default;
    // The objects in the order the host sent them; the first two are "Unit" and "This" when the component has them.
    virtual std::span<const ScriptObject> Neighbours() const = 0;
    virtual bool HasUnit() const = 0;
    // The names of the measurement server's channels that the host pushed.
    virtual QStringList ChannelNames() const = 0;
    // The folder of the snippet catalogue; empty when it is unknown.
    virtual QString InstallFolder() const = 0;
    // Apply: the new program; `ready` lets a stopped program run again.
    virtual void ApplyProgram(const QString& text, bool ready) = 0;
    // The window that owns the editor's questions.
    virtual tv::WindowHandle OwnerWindow() const = 0;
};

}  // namespace jov::scripts
