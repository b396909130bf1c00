// The program's own messages to its main frame. The model, the pages, the file code and the commands post them to
// CCommon::mainFrameWindow, and the frame handles each; no component ever receives one.
#pragma once

#include "platform/window/messages.h"

namespace tv::frame {

// Opens the project named at start-up, once the frame is up.
inline constexpr Message kLoadProject = UserMessage(218);
// Shows component wParam in the property pane (an index out of range: the selection was cleared); lParam is the mode.
inline constexpr Message kShowProperties = UserMessage(251);
// Copies the selection to the clipboard.
inline constexpr Message kCopy = UserMessage(254);
// Pastes the clipboard at the point (wParam, lParam) of the active page, two signed numbers.
inline constexpr Message kPasteAt = UserMessage(255);
// An automation client closes the program.
inline constexpr Message kCloseByAutomation = UserMessage(257);
// Polls every component that asked to be polled.
inline constexpr Message kPoll = UserMessage(264);
// Puts the components' windows back in the order of their records.
inline constexpr Message kRestack = UserMessage(267);
// Fills the project tree again.
inline constexpr Message kFillTree = UserMessage(270);

}  // namespace tv::frame
