// The base of the suite's typed clients: creating the control as a child window and calling it by dispatch id.
#include "suite/clients/control_client.h"

namespace tv {

ControlClient::~ControlClient() {
    Destroy();
}

bool ControlClient::Create(Window* parent, ControlSite* site, int controlId, Rect rect, bool visible, QString* error) {
    Destroy();
    auto control = classes::Create(classId_, error);
    if (control == nullptr) return false;
    control->InitNew();
    if (!control->CreateControl(parent, site, controlId, rect, visible)) {
        if (error != nullptr) *error = QStringLiteral("the control's window could not be made");
        return false;
    }
    control_ = std::move(control);
    return true;
}

void ControlClient::Destroy() {
    if (control_ == nullptr) return;
    control_->Close();
    control_.reset();
}

void ControlClient::CallVoid(DispId id, std::vector<Variant> args) {
    if (Control* control = GetControl()) control->Invoke(id, InvokeKind::Method, args, nullptr);
}

}  // namespace tv
