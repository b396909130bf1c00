// Drawing links on the design view: a link starts at an output pin and ends on an input pin of another block,
// where the pin types must fit; every pairing of the two components' instances is wired. Deleting a link tells
// both ends of every pairing to drop it.
#pragma once

#include "host/project/common.h"

namespace tv::workbench {

// Whether an input of type `input` takes an output of type `output`.
bool PinTypesMatch(int input, int output);

class LinkWiring {
public:
    explicit LinkWiring(CCommon& model) : model_(model) {}

    bool Drawing() const;
    // The component and pin that the link being drawn starts from.
    int StartIndex() const;
    int StartPin() const;

    // Starts a link at an output pin (side 2 or 6) of a live component; false when nothing started.
    bool BeginAt(int index, int pin);

    enum class Result {
        Ignored,    // same pin, wrong type or an end without a component: the drawing stays as it was
        Completed,  // the link stands and is wired
        Refused,    // a duplicate (the drawing goes on) or a superposition mismatch (the link is gone)
    };
    // Completes the link being drawn on an input pin (side 1 or 5).
    Result CompleteAt(int index, int pin);
    // Escape: the unfinished link disappears and nothing else changes.
    void Cancel();

    // A link made without the mouse, from an output pin to an input pin, under the rules of drawing one; nothing
    // changes unless it is Completed. A link being drawn meanwhile is left alone.
    Result Join(int output, int outputPin, int input, int inputPin);

    // Cuts a link: every instance of one end hears of every instance of the other (jov::message::kUnlinkPeer), then the
    // link's ends are cleared.
    void DeleteLink(int link);

private:
    CCommon& model_;
};

// The link that two components ask for together, one end each by event 107 (own window, own pin, end 1 or 2), as
// the inter-page link does for the partner chosen in its menu: the first end waits for the second, and the two are
// joined from whichever is the output to the other.
class PinPairing {
public:
    // True when this end completed a link.
    bool OnEnd(CCommon& model, WindowHandle window, int pin, int end);

private:
    WindowHandle firstWindow_ = 0;
    int firstPin_ = 0;
};

}  // namespace tv::workbench
