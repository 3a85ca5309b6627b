// The entry points of Quolan_HART_DTM.dll. There is no DllMain of ours: loading the library
// runs nothing but the runtime's own start-up.
#include "platform/com/Module.h"
#include "dtm_server/module/Registration.h"
#include "platform/com/ClassFactory.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::GetClassObject(dtm::Classes(), clsid, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return com::Module::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    return dtm::RegisterDtmServer();
}

STDAPI DllUnregisterServer()
{
    return dtm::UnregisterDtmServer();
}
