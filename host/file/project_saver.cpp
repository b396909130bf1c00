// Saving the project through the writer, with the values read from each live component.
#include "host/file/project_saver.h"

#include "base/contract.h"
#include "host/file/project_messages.h"
#include "host/file/twin_transfer.h"
#include "host/project/component_calls.h"
#include "host/project/property_set.h"
#include "platform/automation/registry.h"

namespace tv {

namespace dispid = jov::dispid;

ComponentValues ReadComponentValues(CCommon& model, int index) {
    ComponentValues values;
    Control* control = model.GetWindow(index);
    if (control == nullptr) return values;
    Variant visible;
    if (!Succeeded(GuardedGet(*control, dispid::kIsVisibleAtRunTime, visible))) {
        values.refused = ComponentValues::Refused::VisibleAtRunTime;
        return values;
    }
    values.visibleAtRunTime = visible.ToBool().value_or(false);
    Variant help;
    if ((control = model.GetWindow(index)) == nullptr || !Succeeded(GuardedGet(*control, dispid::kHelpString, help))) {
        values.refused = ComponentValues::Refused::HelpString;
        return values;
    }
    values.helpString = help.ToText().value_or(QString());
    ComponentPropertySet set(model);
    set.ReadFromComponent(index, model.Component(index).Instance().window, model.Component(index).progId);
    values.properties = std::move(set.Properties());
    // The settings that a component keeps only in its property exchange travel in the exchange's own element.
    // A stream cut short by a failure would open as a damaged one, so none is written.
    if ((control = model.GetWindow(index)) != nullptr && !Succeeded(GuardedSave(*control, values.exchange))) {
        values.exchange.entries.clear();
        values.exchangeFailed = true;
    }
    return values;
}

bool SaveProject(CCommon& model, ProjectPageFrames& pages, const QString& path, const SaveSettings& settings,
                 ProjectMessages& messages, QString* writtenPath, QString* failure) {
    struct Busy {
        CCommon& model;
        ProjectProgress* progress;
        ~Busy() {
            model.busy = false;
            if (progress != nullptr) progress->End(true);
        }
    } busy{model, settings.progress};
    model.busy = true;
    if (settings.progress != nullptr) settings.progress->Begin(kComponentsProgressLabel);

    SyncTwinStates(model, pages);
    ProjectSaveInput input;
    input.compile = settings.compile;
    // A project saved from the editor gets a new identity at every save; a compiled program keeps its own.
    if (!settings.compiled) input.compile.projectGuid = QUuid::createUuid();
    input.checkConfiguration = settings.checkConfiguration;
    input.valuesOf = [&model](int index) { return ReadComponentValues(model, index); };
    input.classIdOf = [](const QString& progId) { return classes::ClassIdFromProgId(progId).value_or(QUuid()); };
    input.fillConfiguration = settings.fillConfiguration;

    ProjectMessages written;
    const bool ok = SaveProjectFile(path, model, input, written, writtenPath, failure);
    for (ProjectMessage& m : written)
        Report(messages, std::move(m));
    return ok;
}

}  // namespace tv
