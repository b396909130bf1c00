// Values that components in report mode tell the host of, kept in the contact slots that the watch pane shows.
#include "host/project/common.h"

namespace tv {

bool CCommon::StoreReport(int index, int pin, const ValueReport& report) {
    if (!HasWindow(index) || pin < 1 || pin > kMaxPins) return false;
    // The watch pane shows the scheme instance; its operator twin reports for it too.
    if (components_[index].isOperatorView) {
        const int twin = FindTwin(index);
        if (twin >= 0) report.StoreInto(*components_[twin].SlotForValue(pin));
    }
    report.StoreInto(*components_[index].SlotForValue(pin));
    return true;
}

}  // namespace tv
