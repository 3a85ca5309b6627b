#pragma once
// A calendar date in HART's three bytes: day, month, year - 1900 (1900 to 2155), shown and edited
// as "yyyy-mm-dd". The bytes travel in their stored order.
#include "DeviceModel/parameters/PrimitiveParameter.h"

class CDateParameter final : public CPrimitiveParameter
{
public:
    CDateParameter(IVirtualMemory& memory, int id, std::wstring name);

    std::wstring GetEngineeringValue() const override { return GetValueWrapper().GetText(); }
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) override;
    // 1 January 2000.
    void ApplyDefaultValue() override;
};
