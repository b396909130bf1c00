// Opening files written by hand in the exact form of the format, good and bad.
#include "tests/host/file/file_fixture.h"

#include "host/file/stored_links.h"

namespace tv {
namespace {

// Builds small project files as bytes, loads them and checks the model, messages and boxes that
// result. StoredLink writes one link element and Project sets it below a page of three components;
// a test passes the whole to OpenBytes, or writes the file itself and calls LoadProject with
// options. Components are then found again by GUID, so the GUID constants, their text twins and
// the attributes inside Project have to agree. The inputs run from one damaged link, which costs
// just that link, to files that are refused whole and leave the model empty.
const QUuid kConstGuid = QUuid::fromString(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
const QUuid kSumGuid = QUuid::fromString(u"{22222222-3333-4444-5555-666666666666}");

// Each arg call fills the lowest marker still open, so the calls must stay in the order of the
// attributes. Pins are plain ints to let a test write 0, -3 or 101, and an empty GUID is written
// as an empty attribute, not left out.
QByteArray StoredLink(const char* first, int firstPin, const char* second, int secondPin) {
    return QStringLiteral(
               "\t\t<ConnectionLink firstCont_hostGUID=\"%1\" firstContNum=\"%2\" secondCont_hostGUID=\"%3\" "
               "secondContNum=\"%4\" linkColor=\"32768\" isVertical=\"False\"/>\r\n")
        .arg(QLatin1String(first))
        .arg(firstPin)
        .arg(QLatin1String(second))
        .arg(secondPin)
        .toUtf8();
}

// A constant, a sum and a component that no library registers; the class ids are another platform's.
QByteArray Project(const QByteArray& links, const char* version = "1.2") {
    // The header says three components and one link whatever is passed in, so Project({})
    // announces a link it does not hold, and a test with two links holds more than announced.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"") + version +
           "\" ComponentCount=\"3\" ConnLinkCount=\"1\" CheckConfiguration=\"False\">\r\n"
           "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"500\" "
           "SaveConfigOnClose=\"False\" ProjectGUID=\"{A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F}\"/>\r\n"
           "\t<Page name=\"Главная\" StartVisibility=\"True\" BackColor=\"16777215\" ForeColor=\"8421504\" "
           "CoordinateGrid=\"False\" Top=\"0\" Bottom=\"600\" Left=\"0\" Right=\"800\">\r\n"
           "\t\t<Component GUID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\" ProgID=\"JOV.Const.1\" "
           "CLSID=\"{11111111-2222-3333-4444-555555555555}\" IsOperatorView=\"False\" Caption=\"U.1\" "
           "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"Напряжение\" "
           "Width=\"62\" height=\"52\" Left=\"100\" Top=\"20\" SortIndex=\"0\" Value=\"3.25\"/>\r\n"
           "\t\t<Component GUID=\"{22222222-3333-4444-5555-666666666666}\" ProgID=\"JOV.Sum.1\" "
           "CLSID=\"{11111111-2222-3333-4444-555555555556}\" IsOperatorView=\"False\" Caption=\"Сумма\" "
           "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" Width=\"62\" "
           "height=\"52\" Left=\"300\" Top=\"40\" SortIndex=\"1\" FirstReaction=\"True\" SecondReaction=\"True\" "
           "First=\"0\" Second=\"1.5\"/>\r\n"
           "\t\t<Component GUID=\"{44444444-3333-4444-5555-666666666666}\" ProgID=\"JOV.Nowhere.1\" "
           "CLSID=\"{11111111-2222-3333-4444-555555555557}\" IsOperatorView=\"False\" Caption=\"Нет\" "
           "IsVisibleLable=\"True\" IsDebug=\"False\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" Width=\"62\" "
           "height=\"52\" Left=\"0\" Top=\"0\" SortIndex=\"2\"/>\r\n"
           "\t</Page>\r\n\t<Connections>\r\n" +
           links + "\t</Connections>\r\n\t<Configuration/>\r\n</Project>\r\n";
}

constexpr const char* kConstText = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
constexpr const char* kSumText = "{22222222-3333-4444-5555-666666666666}";
// This component does stand in the file, but its ProgID is not registered, so a link to it names
// an element that was read and not created.
constexpr const char* kMissingText = "{44444444-3333-4444-5555-666666666666}";

TEST_F(FileTest, HandWrittenFileLoadsWithItsValuesAndLink) {
    const LoadOutcome outcome = OpenBytes(Project(StoredLink(kConstText, 1, kSumText, 1)));
    ASSERT_TRUE(outcome.loaded);
    ASSERT_EQ(loaded.Pages().size(), 1u);
    EXPECT_EQ(loaded.Pages()[0].name, u"Главная");
    EXPECT_EQ(loaded.Pages()[0].foreColor, 8421504u);
    EXPECT_FALSE(loaded.Pages()[0].coordinateGrid);

    const int constant = Loaded(kConstGuid, false), sum = Loaded(kSumGuid, false);
    // A component that was not loaded gives -1, which must stop the test here before it is used as
    // an index.
    ASSERT_GE(constant, 0);
    ASSERT_GE(sum, 0);
    // The file stores the caption as "U.1"; the dot comes back as an underscore.
    EXPECT_EQ(loaded.Component(constant).caption, u"U_1");
    EXPECT_EQ(Get(loaded, constant, u"sHelpString").ToText(), u"Напряжение");
    // 3.25 and 1.5 have exact binary forms, so comparing floats for equality is sound here.
    EXPECT_EQ(Get(loaded, constant, u"Value").ToFloat(), 3.25f);
    EXPECT_EQ(Get(loaded, sum, u"Second").ToFloat(), 1.5f);
    // A scheme instance's top is stored negated.
    EXPECT_EQ(loaded.Component(sum).instanceRect.left, 300);
    EXPECT_EQ(loaded.Component(sum).instanceRect.top, -40);
    EXPECT_EQ(loaded.Component(constant).Identifier(), static_cast<int>(loaded.Component(constant).Instance().window));

    // The file stores First of the sum as 0, so the 3.25 expected at the end can come from nowhere
    // but this link.
    ASSERT_EQ(loaded.LinkCount(), 1);
    EXPECT_EQ(loaded.Link(0).FirstIndex(), constant);
    EXPECT_EQ(loaded.Link(0).SecondIndex(), sum);
    // The constant told the sum of its value when the link was wired.
    EXPECT_EQ(Get(loaded, sum, u"First").ToFloat(), 3.25f);
}

TEST_F(FileTest, UnknownComponentIsLoggedAndTheRestLoads) {
    // The expected log text ends with the full path, so this name must match the one OpenBytes
    // gives its file.
    const QString path = PathOf(QStringLiteral("written.tpx"));
    const LoadOutcome outcome = OpenBytes(Project({}));
    ASSERT_TRUE(outcome.loaded);
    const ProjectMessages expected{
        {ProjectMessage::Kind::Log, QStringLiteral("Компонент JOV.Nowhere.1 не загружен из проекта ") + path}};
    // Comparing the whole list also proves that nothing else was logged, such as a complaint about
    // the announced link that is absent.
    EXPECT_EQ(outcome.messages, expected);
    EXPECT_TRUE(questions.messages.empty());
    EXPECT_GE(Loaded(kSumGuid, false), 0);
    EXPECT_EQ(FindInstances(loaded, QUuid::fromString(QLatin1String(kMissingText))).scheme, -1);
}

TEST_F(FileTest, IgnoredComponentIsLoggedOncePerEntry) {
    const QString path = PathOf(QStringLiteral("ignored.tpx"));
    // The file is written by hand here so that LoadProject can be called with a list of ignored
    // components.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Project({}));
    // Closing flushes the buffered bytes; without it the load could read an incomplete file.
    file.close();
    LoadOptions options;
    // The sum is listed twice with another entry between, while the project holds one sum. Two
    // messages about it show that logging goes by list entry, not by component.
    options.ignored = {QStringLiteral("JOV.Sum.1"), QStringLiteral("JOV.Const.1"), QStringLiteral("JOV.Sum.1")};
    const LoadOutcome outcome = LoadProject(loaded, *loadedPages, path, options);
    const QString text =
        QStringLiteral("Компонент JOV.Sum.1 не загружен, как компонент занесенный в список игнорируемых");
    // Counts just the sum's text, because the ignored constant and the unregistered component may
    // add messages of their own.
    EXPECT_EQ(
        std::count(outcome.messages.begin(), outcome.messages.end(), ProjectMessage{ProjectMessage::Kind::Log, text}),
        2);
    EXPECT_EQ(Loaded(kSumGuid, false), -1);
}

TEST_F(FileTest, LinksToMissingComponentsOrPinsAreSkipped) {
    // Each case breaks one end of the link and leaves the other valid, so a skipped link can be
    // blamed on the named cause.
    const struct {
        const char* name;
        QByteArray link;
    } cases[] = {
        {"unknown component", StoredLink(kConstText, 1, kMissingText, 1)},
        {"no GUID", StoredLink("", 1, kSumText, 1)},
        {"pin never published", StoredLink(kConstText, 7, kSumText, 1)},
        {"pin above 100", StoredLink(kConstText, 1, kSumText, 101)},
        {"pin 0", StoredLink(kConstText, 0, kSumText, 1)},
        {"negative pin", StoredLink(kConstText, 1, kSumText, -3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh pages and an empty model for each case; links kept from the case before would
        // spoil the count of one.
        loadedPages.emplace(loaded);
        loaded.Clear();
        // The bad link comes first, so a loader that gave up on it would make no link at all. The
        // good one ends at pin 2, which no bad case uses, so the pin tells which of them was made.
        const LoadOutcome outcome = OpenBytes(Project(c.link + StoredLink(kConstText, 1, kSumText, 2)));
        ASSERT_TRUE(outcome.loaded);
        // Only the good link after the bad one is made.
        ASSERT_EQ(loaded.LinkCount(), 1);
        EXPECT_EQ(loaded.Link(0).secondPin, 2);
    }
}

TEST_F(FileTest, TheSameStoredLinkTwiceMakesOneLink) {
    const QByteArray link = StoredLink(kConstText, 1, kSumText, 1);
    ASSERT_TRUE(OpenBytes(Project(link + link)).loaded);
    EXPECT_EQ(loaded.LinkCount(), 1);
}

TEST_F(FileTest, UnreadableFilesLoadNothing) {
    const QByteArray whole = Project({});
    const ProjectMessage notXml{ProjectMessage::Kind::Log,
                                QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML")};
    const struct {
        const char* name;
        QByteArray bytes;
        ProjectMessage message;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2), notXml},
        {"foreign", QByteArray("PK\x03\x04 not a project"), notXml},
        {"another kind of XML", QByteArray("<?xml version=\"1.0\"?>\r\n<Workbook><Sheet/></Workbook>\r\n"), notXml},
        {"too new",
         Project({}, "1.3"),
         {ProjectMessage::Kind::Box,
          QStringLiteral("Загружаемый проект имеет более новую версию (1.3)\n чем TALVANE (1.2).")}},
        {"much newer",
         Project({}, "2.0"),
         {ProjectMessage::Kind::Box,
          QStringLiteral("Загружаемый проект имеет более новую версию (2.0)\n чем TALVANE (1.2).")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, and a box left from the case before would be
        // counted again.
        questions.messages.clear();
        const LoadOutcome outcome = OpenBytes(c.bytes);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.messages, ProjectMessages{c.message});
        // A Box message is also shown to the user, a Log message is just returned in the outcome.
        EXPECT_EQ(questions.messages.size(), c.message.kind == ProjectMessage::Kind::Box ? 1u : 0u);
        EXPECT_TRUE(loaded.Pages().empty());
        EXPECT_EQ(loaded.ComponentCount(), 0);
        // A refused load must drop both flags too, or the model would go on looking as if it were
        // still loading.
        EXPECT_FALSE(loaded.loading || loaded.busy);
    }
}

// The texts first differ at the third character, where '1' is less than '2'. By the same rule
// "1.3" and "2.0" sort after "1.2" and are refused.
TEST_F(FileTest, VersionsCompareAsTexts) {
    // "1.10" sorts before "1.2", so such a file loads, as it always did.
    EXPECT_TRUE(OpenBytes(Project({}, "1.10")).loaded);
    EXPECT_EQ(loaded.Pages().size(), 1u);
}

TEST_F(FileTest, AbsurdCountsDoNotStopTheLoad) {
    QByteArray bytes = Project(StoredLink(kConstText, 1, kSumText, 1));
    // The searched text must match the header in Project exactly: replace changes nothing when it
    // finds no match, and the test would then pass on ordinary counts.
    bytes.replace("ComponentCount=\"3\"", "ComponentCount=\"2147483647\"");
    bytes.replace("ConnLinkCount=\"1\"", "ConnLinkCount=\"-5\"");
    ASSERT_TRUE(OpenBytes(bytes).loaded);
    // With a link count of -5 the link is still made, so the elements found decide what is loaded,
    // not the counts announced.
    EXPECT_EQ(loaded.LinkCount(), 1);
}

}  // namespace
}  // namespace tv
