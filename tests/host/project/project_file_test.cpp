// The project file: the exact written form, reading it back with its defaults, round trips and bad input.
#include "host/project/project_reader.h"
#include "host/project/project_writer.h"
#include "host/project/text_forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tv {
namespace {

// The operator instance and the scheme instance built below both carry this GUID: one component
// may have two records, told apart by IsOperatorView.
const QUuid kSum = QUuid::fromString(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
const QUuid kSumClass = QUuid::fromString(u"{11111111-2222-3333-4444-555555555555}");
const QUuid kGroup = QUuid::fromString(u"{22222222-3333-4444-5555-666666666666}");
// None of the records built here carries this GUID. A link that points to it is still written and
// read back, so an end without a component does not drop the link.
const QUuid kAbsent = QUuid::fromString(u"{33333333-4444-5555-6666-777777777777}");
const QUuid kProject = QUuid::fromString(u"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}");

// Written out by hand from the format's description.
const char kExpected[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Project ProjectXMLVersion=\"1.2\" ComponentCount=\"3\" ConnLinkCount=\"1\" CheckConfiguration=\"True\">\r\n"
    "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"True\" CX=\"498\" CY=\"500\" SaveConfigOnClose=\"False\" "
    "ProjectGUID=\"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}\"/>\r\n"
    "\t<Page name=\"Главная\" StartVisibility=\"True\" BackColor=\"16777215\" ForeColor=\"8421504\" "
    "CoordinateGrid=\"False\" Top=\"0\" Bottom=\"600\" Left=\"0\" Right=\"800\">\r\n"
    "\t\t<Component GUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" ProgID=\"JOV.Sum.1\" "
    "CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"True\" Caption=\"Сумма\" "
    "IsVisibleLable=\"False\" IsDebug=\"False\" IsVisibleAtRunTime=\"False\" m_sHelpString=\"\" Width=\"100\" "
    "height=\"30\" Left=\"10\" Top=\"30\" SortIndex=\"3\" TextColor=\"255\"/>\r\n"
    "\t\t<Component GUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" ProgID=\"JOV.Sum.1\" "
    "CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"False\" Caption=\"Сумма\" "
    "IsVisibleLable=\"True\" IsDebug=\"True\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"Складывает\" Width=\"62\" "
    "height=\"52\" Left=\"100\" Top=\"20\" SortIndex=\"0\" Gain=\"3.411579E-02\" Total=\"5000000000\" "
    "Mask=\"3000000000\" Enabled=\"True\" Note=\"a&lt;b &amp; &quot;c&quot;\" Ratio=\"0.1\" "
    "Big=\"18446744073709551615\" "
    "Small=\"-2\"/>\r\n"
    "\t\t<Component GUID=\"{22222222-3333-4444-5555-666666666666}\" ProgID=\"GroupBox\" "
    "CLSID=\"{00000000-0000-0000-0000-000000000000}\" IsOperatorView=\"False\" Caption=\"Группа\" "
    "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" Width=\"200\" height=\"100\" Left=\"0\" "
    "Top=\"0\" SortIndex=\"0\" GroupName=\"Группа\" GroupColor=\"65280\"/>\r\n"
    "\t</Page>\r\n"
    "\t<Connections>\r\n"
    "\t\t<ConnectionLink firstCont_hostGUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" firstContNum=\"2\" "
    "secondCont_hostGUID=\"{33333333-4444-5555-6666-777777777777}\" secondContNum=\"1\" linkColor=\"32768\" "
    "isVertical=\"False\"/>\r\n"
    "\t</Connections>\r\n"
    "\t<Configuration>\r\n"
    "\t\t<Tab Name=\"Общие\">\r\n"
    "\t\t\t<Property Name=\"U\" Value=\"5\"/>\r\n"
    "\t\t</Tab>\r\n"
    "\t</Configuration>\r\n"
    "</Project>\r\n";

PropertyDescriptor Property(const char* name, VarType type) {
    PropertyDescriptor p;
    p.name = QString::fromLatin1(name);
    p.varType = type;
    p.typeName = TypeNameOfVarType(type);
    // The name, not varType, makes a property a colour: TextColor keeps VarType::I4 and only its
    // type name becomes OLE_COLOR. The match is case-sensitive.
    if (p.name.contains(u"Color")) p.typeName = QStringLiteral("OLE_COLOR");
    return p;
}

// The properties that the test's components declare, in their type information's order.
std::vector<PropertyDescriptor> Declared(bool operatorView) {
    // The order matters twice: the writer puts the attributes out in it, and BuildExpected and the
    // reading test address the scheme list by position, from 0 for Gain to 8 for Small. A property
    // inserted in the middle shifts those positions.
    if (operatorView) return {Property("TextColor", VarType::I4)};
    return {Property("Gain", VarType::R4),      Property("Total", VarType::I8),  Property("Mask", VarType::UInt),
            Property("Enabled", VarType::Bool), Property("Note", VarType::BStr), Property("Hidden", VarType::UI4),
            Property("Ratio", VarType::R8),     Property("Big", VarType::UI8),   Property("Small", VarType::I2)};
}

// A project held as the model and the values its controls would report.
struct Project {
    CCommon model;
    std::map<int, ComponentValues> values;
    std::vector<std::unique_ptr<Window>> windows;
    ProjectSaveInput input;
    std::vector<std::pair<QString, QString>> configuration;  // tab name, property name=value

    Project() {
        // Both callbacks capture this, so a Project must stay where it was constructed; the
        // helpers take it by reference. at() throws for an index without values, so a record that
        // the writer asks about needs an entry first. The group box in BuildExpected has none,
        // which works only as long as the writer does not ask for a group's values.
        input.valuesOf = [this](int index) { return values.at(index); };
        input.fillConfiguration = [this](CXmlDoc& doc, XmlNode element) {
            // Each pair makes a Tab element of its own, so two properties of the same tab would be
            // written as two tabs with one name.
            for (const auto& [tab, property] : configuration) {
                XmlNode t = doc.AddElement(element, "Tab");
                CXmlDoc::SetAttribute(t, "Name", Variant(tab));
                XmlNode p = doc.AddElement(t, "Property");
                // The text is cut at the first equals sign only: "U=a=b" would give the name U and
                // the value a=b.
                CXmlDoc::SetAttribute(p, "Name", Variant(property.section('=', 0, 0)));
                CXmlDoc::SetAttribute(p, "Value", Variant(property.section('=', 1)));
            }
        };
    }

    int AddInstance(CompRecord record, bool live) {
        const int index = model.AddComponent(record);
        // Without this step the record has no window object at all. For a group box that is the
        // normal state and it is still written; any other record in that state counts as deleted.
        if (live) {
            auto window = std::make_unique<Window>();
            window->CreateWindowAs(nullptr, 34000 + index, {}, false);
            model.SetInstance(index, {true, window->Handle(), nullptr});
            windows.push_back(std::move(window));
        }
        return index;
    }

    QByteArray Write() {
        CXmlDoc doc;
        ProjectMessages messages;
        EXPECT_TRUE(BuildProjectDocument(doc, model, input, messages));
        return doc.SaveToBytes();
    }
};

void BuildExpected(Project& p) {
    PageRecord page;
    page.name = "Главная";
    page.startVisibility = true;
    // Colours are written as decimal numbers: 0xFFFFFF becomes 16777215 and 0x808080 becomes
    // 8421504.
    page.backColor = 0xFFFFFF;
    page.foreColor = 0x808080;
    page.coordinateGrid = false;
    // Rect takes left, top, right, bottom, while the file lists Top, Bottom, Left, Right, so 800
    // comes out as Right and 600 as Bottom.
    page.frameRect = {0, 0, 800, 600};
    p.model.Pages().push_back(page);

    CompRecord op(kSum);
    op.progId = "JOV.Sum.1";
    op.classId = kSumClass;
    op.caption = "Сумма";
    op.isOperatorView = true;
    op.page = 0;
    // An operator instance keeps the sign of its top edge, so 30 is written as Top 30. The size is
    // taken from the edges: 110 - 10 = 100 wide and 60 - 30 = 30 high.
    op.instanceRect = {10, 30, 110, 60};
    op.sortIndex = 3;
    const int opIndex = p.AddInstance(op, true);
    ComponentValues opValues;
    opValues.visibleAtRunTime = false;
    opValues.properties = Declared(true);
    opValues.properties[0].longValue = 255;
    p.values[opIndex] = opValues;

    CompRecord scheme(kSum);
    scheme.progId = "JOV.Sum.1";
    scheme.classId = kSumClass;
    scheme.caption = "Сумма";
    scheme.isDebug = true;
    scheme.page = 0;
    // A scheme instance is stored with its top negated, so -20 becomes Top 20. The size is 162 -
    // 100 = 62 by 32 - (-20) = 52.
    scheme.instanceRect = {100, -20, 162, 32};
    const int schemeIndex = p.AddInstance(scheme, true);
    ComponentValues values;
    values.helpString = "Складывает";
    values.properties = Declared(false);
    // A float is written in exponent form with seven significant digits, 3.411579E-02, while the
    // double 0.1 below comes out as plain 0.1.
    values.properties[0].floatValue = 0.03411579f;
    values.properties[1].longLongValue = 5000000000LL;
    values.properties[2].uIntValue = 3000000000u;
    values.properties[3].boolValue = 1;
    values.properties[4].textValue = "a<b & \"c\"";
    values.properties[5].dwordValue = 7;  // never written
    values.properties[6].doubleValue = 0.1;
    values.properties[7].uLongLongValue = 18446744073709551615u;
    values.properties[8].shortValue = -2;
    p.values[schemeIndex] = values;

    CompRecord group(kGroup);
    group.progId = "GroupBox";
    group.caption = "Группа";
    group.color = 0x00FF00;
    group.page = 0;
    group.instanceRect = {0, 0, 200, 100};
    // The group has neither a window nor an entry in values, so what its element shows comes from
    // the record: the caption again as GroupName, and 0x00FF00 as GroupColor 65280.
    p.AddInstance(group, false);

    ConnLinkRecord link;
    link.firstGuid = kSum;
    link.firstPin = 2;
    link.secondGuid = kAbsent;
    link.secondPin = 1;
    link.color = 0x008000;
    p.model.AddLink(link);

    // The size is left at its defaults, which is where CX 498 and CY 500 in the expected text come
    // from.
    p.input.compile.asFullWindowMax = true;
    p.input.compile.projectGuid = kProject;
    p.input.checkConfiguration = true;
    p.configuration = {{"Общие", "U=5"}};
}

// What the loader will do, here without controls: records from the elements, values from the attributes.
void BuildFromContent(Project& p, const ProjectContent& content) {
    p.input.compile.asDialog = content.asDialog.value_or(false);
    p.input.compile.asFullWindowMax = content.asFullWindowMax.value_or(false);
    p.input.compile.cx = content.cx.value_or(498);
    p.input.compile.cy = content.cy.value_or(500);
    p.input.compile.saveConfigOnClose = content.saveConfigOnClose.value_or(false);
    p.input.compile.projectGuid = content.projectGuid.value_or(QUuid());
    p.input.checkConfiguration = content.checkConfiguration.value_or(false);
    for (const ProjectContent::Item& item : content.items) {
        if (const auto* page = std::get_if<PageElement>(&item)) {
            PageRecord record;
            record.name = page->name;
            record.startVisibility = page->startVisibility.value_or(false);
            record.coordinateGrid = page->coordinateGrid.value_or(true);
            record.backColor = static_cast<ColorRef>(page->backColor.value_or(0));
            record.foreColor = static_cast<ColorRef>(page->foreColor.value_or(0));
            record.frameRect = page->rect;
            p.model.Pages().push_back(record);
            for (const ComponentElement& c : page->components) {
                CompRecord r(c.guid);
                r.progId = c.progId;
                r.classId = c.classId;
                r.isOperatorView = c.isOperatorView;
                r.isDebug = c.isDebug;
                r.caption = c.caption.value_or(QString());
                // InstanceRect undoes the stored form, the sign of a scheme instance's top
                // included. The record therefore holds model coordinates, and writing it negates
                // the top once more.
                r.instanceRect = c.InstanceRect();
                r.sortIndex = c.sortIndex;
                // The page was pushed before its components are visited, so its index is the
                // current page count minus one.
                r.page = static_cast<int>(p.model.Pages().size()) - 1;
                const bool group = r.IsGroupBox();
                if (group) r.color = static_cast<ColorRef>(c.Attribute(u"GroupColor").value_or("0").toInt());
                // A group box has to stay without a window here too, or the second model would
                // differ from the one that BuildExpected makes.
                const int index = p.AddInstance(r, !group);
                ComponentValues values;
                values.visibleAtRunTime = c.visibleAtRunTime;
                values.helpString = c.helpString.value_or(QString());
                // d is a copy, filled from its attribute and kept only if that was applied. Hidden
                // has no attribute, so it is refused and left out; Note, a text, is kept even when
                // its attribute is missing.
                for (PropertyDescriptor d : Declared(c.isOperatorView))
                    if (ReadPropertyAttribute(c.Attribute(d.name), d)) values.properties.push_back(d);
                p.values[index] = values;
            }
        } else if (const auto* link = std::get_if<LinkElement>(&item)) {
            ConnLinkRecord record;
            record.firstGuid = link->firstGuid;
            record.firstPin = link->firstPin;
            record.secondGuid = link->secondGuid;
            record.secondPin = link->secondPin;
            record.color = link->linkColor.value_or(kDefaultLinkColor);
            record.isVertical = link->isVertical.value_or(false);
            p.model.AddLink(record);
        } else if (const auto* configuration = std::get_if<ConfigurationElement>(&item)) {
            // The reader hands the configuration over as a node, not as values. This walk is the
            // reverse of fillConfiguration and yields one pair for each property, so a tab without
            // properties leaves no trace.
            for (XmlNode tab = configuration->element.first_child(); tab; tab = tab.next_sibling())
                for (XmlNode property = tab.first_child(); property; property = property.next_sibling())
                    p.configuration.emplace_back(QString::fromUtf8(tab.attribute("Name").value()),
                                                 QString::fromUtf8(property.attribute("Name").value()) + "=" +
                                                     QString::fromUtf8(property.attribute("Value").value()));
        }
    }
}

TEST(ProjectFile, WritesTheExactForm) {
    Project p;
    BuildExpected(p);
    EXPECT_EQ(p.Write(), QByteArray(kExpected));
}

TEST(ProjectFile, ReadsTheWrittenFormWithEveryValueInItsOwnWidth) {
    const ReadResult read = ReadProjectBytes(kExpected);
    ASSERT_EQ(read.status, ReadStatus::Ok);
    EXPECT_TRUE(read.messages.empty());
    const ProjectContent& c = read.content;
    EXPECT_EQ(c.version, "1.2");
    EXPECT_EQ(c.componentCount, 3);
    EXPECT_EQ(c.projectGuid, kProject);
    // The three items are the page, the link and the configuration: Connections is only a wrapper
    // and adds no item itself.
    ASSERT_EQ(c.items.size(), 3u);
    const auto& page = std::get<PageElement>(c.items[0]);
    ASSERT_EQ(page.components.size(), 3u);
    const ComponentElement& scheme = page.components[1];
    EXPECT_EQ(scheme.guid, kSum);
    EXPECT_EQ(scheme.classId, kSumClass);
    EXPECT_EQ(scheme.InstanceRect(), (Rect{100, -20, 162, 32}));  // the stored top is negated back
    EXPECT_TRUE(scheme.isDebug);
    EXPECT_FALSE(page.components[0].visibleAtRunTime);

    std::vector<PropertyDescriptor> d = Declared(false);
    // Hidden has no attribute, so its call returns false. The result is ignored, and the entry
    // stays in the list so that the positions used below still match Declared.
    for (PropertyDescriptor& property : d)
        ReadPropertyAttribute(scheme.Attribute(property.name), property);
    // The text holds only seven digits, so the float is compared within gtest's tolerance of 4
    // ULPs rather than exactly.
    EXPECT_FLOAT_EQ(d[0].floatValue, 0.03411579f);
    EXPECT_EQ(d[1].longLongValue, 5000000000LL);
    EXPECT_EQ(d[2].uIntValue, 3000000000u);
    EXPECT_EQ(d[3].boolValue, 1);
    EXPECT_EQ(d[4].textValue, "a<b & \"c\"");
    EXPECT_EQ(d[7].uLongLongValue, 18446744073709551615u);
    EXPECT_EQ(d[8].shortValue, -2);
    const auto& link = std::get<LinkElement>(c.items[1]);
    EXPECT_EQ(link.secondGuid, kAbsent);
    EXPECT_EQ(link.firstPin, 2);
    EXPECT_TRUE(std::holds_alternative<ConfigurationElement>(c.items[2]));
}

TEST(ProjectFile, ARoundTripGivesTheSameBytes) {
    Project first;
    BuildExpected(first);
    const QByteArray written = first.Write();
    const ReadResult read = ReadProjectBytes(written);
    ASSERT_EQ(read.status, ReadStatus::Ok);
    Project second;
    BuildFromContent(second, read.content);
    // The second project went through the reader, BuildFromContent and the writer. Equal bytes
    // mean that none of them lost or reordered anything that the file holds.
    EXPECT_EQ(second.Write(), written);

    QTemporaryDir dir;
    ProjectMessages messages;
    QString path;
    // The given name has no extension, so .tpx is added and the path really used comes back
    // through the last argument; the steps below must open that one.
    ASSERT_TRUE(SaveProjectFile(dir.filePath("scheme"), second.model, second.input, messages, &path));
    EXPECT_EQ(path, dir.filePath("scheme.tpx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
    EXPECT_EQ(ReadProjectFile(path).status, ReadStatus::Ok);
}

TEST(ProjectFile, CountsEveryRecordButWritesOnlyInstancesInAView) {
    Project p;
    p.model.Pages().push_back({});
    CompRecord failed;  // a control that never came up: a window object, no view
    failed.progId = "JOV.Missing.1";
    const int index = p.model.AddComponent(failed);
    // The instance exists but its window handle is 0, so there is no view to write. Nothing was
    // put into values for it either: if the writer asked, at() would throw.
    p.model.SetInstance(index, {true, 0, nullptr});
    CompRecord deleted;
    deleted.page = 0;  // no window object and no group: deleted
    p.model.AddComponent(deleted);
    const QByteArray bytes = p.Write();
    // ComponentCount is the number of records, here two that get no element, so it cannot be taken
    // for the number of Component elements in the file.
    EXPECT_TRUE(bytes.contains("ComponentCount=\"2\"")) << bytes.constData();
    EXPECT_TRUE(
        bytes.contains("\t<Page name=\"\" StartVisibility=\"False\" BackColor=\"16777215\" ForeColor=\"0\" "
                       "CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" Right=\"0\"/>\r\n"));
    EXPECT_FALSE(bytes.contains("<Component"));
    EXPECT_TRUE(bytes.contains("\t<Connections/>\r\n\t<Configuration/>\r\n</Project>\r\n"));
}

TEST(ProjectFile, AComponentThatRefusesAStandardPropertyEndsItsElementThere) {
    Project p;
    p.model.Pages().push_back({});
    CompRecord r;
    r.progId = "JOV.Old.1";
    r.page = 0;
    const int index = p.AddInstance(r, true);
    // operator[] creates the entry with its defaults, which valuesOf needs, before the refusal is
    // set on it.
    p.values[index].refused = ComponentValues::Refused::HelpString;
    CXmlDoc doc;
    ProjectMessages messages;
    ASSERT_TRUE(BuildProjectDocument(doc, p.model, p.input, messages));
    const QByteArray bytes = doc.SaveToBytes();
    // The attributes come in a fixed order and stop at the refusal, so m_sHelpString, the size,
    // the position and whatever follows are absent. The document still counts as built; only the
    // message tells of the loss.
    EXPECT_TRUE(bytes.contains("IsDebug=\"False\" IsVisibleAtRunTime=\"True\"/>")) << bytes.constData();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Компонент устарел: JOV.Old.1. Причина: не поддерживает одно из стандартных свойств");
}

QByteArray Component(const char* attributes) {
    return QByteArray("<Project ProjectXMLVersion=\"1.2\"><Page name=\"P\"><Component ") + attributes +
           "/></Page></Project>";
}

TEST(ProjectFile, FixedAttributesReadWithTheirDefaults) {
    const auto one = [](const char* attributes, const char* version = "1.2") {
        QByteArray bytes = Component(attributes);
        // The replacement hits every "1.2" in the bytes, so the attributes passed in must not
        // contain that text. An empty version leaves the attribute in place with no value.
        bytes.replace("1.2", version);
        const ReadResult read = ReadProjectBytes(bytes);
        const auto& page = std::get<PageElement>(read.content.items.at(0));
        // The components are returned by value because read, which holds them, ends with the
        // lambda.
        return page.components;
    };
    const auto c = one("IsOperatorView=\"False\" Width=\"0\" height=\"\" Top=\"19\" Caption=\"U.1.a\"").at(0);
    // For a scheme instance a zero width and an empty height fall back to 62 and 52, the top 19
    // turns into -19, and the dots in the caption become underscores.
    EXPECT_EQ(c.width, 62);
    EXPECT_EQ(c.height, 52);
    EXPECT_EQ(c.top, -19);
    EXPECT_EQ(c.caption, "U_1_a");
    EXPECT_TRUE(c.guid.isNull());
    EXPECT_FALSE(c.helpString.has_value());
    // An operator instance takes both numbers as they stand: the negative width is not replaced
    // and the top keeps its sign.
    EXPECT_EQ(one("IsOperatorView=\"True\" Width=\"-5\" Top=\"19\"").at(0).width, -5);
    EXPECT_EQ(one("IsOperatorView=\"True\" Width=\"-5\" Top=\"19\"").at(0).top, 19);
    // The spelling decides whether a component is read at all: with IsOperatorView missing, empty,
    // in lower case or some other word, the element is dropped instead of being given a default
    // view.
    for (const char* kind : {"", "IsOperatorView=\"\"", "IsOperatorView=\"true\"", "IsOperatorView=\"yes\""})
        EXPECT_TRUE(one(kind).empty()) << kind;
    EXPECT_FALSE(one("IsOperatorView=\"True\" IsVisibleAtRunTime=\"False\"").at(0).visibleAtRunTime);
    EXPECT_TRUE(one("IsOperatorView=\"True\" IsVisibleAtRunTime=\"\"").at(0).visibleAtRunTime);
    // A file without a version shows every component at run time.
    EXPECT_TRUE(one("IsOperatorView=\"True\" IsVisibleAtRunTime=\"False\"", "").at(0).visibleAtRunTime);
}

TEST(ProjectFile, OperatorInstancesLoadBeforeSchemeInstancesOfTheirPage) {
    const ReadResult read = ReadProjectBytes(
        "<Project><Page><Component IsOperatorView=\"False\" ProgID=\"A\"/><Component IsOperatorView=\"True\" "
        "ProgID=\"B\"/><Component IsOperatorView=\"False\" ProgID=\"C\"/></Page></Project>");
    const auto& components = std::get<PageElement>(read.content.items.at(0)).components;
    ASSERT_EQ(components.size(), 3u);
    // The reordering is stable: B moves to the front, while A and C keep their order from the
    // file.
    EXPECT_EQ(components[0].progId, "B");
    EXPECT_EQ(components[1].progId, "A");
    EXPECT_EQ(components[2].progId, "C");
}

TEST(ProjectFile, TypedPropertiesParseByTheirVariantType) {
    // Applied does not mean understood: "abc" is applied as 0 and lower-case "true" as False. I2
    // keeps the low 16 bits, 70000 - 65536 = 4464, and UInt drops the sign, so -5 reads as 5.
    const struct {
        VarType type;
        // nullopt is a missing attribute, as distinct from an empty one. The I4 rows refuse both
        // and leave the value alone.
        std::optional<QString> text;
        bool applied;
        const char* expected;  // the value as the file would write it
    } cases[] = {
        // The writer puts 64-bit and large unsigned values in full; reading them back cut to a signed 32-bit number
        // would turn a saved 5000000000 into 2147483647, so each integer is read at its own width.
        {VarType::I8, "5000000000", true, "5000000000"},
        {VarType::I8, "-5000000000", true, "-5000000000"},
        {VarType::UI8, "18446744073709551615", true, "18446744073709551615"},
        {VarType::UInt, "3000000000", true, "3000000000"},
        {VarType::UInt, "-5", true, "5"},
        {VarType::I2, "70000", true, "4464"},
        {VarType::R4, "1e3", true, "1000"},
        {VarType::R4, "abc", true, "0"},
        {VarType::Bool, "true", true, "False"},
        {VarType::I4, "", false, "0"},
        {VarType::I4, std::nullopt, false, "0"},
        {VarType::LpStr, "x", false, ""},
    };
    for (const auto& c : cases) {
        PropertyDescriptor d = Property("P", c.type);
        EXPECT_EQ(ReadPropertyAttribute(c.text, d), c.applied) << c.expected;
        // A property without a written form gives no value here, and then only the applied flag is
        // checked.
        if (const auto value = PropertyAttributeValue(d)) {
            EXPECT_EQ(AttributeText(*value), c.expected);
        }
    }
    // WORD and DWORD keep the absolute value of the 32-bit signed reading: DWORD is never written in full.
    PropertyDescriptor dword = Property("D", VarType::UI4);
    // The text is first held at the signed limit, -2147483648, whose absolute value 2147483648
    // still fits the unsigned field.
    EXPECT_TRUE(ReadPropertyAttribute(QString("-3000000000"), dword));
    EXPECT_EQ(dword.dwordValue, 2147483648u);
    // A text property is always applied: a missing attribute keeps the control's value, an empty one clears it.
    PropertyDescriptor text = Property("T", VarType::BStr);
    text.textValue = "kept";
    EXPECT_TRUE(ReadPropertyAttribute(std::nullopt, text));
    EXPECT_EQ(text.textValue, "kept");
    EXPECT_TRUE(ReadPropertyAttribute(QString(""), text));
    EXPECT_EQ(text.textValue, "");
}

TEST(ProjectFile, LinksUnderTheRootAndTheEndOfAVersionOneOneFile) {
    const char* links = "<ConnectionLink firstContNum=\"3\"/><Configuration/>";
    const auto kinds = [](const QByteArray& bytes) {
        // index() is the position in the item's variant: 1 for a link and 2 for a configuration.
        // Reordering the alternatives would change the lists expected below.
        std::vector<std::size_t> result;
        for (const auto& item : ReadProjectBytes(bytes).content.items)
            result.push_back(item.index());
        return result;
    };
    const std::vector<std::size_t> linkThenConfiguration{1, 2};
    EXPECT_EQ(kinds(QByteArray("<Project ProjectXMLVersion=\"1.2\">") + links + "</Project>"), linkThenConfiguration);
    // In a 1.1 file everything after the first link is read as a link, so the configuration is not.
    const std::vector<std::size_t> twoLinks{1, 1};
    EXPECT_EQ(kinds(QByteArray("<Project ProjectXMLVersion=\"1.1\">") + links + "</Project>"), twoLinks);
    // The link sits inside Connections here. The Configuration after it lies outside that element
    // and gives no item, neither a link nor a configuration.
    const std::vector<std::size_t> oneLink{1};
    EXPECT_EQ(kinds("<Project ProjectXMLVersion=\"1.1\"><Connections><ConnectionLink/></Connections>"
                    "<Configuration/></Project>"),
              oneLink);
}

TEST(ProjectFile, BadFilesGiveTheirMessagesAndNothingElse) {
    const QString notXml = "Ошибка открытия файла проекта. Ошибка открытия XML";
    // A document cut short, bytes of another format and no bytes at all end the same way: one log
    // message and no partial content.
    for (const QByteArray& bytes : {QByteArray(kExpected).left(700), QByteArray("\x89PNG\r\n"), QByteArray()}) {
        const ReadResult read = ReadProjectBytes(bytes);
        EXPECT_EQ(read.status, ReadStatus::NotXml);
        ASSERT_EQ(read.messages.size(), 1u);
        EXPECT_EQ(read.messages[0], (ProjectMessage{ProjectMessage::Kind::Log, notXml}));
        EXPECT_TRUE(read.content.items.empty());
    }
    EXPECT_EQ(ReadProjectFile("/nonexistent/a.tpx").status, ReadStatus::NotXml);

    // "1.20" is too new although as a number it equals 1.2, because it is the longer text with the
    // same beginning. "1.10" further down passes because its second "1" sorts before "2".
    for (const char* version : {"1.3", "2.0", "1.20"}) {
        const ReadResult read =
            ReadProjectBytes(QByteArray("<Project ProjectXMLVersion=\"") + version + "\"><Page/></Project>");
        EXPECT_EQ(read.status, ReadStatus::TooNew) << version;
        ASSERT_EQ(read.messages.size(), 1u);
        EXPECT_EQ(read.messages[0].text,
                  QString("Загружаемый проект имеет более новую версию (%1)\n чем TALVANE (1.2).").arg(version));
        EXPECT_TRUE(read.content.items.empty());
    }
    // Versions compare as texts.
    for (const char* version : {"1.10", "1.1", "", "1.2"})
        EXPECT_EQ(ReadProjectBytes(QByteArray("<Project ProjectXMLVersion=\"") + version + "\"/>").status,
                  ReadStatus::Ok);

    // Absurd counts read as saturated numbers and cost nothing.
    const ReadResult absurd =
        ReadProjectBytes("<Project ComponentCount=\"99999999999999\" ConnLinkCount=\"-7\"><Foreign/></Project>");
    EXPECT_EQ(absurd.content.componentCount, 2147483647);
    EXPECT_EQ(absurd.content.linkCount, -7);
    CCommon model;
    // The count from the file serves only to reserve room: 2147483647 must neither create records
    // nor use up the memory.
    model.ReserveComponents(static_cast<std::size_t>(absurd.content.componentCount));
    EXPECT_EQ(model.ComponentCount(), 0);

    // Absurd positions and sizes are held so that the rectangles made of them do not wrap around.
    const ReadResult far = ReadProjectBytes(
        "<Project><Page Left=\"-99999999999\" Right=\"2147483647\" Top=\"0\" Bottom=\"4294967295\">"
        "<Component IsOperatorView=\"False\" Left=\"2147483647\" Top=\"2147483647\" Width=\"2147483647\" "
        "height=\"99999999999\"/></Page></Project>");
    ASSERT_EQ(far.content.items.size(), 1u);
    const PageElement& page = std::get<PageElement>(far.content.items[0]);
    // Saturating each edge to 32 bits would not be enough: 2147483647 - (-2147483648) is
    // 4294967295, which wraps to -1. The edges have to be held to a narrower range.
    EXPECT_GT(page.rect.Width(), 0);
    EXPECT_GT(page.rect.Height(), 0);
    ASSERT_EQ(page.components.size(), 1u);
    const Rect rect = page.components[0].InstanceRect();
    // Here the danger is in the sum: a left edge of 2147483647 plus a width of the same size would
    // wrap to -2, putting right before left.
    EXPECT_GT(rect.right, rect.left);
    EXPECT_GT(rect.bottom, rect.top);
}

TEST(ProjectFile, SavePathsFollowTheExtensionRules) {
    // The match is case-sensitive, so .TPX is not recognised and gets .tpx appended. Of the
    // others, .tpi is replaced, .tcfg is kept, and a.tpx.bak stays whole although .tpx is not at
    // its end.
    const struct {
        const char* given;
        const char* written;
    } cases[] = {{"/p/a.tpi", "/p/a.tpx"},
                 {"/p/a.tcfg", "/p/a.tcfg"},
                 {"/p/a.tpx.bak", "/p/a.tpx.bak"},
                 {"/p/a", "/p/a.tpx"},
                 {"/p/a.TPX", "/p/a.TPX.tpx"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectSavePath(c.given), c.written);
}

TEST(ProjectFile, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    Project p;
    BuildExpected(p);
    QTemporaryDir dir;
    // A directory already holds the target name, so the document can be built but no file can take
    // its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.tpx"));
    ProjectMessages messages;
    EXPECT_FALSE(SaveProjectFile(dir.filePath("taken.tpx"), p.model, p.input, messages));
    EXPECT_EQ(messages, (ProjectMessages{{ProjectMessage::Kind::Log, "Невозможно сохранить файл проекта!"}}));
    // What stood under the name before the save must still be there after the failure.
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.tpx")).isDir());
}

}  // namespace
}  // namespace tv
