#include "DeviceModel/parameters/ParameterTestSupport.h"

#include "foundation/text/LanguageSupport.h"

ParameterTest::ParameterTest()
{
    // Texts that are formats, as the language file holds them.
    CLanguageSupport& texts = GetLanguageSupport();
    texts.SetText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE", L"Value out of range (%g .. %g)");
    texts.SetText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED", L"More than %d characters");
    texts.SetText(L"PARAMETER_ID_DUPLICATE", L"Parameter %d exists");
    texts.SetText(L"PARAMETER_ID_NOT_FOUND", L"Parameter %d not found");
    parameters.AddVirtualMemory(&offline, 1);
    parameters.SelectVirtualMemory(1);
}

ParameterTest::~ParameterTest() = default;

std::string ParameterTest::Edited(const CPrimitiveParameter& parameter) const
{
    const CValueWrapper& wrapper = parameter.GetValueWrapper();
    return Hex(offline.GetDataBuffer(true).Bytes().subspan(wrapper.GetPosition(), wrapper.GetSize()));
}
