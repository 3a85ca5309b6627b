#pragma once
// Mocks of the DTM base's service interfaces, for the tests of every layer that is handed them.
#include "fdt/services/ContainerServices.h"
#include "fdt/services/DTMBaseCallback.h"
#include "fdt/services/DTMNotification.h"
#include "fdt/services/DTMStatus.h"
#include "fdt/services/FdtInterfaceAccess.h"

#include <Fdt.h>

#include <gmock/gmock.h>

class MockDTMStatus : public IDTMStatus
{
public:
    MOCK_METHOD(void, SetState, (EDTMState, bool, const std::wstring&), (override));
    MOCK_METHOD(void, SetDataSetState, (EDataSetState), (override));
    MOCK_METHOD(void, SetIsCommunicating, (bool), (override));
    MOCK_METHOD(EDTMState, GetState, (), (const, override));
    MOCK_METHOD(EDataSetState, GetDataSetState, (), (const, override));
    MOCK_METHOD(void, VerifyCondition, (EOutgoingCall), (const, override));
    MOCK_METHOD(void, VerifyCondition, (EDTMCondition), (const, override));
    MOCK_METHOD(bool, IsBusy, (), (const, override));
    MOCK_METHOD(void, SetBusy, (bool), (override));
    MOCK_METHOD(std::wstring, GetTag, (), (const, override));
    MOCK_METHOD(std::wstring, GetSystemTag, (), (const, override));
    MOCK_METHOD(std::wstring, GetVersionInfo, (), (const, override));
    MOCK_METHOD(bool, IsPrivateDialogEnabled, (), (const, override));
    MOCK_METHOD(void, CanOpenPrivateDialog, (bool), (override));
    MOCK_METHOD(EFdtVersion, GetFdtVersion, (), (const, override));
    MOCK_METHOD(std::wstring, GetSystemGuiLabel, (), (const, override));
    MOCK_METHOD(void, SetSystemGuiLabel, (const std::wstring&), (override));
    MOCK_METHOD(void, SetIsModifiedInDevice, (bool), (override));
    MOCK_METHOD(bool, IsModifiedInDevice, (), (const, override));
    MOCK_METHOD(std::wstring, GetLanguage, (), (const, override));
};

class MockDTMNotification : public IDTMNotification
{
public:
    MOCK_METHOD(void, SignalParameterChanged, (), (override));
    MOCK_METHOD(bool, SignalSaveRequest, (), (override));
    MOCK_METHOD(void, SignalFunctionChanged, (), (override));
    MOCK_METHOD(void, SignalFunctionFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SingalApplicationClosed, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalPreparedToRelease, (), (override));
    MOCK_METHOD(void, SignalScanResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalError, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalOnlineStateChanged, (bool), (override));
    MOCK_METHOD(void, SignalPreparedToReleaseCommunication, (), (override));
    MOCK_METHOD(void, SignalProgress, (const std::wstring&, std::int32_t, bool), (override));
    MOCK_METHOD(void, SignalUploadFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SignalDownloadFinished, (const std::wstring&, bool), (override));
    MOCK_METHOD(void, SignalPrint, (std::int32_t, bool), (override));
    MOCK_METHOD(bool, SignalAuditTrailTransaction, (bool), (override));
    MOCK_METHOD(void, SignalAuditTrailEvent, (const std::wstring&), (override));
    MOCK_METHOD(void, SignalItemListResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalWriteResponse, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, SignalReadResponse, (const std::wstring&, const std::wstring&), (override));
};

class MockContainerServices : public IContainerServices
{
public:
    MOCK_METHOD(bool, OpenActiveXRequest, (const std::wstring&), (override));
    MOCK_METHOD(bool, CloseActiveXRequest, (const std::wstring&, bool), (override));
    MOCK_METHOD(bool, LockDataSet, (), (override));
    MOCK_METHOD(bool, UnlockDataSet, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IUnknown>, GetDTMForSystemTag, (const std::wstring&), (override));
    MOCK_METHOD(bool, ReleaseDTMForSystemTag, (const std::wstring&), (override));
    MOCK_METHOD(bool, IsProtocolRequired, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(void, GetLinkedDTMs, (const std::wstring&, const std::wstring&, std::vector<std::wstring>&),
                (override));
    MOCK_METHOD(std::wstring, UserDialog, (const std::wstring&), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IFdtContainer>, GetContainer, (), (override));
    MOCK_METHOD(void, GetChildren, (const std::wstring&, std::vector<std::wstring>&), (override));
    MOCK_METHOD(void, DeleteChild, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(std::wstring, CreateChild, (const std::wstring&, const std::wstring&), (override));
};

class MockFdtInterfaceAccess : public IFdtInterfaceAccess
{
public:
    MOCK_METHOD(Microsoft::WRL::ComPtr<IFdtCommunication>, GetCommunication, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IFdtContainer>, GetContainer, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IDtmEvents>, GetDtmEvents, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IDtmEvents2>, GetDtmEvents2, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IDtmScanEvents>, GetScanEvents, (), (override));
    MOCK_METHOD(Microsoft::WRL::ComPtr<IDtmAuditTrailEvents>, GetAuditTrailEvents, (), (override));
};

class MockDTMBaseCallback : public IDTMBaseCallback
{
public:
    MOCK_METHOD(void, Callback_SetLanguage, (const std::wstring&), (override));
    MOCK_METHOD(bool, Callback_IsDeviceTypeSupported, (CDeviceType&), (override));
    MOCK_METHOD(std::wstring, Callback_GetVersionInfo, (), (override));
    MOCK_METHOD(void, Callback_FillInformationDocument, (CDTMInformationDocument&), (override));
    MOCK_METHOD(std::wstring, Callback_GetInformation, (), (override));
    MOCK_METHOD(CLSID, Callback_GetClassID, (), (override));
    MOCK_METHOD(void, Callback_GetLoggerConfiguration, (), (override));
    MOCK_METHOD(void, Callback_SetDeviceType, (CDeviceType&), (override));
    MOCK_METHOD(std::wstring, Callback_GetTag, (), (override));
    MOCK_METHOD(bool, Callback_SetCommunication, (), (override));
    MOCK_METHOD(bool, Callback_PrepareToReleaseCommunication, (bool&), (override));
    MOCK_METHOD(bool, Callback_ReleaseCommunication, (), (override));
    MOCK_METHOD(bool, Callback_PrepareToRelease, (), (override));
    MOCK_METHOD(bool, Callback_PrepareToDelete, (), (override));
    MOCK_METHOD(bool, Callback_InvokeFunction, (std::int32_t, const std::wstring&, const std::wstring&, bool&),
                (override));
    MOCK_METHOD(void, Callback_BindBusInformation, (CDTMParameterDocument&), (override));
    MOCK_METHOD(bool, Callback_SetParameters, (CDTMParameterDocument&), (override));
    MOCK_METHOD(void, Callback_OnNotification, (EDTMNotificationKind), (override));
    MOCK_METHOD(void, Callback_UpdateFunctions, (XmlDocumentPtr, EOperationPhase), (override));
    MOCK_METHOD(void, Callback_GetItem, (const std::wstring&, VARIANT&), (override));
    MOCK_METHOD(bool, Callback_SetItem, (const std::wstring&, const VARIANT&), (override));
    MOCK_METHOD(void, Callback_OnChildParameterChanged, (const std::wstring&), (override));
    MOCK_METHOD(std::wstring, Callback_GetDeviceIdentificationInformation, (CDeviceType&, const std::wstring&),
                (override));
};
