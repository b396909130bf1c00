// Handles, messages, posting and the stepped clock.
#include "platform/window/window.h"
#include "platform/window/clock.h"
#include "platform/window/handle.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace tv {
namespace {

// The message that Recorder answers itself instead of passing it to Window.
constexpr Message kPing = UserMessage(1);

// Records the messages and timers it gets, and may refuse to be created.
class Recorder : public Window {
public:
    std::vector<std::pair<Message, WParam>> got;
    std::vector<std::uint32_t> timers;
    std::vector<LParam> sizes;
    bool refuseCreation = false;

protected:
    // The reply to a ping is wParam + 1, so a handled ping of 4 gives 5 and can be told from the 0
    // that a dropped send returns.
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override {
        // Only noted here: the message still goes on to the base class below.
        if (message == msg::kSize) sizes.push_back(lParam);
        if (message == kPing) {
            got.emplace_back(message, wParam);
            return static_cast<LResult>(wParam) + 1;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    void OnTimer(std::uint32_t id) override { timers.push_back(id); }
    // A result of -1 makes CreateWindowAs() fail and leaves the object without a window.
    int OnCreateWindow() override { return refuseCreation ? -1 : 0; }
};

class Windows : public ::testing::Test {
protected:
    // From here on time moves only when a test calls Advance(), so no timer depends on how fast
    // the machine is.
    static void SetUpTestSuite() { Clock::SetManual(true); }
    // Empties the queue so that a post left by one test is not delivered during the next. The
    // test's local windows are already gone by then.
    void TearDown() override { DeliverPostedMessages(); }
};

TEST_F(Windows, HandlesAreNeverReused) {
    std::set<WindowHandle> seen;
    for (int i = 0; i < 100; ++i) {
        // Lives for one pass, so each handle is dead before the next is given out; that is when a
        // table could be tempted to reuse it.
        Recorder w;
        ASSERT_TRUE(w.CreateWindowAs(nullptr, 0, {}, false));
        EXPECT_NE(w.Handle(), 0u);
        EXPECT_TRUE(seen.insert(w.Handle()).second);
        EXPECT_EQ(Window::FromHandle(w.Handle()), &w);
    }
    for (WindowHandle h : seen)
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(0));
    EXPECT_FALSE(IsWindow(0xFFFFFFFFu));

    Recorder refused;
    refused.refuseCreation = true;
    EXPECT_FALSE(refused.CreateWindowAs(nullptr, 0, {}, false));
    EXPECT_FALSE(refused.HasWindow());
}

// A negative width or height makes an empty window, and the size message says 0, never the size wrapped round.
TEST_F(Windows, ANegativeSizeMakesAnEmptyWindow) {
    Recorder w;
    // Each dimension is cut to zero on its own: the width of -5 becomes 0 while the height of 30
    // stays.
    ASSERT_TRUE(w.CreateWindowAs(nullptr, 0, Rect::FromSize(10, 20, -5, 30), false));
    EXPECT_EQ(w.WindowRect(), Rect::FromSize(10, 20, 0, 30));
    // Given a real size first, so the next move truly changes the size and has a size message to
    // send.
    w.MoveWindow(40, 50, 100, 80);
    w.MoveWindow(40, 50, -160, -1);
    EXPECT_EQ(w.WindowRect(), Rect::FromSize(40, 50, 0, 0));
    ASSERT_FALSE(w.sizes.empty());
    EXPECT_EQ(w.sizes.back(), 0);
}

TEST_F(Windows, ALiveHandleFollowsItsWindowToTheEnd) {
    std::vector<std::pair<WindowHandle, LiveHandle>> kept;
    {
        // More windows than one chunk of the table holds, so that a new chunk is made while the first ones live.
        std::vector<std::unique_ptr<Recorder>> windows;
        for (std::uint32_t i = 0; i < handles::kChunkSize + 2; ++i) {
            windows.push_back(std::make_unique<Recorder>());
            ASSERT_TRUE(windows.back()->CreateWindowAs(nullptr, 0, {}, false));
            // Taken while the window lives, and kept outside the scope that owns the windows so it
            // can be asked after they are gone. The plain handle is there to name a failing entry.
            kept.emplace_back(windows.back()->Handle(), LiveHandle(windows.back()->Handle()));
        }
        for (const auto& [handle, live] : kept)
            ASSERT_TRUE(live.IsAlive()) << handle;
        // Ends one window only: its own live handle must notice while the last one, beyond the
        // first chunk, stays alive.
        windows.front()->DestroyWindow();
        EXPECT_FALSE(kept.front().second.IsAlive());
        EXPECT_TRUE(kept.back().second.IsAlive());
    }
    for (const auto& [handle, live] : kept)
        EXPECT_FALSE(live.IsAlive()) << handle;
    // Values that were never given out, at both ends of the range and just below the first handle,
    // must read as dead rather than reach outside the table.
    for (WindowHandle never : {0u, 1u, handles::kFirst - 1, 0xFFFFFFFFu})
        EXPECT_FALSE(LiveHandle(never).IsAlive()) << never;
    EXPECT_FALSE(LiveHandle().IsAlive());
}

TEST_F(Windows, SendIsSynchronousAndDroppedForADeadHandle) {
    Recorder w;
    w.CreateWindowAs(nullptr, 0, {}, false);
    // Saved first, since the window no longer has this handle once it is destroyed.
    const WindowHandle h = w.Handle();
    EXPECT_EQ(Window::SendTo(h, kPing, 4), 5);
    w.DestroyWindow();
    EXPECT_EQ(Window::SendTo(h, kPing, 4), 0);
    EXPECT_EQ(w.got.size(), 1u);
}

TEST_F(Windows, DestroyingAParentDestroysItsChildren) {
    Recorder parent, child;
    parent.CreateWindowAs(nullptr, 0, {}, true);
    child.CreateWindowAs(&parent, 7, {}, true);
    EXPECT_EQ(child.ParentHandle(), parent.Handle());
    // Only the child's window ends with the parent. The Recorder object is a local, so it can
    // still be asked for its parent, which is now null.
    const WindowHandle c = child.Handle();
    parent.DestroyWindow();
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(child.Parent(), nullptr);
}

TEST_F(Windows, PostingIsDeferredOrderedAndDroppedForADeadWindow) {
    Recorder a, b;
    a.CreateWindowAs(nullptr, 0, {}, false);
    b.CreateWindowAs(nullptr, 0, {}, false);
    EXPECT_TRUE(PostMessage(a.Handle(), kPing, 1));
    EXPECT_TRUE(PostMessage(b.Handle(), kPing, 2));
    EXPECT_TRUE(PostMessage(a.Handle(), kPing, 3));
    EXPECT_TRUE(a.got.empty());  // also within one thread
    // Destroyed while message 2 is still waiting. That message is dropped at delivery, whereas the
    // post after this is refused at once.
    b.DestroyWindow();
    EXPECT_FALSE(PostMessage(b.Handle(), kPing, 4));
    // Three posts were accepted, but only the two for the living window count as delivered.
    EXPECT_EQ(DeliverPostedMessages(), 2);
    EXPECT_EQ(a.got, (std::vector<std::pair<Message, WParam>>{{kPing, 1}, {kPing, 3}}));
    EXPECT_TRUE(b.got.empty());
}

TEST_F(Windows, PostsFromOtherThreadsArriveOnAdvance) {
    Recorder w;
    w.CreateWindowAs(nullptr, 0, {}, false);
    Worker worker;
    // Captures the handle by value, so the worker's thread never touches the window object.
    worker.Start([h = w.Handle()](std::stop_token) {
        for (WParam i = 0; i < 1000; ++i)
            PostMessage(h, kPing, i);
    });
    // Returns after the body has ended, so all 1000 posts are queued before the checks, and none
    // may have been delivered yet.
    worker.Stop();
    EXPECT_TRUE(w.got.empty());
    // Moves time by nothing, yet delivers what is waiting.
    Clock::Advance(0);
    ASSERT_EQ(w.got.size(), 1000u);
    for (WParam i = 0; i < 1000; ++i)
        EXPECT_EQ(w.got[i].second, i);
}

TEST_F(Windows, ManualClockFiresTimersInOrder) {
    std::vector<int> fired;
    // The clock is shared by the whole suite and does not start at zero, so times are measured
    // from here.
    const Clock::Ms start = Clock::Now();
    Clock::Start(30, false, [&] { fired.push_back(30); });
    const Clock::TimerId repeat =
        Clock::Start(20, true, [&] { fired.push_back(static_cast<int>(Clock::Now() - start)); });
    Clock::Start(10, false, [&] { fired.push_back(10); });
    Clock::Advance(9);
    EXPECT_TRUE(fired.empty());
    // Runs from 9 to 70 ms. The repeating timer records the time it sees, 20, 40 and 60, which
    // shows that Now() stands at the moment due during a callback, not at the end of the step.
    Clock::Advance(61);
    EXPECT_EQ(fired, (std::vector<int>{10, 20, 30, 40, 60}));
    EXPECT_EQ(Clock::Now() - start, 70);
    Clock::Stop(repeat);
    Clock::Advance(100);
    EXPECT_EQ(fired.size(), 5u);
}

TEST_F(Windows, WindowTimersRestartStopWithTheWindowAndDeliverPostsBetween) {
    Recorder w;
    w.CreateWindowAs(nullptr, 0, {}, false);
    w.SetTimer(5, 100);
    Clock::Advance(50);
    // Set again at 50 ms, so it is due at 150 and not at 100: 99 ms more reach 149 with nothing
    // fired, and the last one brings it.
    w.SetTimer(5, 100);  // restarts
    Clock::Advance(99);
    EXPECT_TRUE(w.timers.empty());
    Clock::Advance(1);
    EXPECT_EQ(w.timers, std::vector<std::uint32_t>{5});
    // A message posted by a timer arrives within the same Advance.
    Clock::Start(10, false, [h = w.Handle()] { PostMessage(h, kPing, 9); });
    Clock::Advance(10);
    EXPECT_EQ(w.got.size(), 1u);
    w.KillTimer(5);
    Clock::Advance(500);
    EXPECT_EQ(w.timers.size(), 1u);

    // Still pending when its window goes, and must not fire afterwards.
    w.SetTimer(6, 10);
    w.DestroyWindow();
    Clock::Advance(100);
    EXPECT_EQ(w.timers.size(), 1u);
}

TEST_F(Windows, AWindowKeepsSeveralTimersApart) {
    Recorder w;
    w.CreateWindowAs(nullptr, 0, {}, false);
    w.SetTimer(1, 30);
    w.SetTimer(2, 20);
    w.SetTimer(3, 30);
    w.KillTimer(2);
    // Timer 1 is now due at 50 ms and timer 3 stays due at 30, so 3 fires first although it was
    // set later; the killed timer 2 would have fired before both.
    w.SetTimer(1, 50);  // restarts the first alone
    Clock::Advance(30);
    EXPECT_EQ(w.timers, std::vector<std::uint32_t>{3});
    Clock::Advance(20);
    EXPECT_EQ(w.timers, (std::vector<std::uint32_t>{3, 1}));
}

}  // namespace
}  // namespace tv
