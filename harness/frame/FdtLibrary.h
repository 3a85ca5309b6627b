#pragma once
// The FDT type library in the prefix. A frame registers it on a user's machine; the DTM and the
// harness marshal the frame and DTM interfaces through it and call the event interfaces by name
// from its type information.
//
// The library comes from TYPELIB resource `resource` of the running executable: linking
// quolan_fdt_library adds FdtTypeLibrary.rc (resource 1) to the executable. Only this library is
// registered; the satellite DLL registers its own. It stays registered, as on a machine with a
// frame installed: test executables run side by side in one prefix, and one that removed the
// library when it ended would pull it from under the others.
#include <windows.h>

void RegisterFdtLibrary(UINT resource = 1);
