#pragma once
// The interfaces through which the rest of the device model sees parameters and data sets.
#include "DeviceModel/parameters/ParameterTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBinaryBuffer;
class CParameterBase;
class CPrimitiveParameter;
class CParameterLock;
class CValueWrapper;
class IMenuBuilder; // declared by the UI description; the parameter model only passes it on
class INotificationSink;
class IParameters;

// Raw value bytes, for the command data assembler and disassembler.
class ITransmittable
{
public:
    virtual ~ITransmittable() = default;
    // Stores bytes received from the device; `bytes` must hold at least GetDataSize bytes.
    virtual void SetData(std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint32_t GetDataSize() const = 0;
    // The value's bytes in the data set's current buffer.
    virtual std::span<const std::uint8_t> GetData() const = 0;
};

class IRuntimeEvaluation
{
public:
    virtual ~IRuntimeEvaluation() = default;
    virtual CValueWrapper& GetValueWrapper() const = 0;
};

// The value as the user sees it. Parse failures come back as false and a text, never thrown.
class IDisplayable
{
public:
    virtual ~IDisplayable() = default;
    virtual std::wstring GetEngineeringValue() const = 0;
    virtual bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) = 0;
    virtual std::wstring GetUnit() const = 0;
    virtual std::wstring GetHelp() const = 0;  // text key
    virtual std::wstring GetLabel() const = 0; // text key
};

// The device-method dispatcher. Implemented by the method layer.
class IOperations
{
public:
    virtual ~IOperations() = default;
    // Runs the method on the calling thread. Never called with the parameter set's lock held.
    virtual bool ExecuteMethod(int methodId, const std::wstring& controlKey) = 0;
};

// Identifiers of the device methods around editing, reading and writing a parameter (0 = none).
class IParameterAction
{
public:
    virtual ~IParameterAction() = default;
    virtual void SetPreEditAction(int actionId, IOperations* executor) = 0;
    virtual int GetPreEditAction() const = 0;
    virtual void SetPostEditAction(int actionId, IOperations* executor) = 0;
    virtual int GetPostEditAction() const = 0;
    virtual void SetPreReadAction(int actionId) = 0;
    virtual int GetPreReadAction() const = 0;
    virtual void SetPreWriteAction(int actionId) = 0;
    virtual int GetPreWriteAction() const = 0;
    virtual void SetPostReadAction(int actionId) = 0;
    virtual int GetPostReadAction() const = 0;
    virtual void SetPostWriteAction(int actionId) = 0;
    virtual int GetPostWriteAction() const = 0;
};

// Implemented by the device-family DTM. Called after the parameter set's lock is released, on
// the thread that changed the value.
class IParameterObserver
{
public:
    virtual ~IParameterObserver() = default;
    // After every edit of the parameter.
    virtual void OnParameterValueChanged(int parameterId, int dataSetId) = 0;
    // After every value exchanged with the device.
    virtual void OnParameterChanged(int parameterId, int dataSetId) = 0;
};

// A rule over a parameter's value. A finding goes into `error`; it never rejects the value.
class ISemanticChecker
{
public:
    virtual ~ISemanticChecker() = default;
    virtual void Check(const CPrimitiveParameter& parameter, std::wstring& error) = 0;
};

// Decides per notification target whether a parameter event goes to it.
class INotificationFilter
{
public:
    virtual ~INotificationFilter() = default;
    virtual bool IsNotified(int parameterId, const std::wstring& targetKey) = 0;
};

// Severities 0 error, 1 warning, 2 info; any other is trace.
class IDeviceModelLogger
{
public:
    virtual ~IDeviceModelLogger() = default;
    virtual void Log(int severity, const std::wstring& text, const std::wstring& detail) = 0;
    virtual void LogInfo(const std::wstring& text, const std::wstring& detail) = 0;
};

enum EDeviceModelSeverity : int
{
    SeverityError = 0,
    SeverityWarning = 1,
    SeverityInfo = 2,
};

// Identifiers to names and back. The first registration of an identifier and of a name wins.
class INameLookup
{
public:
    virtual ~INameLookup() = default;
    virtual std::wstring GetNameForID(int id) const = 0;
    virtual int GetIDForName(const std::wstring& name) const = 0;
    virtual void AddName(int id, const std::wstring& name) = 0;
    virtual bool HasName(const std::wstring& name) const = 0;
    virtual bool HasID(int id) const = 0;
};

class ICommonServices
{
public:
    virtual ~ICommonServices() = default;
    virtual IDeviceModelLogger& GetLogger() = 0;
    virtual INameLookup& GetNameLookup() = 0;
};

// The edit buffer of a data set: user edits that are not yet applied.
class IParameterBufferAdministration
{
public:
    virtual ~IParameterBufferAdministration() = default;
    virtual void CreateEditBuffer() = 0;
    virtual bool DiscardEdits() = 0;
    virtual bool ApplyEdits() = 0;
    virtual bool HasUnappliedData() const = 0;
    virtual void ExportData(CBinaryBuffer& target) const = 0;
    // Refuses (throws) a source shorter than the data set's layout; nothing is changed then.
    virtual void ImportData(const CBinaryBuffer& source) = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
};

// One data set: the byte buffer of its values and the registry of its parameters.
class IVirtualMemory
{
public:
    virtual ~IVirtualMemory() = default;
    // Takes ownership. A duplicate identifier is logged and replaces the registry entry.
    virtual void RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id) = 0;
    virtual bool HasParameter(int id) const = 0;
    // None (and a log record) for an identifier that is not registered.
    virtual CParameterBase* GetParameter(int id) const = 0;
    virtual CParameterBase* GetParameterAtIndex(int index) const = 0;
    // Throw "Parameter is unknown" or "Parameter is not of type primitive".
    virtual CPrimitiveParameter& GetPrimitiveParameter(int id) const = 0;
    // A primitive parameter whose wrapper is numeric (enumerations count); else throws.
    virtual CPrimitiveParameter& GetNumericParameter(int id) const = 0;
    virtual void SetDataBuffer(CBinaryBuffer* buffer) = 0;
    // With `edit`, the edit buffer when there is one; else, or without `edit`, the current buffer.
    virtual CBinaryBuffer& GetDataBuffer(bool edit) const = 0;
    // Bytes reserved by the parameters created so far: the shortest buffer the layout accepts.
    virtual std::uint32_t GetLayoutSize() const = 0;
    virtual void OnParameterValueChanged(int id) = 0;
    virtual void CompareValue(int id, std::span<const std::uint8_t> bytes) = 0;
    virtual void SetNotificationSink(INotificationSink* sink) = 0;
    virtual INotificationSink* GetNotificationSink() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual IParameterBufferAdministration* GetBufferAdministration() = 0;
    // The parameter set's lock, or none while no parameter set owns this data set.
    virtual CParameterLock* GetLock() const = 0;
    virtual void SetParameters(IParameters* owner) = 0;
    virtual bool IsOnlineData() const = 0;
    virtual std::vector<int> GetDifferentParameters(const IVirtualMemory& other) const = 0;
    virtual std::vector<int> GetUnappliedParameters() const = 0;
    virtual void RunUpdaters(IMenuBuilder* builder) = 0;
    virtual void RunAllUpdaters() = 0;
    virtual std::vector<int> GetParametersWithUpdaters() const = 0;
    virtual std::vector<int> GetReadableParameters() const = 0;
    virtual void SignalParameterEvent(int code, int id) = 0;
    virtual void SignalParameterEvent(int code, const std::wstring& id) = 0;
    virtual void SetDataSetId(int id) = 0;
    virtual int GetDataSetId() const = 0;
    virtual void AddNotificationTarget(const std::wstring& key) = 0;
    virtual std::vector<std::wstring> GetNotificationTargets() const = 0;
    virtual void SetNotificationFilter(INotificationFilter* filter) = 0;
};

// The device model's data sets: 1 offline, 2 online; one of them is current.
class IParameters
{
public:
    virtual ~IParameters() = default;
    virtual bool AddVirtualMemory(IVirtualMemory* memory, int dataSetId) = 0;
    virtual void SelectVirtualMemory(int dataSetId) = 0;
    virtual void SelectVirtualMemory(const IVirtualMemory& memory) = 0;
    virtual IVirtualMemory& GetVirtualMemory(int dataSetId) const = 0;
    virtual IVirtualMemory* GetCurrentVirtualMemory() const = 0;
    virtual int GetCurrentDataSetId() const = 0;
    // Never none. Take it with std::lock_guard or CParameterLockHold.
    virtual CParameterLock* GetLock() const = 0;
    virtual bool IsModified(int dataSetId) const = 0;
};
