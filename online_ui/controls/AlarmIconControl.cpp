/*
 * Shows the current alarm as a 16 x 16 icon in a static control and opens the status view on a
 * click. SetActive switches between offline and online, and SetAlarm chooses the icon while
 * online. The static control itself holds the current icon; painting reads it back from there.
 * Initialize supplies the controller that clicks need and the two objects that can block them.
 */
#include "online_ui/controls/AlarmIconControl.h"

#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/editing/ConsistencyUploader.h"
#include "online_ui/editing/MethodProxy.h"
#include "online_ui/resources/OnlineUIArtIds.h"
#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/IconStore.h"
#include "online_ui/views/NavigationArea.h"

#include "platform/com/Module.h"

namespace
{
// Global icon ids of the alarm rows, in row order.
constexpr int AlarmIcons[] = {GlobalIcon::Failure, GlobalIcon::FunctionalCheck, GlobalIcon::OffSpecification,
                              GlobalIcon::MaintenanceRequired};
} // namespace

CAlarmIconControl::~CAlarmIconControl() = default;

HWND CAlarmIconControl::Create(HWND parent, int x, int y)
{
    // Without SS_NOTIFY a static control reports no clicks, and OnClicked would not be reached.
    HWND icon = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ICON | SS_NOTIFY, x, y, 16, 16, parent,
                                nullptr, nullptr, nullptr);
    if (icon == nullptr)
        return nullptr;
    Subclass(icon);
    Send(STM_SETICON, reinterpret_cast<WPARAM>(GetGlobalIcon(GlobalIcon::Normal)));
    // A static icon control may resize itself to the icon it is given, so the size is set back to
    // 16 x 16.
    SetWindowPos(icon, nullptr, 0, 0, 16, 16, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return icon;
}

// The pointers are borrowed, and each may be null. The control starts offline, so alarms are
// ignored until SetActive(true).
void CAlarmIconControl::Initialize(IUIController* controller, CConsistencyUploaderProxy* consistency,
                                   CMethodProxy* methods)
{
    m_controller = controller;
    m_consistency = consistency;
    m_methods = methods;
    m_online = false;
}

void CAlarmIconControl::Repaint(bool identificationArea)
{
    // The icon is drawn transparently, so the header band has to be redrawn too when the picture
    // changes; otherwise parts of the old icon could show through.
    if (identificationArea && m_controller != nullptr)
        if (auto* area = dynamic_cast<CIdentificationArea*>(m_controller->GetIdentificationArea()))
            InvalidateRect(area->Handle(), nullptr, TRUE);
    if (IsBound())
        InvalidateRect(Handle(), nullptr, TRUE);
}

// Going offline brings back the normal icon and empties the tooltip. Going online changes no icon;
// that waits for the next SetAlarm.
void CAlarmIconControl::SetActive(bool online)
{
    m_online = online;
    if (!online)
    {
        Send(STM_SETICON, reinterpret_cast<WPARAM>(GetGlobalIcon(GlobalIcon::Normal)));
        if (m_controller != nullptr)
            if (auto* area = dynamic_cast<CIdentificationArea*>(m_controller->GetIdentificationArea()))
            {
                area->AddToolTip(Handle(), L"");
                InvalidateRect(area->Handle(), nullptr, TRUE);
            }
    }
    Repaint(false);
}

void CAlarmIconControl::SetAlarm(int index, bool valuesAvailable)
{
    if (!m_online)
        return;
    m_valuesAvailable = valuesAvailable;
    m_alarmIndex = index;
    HICON icon = GetGlobalIcon(GlobalIcon::StatusOk);
    // Indexes 0 to 3 pick a row of AlarmIcons. Anything else, such as -1 or 4, keeps the OK icon,
    // whether values are available or not.
    if (index >= 0 && index < static_cast<int>(std::size(AlarmIcons)))
    {
        // Loaded at the first alarm that needs it and then kept, as later calls use the same
        // handle.
        if (!m_passive)
            m_passive.Reset(static_cast<HICON>(LoadImageW(com::Module::Handle(),
                                                          MAKEINTRESOURCEW(IDI_ONLINE_UI_STATUS_NOT_AVAILABLE),
                                                          IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        icon = valuesAvailable ? GetGlobalIcon(AlarmIcons[index]) : m_passive.Get();
    }
    Send(STM_SETICON, reinterpret_cast<WPARAM>(icon));
    Repaint(true);
}

void CAlarmIconControl::OnClicked()
{
    if (!m_online || m_alarmIndex == NoAlarm || m_controller == nullptr)
        return;
    // The view does not change while an upload is busy or a method is running; the click is then
    // ignored.
    if (m_consistency != nullptr && m_consistency->IsBusy() != CConsistencyUploaderProxy::EBusy::Idle)
        return;
    if (m_methods != nullptr && m_methods->IsInMethodMode())
        return;
    // This runs inside a window procedure, and an exception must not pass through the system code
    // that called it.
    try
    {
        if (INavigationArea* navigation = m_controller->GetNavigationArea())
            navigation->SelectView(StatusViewId);
    }
    catch (...)
    {
        // The click then does nothing visible.
    }
}

bool CAlarmIconControl::ProcessMessage(window::Message& message)
{
    switch (message.id)
    {
    case WM_PAINT:
    {
        window::PaintScope paint(Handle());
        SetBkMode(paint.DC(), TRANSPARENT);
        // Only the icon is drawn and no background, so what lies behind it stays visible.
        if (auto icon = reinterpret_cast<HICON>(Send(STM_GETICON)))
            DrawIconEx(paint.DC(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        return true;
    }
    case window::Reflected(WM_COMMAND):
        // Other notifications of the static control, such as a double click, are not handled here.
        if (HIWORD(message.wParam) == STN_CLICKED)
        {
            OnClicked();
            return true;
        }
        return false;
    default: return false;
    }
}
