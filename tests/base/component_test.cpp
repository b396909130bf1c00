// Creation, the common properties, geometry, visibility and persistence of the component base.
#include "base/module.h"
#include "tests/base/probe.h"

namespace probe {
namespace {

using Component = Scene;
using jov::dispid::kCaption;
using jov::dispid::kHeight;
using jov::dispid::kIsVisibleAtRunTime;
using jov::dispid::kLeft;
using jov::dispid::kUniqueIdent;
using jov::dispid::kWidth;
using jov::event::kComponentGeometry;
using jov::message::kToggleWidth;
using tv::Variant;
using tv::VarType;

// With n instances beforehand the numbers run n, n+1, n+2, n+2: a scheme instance moves the number
// on, an operator instance repeats the last one. Closing the first scheme instance does not give
// its number back.
TEST_F(Component, SchemeInstancesNumberTheirCaptionsAndOperatorInstancesDoNot) {
    const std::size_t before = jov::module::Instances().size();
    Probe& op = Operator();
    EXPECT_TRUE(op.IsOperatorInstance());
    EXPECT_EQ(op.CaptionText(), QStringLiteral("Проба_%1").arg(before));

    Probe& first = Scheme();
    EXPECT_FALSE(first.IsOperatorInstance());
    EXPECT_EQ(first.CaptionText(), QStringLiteral("Проба_%1").arg(before + 1));
    EXPECT_EQ(first.HelpString(), first.CaptionText());
    first.Close();
    EXPECT_EQ(Scheme().CaptionText(), QStringLiteral("Проба_%1").arg(before + 2));
    EXPECT_EQ(Operator().CaptionText(), QStringLiteral("Проба_%1").arg(before + 2));
}

// A view that counts the caption notices posted to it.
class NoticeView final : public tv::Window {
public:
    int captionNotices = 0;

protected:
    // Notices are posted, so the count moves only when the test delivers the pending messages. The
    // base class still handles each message.
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kCaptionChanged) ++captionNotices;
        return tv::Window::WindowProc(message, wParam, lParam);
    }
};

// The view is a third child of the frame. It outlives the components in it, because
// Scene::TearDown destroys them before the fixture's members go.
class Notices : public Scene {
protected:
    void SetUp() override {
        Scene::SetUp();
        view.CreateWindowAs(&frame, 3, tv::Rect::FromSize(0, 0, 1000, 800), true);
    }
    NoticeView view;
};

// The numbered caption is given during creation without a notice; a caption set later is announced.
TEST_F(Notices, OnlyACaptionSetAfterCreationIsAnnounced) {
    Probe& c = Scheme(&view);
    // Delivering here gives a notice posted during creation its chance to be counted. Without it
    // the zero below would prove nothing.
    tv::DeliverPostedMessages();
    EXPECT_EQ(view.captionNotices, 0);
    EXPECT_TRUE(c.IsModified());
    c.PutProperty(kCaption, Variant(QStringLiteral("Датчик")));
    tv::DeliverPostedMessages();
    EXPECT_EQ(view.captionNotices, 1);
}

// Neither the visible style at creation nor an explicit ShowWindow shows a scheme instance; the
// operator instance at the end shows that the same style works there.
TEST_F(Component, SchemeInstanceNeverShows) {
    Probe& scheme = Scheme();  // created with the visible style
    EXPECT_FALSE(scheme.IsWindowVisible());
    scheme.ShowWindow(true);
    EXPECT_FALSE(scheme.IsWindowVisible());
    Probe& op = Operator();
    EXPECT_TRUE(op.IsWindowVisible());
}

TEST_F(Component, InnerControlIsLaidOutInsideBordersAndThickness) {
    Probe& op = Operator();
    ASSERT_TRUE(op.CreateInnerControl(InnerBoxClassId().toString(), true));
    ASSERT_NE(op.InnerControl(), nullptr);
    EXPECT_EQ(op.InnerControl()->ControlId(), 1001);
    // The flags run left, right, top, bottom. A set side insets the inner control by 12, a clear
    // one by 2. Here left and top are 12, so the width is 200 - 12 - 2 = 186 and the height 100 -
    // 12 - 2 = 86.
    op.SetBorderFlags(1, 0, 1, 0);
    op.MoveWindow(0, 0, 200, 100);
    EXPECT_EQ(op.InnerControl()->WindowRect(), tv::Rect::FromSize(12, 12, 186, 86));
    // The right flag is given as 2 and stays clear. With left and bottom set, a window of 100 by
    // 60 leaves 100 - 12 - 2 = 86 by 60 - 2 - 12 = 46.
    EXPECT_EQ(op.SetBorderFlags(1, 2, 0, 1), 1);  // only a byte equal to 1 sets a flag
    op.MoveWindow(0, 0, 100, 60);
    EXPECT_EQ(op.InnerControl()->WindowRect(), tv::Rect::FromSize(12, 2, 86, 46));

    Probe& other = Operator();
    // A malformed class id and a well-formed one with no registered class both return false and
    // leave no inner control behind.
    EXPECT_FALSE(other.CreateInnerControl(QStringLiteral("not a class id"), true));
    EXPECT_FALSE(other.CreateInnerControl(tv::ClassIdForProgId(u"No.Such.1").toString(), true));
    EXPECT_EQ(other.InnerControl(), nullptr);
    other.MoveWindow(0, 0, 200, 100);  // nothing to lay out
}

TEST_F(Component, GeometrySettersActOnlyOnChange) {
    Probe& c = Scheme();
    c.PutProperty(kWidth, Variant(std::uint32_t{100}));
    c.PutProperty(kHeight, Variant(std::uint32_t{50}));
    // The modified flag and the recorded events are reset so that the checks below measure the
    // repeated width alone.
    c.SetIdentModify(0);
    host.events.clear();
    ASSERT_EQ(c.PutProperty(kWidth, Variant(std::uint32_t{100})), tv::HResult::Ok);
    EXPECT_TRUE(host.Of(kComponentGeometry).empty());
    EXPECT_FALSE(c.IsModified());

    // Setting the identifier raises no geometry event: the two events counted below belong to the
    // width and the left edge.
    c.PutProperty(kUniqueIdent, Variant(7));
    c.PutProperty(kWidth, Variant(std::uint32_t{140}));
    c.PutProperty(kLeft, Variant(std::uint32_t{30}));
    const auto geometry = host.Of(kComponentGeometry);
    ASSERT_EQ(geometry.size(), 2u);
    // The arguments are identifier, left, top, width, height. Each event carries the whole
    // geometry, so the one for the left edge repeats the width of 140 set just before.
    EXPECT_EQ(geometry[1].args, (std::vector<Variant>{7, 30, 0, 140, 50}));
    EXPECT_EQ(c.WindowRect(), tv::Rect::FromSize(30, 0, 140, 50));
    EXPECT_TRUE(c.IsModified());
}

TEST_F(Component, OperatorInstanceResizesOnStandardSize) {
    Probe& op = Operator();
    op.SetBorderFlags(1, 1, 1, 1);
    // The window takes the 120 by 80 as given, adding nothing for the four borders, and stays at
    // 0, 0. The left offset also remains 0.
    op.ApplyStandardSize(10, 10, 120, 80, true);
    EXPECT_EQ(op.WindowRect(), tv::Rect::FromSize(0, 0, 120, 80));
    EXPECT_EQ(op.GethasLeftOffset(), 0);
}

TEST_F(Component, ToggleWidthDependsOnSideBorders) {
    Probe& c = Scheme();
    // Without side borders the widths alternate between 55 and 115. A width that is neither, such
    // as 100, goes to the narrow one first.
    const std::pair<int, int> plain[] = {{100, 55}, {55, 115}, {115, 55}};
    for (auto [from, to] : plain) {
        c.SetCompWidth(from);
        Send(c, kToggleWidth);
        EXPECT_EQ(c.GetCompWidth(), to) << from;
    }
    // Left and right borders select another pair, 75 and 180. The narrow width grows by 20.
    c.SetBorderFlags(1, 1, 0, 0);
    c.SetCompWidth(75);
    Send(c, kToggleWidth);
    EXPECT_EQ(c.GetCompWidth(), 180);
    Send(c, kToggleWidth);
    EXPECT_EQ(c.GetCompWidth(), 75);
}

TEST_F(Component, IsVisibleAtRunTimeKeepsItsSixteenBits) {
    Probe& op = Operator();
    Variant v;
    op.GetProperty(kIsVisibleAtRunTime, v);
    EXPECT_EQ(v.Type(), VarType::Bool);
    // The raw value is compared because the default is 1 while VBool(true) stores -1. Both read as
    // true, so a comparison as bool would miss a lost bit pattern.
    EXPECT_EQ(v.Get<tv::VBool>()->raw, 1);
    // Run mode comes first, because the property acts on the window at once only while running.
    Send(op, jov::message::kRunMode, 1);
    op.PutProperty(kIsVisibleAtRunTime, Variant(tv::VBool(false)));
    EXPECT_FALSE(op.IsWindowVisible());  // hidden at once while running
    op.PutProperty(kIsVisibleAtRunTime, Variant(tv::VBool(true)));
    EXPECT_TRUE(op.IsWindowVisible());
    op.GetProperty(kIsVisibleAtRunTime, v);
    EXPECT_EQ(v.Get<tv::VBool>()->raw, -1);
}

TEST_F(Component, RunModeHidesAnOperatorInstanceOnlyWhenAskedTo) {
    Probe& op = Operator();
    Send(op, jov::message::kRunMode, 1);
    EXPECT_TRUE(op.RunFlag());
    EXPECT_TRUE(op.IsWindowVisible());
    // Run mode is left before the property changes, so the hiding seen below comes from entering
    // run mode and not from the setter.
    Send(op, jov::message::kRunMode, 0);
    op.PutProperty(kIsVisibleAtRunTime, Variant(tv::VBool(false)));
    Send(op, jov::message::kRunMode, 1);
    EXPECT_FALSE(op.IsWindowVisible());
    // Leaving run mode brings the window back although the property is still false, so the
    // instance can be edited.
    Send(op, jov::message::kRunMode, 0);
    EXPECT_TRUE(op.IsWindowVisible());
    Send(op, jov::message::kRunMode, 2);  // any nonzero wParam runs
    EXPECT_TRUE(op.RunFlag());
}

TEST_F(Component, SavesTheCommonPropertiesInOrderWithZeroPlaceholders) {
    // The instance comes straight from the factory and never gets a window: saving and loading
    // work without CreateControl.
    auto control = ProbeFactory().CreateInstance();
    auto& c = static_cast<Probe&>(*control);
    c.SetCaption(QStringLiteral("Датчик"));
    c.SetCompWidth(80);
    c.SetuniqueIdent(5);
    tv::PropertyStream stream;
    c.Save(stream);
    std::vector<QString> names;
    for (const auto& e : stream.entries)
        names.push_back(e.name);
    const std::vector<QString> expected = {"_Version",
                                           "Назваzние",
                                           "Ширина",
                                           "Высота",
                                           "Лево",
                                           "Верх",
                                           "Идентификатор",
                                           "Идент.2",
                                           "Идент вн.объекта",
                                           "Левый отступ",
                                           "Правый отступ",
                                           "Порядковый номер загрузки",
                                           "Имя канала",
                                           "уникальный ID канала",
                                           "Подсказка"};
    // Order matters as much as spelling, since the checks below pick entries by position: 1 is the
    // caption, 2 the width, 6 the identifier. ASSERT stops the test before a short list could be
    // indexed past its end.
    ASSERT_EQ(names, expected);
    EXPECT_EQ(stream.entries[0].value, Variant(std::uint32_t{0x10000}));
    EXPECT_EQ(stream.entries[1].value, Variant(QStringLiteral("Датчик")));
    EXPECT_EQ(stream.entries[6].value, Variant(5));
    for (int i : {8, 9, 10})
        EXPECT_EQ(stream.entries[i].value, Variant(0)) << i;

    // Read back into a new instance, with the placeholders changed: they are dropped.
    stream.entries[8].value = stream.entries[9].value = Variant(77);
    auto copy = ProbeFactory().CreateInstance();
    auto& d = static_cast<Probe&>(*copy);
    d.Load(stream);
    EXPECT_EQ(d.CaptionText(), QStringLiteral("Датчик"));
    EXPECT_EQ(d.GetCompWidth(), 80);
    EXPECT_EQ(d.UniqueIdent(), 5);

    // Once the identifier is given, loading leaves the common properties alone.
    d.SetIsSource(1);
    stream.entries[1].value = Variant(QStringLiteral("Другой"));
    stream.entries[2].value = Variant(300);
    // The stream now holds another caption and a width of 300, so the old values below show that
    // this load skipped them.
    d.Load(stream);
    EXPECT_EQ(d.CaptionText(), QStringLiteral("Датчик"));
    EXPECT_EQ(d.GetCompWidth(), 80);
}

// InitNew must also undo values already set, here a left edge of 40, and not just fill in a fresh
// instance.
TEST_F(Component, ResetGivesTheDefaultsOfANewInstance) {
    auto control = ProbeFactory().CreateInstance();
    auto& c = static_cast<Probe&>(*control);
    c.SetLeftX(40);
    c.InitNew();
    EXPECT_EQ(c.GetLeftX(), 0);
    EXPECT_EQ(c.GetsHelpString(), QString());
}

}  // namespace
}  // namespace probe
