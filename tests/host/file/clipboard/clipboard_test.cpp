// Copying and pasting components through the clipboard file, on pages without widgets.
#include "host/file/clipboard.h"
#include "host/file/guid_remap.h"
#include "host/project/text_forms.h"
#include "tests/host/file/file_fixture.h"

#include "platform/window/post.h"

#include <QApplication>
#include <QFile>

namespace tv {
namespace {

// The dialog tests need widgets, so the whole program gets an application with them before any test runs.
class WidgetApplication final : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() != nullptr) return;
        static int argc = 1;
        static char name[] = "talvane_clipboard_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
};
[[maybe_unused]] const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

constexpr const char* kConst = "JOV.Const.1";
constexpr const char* kSum = "JOV.Sum.1";
constexpr const char* kTable = "JOV.TableCtrl.1";
enum Pins { kConstOut = 1, kSumIn1 = 1, kSumOut = 3, kTableIn = 1 };

class ClipboardTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        pages->CreatePageFrame(QStringLiteral("Схема"));
        a = Drop(kConst, 0, false, 10, 20);
        sum = Drop(kSum, 0, false, 200, 60);
        table = Drop(kTable, 0, true, 300, 40);
        Link(a.scheme, kConstOut, sum.scheme, kSumIn1);
        Link(sum.scheme, kSumOut, table.scheme, kTableIn);
        DeliverPostedMessages();
    }
    void Select(std::initializer_list<int> indexes) {
        model.ClearSelection();
        for (int i : indexes) {
            model.selectedComponents.push_back(i);
            model.Component(i).selected = true;
        }
    }
    ProjectPageFrame& Page() { return *pages->FrameOf(0); }
    int PasteNow(ComponentClipboard::Paste paste = {}) {
        ProjectMessages messages;
        const int first = clipboard.PasteOn(model, &Page(), paste, messages);
        DeliverPostedMessages();
        return first;
    }
    // The pasted record of a kind that came from `original`: same ProgID, at or after `first`.
    int Pasted(int first, int original) const {
        for (int i = first; i < model.ComponentCount(); ++i)
            if (model.HasWindow(i) && model.Component(i).progId == model.Component(original).progId &&
                model.Component(i).isOperatorView == model.Component(original).isOperatorView)
                return i;
        return -1;
    }

    Dropped a, sum, table;
    ComponentClipboard clipboard{PathOf(QStringLiteral("copy.xml"))};
};

TEST_F(ClipboardTest, CopyWritesBothInstancesOperatorFirstAndOnlyTheLinksAmongThem) {
    // The sum and the table's scheme instance; the constant that feeds the sum stays behind.
    Select({sum.scheme, table.scheme});
    ProjectMessages messages;
    ASSERT_TRUE(clipboard.Copy(model, messages));

    CXmlDoc doc;
    ASSERT_TRUE(doc.Load(clipboard.Path()));
    const XmlNode root = doc.GetRootElement();
    EXPECT_STREQ(root.name(), "CopyObjects");
    std::vector<std::pair<QString, QString>> components;  // ProgID and IsOperatorView, in order
    std::vector<QUuid> guids;
    int links = 0;
    QUuid linkFirst, linkSecond;
    for (XmlNode child = root.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "Component") == 0) {
            components.emplace_back(QString::fromUtf8(child.attribute("ProgID").value()),
                                    QString::fromUtf8(child.attribute("IsOperatorView").value()));
            guids.push_back(ReadGuid(QString::fromUtf8(child.attribute("GUID").value())));
        } else if (std::strcmp(child.name(), "ConnectionLink") == 0) {
            ++links;
            linkFirst = ReadGuid(QString::fromUtf8(child.attribute("firstCont_hostGUID").value()));
            linkSecond = ReadGuid(QString::fromUtf8(child.attribute("secondCont_hostGUID").value()));
            EXPECT_EQ(QString::fromUtf8(child.attribute("firstContNum").value()), u"3");
        }
    }
    const std::vector<std::pair<QString, QString>> expected = {{kSum, "False"}, {kTable, "True"}, {kTable, "False"}};
    EXPECT_EQ(components, expected);
    ASSERT_EQ(guids.size(), 3u);
    // One new GUID for both instances of the table, none of them an original one.
    EXPECT_EQ(guids[1], guids[2]);
    EXPECT_NE(guids[0], guids[1]);
    for (const QUuid& guid : guids) {
        EXPECT_FALSE(guid.isNull());
        EXPECT_TRUE(model.FindComponentsByGuid(guid).empty());
    }
    EXPECT_EQ(links, 1);
    EXPECT_EQ(linkFirst, guids[0]);
    EXPECT_EQ(linkSecond, guids[2]);
}

TEST_F(ClipboardTest, PastesShiftedByThePasteCountWithFreshGuidsLinkedAndSelected) {
    Select({sum.scheme, table.scheme});
    ProjectMessages messages;
    ASSERT_TRUE(clipboard.Copy(model, messages));
    const int before = model.ComponentCount();
    const Rect opRect = model.Component(table.op).instanceRect;
    const Rect schemeRect = model.Component(sum.scheme).instanceRect;

    std::set<QUuid> seen = {model.Component(sum.scheme).Guid(), model.Component(table.scheme).Guid()};
    for (int paste = 1; paste <= 2; ++paste) {
        const int first = PasteNow();
        ASSERT_GE(first, before) << paste;
        EXPECT_EQ(clipboard.PasteCount(), paste);
        const int op = Pasted(first, table.op), scheme = Pasted(first, table.scheme), s = Pasted(first, sum.scheme);
        ASSERT_GE(op, 0);
        ASSERT_GE(scheme, 0);
        ASSERT_GE(s, 0);
        // The stored Left and Top move by 25 for each paste since start; a scheme instance stores its top negated.
        EXPECT_EQ(model.Component(op).instanceRect.left, opRect.left + 25 * paste);
        EXPECT_EQ(model.Component(op).instanceRect.top, opRect.top + 25 * paste);
        EXPECT_EQ(model.Component(s).instanceRect.left, schemeRect.left + 25 * paste);
        EXPECT_EQ(model.Component(s).instanceRect.top, schemeRect.top - 25 * paste);
        // Every paste makes new components: the two pasted instances are twins of each other only.
        EXPECT_EQ(model.FindTwin(scheme), op);
        EXPECT_TRUE(seen.insert(model.Component(scheme).Guid()).second);
        EXPECT_TRUE(seen.insert(model.Component(s).Guid()).second);
        // The link between the pasted sum and table, and none to the components they were copied from.
        int pastedLinks = 0;
        for (int link : model.LinksOf(s)) {
            EXPECT_EQ(model.Link(link).SecondIndex(), scheme);
            ++pastedLinks;
        }
        EXPECT_EQ(pastedLinks, 1);
        // The design view shows: its instances are selected, the operator instance waits in the run view's list.
        EXPECT_EQ(model.selectedComponents, (std::vector<int>{s, scheme}));
        EXPECT_EQ(Page().RunView().SavedSelection(), (std::vector<int>{op}));
    }
    EXPECT_TRUE(model.IsModified());
}

TEST_F(ClipboardTest, PasteAtAPointMovesOnlyTheCurrentViewsKindRelativeToTheFirstElement) {
    Select({table.scheme});
    ProjectMessages messages;
    ASSERT_TRUE(clipboard.Copy(model, messages));
    const Rect opRect = model.Component(table.op).instanceRect;
    const Rect schemeRect = model.Component(table.scheme).instanceRect;
    // The first element is the operator instance: its stored place is the reference point.
    const int first = PasteNow({.x = 500, .y = 700, .atPoint = true});
    const int op = Pasted(first, table.op), scheme = Pasted(first, table.scheme);
    ASSERT_GE(op, 0);
    ASSERT_GE(scheme, 0);
    EXPECT_EQ(model.Component(scheme).instanceRect.left, schemeRect.left + 500 - opRect.left);
    EXPECT_EQ(-model.Component(scheme).instanceRect.top, -schemeRect.top + 700 - opRect.top);
    EXPECT_EQ(model.Component(op).instanceRect.left, opRect.left + 25);
    EXPECT_EQ(model.Component(op).instanceRect.top, opRect.top + 25);
}

TEST_F(ClipboardTest, APastedComponentHiddenAtRunTimeStaysHidden) {
    Set(table.op, u"IsVisibleAtRunTime", false);
    Select({table.op});
    ProjectMessages messages;
    ASSERT_TRUE(clipboard.Copy(model, messages));
    const int first = PasteNow();
    const int op = Pasted(first, table.op);
    ASSERT_GE(op, 0);
    EXPECT_EQ(Get(op, u"IsVisibleAtRunTime").ToBool(), false);
    EXPECT_EQ(Get(Pasted(first, table.scheme), u"IsVisibleAtRunTime").ToBool(), true);
}

TEST_F(ClipboardTest, ADamagedOrMissingClipboardTellsAndCreatesNothing) {
    const int before = model.ComponentCount();
    const int links = model.LinkCount();
    for (const QByteArray& content : {QByteArray("<CopyObjects><Component GUID="), QByteArray()}) {
        questions.messages.clear();
        QFile::remove(clipboard.Path());
        if (!content.isEmpty()) {
            QFile file(clipboard.Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        EXPECT_EQ(PasteNow(), -1);
        // Once from the rewrite of the GUIDs and once from the paste's own reading.
        EXPECT_EQ(questions.messages, (std::vector<QString>{kXmlOpenError, kXmlOpenError}));
        EXPECT_EQ(model.ComponentCount(), before);
        EXPECT_EQ(model.LinkCount(), links);
        EXPECT_TRUE(model.HasWindow(sum.scheme));
        EXPECT_EQ(model.FindTwin(table.scheme), table.op);
    }
}

// A clipboard file that was read but could not be written back still holds the GUIDs of the copied components, which
// are in the project: nothing is pasted, and the box says why.
TEST_F(ClipboardTest, AClipboardFileThatCannotBeRewrittenPastesNothing) {
    Select({sum.scheme});
    ProjectMessages copied;
    ASSERT_TRUE(clipboard.Copy(model, copied));
    // A name as long as a folder allows: the file beside it, which the rewrite writes first, cannot be named.
    const QString unwritable = PathOf(QString(250, u'c'));
    ASSERT_TRUE(QFile::copy(clipboard.Path(), unwritable));
    ComponentClipboard stuck{unwritable};
    const int before = model.ComponentCount();
    questions.messages.clear();
    ProjectMessages messages;
    EXPECT_EQ(stuck.PasteOn(model, &Page(), {}, messages), -1);
    DeliverPostedMessages();
    EXPECT_EQ(model.ComponentCount(), before);
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_TRUE(questions.messages[0].startsWith(QStringLiteral("Файл не записан: %1 (").arg(unwritable)))
        << questions.messages[0].toStdString();
}

// A stored place at the end of the range stays there when shifted, instead of turning to the other end; the project's
// reader then holds it to its largest coordinate.
TEST_F(ClipboardTest, AShiftedPlaceIsHeldToTheRangeOfAnInt) {
    const auto write = [&](const char* left) {
        QFile file(clipboard.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral(R"(<?xml version="1.0"?><CopyObjects>)") +
                   R"(<Component GUID="{22222222-2222-2222-2222-222222222222}" ProgID="JOV.Const.1" )" +
                   R"(IsOperatorView="False" Left=")" + left + R"(" Top="0"/>)" +
                   R"(<Component GUID="{33333333-3333-3333-3333-333333333333}" ProgID="JOV.Sum.1" )" +
                   R"(IsOperatorView="False" Left="0" Top="0"/></CopyObjects>)");
    };
    constexpr int kMost = 1 << 24;
    write("2147483647");
    int first = PasteNow();
    ASSERT_GE(first, 0);
    EXPECT_EQ(model.Component(Pasted(first, a.scheme)).instanceRect.left, kMost);
    EXPECT_EQ(model.Component(Pasted(first, sum.scheme)).instanceRect.left, 25 * clipboard.PasteCount());

    // Pasted at a point, the first element lands there however far it was stored; the next keeps its distance.
    write("-2147483648");
    first = PasteNow({.x = 500, .y = 700, .atPoint = true});
    ASSERT_GE(first, 0);
    EXPECT_EQ(model.Component(Pasted(first, a.scheme)).instanceRect.left, 500);
    EXPECT_EQ(model.Component(Pasted(first, sum.scheme)).instanceRect.left, kMost);
}

TEST_F(ClipboardTest, AClipboardOfUnknownAndBrokenElementsPastesWhatItCan) {
    // A component whose class is unknown, a link to nothing and a link with pins out of range.
    QFile file(clipboard.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0"?>
<CopyObjects>
  <Component GUID="{11111111-1111-1111-1111-111111111111}" ProgID="JOV.NoSuchThing.1" IsOperatorView="False" Left="5" Top="-5"/>
  <Component GUID="{22222222-2222-2222-2222-222222222222}" ProgID="JOV.Const.1" IsOperatorView="False" Left="x" Top=""/>
  <ConnectionLink firstContNum="1" firstCont_hostGUID="{22222222-2222-2222-2222-222222222222}" secondContNum="1" secondCont_hostGUID="{33333333-3333-3333-3333-333333333333}"/>
  <ConnectionLink firstContNum="999" firstCont_hostGUID="{22222222-2222-2222-2222-222222222222}" secondContNum="-4" secondCont_hostGUID="{22222222-2222-2222-2222-222222222222}"/>
</CopyObjects>)");
    file.close();
    const int links = model.LinkCount();
    const int first = PasteNow();
    ASSERT_GE(first, 0);
    EXPECT_GE(Pasted(first, a.scheme), 0);
    EXPECT_EQ(model.LinkCount(), links);
}

}  // namespace
}  // namespace tv
