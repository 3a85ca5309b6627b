#pragma once
// The registered type libraries of the interfaces that the DTM serves and calls across
// apartments: the frame's FDT library and the two satellites'.
#include "platform/com/Dispatch.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>
#include <MireloObserveSatellite.h>
#include <MireloSatellite.h>

namespace dtm
{
using FdtLibrary = com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>;
using BaseServicesLibrary = com::RegisteredTypeLib<&LIBID_HALVOXSATELLITE_01Lib, 1, 0>;
using UserInterfaceLibrary = com::RegisteredTypeLib<&LIBID_MIRELOSATELLITELib, 1, 0>;
using ObserveLibrary = com::RegisteredTypeLib<&LIBID_MireloObserveSatelliteLib, 1, 0>;
} // namespace dtm
