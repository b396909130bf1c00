// The project file reader: the defaults of missing attributes, the version test and the order of the root's items.
#include "host/project/project_reader.h"

#include "host/project/exchange_element.h"
#include "host/project/text_forms.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tv {
namespace {

std::optional<QString> Attr(XmlNode element, const char* name) {
    const pugi::xml_attribute a = element.attribute(name);
    if (!a) return std::nullopt;
    return QString::fromUtf8(a.value());
}

// A missing or empty attribute leaves the reader's default.
std::optional<QString> Given(XmlNode element, const char* name) {
    std::optional<QString> text = Attr(element, name);
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

std::optional<bool> GivenFlag(XmlNode element, const char* name) {
    if (auto text = Given(element, name)) return ReadFlag(*text);
    return std::nullopt;
}

std::optional<std::int32_t> GivenInt(XmlNode element, const char* name) {
    if (auto text = Given(element, name)) return LeadingInteger(*text);
    return std::nullopt;
}

// A position or size beyond this is damage, not layout: holding it here keeps every sum of positions and sizes that
// views and blocks make within an int.
constexpr std::int32_t kMostCoordinate = 1 << 24;

std::optional<std::int32_t> GivenCoordinate(XmlNode element, const char* name) {
    if (auto value = GivenInt(element, name)) return std::clamp(*value, -kMostCoordinate, kMostCoordinate);
    return std::nullopt;
}

bool Named(XmlNode node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

PageElement ReadPage(XmlNode element, const QString& version) {
    PageElement page;
    page.name = Attr(element, "name").value_or(QString());
    page.startVisibility = GivenFlag(element, "StartVisibility");
    page.coordinateGrid = GivenFlag(element, "CoordinateGrid");
    page.backColor = GivenInt(element, "BackColor");
    page.foreColor = GivenInt(element, "ForeColor");
    page.rect = {GivenCoordinate(element, "Left").value_or(0), GivenCoordinate(element, "Top").value_or(0),
                 GivenCoordinate(element, "Right").value_or(0), GivenCoordinate(element, "Bottom").value_or(0)};
    // Operator instances first, so that each scheme instance finds its twin in place.
    for (const char* kind : {"True", "False"})
        for (XmlNode child = element.first_child(); child; child = child.next_sibling())
            if (Named(child, "Component") && Attr(child, "IsOperatorView") == QLatin1String(kind))
                page.components.push_back(ReadComponentElement(child, version));
    return page;
}

LinkElement ReadLink(XmlNode element) {
    LinkElement link;
    if (auto text = Given(element, "firstCont_hostGUID")) link.firstGuid = ReadGuid(*text);
    if (auto text = Given(element, "secondCont_hostGUID")) link.secondGuid = ReadGuid(*text);
    link.firstPin = GivenInt(element, "firstContNum").value_or(0);
    link.secondPin = GivenInt(element, "secondContNum").value_or(0);
    if (auto text = Given(element, "linkColor")) link.linkColor = static_cast<std::uint32_t>(LeadingInteger64(*text));
    link.isVertical = GivenFlag(element, "isVertical");
    return link;
}

}  // namespace

std::optional<QString> ComponentElement::Attribute(QStringView name) const {
    for (const auto& [key, value] : attributes)
        if (key == name) return value;
    return std::nullopt;
}

ComponentElement ReadComponentElement(XmlNode element, const QString& version) {
    ComponentElement c;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        c.attributes.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    if (auto text = Given(element, "GUID")) c.guid = ReadGuid(*text);
    c.progId = Given(element, "ProgID").value_or(QString());
    if (auto text = Given(element, "CLSID")) c.classId = ReadGuid(*text);
    c.isOperatorView = GivenFlag(element, "IsOperatorView").value_or(false);
    c.isDebug = GivenFlag(element, "IsDebug").value_or(false);
    if (auto text = Attr(element, "Caption")) c.caption = text->replace(u'.', u'_');
    // Files without a version predate the run-time visibility; their components all show.
    c.visibleAtRunTime = version.isEmpty() || GivenFlag(element, "IsVisibleAtRunTime").value_or(true);
    c.helpString = Attr(element, "m_sHelpString");
    if (const int width = GivenCoordinate(element, "Width").value_or(0); width != 0) c.width = width;
    if (const int height = GivenCoordinate(element, "height").value_or(0); height != 0) c.height = height;
    c.left = GivenCoordinate(element, "Left").value_or(0);
    c.top = GivenCoordinate(element, "Top").value_or(0);
    if (!c.isOperatorView) c.top = -c.top;
    c.sortIndex = GivenInt(element, "SortIndex").value_or(0);
    c.exchange = ReadExchangeElement(element);
    return c;
}

ReadResult ReadProjectDocument(std::shared_ptr<CXmlDoc> document) {
    ReadResult result;
    ProjectContent& content = result.content;
    const XmlNode root = document ? document->GetRootElement() : XmlNode();
    // Well-formed XML of another kind is refused as a damaged file is: read as an empty project, it would take the
    // project's name and be written over at the next save.
    if (!root || !Named(root, "Project")) {
        result.status = root ? ReadStatus::NotProject : ReadStatus::NotXml;
        result.messages.push_back(
            {ProjectMessage::Kind::Log, QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")});
        return result;
    }
    content.document = document;
    content.version = Attr(root, "ProjectXMLVersion").value_or(QString());
    // Versions are compared as texts, as every released reader did: "1.10" passes.
    if (content.version.compare(QLatin1String(kProjectXmlVersion)) > 0) {
        result.status = ReadStatus::TooNew;
        result.messages.push_back(
            {ProjectMessage::Kind::Box,
             QStringLiteral("Загружаемый проект имеет более новую версию (%1)\n чем TALVANE (%2).")
                 .arg(content.version, QLatin1String(kProjectXmlVersion))});
        return result;
    }
    content.componentCount = GivenInt(root, "ComponentCount").value_or(0);
    content.linkCount = GivenInt(root, "ConnLinkCount").value_or(0);
    if (XmlNode params = root.child("CompileParams")) {
        content.asDialog = GivenFlag(params, "AsDialog");
        content.asFullWindowMax = GivenFlag(params, "AsFullWindowMax");
        content.saveConfigOnClose = GivenFlag(params, "SaveConfigOnClose");
        content.cx = GivenInt(params, "CX");
        content.cy = GivenInt(params, "CY");
        if (auto text = Given(params, "ProjectGUID")) content.projectGuid = ReadGuid(*text);
    }
    content.checkConfiguration = GivenFlag(root, "CheckConfiguration");

    // A version-1.1 file ends with its links: after Connections, or from its first link under the root on, where
    // every later child is taken for a link.
    const bool endsWithLinks = content.version == u"1.1";
    bool linksOnly = false;
    for (XmlNode child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (linksOnly) {
            content.items.emplace_back(ReadLink(child));
        } else if (Named(child, "Page")) {
            content.items.emplace_back(ReadPage(child, content.version));
        } else if (Named(child, "Connections")) {
            for (XmlNode link = child.first_child(); link; link = link.next_sibling())
                if (link.type() == pugi::node_element) content.items.emplace_back(ReadLink(link));
            if (endsWithLinks) break;
        } else if (Named(child, "ConnectionLink")) {
            content.items.emplace_back(ReadLink(child));
            linksOnly = endsWithLinks;
        } else if (Named(child, "Configuration")) {
            content.items.emplace_back(ConfigurationElement{child});
        }
    }
    return result;
}

ReadResult ReadProjectFile(const QString& path) {
    auto document = std::make_shared<CXmlDoc>();
    if (!document->Load(path)) document.reset();
    return ReadProjectDocument(std::move(document));
}

ReadResult ReadProjectBytes(const QByteArray& bytes) {
    auto document = std::make_shared<CXmlDoc>();
    if (!document->LoadFromBytes(bytes)) document.reset();
    return ReadProjectDocument(std::move(document));
}

}  // namespace tv
