// The GUID rewrite of clipboard and merged files.
#include "host/file/guid_remap.h"

#include "host/project/text_forms.h"
#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <cstring>

namespace tv {
namespace {

bool Named(XmlNode node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

int CountOf(XmlNode root, const char* name) {
    const QString text = QString::fromUtf8(root.attribute(name).value());
    return text.isEmpty() ? 0 : std::max(0, LeadingInteger(text));
}

void ShowXmlError() {
    Questions::Current().Message(0, kXmlOpenError, QStringLiteral("TALVANE"), Buttons::Ok, Icon::Warning);
}

// The busy steps of a rewrite: the range of the components first, the label of the status line at the end.
struct Busy {
    ProjectProgress* progress;
    explicit Busy(ProjectProgress* p, int components) : progress(p) {
        if (progress == nullptr) return;
        progress->Begin(kComponentsProgressLabel);
        progress->SetRange(components);
    }
    ~Busy() {
        if (progress == nullptr) return;
        progress->SetLabel(QStringLiteral("Строка состояния"));
        progress->End(true);
    }
};

void RewriteLink(XmlNode link, GuidMap& map) {
    map.Replace(link, "ownGUID");
    map.Replace(link, "firstCont_hostGUID");
    map.Replace(link, "secondCont_hostGUID");
}

}  // namespace

QString GuidMap::Map(const QString& old) {
    if (old.isEmpty()) return old;
    // A readable GUID is known by its value, anything else by its text.
    const QUuid parsed = ReadGuid(old);
    const QString key = parsed.isNull() ? old : GuidText(parsed);
    auto it = map_.find(key);
    if (it == map_.end()) it = map_.insert(key, GuidText(QUuid::createUuid()));
    return *it;
}

void GuidMap::Replace(XmlNode element, const char* attribute) {
    pugi::xml_attribute a = element.attribute(attribute);
    if (!a || *a.value() == '\0') return;
    a.set_value(Map(QString::fromUtf8(a.value())).toUtf8().constData());
}

namespace {

// Loads the source, rewrites it through one map with the busy steps around, and writes the target; false with the
// message box when the source cannot be read, and then nothing is written; false with the reason in *writeError when
// the target cannot be written.
template <class Rewrite>
// A root of another name than `rootName` (when one is given) is refused as unreadable XML is: a well-formed file of
// another kind holds nothing to merge, and must be told as such rather than handed on.
bool RemapFile(const QString& source, const QString& target, ProjectProgress* progress, QString* writeError,
               const char* rootName, Rewrite&& rewrite) {
    CXmlDoc doc;
    if (!doc.Load(source) || (rootName != nullptr && !Named(doc.GetRootElement(), rootName))) {
        ShowXmlError();
        return false;
    }
    const XmlNode root = doc.GetRootElement();
    {
        const Busy busy(progress, CountOf(root, "ComponentCount"));
        GuidMap map;
        rewrite(root, map);
    }
    return doc.Save(target, writeError);
}

}  // namespace

bool RemapClipboardGuids(const QString& source, const QString& target, ProjectProgress* progress, QString* writeError) {
    return RemapFile(source, target, progress, writeError, nullptr, [](XmlNode root, GuidMap& map) {
        for (XmlNode child = root.first_child(); child; child = child.next_sibling())
            if (Named(child, "Component")) map.Replace(child, "GUID");
        for (XmlNode child = root.first_child(); child; child = child.next_sibling())
            if (Named(child, "ConnectionLink")) RewriteLink(child, map);
    });
}

bool RemapProjectGuids(const QString& source, const QString& target, ProjectProgress* progress) {
    return RemapFile(source, target, progress, nullptr, "Project", [progress](XmlNode root, GuidMap& map) {
        bool firstLink = true;
        const auto link = [&](XmlNode element) {
            if (firstLink && progress != nullptr) {
                progress->SetRange(CountOf(root, "ConnLinkCount"));
                progress->SetLabel(kLinksProgressLabel);
            }
            firstLink = false;
            RewriteLink(element, map);
        };
        for (XmlNode child = root.first_child(); child; child = child.next_sibling()) {
            if (Named(child, "Page")) {
                for (XmlNode component = child.first_child(); component; component = component.next_sibling())
                    if (Named(component, "Component")) map.Replace(component, "GUID");
            } else if (Named(child, "Connections")) {
                for (XmlNode each = child.first_child(); each; each = each.next_sibling())
                    if (Named(each, "ConnectionLink")) link(each);
            } else if (Named(child, "ConnectionLink")) {
                link(child);
            } else if (Named(child, "Configuration")) {
                // Bindings follow their components into the merged half; a binding to a component that the file
                // does not hold gets a GUID that nothing carries, so it can never drive a component already open.
                for (XmlNode tab = child.first_child(); tab; tab = tab.next_sibling())
                    for (XmlNode parameter = tab.first_child(); parameter; parameter = parameter.next_sibling())
                        for (XmlNode binding = parameter.first_child(); binding; binding = binding.next_sibling())
                            if (binding.type() == pugi::node_element) map.Replace(binding, "GUID");
            }
        }
    });
}

}  // namespace tv
