// The dispatch table's entries: adding, finding by id and by name, and the type information built from them.
#include "platform/automation/members.h"

#include <algorithm>

namespace tv {

void DispatchTable::Add(Entry entry) {
    auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == entry.id; });
    if (same != entries_.end())
        *same = std::move(entry);
    else
        entries_.push_back(std::move(entry));
}

void DispatchTable::Seal() {
    std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.inherited; });
    byId_.clear();
    byName_.clear();
    std::vector<FuncInfo> functions;
    std::vector<VarInfo> variables;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        byId_[e.id] = i;
        byName_.insert(e.name.toCaseFolded(), e.id);
        if (!e.secondName.isEmpty()) byName_.insert(e.secondName.toCaseFolded(), e.id);
        const QString& shown = e.secondName.isEmpty() ? e.name : e.secondName;
        if (e.unlisted) continue;
        switch (e.shape) {
            case Shape::Property:
                variables.push_back({e.id, shown, e.doc, e.type, e.readOnly, e.masked});
                break;
            case Shape::IndexedProperty: {
                functions.push_back({e.id, shown, e.doc, InvokeKind::PropertyGet, e.type, e.params});
                std::vector<VarType> put = e.params;
                put.push_back(e.type);
                functions.push_back({e.id, shown, e.doc, InvokeKind::PropertyPut, VarType::Void, std::move(put)});
                break;
            }
            case Shape::Method:
                functions.push_back({e.id, shown, e.doc, InvokeKind::Method, e.type, e.params});
                break;
        }
    }
    typeInfo_ = TypeInfo(std::move(functions), std::move(variables));
}

const DispatchTable::Entry* DispatchTable::Find(DispId id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &entries_[it->second];
}

std::optional<DispId> DispatchTable::IdOfName(QStringView name) const {
    auto it = byName_.constFind(name.toString().toCaseFolded());
    if (it == byName_.constEnd()) return std::nullopt;
    return *it;
}

HResult DispatchTable::Invoke(void* self, DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) const {
    const Entry* entry = Find(id);
    if (entry == nullptr) return HResult::MemberNotFound;
    // A property asked for as a method without arguments answers its value, as late-bound callers expect.
    if (kind == InvokeKind::Method && entry->shape != Shape::Method) kind = InvokeKind::PropertyGet;
    try {
        return entry->thunk(self, kind, args, result);
    } catch (...) {
        return HResult::Exception;
    }
}

}  // namespace tv
