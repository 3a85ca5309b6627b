#pragma once
// A parameter with one value of its own in the data set: numbers, enumerations, bit
// enumerations, strings and dates. It holds the attributes that the UI description shows, the
// relations that keep parameters consistent, and the device methods around editing, reading and
// writing it. Its SetData is the one entry of values received from the device.
//
// Lock: the parameter set's lock is taken for every value access and every hook run; observers
// are called after it is released. Edit actions run device methods and so never hold it.
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ValueWrapper.h"

#include <array>
#include <memory>
#include <vector>

class CUpdaterBase
{
public:
    CUpdaterBase(IVirtualMemory* memory, ICommonServices* services) : m_memory(memory), m_services(services) {}
    virtual ~CUpdaterBase() = default;
    CUpdaterBase(const CUpdaterBase&) = delete;
    CUpdaterBase& operator=(const CUpdaterBase&) = delete;

    // After an edit of the parameter, or when the data set runs its updaters.
    virtual void OnValueChanged() { Update(); }
    // After a device exchange changed or revalidated the value.
    virtual void OnValueTransmitted() { Update(); }
    // The updater's rule over its data set.
    virtual void Update() = 0;

    void SetMenuBuilder(IMenuBuilder* builder) { m_menuBuilder = builder; }

protected:
    IVirtualMemory* GetVirtualMemory() const { return m_memory; }
    ICommonServices* GetCommonServices() const { return m_services; }
    IMenuBuilder* GetMenuBuilder() const { return m_menuBuilder; }

private:
    IVirtualMemory* m_memory;
    ICommonServices* m_services;
    IMenuBuilder* m_menuBuilder = nullptr;
};

class CPrimitiveParameter : public CParameterBase, public IParameterAction
{
public:
    CPrimitiveParameter(IVirtualMemory& memory, int id, std::wstring name, EValueType type, EByteOrder byteOrder,
                        std::unique_ptr<CValueWrapper> wrapper);
    ~CPrimitiveParameter() override;

    // ITransmittable
    void SetData(std::span<const std::uint8_t> bytes) override;
    std::uint32_t GetDataSize() const override { return m_wrapper->GetSize(); }
    std::span<const std::uint8_t> GetData() const override { return {GetDataPointer(), GetDataSize()}; }
    const std::uint8_t* GetDataPointer() const override { return m_wrapper->GetDataPointer(); }
    // IRuntimeEvaluation
    CValueWrapper& GetValueWrapper() const override { return *m_wrapper; }
    // IDisplayable
    std::wstring GetUnit() const override;

    EValueType GetValueType() const { return m_valueType; }
    EByteOrder GetByteOrder() const { return m_byteOrder; }

    // Takes ownership; updaters run in the order added.
    void AddUpdater(std::unique_ptr<CUpdaterBase> updater);
    bool HasUpdaters() const { return !m_updaters.empty(); }
    void AddDependentParameter(CPrimitiveParameter* dependent);
    const std::vector<CPrimitiveParameter*>& GetDependentParameters() const { return m_dependents; }
    void AddParameterObserver(IParameterObserver* observer);
    void SetSemanticChecker(std::unique_ptr<ISemanticChecker> checker) { m_checker = std::move(checker); }

    // After every typed write. True when updaters ran or a dependent was invalidated.
    virtual bool OnValueChanged();
    // After a device exchange changed or revalidated the value. True when updaters ran.
    virtual bool OnValueTransmitted();
    // Always true: a semantic finding is reported in `error` and never rejects a value.
    virtual bool CheckSemantics(std::wstring& error) const;
    virtual void ApplyDefaultValue() = 0;
    // Runs every updater's OnValueChanged, after handing it the builder when one is given.
    void RunUpdaters(IMenuBuilder* builder);

    std::wstring GetUnitTextId() const { return m_unitKey; }
    void SetUnit(const std::wstring& key);
    void SetUnitParameter(CPrimitiveParameter* unit);
    CPrimitiveParameter* GetUnitParameter() const { return m_unitParameter; }
    void SetHandling(std::int32_t handling);
    std::int32_t GetHandling() const { return m_handling; }
    // Whether the device may be asked for the value (handling read, or read and write), and
    // whether it may be sent one (write, or read and write).
    bool IsReadable() const;
    bool IsWritable() const;
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    void SetDynamic(bool dynamic);
    bool IsDynamic() const { return m_dynamic; }
    void SetSignalType(std::int32_t type) { m_signalType = type; }
    std::int32_t GetSignalType() const { return m_signalType; }
    void SetValueValid(bool valid);
    bool IsValueValid() const;

    // IParameterAction
    void SetPreEditAction(int actionId, IOperations* executor) override;
    int GetPreEditAction() const override { return m_actions[PreEdit]; }
    void SetPostEditAction(int actionId, IOperations* executor) override;
    int GetPostEditAction() const override { return m_actions[PostEdit]; }
    void SetPreReadAction(int actionId) override { m_actions[PreRead] = actionId; }
    int GetPreReadAction() const override { return m_actions[PreRead]; }
    void SetPreWriteAction(int actionId) override { m_actions[PreWrite] = actionId; }
    int GetPreWriteAction() const override { return m_actions[PreWrite]; }
    void SetPostReadAction(int actionId) override { m_actions[PostRead] = actionId; }
    int GetPostReadAction() const override { return m_actions[PostRead]; }
    void SetPostWriteAction(int actionId) override { m_actions[PostWrite] = actionId; }
    int GetPostWriteAction() const override { return m_actions[PostWrite]; }

    // Run by the UI service when an edit session of the parameter begins and ends. Must be called
    // without the parameter set's lock: the action is a device method. A failure is logged and
    // gives false.
    bool ExecutePreEditAction();
    bool ExecutePostEditAction();

protected:
    CParameterLock* Lock() const { return GetVirtualMemory().GetLock(); }

private:
    enum EAction
    {
        PreEdit,
        PostEdit,
        PreRead,
        PreWrite,
        PostRead,
        PostWrite,
        ActionCount
    };
    bool ExecuteEditAction(int actionId, const wchar_t* operation);
    void NotifyObservers(bool edited);

    EValueType m_valueType;
    std::unique_ptr<CValueWrapper> m_wrapper;
    std::vector<std::unique_ptr<CUpdaterBase>> m_updaters;
    std::unique_ptr<ISemanticChecker> m_checker;
    std::array<int, ActionCount> m_actions{};
    bool m_dynamic = false;
    std::vector<CPrimitiveParameter*> m_dependents;
    std::int32_t m_handling = static_cast<std::int32_t>(EParameterHandling::ReadWrite);
    bool m_visible = true;
    std::wstring m_unitKey;
    CPrimitiveParameter* m_unitParameter = nullptr;
    std::int32_t m_signalType = 0;
    IOperations* m_executor = nullptr;
    bool m_valueValid = true;
    std::vector<IParameterObserver*> m_observers;
    EByteOrder m_byteOrder;
};
