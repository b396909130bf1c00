// The unit client: hosting the unit control, starting and stopping the unit program and writing its parameters.
#include "components/channels/common/unit_client.h"

#include "base/contract.h"

#include <algorithm>
#include <vector>

namespace jov::channels {
namespace {

// The ids held by the running clients of this library, one entry per running client (a restarted control keeps the
// id it was made with, so an id may be held twice). GUI thread only.
std::vector<int>& HeldIds() {
    static std::vector<int> held;
    return held;
}

int LowestFreeId() {
    const std::vector<int>& held = HeldIds();
    int id = CUnit::kFirstControlId;
    while (std::find(held.begin(), held.end(), id) != held.end())
        ++id;
    return id;
}

}  // namespace

bool CUnit::ServiceMode(tv::Message message, tv::WParam wParam) {
    if (message != jov::message::kServiceMode) return false;
    ShowUnitWindow(static_cast<std::int16_t>(wParam & 0xFFFF));
    return true;
}

CUnit::~CUnit() {
    ReleaseId();
    Destroy();
}

void CUnit::ReleaseId() {
    if (!holdsId_) return;
    std::vector<int>& held = HeldIds();
    if (const auto it = std::find(held.begin(), held.end(), controlId_); it != held.end()) held.erase(it);
    holdsId_ = false;
}

int CUnit::Connect(int mode) {
    if (mode == 0) {
        Stop();
        ReleaseId();
        return 0;
    }
    if (mode != 1) return 0;
    if (!created_) {
        const int id = LowestFreeId();
        created_ = Create(parent_, site_, id, {}, false);
        if (!created_) {
            connected_ = false;
            return 0;
        }
        controlId_ = id;
    }
    const std::int32_t started = Start(unitName_);
    connected_ = true;
    if (!holdsId_) {
        HeldIds().push_back(controlId_);
        holdsId_ = true;
    }
    return started == 0 ? 1 : 0;
}

}  // namespace jov::channels
