// The script engine: an interpreter of VBScript as its users write it. A host gives it named objects and code,
// then runs the code's procedures by name; errors come back with the language's number, description and line.
#pragma once

#include "platform/script/value.h"
#include "platform/window/handle.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tv::script {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The language; only "VBScript" (in any case) is known. Setting another fails with error 5.
    void SetLanguage(const QString& language);
    QString Language() const;

    // Drops the code, the named objects and every variable.
    void Reset();
    // Gives the program an object under a name; its members are reached as name.Member.
    void AddObject(const QString& name, std::shared_ptr<Object> object);
    // Compiles a text and runs its module-level statements. Its procedures join those already added.
    void AddCode(const QString& code);
    // Runs a Sub or Function with arguments passed by value; answers a Function's result. A name that the code does
    // not define fails with the "Unknown name" error, which has no source.
    Value Run(const QString& procedure, std::vector<Value> args = {});
    // Whether the code defines a procedure of that name.
    bool HasProcedure(const QString& name) const;
    // The procedures of the code, as written, in the order of their definition.
    std::vector<QString> ProcedureNames() const;

    // The last error of AddCode or Run; number 0 when the last call succeeded. Every failing call also throws it.
    const ScriptError& Error() const;

    // Ends the running code at its next step with an error that On Error cannot catch; safe from any thread. While
    // nothing runs it holds, and ends the next run (AddCode or Run) as it starts.
    void Interrupt();
    // How much a run may grow the heap before it fails with "Out of memory" (error 7); 1 GiB unless set.
    void SetMemoryBudget(std::size_t bytes);
    // Called on the running thread every few thousand steps, so that a host can keep its window alive and decide
    // to interrupt.
    void SetPoll(std::function<void()> poll);
    // The window that MsgBox and InputBox belong to.
    void SetOwnerWindow(WindowHandle window);
    // Makes the objects of CreateObject; by default the classes registered with the platform.
    void SetObjectFactory(std::function<std::shared_ptr<Object>(const QString& progId)> factory);

    // The HRESULT of an interrupted run.
    static constexpr std::uint32_t kInterrupted = 0x80004004;
    // The HRESULT of a procedure name that the code lacks.
    static constexpr std::uint32_t kUnknownName = 0x80020006;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tv::script
