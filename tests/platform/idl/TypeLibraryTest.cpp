// The generated type libraries against the contract that frames, the DTM and the online user
// interface rely on: identifiers, dual interfaces, and the method at each vtable slot. Callers
// reach most of these methods by slot, so a method out of place breaks them silently.
#include <windows.h>

#include <oleauto.h>
#include <wrl/client.h>

#include <ChannelDictionary.h>
#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>
#include <QuolanDtm.h>
#include <QuolanOnlineUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace
{
// The values are the libraries' TYPELIB resource ids in the test executable (TypeLibraries.rc).
enum class Library
{
    // Load appends these numbers to the executable's path, so they are fixed ids and not just an
    // order. A number that does not match its resource opens another library, and the lookups by
    // id then fail.
    Fdt = 1,
    HalvoxSatellite = 2,
    MireloSatellite = 3,
    MireloObserveSatellite = 4,
    QuolanDtm = 5,
    QuolanOnlineUI = 6,
};

// The tables spell the ids out as text instead of relying on the header constants alone. An id
// changed at its source would alter header and library together, and only the independent text
// would show it.
GUID ParseGuid(const wchar_t* text)
{
    // Stays zero if the text cannot be parsed; the failure is recorded and the caller goes on.
    GUID guid{};
    EXPECT_HRESULT_SUCCEEDED(CLSIDFromString(text, &guid)) << "bad GUID text in the table";
    return guid;
}

ComPtr<ITypeLib> Load(Library library)
{
    // GetModuleFileNameW returns the length without the terminating null, and the resize cuts the
    // padding to it. For QuolanDtm the path then ends in ".exe\5", which names TYPELIB resource 5
    // of the executable.
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path += L"\\" + std::to_wstring(static_cast<int>(library));
    ComPtr<ITypeLib> typeLib;
    // REGKIND_NONE loads without registering, so these tests neither need nor leave registry
    // entries. After a failure the result is null, and the callers check it before use.
    const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &typeLib);
    EXPECT_HRESULT_SUCCEEDED(hr) << "cannot load the type library " << static_cast<int>(library);
    return typeLib;
}

// A TYPEATTR belongs to the type information that handed it out and must go back to that same
// object.
struct TypeAttrDeleter
{
    // Not counted: the ITypeInfo must outlive the pointer that carries this deleter. Callers get
    // that by declaring the ComPtr first, since locals are destroyed in reverse order.
    ITypeInfo* info;
    void operator()(TYPEATTR* attr) const { info->ReleaseTypeAttr(attr); }
};
using TypeAttrPtr = std::unique_ptr<TYPEATTR, TypeAttrDeleter>;

TypeAttrPtr AttrOf(ITypeInfo* info)
{
    // Stays null if the call fails, and unique_ptr does not run its deleter for null.
    TYPEATTR* attr = nullptr;
    EXPECT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
    return TypeAttrPtr(attr, TypeAttrDeleter{info});
}

// Without a member id it names the type itself; with a method's id it names that method. A failure
// gives an empty text, which equals no name in the tables.
std::wstring NameOf(ITypeInfo* info, MEMBERID member = MEMBERID_NIL)
{
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(member, &name, nullptr, nullptr, nullptr)))
    {
        return {};
    }
    std::wstring result(name ? name : L"");
    // The BSTR is the caller's to free. SysFreeString accepts null, so a type without a name needs
    // no extra branch.
    SysFreeString(name);
    return result;
}

// The vtable half of a dual interface: the one that names the methods by slot.
ComPtr<ITypeInfo> VtableHalf(ITypeInfo* dispatchHalf)
{
    // Index -1 is how a dual interface refers to its other half. For an interface that is not dual
    // the call fails and the result is null.
    HREFTYPE ref = 0;
    ComPtr<ITypeInfo> vtable;
    if (SUCCEEDED(dispatchHalf->GetRefTypeOfImplType(-1, &ref)))
    {
        dispatchHalf->GetRefTypeInfo(ref, &vtable);
    }
    return vtable;
}

// One method as the vtable half describes it, with copies of what is needed so that it can outlive
// the type library it came from.
struct Method
{
    // Counted from the start of the whole vtable, so an interface's first own method after
    // IDispatch has slot 7 and not 0.
    int slot;
    std::wstring name;
    // The vtable half describes the C++ signature, where the return value is an out parameter.
    // IDtmActiveXControl's Init therefore counts 4, although a caller by name passes 3 arguments.
    int parameters;
    MEMBERID dispid;
};

// Lists the methods in the library's own order. On the vtable half cFuncs leaves out the inherited
// methods, so those of IUnknown and IDispatch do not appear.
std::vector<Method> MethodsOf(ITypeInfo* vtable)
{
    std::vector<Method> methods;
    const auto attr = AttrOf(vtable);
    for (UINT i = 0; i < attr->cFuncs; ++i)
    {
        FUNCDESC* func = nullptr;
        if (FAILED(vtable->GetFuncDesc(i, &func)))
        {
            // A method whose description cannot be read is left out, so a later lookup for it
            // finds nothing.
            continue;
        }
        // oVft is an offset in bytes: 56 with 8-byte pointers and 28 with 4-byte pointers both
        // give slot 7, so one table serves both builds. The cast keeps the division signed.
        methods.push_back({static_cast<int>(func->oVft / static_cast<SHORT>(sizeof(void*))),
                           NameOf(vtable, func->memid), func->cParams, func->memid});
        // Comes after the entry is built, because the member id and the counts are read from this
        // description.
        vtable->ReleaseFuncDesc(func);
    }
    return methods;
}

// These rows also tell LibraryOf where an interface lives, so an interface in the slot or name
// tables must have a row here too. The density test and the test for repeated descriptions run
// over the same rows.
struct InterfaceRow
{
    Library library;
    const wchar_t* name;
    const wchar_t* iid;
    // The constant that C++ callers compile against. It is compared with the text in iid, and the
    // text is then looked up in the library, so all three have to agree.
    const IID& headerIid;
    // Methods beyond the seven of IUnknown and IDispatch. 0 is a real expectation: IDTMCore and
    // IUICtrl add none.
    int ownMethods; // -1: not fixed
};

// Used for method counts here and for parameter counts in the slot table. A real count is never
// negative, so the value cannot be mistaken for one.
constexpr int anyCount = -1;

// For a row with anyCount, only the entries in the slot and name tables are pinned down. A fixed
// count also catches a method appended at the end, which those tables would not notice.
const InterfaceRow interfaces[] = {
    {Library::Fdt, L"IDtm", L"{036D1481-387B-11D4-86E1-00E0987270B9}", IID_IDtm, 12},
    {Library::Fdt, L"IDtmActiveXInformation", L"{036D1480-387B-11D4-86E1-00E0987270B9}", IID_IDtmActiveXInformation, 2},
    {Library::Fdt, L"IDtmInformation", L"{036D147F-387B-11D4-86E1-00E0987270B9}", IID_IDtmInformation, 1},
    {Library::Fdt, L"IDtmInformation2", L"{C2934CC6-B72D-4611-890F-1C6531D1F8EB}", IID_IDtmInformation2, 1},
    {Library::Fdt, L"IDtmParameter", L"{036D147D-387B-11D4-86E1-00E0987270B9}", IID_IDtmParameter, 2},
    {Library::Fdt, L"IDtmDocumentation", L"{036D147C-387B-11D4-86E1-00E0987270B9}", IID_IDtmDocumentation, 1},
    {Library::Fdt, L"IDtmChannel", L"{036D1489-387B-11D4-86E1-00E0987270B9}", IID_IDtmChannel, 1},
    {Library::Fdt, L"IFdtEvents", L"{036D1478-387B-11D4-86E1-00E0987270B9}", IID_IFdtEvents, 4},
    {Library::Fdt, L"IFdtCommunicationEvents", L"{036D1485-387B-11D4-86E1-00E0987270B9}", IID_IFdtCommunicationEvents,
     4},
    {Library::Fdt, L"IFdtCommunicationEvents2", L"{7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D}", IID_IFdtCommunicationEvents2,
     1},
    {Library::Fdt, L"IFdtChannel", L"{036D1488-387B-11D4-86E1-00E0987270B9}", IID_IFdtChannel, 3},
    {Library::Fdt, L"IFdtChannelSubTopology", L"{036D1484-387B-11D4-86E1-00E0987270B9}", IID_IFdtChannelSubTopology, 5},
    {Library::Fdt, L"IFdtChannelSubTopology2", L"{6359FBF1-D373-4202-90E8-E696C37739D4}", IID_IFdtChannelSubTopology2,
     1},
    {Library::Fdt, L"IFdtChannelScan", L"{64A4310D-F9EE-411D-B4F9-51D3360DF359}", IID_IFdtChannelScan, 2},
    {Library::Fdt, L"IFdtCommunication", L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", IID_IFdtCommunication, 8},
    {Library::Fdt, L"IFdtFunctionBlockData", L"{036D1475-387B-11D4-86E1-00E0987270B9}", IID_IFdtFunctionBlockData, 2},
    {Library::Fdt, L"IDtmActiveXControl", L"{036D1486-387B-11D4-86E1-00E0987270B9}", IID_IDtmActiveXControl, 2},
    {Library::Fdt, L"IFdtContainer", L"{036D1487-387B-11D4-86E1-00E0987270B9}", IID_IFdtContainer, anyCount},
    {Library::Fdt, L"IFdtTopology", L"{036D147A-387B-11D4-86E1-00E0987270B9}", IID_IFdtTopology, anyCount},
    {Library::Fdt, L"IFdtActiveX", L"{5959F485-2C51-4A55-80A7-DD3C45D8BAF2}", IID_IFdtActiveX, anyCount},
    {Library::Fdt, L"IFdtDialog", L"{15C19931-6161-11D4-A0A9-005004011A04}", IID_IFdtDialog, anyCount},
    {Library::Fdt, L"IDtmEvents", L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", IID_IDtmEvents, anyCount},
    {Library::Fdt, L"IDtmEvents2", L"{494FFD2B-6E58-4E42-80DB-85EBDF6E2CF5}", IID_IDtmEvents2, anyCount},
    {Library::Fdt, L"IDtmAuditTrailEvents", L"{036D1479-387B-11D4-86E1-00E0987270B9}", IID_IDtmAuditTrailEvents,
     anyCount},
    {Library::Fdt, L"IDtmScanEvents", L"{515590B9-5177-474A-9310-708A3E785B2B}", IID_IDtmScanEvents, anyCount},
    {Library::Fdt, L"IDtmSingleDeviceDataAccessEvents", L"{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}",
     IID_IDtmSingleDeviceDataAccessEvents, 4},
    {Library::HalvoxSatellite, L"IChannelDictionary", L"{E4F31A10-45BF-11D4-BBB3-0060080993FF}", IID_IChannelDictionary,
     anyCount},
    {Library::HalvoxSatellite, L"IChannelRegistry", L"{230EF792-64B5-4769-8777-704D4C9E8265}", IID_IChannelRegistry, 2},
    {Library::HalvoxSatellite, L"IDTMBaseServices", L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", IID_IDTMBaseServices,
     10},
    {Library::HalvoxSatellite, L"IDTMBaseServices2", L"{6563A3BC-9DCE-4D6C-8435-B9C4932192A7}", IID_IDTMBaseServices2,
     anyCount},
    {Library::HalvoxSatellite, L"IActiveXControlRegistration", L"{EB452898-962E-4299-BFC4-98F4C258DF3D}",
     IID_IActiveXControlRegistration, 2},
    {Library::HalvoxSatellite, L"IUpdateUI", L"{B8464836-297A-4AD8-9862-E5A5B78FBB18}", IID_IUpdateUI, 1},
    {Library::HalvoxSatellite, L"IChannelConfiguration", L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}",
     IID_IChannelConfiguration, 12},
    {Library::MireloSatellite, L"IParameterAccess", L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", IID_IParameterAccess,
     12},
    {Library::MireloSatellite, L"IUserInteraction", L"{784AD341-6D8D-40BE-8D35-60954412B711}", IID_IUserInteraction, 2},
    {Library::MireloSatellite, L"IMethodInteraction", L"{71CBCEDA-2813-4B89-A42A-5C6A45A381AF}", IID_IMethodInteraction,
     3},
    {Library::MireloObserveSatellite, L"IObserveUIAccess", L"{E8647FB8-7ACD-4BAB-AB1D-3D625A3C2BE0}",
     IID_IObserveUIAccess, 1},
    {Library::QuolanDtm, L"IDTMCore", L"{389D7E36-D22C-4614-8211-FAB219C19F5B}", IID_IDTMCore, 0},
    {Library::QuolanOnlineUI, L"IUICtrl", L"{FE167135-C166-4D35-9CCA-40CB9EE6AFBF}", IID_IUICtrl, 0},
};

TEST(TypeLibrary, EveryInterfaceIsDualWithItsIdentifier)
{
    // An ASSERT that fails ends the whole test and skips the remaining rows; an EXPECT lets them
    // run. The trace names the row in either case.
    for (const auto& row : interfaces)
    {
        SCOPED_TRACE(testing::Message() << "interface " << testing::PrintToString(std::wstring(row.name)));
        const GUID iid = ParseGuid(row.iid);
        // Compares text and header before any library is opened, so a difference here lies between
        // those two alone.
        EXPECT_TRUE(IsEqualGUID(iid, row.headerIid)) << "the header's interface id differs";

        const auto typeLib = Load(row.library);
        ASSERT_TRUE(typeLib);
        ComPtr<ITypeInfo> info;
        ASSERT_HRESULT_SUCCEEDED(typeLib->GetTypeInfoOfGuid(iid, &info));
        EXPECT_EQ(NameOf(info.Get()), row.name);
        // Declared after info and so destroyed before it, as the deleter still calls into info.
        const auto attr = AttrOf(info.Get());
        // A lookup by id gives the dispatch half of a dual interface, hence this kind and not
        // TKIND_INTERFACE.
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);

        const auto vtable = VtableHalf(info.Get());
        ASSERT_TRUE(vtable) << "no vtable half";
        const auto vtableAttr = AttrOf(vtable.Get());
        // Marks an interface limited to Automation types, which is what lets the system marshal it
        // from the type library without a proxy of its own.
        EXPECT_TRUE(vtableAttr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
        EXPECT_TRUE(vtableAttr->wTypeFlags & TYPEFLAG_FDUAL);

        HREFTYPE baseRef = 0;
        ComPtr<ITypeInfo> base;
        // For the vtable half, index 0 is the base interface. The slot numbers rest on it being
        // IDispatch: three methods of IUnknown and four of IDispatch put the first own method at
        // 7.
        ASSERT_HRESULT_SUCCEEDED(vtable->GetRefTypeOfImplType(0, &baseRef));
        ASSERT_HRESULT_SUCCEEDED(vtable->GetRefTypeInfo(baseRef, &base));
        EXPECT_EQ(NameOf(base.Get()), L"IDispatch");
        if (row.ownMethods != anyCount)
        {
            // Own methods only. IDtm has 12, which fill slots 7 to 18 in the table below.
            EXPECT_EQ(vtableAttr->cFuncs, row.ownMethods);
        }
    }
}

struct SlotRow
{
    // The id as text, which MethodsOf uses to find the library and then the interface. The rows
    // therefore need not repeat the library.
    const wchar_t* iid;
    // Independent of the pointer size, as MethodsOf divides the byte offset by it.
    int slot;
    const wchar_t* name; // null: only the place and the arguments are fixed
    int parameters;      // out and retval arguments included; -1: not fixed
};

// Slots count from the start of the vtable: 0 to 6 are IUnknown and IDispatch.
const SlotRow slots[] = {
    // IDtm
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 7, L"Environment", 3},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 8, L"InitNew", 2},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 9, L"Config", 2},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 10, L"SetCommunication", 2},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 11, L"PrepareToRelease", 1},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 12, L"PrepareToReleaseCommunication", 1},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 13, L"ReleaseCommunication", 1},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 14, L"PrepareToDelete", 1},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 15, L"SetLanguage", 2},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 16, L"GetFunctions", 2},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 17, L"InvokeFunctionRequest", 3},
    {L"{036D1481-387B-11D4-86E1-00E0987270B9}", 18, L"PrivateDialogEnabled", 2},
    // IDtmActiveXInformation, IDtmInformation, IDtmInformation2, IDtmParameter, IDtmChannel
    {L"{036D1480-387B-11D4-86E1-00E0987270B9}", 7, L"GetActiveXGuid", 2},
    {L"{036D1480-387B-11D4-86E1-00E0987270B9}", 8, L"GetActiveXProgId", 2},
    {L"{036D147F-387B-11D4-86E1-00E0987270B9}", 7, L"GetInformation", 1},
    {L"{C2934CC6-B72D-4611-890F-1C6531D1F8EB}", 7, L"GetDeviceIdentificationInformation", 3},
    {L"{036D147D-387B-11D4-86E1-00E0987270B9}", 7, L"GetParameters", 2},
    {L"{036D147D-387B-11D4-86E1-00E0987270B9}", 8, L"SetParameters", 3},
    {L"{036D1489-387B-11D4-86E1-00E0987270B9}", 7, L"GetChannels", 1},
    {L"{036D147C-387B-11D4-86E1-00E0987270B9}", 7, L"GetDocumentation", 2},
    // IFdtEvents, IFdtCommunicationEvents, IFdtCommunicationEvents2
    {L"{036D1478-387B-11D4-86E1-00E0987270B9}", 7, L"OnChildParameterChanged", 1},
    {L"{036D1478-387B-11D4-86E1-00E0987270B9}", 8, L"OnParameterChanged", 2},
    {L"{036D1478-387B-11D4-86E1-00E0987270B9}", 9, L"OnLockDataSet", 2},
    {L"{036D1478-387B-11D4-86E1-00E0987270B9}", 10, L"OnUnlockDataSet", 3},
    {L"{036D1485-387B-11D4-86E1-00E0987270B9}", 7, L"OnAbort", 1},
    {L"{036D1485-387B-11D4-86E1-00E0987270B9}", 8, L"OnConnectResponse", 2},
    {L"{036D1485-387B-11D4-86E1-00E0987270B9}", 9, L"OnDisconnectResponse", 2},
    {L"{036D1485-387B-11D4-86E1-00E0987270B9}", 10, L"OnTransactionResponse", 2},
    {L"{7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D}", 7, L"OnConnectResponse2", 3},
    // IFdtCommunication
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 7, L"Abort", 1},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 8, L"ConnectRequest", 5},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 9, L"DisconnectRequest", 3},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 10, L"TransactionRequest", 3},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 11, L"GetSupportedProtocols", 1},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 12, L"SequenceBegin", 2},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 13, L"SequenceStart", 2},
    {L"{039ECFC4-9CA8-44E6-944D-B37F288A34D8}", 14, L"SequenceEnd", 2},
    // Channel interfaces
    {L"{036D1488-387B-11D4-86E1-00E0987270B9}", 7, L"GetChannelPath", 1},
    {L"{036D1488-387B-11D4-86E1-00E0987270B9}", 8, L"GetChannelParameters", 3},
    {L"{036D1488-387B-11D4-86E1-00E0987270B9}", 9, L"SetChannelParameters", 4},
    {L"{036D1484-387B-11D4-86E1-00E0987270B9}", 7, L"ScanRequest", 2},
    {L"{036D1484-387B-11D4-86E1-00E0987270B9}", 8, L"ValidateAddChild", 2},
    {L"{036D1484-387B-11D4-86E1-00E0987270B9}", 9, L"ValidateRemoveChild", 2},
    {L"{036D1484-387B-11D4-86E1-00E0987270B9}", 10, L"OnAddChild", 1},
    {L"{036D1484-387B-11D4-86E1-00E0987270B9}", 11, L"OnRemoveChild", 1},
    {L"{6359FBF1-D373-4202-90E8-E696C37739D4}", 7, L"SetChildrenAddresses", 2},
    {L"{64A4310D-F9EE-411D-B4F9-51D3360DF359}", 7, L"ScanRequest", 3},
    {L"{64A4310D-F9EE-411D-B4F9-51D3360DF359}", 8, L"CancelAction", 2},
    {L"{036D1475-387B-11D4-86E1-00E0987270B9}", 7, L"SetFailSafeData", 2},
    {L"{036D1475-387B-11D4-86E1-00E0987270B9}", 8, L"GetFailSafeData", 2},
    // IDtmActiveXControl: Init, then PrepareToRelease
    {L"{036D1486-387B-11D4-86E1-00E0987270B9}", 7, L"Init", 4},
    {L"{036D1486-387B-11D4-86E1-00E0987270B9}", 8, L"PrepareToRelease", 1},
    // Frame interfaces that the DTM calls by slot
    {L"{5959F485-2C51-4A55-80A7-DD3C45D8BAF2}", 7, L"OpenActiveXControlRequest", 3},
    {L"{5959F485-2C51-4A55-80A7-DD3C45D8BAF2}", 8, L"CloseActiveXControlRequest", 2},
    {L"{036D1487-387B-11D4-86E1-00E0987270B9}", 8, L"LockDataSet", 2},
    {L"{036D1487-387B-11D4-86E1-00E0987270B9}", 9, L"UnlockDataSet", 2},
    {L"{036D1487-387B-11D4-86E1-00E0987270B9}", 10, L"GetXMLSchemaPath", 1},
    {L"{036D147A-387B-11D4-86E1-00E0987270B9}", 8, L"GetChildren", 3},
    {L"{036D147A-387B-11D4-86E1-00E0987270B9}", 9, L"CreateChild", 3},
    {L"{036D147A-387B-11D4-86E1-00E0987270B9}", 10, L"DeleteChild", 3},
    {L"{036D147A-387B-11D4-86E1-00E0987270B9}", 11, L"GetDTMForSystemTag", 2},
    {L"{036D147A-387B-11D4-86E1-00E0987270B9}", 14, L"ReleaseDTMForSystemTag", 2},
    {L"{15C19931-6161-11D4-A0A9-005004011A04}", 7, L"UserDialog", 3},
    {L"{494FFD2B-6E58-4E42-80DB-85EBDF6E2CF5}", 7, L"OnOnlineStateChanged", 2},
    {L"{515590B9-5177-474A-9310-708A3E785B2B}", 7, nullptr, 2},
    {L"{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}", 7, L"OnItemListResponse", 2},
    {L"{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}", 8, L"OnDeviceItemListChanged", anyCount},
    {L"{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}", 9, L"OnReadResponse", 2},
    {L"{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}", 10, L"OnWriteResponse", 2},
    // Satellite: the channel dictionary
    {L"{E4F31A10-45BF-11D4-BBB3-0060080993FF}", 7, L"FindChannel", 2},
    {L"{230EF792-64B5-4769-8777-704D4C9E8265}", 7, L"AddChannel", 2},
    {L"{230EF792-64B5-4769-8777-704D4C9E8265}", 8, L"RemoveAllChannels", 0},
    // IDTMBaseServices
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 7, L"CloseRequest", 1},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 8, L"TranslateText", 2},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 9, L"LockDataSet", 1},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 10, L"UnlockDataSet", 1},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 11, L"GetVersionInfo", 1},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 12, L"GetDTMInfo", 1},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 13, L"GetItem", 2},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 14, L"SetItem", 3},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 15, L"RegisterActiveXControl", 5},
    {L"{70EBB744-50D3-41DE-A132-2E4A967D6B4A}", 16, L"UnregisterActiveXControl", 3},
    // IDTMBaseServices2: the text of a key two places after IDTMBaseServices, GetDTMInfo eighth
    {L"{6563A3BC-9DCE-4D6C-8435-B9C4932192A7}", 10, nullptr, 2},
    {L"{6563A3BC-9DCE-4D6C-8435-B9C4932192A7}", 14, L"GetDTMInfo", 1},
    // IActiveXControlRegistration: register, then unregister, with the base services' arguments
    {L"{EB452898-962E-4299-BFC4-98F4C258DF3D}", 7, nullptr, 5},
    {L"{EB452898-962E-4299-BFC4-98F4C258DF3D}", 8, nullptr, 3},
    {L"{B8464836-297A-4AD8-9862-E5A5B78FBB18}", 7, L"UpdateUI", 2},
    // IChannelConfiguration
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 7, L"SetParameterXML", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 8, L"GetParameterXML", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 9, L"IsChannelProtected", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 10, L"GetChannelFlags", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 11, L"GetChannelId", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 12, L"SetChannelId", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 13, L"GetChannelTag", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 14, L"SetChannelTag", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 15, L"GetSupportedProtocolsXML", 1},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 16, L"AddSupportedProtocol", 2},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 17, nullptr, 5},
    {L"{1FDCA682-BC31-4637-8A27-A7A143D008E4}", 18, nullptr, 2},
    // IParameterAccess: the second GetViewData form carries a name of its own
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 7, L"GetLayoutDescription", 3},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 8, L"GetViewData", 4},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 9, nullptr, 3},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 10, L"GetParameterDescription", 4},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 11, L"SetEngineeringValue", 4},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 12, L"RequestParameterRead", 5},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 13, L"RequestParameterWrite", 5},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 14, L"CancelParameterRead", 3},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 15, L"CancelParameterWrite", 3},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 16, L"ManageEditSession", 4},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 17, L"GetFunctionCallKind", 2},
    {L"{DA3367B7-D428-4EC1-B193-ADE5705DCC33}", 18, L"GetLayoutDescriptionForMenu", 4},
    {L"{784AD341-6D8D-40BE-8D35-60954412B711}", 7, L"ShowMessage", 3},
    {L"{784AD341-6D8D-40BE-8D35-60954412B711}", 8, L"ShowDialog", 6},
    {L"{71CBCEDA-2813-4B89-A42A-5C6A45A381AF}", 7, L"ExecuteMethod", 3},
    {L"{71CBCEDA-2813-4B89-A42A-5C6A45A381AF}", 8, L"CancelMethod", 2},
    {L"{71CBCEDA-2813-4B89-A42A-5C6A45A381AF}", 9, L"SetMethodResponse", 2},
    {L"{E8647FB8-7ACD-4BAB-AB1D-3D625A3C2BE0}", 7, L"GetObserveUIParameters", 1},
};

// Methods that callers reach by name only; their arguments are fixed, their places are not.
struct NamedRow
{
    const wchar_t* iid;
    const wchar_t* name;
    // Counted as in the slot table, with the return value included. There is no value for "not
    // fixed" here, because the test always compares it.
    int parameters;
};

// An interface may appear in both tables: IFdtContainer's SaveRequest is listed here, while its
// methods at slots 8 to 10 are held to their places above.
const NamedRow named[] = {
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnParameterChanged", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnFunctionChanged", 1},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnInvokedFunctionFinished", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnApplicationClosed", 1},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnPreparedToRelease", 1},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnScanResponse", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnErrorMessage", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnOnlineStateChanged", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnPreparedToReleaseCommunication", 1},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnProgress", 4},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnUploadFinished", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnDownloadFinished", 2},
    {L"{F15BA42E-BBF1-42ED-8009-7F664A002CFB}", L"OnPrint", 2},
    {L"{036D1479-387B-11D4-86E1-00E0987270B9}", L"OnStartTransaction", 2},
    {L"{036D1479-387B-11D4-86E1-00E0987270B9}", L"OnEndTransaction", 2},
    {L"{036D1479-387B-11D4-86E1-00E0987270B9}", L"OnAuditTrailEvent", 2},
    {L"{036D1487-387B-11D4-86E1-00E0987270B9}", L"SaveRequest", 2},
};

// Finds the library through the interface table, so the other tables give an id and nothing more.
std::optional<Library> LibraryOf(const GUID& iid)
{
    for (const auto& row : interfaces)
    {
        // Compared as GUIDs and not as text, so the case of the hexadecimal digits makes no
        // difference between tables.
        if (IsEqualGUID(ParseGuid(row.iid), iid))
        {
            return row.library;
        }
    }
    // Means that a row of another table names an interface without a row in the interface table.
    // The caller reports that as a mistake in the tables.
    return std::nullopt;
}

// Takes an id from the tables to the list of methods: library, dispatch half, vtable half, then
// the overload above. Problems on the way are recorded and give an empty list, so the caller's own
// lookup fails as well.
std::vector<Method> MethodsOf(const wchar_t* iidText)
{
    const GUID iid = ParseGuid(iidText);
    const auto library = LibraryOf(iid);
    // Not fatal, because ASSERT needs a function that returns void; the check below leaves
    // instead.
    EXPECT_TRUE(library) << "interface missing from the interface table";
    if (!library)
    {
        return {};
    }
    const auto typeLib = Load(*library);
    ComPtr<ITypeInfo> info;
    // The null check must stand first, as Load returns null after a failure.
    if (!typeLib || FAILED(typeLib->GetTypeInfoOfGuid(iid, &info)))
    {
        ADD_FAILURE() << "interface not in its type library";
        return {};
    }
    const auto vtable = VtableHalf(info.Get());
    // No failure is added here for a missing vtable half; EveryInterfaceIsDualWithItsIdentifier
    // reports that one. The returned entries own their names, so the library may be released on
    // return.
    return vtable ? MethodsOf(vtable.Get()) : std::vector<Method>{};
}

TEST(TypeLibrary, MethodsSitAtTheirSlots)
{
    // The library is loaded anew for each row, so no state passes from one row to the next.
    for (const auto& row : slots)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(row.iid)) << " slot " << row.slot);
        const auto methods = MethodsOf(row.iid);
        // Searches by slot and not by name, so a method that moved shows up as a wrong name at the
        // expected place.
        const auto found =
            std::find_if(methods.begin(), methods.end(), [&](const Method& m) { return m.slot == row.slot; });
        // Has to be an ASSERT: the lines below read through found, which must not be the end
        // iterator.
        ASSERT_NE(found, methods.end()) << "no method at this slot";
        if (row.name)
        {
            // Compares the texts, since found->name is a std::wstring. IDtm's slot 8, for example,
            // has to be InitNew.
            EXPECT_EQ(found->name, row.name);
        }
        // Skipped for IDtmSingleDeviceDataAccessEvents' slot 8, whose name is fixed but not its
        // arguments.
        if (row.parameters != anyCount)
        {
            EXPECT_EQ(found->parameters, row.parameters);
        }
    }
}

TEST(TypeLibrary, NamedMethodsExistWithTheirArguments)
{
    for (const auto& row : named)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(row.iid)) << " "
                                        << testing::PrintToString(std::wstring(row.name)));
        const auto methods = MethodsOf(row.iid);
        // The slot plays no part here, so these methods may move within their interface without
        // failing the test.
        const auto found =
            std::find_if(methods.begin(), methods.end(), [&](const Method& m) { return m.name == row.name; });
        // Ends the test if the name is absent, since the next line reads the entry that was found.
        ASSERT_NE(found, methods.end());
        EXPECT_EQ(found->parameters, row.parameters);
    }
}

// Slots of one interface follow each other from 7 without a gap, and the dispatch ids are
// unique, so the vtable that a header declares is the one that the library describes.
TEST(TypeLibrary, SlotsAreDenseAndDispatchIdsUnique)
{
    for (const auto& row : interfaces)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        // An interface without methods of its own, such as IDTMCore, gives an empty list, and the
        // loops below do not run.
        const auto methods = MethodsOf(row.iid);
        for (std::size_t i = 0; i < methods.size(); ++i)
        {
            // Index 0 must be slot 7, index 1 slot 8, and so on; IDtm's twelfth method ends at 18.
            // This also requires the library to list its methods in vtable order.
            EXPECT_EQ(methods[i].slot, static_cast<int>(7 + i));
            // Looks back at earlier methods only, so a pair is compared once and a method is never
            // compared with itself.
            for (std::size_t j = 0; j < i; ++j)
            {
                // A caller by name resolves the name to this id first, so two methods with one id
                // could not be told apart. A property with both get and put shares one id and
                // would fail here.
                EXPECT_NE(methods[i].dispid, methods[j].dispid);
            }
        }
    }
}

// The identity of a library as registration and LoadRegTypeLib use it: id, major and minor
// version, next to the name that the library gives itself.
struct LibraryRow
{
    Library library;
    const wchar_t* name;
    const wchar_t* libid;
    const IID& headerLibid;
    WORD major;
    WORD minor;
};

// Fdt is the one with a minor version, 20100, which fits a WORD (at most 65535). The other five
// are version 1.0.
const LibraryRow libraries[] = {
    {Library::Fdt, L"Fdt100", L"{036D1471-387B-11D4-86E1-00E0987270B9}", LIBID_Fdt100, 1, 20100},
    {Library::HalvoxSatellite, L"HALVOXSATELLITE_01Lib", L"{DD211953-899F-40E4-AD06-8E63E0C6F43E}",
     LIBID_HALVOXSATELLITE_01Lib, 1, 0},
    {Library::MireloSatellite, L"MIRELOSATELLITELib", L"{DF09513A-9193-473D-81AE-1F42E31CA6D7}",
     LIBID_MIRELOSATELLITELib, 1, 0},
    {Library::MireloObserveSatellite, L"MireloObserveSatelliteLib", L"{5B728B2D-5152-4C77-8925-FA421F3E46CF}",
     LIBID_MireloObserveSatelliteLib, 1, 0},
    {Library::QuolanDtm, L"Quolan_HART_DTMLib", L"{47322593-2C95-48B0-AE9E-CD2D9BD8019D}", LIBID_Quolan_HART_DTMLib, 1,
     0},
    {Library::QuolanOnlineUI, L"QuolanOnlineUILib", L"{39F0A74A-E041-44BA-AD53-C00DC936BC7B}", LIBID_QuolanOnlineUILib,
     1, 0},
};

TEST(TypeLibrary, LibrariesCarryTheirIdentifiersAndVersions)
{
    for (const auto& row : libraries)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        const GUID libid = ParseGuid(row.libid);
        // The text is compared with the header here and with the loaded library below, so a
        // failure tells which of the two moved.
        EXPECT_TRUE(IsEqualGUID(libid, row.headerLibid));
        const auto typeLib = Load(row.library);
        ASSERT_TRUE(typeLib);
        // Released by hand, as TypeAttrPtr handles the attributes of a type and not those of a
        // library.
        TLIBATTR* attr = nullptr;
        ASSERT_HRESULT_SUCCEEDED(typeLib->GetLibAttr(&attr));
        EXPECT_TRUE(IsEqualGUID(attr->guid, libid));
        EXPECT_EQ(attr->wMajorVerNum, row.major);
        EXPECT_EQ(attr->wMinorVerNum, row.minor);
        // Between GetLibAttr and this line stand only EXPECTs, which do not leave the test, so the
        // release is reached even after a mismatch.
        typeLib->ReleaseTLibAttr(attr);
        BSTR name = nullptr;
        // Index -1 asks for the library's own name instead of that of one of its types.
        ASSERT_HRESULT_SUCCEEDED(typeLib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
        EXPECT_EQ(std::wstring(name), row.name);
        SysFreeString(name);
    }
}

TEST(TypeLibrary, DtmLibraryHasItsRegisteredHelpTexts)
{
    const auto typeLib = Load(Library::QuolanDtm);
    ASSERT_TRUE(typeLib);
    // Reads the help text of a type, or that of the library itself when info is null.
    const auto helpOf = [&](ITypeInfo* info) {
        BSTR text = nullptr;
        const HRESULT hr = info ? info->GetDocumentation(MEMBERID_NIL, nullptr, &text, nullptr, nullptr)
                                : typeLib->GetDocumentation(-1, nullptr, &text, nullptr, nullptr);
        // A failed call and an absent help text both become an empty text, which equals none of
        // the expected ones.
        std::wstring result(SUCCEEDED(hr) && text ? text : L"");
        // Runs on each path, as SysFreeString ignores null.
        SysFreeString(text);
        return result;
    };
    EXPECT_EQ(helpOf(nullptr), L"TolvanetQuolan HART DTM 1.0 Type Library");
    ComPtr<ITypeInfo> coclass, core;
    // Both lookups are fatal on failure: a null pointer would make helpOf answer with the
    // library's text instead of the type's.
    ASSERT_HRESULT_SUCCEEDED(
        typeLib->GetTypeInfoOfGuid(ParseGuid(L"{3286F37E-DACA-4F6B-8450-4BD7878F6943}"), &coclass));
    ASSERT_HRESULT_SUCCEEDED(typeLib->GetTypeInfoOfGuid(IID_IDTMCore, &core));
    EXPECT_EQ(helpOf(coclass.Get()), L"DTMCore Class");
    EXPECT_EQ(helpOf(core.Get()), L"IDTMCore Interface");
    // It holds the class and IDTMCore only.
    EXPECT_EQ(typeLib->GetTypeInfoCount(), 2u);
}

// A creatable class with its interfaces in the order in which the library lists them: the default
// one first, then the others.
struct CoclassRow
{
    Library library;
    const wchar_t* name;
    const wchar_t* clsid;
    const CLSID& headerClsid;
    const wchar_t* defaultInterface;
    // Only a view, so the array behind it must live as long as the table. {} stands for a class
    // with no interface beyond the default.
    std::span<const wchar_t* const> others;
};

// A named array at namespace scope, which gives the span in the table below storage that lasts for
// the whole run.
constexpr const wchar_t* dictionaryOthers[] = {L"IChannelRegistry"};

const CoclassRow coclasses[] = {
    {Library::QuolanDtm, L"DTMCore", L"{3286F37E-DACA-4F6B-8450-4BD7878F6943}", CLSID_DTMCore, L"IDTMCore", {}},
    {Library::HalvoxSatellite, L"ChannelDictionary", L"{1F876E6A-6836-4A46-A725-71C7CC9E8772}", CLSID_ChannelDictionary,
     L"IChannelDictionary", dictionaryOthers},
    {Library::QuolanOnlineUI, L"UICtrl", L"{FA2F1E3E-C01C-4266-A5EF-96E9D1F45F38}", CLSID_UICtrl, L"IUICtrl", {}},
};

TEST(TypeLibrary, ClassesNameTheirInterfaces)
{
    for (const auto& row : coclasses)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        const GUID clsid = ParseGuid(row.clsid);
        // Text against header first; the text is then what the library is searched for.
        EXPECT_TRUE(IsEqualGUID(clsid, row.headerClsid));
        const auto typeLib = Load(row.library);
        ASSERT_TRUE(typeLib);
        ComPtr<ITypeInfo> info;
        ASSERT_HRESULT_SUCCEEDED(typeLib->GetTypeInfoOfGuid(clsid, &info));
        EXPECT_EQ(NameOf(info.Get()), row.name);
        const auto attr = AttrOf(info.Get());
        // Fatal, because the interface list read below has the expected meaning only for a class.
        ASSERT_EQ(attr->typekind, TKIND_COCLASS);
        // Keeps the index into others within bounds in the loop below. ChannelDictionary must have
        // 2 entries, its default and IChannelRegistry; DTMCore and UICtrl have 1.
        ASSERT_EQ(attr->cImplTypes, 1 + row.others.size());

        for (UINT i = 0; i < attr->cImplTypes; ++i)
        {
            HREFTYPE ref = 0;
            INT flags = 0;
            ASSERT_HRESULT_SUCCEEDED(info->GetRefTypeOfImplType(i, &ref));
            // The flags belong to the link between class and interface and not to the interface
            // itself, so they are asked from the class.
            ASSERT_HRESULT_SUCCEEDED(info->GetImplTypeFlags(i, &flags));
            ComPtr<ITypeInfo> implemented;
            if (i == 0)
            {
                // The first place is not enough: the flag is what marks the interface that a
                // caller gets when it names only the class.
                EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
                ASSERT_HRESULT_SUCCEEDED(info->GetRefTypeInfo(ref, &implemented));
                EXPECT_EQ(NameOf(implemented.Get()), row.defaultInterface);
            }
            else
            {
                ASSERT_HRESULT_SUCCEEDED(info->GetRefTypeInfo(ref, &implemented));
                // The default interface takes index 0, so others is shifted by one: i = 1 reads
                // others[0], which is IChannelRegistry for ChannelDictionary.
                EXPECT_EQ(NameOf(implemented.Get()), row.others[i - 1]);
            }
        }
    }
}

// Each interface is described by one library only: a second description of it would register a
// second, competing type library for the same interface id.
TEST(TypeLibrary, NoLibraryRedescribesAnotherOnesInterfaces)
{
    // Written out by hand, as an enum cannot be iterated. A library added to the enum is checked
    // here only once it is listed too.
    const Library all[] = {
        Library::Fdt,       Library::HalvoxSatellite, Library::MireloSatellite, Library::MireloObserveSatellite,
        Library::QuolanDtm, Library::QuolanOnlineUI};
    for (const auto library : all)
    {
        const auto typeLib = Load(library);
        ASSERT_TRUE(typeLib);
        for (const auto& row : interfaces)
        {
            // In its own library the interface has to be found, which
            // EveryInterfaceIsDualWithItsIdentifier checks.
            if (row.library == library)
            {
                continue;
            }
            ComPtr<ITypeInfo> info;
            // Expects this exact code and not just a failure, so an error of another kind does not
            // pass for an interface that is absent.
            EXPECT_EQ(typeLib->GetTypeInfoOfGuid(ParseGuid(row.iid), &info), TYPE_E_ELEMENTNOTFOUND)
                << testing::PrintToString(std::wstring(row.name)) << " in library " << static_cast<int>(library);
        }
    }
}
} // namespace
