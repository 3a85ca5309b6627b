#pragma once
// The family's dependencies between parameters: when a parameter that others depend on changes,
// its updater shows or hides the dependents, replaces the choices of display_type and enables or
// disables two device methods. Each updater belongs to one parameter of one data set and changes
// that data set only; the method enabling is shared, so the data set evaluated last decides it.
//
// Lock: every rule runs under the parameter set's lock (re-entrant), so the frame's thread never
// describes display_type's list while the worker refills it.
#include "dtm_server/DTMSpecific/ParameterTable.h"

#include <memory>

class CFamilyUpdater : public CUpdaterBase
{
public:
    CFamilyUpdater(IVirtualMemory* memory, IOperations* operations)
        : CUpdaterBase(memory, nullptr), m_operations(operations)
    {}
    void Update() final;

    // The enumeration's value as an unsigned number; the parameter must be in the data set.
    std::uint32_t Code(std::int32_t id) const;
    void SetVisible(std::int32_t id, bool visible) const;

protected:
    virtual void Apply() = 0;
    IOperations* GetOperations() const { return m_operations; }

private:
    IOperations* m_operations;
};

class CUpdater_analog_alarm_code final : public CFamilyUpdater
{
public:
    using CFamilyUpdater::CFamilyUpdater;

private:
    void Apply() override;
};

class CUpdater_cutoff_mode final : public CFamilyUpdater
{
public:
    using CFamilyUpdater::CFamilyUpdater;
    // dropout_point by transfer function and cut-off mode; shared with the transfer function's rule.
    static void ShowDropoutPoint(const CFamilyUpdater& updater);

private:
    void Apply() override;
};

class CUpdater_display_type final : public CFamilyUpdater
{
public:
    using CFamilyUpdater::CFamilyUpdater;

private:
    void Apply() override;
};

class CUpdater_type_code final : public CFamilyUpdater
{
public:
    using CFamilyUpdater::CFamilyUpdater;

private:
    void Apply() override;
};

class CUpdater_zero_correct final : public CFamilyUpdater
{
public:
    // `index` 0 to 4: zero_correct1 to zero_correct5.
    CUpdater_zero_correct(IVirtualMemory* memory, IOperations* operations, std::int32_t index)
        : CFamilyUpdater(memory, operations), m_index(index)
    {}

    // The value the device reports for a zero correction it does not hold.
    static constexpr std::uint32_t UnusedPattern = 0xDEFFFF00;

private:
    void Apply() override;
    std::int32_t m_index;
};

class CUpdater_input_transfer_function final : public CFamilyUpdater
{
public:
    using CFamilyUpdater::CFamilyUpdater;

private:
    void Apply() override;
};

// Makes the family's updaters for the parameter table.
class CFamilyUpdaterFactory final : public quolan::IFamilyUpdaterFactory
{
public:
    std::unique_ptr<CUpdaterBase> CreateUpdater(quolan::EFamilyUpdater kind, IVirtualMemory& memory,
                                                IOperations* operations, int position) override;
};
