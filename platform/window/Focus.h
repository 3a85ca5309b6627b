#pragma once
// Moving the keyboard focus from code, as the user would not mind.
#include "platform/window/Win32.h"

namespace window
{
// Gives the window the keyboard focus, but only while its top-level window is the thread's
// active window: focusing a window of an inactive frame activates that frame and takes the
// keyboard from the window the user works in, whose field then commits what it holds as it
// loses the focus. True when the focus was moved.
bool FocusWithinActiveWindow(HWND window);
} // namespace window
