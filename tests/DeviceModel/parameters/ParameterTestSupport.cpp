/*
 * Prepares the common fixture: it loads the product texts, then registers the offline data set as
 * number 1 before selecting it, since selecting an unknown number throws.
 */
#include "DeviceModel/parameters/ParameterTestSupport.h"

#include "tests/support/ProductTexts.h"

ParameterTest::ParameterTest()
{
    UseProductTexts();
    parameters.AddVirtualMemory(&offline, 1);
    parameters.SelectVirtualMemory(1);
}

ParameterTest::~ParameterTest() = default;

std::string ParameterTest::Edited(const CPrimitiveParameter& parameter) const
{
    const CValueWrapper& wrapper = parameter.GetValueWrapper();
    return Hex(offline.GetDataBuffer(true).Bytes().subspan(wrapper.GetPosition(), wrapper.GetSize()));
}
