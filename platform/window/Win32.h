#pragma once
// The one way into the window API. windows.h spells many functions as macros over their W
// forms, and those macros rename any member of ours that shares the name (a `GetMessage` or
// `LoadBitmap` method silently becomes `GetMessageW`). The ones below name no COM method, so
// they are undefined here; call the W functions by their full names.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>

#undef GetMessage
#undef LoadBitmap
#undef LoadIcon
#undef LoadCursor
#undef LoadImage
#undef CreateWindow
#undef CreateDialog
#undef DialogBox
#undef DrawText
#undef CreateFont
#undef GetWindowText
#undef SetWindowText
#undef MessageBox
#undef SendDlgItemMessage
#undef GetDlgItemText
#undef SetDlgItemText
