#pragma once
// The records from which the device model builds its upload, download and observe services. The
// services copy the pointers they need; a record owns nothing.
class CPersistenceManager;
class IAuditService;
class ICommonServices;
class ICommunication;
class IContainerServices;
class IDTMNotification;
class IDTMStatus;
class IIdentificationService;
class IParameters;
class IUserDialog;
class IUserInterfaceNotifier;

struct CUpDownLoadEnvironment
{
    virtual ~CUpDownLoadEnvironment() = default;

    ICommunication* communication = nullptr;
    IParameters* parameters = nullptr;
    ICommonServices* services = nullptr;
    IDTMNotification* notification = nullptr; // progress and errors to the frame
    IIdentificationService* identification = nullptr;
    IDTMStatus* status = nullptr; // the data-set state
    CPersistenceManager* persistence = nullptr;
    IAuditService* audit = nullptr;
    IContainerServices* container = nullptr;
    // The frame's message box over the container services: the download's question about
    // unapplied edits.
    IUserDialog* dialog = nullptr;
};

struct CObserveEnvironment
{
    virtual ~CObserveEnvironment() = default;

    IParameters* parameters = nullptr;
    IUserInterfaceNotifier* notifier = nullptr; // the UI manager's NotifyAll
};
