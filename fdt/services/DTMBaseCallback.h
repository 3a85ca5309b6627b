#pragma once
// The device family's hooks: where the generic DTM base needs device-specific work or answers.
// The DTM base implements every hook with its default (noted per hook) and the device-family
// DTM overrides what it needs.
#include "fdt/services/DTMStates.h"
#include "foundation/xml/MsXml.h"

#include <oaidl.h>

#include <cstdint>
#include <string>

class CDeviceType;
class CDTMInformationDocument;
class CDTMParameterDocument;

class IDTMBaseCallback
{
public:
    virtual ~IDTMBaseCallback() = default;

    // The language id as decimal text: at start-up, and on every change of language. Default:
    // nothing.
    virtual void Callback_SetLanguage(const std::wstring& languageId) = 0;
    // Decides alone whether the frame's device type is accepted. Default: false.
    virtual bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) = 0;
    // Default: empty.
    virtual std::wstring Callback_GetVersionInfo() = 0;
    // Fills the information document when Callback_GetInformation gave nothing. Default: nothing.
    virtual void Callback_FillInformationDocument(CDTMInformationDocument& document) = 0;
    // Default: empty, so the document is built through Callback_FillInformationDocument.
    virtual std::wstring Callback_GetInformation() = 0;
    // Default: the null identifier.
    virtual CLSID Callback_GetClassID() = 0;
    // Configures the process-wide logger. Called before the DTM base's services exist, so it
    // must use none of them. No default: the device family supplies it.
    virtual void Callback_GetLoggerConfiguration() = 0;
    // After Callback_IsDeviceTypeSupported agreed: the device family builds its device model
    // here. Default: nothing.
    virtual void Callback_SetDeviceType(CDeviceType& deviceType) = 0;
    // The context of every log record of the DTM base: called very often, must be cheap and
    // must not throw. Default: "_tag_not_available".
    virtual std::wstring Callback_GetTag() = 0;

    // The life-cycle hooks answer whether the FDT call may complete; false leaves the state
    // unchanged (after SetCommunication the base drops the communication again). Default: true.
    virtual bool Callback_SetCommunication() = 0;
    // Sets `reportedLater` when the device family raises the prepared-to-release-communication
    // event itself later; otherwise the base raises it at once. Default: true, flag untouched.
    virtual bool Callback_PrepareToReleaseCommunication(bool& reportedLater) = 0;
    virtual bool Callback_ReleaseCommunication() = 0;
    virtual bool Callback_PrepareToRelease() = 0;
    virtual bool Callback_PrepareToDelete() = 0;

    // For a function with neither a user interface nor a command of its own. Default: handled
    // false, result false.
    virtual bool Callback_InvokeFunction(std::int32_t functionId, const std::wstring& invokeId,
                                         const std::wstring& argument, bool& handled) = 0;
    // The last step of filling the parameter document. Default: nothing.
    virtual void Callback_BindBusInformation(CDTMParameterDocument& document) = 0;
    // The frame's parameter document; true when it changed the DTM. Default: false.
    virtual bool Callback_SetParameters(CDTMParameterDocument& document) = 0;
    // Default: nothing.
    virtual void Callback_OnNotification(EDTMNotificationKind kind) = 0;
    // Adjusts the functions document before it is written out; the document reference is the
    // hook's own. Default: drops it.
    virtual void Callback_UpdateFunctions(XmlDocumentPtr document, EOperationPhase phase) = 0;
    // A named item for the user interfaces. Default: the value stays as the caller preset it.
    virtual void Callback_GetItem(const std::wstring& name, VARIANT& value) = 0;
    // Default: true.
    virtual bool Callback_SetItem(const std::wstring& name, const VARIANT& value) = 0;
    // Default: nothing.
    virtual void Callback_OnChildParameterChanged(const std::wstring& systemTag) = 0;
    // The identification document of the device type for the protocol. Default: empty.
    virtual std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                     const std::wstring& protocolId) = 0;
};
