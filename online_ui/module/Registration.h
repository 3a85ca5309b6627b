#pragma once
// What QuolanOnlineUI.dll writes under HKEY_CLASSES_ROOT, and the class table its factory serves.
#include "platform/com/ClassFactory.h"
#include "platform/com/Registry.h"

#include <span>
#include <string_view>
#include <vector>

namespace onlineui
{
std::span<const com::ClassEntry> Classes();
// In registration order: application identifier, class with its ProgIDs and control keys, the
// module's type library. Unregistration walks them backwards.
std::vector<com::RegistrySet> ServerSets(std::wstring_view modulePath);
HRESULT RegisterServer() noexcept;
HRESULT UnregisterServer() noexcept;
} // namespace onlineui
