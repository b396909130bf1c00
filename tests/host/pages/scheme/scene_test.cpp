// The scene pass and picking over a real model: what is listed, what a click hits, and what drawing marks.
#include "host/pages/scheme/scheme_builder.h"
#include "host/pages/scheme/scheme_geometry.h"
#include "host/pages/scheme/scheme_picking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tv::scheme {
namespace {

// Runs the scene pass over a real model whose blocks own live windows, and inspects the resulting
// draw list. Build first marks the model and then fills the list; PickAt rebuilds it without
// decoration and looks up the name at a scene point. Tests count items by primitive and name, or
// read the texts. The marking writes to the model, so selection and width flags carry over from
// one Build to the next within a test. Fixed text metrics keep label sizes independent of
// installed fonts.
class FixedMetrics : public TextMetrics {
public:
    float Width(QStringView text) const override { return 18.0f * static_cast<float>(text.size()); }
    float Descent() const override { return -7; }
    float Ascent() const override { return 23; }
};

// A page of blocks with live windows; block k has an input (pin 1, left) and an output (pin 2, right).
class SceneTest : public ::testing::Test {
protected:
    // Two pages let a link run from one to the other. With the camera at its default, scene (0, 0)
    // lies in the middle of the window.
    SceneTest() {
        model.Pages().resize(2);
        view.camera.Resize(800, 600);
    }

    int AddBlock(int left, int top, int page = 0, const char* caption = "Блок") {
        auto window = std::make_unique<Window>();
        window->CreateWindowAs(nullptr, 1, {}, false);
        CompRecord record;
        record.progId = "JOV.Test.1";
        record.caption = QString::fromUtf8(caption);
        record.page = page;
        // Blocks are 62 by 52 and both pins sit at half height, so a block at (-200, 0) has its
        // input at (-200, 26) and its output at (-138, 26). The picking tests rely on these
        // numbers.
        record.instanceRect = Rect::FromSize(left, top, 62, 52);
        const int index = model.AddComponent(record);
        model.SetInstance(index, {true, window->Handle(), nullptr});
        // The fixture keeps the window alive until the test ends; the model is given the handle,
        // which would go stale if the window were destroyed on return.
        windows.push_back(std::move(window));
        model.SetContact(index, 1, "Вх", "Вход", 0, 0.5f, Number(jov::PinSide::Left), Number(jov::PinType::IN_SIGNAL),
                         jov::kind::kInteger, false);
        model.SetContact(index, 2, "Вых", "Выход", 1, 0.5f, Number(jov::PinSide::Right),
                         Number(jov::PinType::OUT_SIGNAL), jov::kind::kInteger, false);
        return index;
    }

    // The rectangle is given by its edges, unlike in AddBlock. A group gets no window and no pins,
    // so it cannot serve as an end for Link.
    int AddGroup(Rect rect, bool selected) {
        CompRecord record;
        record.progId = kGroupBoxProgId;
        record.caption = "Группа";
        record.page = 0;
        record.selected = selected;
        record.blockRect = record.instanceRect = rect;
        return model.AddComponent(record);
    }

    // Joins the output of the first block to the input of the second. Both must come from
    // AddBlock, because the record takes their window handles as well as their indices.
    int Link(int first, int second, bool samePage = true) {
        ConnLinkRecord link;
        link.firstPin = 2;
        link.secondPin = 1;
        link.firstWindow = model.Component(first).Instance().window;
        link.secondWindow = model.Component(second).Instance().window;
        link.samePage = samePage;
        const int index = model.AddLink(link);
        model.SetLinkEnds(index, first, second);
        return index;
    }

    // Sets the flag and the list together, since a selection is held in both places.
    void Select(int index) {
        model.Component(index).selected = true;
        model.selectedComponents.push_back(index);
    }

    // The returned reference is to the fixture's one list, so the next Build or PickAt overwrites
    // what it shows.
    const DrawList& Build(bool decorate = true) {
        MarkScene(model, view);
        BuildScene(model, view, decorate, list);
        return list;
    }

    PickName PickAt(QPointF scene, float box = 3) {
        Build(false);
        return Pick(list, layouter, scene, box, view.camera.Zoom());
    }

    int Count(Prim prim, PickName name) const {
        return static_cast<int>(std::count_if(list.items.begin(), list.items.end(), [&](const DrawItem& item) {
            return item.prim == prim && item.name == name;
        }));
    }

    QStringList Texts() const {
        QStringList out;
        for (const TextItem& t : list.texts)
            out << t.text;
        return out;
    }

    CCommon model;
    SceneView view;
    DrawList list;
    FixedMetrics metrics;
    // Must stay below metrics: members are initialised in the order of declaration, and the
    // layouter is constructed from it.
    TextLayouter layouter{metrics};
    std::vector<std::unique_ptr<Window>> windows;
};

TEST_F(SceneTest, PicksBodiesPinsAndLinksAtTheirPlaces) {
    const int a = AddBlock(-200, 0);
    const int b = AddBlock(100, 100);
    const int link = Link(a, b);
    EXPECT_EQ(PickAt({-170, 26}), PickName::Body(a));
    EXPECT_EQ(PickAt({-200, 26}), PickName::Pin(a, 1));  // the pin disc lies above the body
    // Four to the right and three above the output's centre at (-138, 26), so outside the body but
    // still on the pin.
    EXPECT_EQ(PickAt({-138 + 4, 26 + 3}), PickName::Pin(a, 2));
    EXPECT_EQ(PickAt({-170, 61}), PickName::Body(a));  // the caption belongs to the block
    // The halfway point of the two pins, (-19, 76), which lies clear of both blocks.
    const QPointF middle = LinkControlPoints({-138, 26}, {100, 126}, true).LabelPoint();
    EXPECT_EQ(PickAt(middle), PickName::Link(link));
}

TEST_F(SceneTest, EmptySceneAndGridLinesHitNothing) {
    AddBlock(-200, 0);
    EXPECT_TRUE(PickAt({0, 300}).IsNone());    // on the vertical axis
    EXPECT_TRUE(PickAt({250, 250}).IsNone());  // where two grid lines cross
}

TEST_F(SceneTest, ABlockLiesAboveALinkThatCrossesIt) {
    const int a = AddBlock(-300, 0);
    const int b = AddBlock(300, 0);
    const int between = AddBlock(-31, 0);
    // The link is added after all three blocks, yet the block in the middle wins, so what lies on
    // top does not follow the order of creation.
    Link(a, b);
    EXPECT_EQ(PickAt({0, 26}), PickName::Body(between));
}

TEST_F(SceneTest, ASelectedGroupOffersItsHandles) {
    const int group = AddGroup({-100, -100, 100, 50}, true);
    EXPECT_EQ(PickAt({0, 0}), PickName::Body(group));
    // The handles lie just outside the frame and are probed with a box of 1. Side handles sit at
    // the middle of their edge: (-100 + 50) / 2 = -25 for the right one.
    EXPECT_EQ(PickAt({-103, -103}, 1), PickName::Handle(group, kHandleLowerLeft));
    EXPECT_EQ(PickAt({103, 53}, 1), PickName::Handle(group, kHandleUpperRight));
    EXPECT_EQ(PickAt({103, -25}, 1), PickName::Handle(group, kHandleRight));
    EXPECT_EQ(PickAt({0, 52}, 1), PickName::Handle(group, kHandleUpper));
    model.Component(group).selected = false;
    // Once the group is deselected the same spot hits nothing, because the handles were the only
    // thing outside the frame.
    EXPECT_TRUE(PickAt({-103, -103}, 1).IsNone());
}

// The large indices test that a pin of component 10000 cannot be taken for another component's
// body or pin, nor for a link.
TEST_F(SceneTest, NamesStayApartInAProjectOfTenThousandComponents) {
    for (int i = 0; i < 10000; ++i)
        model.AddComponent(CompRecord());  // records without windows
    const int far = AddBlock(-200, 0);
    const int near = AddBlock(100, 0);
    const int link = Link(far, near);
    EXPECT_EQ(far, 10000);
    EXPECT_EQ(PickAt({-170, 26}), PickName::Body(far));
    EXPECT_EQ(PickAt({-200, 26}), PickName::Pin(far, 1));
    EXPECT_EQ(PickAt({-20, 26}), PickName::Link(link));
}

TEST_F(SceneTest, OnlyBlocksInViewAreListed) {
    for (int x = -5000; x < 5000; x += 100)
        AddBlock(x, 0);
    Build();
    // 800 pixels at zoom 1 show eight or nine blocks of the row.
    EXPECT_GE(list.drawnBlocks, 8);
    EXPECT_LE(list.drawnBlocks, 10);
    view.camera.SetZoomLevel(0);
    Build();
    // Level 0 is a zoom of 0.0625, which shows 800 / 0.0625 = 12800 units, more than the whole row
    // from -5000 to 4962.
    EXPECT_EQ(list.drawnBlocks, 100);
    view.camera.SetZoomLevel(kDefaultZoomLevel);
    view.camera.SetPan({20000, 0});
    Build();
    EXPECT_EQ(list.drawnBlocks, 0);
    // Empty even with decoration on, so the grid is not kept among the items.
    EXPECT_TRUE(list.items.empty());
}

TEST_F(SceneTest, LinksAreNotDrawnWhileTheProjectRuns) {
    const int a = AddBlock(-200, 0), b = AddBlock(100, 0);
    const int link = Link(a, b);
    Build();
    EXPECT_EQ(Count(Prim::LineStrip, PickName::Link(link)), 1);
    model.running = true;
    Build();
    EXPECT_EQ(Count(Prim::LineStrip, PickName::Link(link)), 0);
}

TEST_F(SceneTest, SelectingAComponentSelectsAndNumbersItsLinks) {
    const int a = AddBlock(-300, 0), b = AddBlock(0, 100), c = AddBlock(300, 0), d = AddBlock(0, -200);
    const int ab = Link(a, b), cd = Link(c, d), bc = Link(b, c);
    Select(b);
    Build();
    // The links come in the order of their indices; cd touches b at neither end and stays out.
    EXPECT_EQ(model.selectedLinks, (std::vector<int>{ab, bc}));
    EXPECT_TRUE(model.Link(bc).selected);
    EXPECT_FALSE(model.Link(cd).selected);
    // Captions and pin names here contain no bare digits, so these texts can come from the link
    // numbers alone.
    EXPECT_TRUE(Texts().contains("1"));
    EXPECT_TRUE(Texts().contains("2"));
    EXPECT_FALSE(Texts().contains("3"));
    Build();  // a second frame adds nothing
    EXPECT_EQ(model.selectedLinks.size(), 2u);
}

TEST_F(SceneTest, ASelectedBlockAtLowZoomShowsItsOutlineButNoPins) {
    const int a = AddBlock(-31, -26);
    Select(a);
    view.camera.SetZoomLevel(2);  // 0.25
    Build();
    EXPECT_EQ(Count(Prim::Quad, PickName::Body(a)), 3);  // outline, body, face
    EXPECT_EQ(Count(Prim::Disc, PickName::Body(a)), 0);
    EXPECT_EQ(Count(Prim::Disc, PickName::Pin(a, 1)), 0);
    view.camera.SetZoomLevel(kDefaultZoomLevel);
    Build();
    EXPECT_EQ(Count(Prim::Disc, PickName::Body(a)), 2);  // a selection disc behind each pin
    EXPECT_EQ(Count(Prim::Disc, PickName::Pin(a, 1)), 1);
    Build(false);
    EXPECT_EQ(Count(Prim::Quad, PickName::Body(a)), 2);  // picking draws no outline
}

TEST_F(SceneTest, ABlockOnceDrawnAt180WideKeepsItsPinNameTabs) {
    const int a = AddBlock(-90, -26);
    Build();
    EXPECT_FALSE(Texts().contains("Вх"));
    model.Component(a).blockRect.right = model.Component(a).blockRect.left + 180;
    Build();
    EXPECT_TRUE(model.Component(a).wideBlock);
    EXPECT_TRUE(Texts().contains("Вх"));
    EXPECT_TRUE(Texts().contains("Вых"));
    // Narrowed to 100, below the 180 that turned the tabs on. They stay because wideBlock, once
    // set, is not cleared by a later Build.
    model.Component(a).blockRect.right = model.Component(a).blockRect.left + 100;
    Build();
    EXPECT_TRUE(model.Component(a).wideBlock);
    EXPECT_TRUE(Texts().contains("Вх"));
}

TEST_F(SceneTest, ALinkBetweenPagesShowsATabOnEachNamingTheOtherEnd) {
    const int a = AddBlock(-200, 0, 0, "Источник");
    const int b = AddBlock(100, 0, 1, "Приёмник");
    const int link = Link(a, b, false);
    Build();
    EXPECT_EQ(Count(Prim::Polygon, PickName::Link(link)), 1);
    // The second block is on page 1 and is not drawn here, so its name can come from the tab
    // alone.
    EXPECT_TRUE(Texts().contains("Приёмник"));
    EXPECT_EQ(Texts().count("Источник"), 1);  // its own caption only
    view.page = 1;
    Build();
    EXPECT_EQ(Count(Prim::Polygon, PickName::Link(link)), 1);
    EXPECT_TRUE(Texts().contains("Источник"));
    EXPECT_EQ(PickAt({100 - 50, 26}), PickName::Link(link));  // the tab points left of the second end
}

TEST_F(SceneTest, ALinkBeingDrawnFollowsTheMouse) {
    const int a = AddBlock(-200, 0);
    const int link = model.BeginNewLink();
    model.Link(link).active = true;
    model.Link(link).firstPin = 2;
    model.Link(link).firstWindow = model.Component(a).Instance().window;
    // The second end is -1, no component, so the curve has to take its end from the mouse.
    model.SetLinkEnds(link, a, -1);
    view.mouse = {600, 100};  // scene (200, 200)
    Build();
    const auto it = std::find_if(list.items.begin(), list.items.end(),
                                 [&](const DrawItem& i) { return i.name == PickName::Link(link); });
    ASSERT_NE(it, list.items.end());
    // Points of different items share one array; an item owns count of them from first on, which
    // makes this its last point.
    EXPECT_EQ(list.points[it->first + it->count - 1], QPointF(200, 200));
}

}  // namespace
}  // namespace tv::scheme
