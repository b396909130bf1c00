// What every object below the application stands on: the arguments of a member call, the node that gives each
// object its window and its member table, and the bag of formatting values; every refused call answers an automation
// error.
#include "suite/excel/objects.h"

#include "suite/excel/object_support.h"

#include <algorithm>

namespace tv::excel {

namespace {

// Turns call arguments into cell values and error codes, and answers member calls for the object
// model. Node::Invoke passes a call to the member table of its type, while Format answers from its
// own list of names and a map of stored values. Both hold the session for the length of the call
// and refuse it as disconnected once the session has quit.
const Variant& Missing() {
    static const Variant missing;
    return missing;
}

constexpr std::uint32_t kErrorFacility = 0x800A0000u;

struct ErrorCode {
    const char* text;
    std::uint32_t number;
};
// Read in both directions: ErrorValueOf looks up by text and CellOf by number, so a new entry
// serves both.
constexpr ErrorCode kErrorCodes[] = {
    {"#NULL!", 2000}, {"#DIV/0!", 2007}, {"#VALUE!", 2015}, {"#REF!", 2023},
    {"#NAME?", 2029}, {"#NUM!", 2036},   {"#N/A", 2042},
};
constexpr std::uint32_t kNotAvailable = 2042;

}  // namespace

Variant ErrorValueOf(const QString& code) {
    std::uint32_t number = kNotAvailable;
    for (const ErrorCode& e : kErrorCodes)
        if (code == QLatin1String(e.text)) number = e.number;
    // The number fills the low half of the code: 2007 for "#DIV/0!" gives 0x800A07D7.
    return *Variant(kErrorFacility | number).ChangeType(VarType::Error);
}

// Empty both for an argument left out and for one that does not convert, so a caller that must
// tell them apart has to ask Given.
std::optional<std::int32_t> IntArg(const MemberCall& call, std::size_t i) {
    return call.Given(i) ? call.Arg(i).ToInt32() : std::nullopt;
}

// A value put into a cell: numbers stay numbers, a text that starts with "=" is a formula, kept as its text; an
// error value makes an error cell.
std::optional<CellValue> CellOf(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Null:
            return CellValue{};
        case VarType::Bool:
            return CellValue::Boolean(static_cast<bool>(*v.Get<VBool>()));
        case VarType::BStr: {
            const QString& text = *v.Get<QString>();
            // "=A1+B1" is stored as the formula "A1+B1", without its sign. A lone "=" has nothing
            // to calculate and stays text.
            if (text.size() > 1 && text.startsWith(QLatin1Char('='))) return CellValue::Formula(text.mid(1));
            return CellValue::Text(text);
        }
        case VarType::Typed:
            // Typed text is taken literally, so a leading "=" makes no formula here.
            if (const QString* text = v.Get<TypedValue>()->Text()) return CellValue::Text(*text);
            return std::nullopt;
        case VarType::Error:
            // Only the codes of the table become error cells; another error, such as the one that
            // marks an omitted argument, is refused.
            for (const ErrorCode& e : kErrorCodes)
                if (*v.Get<std::uint32_t>() == (kErrorFacility | e.number))
                    return CellValue::Error(QLatin1String(e.text));
            return std::nullopt;
        case VarType::Dispatch: {
            IDispatch* d = v.Get<DispatchRef>()->Get();
            Variant inner;
            // An object stands for its value, as when one cell is assigned to another. A value
            // that is itself an object is refused instead of being followed further.
            if (d == nullptr || !Succeeded(d->GetProperty(id::kValue, inner)) || inner.Type() == VarType::Dispatch)
                return std::nullopt;
            return CellOf(inner);
        }
        default:
            break;
    }
    // The remaining types count only if they convert to a finite number; NaN and infinity are
    // refused.
    if (auto d = v.ToDouble(); d && std::isfinite(*d)) return CellValue::Number(*d);
    return std::nullopt;
}

// Automation passes an omitted optional argument as an error value, so an error counts as not
// given, just like an empty one.
bool MemberCall::Given(std::size_t i) const {
    if (i >= IndexCount()) return false;
    const Variant& v = args[i].Deref();
    return !v.IsEmpty() && v.Type() != VarType::Error;
}

// Past the end it answers a static empty value, so the reference stays valid and callers need no
// bounds check of their own.
const Variant& MemberCall::Arg(std::size_t i) const {
    return i < IndexCount() ? args[i].Deref() : Missing();
}

HResult Failed(std::uint32_t code) {
    return static_cast<HResult>(code);
}

// --- Node ---------------------------------------------------------------------------------------------------------

Node::Node(Session& session, Node* keeper) : session_(session), keeper_(keeper != nullptr ? keeper->keeper_ : this) {
    // Keepers are flattened: if B is kept by A and C is made with B, C's keeper is A. Only a node
    // made without a keeper creates a window.
    if (keeper == nullptr) CreateWindowAs(nullptr, 0, {}, false);
}

Node::~Node() {
    DestroyWindow();
}

void Node::Retire() {
    DestroyWindow();
}

HResult Node::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    // The member called may end the session, so this reference keeps it alive until the call
    // returns.
    const std::shared_ptr<Session> keep = session_.Keep();
    if (session_.HasQuit()) return Failed(kDisconnected);
    return Table().Invoke(this, id, kind, args, result);
}

// --- Format -------------------------------------------------------------------------------------------------------

Format::Format(Session& session, Node& keeper, const char* typeName,
               std::initializer_list<std::pair<DispId, const char*>> members)
    : Node(session, &keeper), typeName_(QString::fromUtf8(typeName)) {
    // Names and type information are built from the same list, so lookup and description agree.
    std::vector<VarInfo> variables;
    for (const auto& [id, name] : members) {
        names_.emplace_back(id, QString::fromUtf8(name));
        variables.push_back({id, QString::fromUtf8(name), {}, VarType::Variant, false});
    }
    typeInfo_ = TypeInfo({}, std::move(variables));
}

// Format overrides Invoke and does not consult a table, so an empty one satisfies the base class.
const DispatchTable& Format::Table() const {
    static const DispatchTable empty;
    return empty;
}

std::optional<DispId> Format::GetIdOfName(QStringView name) const {
    for (const auto& [id, own] : names_)
        if (own.compare(name, Qt::CaseInsensitive) == 0) return id;
    return std::nullopt;
}

HResult Format::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    const std::shared_ptr<Session> keep = session_.Keep();
    if (session_.HasQuit()) return Failed(kDisconnected);
    // An unknown id is refused before the arguments are looked at.
    if (!std::any_of(names_.begin(), names_.end(), [&](const auto& n) { return n.first == id; }))
        return HResult::MemberNotFound;
    if (kind == InvokeKind::PropertyPut) {
        if (args.size() != 1) return HResult::BadParamCount;
        const Variant& v = args[0].Deref();
        // Objects and arrays are refused, so the bag holds plain values only.
        if (v.Type() == VarType::Dispatch || v.Type() == VarType::Array) return HResult::TypeMismatch;
        values_[id] = v;
        return HResult::Ok;
    }
    if (!args.empty()) return HResult::BadParamCount;
    if (result != nullptr) {
        const auto it = values_.find(id);
        *result = it == values_.end() ? Variant() : it->second;
    }
    return HResult::Ok;
}

}  // namespace tv::excel
