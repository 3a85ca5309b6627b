#include "online_ui/areas/HelpRequest.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/views/ApplicationView.h"

DWORD HelpContextOf(LPARAM request)
{
    const auto* help = reinterpret_cast<const HELPINFO*>(request);
    return help != nullptr ? help->dwContextId : 0;
}

void ShowHelpOfShownView(IUIController& controller, LPARAM request)
{
    IApplicationView* view = controller.FindApplicationView(controller.GetActiveViewId());
    if (view != nullptr && IsWindow(view->GetHwnd()))
        controller.ShowHelp(view->GetViewId(), GetWindowContextHelpId(view->GetHwnd()));
    else
        controller.ShowHelp(0, HelpContextOf(request));
}
