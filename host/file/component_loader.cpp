// Loading one component instance from its stored element.
#include "host/file/component_loader.h"

#include "base/contract.h"
#include "host/file/project_messages.h"
#include "host/project/component_calls.h"
#include "host/project/property_set.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

namespace tv {

namespace dispid = jov::dispid;
namespace message = jov::message;

namespace {

// Builds a component instance from its stored element and hands it the stored values.
// LoadComponent makes the control, joins it to its twin and calls LoadStoredValues, which applies
// the common attributes, then the typed properties, then the stored exchange. A group box has no
// control: it becomes a plain record and takes only the first two steps. The common attributes go
// to the last record of the model, so nothing may be added between making a record and loading
// them. Calls into a control may run component code, so the control is looked up again after them
// instead of being kept.
std::int32_t HandleArg(WindowHandle window) {
    return static_cast<std::int32_t>(window);
}

// A group box belongs to the design view, whatever view its element names.
void LoadGroupBox(LoadContext& context, const ComponentElement& element, CTalvane2View& design) {
    CompRecord record(element.guid.isNull() ? QUuid::createUuid() : element.guid);
    record.progId = QString::fromLatin1(kGroupBoxProgId);
    record.page = design.PageIndex();
    // Must come directly before the common attributes, which find their record as the last one of
    // the model.
    const int index = context.model.AddComponent(std::move(record));
    LoadCommonAttributes(context, element, design);
    LoadTypedProperties(context, element, index);
}

}  // namespace

QUuid ClassToCreate(const ComponentElement& element) {
    // A stored class id may come from another platform's registration.
    if (auto registered = classes::ClassIdFromProgId(element.progId)) return *registered;
    // Reached only when the ProgID has no registered class here.
    return element.classId;
}

// The descriptor has a separate field for each type, so the case must read the field that matches
// varType.
std::optional<Variant> PropertyVariant(const PropertyDescriptor& p) {
    switch (p.varType) {
        case VarType::I2:
            return Variant(p.shortValue);
        case VarType::I4:
            return Variant(p.longValue);
        case VarType::R4:
            return Variant(p.floatValue);
        case VarType::R8:
            return Variant(p.doubleValue);
        case VarType::BStr:
            return Variant(p.textValue);
        case VarType::Bool:
            // Any nonzero stored value becomes true.
            return Variant(p.boolValue != 0);
        case VarType::UI2:
            return Variant(static_cast<std::uint16_t>(p.wordValue));
        case VarType::UI4:
            return Variant(p.dwordValue);
        case VarType::I8:
            return Variant(p.longLongValue);
        case VarType::UI8:
            return Variant(p.uLongLongValue);
        case VarType::Int:
            return Variant::Int(p.intValue);
        case VarType::UInt:
            return Variant::UInt(p.uIntValue);
        default:
            // The caller skips such a property, and the control keeps its own value.
            return std::nullopt;
    }
}

void LoadComponent(LoadContext& context, const ComponentElement& element, ProjectPageFrame& frame) {
    CCommon& model = context.model;
    CBasic& view = element.isOperatorView ? static_cast<CBasic&>(frame.RunView()) : frame.DesignView();
    // The view is to be the parent of the new control, so without its window nothing is created.
    if (!view.HasWindow()) return;

    bool ignored = false;
    for (const QString& entry : context.ignored) {
        // The ProgID must match in exact case.
        if (entry != element.progId) continue;
        ReportLog(context.messages, QStringLiteral("Компонент %1 не загружен, как компонент занесенный в список "
                                                   "игнорируемых")
                                        .arg(element.progId));
        ignored = true;
    }
    if (ignored) return;

    // In a compiled program a group element takes the ordinary path below instead.
    if (element.progId == QLatin1String(kGroupBoxProgId) && !context.compiled)
        return LoadGroupBox(context, element, frame.DesignView());

    // An element without a usable GUID gets a new one, so that it can have no twin.
    const QUuid guid = element.guid.isNull() ? QUuid::createUuid() : element.guid;
    // The stored exchange is replayed over the new control's defaults before its window is made, so that it can
    // choose the pins, and once more after the stored properties (below).
    const PropertyStream* exchange = element.exchange ? &*element.exchange : nullptr;
    bool exchangeRefused = false;
    const int index = model.CreateComponentWithGuid(&view, element.isOperatorView, element.progId, guid,
                                                    ClassToCreate(element), exchange, &exchangeRefused);
    // Goes on only if the new record is the last one, carries this GUID and has a window object;
    // otherwise the steps below would write into some other component's record.
    if (index != model.ComponentCount() - 1 || !model.Component(index).HasGuid(guid) ||
        !model.Component(index).HasWindowObject())
        return;
    Control* control = model.GetWindow(index);
    if (control == nullptr) {
        ReportLog(context.messages,
                  QStringLiteral("Компонент %1 не загружен из проекта %2").arg(element.progId, context.projectPath));
        return;
    }
    // Taken now because the control may be gone after the stored values are loaded; from there on
    // only the handle is used.
    const WindowHandle window = control->Handle();
    // Set before the values are loaded, because the label's visibility and the handling of the
    // rectangle depend on it.
    model.Component(index).isOperatorView = element.isOperatorView;
    if (exchangeRefused)
        ReportLog(context.messages, QStringLiteral("Компонент %1: не удалось прочитать его настройки, он открыт со "
                                                   "значениями по умолчанию")
                                        .arg(element.progId));

    // The operator instances of a page come first, so a scheme instance finds its twin in place.
    int twin = -1;
    // Stays -1 for an operator instance and for a scheme instance without a twin; the debug step
    // below relies on that.
    if (!element.isOperatorView && (twin = model.FindTwin(index)) >= 0) {
        const WindowHandle twinWindow = model.Component(twin).Instance().window;
        model.Component(index).twinWindow = twinWindow;
        // Each twin is told the window of the other, so both puts are needed for the pair to be
        // joined in both directions.
        GuardedPut(*control, dispid::kSecondIdent, HandleArg(twinWindow));
        if (Control* other = model.GetWindow(twin)) GuardedPut(*other, dispid::kSecondIdent, HandleArg(window));
    }

    LoadStoredValues(context, element, view, index, exchangeRefused);
    // Loading the values may have destroyed the control, and then there is nothing left to notify.
    if (model.GetWindow(index) == nullptr) return;

    if (element.isOperatorView) PostMessage(window, message::kBackColor, WParam{view.BackgroundColor()}, 0);
    model.ServerClientRefresh(window);
    Window::SendTo(window, message::kPublishPins, 0, 1);

    // The debug mark is taken from the scheme element and passed on to the twin, which is already
    // loaded by then; a mark on an operator element alone has no effect.
    if (element.isDebug && !element.isOperatorView) {
        model.Component(index).isDebug = true;
        PostMessage(window, message::kReportMode, 1, 1);
        if (twin >= 0 && model.HasWindow(twin)) {
            model.Component(twin).isDebug = true;
            PostMessage(model.Component(twin).Instance().window, message::kReportMode, 1, 1);
        }
    }
}

void LoadStoredValues(LoadContext& context, const ComponentElement& element, CBasic& view, int index,
                      bool exchangeRefused) {
    // The common attributes go first, so the control has its place and identifier before its own
    // properties are put.
    LoadCommonAttributes(context, element, view);
    LoadTypedProperties(context, element, index);
    // A property put may act on settings that the exchange keeps (a value scaled by a multiplier stored after it,
    // a state refused while disabled), so the exchange has the last word on what it keeps.
    if (element.exchange && !exchangeRefused)
        if (Control* live = context.model.GetWindow(index)) GuardedLoad(*live, *element.exchange);
}

void LoadCommonAttributes(LoadContext& context, const ComponentElement& element, CBasic& view) {
    CCommon& model = context.model;
    if (model.ComponentCount() == 0) return;
    const int index = model.ComponentCount() - 1;
    // Used only until the first call into the control; later steps fetch the record again by
    // index.
    CompRecord& r = model.Component(index);
    const bool group = r.IsGroupBox();
    // A record with neither a window object nor the group box mark gets no values.
    if (!r.HasWindowObject() && !group) return;
    // Every call into the control may run component code, so it is looked up again each time.
    const auto live = [&]() -> Control* { return group ? nullptr : model.GetWindow(index); };

    if (element.caption) {
        QString caption = *element.caption;
        if (Control* control = live()) {
            GuardedPut(*control, dispid::kCaption, caption);
            // The caption is read back, so the record holds what the control made of it; if it
            // cannot be read, the stored text stands.
            if (Control* again = live()) caption = ReadText(*again, dispid::kCaption).value_or(caption);
        }
        model.Component(index).caption = caption;
    }
    // Scheme instances and group boxes show their label, operator instances do not.
    model.Component(index).labelVisible = !model.Component(index).isOperatorView;
    if (Control* control = live()) GuardedPut(*control, dispid::kIsVisibleAtRunTime, element.visibleAtRunTime);
    if (element.helpString)
        if (Control* control = live()) GuardedPut(*control, dispid::kHelpString, *element.helpString);

    const Rect rect = element.InstanceRect();
    CompRecord& record = model.Component(index);
    record.sortIndex = element.sortIndex;
    record.page = view.PageIndex();
    record.instanceRect = rect;
    record.blockRect = rect;
    // Copied out of the record because the calls below may run component code, after which the
    // reference should not be used.
    const bool operatorInstance = record.isOperatorView;
    // A block stored at the wide width is a wide block, so that laying out its pins again keeps it so.
    if (!operatorInstance && rect.Width() == kWideBlockWidth) record.wideBlock = true;
    if (operatorInstance) {
        // The record keeps page coordinates while the window is placed relative to the scrolled
        // view: a left of 400 with a scroll of 150 puts it at 250. The position properties below
        // get the unscrolled 400.
        if (Control* control = live())
            control->MoveWindow(rect.left - view.ScrollX(), rect.top - view.ScrollY(), rect.Width(), rect.Height(),
                                true);
        for (auto [id, value] : {std::pair{dispid::kLeft, rect.left}, std::pair{dispid::kTop, rect.top},
                                 std::pair{dispid::kWidth, rect.Width()}, std::pair{dispid::kHeight, rect.Height()}})
            if (Control* control = live()) GuardedPut(*control, id, value);
    }
    if (Control* control = live()) {
        // The identifier is the window handle of this run, so it is set anew at each load, in the
        // model and the control alike.
        const auto identifier = HandleArg(control->Handle());
        model.SetIdentifier(index, identifier);
        GuardedPut(*control, dispid::kUniqueIdent, identifier);
    }
}

void LoadTypedProperties(LoadContext& context, const ComponentElement& element, int index) {
    CCommon& model = context.model;
    if (!model.IsComponentIndex(index)) return;
    ComponentPropertySet set(model);
    if (model.Component(index).IsGroupBox()) {
        set.ReadGroupBox(index);
        const std::optional<QString> color = element.Attribute(u"GroupColor");
        // Entry 1 is the colour property. It is only a carrier for the stored text: when the
        // attribute cannot be read, the record's colour stays.
        PropertyDescriptor property = GroupBoxProperties(model.Component(index), index)[1];
        if (ReadPropertyAttribute(color, property)) model.Component(index).color = ColorRef(property.longValue);
        return;
    }
    if (!model.HasWindow(index)) return;
    const QString progId = model.Component(index).progId;
    // The list of properties comes from the live control, so a stored attribute that the control
    // does not offer is ignored.
    set.ReadFromComponent(index, model.Component(index).Instance().window, progId);
    for (PropertyDescriptor& property : set.Properties()) {
        // A property whose attribute cannot be read is not put, and the control keeps its value.
        if (!ReadPropertyAttribute(element.Attribute(property.name), property)) continue;
        const std::optional<Variant> value = PropertyVariant(property);
        if (!value) continue;
        // Looked up for each property, because the put before it may have closed the control; the
        // rest is then dropped.
        Control* control = model.GetWindow(index);
        if (control == nullptr) return;
        // A refused put is reported and the loop goes on, so one bad property does not cost the
        // others.
        if (!Succeeded(GuardedPut(*control, property.dispId, *value)))
            ReportBox(context.messages, QStringLiteral("Компонент: %1,\nСвойство не поддерживается: \n\t%2\n\t%3\n\t%4")
                                            .arg(progId, property.name, property.description, property.textValue));
    }
}

}  // namespace tv
