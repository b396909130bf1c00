// Merging a project file into an open project: fresh GUIDs through one map, links and configuration bindings that
// follow their components, and a damaged file that leaves the project as it was.
#include "host/file/guid_remap.h"
#include "host/file/project_merge.h"
#include "host/project/configuration.h"
#include "host/project/text_forms.h"
#include "tests/host/file/file_fixture.h"

#include "platform/window/post.h"

#include <QFile>
#include <QFileInfo>

namespace tv {
namespace {

enum Pins { kConstOut = 1, kSumIn1 = 1, kSumOut = 3, kTableIn = 1 };

class MergeTest : public FileTest {
protected:
    // A constant into a sum into a table with its operator twin, and a parameter bound to the constant's value.
    void Build() {
        pages->CreatePageFrame(QStringLiteral("Схема"));
        c = Drop("JOV.Const.1", 0, false, 10, 20);
        sum = Drop("JOV.Sum.1", 0, false, 200, 60);
        table = Drop("JOV.TableCtrl.1", 0, true, 300, 40);
        Link(c.scheme, kConstOut, sum.scheme, kSumIn1);
        Link(sum.scheme, kSumOut, table.scheme, kTableIn);
        ConfigParameter& parameter =
            configuration.tabs.emplace_back(ConfigTab{QStringLiteral("TAB 0"), {}}).parameters.emplace_back();
        parameter.value = QStringLiteral("7.5");
        ProjectConfiguration::ChooseComponent(model, parameter.bindings.emplace_back(), c.scheme);
        parameter.bindings.back().property = QStringLiteral("Value");
        DeliverPostedMessages();
    }
    bool SaveWithConfiguration(const QString& path) {
        SaveSettings settings;
        settings.fillConfiguration = [this](CXmlDoc& doc, XmlNode e) { configuration.SaveToXml(doc, e, model); };
        return SaveProject(model, *pages, path, settings, saveMessages);
    }
    LoadOptions LoadedOptions() {
        LoadOptions options;
        options.loadConfiguration = [this](XmlNode e) { loadedConfiguration.LoadFromXml(e, loaded); };
        return options;
    }
    LoadOutcome Merge(const QString& path) {
        LoadOutcome outcome = MergeProject(loaded, *loadedPages, path, Comparison(), LoadedOptions());
        DeliverPostedMessages();
        return outcome;
    }
    QString Comparison() const { return PathOf(QStringLiteral("compare.tmp")); }

    Dropped c, sum, table;
    ProjectConfiguration configuration, loadedConfiguration;
};

TEST_F(MergeTest, MergingAFileIntoItsOwnProjectDoublesItWithoutSharingTwinsLinksOrBindings) {
    Build();
    const QString path = PathOf(QStringLiteral("project.tpx"));
    ASSERT_TRUE(SaveWithConfiguration(path));
    ASSERT_TRUE(LoadProject(loaded, *loadedPages, path, LoadedOptions()).loaded);
    DeliverPostedMessages();
    const int half = loaded.ComponentCount();
    const int halfLinks = loaded.LinkCount();

    const LoadOutcome outcome = Merge(path);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_FALSE(QFileInfo::exists(Comparison()));
    EXPECT_EQ(loaded.Pages().size(), 2u);
    ASSERT_EQ(loaded.ComponentCount(), 2 * half);
    ASSERT_EQ(loaded.LinkCount(), 2 * halfLinks);

    std::set<QUuid> firstHalf;
    for (int i = 0; i < half; ++i)
        firstHalf.insert(loaded.Component(i).Guid());
    for (int i = half; i < loaded.ComponentCount(); ++i) {
        ASSERT_TRUE(loaded.HasWindow(i));
        EXPECT_FALSE(firstHalf.contains(loaded.Component(i).Guid())) << i;
        // A merged twin pairs with a merged instance.
        const int twin = loaded.FindTwin(i);
        if (twin >= 0) {
            EXPECT_GE(twin, half) << i;
        }
    }
    EXPECT_GE(loaded.FindTwin(loaded.ComponentCount() - 1), half);
    for (int link = halfLinks; link < loaded.LinkCount(); ++link) {
        EXPECT_GE(loaded.Link(link).FirstIndex(), half);
        EXPECT_GE(loaded.Link(link).SecondIndex(), half);
    }

    // The merged tab's binding drives the merged constant, not the one that was there.
    ASSERT_EQ(loadedConfiguration.tabs.size(), 2u);
    const int original = loadedConfiguration.tabs[0].parameters[0].bindings[0].component;
    const int merged = loadedConfiguration.tabs[1].parameters[0].bindings[0].component;
    ASSERT_GE(original, 0);
    ASSERT_GE(merged, half);
    EXPECT_EQ(loaded.Component(merged).progId, u"JOV.Const.1");
    loadedConfiguration.tabs[1].parameters[0].value = QStringLiteral("3.25");
    loadedConfiguration.ApplyAll(loaded);
    EXPECT_EQ(Get(loaded, original, u"Value").ToDouble(), 7.5);
    EXPECT_EQ(Get(loaded, merged, u"Value").ToDouble(), 3.25);
}

TEST_F(MergeTest, LinksStandingDirectlyUnderTheRootFollowTheirComponents) {
    Build();
    const QString path = PathOf(QStringLiteral("project.tpx"));
    ASSERT_TRUE(SaveWithConfiguration(path));
    // The links moved out of Connections to the root.
    CXmlDoc doc;
    ASSERT_TRUE(doc.Load(path));
    XmlNode root = doc.GetRootElement();
    XmlNode connections = root.child("Connections");
    while (XmlNode link = connections.first_child()) {
        root.append_copy(link);
        connections.remove_child(link);
    }
    root.remove_child(connections);
    ASSERT_TRUE(doc.Save(path));

    const LoadOutcome outcome = Merge(path);
    ASSERT_TRUE(outcome.loaded);
    ASSERT_EQ(loaded.LinkCount(), 2);
    for (int link = 0; link < loaded.LinkCount(); ++link) {
        EXPECT_TRUE(loaded.HasWindow(loaded.Link(link).FirstIndex()));
        EXPECT_TRUE(loaded.HasWindow(loaded.Link(link).SecondIndex()));
    }
}

// A damaged file, and a well-formed file of another kind, are told alike and merge nothing.
TEST_F(MergeTest, ADamagedFileTellsAndLeavesTheProjectAsItWas) {
    Build();
    const QString path = PathOf(QStringLiteral("project.tpx"));
    ASSERT_TRUE(SaveWithConfiguration(path));
    ASSERT_TRUE(LoadProject(loaded, *loadedPages, path, LoadedOptions()).loaded);
    DeliverPostedMessages();
    const int components = loaded.ComponentCount(), links = loaded.LinkCount();

    for (const char* content :
         {"<Project ComponentCount=\"3\"><Page name=\"x\"><Component GUID=", "<Workbook><Sheet/></Workbook>"}) {
        // A comparison file left over from before must not be merged in its place.
        QFile::copy(path, Comparison());
        const QString damaged = PathOf(QStringLiteral("damaged.tpx"));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        questions.messages.clear();
        const LoadOutcome outcome = Merge(damaged);
        EXPECT_FALSE(outcome.loaded) << content;
        EXPECT_EQ(questions.messages, std::vector<QString>{kXmlOpenError}) << content;
        // The reader, finding no comparison file, logs its own failure as well.
        ASSERT_FALSE(outcome.messages.empty());
        EXPECT_EQ(outcome.messages.back(), (ProjectMessage{ProjectMessage::Kind::Log, kXmlOpenError})) << content;
        EXPECT_EQ(loaded.ComponentCount(), components);
        EXPECT_EQ(loaded.LinkCount(), links);
        EXPECT_EQ(loaded.Pages().size(), 1u);
        EXPECT_EQ(loadedConfiguration.tabs.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(Comparison())) << content;
    }
}

TEST(GuidMap, OneGuidInAnyWrittenFormGetsOneNewGuid) {
    GuidMap map;
    const QString upper = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    const QString fresh = map.Map(upper);
    EXPECT_NE(fresh, upper);
    EXPECT_FALSE(ReadGuid(fresh).isNull());
    EXPECT_EQ(map.Map(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")), fresh);
    EXPECT_NE(map.Map(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), fresh);
    // Texts that are no GUID are mapped by their text; an empty one stays empty.
    EXPECT_EQ(map.Map(QStringLiteral("not a guid")), map.Map(QStringLiteral("not a guid")));
    EXPECT_TRUE(map.Map(QString()).isEmpty());
    EXPECT_EQ(map.Size(), 3);
}

}  // namespace
}  // namespace tv
