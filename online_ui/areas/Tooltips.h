#pragma once
// Tooltip controls of the areas and views, and the tools they show.
#include "platform/window/Win32.h"

#include <string_view>

// The major version of the system's web browser component, 0 when it cannot be read.
unsigned BrowserMajorVersion();
// An active tooltip control owned by the parent: with balloons where the browser component is
// of version 5 or later, as the system's other tips then look.
HWND CreateTooltipControl(HWND parent);
// Replaces the tool of the window (its id is the window itself, owned by the window's parent)
// and lets long texts wrap at 300 pixels. Nothing for a handle that is no window.
void SetWindowTool(HWND tooltip, HWND window, std::wstring_view text);
// Empties the window's tool and removes it.
void RemoveWindowTool(HWND tooltip, HWND window);
