// Where the page views hand on what belongs to other parts of the program: the page requests, link drawing, the
// unit services, OPC, the property managers, the watch pane, the property pane and the views' drawing. Every hook
// does nothing until the part that owns it installs its own.
#pragma once

#include "platform/automation/control.h"

#include <cstdint>
#include <span>

namespace tv {

class CBasic;

class PageHooks {
public:
    virtual ~PageHooks() = default;

    // Page grid, colours, name and page switching (events 114 to 117, 157).
    virtual void OnPageRequest(CBasic&, Control&, DispId, std::span<Variant>) {}
    // Link drawing requests of the design view (107, 111).
    virtual void OnLinkRequest(CBasic&, Control&, DispId, std::span<Variant>) {}
    // Registrations and settings of the unit services (155, 160, 165 to 202 but 178). Events 184 and 186 arrive
    // with their last argument as a float in both views.
    virtual void OnUnitService(CBasic&, Control&, DispId, std::span<Variant>) {}
    // Reads and writes of the property managers (125 to 128, 141 to 144).
    virtual void OnPropertyManager(CBasic&, Control&, DispId, std::span<Variant>) {}
    // One item of an OPC input component's registration (130, split into items).
    virtual void RegisterOpcItem(const Variant& /*value*/, std::uint8_t /*quality*/, const QString& /*server*/,
                                 const QString& /*item*/, const QString& /*host*/) {}

    // A value report was stored in the record's contact slots; the watch pane shows its row again.
    virtual void OnValueReported(int /*index*/) {}
    // The scheme instance's geometry changed: its block's cached picture is stale.
    virtual void OnBlockGeometry(int /*index*/) {}
    // Locating a component: the page's design view centres on it, and a blinking component's area is filled red
    // (even counts) or green until the blink ends and the component draws itself again.
    virtual void CentreOnComponent(CBasic&, int /*index*/) {}
    virtual void FillBlink(CBasic&, int /*index*/, bool /*red*/) {}
    virtual void EndBlink(CBasic&, int /*index*/) {}
    // The interface switch: the property pane forgets its component, and the states of the view that was shown go
    // to the twins.
    virtual void ClearProperties() {}
    virtual void TransferStatesToTwins(CBasic& /*from*/) {}
    // The hidden service mode: the host's own unit services show (true) or hide their unit windows.
    virtual void ShowUnitWindows(bool /*show*/) {}
};

}  // namespace tv
