#include "DeviceModel/parameters/ParameterBase.h"

#include <comdef.h>

std::int64_t SystemTimeToTime64(const SYSTEMTIME& utc)
{
    if (utc.wYear < 1900)
        return 0;
    if (utc.wMonth < 1 || utc.wMonth > 12 || utc.wDay < 1 || utc.wDay > 31 || utc.wHour > 23 || utc.wMinute > 59 ||
        utc.wSecond > 59)
        throw _com_error(E_FAIL);
    // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
    const std::int64_t year = utc.wYear - (utc.wMonth <= 2 ? 1 : 0);
    const std::int64_t era = year / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t month = utc.wMonth;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + utc.wDay - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + utc.wHour * 3600 + utc.wMinute * 60 + utc.wSecond;
}

std::int64_t CurrentTime64()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    return SystemTimeToTime64(now);
}

CParameterBase::CParameterBase(EParameterKind kind, IVirtualMemory& memory, int id, std::wstring name)
    : m_name(std::move(name)), m_kind(kind), m_memory(memory), m_id(id), m_timestamp(CurrentTime64())
{}

void CParameterBase::SetHelp(const std::wstring& key)
{
    m_help = key;
    NotifyAttributeChanged();
}

void CParameterBase::SetLabel(const std::wstring& key)
{
    m_label = key;
    NotifyAttributeChanged();
}

void CParameterBase::NotifyAttributeChanged()
{
    if (m_attributeNotification)
        m_memory.SignalParameterEvent(static_cast<int>(EParameterEvent::AttributeChanged), m_id);
}
