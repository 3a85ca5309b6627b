/*
 * Builds lists of registry sets from class tables and type libraries, and writes them under
 * HKEY_CLASSES_ROOT or takes them out again. ClassSets, TypeLibrarySets and ServerSets only
 * compute sets; WriteAll and RemoveAll hand these one by one to Write and Remove, where ownership
 * decides what is touched. Unregistration computes its list afresh and walks it backwards, so the
 * builders must give the same data both times, or Remove no longer recognises what was written.
 * Failures travel as exceptions up to the four noexcept entry points, which run their work inside
 * Guard and answer an HRESULT.
 */
#include "platform/com/Registry.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Guard.h"
#include "platform/com/Module.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

namespace com
{
namespace
{
// The automation marshallers: dual and oleautomation interfaces, and pure dispinterfaces.
constexpr wchar_t interfaceMarshaller[] = L"{00020424-0000-0000-C000-000000000046}";
constexpr wchar_t dispatchMarshaller[] = L"{00020420-0000-0000-C000-000000000046}";

// The registry functions take a null name for a key's default value. The pointer belongs to `name`
// and is good only while that string lives unchanged.
const wchar_t* NameOrDefault(const std::wstring& name)
{
    return name.empty() ? nullptr : name.c_str();
}

// Ignores case, so a module path or GUID that was stored in other capitals still counts as the
// same data.
bool SameText(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Gives nothing for a missing key, a missing value or one that is not text. REG_EXPAND_SZ text
// comes back with its variables unexpanded.
std::optional<std::wstring> ReadText(HKEY root, const RegistryValue& value)
{
    RegKey key;
    if (RegOpenKeyExW(root, value.key.c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
    {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), NameOrDefault(value.name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
    {
        return std::nullopt;
    }
    // Registry text may be stored without a terminator, hence the spare character. "ab" stored
    // with its terminator is 6 bytes: the buffer gets 4 characters.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.Get(), NameOrDefault(value.name), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS)
    {
        return std::nullopt;
    }
    // Cuts at the first null or at the size read, whichever is shorter. For "ab" in 6 bytes that
    // is min(2, 3) = 2, and for "ab" in 4 bytes without a terminator min(2, 2) = 2.
    text.resize(std::min<std::size_t>(text.find(L'\0'), size / sizeof(wchar_t)));
    return text;
}

bool Holds(HKEY root, const RegistryValue& value)
{
    const auto text = ReadText(root, value);
    return text && SameText(*text, value.data);
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    RegKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS;
}

void WriteValue(HKEY root, const RegistryValue& value)
{
    RegKey key;
    // Creates the missing keys on the way as well, which is why KeysOf lists the intermediate keys
    // for removal.
    CheckWin32(RegCreateKeyExW(root, value.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Out(), nullptr));
    // The size is in bytes and counts the terminator: "abc" is written as 8 bytes.
    CheckWin32(RegSetValueExW(key.Get(), NameOrDefault(value.name), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.data.c_str()),
                              static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t))));
}

// The value must exist, or this throws; Remove makes sure with Holds just before.
void DeleteValue(HKEY root, const RegistryValue& value)
{
    RegKey key;
    CheckWin32(RegOpenKeyExW(root, value.key.c_str(), 0, KEY_SET_VALUE, key.Out()));
    CheckWin32(RegDeleteValueW(key.Get(), NameOrDefault(value.name)));
}

// A key that cannot be opened is passed over, so removal can be repeated. One that still has a
// subkey or a value, whoever put it there, stays.
void DeleteKeyIfEmpty(HKEY root, const std::wstring& path)
{
    RegKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
    {
        return;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    CheckWin32(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr));
    // A deleted key goes away only when its last handle is closed, so ours is let go first.
    key.Reset();
    if (subkeys == 0 && values == 0)
    {
        CheckWin32(RegDeleteKeyW(root, path.c_str()));
    }
}

// The keys of a set, deepest first: those of its values and every key between them and root.
std::vector<std::wstring> KeysOf(const RegistrySet& set)
{
    std::set<std::wstring> keys;
    for (const RegistryValue& value : set.values)
    {
        std::wstring key = value.key;
        keys.insert(key);
        // Climbs from the value's key to the root and stops there. With root TypeLib\{id}, the key
        // TypeLib\{id}\1.0\0\win32 adds ...\1.0\0, ...\1.0 and TypeLib\{id}, but not the shared
        // key TypeLib. A key outside the root would break the climb.
        while (key.size() > set.root.size())
        {
            key.resize(key.find_last_of(L'\\'));
            keys.insert(key);
        }
    }
    std::vector<std::wstring> ordered(keys.begin(), keys.end());
    // More backslashes mean a deeper key. Children have to come before their parent, because
    // DeleteKeyIfEmpty keeps a parent that still has subkeys.
    std::ranges::stable_sort(ordered, std::greater{},
                             [](const std::wstring& key) { return std::ranges::count(key, L'\\'); });
    return ordered;
}

// Lower case without prefix or padding: 10 gives "a" and 1033 gives "409". to_chars writes no
// terminator, so the end pointer sets the length.
std::wstring Hex(unsigned value)
{
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
    return std::wstring(digits, end);
}

// Index -1 stands for the library itself, others for the type at that index. An empty doc string
// falls back to the name.
Bstr NameOf(ITypeLib& library, INT index, bool preferDocString)
{
    Bstr name;
    Bstr doc;
    Check(library.GetDocumentation(index, name.Out(), doc.Out(), nullptr, nullptr));
    return preferDocString && !doc.View().empty() ? std::move(doc) : std::move(name);
}

std::vector<RegistrySet> AllSets(std::span<const ClassEntry> classes, std::span<const UINT> typeLibraries)
{
    const std::wstring path = Module::Path();
    std::vector<RegistrySet> sets;
    for (const UINT resource : typeLibraries)
    {
        std::ranges::move(TypeLibrarySets(path, resource), std::back_inserter(sets));
    }
    std::ranges::move(ClassSets(classes, path), std::back_inserter(sets));
    return sets;
}

// Writes the sets in order; on a failure removes them again, last first, and rethrows.
void WriteAll(const std::vector<RegistrySet>& sets)
{
    try
    {
        // Write's answer is ignored: a set left to its foreign owner does not fail the
        // registration.
        std::ranges::for_each(sets, [](const RegistrySet& set) { Write(HKEY_CLASSES_ROOT, set); });
    }
    catch (...)
    {
        // Each removal has a Guard of its own whose result is dropped, so the caller gets the
        // error that stopped the writing.
        std::for_each(sets.rbegin(), sets.rend(),
                      [](const RegistrySet& set) { Guard([&] { Remove(HKEY_CLASSES_ROOT, set); }); });
        throw;
    }
}

void RemoveAll(const std::vector<RegistrySet>& sets)
{
    std::for_each(sets.rbegin(), sets.rend(), [](const RegistrySet& set) { Remove(HKEY_CLASSES_ROOT, set); });
}

// Switches the calling thread to the system default locale for a scope. The destructor puts the
// previous one back on an exception too; copying is barred so that this happens once.
class SystemLocale
{
public:
    SystemLocale() : m_previous(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    SystemLocale(const SystemLocale&) = delete;
    SystemLocale& operator=(const SystemLocale&) = delete;
    ~SystemLocale() { SetThreadLocale(m_previous); }

private:
    LCID m_previous;
};
} // namespace

std::wstring GuidText(REFGUID guid)
{
    // 32 digits, 4 hyphens and 2 braces make 38 characters, plus the terminator.
    wchar_t text[39];
    StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return text;
}

// The owner value may lie below the root. A CLSID key whose InprocServer32 names another DLL is
// Foreign, although the class is the same.
EOwnership OwnershipOf(HKEY root, const RegistrySet& set)
{
    if (!KeyExists(root, set.root))
    {
        return EOwnership::Free;
    }
    return Holds(root, set.owner) ? EOwnership::Ours : EOwnership::Foreign;
}

bool Write(HKEY root, const RegistrySet& set)
{
    // A set that may be taken over is written without looking at its owner. Values are overwritten
    // one by one; others already under the root stay.
    if (!set.takeOver && OwnershipOf(root, set) == EOwnership::Foreign)
    {
        return false;
    }
    std::ranges::for_each(set.values, [&](const RegistryValue& value) { WriteValue(root, value); });
    return true;
}

void Remove(HKEY root, const RegistrySet& set)
{
    // Asked once, before the loop, because the loop deletes the owner value too and the set would
    // then no longer look like ours.
    if (OwnershipOf(root, set) != EOwnership::Ours)
    {
        return;
    }
    for (auto value = set.values.rbegin(); value != set.values.rend(); ++value)
    {
        // A value that someone has changed since stays, and so keeps its key and the keys above
        // it.
        if (Holds(root, *value))
        {
            DeleteValue(root, *value);
        }
    }
    std::ranges::for_each(KeysOf(set), [&](const std::wstring& key) { DeleteKeyIfEmpty(root, key); });
}

// Gives one set for each class, and a second one when it has a ProgID. The class set belongs to
// the module its InprocServer32 names, the ProgID set to the class its CLSID subkey names.
std::vector<RegistrySet> ClassSets(std::span<const ClassEntry> classes, std::wstring_view modulePath)
{
    std::vector<RegistrySet> sets;
    for (const ClassEntry& entry : classes)
    {
        const std::wstring clsid = GuidText(*entry.clsid);
        const std::wstring key = L"CLSID\\" + clsid;
        const std::wstring server = key + L"\\InprocServer32";
        RegistrySet& set = sets.emplace_back(RegistrySet{key,
                                                         {{key, L"", entry.name},
                                                          {server, L"", std::wstring(modulePath)},
                                                          {server, L"ThreadingModel", entry.threadingModel}},
                                                         {server, L"", std::wstring(modulePath)}});
        if (entry.progId != nullptr)
        {
            const std::wstring progId = entry.progId;
            // `set` refers into `sets`, so it has to be completed before the push_back below,
            // which may move the elements.
            set.values.push_back({key + L"\\ProgID", L"", progId});
            sets.push_back({progId,
                            {{progId, L"", entry.name}, {progId + L"\\CLSID", L"", clsid}},
                            {progId + L"\\CLSID", L"", clsid}});
        }
    }
    return sets;
}

std::vector<RegistrySet> TypeLibrarySets(std::wstring_view modulePath, UINT resource)
{
    const std::wstring path = TypeLibPath(modulePath, resource);
    Ptr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it; the registry is written from the sets
    // alone.
    Check(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library));
    const LibAttr attr(*library.Get());
    if (!attr)
    {
        Throw(E_UNEXPECTED);
    }
    const std::wstring libId = GuidText(attr->guid);
    // Version parts are hexadecimal in the key name: version 1.10 becomes "1.a". The flags further
    // down are written in decimal.
    const std::wstring version = Hex(attr->wMajorVerNum) + L"." + Hex(attr->wMinorVerNum);
    const std::wstring versionKey = L"TypeLib\\" + libId + L"\\" + version;
#ifdef _WIN64
    const std::wstring file = versionKey + L"\\" + Hex(attr->lcid) + L"\\win64";
#else
    const std::wstring file = versionKey + L"\\" + Hex(attr->lcid) + L"\\win32";
#endif
    std::wstring folder(modulePath.substr(0, modulePath.find_last_of(L"\\/")));

    std::vector<RegistrySet> sets;
    // The root covers all versions of the library, while the owner is the file of this version,
    // locale and bitness. Other versions keep the root key from being deleted.
    sets.push_back({L"TypeLib\\" + libId,
                    {{versionKey, L"", NameOf(*library.Get(), -1, true).Text()},
                     {file, L"", path},
                     {versionKey + L"\\FLAGS", L"", std::to_wstring(attr->wLibFlags)},
                     {versionKey + L"\\HELPDIR", L"", folder}},
                    {file, L"", path}});

    for (UINT index = 0, count = library->GetTypeInfoCount(); index < count; ++index)
    {
        Ptr<ITypeInfo> info;
        Check(library->GetTypeInfo(index, &info));
        const TypeAttr type(*info.Get());
        if (!type)
        {
            Throw(E_UNEXPECTED);
        }
        const bool automation = type->wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL);
        // Leaves out coclasses, enums, records and the like, and interfaces marked neither dual
        // nor oleautomation, which the automation marshaller cannot serve.
        if (type->typekind != TKIND_DISPATCH && !(type->typekind == TKIND_INTERFACE && automation))
        {
            continue;
        }
        // A dual interface is described as TKIND_DISPATCH with TYPEFLAG_FDUAL, so the kind alone
        // does not tell a pure dispinterface.
        const std::wstring marshaller = type->typekind == TKIND_DISPATCH && !(type->wTypeFlags & TYPEFLAG_FDUAL)
                                            ? dispatchMarshaller
                                            : interfaceMarshaller;
        const std::wstring key = L"Interface\\" + GuidText(type->guid);
        // The final false is takeOver: an entry whose TypeLib value names another library is left
        // alone, while one that names this library is written again.
        sets.push_back({key,
                        {{key, L"", NameOf(*library.Get(), static_cast<INT>(index), false).Text()},
                         {key + L"\\ProxyStubClsid", L"", marshaller},
                         {key + L"\\ProxyStubClsid32", L"", marshaller},
                         {key + L"\\TypeLib", L"", libId},
                         {key + L"\\TypeLib", L"Version", version}},
                        {key + L"\\TypeLib", L"", libId},
                        false});
    }
    return sets;
}

HRESULT RegisterServer(std::span<const ClassEntry> classes, std::span<const UINT> typeLibraries) noexcept
{
    // The whole list is built before the first write, so a type library that fails to load leaves
    // the registry untouched.
    return Guard([&] { WriteAll(AllSets(classes, typeLibraries)); });
}

HRESULT UnregisterServer(std::span<const ClassEntry> classes, std::span<const UINT> typeLibraries) noexcept
{
    return Guard([&] { RemoveAll(AllSets(classes, typeLibraries)); });
}

// The entry needs a ProgID here: ClassSets accepts a null one, but CurVer below is made from it.
std::vector<RegistrySet> ServerSets(const ServerModule& module, std::wstring_view modulePath,
                                    std::span<const RegistryValue> classValues)
{
    const std::wstring appKey = std::wstring(L"AppID\\") + module.appId;
    const std::wstring moduleKey = std::wstring(L"AppID\\") + module.moduleName;
    std::vector<RegistrySet> sets{
        {appKey, {{appKey, L"", module.appName}}, {appKey, L"", module.appName}},
        {moduleKey, {{moduleKey, L"AppID", module.appId}}, {moduleKey, L"AppID", module.appId}}};

    // A span of one entry, so the first set is the class itself and the second its versioned
    // ProgID.
    std::vector<RegistrySet> classSets = ClassSets({module.entry, 1}, modulePath);
    RegistrySet& classSet = classSets.front();
    const std::wstring key = classSet.root;
    classSet.values.insert(classSet.values.end(),
                           {{key + L"\\VersionIndependentProgID", L"", module.versionIndependentProgId},
                            {key + L"\\Programmable", L"", L""},
                            {key, L"AppID", module.appId},
                            {key + L"\\TypeLib", L"", module.typeLibraryId}});
    for (const RegistryValue& value : classValues)
    {
        // A relative key "Sub" becomes CLSID\{id}\Sub.
        classSet.values.push_back({value.key.empty() ? key : key + L"\\" + value.key, value.name, value.data});
    }
    std::ranges::move(classSets, std::back_inserter(sets));

    const std::wstring clsid = GuidText(*module.entry->clsid);
    const std::wstring independent = module.versionIndependentProgId;
    sets.push_back({independent,
                    {{independent, L"", module.entry->name},
                     {independent + L"\\CLSID", L"", clsid},
                     {independent + L"\\CurVer", L"", module.entry->progId}},
                    {independent + L"\\CLSID", L"", clsid}});
    std::ranges::move(TypeLibrarySets(modulePath, module.typeLibraryResource), std::back_inserter(sets));
    return sets;
}

HRESULT RegisterModule(SetsOfModule sets) noexcept
{
    return Guard([&] {
        // Set before `sets` is called, so that building the list, which may load type libraries,
        // runs under it as well as the writing.
        const SystemLocale locale;
        WriteAll(sets(Module::Path()));
    });
}

HRESULT UnregisterModule(SetsOfModule sets) noexcept
{
    return Guard([&] {
        const SystemLocale locale;
        RemoveAll(sets(Module::Path()));
    });
}
} // namespace com
