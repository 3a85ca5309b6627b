#pragma once
// What every device parameter shares: identity, kind, the data set that holds its value, text
// keys and the time of the last value received. Parameters are made only by the parameter
// factory; the data set they are registered in owns them.
#include "DeviceModel/parameters/ParameterInterfaces.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Seconds since 1970 of a UTC calendar time; 0 for a year before 1900. Fields outside their
// ranges throw _com_error(E_FAIL). A day beyond the month's end runs on into the next month.
std::int64_t SystemTimeToTime64(const SYSTEMTIME& utc);
// The current UTC time as SystemTimeToTime64 gives it.
std::int64_t CurrentTime64();

class CParameterBase : public ITransmittable, public IRuntimeEvaluation, public IDisplayable
{
public:
    CParameterBase(EParameterKind kind, IVirtualMemory& memory, int id, std::wstring name);
    ~CParameterBase() override = default;
    CParameterBase(const CParameterBase&) = delete;
    CParameterBase& operator=(const CParameterBase&) = delete;

    virtual const std::uint8_t* GetDataPointer() const = 0;
    virtual EParameterKind GetKind() const { return m_kind; }
    // An empty element that the UI description inserts into a parameter's description.
    virtual std::wstring GetAdditionalDescription() const { return L"<AdditionalDescription/>"; }

    int GetId() const { return m_id; }
    std::wstring GetName() const { return m_name; }
    IVirtualMemory& GetVirtualMemory() const { return m_memory; }

    void SetHelp(const std::wstring& key);
    void SetLabel(const std::wstring& key);
    std::wstring GetHelp() const override { return m_help; }
    std::wstring GetLabel() const override { return m_label; }

    void SetDeviceAccess(bool access) { m_deviceAccess = access; }
    bool HasDeviceAccess() const { return m_deviceAccess; }
    // The initialisers switch it on once all parameters exist, so setup raises no events.
    void SetAttributeNotification(bool on) { m_attributeNotification = on; }
    bool HasAttributeNotification() const { return m_attributeNotification; }

    // Seconds since 1970 (UTC) of the last value received; renewed only by CompareValue.
    std::int64_t GetTimestamp() const { return m_timestamp; }

protected:
    // Event 110 for this parameter while attribute notification is on.
    void NotifyAttributeChanged();

private:
    friend class CVirtualMemory;
    void SetTimestamp(std::int64_t seconds) { m_timestamp = seconds; }

    std::wstring m_name;
    EParameterKind m_kind;
    IVirtualMemory& m_memory;
    int m_id;
    bool m_deviceAccess = true;
    std::wstring m_label;
    std::wstring m_help;
    std::int64_t m_timestamp;
    bool m_attributeNotification = false;
};
