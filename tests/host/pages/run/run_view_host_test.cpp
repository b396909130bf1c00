// The run view's host: one widget for each operator window among the view's children, stacked as they were made,
// none for the others, and the scroll position that components ask for.
#include "host/pages/run/run_view_host.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "talvane-run-view-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's plugins are gone by the time statics are torn down.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Instance final : public tv::Control {
public:
    explicit Instance(bool seen) : seen_(seen) {}
    bool HasAppearance() const override { return seen_; }

private:
    bool seen_;
};

class RunView : public ::testing::Test {
protected:
    void SetUp() override {
        view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 6500, 6500), true);
        host = std::make_unique<tv::pages::RunViewHost>(view);
        host->resize(400, 300);
    }
    void TearDown() override { host.reset(); }
    QApplication& app = App();
    tv::Window view;
    std::unique_ptr<tv::pages::RunViewHost> host;
};

TEST_F(RunView, ShowsOperatorWindowsOnlyInTheirStackingOrder) {
    Instance low(true), scheme(false), high(true);
    ASSERT_TRUE(low.CreateControl(&view, nullptr, 1, tv::Rect::FromSize(10, 10, 100, 40), true));
    ASSERT_TRUE(scheme.CreateControl(&view, nullptr, 2, tv::Rect::FromSize(0, 0, 115, 45), false));
    ASSERT_TRUE(high.CreateControl(&view, nullptr, 3, tv::Rect::FromSize(50, 20, 100, 40), true));

    tv::ControlWidget* lowWidget = host->WidgetOf(low);
    tv::ControlWidget* highWidget = host->WidgetOf(high);
    ASSERT_NE(lowWidget, nullptr);
    ASSERT_NE(highWidget, nullptr);
    EXPECT_EQ(host->WidgetOf(scheme), nullptr);
    EXPECT_EQ(lowWidget->geometry(), QRect(10, 10, 100, 40));
    EXPECT_TRUE(lowWidget->isVisibleTo(host->widget()));
    const QObjectList& stack = host->widget()->children();
    EXPECT_LT(stack.indexOf(lowWidget), stack.indexOf(highWidget)) << "the later window lies on top";

    low.DestroyWindow();
    EXPECT_EQ(host->WidgetOf(low), nullptr);
    EXPECT_EQ(host->WidgetOf(high), highWidget);
}

TEST_F(RunView, ScrollsTheWholeScreenInSmallSteps) {
    EXPECT_EQ(host->ScrollPosition(), QPoint(0, 0));
    host->ScrollTo({120, 4000});
    EXPECT_EQ(host->ScrollPosition(), QPoint(120, 4000));
    EXPECT_EQ(host->verticalScrollBar()->singleStep(), tv::pages::RunViewHost::kLineStep);
    EXPECT_EQ(host->widget()->size(), QSize(6500, 6500));
}

TEST_F(RunView, LetsGoWhenTheViewWindowGoes) {
    Instance one(true);
    ASSERT_TRUE(one.CreateControl(&view, nullptr, 1, tv::Rect::FromSize(0, 0, 10, 10), true));
    view.DestroyWindow();
    EXPECT_EQ(host->WidgetOf(one), nullptr);
}

// A repaint of the view reaches the screen: the frames drawn over the windows follow a component that its owner moved.
TEST_F(RunView, RepaintsTheFramesWhenTheViewIsInvalidated) {
    int overlays = 0;
    host->SetOverlayPainter([&overlays](QPainter&, const QRect&) { ++overlays; });
    host->show();
    app.processEvents();
    overlays = 0;
    view.Invalidate();
    app.processEvents();
    EXPECT_GT(overlays, 0);
}

}  // namespace
