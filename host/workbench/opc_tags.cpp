// The OPC client joined to the program: it collects from the project at every run start, writes its notices to the
// log, and its tag browser turns items into OPC input components.
#include "host/opc/opc_client.h"
#include "host/opc/opc_dialogs.h"
#include "host/project/component_calls.h"
#include "host/shell/child_frame.h"
#include "host/workbench/component_commands.h"
#include "host/workbench/editing.h"
#include "host/workbench/page_views.h"
#include "host/workbench/workbench.h"
#include "platform/window/questions.h"

namespace tv::workbench {

// The order matters here: the environment is moved into the client, the client must exist before
// the tag browser takes a reference to it, and the browser must exist before the client's rebuild
// callback and the menu command use it. The callbacks hold this object's pointer and read its
// members when they are called, so the workbench has to outlive their last call.
void Workbench::BindOpc() {
    opc::OpcClient::Environment env;
    env.log = [this](std::int32_t type, std::uint32_t flags, const QString& text) {
        frame_.Outside().WriteLog(type, flags, text);
    };
    // The list is built afresh at each call, in component order. A component of the right kind but
    // without a window is left out, so the result holds no null pointers.
    env.sources = [this] {
        std::vector<Control*> sources;
        for (int i = 0; i < model_.ComponentCount(); ++i)
            if (model_.Component(i).progId == QLatin1String(opc::kOpcInputProgId))
                if (Control* control = model_.GetWindow(i)) sources.push_back(control);
        return sources;
    };
    env.running = [this] { return model_.running; };
    opc_ = std::make_unique<opc::OpcClient>(std::move(env));
    opcTags_ = new opc::COPCTagsTreeListDlg(
        *opc_,
        {[this](const QString& h, const QString& p, const QString& i) { return AddOpcTag(h, p, i); },
         [this](const QString& h, const QString& p, const QString& i) { return ChangeOpcTag(h, p, i); }},
        &frame_);
    // A run start rebuilds the table; nodes of servers that left it go too.
    opc_->SetTableRebuilt([this] { opcTags_->DropStaleNodes(); });
    frame_.Commands().OnCommand(shell::kOpcTags, [this] {
        opcTags_->show();
        opcTags_->raise();
        opcTags_->activateWindow();
    });
    // The stop callback goes first and the start callback second; neither takes arguments, so only
    // their position tells them apart.
    run_.SetOpc([this] { opc_->StopOpcThreads(); }, [this] { opc_->OpcStartThread(); });
}

// The index is used unchecked, so the caller must pass a valid one, as AddOpcTag and ChangeOpcTag
// do.
void Workbench::ApplyOpcTag(int index, const QString& host, const QString& progId, const QString& itemId) {
    // The record's caption is set before the window is looked up, so a component without an
    // instance is still renamed. The tag, server and host go only to the control and are not
    // stored in that case.
    model_.Component(index).caption = itemId;
    if (Control* control = model_.GetWindow(index)) {
        GuardedPut(*control, opc::opcinput::kCaption, Variant(itemId));
        GuardedPut(*control, opc::opcinput::kCurrTag, Variant(itemId));
        GuardedPut(*control, opc::opcinput::kCurrSrv, Variant(progId));
        GuardedPut(*control, opc::opcinput::kCurrHost, Variant(host));
        // The refresh needs the view that holds the control; when the parent is not an instance
        // host, the properties are put but no refresh follows.
        if (auto* view = dynamic_cast<const InstanceHost*>(control->Parent()))
            model_.RefreshComponent(index, view, std::nullopt);
    }
    model_.SetModified(true);
    ComponentsChanged();
}

// Returns true only when a component was inserted and given its tag; a run in progress, a missing
// palette entry, a missing page view or a failed insertion gives false.
bool Workbench::AddOpcTag(const QString& host, const QString& progId, const QString& itemId) {
    if (model_.running) return false;
    const auto& palette = model_.catalogue.palette;
    const auto entry = std::find_if(palette.begin(), palette.end(), [](const PaletteEntry& e) {
        return e.progId == QLatin1String(opc::kOpcInputProgId);
    });
    if (entry == palette.end()) {
        Questions::Current().Message(frame_.FrameWindow().Handle(),
                                     QStringLiteral("Компонент «Вход (OPC)» отсутствует в каталоге."),
                                     QStringLiteral("Внимание"), Buttons::Ok, Icon::Warning);
        return false;
    }
    shell::CChildFrame* page = frame_.Pages().ActivePage();
    DesignPageView* design = page != nullptr ? DesignOf(*page) : nullptr;
    RunPageView* run = page != nullptr ? RunOf(*page) : nullptr;
    if (design == nullptr || run == nullptr) return false;
    const int before = model_.ComponentCount();
    // The palette entry is passed by its position: the distance from the start of the list, so the
    // fourth entry goes in as 3.
    if (!OnInsertComponent(model_, {design->View(), run->View()}, true, static_cast<int>(entry - palette.begin()),
                           QPoint(0, 0)))
        return false;
    // Success alone is not enough: if the count did not change, the line below would overwrite the
    // tag of a component that was already there.
    if (model_.ComponentCount() == before) return false;
    // The last component is taken as the new one: with 7 before and 8 after, index 7 gets the tag.
    ApplyOpcTag(model_.ComponentCount() - 1, host, progId, itemId);
    return true;
}

// Only the first selected component is changed, whatever else is selected.
bool Workbench::ChangeOpcTag(const QString& host, const QString& progId, const QString& itemId) {
    if (model_.selectedComponents.empty()) return false;
    const int index = model_.selectedComponents.front();
    // The index check must come first, because the second half reads the record at that index.
    if (!model_.IsComponentIndex(index) || model_.Component(index).progId != QLatin1String(opc::kOpcInputProgId))
        return false;
    ApplyOpcTag(index, host, progId, itemId);
    return true;
}

}  // namespace tv::workbench
