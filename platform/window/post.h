// Posted messages: always deferred, also within one thread, and safe to post from any thread. A message for a
// window that died in the meantime is dropped at delivery.
#pragma once

#include "platform/window/handle.h"
#include "platform/window/messages.h"

#include <chrono>
#include <functional>

namespace tv {

bool PostMessage(WindowHandle target, Message message, WParam wParam = 0, LParam lParam = 0);
// Posts a task that runs on the GUI thread in the order of the posted messages, only if `target` still lives then;
// otherwise it is dropped unrun. This is how a worker hands a result to the window that asked for it.
bool PostTask(WindowHandle target, std::function<void()> task);

// Delivers what was posted before the call, in order, on the calling (GUI) thread. Returns the number delivered.
int DeliverPostedMessages();
// For a thread that delivers by hand: waits until something posted is waiting to be delivered, or the time is up.
// True when something is.
bool WaitForPosted(std::chrono::milliseconds timeout);

}  // namespace tv
