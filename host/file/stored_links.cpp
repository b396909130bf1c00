// Wiring of stored links: the checks that keep a bad file from reaching a contact slot, and the link record.
#include "host/file/stored_links.h"

namespace tv {

ComponentInstances FindInstances(const CCommon& model, const QUuid& guid) {
    ComponentInstances found;
    if (guid.isNull()) return found;
    for (int index : model.FindComponentsByGuid(guid)) {
        if (!model.HasWindow(index)) continue;
        (model.Component(index).isOperatorView ? found.op : found.scheme) = index;
    }
    return found;
}

int WireStoredLink(CCommon& model, int first, int firstPin, int second, int secondPin) {
    if (firstPin < 1 || firstPin > kMaxPins || secondPin < 1 || secondPin > kMaxPins) return -1;
    if (!model.HasWindow(first) || !model.HasWindow(second)) return -1;
    CompRecord& a = model.Component(first);
    CompRecord& b = model.Component(second);
    // An operator instance publishes no pins (its scheme twin does), yet a compiled program, which makes no twin of
    // it, links it all the same: its control knows its own pins.
    const ContactSlot* from = a.Contact(firstPin);
    const ContactSlot* to = b.Contact(secondPin);
    if ((from == nullptr && !a.isOperatorView) || (to == nullptr && !b.isOperatorView)) return -1;
    for (int existing : model.LinksOf(first)) {
        const ConnLinkRecord& l = model.Link(existing);
        if (l.FirstIndex() == first && l.SecondIndex() == second && l.firstPin == firstPin && l.secondPin == secondPin)
            return -1;
    }

    ConnLinkRecord link;
    link.active = false;  // a stored link is complete; only the one being drawn follows the mouse
    link.firstPin = firstPin;
    link.secondPin = secondPin;
    link.firstGuid = a.Guid();
    link.secondGuid = b.Guid();
    link.firstWindow = a.Instance().window;
    link.secondWindow = b.Instance().window;
    link.samePage = a.page == b.page;
    const LinkLook look = LinkLookOf(from != nullptr ? from->pinType : 0, to != nullptr ? to->pinType : 0);
    link.color = look.color;
    link.isVertical = look.vertical;
    const int index = model.AddLink(link);
    model.SetLinkEnds(index, first, second);
    model.ConnectInstances(first, firstPin, second, secondPin);
    return index;
}

}  // namespace tv
