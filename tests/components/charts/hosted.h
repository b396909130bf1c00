// What the chart tests read of the display control inside a chart's operator instance.
#pragma once

#include "tests/support/rig.h"

namespace charts_test {

// The display a chart hosts: its child window with the hosted chart's control id, or null.
inline tv::Control* Hosted(tv::Control* c) {
    if (c == nullptr) return nullptr;
    for (tv::Window* child : c->Children())
        if (child->ControlId() == 1001) return dynamic_cast<tv::Control*>(child);
    return nullptr;
}

// A property of the display; empty without one.
inline tv::Variant Read(tv::Control* c, tv::DispId id) {
    tv::Variant r;
    if (c != nullptr) c->Invoke(id, tv::InvokeKind::PropertyGet, {}, &r);
    return r;
}

// A numeric property of the display; -1e9 when there is none.
inline double Number(tv::Control* c, tv::DispId id) {
    return Read(c, id).ToDouble().value_or(-1e9);
}

}  // namespace charts_test
