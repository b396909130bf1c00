// Late binding of script objects onto the platform's dispatch interfaces: a component, a suite control or any other
// IDispatch becomes an object of the language, its members found by name in its member table.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/script/value.h"

#include <memory>

namespace tv {
class Control;
}

namespace tv::script {

class DispatchObject final : public Object {
public:
    // An interface that belongs to a window: it fails as "Object required" once the window is gone.
    explicit DispatchObject(DispatchRef ref);
    // An object of our own, made by CreateObject.
    explicit DispatchObject(std::unique_ptr<Control> owned);
    ~DispatchObject() override;

    QString TypeName() const override;
    Value Invoke(const QString& name, Access access, std::span<Argument> args) override;
    bool Has(const QString& name) const override;
    const void* Identity() const override { return ref_.object; }

    DispatchRef Ref() const { return ref_; }

private:
    DispatchRef ref_;
    std::unique_ptr<Control> owned_;
};

// The conversions between the two variant worlds. A script array goes out as an array of doubles or of texts; an
// object that is not a dispatch interface cannot go out (error 13).
Value FromVariant(const Variant& v);
Variant ToVariant(const Value& v);

}  // namespace tv::script
