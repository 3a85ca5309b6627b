#pragma once
// The device family that the shipped DTMCore class carries.
#include "dtm_server/core/DTMCoreImpl.h"
#include "dtm_server/module/DTMCore.h"

namespace dtm
{
using ProductFamily = CDTMCoreImpl;
using CDTMCore = CDTMCoreObject<ProductFamily>;
} // namespace dtm
