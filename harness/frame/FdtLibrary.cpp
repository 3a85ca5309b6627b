/*
 * Writes the registry sets of this module's type library resource under HKEY_CLASSES_ROOT.
 */
#include "harness/frame/FdtLibrary.h"

#include "platform/com/Module.h"
#include "platform/com/Registry.h"

void RegisterFdtLibrary(UINT resource)
{
    for (const com::RegistrySet& set : com::TypeLibrarySets(com::Module::Path(), resource))
        com::Write(HKEY_CLASSES_ROOT, set);
}
