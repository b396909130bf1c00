// The unit client that unit front-ends, generators, spectra and meters own: it hosts the unit control, creates it on
// the first run start, starts and stops the component's unit program and writes numbered parameters. A family derives
// its parameter block from it, adding its fields and one writer per parameter; writers write nothing unless
// `Writable()` says so.
//
// Each component library compiles in its own copy, so the control ids below are shared by all instances of one
// component in the process. An instance takes the lowest id from 1001 not held by a running instance of its library;
// results are matched by the control itself (`IsMine`), so they always reach their owner, however many units run.
//
//   OnCreate:       unit_.SetParent(this, this); unit_.SetUnitName("Voltmeter");
//   run start:      if (unit_.Connect(1) == 1) { WriteBlock(); unit_.ShowUnitWindow(0); }
//   run stop:       unit_.Connect(0);
//   OnChildEvent:   if (unit_.IsMine(child) && event == tv::CDUnit::kResultReady) unit_.ReadResult(...);
//   WindowProc:     if (unit_.ServiceMode(message, wParam)) return 0;
#pragma once

#include "platform/window/messages.h"
#include "suite/clients/unit.h"

#include <QString>

namespace jov::channels {

class CUnit : public tv::CDUnit {
public:
    static constexpr int kFirstControlId = 1001;

    CUnit() = default;
    // Destroys the control window; the program is not stopped first (the control stops it as it goes).
    ~CUnit() override;

    // The window that becomes the control's parent and the site its events go to; set in the component's OnCreate.
    void SetParent(tv::Window* parent, tv::ControlSite* site) {
        parent_ = parent;
        site_ = site;
    }
    void SetUnitName(QString name) { unitName_ = std::move(name); }
    const QString& UnitName() const { return unitName_; }

    // Mode 1 creates the control if needed and starts the unit program: 1 when the program started, else 0. Mode 0
    // stops it (nothing happens without a control) and answers 0. Any other mode does nothing and answers 0.
    int Connect(int mode);
    // Writes a numbered parameter on the own control; the control's answer.
    std::int32_t SetParam(std::int32_t index, double value) { return tv::CDUnit::SetParam(index, value); }

    // Whether the control window was created, and whether a start was attempted on it.
    bool Created() const { return created_; }
    bool Connected() const { return connected_; }
    // What a parameter block's writers look at: a start was attempted and the control is alive.
    bool Writable() const { return connected_ && HasWindow(); }
    // Whether an event came from this client's control.
    bool IsMine(const tv::Control& child) const { return GetControl() == &child; }
    // The host's service-mode message shows or hides the unit's window as its low word says; whether `message` was
    // that message.
    bool ServiceMode(tv::Message message, tv::WParam wParam);
    int ControlId() const { return controlId_; }

private:
    void ReleaseId();

    tv::Window* parent_ = nullptr;
    tv::ControlSite* site_ = nullptr;
    QString unitName_;
    bool created_ = false;
    bool connected_ = false;
    bool holdsId_ = false;
    int controlId_ = 0;
};

}  // namespace jov::channels
