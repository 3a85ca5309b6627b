#pragma once
// What the DTM says about one parameter in its ControlData: label, unit, name, value, tooltip,
// value type, and what the parameter's kind adds. CParameterDescriptionFactory makes one
// descriptor per parameter on request through the DTM's IParameterAccess, keeps it, and reads
// the DTM's current control data into it at every later request.
//
// Frame's user-interface thread only; the factory lives as long as the edit model.
#include <MireloSatellite.h>

#include "platform/com/Owners.h"

#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The EValueType code of a value-type name, ignoring letter case ("EUInt8", "euint8" give 10).
// Names without a code here (the 40- to 64-bit integers, "EOctetString", "ECustomDate", the
// empty text) throw std::runtime_error "Can't convert the passed string to EValueType".
std::int32_t StringToValueType(std::wstring_view name);

class IParameterDescription
{
public:
    virtual ~IParameterDescription() = default;
    virtual std::wstring GetLabel() const = 0;
    virtual std::wstring GetTooltip() const = 0;
    virtual std::wstring GetValue() const = 0;
    virtual std::wstring GetUnit() const = 0;
    virtual std::wstring GetName() const = 0;
    // 0 when none could be read.
    virtual std::int32_t GetValueType() const = 0;
    // Reads the parameter's control data again from the DTM.
    virtual void Refresh(long dataSetId) = 0;
};

class IDirectParameterAccess
{
public:
    virtual ~IDirectParameterAccess() = default;
    // Owned by the factory; null when the parameter has no descriptor of a known kind.
    virtual IParameterDescription* GetParameterDescription(long dataSetId, std::uint32_t parameterId) = 0;
};

// The common part. A control-data text that is not XML or has no ControlData changes nothing.
class CParameterDescriptor : public IParameterDescription
{
public:
    CParameterDescriptor(com::Ptr<IParameterAccess> access, std::uint32_t parameterId)
        : m_access(std::move(access)), m_parameterId(parameterId)
    {}

    std::wstring GetLabel() const override { return m_label; }
    std::wstring GetTooltip() const override { return m_tooltip; }
    std::wstring GetValue() const override { return m_value; }
    std::wstring GetUnit() const override { return m_unit; }
    std::wstring GetName() const override { return m_name; }
    std::int32_t GetValueType() const override { return m_valueType; }
    // Asks the DTM again; the kind code of the answer is ignored.
    void Refresh(long dataSetId) override;

    // The text given at creation, or the DTM's when it is empty.
    void Initialize(long dataSetId, std::wstring_view controlData);
    void ReadControlData(std::wstring_view controlData);

protected:
    // The kind's own part, after the common attributes; `document` is the whole text's.
    virtual void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) = 0;

private:
    com::Ptr<IParameterAccess> m_access;
    std::uint32_t m_parameterId;
    std::wstring m_label;
    std::wstring m_tooltip;
    std::wstring m_value;
    std::wstring m_unit;
    std::wstring m_name;
    std::int32_t m_valueType = 0;
};

// Kind 0. Both limits empty when they cannot be read.
class CNumericParameterDescriptor final : public CParameterDescriptor
{
public:
    using CParameterDescriptor::CParameterDescriptor;
    const std::wstring& GetMax() const { return m_max; }
    const std::wstring& GetMin() const { return m_min; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    std::wstring m_max;
    std::wstring m_min;
};

// Kind 1.
class CStringParameterDescriptor final : public CParameterDescriptor
{
public:
    using CParameterDescriptor::CParameterDescriptor;
    // -1 when absent or not a number.
    std::int32_t GetMaxLength() const { return m_maxLength; }
    bool IsPackedAscii() const { return m_packedAscii; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    std::int32_t m_maxLength = -1;
    bool m_packedAscii = false;
};

struct EnumChoice
{
    std::wstring caption;
    std::wstring tooltip;
    std::uint32_t value = 0;
};

// Kind 2: the choices of "//ChoiceCollection". A tag that is no number ends the reading and
// keeps the choices before it; a later choice of the same value replaces the texts in the maps.
class CEnumParameterDescriptor final : public CParameterDescriptor
{
public:
    using CParameterDescriptor::CParameterDescriptor;
    const std::map<std::uint32_t, std::wstring>& GetCaptions() const { return m_captions; }
    const std::map<std::uint32_t, std::wstring>& GetTooltips() const { return m_tooltips; }
    const std::vector<EnumChoice>& GetChoices() const { return m_choices; }
    // The control-data text last read.
    const std::wstring& GetControlData() const { return m_controlData; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    std::map<std::uint32_t, std::wstring> m_captions;
    std::map<std::uint32_t, std::wstring> m_tooltips;
    std::vector<EnumChoice> m_choices;
    std::wstring m_controlData;
};

// Kind 3: the bits of "//BitEnumeratorList". A value that is no number throws out of the read.
class CBitEnumParameterDescriptor final : public CParameterDescriptor
{
public:
    struct Bit
    {
        std::wstring label;
        std::wstring tooltip;
        std::uint32_t value = 0;
    };

    using CParameterDescriptor::CParameterDescriptor;
    const std::map<std::uint32_t, std::wstring>& GetLabels() const { return m_labels; }
    const std::map<std::uint32_t, std::wstring>& GetTooltips() const { return m_tooltips; }
    const std::vector<Bit>& GetBits() const { return m_bits; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    std::map<std::uint32_t, std::wstring> m_labels;
    std::map<std::uint32_t, std::wstring> m_tooltips;
    std::vector<Bit> m_bits;
};

struct DateAndTime
{
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint16_t year = 0;
    std::int32_t numberA = 0; // milliseconds of a date and time
    std::int32_t numberB = 0;
    std::int64_t value64 = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t flag1 = 0;
    std::int32_t flag2 = 0;

    bool operator==(const DateAndTime&) const = default;
};

// Kind 6, for the value types 90 date ("%04d-%02d-%02d"), 91 time and 103 duration ("%d-%d"),
// 101 time value (a decimal 64-bit integer) and 102 date and time
// ("%04d-%02d-%02d %02d:%02d:%02d.%03d %01d %01d"). A value that does not fit its form leaves
// the record as it was; a time value reads its leading digits (0 without any).
class CDateOrTimeParameterDescriptor final : public CParameterDescriptor
{
public:
    using CParameterDescriptor::CParameterDescriptor;
    // The value types for which a descriptor of this kind exists.
    static bool IsDateOrTimeType(std::int32_t valueType);
    const DateAndTime& GetDateAndTime() const { return m_record; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    DateAndTime m_record;
};

// Kind 7 (not produced by this system's DTM).
class CFFValueArrayParameterDescriptor final : public CParameterDescriptor
{
public:
    struct Element
    {
        std::wstring index;
        std::wstring value;
        std::wstring description;
    };

    CFFValueArrayParameterDescriptor(com::Ptr<IParameterAccess> access, std::uint32_t parameterId, long dataSetId)
        : CParameterDescriptor(std::move(access), parameterId), m_dataSetId(dataSetId)
    {}
    const std::wstring& GetElementType() const { return m_elementType; }
    const std::wstring& GetArrayValueType() const { return m_arrayValueType; }
    const std::vector<Element>& GetElements() const { return m_elements; }
    // The control-data text last read.
    const std::wstring& GetControlData() const { return m_controlData; }
    long GetDataSetId() const { return m_dataSetId; }

private:
    void ReadOwn(IXMLDOMNode& document, IXMLDOMNode& controlData, std::wstring_view text) override;
    std::wstring m_elementType;
    std::wstring m_arrayValueType;
    std::vector<Element> m_elements;
    std::wstring m_controlData;
    long m_dataSetId;
};

class CParameterDescriptionFactory final : public IDirectParameterAccess
{
public:
    explicit CParameterDescriptionFactory(com::Ptr<IParameterAccess> access) : m_access(std::move(access)) {}

    // A failing DTM call leaves as _com_error, a bit value that is no number as std::runtime_error;
    // a descriptor that fails while it is made is not kept.
    IParameterDescription* GetParameterDescription(long dataSetId, std::uint32_t parameterId) override;
    std::unique_ptr<CParameterDescriptor> CreateParameterDescription(long dataSetId, std::uint32_t parameterId);

private:
    com::Ptr<IParameterAccess> m_access;
    std::map<std::uint32_t, std::unique_ptr<CParameterDescriptor>> m_cache;
};
