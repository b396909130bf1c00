// A posted task that belongs to no window, for a service of the process that has none (a simulated network): it
// joins the posted messages (post.h), runs on the GUI thread in their order, and always runs, so it guards what it
// touches itself (a weak pointer, say). A stepped clock delivers it as it delivers the messages.
#pragma once

#include <functional>

namespace tv {

bool PostGuiTask(std::function<void()> task);

}  // namespace tv
