// A project of a packager and a parser whose links end on pins that their schema makes: saved and opened again, the
// schema comes back before the links are wired, so no link is lost.
#include "tests/host/file/file_fixture.h"

#include <QFile>

namespace tv {
namespace {

class StructureProjectTest : public FileTest {};

TEST_F(StructureProjectTest, LinksOnSchemaPinsSurviveSavingAndOpening) {
    const QString schema = PathOf(QStringLiteral("pair.schema"));
    QFile file(schema);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("struct Pair : 5 { u32 a f32 b }");
    file.close();

    pages->CreatePageFrame(QStringLiteral("Схема"));
    const int packager = Drop("JOV.StructurePackager.1", 0, false, 10, 20).scheme;
    const int parser = Drop("JOV.StructureParser.1", 0, false, 200, 20).scheme;
    const int second = Drop("JOV.StructurePackager.1", 0, false, 400, 20).scheme;
    for (const int index : {packager, parser, second})
        Set(index, u"FileName", schema);
    Link(packager, 2, parser, 1);  // structures
    Link(parser, 4, second, 5);    // field b: pins that only the schema makes
    const QString path = PathOf(QStringLiteral("pair.tpx"));
    ASSERT_TRUE(Save(path));

    const LoadOutcome outcome = Open(path);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.messages.empty());
    ASSERT_EQ(loaded.LinkCount(), 2);
    const auto loadedOf = [&](int index) { return Loaded(model.Component(index).Guid(), false); };
    for (int i = 0; i < 2; ++i) {
        const ConnLinkRecord& link = loaded.Link(i);
        const bool structures = link.FirstIndex() == loadedOf(packager);
        EXPECT_EQ(link.SecondIndex(), loadedOf(structures ? parser : second));
        EXPECT_EQ(link.firstPin, structures ? 2 : 4);
        EXPECT_EQ(link.secondPin, structures ? 1 : 5);
    }
    EXPECT_EQ(Get(loaded, loadedOf(parser), u"FileName").ToText(), schema);
    EXPECT_EQ(Get(loaded, loadedOf(parser), u"Height").ToInt32(), 3 * 16 + 20) << "the time stamp and two fields";
}

}  // namespace
}  // namespace tv
