#pragma once
// One data set: the buffer with every parameter's value in creation order, the registry of its
// parameters, an optional edit buffer of unapplied user edits, and the user-interface targets
// that receive its parameter events.
//
// Lock: the owning parameter set's lock (GetLock) guards the buffers and the registry; every
// operation here takes it. A data set without an owner (a method's variables) has no lock and is
// used by one thread.
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVirtualMemory : public IVirtualMemory, public IParameterBufferAdministration
{
public:
    // Without a buffer the data set makes and owns an empty one; a given buffer stays the caller's.
    CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* services, std::wstring name, bool online);
    ~CVirtualMemory() override;

    // IVirtualMemory
    void RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id) override;
    bool HasParameter(int id) const override;
    CParameterBase* GetParameter(int id) const override;
    CParameterBase* GetParameterAtIndex(int index) const override;
    CPrimitiveParameter& GetPrimitiveParameter(int id) const override;
    CPrimitiveParameter& GetNumericParameter(int id) const override;
    void SetDataBuffer(CBinaryBuffer* buffer) override;
    CBinaryBuffer& GetDataBuffer(bool edit) const override;
    std::uint32_t GetLayoutSize() const override;
    void OnParameterValueChanged(int id) override;
    void CompareValue(int id, std::span<const std::uint8_t> bytes) override;
    void SetNotificationSink(INotificationSink* sink) override { m_sink = sink; }
    INotificationSink* GetNotificationSink() const override { return m_sink; }
    std::wstring GetName() const override { return m_name; }
    IParameterBufferAdministration* GetBufferAdministration() override { return this; }
    CParameterLock* GetLock() const override;
    void SetParameters(IParameters* owner) override { m_owner = owner; }
    bool IsOnlineData() const override { return m_online; }
    std::vector<int> GetDifferentParameters(const IVirtualMemory& other) const override;
    std::vector<int> GetUnappliedParameters() const override;
    void RunUpdaters(IMenuBuilder* builder) override;
    void RunAllUpdaters() override;
    std::vector<int> GetParametersWithUpdaters() const override;
    std::vector<int> GetReadableParameters() const override;
    void SignalParameterEvent(int code, int id) override;
    void SignalParameterEvent(int code, const std::wstring& id) override;
    void SetDataSetId(int id) override { m_dataSetId = id; }
    int GetDataSetId() const override { return m_dataSetId; }
    void AddNotificationTarget(const std::wstring& key) override;
    std::vector<std::wstring> GetNotificationTargets() const override;
    void SetNotificationFilter(INotificationFilter* filter) override { m_filter = filter; }

    // IParameterBufferAdministration
    void CreateEditBuffer() override;
    bool DiscardEdits() override;
    bool ApplyEdits() override;
    bool HasUnappliedData() const override;
    void ExportData(CBinaryBuffer& target) const override;
    void ImportData(const CBinaryBuffer& source) override;
    bool IsModified() const override { return m_modified; }
    void ClearModified() override { m_modified = false; }

protected:
    ICommonServices* GetCommonServices() const { return m_services; }
    void Log(int severity, const std::wstring& text, const std::wstring& detail) const;

private:
    // The primitive parameters in ascending identifier order that satisfy `select`.
    std::vector<int> SelectPrimitives(const std::function<bool(const CPrimitiveParameter&)>& select) const;

    std::map<int, std::unique_ptr<CParameterBase>> m_registry;
    // Parameters displaced by a duplicate identifier: relations and updaters may still point at them.
    std::vector<std::unique_ptr<CParameterBase>> m_displaced;
    int m_registrations = 0;
    std::unique_ptr<CBinaryBuffer> m_ownedBuffer;
    CBinaryBuffer* m_current;
    INotificationSink* m_sink = nullptr;
    std::wstring m_name;
    std::unique_ptr<CBinaryBuffer> m_edit;
    ICommonServices* m_services;
    IParameters* m_owner = nullptr;
    bool m_online;
    bool m_modified = false;
    std::vector<std::wstring> m_targets;
    int m_dataSetId = 0;
    INotificationFilter* m_filter = nullptr;
};
