// State transfer between the two instances of a component.
#include "host/file/twin_transfer.h"

#include "base/contract.h"
#include "host/file/component_loader.h"
#include "host/project/component_calls.h"
#include "host/project/property_set.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

namespace tv {

namespace dispid = jov::dispid;
namespace message = jov::message;

void ComponentStateTransfer::Collect(const CBasic& view) {
    entries_.clear();
    if (!view.HasWindow() || view.Parent() == nullptr) return;
    for (int j = 0; j < model_.ComponentCount(); ++j) {
        Control* control = model_.GetWindow(j);
        if (control == nullptr || control->Parent() != &view) continue;
        CompRecord& record = model_.Component(j);
        record.twinWindow = 0;
        const int twin = model_.FindTwin(j);
        if (twin >= 0) record.twinWindow = model_.Component(twin).Instance().window;
        if (record.twinWindow == 0) continue;
        Entry entry{.window = control->Handle(),
                    .twinWindow = record.twinWindow,
                    .index = j,
                    .twinIndex = twin,
                    .caption = record.caption,
                    .helpText = ReadText(*control, dispid::kHelpString).value_or(QString())};
        if (Control* again = model_.GetWindow(j)) entry.visible = ReadInt(*again, dispid::kIsVisibleAtRunTime) != 0;
        entries_.push_back(std::move(entry));
    }
}

void ComponentStateTransfer::ApplyToTwins(const CBasic& view) {
    ComponentPropertySet set(model_, view.Handle());
    for (const Entry& entry : entries_) {
        if (!IsWindow(entry.window) || !IsWindow(entry.twinWindow)) continue;
        if (entry.index < 0 || entry.twinIndex < 0 || !model_.IsComponentIndex(entry.twinIndex)) continue;
        const CompRecord& source = model_.Component(entry.index);
        const CompRecord& twin = model_.Component(entry.twinIndex);
        if (source.Guid() != twin.Guid() || source.progId != twin.progId) continue;
        const auto target = [&]() -> Control* {
            Control* control = model_.GetWindow(entry.twinIndex);
            return control != nullptr && control->Handle() == entry.twinWindow ? control : nullptr;
        };
        // The twin's record follows its control, so that the file and the views show the caption it took.
        if (Control* c = target()) GuardedPut(*c, dispid::kCaption, source.caption);
        if (Control* c = target())
            model_.Component(entry.twinIndex).caption = ReadText(*c, dispid::kCaption).value_or(source.caption);
        if (Control* c = target()) GuardedPut(*c, dispid::kHelpString, entry.helpText);
        if (Control* c = target()) GuardedPut(*c, dispid::kIsVisibleAtRunTime, entry.visible);

        set.ReadFromComponent(entry.index, entry.window, source.progId);
        for (const PropertyDescriptor& property : set.Properties()) {
            // The type names that a file leaves out (DWORD among them) stay with each instance, so a scheme
            // instance's geometry never crosses.
            if (!PropertyAttributeValue(property)) continue;
            const std::optional<Variant> value = PropertyVariant(property);
            Control* c = target();
            if (!value || c == nullptr) continue;
            if (Succeeded(GuardedPut(*c, property.dispId, *value))) continue;
            Questions::Current().Message(
                view.Handle(),
                QStringLiteral("%1, Свойство не поддерживается: \n\t %2, %3")
                    .arg(model_.Component(entry.twinIndex).caption, property.name, property.description),
                QStringLiteral("TALVANE"), Buttons::Ok, Icon::Warning);
        }
        // What no property carries (coordinates behind a settings sheet, a device chosen in a dialog) follows
        // through the exchange. A live control keeps its own place, size and identity from it.
        PropertyStream exchange;
        Control* from = model_.GetWindow(entry.index);
        const bool saved = from != nullptr && Succeeded(GuardedSave(*from, exchange)) && !exchange.entries.empty();
        if (Control* c = target(); c != nullptr && saved) GuardedLoad(*c, exchange);
        // An operator instance lays its pins out again after the writes and the exchange; one request serves them
        // all, and it is posted, so it comes after both.
        if (twin.isOperatorView && (!set.Properties().empty() || saved))
            PostMessage(entry.twinWindow, message::kPublishPins, 0, 1);
    }
}

void SyncTwinStates(CCommon& model, ProjectPageFrames& pages) {
    ComponentStateTransfer transfer(model);
    for (int page = 0; page < static_cast<int>(model.Pages().size()); ++page) {
        ProjectPageFrame* frame = pages.FrameOf(page);
        if (frame == nullptr) continue;
        const CBasic& view = frame->ShowsRunView() ? static_cast<const CBasic&>(frame->RunView()) : frame->DesignView();
        transfer.Collect(view);
        transfer.ApplyToTwins(view);
    }
}

}  // namespace tv
