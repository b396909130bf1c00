// What the model asks of a page view that holds component instances: it is their parent window and their site, it
// tells which of its page's two views it is, and it keeps the controls made in it. The page views implement it.
#pragma once

#include "host/project/pin_types.h"
#include "platform/automation/control.h"

#include <functional>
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

// Makes the control of an instance as the program makes every one, new or stored: its defaults, then a stored
// exchange replayed over them without the window identifiers of the run that saved it, then its window as a child of
// `parent` with `site` as its site. `beforeWindow` sees the control just before its window is made, since events
// fire already during creation. A stream that the control cannot read leaves it made afresh at its defaults, and
// `exchangeRefused` is then set. Null when the class cannot be made, a step throws or the control refuses its
// window; `error` then tells why.
std::unique_ptr<Control> MakeInstanceControl(const QUuid& classId, const PropertyStream* exchange, Window* parent,
                                             ControlSite* site, int controlId, QString* error = nullptr,
                                             const std::function<void(Control&)>& beforeWindow = {},
                                             bool* exchangeRefused = nullptr);

}  // namespace tv
