/*
 * Finds a class id in a server's table and returns a new factory around that row's creator; an
 * unknown id gives CLASS_E_CLASSNOTAVAILABLE and a null result.
 */
#include "platform/com/ClassFactory.h"

#include <algorithm>

namespace com
{
HRESULT GetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID iid, void** out) noexcept
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    *out = nullptr;
    const auto entry = std::ranges::find_if(classes, [&](const ClassEntry& row) { return *row.clsid == clsid; });
    if (entry == classes.end())
    {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return Guard([&] { return Make<ClassFactory>(entry->create)->QueryInterface(iid, out); });
}
} // namespace com
