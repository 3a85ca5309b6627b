#pragma once
// The 16 x 16 alarm icon of the header: the device's alarm state as a status icon; a click opens
// the diagnostic status page. Not a control of a view: the edit model places it, switches it
// online and offline, decides the alarm state from the status parameters and sets its tooltip.
// Frame's user-interface thread only.
#include "platform/window/Gdi.h"
#include "platform/window/Window.h"

#include <cstdint>

class IUIController;
class CConsistencyUploaderProxy;
class CMethodProxy;

class CAlarmIconControl final : public window::Window
{
public:
    // The rows of the alarm state: 0 failure, 1 functional check, 2 off specification,
    // 3 maintenance required; -1 no alarm.
    static constexpr int NoAlarm = -1;
    // The diagnostic status page of the device's online menu.
    static constexpr std::uint32_t StatusViewId = 1005014;

    ~CAlarmIconControl() override;

    // The icon STATIC (16 x 16, showing the normal state) as a child of parent at (x, y).
    HWND Create(HWND parent, int x, int y);
    // The collaborators are borrowed; the icon starts offline.
    void Initialize(IUIController* controller, CConsistencyUploaderProxy* consistency, CMethodProxy* methods);
    // Offline shows the normal state without tooltip; going online changes nothing until the
    // next SetAlarm.
    void SetActive(bool online);
    // Ignored while offline. Values that are not available show the passive icon.
    void SetAlarm(int index, bool valuesAvailable);
    void OnClicked();

    bool IsOnline() const { return m_online; }
    HICON PassiveIcon() const { return m_passive.Get(); }

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void Repaint(bool identificationArea);

    IUIController* m_controller = nullptr;
    CConsistencyUploaderProxy* m_consistency = nullptr;
    CMethodProxy* m_methods = nullptr;
    int m_alarmIndex = NoAlarm;
    bool m_valuesAvailable = true;
    bool m_online = false;
    window::Icon m_passive;
};
