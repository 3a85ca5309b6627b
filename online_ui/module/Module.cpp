// The entry points of QuolanOnlineUI.dll. There is no DllMain of ours: loading the library runs
// nothing but the runtime's own start-up and the module's static tables.
#include "online_ui/module/Registration.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/Module.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return com::GetClassObject(onlineui::Classes(), clsid, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return com::Module::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    return onlineui::RegisterServer();
}

STDAPI DllUnregisterServer()
{
    return onlineui::UnregisterServer();
}
