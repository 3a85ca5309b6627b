#pragma once
// The parameters that an outside observe control shows, and their ObserveUIParams document.
// A change of the list tells every online user interface (ENotifyObserveParameters).
//
// Thread: the frame's. No lock of its own.
#include "DeviceModel/services/EnvironmentRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class IObserveService
{
public:
    virtual ~IObserveService() = default;
    virtual void AddObservedParameter(std::int32_t id) = 0;
    virtual void RemoveObservedParameter(std::int32_t id) = 0;
    // Empty when the document could not be built.
    virtual std::wstring GetObserveUIParams() = 0;
};

class CObserveService final : public IObserveService
{
public:
    explicit CObserveService(const CObserveEnvironment* environment);

    void AddObservedParameter(std::int32_t id) override;
    void RemoveObservedParameter(std::int32_t id) override;
    std::wstring GetObserveUIParams() override;

private:
    void NotifyChanged();

    std::vector<std::int32_t> m_observed;
    IParameters* m_parameters;
    IUserInterfaceNotifier* m_notifier;
};
