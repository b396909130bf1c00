// The posted-message queue. In real mode the first post of a burst wakes the GUI thread through Qt's own queue.
#include "platform/window/post.h"

#include "platform/window/clock.h"
#include "platform/window/gui_task.h"
#include "platform/window/window.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace tv {
namespace {

struct Posted {
    WindowHandle target;  // 0: a task of no window
    Message message;
    WParam wParam;
    LParam lParam;
    std::function<void()> task;  // a posted task instead of a message
};

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<Posted> items;
    // The storage of the last batch delivered, handed back to the queue: posting then allocates nothing in the
    // steady state, and a burst of thousands of posts (closing a large project) does not ask the allocator for
    // storage while it is busy taking back everything else.
    std::vector<Posted> spare;
    bool wakePending = false;
};

Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

bool Enqueue(Posted posted) {
    if (posted.target != 0 ? !IsWindow(posted.target) : !posted.task) return false;
    Queue& q = TheQueue();
    bool wake = false;
    {
        std::lock_guard lock(q.mutex);
        q.items.push_back(std::move(posted));
        if (!q.wakePending) wake = q.wakePending = true;
    }
    // Only the first item of a batch wakes anyone: until the batch is taken, the queue is not empty.
    if (!wake) return true;
    q.posted.notify_all();
    if (!Clock::IsManual()) {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { DeliverPostedMessages(); }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace

bool PostMessage(WindowHandle target, Message message, WParam wParam, LParam lParam) {
    return Enqueue({target, message, wParam, lParam, {}});
}

bool PostTask(WindowHandle target, std::function<void()> task) {
    // A task of no window is PostGuiTask's; here no window means none that could take it.
    return target != 0 && task && Enqueue({target, 0, 0, 0, std::move(task)});
}

bool PostGuiTask(std::function<void()> task) {
    return task && Enqueue({0, 0, 0, 0, std::move(task)});
}

bool WaitForPosted(std::chrono::milliseconds timeout) {
    Queue& q = TheQueue();
    std::unique_lock lock(q.mutex);
    return q.posted.wait_for(lock, timeout, [&q] { return !q.items.empty(); });
}

int DeliverPostedMessages() {
    Queue& q = TheQueue();
    std::vector<Posted> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.items);
        q.items.swap(q.spare);
        q.wakePending = false;
    }
    int delivered = 0;
    for (const Posted& p : batch) {
        if (p.target == 0) {
            p.task();
            ++delivered;
            continue;
        }
        Window* window = Window::FromHandle(p.target);
        if (window == nullptr) continue;
        if (p.task)
            p.task();
        else
            window->SendMessage(p.message, p.wParam, p.lParam);
        ++delivered;
    }
    batch.clear();
    std::lock_guard lock(q.mutex);
    if (batch.capacity() > q.spare.capacity()) q.spare.swap(batch);
    return delivered;
}

}  // namespace tv
