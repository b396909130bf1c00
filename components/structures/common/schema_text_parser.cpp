// The schema grammar as a state table, and the actions that build structures, elements and properties on entering a
// state.
#include "components/structures/common/schema_text_parser.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

namespace jov::configuration::schema {
namespace {

bool In(int state, std::initializer_list<int> states) {
    return std::ranges::find(states, state) != states.end();
}

// Words that also serve as property names or keywords may name structures, fields and constants. A
// type name may not.
bool IsNameToken(char32_t code) {
    return code == kPropertyNameToken || code == kPropertyKeywordToken || code == kIdentifierToken;
}

bool IsValueToken(char32_t code) {
    return code == kIdentifierToken || code == kStringToken || code == kIntegerToken || code == kFloatToken;
}

// The message for a token that the state does not take; states that name what they expect carry no token.
std::pair<const char*, bool> Unexpected(int state) {
    switch (state) {
        case 2:
            return {"expected struct", false};
        case 14:
            return {"expected field type or property name", false};
        case 30:
            return {"expected property value", false};
        case 32:
            return {"expected next property value", false};
        case 50:
            return {"expected const type", false};
        case 51:
            return {"expected const name", false};
        case 53:
            return {"expected const value", false};
        case 55:
            return {"expected next const value", false};
        default:
            return {"unexpected token", true};
    }
}

// Leaves out 5, 15, 16 and whatever lies outside 1 to 19. OpenProperty asks this for properties
// given by name, while those given by number in state 41 do not pass here.
bool AllowedInsideField(std::int16_t id) {
    return (id >= 1 && id <= 4) || (id >= 6 && id <= 14) || (id >= 17 && id <= 19);
}

bool AllowedInsideStruct(std::int16_t id) {
    return id == kTitle || id == kName || id == kDescription || id == kConst || id == kList || id == kHidden ||
           id == kReadonly || id == kGroup;
}

}  // namespace

// Drives the state machine: each token goes to Transition, which picks the next state, and Enter
// then performs that state's action. State 2 lies between structures, 14 is a structure's body and
// 1 is the end. Finished structures gather in `done_` and reach the caller only when the whole
// text was accepted.
bool SchemaTextParser::Parse(std::string_view text, std::vector<StructureDescription>& structures) {
    structures.clear();
    Start(text);
    state_ = 2;
    structure_ = StructureDescription();
    element_ = FieldDescription();
    pending_ = Property();
    insideFieldBraces_ = false;
    constClosed_ = false;
    done_.clear();
    bool ok = true;
    while (ok && state_ != 1) {
        ok = NextToken();
        if (!ok) break;
        const auto next = Transition(token_.code);
        if (!next) {
            ok = false;
            break;
        }
        ok = Enter(*next);
    }
    if (!ok) {
        // Makes sure that a failed parse has a message.
        if (error_.empty()) error_ = "unknown error";
        done_.clear();
        return false;
    }
    error_.clear();
    structures = std::move(done_);
    done_.clear();
    return true;
}

// Picks the next state, or reports an error and returns nothing. The tests run in order and the
// first match wins. The opening `struct Name : 5 {` walks through 2, 10, 11, 12, 13 and 14.
std::optional<int> SchemaTextParser::Transition(char32_t code) {
    const int s = state_;
    // The states in which a new field, constant or property may begin, because whatever came
    // before can end without a closing token.
    const bool body = In(s, {14, 21, 24, 30, 31, 42, 54});
    // A "}" after a constant's values leads back into the body; the structure it closed ends when another structure
    // or the end of the text follows, and a second "}" ends it too, as older texts write it.
    if (s == 14 && constClosed_ && (code == kEndToken || code == kStructToken)) {
        // Entering state 1 or 10 performs no action, so the structure has to be finished here.
        if (!FinishStructure()) return std::nullopt;
        return code == kEndToken ? 1 : 10;
    }
    if (s == 2 && code == kEndToken) return 1;
    if (s == 2 && code == kStructToken) return 10;
    if (s == 10 && IsNameToken(code)) return 11;
    if (s == 11 && code == ':') return 12;
    if (s == 12 && code == kIntegerToken) return 13;
    if (s == 13 && code == '{') return 14;
    if (s == 14 && code == '}') return 2;
    if (body && code == kTypeNameToken) return 20;
    if ((body || s == 25) && code == kPropertyNameToken) return 30;
    if ((body || s == 25) && code == kPropertyKeywordToken) return 40;
    if (body && code == kConstToken) return 50;
    // Gives a clearer message than the general one. State 30 is left out because an identifier is
    // a property value there.
    if (In(s, {14, 21, 24, 25, 31}) && code == kIdentifierToken) {
        ReportError("unknown option");
        return std::nullopt;
    }
    if (s == 20 && IsNameToken(code)) return 21;
    if ((s == 21 || s == 24) && code == '}') return 2;
    if (s == 21 && code == '[') return 22;
    if ((s == 21 || s == 24) && code == '{') return 25;
    if (s == 22 && code == kIntegerToken) return 23;
    // Coming from 22 the brackets were empty and the array stays open; coming from 23 it has its
    // count.
    if ((s == 22 || s == 23) && code == ']') return 24;
    // Reached from empty braces. After a property the closing brace is handled from the property's
    // own state below.
    if (s == 25 && code == '}') return 14;
    if (s == 30 && IsValueToken(code)) return 31;
    // With a field still open the brace closes the field's property list and leads back into the
    // body. Otherwise it closes the structure.
    if (In(s, {30, 31, 42}) && code == '}') return !IsElementOpen() || element_.type == kNoStorage ? 2 : 14;
    if (s == 31 && code == ',') return 32;
    if (s == 32 && IsValueToken(code)) return 31;
    if (s == 40 && code == kIntegerToken) return 41;
    if (s == 41 && code == kBinaryToken) return 42;
    if (s == 50 && code == kTypeNameToken) return 51;
    if (s == 51 && IsNameToken(code)) return 52;
    if (s == 52 && code == '=') return 53;
    if ((s == 53 || s == 55) && (code == kIntegerToken || code == kFloatToken)) return 54;
    if (s == 54 && code == ',') return 55;
    // Enter notes this step in `constClosed_`, since the same brace may have closed the structure
    // as well.
    if (s == 54 && code == '}') return 14;
    const auto [message, quote] = Unexpected(s);
    ReportError(message, quote);
    return std::nullopt;
}

// Performs the action of the new state with the token that led to it. False means that the parse
// stops.
bool SchemaTextParser::Enter(int state) {
    // Has to be read before `state_` is overwritten. The flag lasts for one step, as the next
    // Enter sets it anew.
    const bool afterConst = state_ == 54 && token_.code == '}';
    state_ = state;
    constClosed_ = afterConst;
    switch (state) {
        case 2:
            return FinishStructure();
        case 11: {
            // No element is open afterwards, so the name committed below goes to the structure's
            // own properties.
            if (!FinishStructure()) return false;
            structure_.name = token_.text;
            structure_.header.size = kEmptyStructureSize;
            pending_.Set(kName, kNoElement);
            pending_.value.AppendText(token_.text);
            return CommitProperty();
        }
        case 13: {
            PropertyValue id;
            // Parsed through a PropertyValue so that text that is no 32-bit number is refused. Ids
            // from 0x80000000 up would run into the schema flag.
            id.Reset(kU32);
            if (!id.AssignText(token_.text) || id.FirstAsInteger() >= 0x80000000LL)
                return ReportError("invalid struct id");
            // The flag makes the type nonzero even for id 0, and FinishStructure takes a nonzero
            // type as the sign that there is a structure to keep.
            structure_.header.type = kSchemaFlag + static_cast<std::uint32_t>(id.FirstAsInteger());
            return true;
        }
        case 14:
        case 50:
            return FinishElement();
        case 20: {
            // A field has no closing token of its own, so the next one ends it.
            if (!FinishElement()) return false;
            element_.type = static_cast<std::uint8_t>(token_.id);
            // One element unless brackets follow.
            element_.SetLog2Count(0);
            return true;
        }
        case 21: {
            if (!IsIdentifier(token_.text)) return ReportError("invalid field name");
            // The current field is not in the list yet, so it is not compared with itself.
            const bool duplicate =
                std::ranges::any_of(structure_.elements, [&](const auto& e) { return e.name == token_.text; });
            if (duplicate) return ReportError("duplicate field");
            element_.name = token_.text;
            pending_.Set(kName, element_.type);
            pending_.value.AppendText(token_.text);
            return CommitProperty();
        }
        case 22:
            // Open for the moment: `[]` leaves it so, and a number in state 23 replaces it.
            element_.SetLog2Count(kOpenArray);
            return true;
        case 23: {
            PropertyValue count;
            count.Reset(kU32);
            if (!count.AssignText(token_.text)) return ReportError("invalid field array size");
            const auto n = static_cast<std::uint32_t>(count.FirstAsInteger());
            // Zero needs its own test because `n & (n - 1)` is 0 for it as well. 12 is refused,
            // since 12 & 11 is 8, while 8 passes and gives exponent 3.
            if (n == 0 || (n & (n - 1)) != 0) return ReportError("field elements count is not a power of 2");
            element_.SetLog2Count(static_cast<std::uint8_t>(std::countr_zero(n)));
            return true;
        }
        case 25:
            // Keeps the properties that follow with this field. Without the flag OpenProperty
            // would finish the field first.
            insideFieldBraces_ = true;
            return true;
        case 30:
            return OpenProperty();
        case 31:
        case 54:
            return AddValue();
        case 40:
            // Stores the property before this one, because state 41 reuses `pending_`.
            return CommitProperty();
        case 41: {
            PropertyValue id;
            // Ids are written unsigned and kept signed, so 65534 becomes -2.
            id.Reset(kU16);
            if (!id.AssignText(token_.text)) return ReportError("invalid property id");
            pending_.id = static_cast<std::int16_t>(id.FirstAsInteger());
            pending_.value.Reset(kU8);
            return true;
        }
        case 42: {
            // Two hex digits make a byte, so an odd length cannot be split.
            if (token_.text.size() % 2 != 0 || pending_.value.Type() != kU8)
                return ReportError("invalid binary string");
            std::vector<std::uint8_t> bytes;
            // "0aff" gives the bytes 10 and 255. std::stoi throws on a pair without a hex digit,
            // so the token must consist of hex digits.
            for (std::size_t i = 0; i < token_.text.size(); i += 2)
                bytes.push_back(static_cast<std::uint8_t>(std::stoi(token_.text.substr(i, 2), nullptr, 16)));
            pending_.value.AppendBytes(bytes);
            return true;
        }
        case 51: {
            if (!FinishElement()) return false;
            if (token_.id == kChar) return ReportError("invalid const type");
            // Set before the commit, which otherwise would find no open element. Committing kConst
            // before the name arrives also makes the name the constant's own and not the
            // structure's.
            element_.type = kNoStorage;
            pending_.Set(kConst, kNoStorage);
            pending_.value.AssignInteger(token_.id);
            return CommitProperty();
        }
        case 52: {
            pending_.Set(kName, element_.type);
            pending_.value.AppendText(token_.text);
            return CommitProperty();
        }
        case 53: {
            // The list takes the type that state 51 stored, so that each value is parsed as that
            // type.
            const auto constant = element_.properties.find(kConst);
            const auto type = constant != element_.properties.end() ? constant->second.value.FirstAsInteger() : 0;
            pending_.Set(kList, static_cast<std::uint8_t>(type));
            return true;
        }
        default:
            return true;
    }
}

// Prepares `pending_` for a property given by name. The previous property is stored first, then a
// field outside braces is finished, and the checks after that apply to the element the new
// property will belong to.
bool SchemaTextParser::OpenProperty() {
    if (!CommitProperty()) return false;
    if (!insideFieldBraces_ && !FinishElement()) return false;
    // A property outside a field needs an element to live on until FinishElement decides whether
    // anything of it is kept.
    if (!IsElementOpen()) element_.type = kNoStorage;
    const auto p = static_cast<std::int16_t>(token_.id);
    if (p == kName) return ReportError("property name cannot be defined explicitly", false);
    // Looks for duplicates in the same map that CommitProperty will write to.
    if (IsStructureLevel(element_, p)) {
        if (structure_.properties.contains(p)) return ReportError("duplicate global property");
    } else if (element_.properties.contains(p) && p != kGroup) {
        return ReportError("duplicate property");
    }
    if (IsDataType(element_.type) && !AllowedInsideField(p))
        return ReportError("property " + PropertyName(p) + " cannot be placed inside field", false);
    if (element_.type == kNoStorage && !AllowedInsideStruct(p))
        return ReportError("property " + PropertyName(p) + " cannot be placed inside struct", false);
    pending_.Set(p, element_.type);
    return true;
}

// Adds one value to the pending property, called once for each item of a comma-separated list. The
// property's kind decides which tokens are accepted.
bool SchemaTextParser::AddValue() {
    const std::int16_t p = pending_.id;
    const PropertyKind kind = KindOf(p);
    const auto invalid = [&] { return ReportError("property " + PropertyName(p) + " got invalid value"); };
    // Kinds with a single value refuse the second one here, before it is parsed.
    if (kind != PropertyKind::kTexts && kind != PropertyKind::kValues && pending_.value.Count() > 0)
        return ReportError("property " + PropertyName(p) + " got too many values", false);
    const char32_t code = token_.code;
    switch (kind) {
        case PropertyKind::kIdentifier:
            if (code != kIdentifierToken) return invalid();
            pending_.value.AppendText(token_.text);
            return true;
        case PropertyKind::kText:
        case PropertyKind::kTexts:
            if (code != kStringToken) return invalid();
            pending_.value.AppendText(token_.text);
            return true;
        case PropertyKind::kValue:
        case PropertyKind::kValues:
            return pending_.value.AppendText(token_.text) ? true : invalid();
        case PropertyKind::kBoolean:
            if (token_.text != "true" && token_.text != "false") return invalid();
            pending_.value.AssignInteger(token_.text == "true" ? 1 : 0);
            return true;
        case PropertyKind::kControlCode:
        case PropertyKind::kUserTypeCode: {
            // A code may be given as a number or by name. A negative result of the lookup means
            // that the name is not known.
            if (code == kIntegerToken) return pending_.value.AppendText(token_.text) ? true : invalid();
            const std::int32_t value =
                kind == PropertyKind::kControlCode ? ControlCode(token_.text) : TypeCode(token_.text);
            if (value < 0) return invalid();
            pending_.value.AssignInteger(value);
            return true;
        }
        default:
            // Properties of an unknown kind take no text values; their bytes come through state
            // 42.
            return invalid();
    }
}

// Checks the number of values and stores the pending property. It is called before anything new
// begins, so a property's last value needs no end mark.
bool SchemaTextParser::CommitProperty() {
    // With nothing pending this is a success, which lets callers commit without asking first.
    if (pending_.id == kNoProperty) return true;
    const std::string name = PropertyName(pending_.id);
    // A structure's name is the exception, as it is committed before any element is open.
    if (!IsElementOpen() && pending_.id != kName)
        return ReportError("property " + name + " is outside of structure", false);
    const std::size_t n = pending_.value.Count();
    switch (KindOf(pending_.id)) {
        case PropertyKind::kTexts:
        case PropertyKind::kValues:
            if (n < 1) return ReportError("property " + name + " requires at least one value", false);
            break;
        case PropertyKind::kUnknown:
            break;
        default:
            // kGroup may stand without a value.
            if (n != 1 && !(pending_.id == kGroup && n == 0))
                return ReportError("property " + name + " requires single value", false);
    }
    auto& map = IsStructureLevel(element_, pending_.id) ? structure_.properties : element_.properties;
    // std::move is just a cast here, so the id is still intact when it is used as the key.
    map[pending_.id] = std::move(pending_);
    // Leaves nothing pending, so that the next commit has nothing to store.
    pending_ = Property();
    return true;
}

// Closes the open element, if there is one, and moves it into the structure when it is worth
// keeping.
bool SchemaTextParser::FinishElement() {
    if (!CommitProperty()) return false;
    if (!IsElementOpen()) return true;
    if (IsDataType(element_.type)) {
        structure_.elements.push_back(std::move(element_));
        // Run after each field, so the error is reported near the field that made the structure
        // too large.
        if (!ComputeLayout(structure_)) return ReportError("structure size is too large", false);
    } else {
        if (element_.properties.contains(kConst)) {
            if (!element_.properties.contains(kName)) return ReportError("constant name is not defined", false);
            if (!element_.properties.contains(kList)) return ReportError("constant values are not defined", false);
        }
        // Structure-level properties were stored elsewhere, so an element that carried nothing
        // else is empty and is dropped. A name alone does not keep it either.
        const auto own = std::ranges::count_if(element_.properties, [](const auto& p) { return p.first != kName; });
        if (own > 0) structure_.elements.push_back(std::move(element_));
    }
    // The old element was moved away or dropped. A new one makes IsElementOpen false, and a second
    // call then does nothing.
    element_ = FieldDescription();
    insideFieldBraces_ = false;
    return true;
}

bool SchemaTextParser::FinishStructure() {
    if (!FinishElement()) return false;
    // The type is 0 until an id was read, so repeated calls, such as after a closing brace and
    // again at the next structure's name, add nothing twice.
    if (structure_.header.type != 0) {
        done_.push_back(std::move(structure_));
        structure_ = StructureDescription();
    }
    return true;
}

}  // namespace jov::configuration::schema
