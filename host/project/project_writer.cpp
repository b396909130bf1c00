// The project file writer: the element tree and attribute orders that stored projects and readers rely on.
#include "host/project/project_writer.h"

#include "host/project/exchange_element.h"
#include "host/project/text_forms.h"

namespace tv {
namespace {

// Turns the project model into one XML tree and writes it to disk. SaveProjectFile calls
// BuildProjectDocument, which adds the compile parameters, the pages, the links and the
// configuration in that order, then saves the tree under the path that ProjectSavePath gives.
// WritePage picks the component records of its page and hands them to SaveComponent, which takes a
// control's values from the callbacks in ProjectSaveInput. A vector of flags shared by the pages
// lets a later page skip what is already written. Messages gather in the caller's list, and a
// component that refuses a property does not stop the save.
void Set(XmlNode element, const char* name, const Variant& value) {
    CXmlDoc::SetAttribute(element, QString::fromLatin1(name), value);
}

void WriteCompileParams(CXmlDoc& doc, XmlNode root, const CompileParams& c) {
    XmlNode e = doc.AddElement(root, QStringLiteral("CompileParams"));
    Set(e, "AsDialog", c.asDialog);
    Set(e, "AsFullWindowMax", c.asFullWindowMax);
    Set(e, "CX", c.cx);
    Set(e, "CY", c.cy);
    Set(e, "SaveConfigOnClose", c.saveConfigOnClose);
    Set(e, "ProjectGUID", GuidText(c.projectGuid));
}

// `written` has one flag per component record and is carried from page to page. A twin is written
// along with its partner whatever its own page is, and its flag keeps the loop from listing it
// again when that page's turn comes.
void WritePage(CXmlDoc& doc, XmlNode root, const CCommon& model, int pageIndex, const ProjectSaveInput& input,
               ProjectMessages& messages, std::vector<bool>& written) {
    const PageRecord& page = model.Pages()[pageIndex];
    XmlNode e = doc.AddElement(root, QStringLiteral("Page"));
    Set(e, "name", page.name);
    Set(e, "StartVisibility", page.startVisibility);
    Set(e, "BackColor", static_cast<std::int32_t>(page.backColor));
    Set(e, "ForeColor", static_cast<std::int32_t>(page.foreColor));
    Set(e, "CoordinateGrid", page.coordinateGrid);
    Set(e, "Top", page.frameRect.top);
    Set(e, "Bottom", page.frameRect.bottom);
    Set(e, "Left", page.frameRect.left);
    Set(e, "Right", page.frameRect.right);

    const auto write = [&](int index) {
        const QString guid = GuidText(model.Component(index).Guid());
        SaveComponent(doc.AddElement(e, QStringLiteral("Component")), model, index, guid, input, messages);
        written[index] = true;
    };
    for (int i = 0; i < model.ComponentCount(); ++i) {
        const CompRecord& r = model.Component(i);
        // Group boxes pass without a window object, since SaveComponent takes their values from
        // the record itself.
        if (!r.HasWindowObject() && !r.IsGroupBox()) continue;
        if (r.page != pageIndex || written[i]) continue;
        write(i);
        // The other instance follows right after, so that a reader meets both together.
        if (const int twin = model.FindTwin(i); twin >= 0) write(twin);
    }
}

// The ends of a link are named by GUID and pin, not by record index: some records get no element,
// so positions among the Component elements need not match the record indexes.
void WriteLinks(CXmlDoc& doc, XmlNode root, const CCommon& model) {
    XmlNode connections = doc.AddElement(root, QStringLiteral("Connections"));
    for (int i = 0; i < model.LinkCount(); ++i) {
        const ConnLinkRecord& l = model.Link(i);
        XmlNode e = doc.AddElement(connections, QStringLiteral("ConnectionLink"));
        Set(e, "firstCont_hostGUID", GuidText(l.firstGuid));
        Set(e, "firstContNum", l.firstPin);
        Set(e, "secondCont_hostGUID", GuidText(l.secondGuid));
        Set(e, "secondContNum", l.secondPin);
        Set(e, "linkColor", static_cast<std::uint32_t>(l.color));
        Set(e, "isVertical", l.isVertical);
    }
}

}  // namespace

// A refusal cuts the element short but leaves it in the tree. After a refused visibility read it
// holds the attributes from GUID to IsDebug, after a refused help string also IsVisibleAtRunTime;
// neither has a size, a place or properties.
void SaveComponent(XmlNode e, const CCommon& model, int index, const QString& guidText, const ProjectSaveInput& input,
                   ProjectMessages& messages) {
    const CompRecord& r = model.Component(index);
    const bool group = r.IsGroupBox();
    // The class registered for the ProgID wins over the one in the record, which serves when there
    // is no callback or it answers null. A group box skips both steps and is written with the null
    // id.
    QUuid classId = !group && input.classIdOf ? input.classIdOf(r.progId) : QUuid();
    if (classId.isNull() && !group) classId = r.classId;
    Set(e, "GUID", guidText);
    Set(e, "ProgID", r.progId);
    Set(e, "CLSID", GuidText(classId));
    Set(e, "IsOperatorView", r.isOperatorView);
    Set(e, "Caption", r.caption);
    Set(e, "IsVisibleLable", !r.isOperatorView);
    Set(e, "IsDebug", r.isDebug);

    const bool hasControl = !group && r.HasWindowObject();
    ComponentValues values;
    // For a group or a record without a control the values stay at their defaults, so the refusal
    // tests below let it through.
    if (hasControl && input.valuesOf) values = input.valuesOf(index);
    const auto refuse = [&] {
        messages.push_back(
            {ProjectMessage::Kind::Box,
             QStringLiteral("Компонент устарел: %1. Причина: не поддерживает одно из стандартных свойств")
                 .arg(r.progId)});
    };
    if (values.refused == ComponentValues::Refused::VisibleAtRunTime) return refuse();
    Set(e, "IsVisibleAtRunTime", group || !hasControl || values.visibleAtRunTime);
    if (hasControl) {
        if (values.refused == ComponentValues::Refused::HelpString) return refuse();
        Set(e, "m_sHelpString", values.helpString);
    }

    // For example, a scheme instance whose top is -120 is stored with Top 120, while an
    // operator-view instance with top 120 keeps 120.
    const Rect& rect = r.instanceRect;
    Set(e, "Width", rect.Width());
    // XML names are case-sensitive, so the small first letter is part of the stored format.
    Set(e, "height", rect.Height());
    Set(e, "Left", rect.left);
    // Scheme coordinates grow upwards; stored projects keep a scheme instance's top negated.
    Set(e, "Top", r.isOperatorView ? rect.top : -rect.top);
    Set(e, "SortIndex", r.sortIndex);

    if (group)
        WritePropertyAttributes(e, GroupBoxProperties(r, index));
    else if (hasControl)
        WritePropertyAttributes(e, values.properties);
    if (!values.exchange.entries.empty()) WriteExchangeElement(e, values.exchange);
    // The rest of the project is still worth saving; what the exchange keeps opens at its defaults.
    if (values.exchangeFailed)
        messages.push_back({ProjectMessage::Kind::Log,
                            QStringLiteral("Компонент %1: не удалось сохранить его настройки, при открытии проекта "
                                           "они примут значения по умолчанию")
                                .arg(r.progId)});
}

// False means only that the document could not be created; trouble with single components shows in
// `messages` alone.
bool BuildProjectDocument(CXmlDoc& doc, const CCommon& model, const ProjectSaveInput& input,
                          ProjectMessages& messages) {
    if (!doc.Create(QStringLiteral("Project"))) return false;
    XmlNode root = doc.GetRootElement();
    WriteCompileParams(doc, root, input.compile);
    // Sized once and indexed by record, so the model must not gain records while the pages are
    // being written.
    std::vector<bool> written(static_cast<std::size_t>(model.ComponentCount()), false);
    for (int page = 0; page < static_cast<int>(model.Pages().size()); ++page)
        WritePage(doc, root, model, page, input, messages, written);
    WriteLinks(doc, root, model);
    // The element is added even when there is no callback to fill it.
    XmlNode configuration = doc.AddElement(root, QStringLiteral("Configuration"));
    if (input.fillConfiguration) input.fillConfiguration(doc, configuration);

    // The counts cover every record, those of deleted components and of controls that never came up included.
    Set(root, "ProjectXMLVersion", QString::fromLatin1(kProjectXmlVersion));
    // With five records, one of them left out of every page, this says 5 over four Component
    // elements.
    Set(root, "ComponentCount", model.ComponentCount());
    Set(root, "ConnLinkCount", model.LinkCount());
    Set(root, "CheckConfiguration", input.checkConfiguration);
    return true;
}

// "plan.tpi" and "plan" both become "plan.tpx", and "plan.tcfg" stays as it is. The replacement
// has to come first: otherwise the second test would find neither extension in "plan.tpi" and make
// it "plan.tpi.tpx".
QString ProjectSavePath(QString path) {
    if (!path.contains(u".tpx")) path.replace(QStringLiteral(".tpi"), QStringLiteral(".tpx"));
    if (!path.contains(u".tcfg") && !path.contains(u".tpx")) path += QStringLiteral(".tpx");
    return path;
}

bool SaveProjectFile(const QString& path, const CCommon& model, const ProjectSaveInput& input,
                     ProjectMessages& messages, QString* writtenPath, QString* failure) {
    CXmlDoc doc;
    if (!BuildProjectDocument(doc, model, input, messages)) {
        messages.push_back({ProjectMessage::Kind::Log, QStringLiteral("Невозможно сохранить проект!")});
        if (failure != nullptr) *failure = QStringLiteral("Невозможно сохранить проект!");
        return false;
    }
    const QString target = ProjectSavePath(path);
    // Set before the save, so the caller learns the target path even when writing fails; after a
    // failed build it stays untouched.
    if (writtenPath != nullptr) *writtenPath = target;
    QString reason;
    if (!doc.Save(target, &reason)) {
        messages.push_back({ProjectMessage::Kind::Log, QStringLiteral("Невозможно сохранить файл проекта!")});
        // The log gets a fixed text, while the caller gets the reason that Save reported.
        if (failure != nullptr) *failure = reason;
        return false;
    }
    return true;
}

}  // namespace tv
