// The second unit control as a component drives it: made as a hidden child (id 1001) when the component is created,
// started with the record reserved for the largest block before the parameters are written, read one block per ready
// event, and dropped after a failed start, so that later unit calls are skipped until the component is made again.
//
//   OnCreate:      unit_.Create(this, this);
//   run start:     unit_.Start(u"Program"_s, [&](tv::CDUnitCln& u) { WriteSettings(u); }, show_);
//   run stop:      unit_.Stop();
//   OnChildEvent:  if (unit_.IsMine(child) && event == tv::CDUnitCln::kResultReady && unit_.ReadBlock()) ...
//   OnClose:       unit_.Close();
#pragma once

#include "suite/clients/unit.h"
#include "suite/units/frame/unit_block.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace jov::channels {

class UnitBlockClient {
public:
    static constexpr int kControlId = 1001;

    // Creates the control as a child of `parent` with its events going to `site`; false (and no control) on failure.
    bool Create(tv::Window* parent, tv::ControlSite* site);
    // The control while the component still has it: parameter writers call it.
    tv::CDUnitCln* Unit() const { return unit_.get(); }
    bool IsMine(const tv::Control& child) const { return unit_ != nullptr && unit_->GetControl() == &child; }

    // Starts the program, reserves the record for its largest block, then `write`s the parameters and shows or hides
    // the program's window. On any failure the program is stopped and the control dropped: false.
    bool Start(const QString& program, const std::function<void(tv::CDUnitCln&)>& write, bool show);
    // Stops the program when there is a control.
    void Stop();
    // Stops the program and deletes the control.
    void Close();

    // Reads the waiting block into the own record; true when the control filled it.
    bool ReadBlock();
    const tv::units::UnitBlockS& Block() const { return block_; }
    // Reads the waiting block into a record of its own, reserved for just that block.
    std::optional<tv::units::UnitBlockS> ReadFreshBlock();

private:
    std::unique_ptr<tv::CDUnitCln> unit_;
    tv::units::UnitBlockS block_;
};

// The 32-bit floats of an array block of type 7: as many as its bytes hold, never more than its count; none when the
// block is of another type, claims more bytes than its count, or cannot be copied.
std::optional<std::vector<float>> FloatsOf(const tv::units::UnitBlockS& block);

}  // namespace jov::channels
