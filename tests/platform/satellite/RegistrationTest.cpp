// Registration of the satellite DLL: what it writes, what it leaves to others, and that
// unregistration leaves the registry as it was. These tests unregister the DLL for a moment,
// so CTest runs them alone.
#include "platform/satellite/SatelliteSupport.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::ReadString;
using testing_support::RegistrySnapshot;
using testing_support::TakeSnapshot;

// Runs regsvr32 as a separate process and turns its outcome into an HRESULT: S_OK for exit code 0,
// E_FAIL for another exit code, and a Win32 error if it could not start or took longer than a
// minute.
HRESULT RunRegsvr32(const std::wstring& options, const std::wstring& path)
{
    // The quotes keep a path with spaces as one argument, so "/s /u" gives regsvr32.exe /s /u
    // "path". The string is not const because CreateProcessW may write to the command line buffer.
    std::wstring command = L"regsvr32.exe " + options + L" \"" + path + L"\"";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    const com::Handle processHandle(process.hProcess);
    const com::Handle threadHandle(process.hThread);
    if (WaitForSingleObject(processHandle.Get(), 60'000) != WAIT_OBJECT_0)
    {
        // A process left running could still change the registry while later steps take their
        // snapshots.
        TerminateProcess(processHandle.Get(), 1);
        return HRESULT_FROM_WIN32(WAIT_TIMEOUT);
    }
    // Starting at 1 makes a failed GetExitCodeProcess count as a failure.
    DWORD code = 1;
    GetExitCodeProcess(processHandle.Get(), &code);
    return code == 0 ? S_OK : E_FAIL;
}

// Loads the DLL into the test process so that tests can call its entry points directly, and
// records the registry before a test changes it. The DLL must already be registered, since its
// path is read from its own class entry.
class SatelliteRegistration : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        path = testing_support::SatellitePath();
        ASSERT_NE(path, L"<absent>") << "the test run registers the satellite DLL first";
        registered = TakeSnapshot(HKEY_CLASSES_ROOT, keys);
        module.Reset();
        *module.Out() = LoadLibraryW(path.c_str());
        ASSERT_TRUE(module);
    }
    // Whatever a test did, the DLL is registered again as the run had registered it.
    void TearDown() override
    {
        EXPECT_HRESULT_SUCCEEDED(Entry("DllRegisterServer")());
        EXPECT_EQ(TakeSnapshot(HKEY_CLASSES_ROOT, keys), registered);
        module.Reset();
        CoUninitialize();
    }

    using EntryPoint = HRESULT(STDAPICALLTYPE*)();
    EntryPoint Entry(const char* name) const
    {
        return reinterpret_cast<EntryPoint>(GetProcAddress(module.Get(), name));
    }

    // Checks chosen entries instead of the whole snapshot, because it also runs while a foreign
    // interface entry is present, and the keys then differ from the recorded ones.
    void ExpectRegistered() const
    {
        const std::wstring clsid = L"CLSID\\{1F876E6A-6836-4A46-A725-71C7CC9E8772}";
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32"), path);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
#ifdef _WIN64
        const std::wstring file = L"\\1.0\\0\\win64";
#else
        const std::wstring file = L"\\1.0\\0\\win32";
#endif
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"TypeLib\\{DD211953-899F-40E4-AD06-8E63E0C6F43E}" + file), path);
        // A number after the file name selects a type library resource within the DLL. The first
        // library is registered with the bare path, the other two as resources 2 and 3.
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"TypeLib\\{DF09513A-9193-473D-81AE-1F42E31CA6D7}" + file),
                  path + L"\\2");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"TypeLib\\{5B728B2D-5152-4C77-8925-FA421F3E46CF}" + file),
                  path + L"\\3");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Interface\\{E4F31A10-45BF-11D4-BBB3-0060080993FF}\\TypeLib"),
                  L"{DD211953-899F-40E4-AD06-8E63E0C6F43E}");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Interface\\{230EF792-64B5-4769-8777-704D4C9E8265}\\ProxyStubClsid32"),
                  L"{00020424-0000-0000-C000-000000000046}");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Interface\\" + com::GuidText(IID_IObserveUIAccess) + L"\\TypeLib"),
                  L"{5B728B2D-5152-4C77-8925-FA421F3E46CF}");
    }

    const std::vector<std::wstring> keys = testing_support::SatelliteKeys();
    std::wstring path;
    // The state found in SetUp, which TearDown compares with the result of its own registration.
    RegistrySnapshot registered;
    com::Library module;
};

// Unregisters twice: first from the registration the test run made, then from the one regsvr32
// made here. Both must end in the same empty snapshot.
TEST_F(SatelliteRegistration, Regsvr32RegistersAndUnregistersLeavingNothingBehind)
{
    ASSERT_HRESULT_SUCCEEDED(RunRegsvr32(L"/s /u", path));
    const RegistrySnapshot unregistered = TakeSnapshot(HKEY_CLASSES_ROOT, keys);
    // The streamed operands are evaluated only if the check fails, so begin() is not dereferenced
    // on an empty snapshot.
    EXPECT_TRUE(unregistered.empty()) << unregistered.size() << " keys left, the first "
                                      << testing::PrintToString(unregistered.begin()->first);

    ASSERT_HRESULT_SUCCEEDED(RunRegsvr32(L"/s", path));
    ExpectRegistered();
    EXPECT_EQ(TakeSnapshot(HKEY_CLASSES_ROOT, keys), registered);

    ASSERT_HRESULT_SUCCEEDED(RunRegsvr32(L"/s /u", path));
    EXPECT_EQ(TakeSnapshot(HKEY_CLASSES_ROOT, keys), unregistered);
}

struct ForeignCase
{
    const char* name;
    std::vector<com::RegistryValue> values;
};

// An interface that someone else registered keeps its marshalling entry: registration neither
// overwrites it nor does unregistration remove it.
TEST_F(SatelliteRegistration, KeepsTheInterfaceEntriesOfOthers)
{
    const std::wstring update = L"Interface\\" + com::GuidText(IID_IUpdateUI);
    // The first row has the same proxy class that ExpectRegistered looks for but another type
    // library and version; the second has another proxy and no type library at all.
    const ForeignCase cases[] = {
        {"registered through another library",
         {{update, L"", L"IUpdateUI"},
          {update + L"\\ProxyStubClsid32", L"", L"{00020424-0000-0000-C000-000000000046}"},
          {update + L"\\TypeLib", L"", L"{0A1B2C3D-0000-4000-8000-000000000001}"},
          {update + L"\\TypeLib", L"Version", L"2.0"}}},
        {"registered with a proxy of its own",
         {{update, L"", L"IUpdateUI"},
          {update + L"\\ProxyStubClsid32", L"", L"{0A1B2C3D-0000-4000-8000-000000000002}"}}},
    };
    for (const ForeignCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The foreign entry has to be there before registration, so the DLL's own entries are
        // removed first.
        ASSERT_HRESULT_SUCCEEDED(Entry("DllUnregisterServer")());
        com::Write(HKEY_CLASSES_ROOT, {update, row.values, {}});
        const RegistrySnapshot before = TakeSnapshot(HKEY_CLASSES_ROOT, keys);
        const RegistrySnapshot seeded = TakeSnapshot(HKEY_CLASSES_ROOT, {update});
        // Without this, a seed that was never written would make the later comparison one of two
        // empty snapshots.
        ASSERT_FALSE(seeded.empty());

        ASSERT_HRESULT_SUCCEEDED(Entry("DllRegisterServer")());
        ExpectRegistered();
        EXPECT_EQ(TakeSnapshot(HKEY_CLASSES_ROOT, {update}), seeded);

        ASSERT_HRESULT_SUCCEEDED(Entry("DllUnregisterServer")());
        EXPECT_EQ(TakeSnapshot(HKEY_CLASSES_ROOT, keys), before);
        // The DLL leaves this entry alone, so the test must delete it. Otherwise it would still be
        // there for the next row and for the registration in TearDown, whose snapshot would then
        // differ.
        testing_support::DeleteTree(HKEY_CLASSES_ROOT, update);
    }
}
} // namespace
