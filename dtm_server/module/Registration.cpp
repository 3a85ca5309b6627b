/*
 * Holds the tables that describe the server, one for the class factory and one for the registry.
 * Registration and unregistration both build their entries through ServerSets, so what is removed
 * corresponds to what was written.
 */
#include "dtm_server/module/Registration.h"

#include "dtm_server/module/ProductFamily.h"

namespace dtm
{
namespace
{
constexpr wchar_t className[] = L"TolvanetQuolan.DTMCore Class";

constexpr com::ClassEntry classes[] = {
    {&CLSID_DTMCore, &com::CreateInstance<CDTMCore>, className, L"Apartment", progId}};

// Points into the class table above, which has static storage and so outlives its users.
constexpr com::ServerModule server{
    &classes[0],        versionIndependentProgId, appId,
    L"TolvanetQuolan",  L"Quolan_HART_DTM.DLL",   L"{47322593-2c95-48b0-ae9e-cd2d9bd8019d}",
    typeLibraryResource};

// The FDT categories by which frame applications find DTMs.
const com::RegistryValue implementedCategories[] = {
    {L"Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}", L"", L""},
    {L"Implemented Categories\\{036D1491-387B-11D4-86E1-00E0987270B9}", L"", L""}};
} // namespace

// The span refers to the static table and copies nothing.
std::span<const com::ClassEntry> Classes()
{
    return classes;
}

std::vector<com::RegistrySet> ServerSets(std::wstring_view modulePath)
{
    return com::ServerSets(server, modulePath, implementedCategories);
}

HRESULT RegisterDtmServer() noexcept
{
    return com::RegisterModule(&ServerSets);
}

HRESULT UnregisterDtmServer() noexcept
{
    return com::UnregisterModule(&ServerSets);
}
} // namespace dtm
