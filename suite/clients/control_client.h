// The base of the typed clients of the suite's controls (server, units, paths, log): the client creates the control
// as a child window by its class id and calls it by dispatch id. Without a control window no call is made, and every
// method gives its preset answer: -101 for numbers, an empty text, nothing for no result.
#pragma once

#include "platform/automation/control.h"
#include "platform/automation/registry.h"

#include <QUuid>

#include <memory>

namespace tv {

class ControlClient {
public:
    static constexpr std::int32_t kNoAnswer = -101;

    explicit ControlClient(QUuid classId) : classId_(classId) {}
    virtual ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // Creates the control as a child of `parent`, with its events going to `site`. False when the class is not
    // registered or its window cannot be made; the client then gives preset answers.
    bool Create(Window* parent, ControlSite* site, int controlId, Rect rect = {}, bool visible = false,
                QString* error = nullptr);
    void Destroy();
    bool HasWindow() const { return control_ != nullptr && control_->HasWindow(); }
    Control* GetControl() const { return HasWindow() ? control_.get() : nullptr; }
    WindowHandle Handle() const { return HasWindow() ? control_->Handle() : 0; }
    const QUuid& ClassId() const { return classId_; }

protected:
    // Calls the control's method `id`; the result converted to R, or `preset` without a window, on failure, or when
    // the result does not convert. By-reference arguments are written back by the control.
    template <class R>
    R Call(DispId id, R preset, std::vector<Variant> args = {}) {
        Control* control = GetControl();
        if (control == nullptr) return preset;
        Variant result;
        if (!Succeeded(control->Invoke(id, InvokeKind::Method, args, &result))) return preset;
        if constexpr (std::is_same_v<R, Variant>) {
            return result;
        } else {
            auto converted = detail::FromVariant<R>(result);
            return converted ? *converted : preset;
        }
    }
    // A call without a result.
    void CallVoid(DispId id, std::vector<Variant> args = {});

private:
    QUuid classId_;
    std::unique_ptr<Control> control_;
};

}  // namespace tv
