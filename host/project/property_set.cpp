// Reading a component's properties from its type information and writing edited values back by variant type.
#include "host/project/property_set.h"

#include "host/project/common.h"
#include "platform/window/questions.h"
#include "platform/window/window.h"

#include <QStringList>

namespace tv {

namespace {

// Keeps the list of property descriptors of one component, group box or page, and carries edited
// values back to the control or the model. ReadFromComponent builds the list from the control's
// type information, while ReadValues refreshes the values of a list already built; both fill the
// fields through ReadValue. ApplyValue hands an edit to ApplyToComponent, which writes through the
// window remembered by the last read, so a component has to be read before its values are applied.
// The variant type of a descriptor decides which field is filled, written or turned into text.
constexpr DispId kHiddenBoolean = 224;  // a base flag that is never listed

// Takes a name already in lower case, as the comparison is case-sensitive.
bool NamesGeometry(const QString& lowerName) {
    return lowerName.contains(u"width") || lowerName.contains(u"left") || lowerName.contains(u"top") ||
           lowerName.contains(u"height");
}

// Works in two steps: the window object must itself be a dispatch object, and is then asked for
// the object it answers under kMeDispatch. The answer is null when the window has no such object,
// the read fails or the value holds no dispatch reference. The caller does not own the result.
IDispatch* DispatchOfWindow(WindowHandle window) {
    auto* object = dynamic_cast<IDispatch*>(Window::FromHandle(window));
    if (object == nullptr) return nullptr;
    Variant me;
    if (!Succeeded(object->GetProperty(ComponentPropertySet::kMeDispatch, me))) return nullptr;
    const DispatchRef* ref = me.Get<DispatchRef>();
    return ref != nullptr ? ref->Get() : nullptr;
}

// The geometry that the host keeps for a scheme instance, by the property's lower-cased name.
std::optional<std::int32_t> SchemeGeometry(const CompRecord& record, const QString& lowerName) {
    // Names are compared whole. With left 10 and right 60, "width" gives 50 and "left" gives 10; a
    // name outside the four gives no value.
    const Rect& r = record.blockRect;
    if (lowerName == u"width") return r.right - r.left;
    if (lowerName == u"height") return r.bottom - r.top;
    if (lowerName == u"left") return r.left;
    if (lowerName == u"top") return r.top;
    return std::nullopt;
}

// Moves a rectangle so that one edge is at `edge`, keeping its extent.
void MoveEdge(Rect& rect, bool horizontal, int edge) {
    if (horizontal) {
        // The extent is taken before the edge changes, because it is computed from both edges.
        // Moving a rectangle of 10 to 60 to edge 100 gives 100 to 150.
        const int width = rect.Width();
        rect.left = edge;
        rect.right = edge + width;
    } else {
        const int height = rect.Height();
        rect.top = edge;
        rect.bottom = edge + height;
    }
}

// T has to be the payload type that the variant holds for `type`. A pair that does not match still
// compiles, and shows only as an empty result, just like a value that cannot be converted.
template <class T>
std::optional<T> Converted(const Variant& value, VarType type) {
    auto converted = value.ChangeType(type);
    if (!converted) return std::nullopt;
    const T* payload = converted->Get<T>();
    return payload != nullptr ? std::optional<T>(*payload) : std::nullopt;
}

}  // namespace

// A long whose name contains "color" in any case, such as "BackColor", is listed as OLE_COLOR. The
// variant type stays I4, so reading and writing are the same as for a plain long.
QString ComponentPropertySet::TypeNameOf(VarType type, const QString& name) {
    if (type == VarType::I4 && name.toLower().contains(u"color")) return QStringLiteral("OLE_COLOR");
    return TypeNameOfVarType(type);
}

// Names are matched whole and with their case, so an entry must be spelled exactly as the control
// spells its property.
bool ComponentPropertySet::IsUneditableText(const QString& name) {
    static const QStringList kNames = {QStringLiteral("ScriptText"),   QStringLiteral("GenList"),
                                       QStringLiteral("VariableList"), QStringLiteral("TableArray"),
                                       QStringLiteral("FormulaList"),  QStringLiteral("CollumnWidth")};
    return kNames.contains(name);
}

// The remembered window is not reset here; the next read replaces it.
void ComponentPropertySet::Clear() {
    progId_.clear();
    properties_.clear();
    snapshot.clear();
}

void ComponentPropertySet::ReadFromComponent(int index, WindowHandle window, const QString& progId,
                                             PropertyScope scope) {
    // Without a window the earlier list stays as it is. With a window whose object cannot be
    // reached, the list ends up empty but the ProgID is already the new one.
    if (window == 0) return;
    componentWindow_ = window;
    progId_ = progId;
    properties_.clear();
    IDispatch* object = IsWindow(window) ? DispatchOfWindow(window) : nullptr;
    if (object == nullptr) return;
    const TypeInfo& info = object->GetTypeInfo();

    // Properties with ids from kFirstBaseId upwards are listed only when the scope follows the
    // selection and exactly one component is selected.
    const bool withBase = scope == PropertyScope::BySelection && model_.selectedComponents.size() == 1;
    // The index test has to come first, since it guards the access to the record.
    const bool scheme = model_.IsComponentIndex(index) && !model_.Component(index).isOperatorView;

    // Accessors of indexed properties first: listed for reference, never written (no variant type, no id).
    for (std::size_t i = 0; const FuncInfo* function = info.Function(i); ++i) {
        // Get and put accessors are separate functions in the type information, so a property that
        // has both gives two entries.
        if (function->kind != InvokeKind::PropertyGet && function->kind != InvokeKind::PropertyPut) continue;
        QStringList params;
        for (VarType param : function->params)
            params << TypeNameOfVarType(param);
        // varType stays Empty, and the other methods go by that: ReadValues skips the entry,
        // ApplyToComponent accepts it without a write and ValueText gives an empty text.
        PropertyDescriptor d;
        d.name = function->name;
        d.description = TypeNameOfVarType(function->result) + u' ' + function->name + u'(' + params.join(u", ") +
                        QStringLiteral(")\n") + function->doc;
        d.componentIndex = index;
        properties_.push_back(std::move(d));
    }

    for (std::size_t i = 0; const VarInfo* variable = info.Variable(i); ++i) {
        PropertyDescriptor d;
        d.name = variable->name;
        d.description = variable->doc;
        d.varType = variable->type;
        d.dispId = variable->id;
        d.masked = variable->masked;
        d.typeName = TypeNameOf(variable->type, variable->name);
        d.componentIndex = index;
        // A type without a name cannot be listed. Filtering comes before ReadValue, so the control
        // is not asked for values that would be dropped.
        if (d.typeName.isEmpty() || (d.dispId >= kFirstBaseId && !withBase)) continue;
        // Both the type and the id must match; a property of another type under this id is not
        // hidden by this test.
        if (d.varType == VarType::Bool && d.dispId == kHiddenBoolean) continue;
        ReadValue(d, *object, scheme);
        properties_.push_back(std::move(d));
    }
}

// Refreshes the values in place: the entries, their order and their texts stay, while the values
// and the component index are replaced.
void ComponentPropertySet::ReadValues(int index, WindowHandle window) {
    if (window == 0) return;
    componentWindow_ = window;
    IDispatch* object = IsWindow(window) ? DispatchOfWindow(window) : nullptr;
    const bool scheme = model_.IsComponentIndex(index) && !model_.Component(index).isOperatorView;
    for (PropertyDescriptor& d : properties_) {
        // Accessor functions carry no value.
        if (d.varType == VarType::Empty) continue;
        // Starting from an empty descriptor means that a failed read, or a window that is gone,
        // gives zero or an empty text instead of a stale value. The type, id, name and index are
        // set beforehand because ReadValue depends on them.
        PropertyDescriptor fresh;
        fresh.varType = d.varType;
        fresh.dispId = d.dispId;
        fresh.name = d.name;
        fresh.componentIndex = index;
        if (object != nullptr) ReadValue(fresh, *object, scheme);
        // The texts are moved only now that ReadValue is done, and before `d` is overwritten as a
        // whole.
        fresh.name = std::move(d.name);
        fresh.description = std::move(d.description);
        fresh.typeName = std::move(d.typeName);
        fresh.masked = d.masked;
        d = std::move(fresh);
    }
}

// `schemeInstance` may be true only when the descriptor's componentIndex is valid in the model,
// because the record is then fetched without another check. Both callers make sure of this with
// IsComponentIndex.
void ComponentPropertySet::ReadValue(PropertyDescriptor& d, IDispatch& object, bool schemeInstance) {
    const QString lowerName = d.name.toLower();
    if (d.varType == VarType::UI4 && schemeInstance && NamesGeometry(lowerName)) {
        // A scheme instance's geometry is the host's block, not the control's window.
        d.longValue = SchemeGeometry(model_.Component(d.componentIndex), lowerName).value_or(0);
        return;
    }
    Variant value;
    // A failed read leaves the fields alone. Both callers pass a descriptor with default values,
    // so the result is zero or an empty text, the same as for a value that does not convert below.
    if (!Succeeded(object.GetProperty(d.dispId, value))) return;
    switch (d.varType) {
        case VarType::I2:
            d.shortValue = Converted<std::int16_t>(value, VarType::I2).value_or(0);
            break;
        case VarType::I4:
            d.longValue = Converted<std::int32_t>(value, VarType::I4).value_or(0);
            break;
        case VarType::R4:
            d.floatValue = Converted<float>(value, VarType::R4).value_or(0);
            break;
        case VarType::R8:
            d.doubleValue = Converted<double>(value, VarType::R8).value_or(0);
            break;
        case VarType::BStr:
            d.textValue = value.ToText().value_or(QString());
            break;
        case VarType::Bool:
            // Stored as exactly 1 or 0, because PropertyAttributeValue writes true only for 1.
            d.boolValue = value.ToBool().value_or(false) ? 1 : 0;
            break;
        case VarType::UI2:
            d.wordValue = Converted<std::uint16_t>(value, VarType::UI2).value_or(0);
            break;
        case VarType::UI4:
            d.dwordValue = Converted<std::uint32_t>(value, VarType::UI4).value_or(0);
            break;
        case VarType::I8:
            d.longLongValue = Converted<std::int64_t>(value, VarType::I8).value_or(0);
            break;
        case VarType::UI8:
            d.uLongLongValue = Converted<std::uint64_t>(value, VarType::UI8).value_or(0);
            break;
        case VarType::Int:
            d.intValue = Converted<std::int32_t>(value, VarType::Int).value_or(0);
            break;
        case VarType::UInt:
            d.uIntValue = Converted<std::uint32_t>(value, VarType::UInt).value_or(0);
            break;
        default:
            break;
    }
}

// An index outside the model leaves the list unchanged. The answer is the number of component
// records in both cases, so it does not tell whether anything was read.
int ComponentPropertySet::ReadGroupBox(int index) {
    if (!model_.IsComponentIndex(index)) return model_.ComponentCount();
    const CompRecord& record = model_.Component(index);
    progId_ = record.progId;
    properties_ = GroupBoxProperties(record, index);
    return model_.ComponentCount();
}

void ComponentPropertySet::ReadPageProperties(int page) {
    // An unknown page leaves the earlier list in place.
    if (page < 0 || page >= static_cast<int>(model_.Pages().size())) return;
    const PageRecord& record = model_.Pages()[page];
    progId_.clear();
    properties_.clear();
    // For these entries componentIndex holds the page number, not a component's index, and dispId
    // stays 0, as there is no control behind a page. The texts go through fromUtf8 because the
    // descriptions are Cyrillic in narrow literals.
    auto add = [&](const char* name, const char* description, VarType type, auto fill) {
        PropertyDescriptor d;
        d.name = QString::fromUtf8(name);
        d.description = QString::fromUtf8(description);
        d.varType = type;
        d.typeName = TypeNameOf(type, d.name);
        d.componentIndex = page;
        fill(d);
        properties_.push_back(std::move(d));
    };
    add("Name", "Название страницы", VarType::BStr, [&](auto& d) { d.textValue = record.name; });
    // The name contains "color", so TypeNameOf gives this entry and the next one the type
    // OLE_COLOR.
    add("Back color", "Цвет фона", VarType::I4, [&](auto& d) { d.longValue = std::int32_t(record.backColor); });
    add("Grid color", "Цвет сетки", VarType::I4, [&](auto& d) { d.longValue = std::int32_t(record.foreColor); });
    add("Visible grid", "Отображать сетку", VarType::Bool, [&](auto& d) { d.boolValue = record.coordinateGrid; });
    add("Visible on start", "Отображать страницу при старте", VarType::Bool,
        [&](auto& d) { d.boolValue = record.startVisibility; });
}

// A message is shown for a failed conversion as well as for a refused put. A failed Boolean is not
// announced; the caller learns of it only from the result.
bool ComponentPropertySet::ApplyValue(PropertyDescriptor& d, Variant value) {
    const bool ok = ApplyToComponent(d, value);
    if (!ok && d.varType != VarType::Bool) ReportFailure(d);
    return ok;
}

// Each type follows the same steps: convert, store in the descriptor, put to the control. A failed
// conversion changes nothing, but a refused put answers false with the new value already in the
// descriptor.
bool ComponentPropertySet::ApplyToComponent(PropertyDescriptor& d, const Variant& value) {
    auto* object = dynamic_cast<IDispatch*>(Window::FromHandle(componentWindow_));
    // Writes go to the window object itself, while the reads use the object that DispatchOfWindow
    // gets from it. Without a window object each put fails.
    auto put = [&](Variant written) {
        return object != nullptr && Succeeded(object->PutProperty(d.dispId, std::move(written)));
    };
    switch (d.varType) {
        case VarType::I2: {
            auto v = Converted<std::int16_t>(value, VarType::I2);
            if (!v) return false;
            d.shortValue = *v;
            return put(Variant(*v));
        }
        case VarType::I4: {
            auto v = Converted<std::int32_t>(value, VarType::I4);
            if (!v) return false;
            d.longValue = *v;
            return put(Variant(*v));
        }
        case VarType::R4: {
            auto v = Converted<float>(value, VarType::R4);
            if (!v) return false;
            d.floatValue = *v;
            return put(Variant(*v));
        }
        case VarType::R8: {
            auto v = Converted<double>(value, VarType::R8);
            if (!v) return false;
            d.doubleValue = *v;
            return put(Variant(*v));
        }
        case VarType::BStr: {
            // Counts as success, so that no failure is reported, though neither the descriptor nor
            // the control changes.
            if (IsUneditableText(d.name)) return true;
            auto v = value.ToText();
            if (!v) return false;
            d.textValue = *v;
            return put(Variant(*v));
        }
        case VarType::Bool: {
            auto v = value.ToBool();
            if (!v) return false;
            d.boolValue = *v ? 1 : 0;
            return put(Variant(VBool(*v)));
        }
        case VarType::UI2: {
            auto v = Converted<std::uint16_t>(value, VarType::UI2);
            if (!v) return false;
            d.wordValue = *v;
            return put(Variant(*v));
        }
        case VarType::UI4: {
            const QString lowerName = d.name.toLower();
            const bool horizontal = lowerName.contains(u"left");
            const bool scheme =
                model_.IsComponentIndex(d.componentIndex) && !model_.Component(d.componentIndex).isOperatorView;
            const bool schemePlace = scheme && (horizontal || lowerName.contains(u"top"));
            // A scheme block's place is a signed scene coordinate; the property keeps its unsigned type.
            std::optional<std::uint32_t> v = Converted<std::uint32_t>(value, VarType::UI4);
            // When -40 does not convert to UI4, it is read as I4 and kept as the same 32 bits,
            // 4294967256. The cast to longValue below turns these bits back into -40. Elsewhere
            // such a value is refused.
            if (!v && schemePlace)
                if (auto place = Converted<std::int32_t>(value, VarType::I4)) v = static_cast<std::uint32_t>(*place);
            if (!v) return false;
            d.dwordValue = *v;
            d.longValue = static_cast<std::int32_t>(*v);
            if (schemePlace) {
                // A scheme block's place is the host's: the record moves, the control is not told.
                if (lowerName == u"left" || lowerName == u"top") {
                    CompRecord& record = model_.Component(d.componentIndex);
                    // Both rectangles must move together: SaveComponent stores the place from
                    // instanceRect, and SchemeGeometry reads it from blockRect. If only one moved,
                    // the saved place and the listed one would differ.
                    MoveEdge(record.instanceRect, horizontal, d.longValue);
                    MoveEdge(record.blockRect, horizontal, d.longValue);
                }
                return true;
            }
            return put(Variant(*v));
        }
        case VarType::I8: {
            auto v = Converted<std::int64_t>(value, VarType::I8);
            if (!v) return false;
            d.longLongValue = *v;
            return put(Variant(*v));
        }
        case VarType::UI8: {
            auto v = Converted<std::uint64_t>(value, VarType::UI8);
            if (!v) return false;
            d.uLongLongValue = *v;
            return put(Variant(*v));
        }
        case VarType::Int: {
            auto v = Converted<std::int32_t>(value, VarType::Int);
            if (!v) return false;
            d.intValue = *v;
            // int and long values are both std::int32_t here, and the plain constructor serves the
            // long. The named factory keeps the variant an int; the UInt case below differs from
            // UI4 in the same way.
            return put(Variant::Int(*v));
        }
        case VarType::UInt: {
            auto v = Converted<std::uint32_t>(value, VarType::UInt);
            if (!v) return false;
            d.uIntValue = *v;
            return put(Variant::UInt(*v));
        }
        default:
            // Accessor functions and unknown kinds carry nothing to write.
            return true;
    }
}

void ComponentPropertySet::ReportFailure(const PropertyDescriptor& d) const {
    Questions::Current().Message(
        owner_, QStringLiteral("Свойство не поддерживается: \n\t") + d.name + QStringLiteral("\n\t") + d.description,
        {}, Buttons::Ok, Icon::None);
}

QString ComponentPropertySet::ValueText(int index) const {
    // An index outside the list gives an empty text, so callers may ask with no entry chosen.
    if (index < 0 || index >= static_cast<int>(properties_.size())) return {};
    return ValueText(properties_[index]);
}

// Takes the options from the text after the first colon, each ended by a semicolon. "Mode: off;
// on;" gives "off" and "on". Text after the last semicolon is not an option, so "Mode: off; on"
// gives only "off", and a description without a colon gives an empty list.
QStringList ComponentPropertySet::ChoicesOf(const QString& description) {
    const qsizetype colon = description.indexOf(u':');
    if (colon < 0) return {};
    QStringList options;
    QStringView rest = QStringView(description).mid(colon + 1);
    for (qsizetype end = rest.indexOf(u';'); end >= 0; end = rest.indexOf(u';')) {
        QStringView option = rest.left(end);
        // Removes just one space, the one that follows the colon or semicolon; further spaces stay
        // part of the option.
        if (option.startsWith(u' ')) option = option.mid(1);
        options << option.toString();
        rest = rest.mid(end + 1);
    }
    return options;
}

QString ComponentPropertySet::ValueText(const PropertyDescriptor& d) {
    switch (d.varType) {
        case VarType::I2:
            return QString::number(d.shortValue);
        case VarType::I4:
            return QString::number(d.longValue);
        case VarType::R4:
            // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5" and
            // 1234567 gives "1.23457e+06". The text can therefore be less exact than the stored
            // value.
            return QString::asprintf("%g", static_cast<double>(d.floatValue));
        case VarType::R8:
            return QString::asprintf("%g", d.doubleValue);
        case VarType::BStr:
            return d.textValue;
        case VarType::Bool:
            return d.boolValue != 0 ? QStringLiteral("true") : QStringLiteral("false");
        case VarType::UI2:
            return QString::number(d.wordValue);
        case VarType::UI4:
            return QString::number(d.dwordValue);
        case VarType::I8:
            return QString::number(d.longLongValue);
        case VarType::Int:
            return QString::number(d.intValue);
        case VarType::UI8:
            return QString::number(d.uLongLongValue);
        case VarType::UInt:
            return QString::number(d.uIntValue);
        default:
            // Accessor entries end here, as they have no value to show.
            return {};
    }
}

}  // namespace tv
