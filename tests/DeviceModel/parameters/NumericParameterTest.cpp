#include "DeviceModel/parameters/ParameterTestSupport.h"
