// What the tests of the XY and gramma components share: the hosted controls and the deterministic array that reads
// their result files back.
#pragma once

#include "tests/support/rig.h"

#include <QString>

#include <functional>
#include <vector>

namespace xyz {

// The child control with that id.
tv::Control* Hosted(tv::Control* parent, int id = 1001);
tv::Variant Read(tv::Control* control, tv::DispId id);
double Number(tv::Control* control, tv::DispId id);

// A result file as the deterministic array reads it: the X column and the given Y column.
struct Columns {
    std::vector<float> x, y;
};
Columns ReadBack(rig::Rig& rig, const QString& path, int column);

// Steps the clock until `done` holds, for at most 20 s of its time, for work that a worker hands back.
template <class F>
bool WaitFor(rig::Rig& rig, F done);
bool WaitForImpl(rig::Rig& rig, const std::function<bool()>& done);
template <class F>
bool WaitFor(rig::Rig& rig, F done) {
    return WaitForImpl(rig, done);
}

}  // namespace xyz
