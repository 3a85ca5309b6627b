// The entry points of HalvoxSatellite_01.dll. There is no DllMain of ours: loading the library
// runs nothing but the runtime's own start-up.
#include "platform/com/ClassFactory.h"
#include "platform/com/Registry.h"
#include "platform/satellite/ChannelDictionary.h"

#include <olectl.h>

namespace
{
constexpr com::ClassEntry classes[] = {{&CLSID_ChannelDictionary, &com::CreateInstance<satellite::CChannelDictionary>,
                                        L"ChannelDictionary Class", L"Apartment"}};

// The private libraries are ours to register; each dual interface in them is marshalled
// through its library, unless someone else registered that interface first.
constexpr UINT typeLibraries[] = {satellite::halvoxLibrary, satellite::mireloLibrary, satellite::mireloObserveLibrary};
} // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::GetClassObject(classes, clsid, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return com::Module::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    return com::RegisterServer(classes, typeLibraries);
}

STDAPI DllUnregisterServer()
{
    return com::UnregisterServer(classes, typeLibraries);
}
