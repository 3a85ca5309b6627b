/*
 * Moves the keyboard focus only when the window's root is the thread's active window.
 */
#include "platform/window/Focus.h"

namespace window
{
bool FocusWithinActiveWindow(HWND window)
{
    if (window == nullptr || GetActiveWindow() != GetAncestor(window, GA_ROOT))
    {
        return false;
    }
    SetFocus(window);
    return true;
}
} // namespace window
