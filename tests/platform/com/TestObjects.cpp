/*
 * Writes the registry sets of the test type library on construction and removes them in reverse
 * order on destruction.
 */
#include "platform/com/TestObjects.h"

#include "platform/com/Module.h"

#include <algorithm>

namespace testing_support
{
ScopedFrameLibrary::ScopedFrameLibrary() : m_sets(com::TypeLibrarySets(com::Module::Path(), 1))
{
    std::ranges::for_each(m_sets, [](const com::RegistrySet& set) { com::Write(HKEY_CLASSES_ROOT, set); });
}

ScopedFrameLibrary::~ScopedFrameLibrary()
{
    // Guarded one by one, since an exception that leaves a destructor ends the program.
    std::for_each(m_sets.rbegin(), m_sets.rend(),
                  [](const com::RegistrySet& set) { com::Guard([&] { com::Remove(HKEY_CLASSES_ROOT, set); }); });
}
} // namespace testing_support
