#pragma once
// Table-driven registration of an in-process server and its exact undoing.
//
// What a server writes is a list of sets. A set is the keys under one root key; its owner value
// tells whose they are. Registration writes a set that is free or ours, and one that belongs to
// someone else only when the set may take it over (a class of ours, a library of ours). It never
// takes over the marshalling entry of an interface that someone else registered. Unregistration
// touches only sets that are ours: it deletes the values that hold what registration wrote and
// then the keys of the set that are left empty, nothing else.
#include "platform/com/ClassFactory.h"

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace com
{
// A REG_SZ value; an empty name is the key's default value.
struct RegistryValue
{
    std::wstring key;
    std::wstring name;
    std::wstring data;
};

struct RegistrySet
{
    std::wstring root;
    std::vector<RegistryValue> values; // each key lies at or under root
    RegistryValue owner;               // ours when it holds this data
    bool takeOver = true;              // write over a set that is someone else's
};

enum class EOwnership
{
    Free,   // the root key does not exist
    Ours,   // the owner value holds our data
    Foreign // the root key exists and the owner value holds something else, or nothing
};

EOwnership OwnershipOf(HKEY root, const RegistrySet& set);
// Both throw _com_error on a registry failure. Write answers whether the set was written.
bool Write(HKEY root, const RegistrySet& set);
void Remove(HKEY root, const RegistrySet& set);

// The class key (and ProgID key) of each class, served by the module at modulePath.
std::vector<RegistrySet> ClassSets(std::span<const ClassEntry> classes, std::wstring_view modulePath);

// The library in TYPELIB resource `resource` of the module, and the marshalling entries of the
// dual and oleautomation interfaces that it defines (through the automation marshaller).
std::vector<RegistrySet> TypeLibrarySets(std::wstring_view modulePath, UINT resource);

// DllRegisterServer and DllUnregisterServer of the module this code is linked into, under
// HKEY_CLASSES_ROOT. A registration that fails half-way is undone.
HRESULT RegisterServer(std::span<const ClassEntry> classes, std::span<const UINT> typeLibraries) noexcept;
HRESULT UnregisterServer(std::span<const ClassEntry> classes, std::span<const UINT> typeLibraries) noexcept;

// A module that serves one class with a versioned and a version-independent ProgID, under an
// application identifier that is also found by the module's file name, and its own type library.
struct ServerModule
{
    const ClassEntry* entry; // its progId is the versioned one
    const wchar_t* versionIndependentProgId;
    const wchar_t* appId;
    const wchar_t* appName;
    const wchar_t* moduleName; // the file name under AppID
    const wchar_t* typeLibraryId;
    UINT typeLibraryResource;
};

// In registration order: application identifier, the class with its ProgIDs, the module's type
// library. The class key carries VersionIndependentProgID, Programmable, AppID and TypeLib, then
// `classValues`, whose keys are relative to the class key (empty for the class key itself).
std::vector<RegistrySet> ServerSets(const ServerModule& module, std::wstring_view modulePath,
                                    std::span<const RegistryValue> classValues);

using SetsOfModule = std::vector<RegistrySet> (*)(std::wstring_view modulePath);

// DllRegisterServer and DllUnregisterServer of a module whose sets `sets` makes from the path
// of the module this code is linked into. Both run under the system default locale, as type
// library registration expects; a registration that fails half-way is undone.
HRESULT RegisterModule(SetsOfModule sets) noexcept;
HRESULT UnregisterModule(SetsOfModule sets) noexcept;

std::wstring GuidText(REFGUID guid);
} // namespace com
