#include "ModelServicesSupport.h"

int CRecordingServices::Count(const std::wstring& text) const
{
    std::lock_guard hold(m_lock);
    int count = 0;
    for (const Record& record : records)
        count += record.text == text ? 1 : 0;
    return count;
}

SmallDataSets::SmallDataSets()
{
    for (CVirtualMemory* memory : {&online, &offline})
    {
        CParameterFactory factory(*memory, memory == &online ? &services : nullptr);
        factory.CreateNumericParameter(Mode, L"mode", 10);
        factory.CreateNumericParameter(Level, L"level", 50);
        factory.CreateNumericParameter(Unit, L"unit", 10);
    }
    online.SetDataSetId(2);
    offline.SetDataSetId(1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.AddVirtualMemory(&offline, 1);
    parameters.SelectVirtualMemory(2);
    offline.CreateEditBuffer();
}
