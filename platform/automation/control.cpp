// The control's binding to its dispatch table, its property exchange, creation, closing and events.
#include "platform/automation/control.h"

namespace tv {

namespace {
const DispatchTable& EmptyTable() {
    static const DispatchTable table = [] {
        DispatchTable t;
        t.Seal();
        return t;
    }();
    return table;
}
}  // namespace

Control::~Control() = default;

void Control::Bind(const DispatchTable* table, ClassIdentity identity, void* self) {
    table_ = table;
    self_ = self;
    identity_ = std::move(identity);
}

void Control::InitNew() {
    PropExchange exchange = PropExchange::ForReset();
    DoPropExchange(exchange);
}

void Control::Load(const PropertyStream& stream) {
    PropExchange exchange = PropExchange::ForLoad(stream);
    DoPropExchange(exchange);
}

void Control::Save(PropertyStream& stream) {
    PropExchange exchange = PropExchange::ForSave(stream);
    DoPropExchange(exchange);
}

void Control::DoPropExchange(PropExchange&) {}

bool Control::CreateControl(Window* parent, ControlSite* site, int controlId, Rect rect, bool visible) {
    site_ = site;
    return CreateWindowAs(parent, controlId, rect, visible);
}

void Control::Close() {
    if (!HasWindow()) return;
    OnClose();
    DestroyWindow();
}

const TypeInfo& Control::GetTypeInfo() const {
    return (table_ != nullptr ? *table_ : EmptyTable()).GetTypeInfo();
}

HResult Control::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    if (table_ == nullptr) return HResult::MemberNotFound;
    return table_->Invoke(self_, id, kind, args, result);
}

std::optional<DispId> Control::GetIdOfName(QStringView name) const {
    return table_ != nullptr ? table_->IdOfName(name) : std::nullopt;
}

void Control::FireEvent(DispId event, std::span<Variant> args) {
    if (site_ != nullptr) site_->OnControlEvent(*this, event, args);
}

}  // namespace tv
