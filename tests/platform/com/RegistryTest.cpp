// Registration sets: what is written over whose keys, and that removal undoes exactly that.
#include "platform/com/Registry.h"
#include "platform/com/Module.h"
#include "platform/com/RegistrySnapshot.h"
#include "platform/com/TestObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using Flat = std::map<std::wstring, std::wstring>;

// Lies under HKEY_CURRENT_USER, where an ordinary account may write. The fixture deletes the whole
// tree, so nothing that must survive a test run belongs below it.
const std::wstring scratch = L"Software\\QuolanTests\\Registry";

// "key" for every key under the scratch root and "key|name" = data for every value.
Flat Flatten()
{
    // The result starts with the keys' own entries, so a key left behind without values still
    // shows up as a difference.
    Flat flat;
    // A missing Thing key gives an empty map, which is the state that the "free" case expects
    // after removal.
    for (const auto& [key, values] : testing_support::TakeSnapshot(HKEY_CURRENT_USER, {scratch + L"\\Thing"}))
    {
        // The extra 1 drops the backslash after the scratch root, so
        // "Software\QuolanTests\Registry\Thing\Server" becomes "Thing\Server".
        const std::wstring relative = key.substr(scratch.size() + 1);
        flat[relative] = L"";
        for (const auto& [name, data] : values)
        {
            // Assumes string data stored with its terminating null: "Thing" takes 12 bytes, and 12
            // / 2 - 1 gives 5 characters.
            flat[relative + L"|" + name] = std::wstring(reinterpret_cast<const wchar_t*>(data.bytes.data()),
                                                        data.bytes.size() / sizeof(wchar_t) - 1);
        }
    }
    return flat;
}

// Puts entries of Flatten's "key|name" form into the registry. Each one goes in as a set of its
// own, rooted at scratch and without an owner value, so Thing's ownership has no part in it.
void Seed(const Flat& values)
{
    for (const auto& [path, data] : values)
    {
        // "Thing\Server|Model" splits into the key "Thing\Server" and the name "Model". With
        // nothing after the bar, or no bar at all, the name is empty and the key's default value
        // is written.
        const auto bar = path.find(L'|');
        com::Write(HKEY_CURRENT_USER, {scratch,
                                       {{scratch + L"\\" + path.substr(0, bar),
                                         bar == std::wstring::npos ? L"" : path.substr(bar + 1), data}}});
    }
}

// The set under test: three values, then the value whose data tells the owner (the default value
// of Server), then whether foreign keys may be overwritten.
com::RegistrySet ThingSet(bool takeOver)
{
    const std::wstring thing = scratch + L"\\Thing";
    return {thing,
            {{thing, L"", L"Thing"},
             {thing + L"\\Server", L"", L"C:\\ours.dll"},
             {thing + L"\\Server", L"Model", L"Apartment"}},
            {thing + L"\\Server", L"", L"C:\\ours.dll"},
            takeOver};
}

// What Flatten returns once ThingSet is written into an empty scratch root; a change to one needs
// the same change to the other.
const Flat written = {{L"Thing", L""},
                      {L"Thing|", L"Thing"},
                      {L"Thing\\Server", L""},
                      {L"Thing\\Server|", L"C:\\ours.dll"},
                      {L"Thing\\Server|Model", L"Apartment"}};

struct SetCase
{
    const char* name;
    // In Seed's form. Parent keys need no entries, as writing a value creates them.
    Flat before;
    bool takeOver;
    com::EOwnership ownership;
    bool written;
    // The complete state, with an entry for each surviving key as well as each value.
    Flat afterRemoval;
};

// Clears the root before a test too, because a run that was aborted never reached its TearDown.
class RegistrySetTest : public testing::Test
{
protected:
    void SetUp() override { testing_support::DeleteTree(HKEY_CURRENT_USER, scratch); }
    void TearDown() override { testing_support::DeleteTree(HKEY_CURRENT_USER, scratch); }
};

TEST_F(RegistrySetTest, WritesWhatIsFreeOrOursAndRemovesExactlyIt)
{
    // Removal deletes values that hold our data and then keys that are left empty: beside Other,
    // Server goes but Thing stays. In the last row the overwritten foreign path is not restored;
    // only Note survives.
    const SetCase cases[] = {
        {"free", {}, false, com::EOwnership::Free, true, {}},
        {"ours, beside a key of someone else",
         {{L"Thing\\Server|", L"C:\\OURS.DLL"}, {L"Thing\\Other|", L"kept"}},
         false,
         com::EOwnership::Ours,
         true,
         {{L"Thing", L""}, {L"Thing\\Other", L""}, {L"Thing\\Other|", L"kept"}}},
        {"someone else's, kept",
         {{L"Thing\\Server|", L"C:\\theirs.dll"}},
         false,
         com::EOwnership::Foreign,
         false,
         {{L"Thing", L""}, {L"Thing\\Server", L""}, {L"Thing\\Server|", L"C:\\theirs.dll"}}},
        {"someone else's without an owner value, kept",
         {{L"Thing|Note", L"theirs"}},
         false,
         com::EOwnership::Foreign,
         false,
         {{L"Thing", L""}, {L"Thing|Note", L"theirs"}}},
        {"someone else's, taken over",
         {{L"Thing\\Server|", L"C:\\theirs.dll"}, {L"Thing|Note", L"theirs"}},
         true,
         com::EOwnership::Foreign,
         true,
         {{L"Thing", L""}, {L"Thing|Note", L"theirs"}}},
    };
    for (const SetCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole test, so without this a row would start from the remains
        // of the row before it.
        testing_support::DeleteTree(HKEY_CURRENT_USER, scratch);
        Seed(row.before);
        // Read back instead of taken from the row, since seeding "Thing|Note" also creates the
        // entry "Thing".
        const Flat before = Flatten();
        const com::RegistrySet set = ThingSet(row.takeOver);
        // Must come before Write, which puts our own path into the owner value.
        EXPECT_EQ(com::OwnershipOf(HKEY_CURRENT_USER, set), row.ownership);

        EXPECT_EQ(com::Write(HKEY_CURRENT_USER, set), row.written);
        Flat expected = row.written ? written : before;
        if (row.written)
        {
            for (const auto& [path, data] : before)
            {
                // emplace leaves existing entries alone, so the set's data wins: after a takeover
                // Server keeps "C:\ours.dll" while the foreign Note is added.
                expected.emplace(path, data);
            }
        }
        EXPECT_EQ(Flatten(), expected);

        // Also called when nothing was written; the foreign keys must then come through untouched.
        com::Remove(HKEY_CURRENT_USER, set);
        EXPECT_EQ(Flatten(), row.afterRemoval);
    }
}

TEST_F(RegistrySetTest, RemovalKeepsAValueThatSomeoneChangedSince)
{
    const com::RegistrySet set = ThingSet(false);
    com::Write(HKEY_CURRENT_USER, set);
    // Changes one written value behind the set's back. Its data no longer matches, so it stays and
    // keeps the keys Server and Thing alive, while both default values go.
    Seed({{L"Thing\\Server|Model", L"Both"}});
    com::Remove(HKEY_CURRENT_USER, set);
    EXPECT_EQ(Flatten(), (Flat{{L"Thing", L""}, {L"Thing\\Server", L""}, {L"Thing\\Server|Model", L"Both"}}));
}

TEST(TypeLibraryRegistration, WritesTheLibraryAndItsInterfacesAndLeavesNothingBehind)
{
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const std::wstring library = L"TypeLib\\{2B0254E2-068D-431F-85CC-525126868127}";
    const std::wstring sink = L"Interface\\{8EE14A0D-67E2-4959-930D-2DB817BA1340}";
    // The comparison is with this state and not with an empty registry, so it does not matter
    // whether the keys existed before.
    const auto before = testing_support::TakeSnapshot(HKEY_CLASSES_ROOT, {library, sink});
    {
        // The block ends this object's life before the second snapshot. The library loaded below
        // is declared later and so is released first, while still registered.
        testing_support::ScopedFrameLibrary registered;
        using testing_support::ReadString;
        const std::wstring path = com::Module::Path();
#ifdef _WIN64
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, library + L"\\1.0\\0\\win64"), path);
#else
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, library + L"\\1.0\\0\\win32"), path);
#endif
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, library + L"\\1.0"), L"Quolan test frame sink library");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, sink), L"ISinkFrameOrder");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, sink + L"\\ProxyStubClsid32"),
                  L"{00020424-0000-0000-C000-000000000046}");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, sink + L"\\TypeLib"), L"{2B0254E2-068D-431F-85CC-525126868127}");
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, sink + L"\\TypeLib", L"Version"), L"1.0");

        com::Ptr<ITypeLib> loaded;
        // Finds the library through the registry by id and version 1.0, so it shows that the
        // entries work together and not just that they are there.
        EXPECT_HRESULT_SUCCEEDED(LoadRegTypeLib(LIBID_QuolanTestFrameLib, 1, 0, 0, &loaded));
    }
    EXPECT_EQ(testing_support::TakeSnapshot(HKEY_CLASSES_ROOT, {library, sink}), before);
    CoUninitialize();
}
} // namespace
