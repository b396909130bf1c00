// The inter-page link in the real main frame: a constant on the first page reaches an indicator on the second through
// a pair of links and a hub while the project runs, the partner menu lists the other page's link, and all of it comes
// back with the project's file and runs the same. A partner chosen in the menu is linked to, and stays so.
#include "host/workbench/component_commands.h"
#include "tests/host/e2e/program_fixture.h"

#include <QTemporaryDir>

namespace tv::workbench::e2e {
namespace {

class RelayProgram : public Program {
protected:
    static void Put(const CCommon& model, int index, QStringView name, Variant value) {
        Control* control = model.GetWindow(index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(Succeeded(control->PutProperty(control->GetIdOfName(name).value_or(-1), std::move(value))));
    }
    static float Shown(const CCommon& model, int indicator) {
        Control* control = model.GetWindow(indicator);
        Variant value;
        if (control != nullptr) control->GetProperty(control->GetIdOfName(u"IndValue").value_or(-1), value);
        return value.ToFloat().value_or(-999);
    }
    static QString Caption(const CCommon& model, int index) {
        Control* control = model.GetWindow(index);
        Variant value;
        if (control != nullptr) control->GetProperty(jov::dispid::kCaption, value);
        return value.ToText().value_or(QString());
    }
    // Draws a link as the design view does; its two ends may lie on different pages.
    static void Wire(CCommon& model, int from, int fromPin, int to, int toPin) {
        LinkWiring wiring(model);
        ASSERT_TRUE(wiring.BeginAt(from, fromPin));
        ASSERT_EQ(wiring.CompleteAt(to, toPin), LinkWiring::Result::Completed);
    }
    // The scheme records of a ProgID in model order.
    static std::vector<int> All(const CCommon& model, const QString& progId) {
        std::vector<int> found;
        for (int i = 0; i < model.ComponentCount(); ++i)
            if (model.Component(i).progId == progId && model.HasWindow(i) && !model.Component(i).isOperatorView)
                found.push_back(i);
        return found;
    }
    // The links from `from`'s pin to `to`'s pin.
    static int LinksBetween(const CCommon& model, int from, int fromPin, int to, int toPin) {
        int found = 0;
        for (int i = 0; i < model.LinkCount(); ++i) {
            const ConnLinkRecord& l = model.Link(i);
            found += l.FirstIndex() == from && l.firstPin == fromPin && l.SecondIndex() == to && l.secondPin == toPin;
        }
        return found;
    }
    // A new value of the constant reaches the indicator on the other page at once.
    static void ExpectRelayed(const CCommon& model, int constant, int indicator, float value) {
        Put(model, constant, u"Value", value);
        EXPECT_FLOAT_EQ(Shown(model, indicator), value);
    }
};

TEST_F(RelayProgram, AValueCrossesPagesThroughTheInterPageLinkBeforeAndAfterSaving) {
    DragFromPalette(QStringLiteral("JOV.Const.1"), design_, {200, 200});
    const int constant = LastScheme();
    DragFromPalette(QStringLiteral("JOV.ExternalConnect.1"), design_, {450, 200});
    const int sender = LastScheme();

    shell::CChildFrame* second = frame_->Pages().NewPage();
    DesignPageView* design = Workbench::DesignOf(*second);
    ASSERT_NE(design, nullptr);
    DragFromPalette(QStringLiteral("JOV.ExternalConnect.1"), design, {200, 200});
    const int receiver = LastScheme();
    DragFromPalette(QStringLiteral("JOV.Hub.1"), design, {450, 200});
    const int hub = LastScheme();
    DragFromPalette(QStringLiteral("JOV.TableCtrl.1"), design, {700, 200});
    const int indicator = LastScheme();
    for (int i : {constant, sender, receiver, hub, indicator})
        ASSERT_TRUE(model_.HasWindow(i)) << i;
    ASSERT_EQ(model_.Component(sender).page, 0);
    ASSERT_EQ(model_.Component(receiver).page, 1);
    Put(model_, receiver, u"Receiver", VBool(true));
    Put(model_, constant, u"Value", 0.0f);

    Wire(model_, constant, 1, sender, 1);
    Wire(model_, sender, 2, receiver, 1);
    Wire(model_, receiver, 2, hub, 1);
    Wire(model_, hub, 2, indicator, 1);
    ASSERT_EQ(model_.LinkCount(), 4);
    EXPECT_FALSE(model_.Link(1).samePage);
    EXPECT_TRUE(model_.Link(2).samePage);

    // The first page's link offers the second page's, checked since a link already joins them.
    const QString receiverCaption = Caption(model_, receiver);
    EditComponent(model_, sender, false);
    ASSERT_EQ(questions_.menus.size(), 1u);
    ASSERT_EQ(questions_.menus[0].size(), 1u);
    EXPECT_EQ(questions_.menus[0][0].text, receiverCaption);
    EXPECT_TRUE(questions_.menus[0][0].checked);

    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(model_.running);
    ExpectRelayed(model_, constant, indicator, 2.5f);
    ExpectRelayed(model_, constant, indicator, -7.25f);
    ASSERT_TRUE(frame_->Commands().Execute(shell::kRunProject));
    ASSERT_FALSE(model_.running);

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("relay.tpx"));
    CCommon reopened;
    const auto again = SaveAsAndReopen(path, reopened);
    ASSERT_NE(again, nullptr);
    const std::vector<int> links = All(reopened, QStringLiteral("JOV.ExternalConnect.1"));
    const std::vector<int> constants = All(reopened, QStringLiteral("JOV.Const.1"));
    const std::vector<int> indicators = All(reopened, QStringLiteral("JOV.TableCtrl.1"));
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(constants.size(), 1u);
    ASSERT_EQ(indicators.size(), 1u);
    EXPECT_NE(reopened.Component(links[0]).page, reopened.Component(links[1]).page);
    EXPECT_EQ(reopened.Component(constants[0]).page, 0);
    EXPECT_EQ(reopened.Component(indicators[0]).page, 1);
    EXPECT_EQ(reopened.LinkCount(), 4);

    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
    DeliverPostedMessages();
    ASSERT_TRUE(reopened.running);
    ExpectRelayed(reopened, constants[0], indicators[0], 4.5f);
    ExpectRelayed(reopened, constants[0], indicators[0], 0.125f);
    ASSERT_TRUE(again->Commands().Execute(shell::kRunProject));
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

// Choosing the partner in the menu of either end links the sender's output to the receiver's input across the pages;
// a linked partner is checked and choosing it again adds nothing; the link comes back with the file.
TEST_F(RelayProgram, APartnerChosenInTheMenuIsLinkedAndKeptInTheFile) {
    DragFromPalette(QStringLiteral("JOV.ExternalConnect.1"), design_, {200, 200});
    const int sender = LastScheme();
    DragFromPalette(QStringLiteral("JOV.ExternalConnect.1"), design_, {200, 400});
    const int secondSender = LastScheme();
    shell::CChildFrame* second = frame_->Pages().NewPage();
    DesignPageView* design = Workbench::DesignOf(*second);
    ASSERT_NE(design, nullptr);
    DragFromPalette(QStringLiteral("JOV.ExternalConnect.1"), design, {200, 200});
    const int receiver = LastScheme();
    Put(model_, receiver, u"Receiver", VBool(true));
    ASSERT_EQ(model_.LinkCount(), 0);

    // From the sender's menu, then from the receiver's for the other sender.
    questions_.menuChoices = {Caption(model_, receiver)};
    EditComponent(model_, sender, false);
    DeliverPostedMessages();
    EXPECT_EQ(LinksBetween(model_, sender, 2, receiver, 1), 1);
    questions_.menuChoices = {Caption(model_, secondSender)};
    EditComponent(model_, receiver, false);
    DeliverPostedMessages();
    EXPECT_EQ(LinksBetween(model_, secondSender, 2, receiver, 1), 1);
    ASSERT_EQ(model_.LinkCount(), 2);
    EXPECT_FALSE(model_.Link(0).samePage);
    EXPECT_TRUE(model_.IsModified());

    questions_.menus.clear();
    questions_.menuChoices = {Caption(model_, receiver)};
    EditComponent(model_, sender, false);
    DeliverPostedMessages();
    ASSERT_EQ(questions_.menus.size(), 1u);
    ASSERT_EQ(questions_.menus[0].size(), 1u);
    EXPECT_TRUE(questions_.menus[0][0].checked);
    EXPECT_EQ(model_.LinkCount(), 2) << "a partner already linked adds nothing";

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pairs.tpx"));
    CCommon reopened;
    const auto again = SaveAsAndReopen(path, reopened);
    ASSERT_NE(again, nullptr);
    const std::vector<int> links = All(reopened, QStringLiteral("JOV.ExternalConnect.1"));
    ASSERT_EQ(links.size(), 3u);
    ASSERT_EQ(reopened.LinkCount(), 2);
    std::vector<int> senders;
    int pagedReceiver = -1;
    for (int i : links) {
        Variant role;
        reopened.GetWindow(i)->GetProperty(reopened.GetWindow(i)->GetIdOfName(u"Receiver").value_or(-1), role);
        role.ToInt32().value_or(0) != 0 ? void(pagedReceiver = i) : senders.push_back(i);
    }
    ASSERT_EQ(senders.size(), 2u);
    ASSERT_GE(pagedReceiver, 0);
    EXPECT_EQ(reopened.Component(pagedReceiver).page, 1);
    for (int s : senders)
        EXPECT_EQ(LinksBetween(reopened, s, 2, pagedReceiver, 1), 1);
    questions_.menus.clear();
    EditComponent(reopened, pagedReceiver, false);
    ASSERT_EQ(questions_.menus.size(), 1u);
    ASSERT_EQ(questions_.menus[0].size(), 2u);
    EXPECT_TRUE(questions_.menus[0][0].checked);
    EXPECT_TRUE(questions_.menus[0][1].checked);
    EXPECT_TRUE(questions_.messages.isEmpty()) << questions_.messages.join(u'|').toStdString();
}

}  // namespace
}  // namespace tv::workbench::e2e
