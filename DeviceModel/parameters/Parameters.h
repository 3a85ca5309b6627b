#pragma once
// The device model's parameter set: its data sets by identifier (1 offline, 2 online), the
// current one, and the one lock of the parameter model. As an IVirtualMemory it forwards to the
// current data set, so code written against it works on whichever data set is current.
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "DeviceModel/parameters/ParameterLock.h"

#include <map>
#include <memory>

class CParameters : public IParameters, public IVirtualMemory
{
public:
    CParameters() = default;

    // IParameters. The data sets stay their creator's.
    bool AddVirtualMemory(IVirtualMemory* memory, int dataSetId) override;
    void SelectVirtualMemory(int dataSetId) override;
    void SelectVirtualMemory(const IVirtualMemory& memory) override;
    IVirtualMemory& GetVirtualMemory(int dataSetId) const override;
    IVirtualMemory* GetCurrentVirtualMemory() const override;
    int GetCurrentDataSetId() const override;
    // The one lock, also as the forwarding IVirtualMemory::GetLock of every data set.
    CParameterLock* GetLock() const override { return &m_lock; }
    bool IsModified(int dataSetId) const override;

    // IVirtualMemory, forwarded to the current data set; select one first.
    void RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id) override;
    bool HasParameter(int id) const override { return Current().HasParameter(id); }
    CParameterBase* GetParameter(int id) const override { return Current().GetParameter(id); }
    CParameterBase* GetParameterAtIndex(int index) const override { return Current().GetParameterAtIndex(index); }
    CPrimitiveParameter& GetPrimitiveParameter(int id) const override { return Current().GetPrimitiveParameter(id); }
    CPrimitiveParameter& GetNumericParameter(int id) const override { return Current().GetNumericParameter(id); }
    void SetDataBuffer(CBinaryBuffer* buffer) override { Current().SetDataBuffer(buffer); }
    CBinaryBuffer& GetDataBuffer(bool edit) const override { return Current().GetDataBuffer(edit); }
    std::uint32_t GetLayoutSize() const override { return Current().GetLayoutSize(); }
    void OnParameterValueChanged(int id) override { Current().OnParameterValueChanged(id); }
    void CompareValue(int id, std::span<const std::uint8_t> bytes) override { Current().CompareValue(id, bytes); }
    void SetNotificationSink(INotificationSink* sink) override { Current().SetNotificationSink(sink); }
    INotificationSink* GetNotificationSink() const override { return Current().GetNotificationSink(); }
    std::wstring GetName() const override { return Current().GetName(); }
    IParameterBufferAdministration* GetBufferAdministration() override { return Current().GetBufferAdministration(); }
    void SetParameters(IParameters*) override {}
    bool IsOnlineData() const override { return Current().IsOnlineData(); }
    std::vector<int> GetDifferentParameters(const IVirtualMemory& other) const override
    {
        return Current().GetDifferentParameters(other);
    }
    std::vector<int> GetUnappliedParameters() const override { return Current().GetUnappliedParameters(); }
    void RunUpdaters(IMenuBuilder* builder) override { Current().RunUpdaters(builder); }
    void RunAllUpdaters() override { Current().RunAllUpdaters(); }
    std::vector<int> GetParametersWithUpdaters() const override { return Current().GetParametersWithUpdaters(); }
    std::vector<int> GetReadableParameters() const override { return Current().GetReadableParameters(); }
    void SignalParameterEvent(int code, int id) override { Current().SignalParameterEvent(code, id); }
    void SignalParameterEvent(int code, const std::wstring& id) override { Current().SignalParameterEvent(code, id); }
    void SetDataSetId(int id) override { Current().SetDataSetId(id); }
    int GetDataSetId() const override { return Current().GetDataSetId(); }
    void AddNotificationTarget(const std::wstring& key) override { Current().AddNotificationTarget(key); }
    std::vector<std::wstring> GetNotificationTargets() const override { return Current().GetNotificationTargets(); }
    void SetNotificationFilter(INotificationFilter* filter) override { Current().SetNotificationFilter(filter); }

private:
    IVirtualMemory& Current() const;

    std::map<int, IVirtualMemory*> m_registry;
    IVirtualMemory* m_current = nullptr;
    mutable CParameterLock m_lock;
};

// The device-model logger and the name lookup that every factory and data set of one device
// model shares.
class CCommonServices : public ICommonServices
{
public:
    CCommonServices();
    ~CCommonServices() override;
    IDeviceModelLogger& GetLogger() override { return *m_logger; }
    INameLookup& GetNameLookup() override { return *m_lookup; }

private:
    std::unique_ptr<IDeviceModelLogger> m_logger;
    std::unique_ptr<INameLookup> m_lookup;
};
