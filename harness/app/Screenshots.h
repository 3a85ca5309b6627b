#pragma once
// Pictures of the online user interface for `./dev run --screenshots`: every page of its
// navigation tree, and the first page of a device method.
#include <windows.h>

#include <string>

// Selects each item of the frame's navigation tree in turn and saves a PNG of the frame window
// for it, as DIR\NN-label.png; then starts the first method that a page offers as a button and
// saves its page. Throws std::runtime_error when a picture cannot be written.
void SaveEveryPage(HWND frame, const std::wstring& folder);
