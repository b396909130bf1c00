// A project of real components saved and opened again: pages, records, properties, links, twins and the state
// transfer between twins.
#include "tests/host/file/file_fixture.h"

#include "base/contract.h"
#include "host/file/twin_transfer.h"
#include "platform/window/post.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>
#include <vector>

namespace tv {
namespace {

constexpr const char* kConst = "JOV.Const.1";
constexpr const char* kSum = "JOV.Sum.1";
constexpr const char* kTable = "JOV.TableCtrl.1";
enum Pins { kConstOut = 1, kSumIn1 = 1, kSumOut = 3, kTableIn = 1 };

class RoundTripTest : public FileTest {
protected:
    // A constant into a sum's first operand, a second constant alone on the first page, the sum into a table (with its
    // operator twin) on the second.
    void Build() {
        pages->CreatePageFrame(QStringLiteral("Схема"));
        pages->CreatePageFrame(QStringLiteral("Экран"));
        model.Pages()[1].backColor = 0x112233;
        a = Drop(kConst, 0, false, 10, 20);
        b = Drop(kConst, 0, false, 10, 120);
        sum = Drop(kSum, 0, false, 200, 60);
        table = Drop(kTable, 1, true, 300, 40);
        Set(a.scheme, u"Value", 2.5f);
        Set(b.scheme, u"Value", 4.0f);
        Set(sum.scheme, u"First", 1.0f);
        Set(sum.scheme, u"Second", 2.0f);
        Set(table.op, u"TextSize", std::int32_t{17});
        Link(a.scheme, kConstOut, sum.scheme, kSumIn1);
        Link(sum.scheme, kSumOut, table.scheme, kTableIn);
    }
    Dropped a, b, sum, table;
};

TEST_F(RoundTripTest, KeepsPagesRecordsPropertiesLinksAndTwins) {
    Build();
    const QString path = PathOf(QStringLiteral("project.tpx"));
    ASSERT_TRUE(Save(path));
    const LoadOutcome outcome = Open(path);
    ASSERT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.messages.empty());

    ASSERT_EQ(loaded.Pages().size(), 2u);
    EXPECT_EQ(loaded.Pages()[0].name, u"Схема");
    EXPECT_EQ(loaded.Pages()[1].name, u"Экран");
    EXPECT_EQ(loaded.Pages()[1].backColor, 0x112233u);

    // Every record comes back with its GUID, kind, page, caption and rectangle.
    ASSERT_EQ(loaded.ComponentCount(), model.ComponentCount());
    for (int i = 0; i < model.ComponentCount(); ++i) {
        const CompRecord& original = model.Component(i);
        const int index = Loaded(original.Guid(), original.isOperatorView);
        ASSERT_GE(index, 0) << original.progId.toStdString();
        const CompRecord& back = loaded.Component(index);
        EXPECT_EQ(back.progId, original.progId);
        EXPECT_EQ(back.page, original.page);
        EXPECT_EQ(back.caption, original.caption) << original.progId.toStdString() << original.isOperatorView;
        EXPECT_EQ(back.instanceRect, original.instanceRect) << original.progId.toStdString();
    }

    const auto loadedOf = [&](int index) { return Loaded(model.Component(index).Guid(), false); };
    EXPECT_EQ(Get(loaded, loadedOf(a.scheme), u"Value").ToFloat(), 2.5f);
    EXPECT_EQ(Get(loaded, loadedOf(b.scheme), u"Value").ToFloat(), 4.0f);
    EXPECT_EQ(Get(loaded, loadedOf(sum.scheme), u"Second").ToFloat(), 2.0f);

    // The twins know each other's window, and the run view's state reached the scheme instance at the save.
    const int tableScheme = loadedOf(table.scheme);
    const int tableOp = Loaded(model.Component(table.op).Guid(), true);
    ASSERT_GE(tableOp, 0);
    EXPECT_EQ(loaded.FindTwin(tableScheme), tableOp);
    EXPECT_EQ(Get(loaded, tableScheme, u"SecondIdent").ToInt32(),
              static_cast<std::int32_t>(loaded.Component(tableOp).Instance().window));
    EXPECT_EQ(Get(loaded, tableOp, u"SecondIdent").ToInt32(),
              static_cast<std::int32_t>(loaded.Component(tableScheme).Instance().window));

    // The links, by their ends' GUIDs and pins.
    using End = std::tuple<QString, int, QString, int>;
    const auto ends = [](const CCommon& m) {
        std::multiset<End> result;
        for (int i = 0; i < m.LinkCount(); ++i)
            result.insert({m.Link(i).firstGuid.toString(), m.Link(i).firstPin, m.Link(i).secondGuid.toString(),
                           m.Link(i).secondPin});
        return result;
    };
    EXPECT_EQ(ends(loaded), ends(model));
    // Loaded links are complete: none is taken for the one being drawn, which the scheme ends at the mouse.
    for (int i = 0; i < loaded.LinkCount(); ++i)
        EXPECT_FALSE(loaded.Link(i).active) << i;

    // Values flow on every pairing: the sum of the constants reaches the table's operator instance.
    loaded.StartRun();
    DeliverPostedMessages();
    EXPECT_EQ(Get(loaded, loadedOf(sum.scheme), u"First").ToFloat(), 2.5f);
    EXPECT_EQ(Get(loaded, tableOp, u"IndValue").ToFloat(), 4.5f);
    loaded.StopRun();
}

// The file holds the components' own properties whatever is selected at the save: with one component selected the
// file is the same (but for the project's GUID, new at every save), and no attribute of that component's element
// stands twice.
TEST_F(RoundTripTest, TheFileIsTheSameWhateverIsSelectedAtTheSave) {
    Build();
    const auto saved = [&](const QString& name) {
        const QString path = PathOf(name);
        EXPECT_TRUE(Save(path));
        QFile file(path);
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral(" ProjectGUID=\"[^\"]*\""))).toUtf8();
    };
    model.ClearSelection();
    const QByteArray none = saved(QStringLiteral("none.tpx"));
    model.Component(sum.scheme).selected = true;
    model.selectedComponents = {sum.scheme};
    const QByteArray one = saved(QStringLiteral("one.tpx"));
    ASSERT_FALSE(none.isEmpty());
    EXPECT_EQ(one, none);
    QXmlStreamReader xml(one);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// Pins made by a count property: a link to a raised count's last input comes back and carries values; a link to a
// pin that a lowered count took away is not wired again.
TEST_F(FileTest, RebuiltPinsKeepTheirLinksThroughSavingAndOpening) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    constexpr const char* kAdder = "JOV.Adder.1";
    enum { kAdderOut = 1, kAdderIn4 = 5 };
    const auto adderWithFourInputs = [&](int y, Dropped& into) {
        const Dropped adder = Drop(kAdder, 0, false, 200, y);
        Set(adder.scheme, u"Input", std::int32_t{4});
        into = Drop(kSum, 0, false, 400, y);
        Set(into.scheme, u"First", 0.0f);
        Link(adder.scheme, kAdderOut, into.scheme, kSumIn1);
        for (int k = 1; k <= 4; ++k) {
            const Dropped constant = Drop(kConst, 0, false, 10, y + 30 * k);
            Set(constant.scheme, u"Value", static_cast<float>(1 << (k - 1)));
            Link(constant.scheme, kConstOut, adder.scheme, kAdderIn4 - 4 + k);
        }
        return adder;
    };
    Dropped raisedSum, loweredSum;
    adderWithFourInputs(20, raisedSum);
    const Dropped lowered = adderWithFourInputs(300, loweredSum);
    Set(lowered.scheme, u"Input", std::int32_t{3});

    ASSERT_TRUE(Save(PathOf(QStringLiteral("counts.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("counts.tpx"))).loaded);
    const int loweredAdder = Loaded(model.Component(lowered.scheme).Guid(), false);
    ASSERT_GE(loweredAdder, 0);
    EXPECT_EQ(Get(loaded, loweredAdder, u"Input").ToInt32(), 3);
    for (int i = 0; i < loaded.LinkCount(); ++i) {
        const ConnLinkRecord& link = loaded.Link(i);
        EXPECT_FALSE(link.secondGuid == loaded.Component(loweredAdder).Guid() && link.secondPin == kAdderIn4) << i;
    }

    loaded.StartRun();
    DeliverPostedMessages();
    EXPECT_EQ(Get(loaded, Loaded(model.Component(raisedSum.scheme).Guid(), false), u"First").ToFloat(), 15.0f);
    EXPECT_EQ(Get(loaded, Loaded(model.Component(loweredSum.scheme).Guid(), false), u"First").ToFloat(), 7.0f);
    loaded.StopRun();
}

// The multiple AND and OR with four inputs: a link to the fourth, beyond the two that a component without its stored
// count has, comes back.
TEST_F(FileTest, RebuiltLogicPinsKeepTheirLinksThroughSavingAndOpening) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    constexpr const char* kProgIds[] = {"JOV.LogicalAndPoly.1", "JOV.LogicalOrPoly.1"};
    constexpr int kIn4 = 5;  // after the output
    std::vector<QUuid> guids;
    int y = 20;
    for (const char* progId : kProgIds) {
        const Dropped logic = Drop(progId, 0, false, 200, y);
        Set(logic.scheme, u"Input", std::int32_t{4});
        Link(Drop(kConst, 0, false, 10, y).scheme, kConstOut, logic.scheme, kIn4);
        guids.push_back(model.Component(logic.scheme).Guid());
        y += 150;
    }

    ASSERT_TRUE(Save(PathOf(QStringLiteral("logic.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("logic.tpx"))).loaded);
    for (std::size_t k = 0; k < guids.size(); ++k) {
        const int opened = Loaded(guids[k], false);
        ASSERT_GE(opened, 0) << kProgIds[k];
        EXPECT_EQ(Get(loaded, opened, u"Input").ToInt32(), 4) << kProgIds[k];
        int links = 0;
        for (int i = 0; i < loaded.LinkCount(); ++i)
            links += loaded.Link(i).secondGuid == guids[k] && loaded.Link(i).secondPin == kIn4;
        EXPECT_EQ(links, 1) << kProgIds[k];
    }
}

// A block made wide keeps its width when the opened project's component lays its pins out again.
TEST_F(FileTest, AWideBlockStaysWideWhenItsPinsAreLaidOutAfterOpening) {
    pages->CreatePageFrame(QStringLiteral("Схема"));
    const Dropped adder = Drop("JOV.Adder.1", 0, false, 200, 20);
    CompRecord& r = model.Component(adder.scheme);
    r.wideBlock = true;
    r.blockRect.right = r.blockRect.left + 180;
    r.instanceRect = r.blockRect;
    ASSERT_TRUE(Save(PathOf(QStringLiteral("wide.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("wide.tpx"))).loaded);
    const int opened = Loaded(model.Component(adder.scheme).Guid(), false);
    ASSERT_GE(opened, 0);
    Control* control = loaded.GetWindow(opened);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(u"Input").value_or(-1), std::int32_t{5})));
    DeliverPostedMessages();
    EXPECT_EQ(loaded.Component(opened).Contact(6) != nullptr && loaded.Component(opened).Contact(6)->present, true)
        << "the pins were laid out again";
    EXPECT_TRUE(loaded.Component(opened).wideBlock);
    EXPECT_EQ(loaded.Component(opened).instanceRect.Width(), 180);
}

TEST_F(RoundTripTest, SavingHandsTheCurrentViewsStateToTheTwins) {
    Build();
    // The second page shows its run view, the first its design view.
    pages->ShowRunView(1, true);
    Set(table.op, u"TextSize", std::int32_t{23});
    Set(table.op, u"sHelpString", QStringLiteral("подсказка"));
    model.Component(table.op).caption = QStringLiteral("Табло 7");
    const Variant schemeLeft = Get(table.scheme, u"Left");
    ASSERT_TRUE(Save(PathOf(QStringLiteral("twins.tpx"))));
    EXPECT_EQ(Get(table.scheme, u"TextSize").ToInt32(), 23);
    EXPECT_EQ(Get(table.scheme, u"sHelpString").ToText(), u"подсказка");
    EXPECT_EQ(Get(table.scheme, u"Caption").ToText(), u"Табло 7");
    // The geometry stays with each instance.
    EXPECT_EQ(Get(table.scheme, u"Left").ToInt32(), schemeLeft.ToInt32());
}

TEST_F(RoundTripTest, TransferSkipsComponentsWithoutTwinAndClearsTheirTwinWindow) {
    Build();
    model.Component(sum.scheme).twinWindow = 12345;
    ComponentStateTransfer transfer(model);
    transfer.Collect(pages->FrameOf(0)->DesignView());
    EXPECT_TRUE(transfer.Entries().empty());
    EXPECT_EQ(model.Component(sum.scheme).twinWindow, 0u);
    transfer.Collect(pages->FrameOf(1)->DesignView());
    ASSERT_EQ(transfer.Entries().size(), 1u);
    EXPECT_EQ(transfer.Entries()[0].twinIndex, table.op);
}

}  // namespace
}  // namespace tv
