#pragma once
// The FDT type library, registered in the prefix while the object lives. A frame registers it on
// a user's machine; the DTM and the harness marshal the frame and DTM interfaces through it and
// call the event interfaces by name from its type information.
//
// The library comes from TYPELIB resource `resource` of the running executable: linking
// quolan_frame adds FdtTypeLibrary.rc (resource 1) to the executable. Only this library is
// registered; the satellite DLL registers its own.
#include "platform/com/Registry.h"

#include <windows.h>

#include <vector>

class CFdtLibraryRegistration
{
public:
    explicit CFdtLibraryRegistration(UINT resource = 1);
    CFdtLibraryRegistration(const CFdtLibraryRegistration&) = delete;
    CFdtLibraryRegistration& operator=(const CFdtLibraryRegistration&) = delete;
    ~CFdtLibraryRegistration();

private:
    std::vector<com::RegistrySet> m_sets;
};
