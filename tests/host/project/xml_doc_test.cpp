// The XML document class: the saved form, attributes, walking and unreadable input.
#include "host/project/xml_doc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tv {
namespace {

// Pins the saved bytes exactly, including the CR LF line ends and the one after the root's closing
// tag.
TEST(XmlDoc, SavesTheDeclarationThenOneElementALineIndentedByTabs) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.Create("Project"));
    // The node that AddElement returns serves as the parent for the next level, which is how
    // Component ends up inside Page.
    XmlNode page = doc.AddElement(doc.GetRootElement(), "Page");
    doc.AddElement(page, "Component");
    doc.AddElement(doc.GetRootElement(), "Configuration");
    EXPECT_EQ(doc.SaveToBytes(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<Project>\r\n"
              "\t<Page>\r\n"
              "\t\t<Component/>\r\n"
              "\t</Page>\r\n"
              "\t<Configuration/>\r\n"
              "</Project>\r\n");

    // A root without children closes itself on its own line.
    CXmlDoc empty;
    ASSERT_TRUE(empty.Create("Project"));
    EXPECT_EQ(empty.SaveToBytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project/>\r\n");
}

TEST(XmlDoc, AttributesKeepTheirOrderAndEveryCharacterThroughSaveAndLoad) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.Create("Root"));
    XmlNode root = doc.GetRootElement();
    // Mixes markup characters, quotes, a line break, a tab and a letter outside ASCII. The line
    // break and the tab must be saved as character references, because an XML reader turns raw
    // ones in an attribute into spaces.
    const QString awkward = QStringLiteral("a<b & \"c\" > d\nline\ttab Ж");
    EXPECT_TRUE(CXmlDoc::SetAttribute(root, "z", Variant(awkward)));
    EXPECT_TRUE(CXmlDoc::SetAttribute(root, "a", Variant(std::int32_t{-4})));
    EXPECT_TRUE(CXmlDoc::SetAttribute(root, "z", Variant(awkward)));  // set again: keeps its place
    EXPECT_EQ(doc.SaveToBytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root z=\"a&lt;b &amp; "
                                            "&quot;c&quot; &gt; d&#10;line&#9;tab Ж\" a=\"-4\"/>\r\n"));

    CXmlDoc again;
    ASSERT_TRUE(again.LoadFromBytes(doc.SaveToBytes()));
    Variant value;
    // What was loaded comes back as text, so the value is taken out as a string.
    ASSERT_TRUE(CXmlDoc::GetAttribute(again.GetRootElement(), "z", value));
    EXPECT_EQ(*value.Get<QString>(), awkward);
    // Loading and saving again yields the same bytes, so the order of the attributes survives too.
    EXPECT_EQ(again.SaveToBytes(), doc.SaveToBytes());
}

// A component may name a property with a space or a leading digit: such a name is refused, so the file stays readable.
TEST(XmlDoc, NamesThatXmlCannotHoldAreRefusedAndTheFileStaysReadable) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.Create("Root"));
    XmlNode root = doc.GetRootElement();
    // Attributes and elements follow the same naming rule, so both calls are tried with each name.
    for (const char* bad : {"Данные списка", "1st", "a=b", "", "<x>"}) {
        EXPECT_FALSE(CXmlDoc::SetAttribute(root, QString::fromUtf8(bad), Variant(std::int32_t{1}))) << bad;
        EXPECT_FALSE(doc.AddElement(root, QString::fromUtf8(bad))) << bad;
    }
    // Letters outside ASCII and a leading underscore are allowed; a dot, a hyphen or a digit may
    // follow the first character.
    for (const char* good : {"Данные_списка", "_x", "a.b-c", "Tab2"})
        EXPECT_TRUE(CXmlDoc::SetAttribute(root, QString::fromUtf8(good), Variant(std::int32_t{1}))) << good;
    CXmlDoc again;
    EXPECT_TRUE(again.LoadFromBytes(doc.SaveToBytes()));
}

// False is the sign that nothing was found. The caller's variant keeps what it held, so a default
// set beforehand survives.
TEST(XmlDoc, AMissingAttributeLeavesTheVariantAlone) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes("<Root a=\"1\"/>"));
    Variant value;
    EXPECT_FALSE(CXmlDoc::GetAttribute(doc.GetRootElement(), "b", value));
    EXPECT_TRUE(value.IsEmpty());
    // A null node is accepted and answers like a missing attribute.
    EXPECT_FALSE(CXmlDoc::GetAttribute(XmlNode(), "a", value));
}

TEST(XmlDoc, WalksChildrenAndSiblingsInDocumentOrder) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromBytes("<?xml version=\"1.0\"?><P><A/><B/></P>"));
    XmlNode first = CXmlDoc::GetFirstChild(doc.GetRootElement());
    EXPECT_EQ(CXmlDoc::GetNodeName(doc.GetRootElement()), "P");
    EXPECT_EQ(CXmlDoc::GetNodeName(first), "A");
    EXPECT_EQ(CXmlDoc::GetNodeName(CXmlDoc::GetNextSibling(first)), "B");
    // Past the last sibling comes a null node, which converts to false and ends a walk.
    EXPECT_FALSE(CXmlDoc::GetNextSibling(CXmlDoc::GetNextSibling(first)));
    EXPECT_EQ(CXmlDoc::GetNodeName(XmlNode()), "");
}

// The same document is used for each input, so every failed load has to leave it without a root.
TEST(XmlDoc, RefusesWhatIsNotAWellFormedDocument) {
    CXmlDoc doc;
    for (const char* bytes : {"", "hello", "<Project><Page></Project>", "<Project a=\"1>", "\x89PNG\r\n\x1a\n"}) {
        EXPECT_FALSE(doc.LoadFromBytes(bytes)) << bytes;
        EXPECT_FALSE(doc.GetRootElement());
        // The root is null here, and adding under a null node fails quietly by returning another
        // null node.
        EXPECT_FALSE(doc.AddElement(doc.GetRootElement(), "X"));
    }
    EXPECT_FALSE(doc.Load("/nonexistent/folder/file.tpx"));
}

// Tries three ways for a save to fail: a document with no root, a folder that does not exist and a
// target name taken by a folder.
TEST(XmlDoc, AFailedSaveLeavesThePreviousFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    {
        // The inner scope closes the file, so its content is on disk before the save is tried.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    CXmlDoc none;
    // Nothing was created or loaded, so the save must be refused before the existing file is
    // opened for writing and emptied.
    EXPECT_FALSE(none.Save(path));
    CXmlDoc doc;
    ASSERT_TRUE(doc.Create("Project"));
    EXPECT_FALSE(doc.Save(dir.filePath("missing/x.xml")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("occupied.xml"));
    EXPECT_FALSE(doc.Save(dir.filePath("occupied.xml")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
}

}  // namespace
}  // namespace tv
