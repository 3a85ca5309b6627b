// The base defaults of the device family's hooks: agree, do nothing, answer empty.
#include "fdt/base/DTMBase.h"

#include "foundation/log/Logger.h"

void CDTMBase::Callback_SetLanguage(const std::wstring&) {}
bool CDTMBase::Callback_IsDeviceTypeSupported(CDeviceType&)
{
    return false;
}
std::wstring CDTMBase::Callback_GetVersionInfo()
{
    return {};
}
void CDTMBase::Callback_FillInformationDocument(CDTMInformationDocument&) {}
std::wstring CDTMBase::Callback_GetInformation()
{
    return {};
}
CLSID CDTMBase::Callback_GetClassID()
{
    return CLSID_NULL;
}
// The device family configures the logger; the base leaves the logger as it is.
void CDTMBase::Callback_GetLoggerConfiguration() {}
void CDTMBase::Callback_SetDeviceType(CDeviceType&) {}
std::wstring CDTMBase::Callback_GetTag()
{
    return L"_tag_not_available";
}
bool CDTMBase::Callback_SetCommunication()
{
    return true;
}
bool CDTMBase::Callback_PrepareToReleaseCommunication(bool&)
{
    return true;
}
bool CDTMBase::Callback_ReleaseCommunication()
{
    return true;
}
bool CDTMBase::Callback_PrepareToRelease()
{
    return true;
}
bool CDTMBase::Callback_PrepareToDelete()
{
    return true;
}
bool CDTMBase::Callback_InvokeFunction(std::int32_t, const std::wstring&, const std::wstring&, bool& handled)
{
    handled = false;
    return false;
}
void CDTMBase::Callback_BindBusInformation(CDTMParameterDocument&) {}
bool CDTMBase::Callback_SetParameters(CDTMParameterDocument&)
{
    return false;
}
void CDTMBase::Callback_OnNotification(EDTMNotificationKind) {}
// The document reference is the hook's own: dropping it is the default's whole work.
void CDTMBase::Callback_UpdateFunctions(XmlDocumentPtr, EOperationPhase) {}
void CDTMBase::Callback_GetItem(const std::wstring&, VARIANT&) {}
bool CDTMBase::Callback_SetItem(const std::wstring&, const VARIANT&)
{
    return true;
}
void CDTMBase::Callback_OnChildParameterChanged(const std::wstring&) {}
std::wstring CDTMBase::Callback_GetDeviceIdentificationInformation(CDeviceType&, const std::wstring&)
{
    return {};
}
