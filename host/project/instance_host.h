// What the model asks of a page view that holds component instances: it is their parent window and their site, it
// tells which of its page's two views it is, and it keeps the controls made in it. The page views implement it.
#pragma once

#include "host/project/pin_types.h"
#include "platform/automation/control.h"

#include <memory>

namespace tv {

class InstanceHost : public Window, public ControlSite {
public:
    // True for the page's design view, whose instances are scheme instances; false for its run view.
    virtual bool IsDesignView() const = 0;
    // The page whose view this is, as the records keep it.
    virtual int PageIndex() const = 0;
    virtual ColorRef BackgroundColor() const = 0;
    // Takes the control of a new instance; the view closes it before either of them goes.
    virtual void AdoptInstance(std::unique_ptr<Control> control) = 0;
    // The view's list of its component windows; it only grows.
    virtual void AddOwnWindow(WindowHandle window) = 0;

protected:
    ~InstanceHost() override = default;
};

}  // namespace tv
