/*
 * Keeps the borrowed pointers of the framework records in step with the adapters the records own:
 * setting a UI manager or a HART access builds the matching adapter and publishes it, and setting
 * null clears both.
 */
#include "DeviceModel/services/EnvironmentRecords.h"

#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/commands/HartTransport.h"
#include "DeviceModel/methods/MethodServices.h"
#include "fdt/base/UIManager.h"

// The UI manager as the command execution, the services and the method pages see it.
class CBaseLibraryInterfaces::CUIManagerAdapter final : public IUserInterfaceNotifier, public IMethodNotifier
{
public:
    explicit CUIManagerAdapter(CUIManager& manager) : m_manager(manager) {}
    void NotifyAll(int code, const std::wstring& text) override { m_manager.NotifyAll(code, text); }
    void NotifyControl(const std::wstring& key, int code, const std::wstring& text) override
    {
        m_manager.NotifyControl(key, code, text);
    }

private:
    CUIManager& m_manager;
};

// Defined here because destroying the adapter needs its complete type, which the header only
// declares.
CBaseLibraryInterfaces::CBaseLibraryInterfaces() = default;
CBaseLibraryInterfaces::~CBaseLibraryInterfaces() = default;

void CBaseLibraryInterfaces::SetUIManager(CUIManager* manager)
{
    uiManager = manager;
    // Replacing the adapter destroys the former one, so a notifier pointer copied before this call
    // must not be used afterwards.
    m_adapter = manager ? std::make_unique<CUIManagerAdapter>(*manager) : nullptr;
    notificationSink = manager;
    notifier = m_adapter.get();
    methodNotifier = m_adapter.get();
}

CHartBaseLibraryInterfaces::CHartBaseLibraryInterfaces() = default;
CHartBaseLibraryInterfaces::~CHartBaseLibraryInterfaces() = default;

void CHartBaseLibraryInterfaces::SetHartAccess(CHartAccessSynchron* access)
{
    hartAccess = access;
    // This replaces a transport set earlier through SetTransport.
    m_ownTransport = access ? std::make_unique<CHartAccessTransport>(*access) : nullptr;
    transport = m_ownTransport.get();
}
