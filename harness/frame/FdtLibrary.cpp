#include "harness/frame/FdtLibrary.h"

#include "platform/com/Guard.h"
#include "platform/com/Module.h"

#include <algorithm>

CFdtLibraryRegistration::CFdtLibraryRegistration(UINT resource)
    : m_sets(com::TypeLibrarySets(com::Module::Path(), resource))
{
    std::ranges::for_each(m_sets, [](const com::RegistrySet& set) { com::Write(HKEY_CLASSES_ROOT, set); });
}

CFdtLibraryRegistration::~CFdtLibraryRegistration()
{
    std::for_each(m_sets.rbegin(), m_sets.rend(),
                  [](const com::RegistrySet& set) { com::Guard([&] { com::Remove(HKEY_CLASSES_ROOT, set); }); });
}
