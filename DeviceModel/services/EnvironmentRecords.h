#pragma once
// The records from which the device model and its services are built. None owns a service or a
// framework object; each service copies the pointers it needs. None owns a service or a
// framework object; each service copies the pointers it needs.
#include <memory>
#include <string>

class CCommunicationService;
class CDeviceType;
class CFunctionManager;
class CHartAccessSynchron;
class CPersistenceManager;
class CUIManager;
class CUserInfo;
class IChannelAdministration;
class IAuditService;
class ICommonServices;
class IContainerServices;
class IDTMNotification;
class IDTMStatus;
class IHartTransport;
class IIdentificationService;
class IMethodNotifier;
class INotificationSink;
class IParameters;
class IUserDialog;
class IUserInterfaceNotifier;

// What the framework hands the device model. The DTM core fills it from its DTM base; tests fill
// it from substitutes. The device model owns the record.
class CBaseLibraryInterfaces
{
public:
    CBaseLibraryInterfaces();
    virtual ~CBaseLibraryInterfaces();
    CBaseLibraryInterfaces(const CBaseLibraryInterfaces&) = delete;
    CBaseLibraryInterfaces& operator=(const CBaseLibraryInterfaces&) = delete;

    // Points the notification sink and the two notifiers at the UI manager.
    void SetUIManager(CUIManager* manager);

    IDTMNotification* dtmBase = nullptr;
    CUIManager* uiManager = nullptr;
    std::wstring moduleFolder;
    CDeviceType* deviceType = nullptr;
    IContainerServices* containerServices = nullptr;
    CFunctionManager* functionManager = nullptr;
    IDTMStatus* dtmStatus = nullptr;
    CPersistenceManager* persistenceManager = nullptr;
    // The user whose layouts are printed; the DTM's channel collection (process channels).
    const CUserInfo* userInfo = nullptr;
    IChannelAdministration* channelAdministration = nullptr;

    // The UI manager as its users see it: the data sets' sink, the command execution's and the
    // services' notifier, the method pages' notifier. SetUIManager sets all three; a test may
    // point them elsewhere.
    INotificationSink* notificationSink = nullptr;
    IUserInterfaceNotifier* notifier = nullptr;
    IMethodNotifier* methodNotifier = nullptr;
    // The frame's message boxes (response codes that need the user); none shows nothing.
    IUserDialog* userDialog = nullptr;

private:
    class CUIManagerAdapter;
    std::unique_ptr<CUIManagerAdapter> m_adapter;
};

// The HART form: the DTM core's blocking HART access (borrowed) and the transport over which the
// communication service exchanges with the device.
class CHartBaseLibraryInterfaces : public CBaseLibraryInterfaces
{
public:
    CHartBaseLibraryInterfaces();
    ~CHartBaseLibraryInterfaces() override;

    // The exchanges then run over `access`.
    void SetHartAccess(CHartAccessSynchron* access);
    // A transport of the caller's (tests: a simulated device); `hartAccess` stays as it is.
    void SetTransport(IHartTransport* transport) { this->transport = transport; }

    CHartAccessSynchron* hartAccess = nullptr;
    IHartTransport* transport = nullptr;

private:
    std::unique_ptr<IHartTransport> m_ownTransport;
};

// Handed by value to the device model's upload/download hook.
struct CUpDownLoadEnvironment
{
    virtual ~CUpDownLoadEnvironment() = default;

    CCommunicationService* communicationService = nullptr;
    IParameters* parameters = nullptr;
    ICommonServices* commonServices = nullptr;
    IDTMNotification* dtmBase = nullptr;
    IIdentificationService* identificationService = nullptr;
    IDTMStatus* dtmStatus = nullptr;
    CPersistenceManager* persistenceManager = nullptr;
    IAuditService* auditService = nullptr;
    IContainerServices* containerServices = nullptr;
    // The frame's message boxes (the download's question on unapplied data).
    IUserDialog* userDialog = nullptr;
};

// Handed by address to the device model's observe hook.
struct CObserveEnvironment
{
    virtual ~CObserveEnvironment() = default;

    IParameters* parameters = nullptr;
    CUIManager* uiManager = nullptr;
    IUserInterfaceNotifier* notifier = nullptr;
};
