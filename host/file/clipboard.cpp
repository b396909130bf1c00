// Copying and pasting components through the clipboard file.
#include "host/file/clipboard.h"

#include "host/file/component_loader.h"
#include "host/file/guid_remap.h"
#include "host/file/project_messages.h"
#include "host/file/project_saver.h"
#include "host/file/stored_links.h"
#include "host/project/frame_messages.h"
#include "host/project/text_forms.h"
#include "platform/automation/registry.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "platform/window/post.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace tv {
namespace {

// Copies the selected components with their twins and mutual links into an XML file, and pastes
// that file onto a page. Copy collects one entry per instance, saves them under new GUIDs and then
// writes the links translated through the same GUIDs. PasteOn gives the file another set of GUIDs,
// loads it again, shifts and creates the components, and only then wires the links. SelectPasted
// ends the paste by selecting the new records in both views of the page. The pastes so far are
// counted, because the count sets how far the next one is shifted.
struct CopyEntry {
    QUuid old;
    QString guid;  // the new one, as text
    int index;
};

// Comments and text nodes are passed over, and the name must match in exact case.
bool Named(XmlNode node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

void SetInt(XmlNode element, const char* name, int value) {
    CXmlDoc::SetAttribute(element, QString::fromLatin1(name), Variant(static_cast<std::int32_t>(value)));
}

// Moves a stored coordinate, held to the range of an int; a missing or empty one stays.
void Shift(XmlNode element, const char* name, std::int64_t by) {
    const pugi::xml_attribute a = element.attribute(name);
    if (!a || *a.value() == '\0') return;
    // The sum is formed in 64 bits before it is clamped: 2147483640 moved by 25 is stored as
    // 2147483647 instead of overflowing.
    const std::int64_t moved = LeadingInteger(QString::fromUtf8(a.value())) + by;
    SetInt(element, name, static_cast<int>(std::clamp<std::int64_t>(moved, INT_MIN, INT_MAX)));
}

int IntOf(XmlNode element, const char* name) {
    // A missing attribute reads as empty text in pugixml, so missing and empty both give 0.
    const QString text = QString::fromUtf8(element.attribute(name).value());
    return text.isEmpty() ? 0 : LeadingInteger(text);
}

}  // namespace

bool ComponentClipboard::HasContent() const {
    return !path_.isEmpty() && QFileInfo(path_).isFile();
}

bool ComponentClipboard::Copy(CCommon& model, ProjectMessages& messages) const {
    CXmlDoc doc;
    if (!doc.Create(QStringLiteral("CopyObjects"))) return false;
    XmlNode root = doc.GetRootElement();

    // Both instances of a component get one new GUID; the operator instance goes first.
    std::vector<CopyEntry> entries;
    for (int index : model.selectedComponents) {
        if (!model.HasWindow(index)) continue;
        const QString guid = GuidText(QUuid::createUuid());
        const int twin = model.FindTwin(index);
        const auto add = [&](int i) { entries.push_back({model.Component(i).Guid(), guid, i}); };
        // The order matters when pasting: components are created in file order, and the loader
        // looks for a twin only when it makes the scheme instance, so the operator instance has to
        // exist by then.
        if (model.Component(index).isOperatorView) {
            add(index);
            if (twin >= 0) add(twin);
        } else {
            if (twin >= 0) add(twin);
            add(index);
        }
    }

    ProjectSaveInput input;
    input.valuesOf = [&model](int index) { return ReadComponentValues(model, index); };
    // A ProgID with no registered class is stored with a null class id.
    input.classIdOf = [](const QString& progId) { return classes::ClassIdFromProgId(progId).value_or(QUuid()); };
    std::unordered_map<QUuid, QString, GuidHash> renamed;  // the last entry of an old GUID counts
    for (const CopyEntry& entry : entries) {
        SaveComponent(doc.AddElement(root, QStringLiteral("Component")), model, entry.index, entry.guid, input,
                      messages);
        renamed[entry.old] = entry.guid;
    }

    // The links come after the components because they need the finished old-to-new map.
    for (int i = 0; i < model.LinkCount(); ++i) {
        const ConnLinkRecord& link = model.Link(i);
        const auto first = renamed.find(link.firstGuid);
        const auto second = renamed.find(link.secondGuid);
        // A link is kept only when both ends were copied: with A and B selected, the link A-B is
        // written and B-C is dropped. A link with a null first GUID is skipped too.
        if (first == renamed.end() || second == renamed.end() || link.firstGuid.isNull()) continue;
        XmlNode e = doc.AddElement(root, QStringLiteral("ConnectionLink"));
        SetInt(e, "firstContNum", link.firstPin);
        CXmlDoc::SetAttribute(e, QStringLiteral("firstCont_hostGUID"), first->second);
        SetInt(e, "secondContNum", link.secondPin);
        CXmlDoc::SetAttribute(e, QStringLiteral("secondCont_hostGUID"), second->second);
        SetInt(e, "linkColor", static_cast<std::int32_t>(link.color));
        CXmlDoc::SetAttribute(e, QStringLiteral("isVertical"), Variant(link.isVertical));
    }
    return doc.Save(path_);
}

// The file is rewritten in place at each paste, so pasting the same copy twice makes two
// independent sets of components.
int ComponentClipboard::PasteOn(CCommon& model, ProjectPageFrame* page, const Paste& paste, ProjectMessages& messages) {
    QString notRewritten;
    {
        // The rewrite sets the load flags, so that nothing closes the project meanwhile.
        const LoadFlags flags(model);
        // An unreadable file has had its box, and the load below tells it once more.
        (void)RemapClipboardGuids(path_, path_, paste.progress, &notRewritten);
    }
    // A file that was read but not written back still holds the GUIDs of the copied components, which pasting would
    // give to a second set of components: nothing is pasted then.
    if (!notRewritten.isEmpty()) {
        ReportBox(messages, FileNotWrittenText(path_, notRewritten));
        return -1;
    }
    // Raised before the first shift is worked out, so the first paste moves by one step and does
    // not cover the originals.
    ++pasteCount_;
    // New records are appended, so the count before loading is the index of the first one.
    const int first = model.ComponentCount();
    if (page == nullptr) return -1;
    const bool onRunView = page->ShowsRunView();

    // Loaded only after the rewrite, so that the new GUIDs are the ones read.
    CXmlDoc doc;
    if (!doc.Load(path_)) {
        ReportBox(messages, kXmlOpenError);
        return -1;
    }
    const XmlNode root = doc.GetRootElement();
    LoadContext context{model, messages, paste.ignored, false, path_};
    bool reference = false;
    int x0 = 0, y0 = 0;
    for (XmlNode child = root.first_child(); child; child = child.next_sibling()) {
        if (!Named(child, "Component")) continue;
        const bool operatorElement = QString::fromUtf8(child.attribute("IsOperatorView").value()) == u"True";
        // The first component gives the reference position, which must be read before Shift
        // changes it. Elements placed at the point subtract the same reference and so keep their
        // distances: with x0 = 100 and paste.x = 300, a stored 140 becomes 340.
        if (!reference) {
            reference = true;
            x0 = IntOf(child, "Left");
            y0 = IntOf(child, "Top");
        }
        // Only the instances that belong to the view on show follow the point; those of the other
        // view move by the step.
        const bool here = paste.atPoint && operatorElement == onRunView;
        // The shift changes just the loaded document and is not saved, so each paste starts from
        // the stored coordinates and the step has to grow: 25, 50, 75.
        const std::int64_t step = std::int64_t{kPasteStep} * pasteCount_;
        Shift(child, "Left", here ? std::int64_t{paste.x} - x0 : step);
        Shift(child, "Top", here ? std::int64_t{paste.y} - y0 : step);
        // Read as a file of this version: a component hidden at run time stays hidden.
        const ComponentElement element = ReadComponentElement(child, QString::fromLatin1(kProjectXmlVersion));
        LoadComponent(context, element, *page);
    }

    // A second pass, since a link may name a component that stands anywhere in the file and both
    // ends must exist before it is wired.
    for (XmlNode child = root.first_child(); child; child = child.next_sibling()) {
        if (!Named(child, "ConnectionLink")) continue;
        const auto guid = [&](const char* name) { return ReadGuid(QString::fromUtf8(child.attribute(name).value())); };
        const ComponentInstances from = FindInstances(model, guid("firstCont_hostGUID"));
        const ComponentInstances to = FindInstances(model, guid("secondCont_hostGUID"));
        // Links join scheme instances, so one whose end has none on the model, for example because
        // its ProgID was ignored, is left out.
        if (from.scheme < 0 || to.scheme < 0) continue;
        const int made =
            WireStoredLink(model, from.scheme, IntOf(child, "firstContNum"), to.scheme, IntOf(child, "secondContNum"));
        if (made < 0) continue;
        // Without a stored colour the link keeps the one it was made with; the direction below is
        // treated alike.
        if (const QString color = QString::fromUtf8(child.attribute("linkColor").value()); !color.isEmpty())
            model.Link(made).color = static_cast<ColorRef>(LeadingInteger64(color));
        if (const QString vertical = QString::fromUtf8(child.attribute("isVertical").value()); !vertical.isEmpty())
            model.Link(made).isVertical = ReadFlag(vertical);
    }

    PostMessage(model.mainFrameWindow, frame::kRestack);
    SelectPasted(model, *page, first);
    PostMessage(model.mainFrameWindow, frame::kFillTree);
    model.SetModified(true);
    // When no component was created this equals the component count and names no record.
    return first;
}

void ComponentClipboard::SelectPasted(CCommon& model, ProjectPageFrame& page, int first) {
    CBasic& current = page.ShowsRunView() ? static_cast<CBasic&>(page.RunView()) : page.DesignView();
    CBasic& other = page.ShowsRunView() ? static_cast<CBasic&>(page.DesignView()) : page.RunView();
    model.ClearSelection();
    page.DesignView().ClearSavedSelection();
    page.RunView().ClearSavedSelection();
    // A negative index counts as 0 and would take in the whole model.
    for (int i = std::max(0, first); i < model.ComponentCount(); ++i) {
        const Control* control = model.GetWindow(i);
        if (control == nullptr) continue;
        // The parent window tells which view a control lives in; records without a window are
        // passed over.
        if (control->Parent() == &current) {
            model.selectedComponents.push_back(i);
            model.Component(i).selected = true;
        } else if (control->Parent() == &other) {
            other.AddToSavedSelection(i);
        }
    }
    current.Invalidate();
}

}  // namespace tv
