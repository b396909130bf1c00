// Making, saving and closing a project of real components without a window.
#include "tests/files/project_maker.h"

#include "host/file/stored_links.h"
#include "host/project/catalogue.h"
#include "host/workbench/editing.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

namespace files {

ProjectMaker::ProjectMaker() {
    if (auto catalogue = tv::ReadCatalogue(tv::ProgramRoot() + QStringLiteral("/scada/_LibInfo.xml")))
        model_.catalogue = std::move(*catalogue);
}

// Close also runs here after an explicit call, so it has to bear being called twice.
ProjectMaker::~ProjectMaker() {
    Close();
}

int ProjectMaker::AddPage(const QString& name) {
    return pages_.CreatePageFrame(name) != nullptr ? static_cast<int>(model_.Pages().size()) - 1 : -1;
}

int ProjectMaker::Drop(const QString& progId, int page, QPoint at) {
    const tv::PaletteEntry* entry = model_.catalogue.FindByProgId(progId);
    tv::ProjectPageFrame* frame = pages_.FrameOf(page);
    if (entry == nullptr || frame == nullptr) return -1;
    const int before = model_.ComponentCount();
    // The drop receives the entry through the model's drag state; only its inDesign flag is passed
    // as an argument.
    model_.drag.entry = *entry;
    // A component without a scheme instance is dropped on the run view, as the palette lets it be.
    if (!tv::workbench::DropComponent(model_, {frame->DesignView(), frame->RunView()}, entry->inDesign, at)) return -1;
    // Delivered before counting, so that records made or removed by posted messages are taken into
    // account. An accepted drop that adds no record still answers -1.
    tv::DeliverPostedMessages();
    return model_.ComponentCount() > before ? model_.ComponentCount() - 1 : -1;
}

bool ProjectMaker::Link(int first, int firstPin, int second, int secondPin) {
    return tv::WireStoredLink(model_, first, firstPin, second, secondPin) >= 0;
}

bool ProjectMaker::Save(const QString& path, tv::ProjectMessages* messages) {
    tv::SaveSettings settings;
    settings.fillConfiguration = [this](tv::CXmlDoc& doc, tv::XmlNode element) {
        configuration_.SaveToXml(doc, element, model_);
    };
    // SaveProject takes its messages by reference, so a caller that passes none needs this local
    // one.
    tv::ProjectMessages ignored;
    return tv::SaveProject(model_, pages_, path, settings, messages != nullptr ? *messages : ignored);
}

void ProjectMaker::Close() {
    // The bindings are released before the tabs and pages go, and the messages posted by closing
    // are delivered while the model still exists.
    configuration_.Unbind();
    configuration_.tabs.clear();
    pages_.CloseAll();
    tv::DeliverPostedMessages();
}

}  // namespace files
