// Posted messages: always deferred, also within one thread, and safe to post from any thread. A message for a
// window that died in the meantime is dropped at delivery.
#pragma once

#include "platform/window/handle.h"
#include "platform/window/messages.h"

namespace tv {

bool PostMessage(WindowHandle target, Message message, WParam wParam = 0, LParam lParam = 0);

// Delivers what was posted before the call, in order, on the calling (GUI) thread. Returns the number delivered.
int DeliverPostedMessages();

}  // namespace tv
