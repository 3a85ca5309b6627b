#include "online_ui/module/UICtrl.h"

#include "platform/com/Guard.h"
#include "platform/com/Module.h"

static_assert(CUICtrl::MiscStatus == 131473, "the registered MiscStatus");

namespace
{
// The extent of dialog 104: 443 x 320 dialog units of 8-point "MS Sans Serif".
SIZE DialogExtent()
{
    const LONG units = GetDialogBaseUnits();
    return {MulDiv(443, LOWORD(units), 4), MulDiv(320, HIWORD(units), 8)};
}
} // namespace

CUICtrl::CUICtrl()
{
    SetNaturalExtent(DialogExtent());
    SetProgId(OnlineUIProgId);
    SetQueueWhileSending(true);
    SetEditModel(&m_editModel);
}

CUICtrl::~CUICtrl()
{
    // The window goes before the areas it holds.
    DestroyWindow();
}

IUnknown* CUICtrl::GetControlUnknown()
{
    return static_cast<IOleObject*>(this);
}

HWND CUICtrl::CreateControlWindow(HWND parent, const RECT& position)
{
    HWND window = CreateDialogWindow(parent, com::Module::Handle(), ControlDialog);
    if (window != nullptr)
    {
        MoveWindow(window, position.left, position.top, position.right - position.left, position.bottom - position.top,
                   FALSE);
    }
    return window;
}

bool CUICtrl::ProcessMessage(window::Message& message)
{
    if (message.id == PrintMessage)
    {
        try
        {
            m_editModel.RequestPrint();
        }
        catch (...)
        {
            // a print request that the DTM refuses changes nothing
        }
        message.result = 1;
        return true;
    }
    if (ProcessFrameMessage(message))
    {
        return true;
    }
    return Control::ProcessMessage(message);
}

STDMETHODIMP CUICtrl::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* accepted)
{
    return CFdtActiveXImpl::Init(invokeId, functionCall, dtm, accepted);
}

STDMETHODIMP CUICtrl::PrepareToRelease(VARIANT_BOOL* ready)
{
    return CFdtActiveXImpl::PrepareToRelease(ready);
}

STDMETHODIMP CUICtrl::UpdateUI(long notificationId, VARIANT value)
{
    return OnUpdateUI(notificationId, value);
}
