// A component with one unit of its own: the host's service mode shows or hides the unit's window, and each result
// block that the unit announces goes to OnUnitResult, which reads it.
#pragma once

#include "base/component.h"
#include "components/channels/common/unit_client.h"

namespace jov::channels {

class CUnitFrontCtrl : public CJovBasicOle {
protected:
    virtual CUnit& Unit() = 0;
    virtual void OnUnitResult() {}

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (Unit().ServiceMode(message, wParam)) return 0;
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        if (Unit().IsMine(child) && event == tv::CDUnit::kResultReady) {
            OnUnitResult();
            return;
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }
};

}  // namespace jov::channels
