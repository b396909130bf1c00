// Reads a project document into plain records with the reader's defaults applied, in the order a loader uses
// them: the items of the root in document order, each page's operator instances before its scheme instances.
#pragma once

#include "host/project/project_file.h"
#include "host/project/xml_doc.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/window.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tv {

// One Component element.
struct ComponentElement {
    QUuid guid;  // null when missing or unreadable
    QString progId;
    QUuid classId;
    bool isOperatorView = false;
    bool isDebug = false;
    std::optional<QString> caption;  // every "." already replaced by "_"
    bool visibleAtRunTime = true;
    std::optional<QString> helpString;
    int width = 62;
    int height = 52;
    int left = 0;
    int top = 0;  // as the record holds it: a scheme instance's stored top negated back
    int sortIndex = 0;
    // Every attribute as written, for the typed properties.
    std::vector<std::pair<QString, QString>> attributes;
    // The component's property exchange, replayed over its defaults; null when the element carries none.
    std::optional<PropertyStream> exchange;

    std::optional<QString> Attribute(QStringView name) const;
    Rect InstanceRect() const { return Rect::FromSize(left, top, width, height); }
};

struct PageElement {
    QString name;
    std::optional<bool> startVisibility;
    std::optional<bool> coordinateGrid;
    std::optional<std::int32_t> backColor;
    std::optional<std::int32_t> foreColor;
    Rect rect;                                 // 0 where missing
    std::vector<ComponentElement> components;  // in load order
};

struct LinkElement {
    QUuid firstGuid;  // null: matches no component
    int firstPin = 0;
    QUuid secondGuid;
    int secondPin = 0;
    std::optional<std::uint32_t> linkColor;  // applied only by the clipboard reader
    std::optional<bool> isVertical;
};

// The Configuration element, read by the configuration's own reader while the content lives.
struct ConfigurationElement {
    XmlNode element;
};

struct ProjectContent {
    using Item = std::variant<PageElement, LinkElement, ConfigurationElement>;

    QString version;  // empty when missing
    int componentCount = 0;
    int linkCount = 0;
    // Each compile parameter only when present and non-empty.
    std::optional<bool> asDialog, asFullWindowMax, saveConfigOnClose;
    std::optional<int> cx, cy;
    std::optional<QUuid> projectGuid;
    std::optional<bool> checkConfiguration;
    std::vector<Item> items;

    std::shared_ptr<CXmlDoc> document;  // keeps the configuration's nodes alive
};

// NotProject: well-formed XML whose root is not a project.
enum class ReadStatus { Ok, NotXml, NotProject, TooNew };

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    ProjectContent content;
    ProjectMessages messages;
};

// Reads a loaded document. A version that compares greater than ours (as texts) is refused with its message.
ReadResult ReadProjectDocument(std::shared_ptr<CXmlDoc> document);
ReadResult ReadProjectFile(const QString& path);
ReadResult ReadProjectBytes(const QByteArray& bytes);

// Reads one Component element with the defaults of the fixed attributes; `version` is the file's version text.
ComponentElement ReadComponentElement(XmlNode element, const QString& version);

}  // namespace tv
