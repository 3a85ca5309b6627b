#pragma once
// A DTM reduced to the frame's order of calls, to prove the test frame on its own. It keeps the
// frame's container and parent only as global-interface-table cookies, and raises its events as
// the product does: OnPreparedToReleaseCommunication from a thread of its own, OnPreparedToRelease
// from the frame's message loop after PrepareToRelease has returned, both called by name.
#include "harness/frame/FrameContainer.h"

#include "platform/com/Object.h"

#include <Fdt.h>

#include <objidl.h>
#include <ocidl.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

// How the fake misbehaves, for the frame's checks.
enum class EFakeFault
{
    None,
    ReleaseEventInsideCall, // OnPreparedToRelease before PrepareToRelease returns
    NoCommunicationEvent,   // OnPreparedToReleaseCommunication never comes
    ForeignSystemTag,       // events carry another system tag
    RefusesConfig,          // IDtm::Config answers false
};

class CFakeDtm final : public com::Object<CFakeDtm, com::Dual<IDtm, FrameLibrary>,
                                          com::Dual<IDtmInformation, FrameLibrary>, IPersistStreamInit>
{
public:
    static constexpr wchar_t information[] =
        L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmInfo><fdt:DtmDeviceType name='Quolan PT 10'/><fdt:DtmDeviceType name='Quolan PT 20'/></DtmInfo></FDT>";

    explicit CFakeDtm(EFakeFault fault = EFakeFault::None);
    ~CFakeDtm();

    // What the DTM was told, in order ("IDtm::InitNew <FDT...>").
    const std::vector<std::wstring>& Calls() const { return m_calls; }
    const std::wstring& SchemaPath() const { return m_schemaPath; }

    // IDtm
    STDMETHODIMP Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override;
    STDMETHODIMP InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    STDMETHODIMP Config(BSTR userInformation, VARIANT_BOOL* result) override;
    STDMETHODIMP SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    STDMETHODIMP ReleaseCommunication(VARIANT_BOOL* result) override;
    STDMETHODIMP PrepareToDelete(VARIANT_BOOL* result) override;
    STDMETHODIMP SetLanguage(long languageId, VARIANT_BOOL* result) override;
    STDMETHODIMP GetFunctions(BSTR operationPhase, BSTR* functions) override;
    STDMETHODIMP InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* accepted) override;
    STDMETHODIMP PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* accepted) override;

    // IDtmInformation
    STDMETHODIMP GetInformation(BSTR* information) override;

    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::wstring EventTag() const;
    void RaiseEvent(const wchar_t* method) const;
    static HRESULT Answer(VARIANT_BOOL* result, bool yes);
    void JoinShutdown();

    EFakeFault m_fault;
    std::wstring m_systemTag;
    std::wstring m_schemaPath;
    DWORD m_container = 0;
    DWORD m_communication = 0;
    std::vector<std::wstring> m_calls;
    HANDLE m_shutdownDone;
    std::thread m_shutdown;
    HWND m_window = nullptr;
};
