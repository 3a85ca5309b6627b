#pragma once
// What the DTM server writes under HKEY_CLASSES_ROOT, and the class table its factory serves.
#include "platform/com/ClassFactory.h"
#include "platform/com/Registry.h"

#include <span>
#include <string_view>
#include <vector>

namespace dtm
{
inline constexpr wchar_t progId[] = L"TolvanetQuolan.DTMCore.1";
inline constexpr wchar_t versionIndependentProgId[] = L"TolvanetQuolan.DTMCore";
inline constexpr wchar_t appId[] = L"{44EDE0BD-C341-42b7-9133-E682ECAF97F6}";
inline constexpr UINT typeLibraryResource = 1;

std::span<const com::ClassEntry> Classes();

// In registration order: application identifier, class with its ProgIDs and component
// categories, the module's own type library. Unregistration walks them backwards.
std::vector<com::RegistrySet> ServerSets(std::wstring_view modulePath);

HRESULT RegisterDtmServer() noexcept;
HRESULT UnregisterDtmServer() noexcept;
} // namespace dtm
