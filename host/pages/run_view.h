// The run view of a page, without its drawing: the operator instances of the page's components are its children.
// It makes the instances created in it operator instances, and answers their property and geometry requests.
#pragma once

#include "host/pages/basic.h"

namespace tv {

class CTalvane2ViewOperate : public CBasic {
public:
    CTalvane2ViewOperate(CCommon& model, int page) : CBasic(model, page, false) {}
    ~CTalvane2ViewOperate() override { CloseInstances(); }

    // Scrolling repaints every operator window of the page.
    void SetScrollPosition(int x, int y) override;

protected:
    bool HandleEvent(Control& sender, DispId event, std::span<Variant> args) override;

private:
    void OnComponentGeometry(std::span<Variant> args);
};

}  // namespace tv
