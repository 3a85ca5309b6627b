#pragma once
// The device family that the shipped DTMCore class carries.
#include "dtm_server/module/DTMCore.h"
#include "dtm_server/module/FamilyDefaults.h"

namespace dtm
{
using ProductFamily = CDTMFamilyDefaults;
using CDTMCore = CDTMCoreObject<ProductFamily>;
} // namespace dtm
