// The design view of a page, without its drawing: the scheme instances of the page's components live in it, and it
// answers the events that only the design view's map holds (pins, array buffers, GUIDs, component information,
// link drawing). The scheme renderer draws it.
#pragma once

#include "host/pages/array_buffers.h"
#include "host/pages/basic.h"

namespace tv {

class CTalvane2View : public CBasic {
public:
    CTalvane2View(CCommon& model, int page) : CBasic(model, page, true) {}
    ~CTalvane2View() override;

    const ArrayBuffers& Buffers() const { return buffers_; }
    // Lets go of every array buffer, as closing the page does.
    void FreeArrayBuffers() { buffers_.Free(); }

protected:
    bool HandleEvent(Control& sender, DispId event, std::span<Variant> args) override;
    void AnswerViewOffsets(std::span<Variant> args) const override;
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override;
    void OnDestroy() override { FreeArrayBuffers(); }

private:
    void OnContactPinInformation(std::span<Variant> args);

    ArrayBuffers buffers_;
    int pinCache_ = -1;  // the record whose pin was stored last
};

}  // namespace tv
