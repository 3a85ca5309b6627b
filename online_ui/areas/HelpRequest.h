#pragma once
// The help that F1 asks for (WM_HELP), shared by the areas and the views.
#include <windows.h>

class IUIController;

// The context id that the help request carries; 0 without a request.
DWORD HelpContextOf(LPARAM request);

// F1 outside the views (navigation tree, action area): help on the view shown now with its
// window's context id; without a shown view, the request's own context id with view id 0.
void ShowHelpOfShownView(IUIController& controller, LPARAM request);
