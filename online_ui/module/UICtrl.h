#pragma once
// The online user interface as an ActiveX control (coclass UICtrl, ProgID
// "QuolanOnlineUI.UICtrl"). The frame creates it, activates it in place in a window of its own and
// calls IDtmActiveXControl::Init with the DTM object; the DTM delivers its notifications through
// IUpdateUI. The control's window is dialog 104; everything inside it is the frame object's.
#include "online_ui/editing/EditModel.h"
#include "online_ui/module/FdtActiveXImpl.h"

#include "platform/com/Dispatch.h"
#include "platform/window/Control.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <QuolanOnlineUI.h>

using OnlineUILibrary = com::ModuleTypeLib<1>;
using FdtControlLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;
using SatelliteControlLibrary = com::RegisteredTypeLib<&LIBID_HALVOXSATELLITE_01Lib, 1, 0>;

constexpr wchar_t OnlineUIProgId[] = L"QuolanOnlineUI.UICtrl";
constexpr UINT ControlDialog = 104;

class CUICtrl final : public window::Control<CUICtrl, OnlineUILibrary, com::Dual<IUICtrl, OnlineUILibrary>,
                                             com::Dual<IUpdateUI, SatelliteControlLibrary>,
                                             com::Dual<IDtmActiveXControl, FdtControlLibrary>>,
                      public CFdtActiveXImpl
{
public:
    // Recompose on resize, can't link inside, inside-out, activate when visible, set client site
    // first.
    static constexpr DWORD MiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                        OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    static const CLSID& ClassId() { return CLSID_UICtrl; }

    CUICtrl();
    ~CUICtrl() override;

    // IDtmActiveXControl
    STDMETHODIMP Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* accepted) override;
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* ready) override;
    // IUpdateUI
    STDMETHODIMP UpdateUI(long notificationId, VARIANT value) override;

    CEditModel& EditModel() { return m_editModel; }

protected:
    HWND CreateControlWindow(HWND parent, const RECT& position) override;
    bool ProcessMessage(window::Message& message) override;
    IUnknown* GetControlUnknown() override;
    HWND GetWindowHandle() override { return Handle(); }

private:
    CEditModel m_editModel;
};
