// The thread's message queue, for every layer (message_queue.cpp): posting, PeekMessageA's
// matching, TranslateMessage and DispatchMessageA. The layer turns its own input into posted
// messages in PumpInput; its windows come through common/window.h.
#pragma once

#include <deque>

#include "platform/win32.h"

namespace platform_common {

// ---- Supplied by each layer ---------------------------------------------------------------------

// Posts what the layer has gathered (input, window events, quit requests) since the last call.
void PumpInput();

// ---- For the layer ------------------------------------------------------------------------------

// Appends a message, stamped with GetTickCount; a null window makes a thread message.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The messages posted and not yet removed, oldest first.
std::deque<MSG>& MessageQueue();

}  // namespace platform_common
