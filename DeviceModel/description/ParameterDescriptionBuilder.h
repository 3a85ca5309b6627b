#pragma once
// Writes the ControlData element of one parameter: the description from which the online user
// interface's controls show and edit it (texts, display value, unit, value type, limits, edit
// format, handling, state flags and the lists of an enumeration or bit enumeration).
//
// Lock: a description reads attributes and enumeration lists that the worker's updaters change,
// so each request holds the parameter set's lock while it reads, and only then.
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <functional>
#include <string>

// The kind of descriptor that the online user interface makes for a parameter.
enum class EParameterTypeCode : std::int32_t
{
    Numeric = 0,
    Text = 1,
    Selection = 2,
    BitEnumeration = 3,
    Other = 4,
    NotPrimitive = 5,
    DateOrTime = 6,
};

class IParameterDescriptionBuilder
{
public:
    virtual ~IParameterDescriptionBuilder() = default;
    // Never fails: "<ControlData />" when there is nothing to describe or building fails.
    virtual std::wstring GetParameterDescription(std::uint32_t id, bool enabled) = 0;
    virtual void SetVirtualMemory(IVirtualMemory* memory) = 0;
    virtual void SetMaximumValueAge(std::uint32_t seconds) = 0;
};

class ICustomParameterDescriptionBuilder : public IParameterDescriptionBuilder
{
public:
    // Writes the type code first; a failure of the type code is thrown to the caller.
    virtual std::wstring GetParameterDescriptionAndType(std::uint32_t id, std::int32_t& typeCode) = 0;
};

class CParameterDescriptionBuilder : public ICustomParameterDescriptionBuilder, public IControlDataDescriber
{
public:
    // Seconds since 1970 (UTC): the clock of the value-age rule, the one of the value stamps.
    using Clock = std::function<std::int64_t()>;

    static constexpr std::uint32_t DefaultMaximumValueAge = 10;

    // The data set may be none (the input pages describe into their own element).
    explicit CParameterDescriptionBuilder(IVirtualMemory* memory);
    ~CParameterDescriptionBuilder() override = default;

    std::wstring GetParameterDescription(std::uint32_t id, bool enabled) override;
    void SetVirtualMemory(IVirtualMemory* memory) override { m_memory = memory; }
    void SetMaximumValueAge(std::uint32_t seconds) override { m_maximumValueAge = seconds; }
    std::wstring GetParameterDescriptionAndType(std::uint32_t id, std::int32_t& typeCode) override;

    // Writes the parameter's attributes and children into an existing ControlData element.
    // Catches nothing.
    void DescribeParameter(CParameterBase& parameter, IXMLDOMNode& controlData);
    // IControlDataDescriber: the input pages of the device methods.
    void Describe(IXMLDOMNode& controlData, CPrimitiveParameter& parameter) override;

    // The age test alone, without its device-access and data-set conditions.
    bool IsValueTooOld(const CParameterBase& parameter) const;
    // 4 without a data set, 5 for an identifier the data set does not know.
    std::int32_t GetParameterTypeCode(std::uint32_t id) const;
    static std::wstring GetValueTypeName(std::int32_t valueType);
    static std::wstring GetBitStatusName(std::int32_t statusClass);

    void SetClock(Clock clock) { m_clock = std::move(clock); }

protected:
    // For value types without a part of their own; does nothing here.
    virtual void CustomizeDescription(CPrimitiveParameter& parameter, IXMLDOMNode& controlData);
    // For value types without a type code of their own; 4 here.
    virtual std::int32_t GetCustomParameterType(CPrimitiveParameter& parameter) const;

private:
    std::wstring Build(std::uint32_t id, bool enabled);
    bool IsOnline() const { return m_memory && m_memory->IsOnlineData(); }

    IVirtualMemory* m_memory;
    std::uint32_t m_maximumValueAge = DefaultMaximumValueAge;
    Clock m_clock;
};

// Device texts may hold bytes that XML cannot carry; each such character becomes "?".
std::wstring ToXmlSafeText(std::wstring_view text);
