#pragma once
// Enumerations (a code of 8 to 32 bits out of a list the device defines) and bit enumerations (a
// set of flag bits with a list of the defined bits). Both keep the text keys of each entry; the
// UI description turns the lists into choice lists and bit lists.
//
// Lock: updaters refill the lists on the worker thread while the frame's thread describes them,
// so every list access holds the parameter set's lock and hands out copies.
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <optional>
#include <vector>

// One entry of an enumeration or bit enumeration (value = code, or a bit's mask).
class CPossibleEnumValue
{
public:
    CPossibleEnumValue(std::uint32_t value, std::wstring description, std::wstring help)
        : m_value(value), m_help(std::move(help)), m_description(std::move(description))
    {}
    std::uint32_t GetValue() const { return m_value; }
    std::wstring GetDescription() const { return m_description; }
    std::wstring GetHelp() const { return m_help; }
    std::int32_t GetStatusClass() const { return m_statusClass; }
    void SetStatusClass(std::int32_t statusClass) { m_statusClass = statusClass; }

private:
    std::uint32_t m_value;
    std::wstring m_help;
    std::wstring m_description;
    std::int32_t m_statusClass = 0;
};

inline constexpr wchar_t UnknownValueKey[] = L"UNKNOWN_VALUE";

// What enumerations and bit enumerations share: the entry list, the default and the auxiliary value.
class CEnumParameterBase : public CPrimitiveParameter
{
public:
    CEnumParameterBase(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                       std::unique_ptr<CValueWrapper> wrapper);

    std::wstring GetEngineeringValue() const override { return GetValueWrapper().GetText(); }
    // The current code, whatever the width.
    std::uint32_t GetCode() const { return GetValueWrapper().GetUInt32(); }

    void SetDefaultValue(std::uint32_t code);
    void SetAuxiliaryValue(std::int32_t value);
    std::int32_t GetAuxiliaryValue() const;
    // A copy of the entries, in the order added.
    std::vector<CPossibleEnumValue> GetEntries() const;

protected:
    void AddEntry(std::uint32_t value, const std::wstring& description, const std::wstring& help);
    void ClearEntries();
    std::size_t EntryCount() const;
    std::optional<std::uint32_t> EntryAt(std::size_t index) const;
    std::wstring DescriptionOf(std::uint32_t value) const;
    std::wstring HelpOf(std::uint32_t value) const;
    std::optional<std::uint32_t> GetDefault() const;
    // Parse of a user's text: empty, not a number of the width, undefined (when `defined` is
    // asked) each give their own language text as the error and leave the value unchanged.
    bool ParseAndStore(const std::wstring& text, std::wstring& error, bool checkDefined,
                       std::uint32_t (*parse)(const std::wstring&));
    // Writes the code through the typed setter of the width.
    virtual void StoreCode(std::uint32_t code) = 0;
    std::vector<CPossibleEnumValue> m_entries; // guarded by the parameter set's lock

private:
    std::uint32_t m_default = 0;
    bool m_hasDefault = false;
    std::int32_t m_auxiliary = 0;
};

class CEnumParameter : public CEnumParameterBase
{
public:
    using CEnumParameterBase::CEnumParameterBase;

    void ClearPossibleValues() { ClearEntries(); }
    // The description (help) key of the current value; "UNKNOWN_VALUE" when it is not an entry.
    std::wstring GetValueText() const { return DescriptionOf(GetCode()); }
    std::wstring GetValueHelp() const { return HelpOf(GetCode()); }
    bool IsPossibleValue(std::uint32_t code) const { return HasEntry(code); }
    // The position of the current value in the list; 0 when it is not there.
    std::size_t GetValueIndex() const;
    std::size_t GetSelectedIndex() const { return GetValueIndex(); }
    std::size_t GetPossibleValueCount() const { return EntryCount(); }
    std::wstring GetTextForCode(std::uint32_t code) const { return DescriptionOf(code); }
    void ApplyDefaultValue() override;

private:
    bool HasEntry(std::uint32_t code) const;
};

class CBitEnumParameter : public CEnumParameterBase
{
public:
    using CEnumParameterBase::CEnumParameterBase;

    void AddBit(std::uint32_t mask, const std::wstring& description, const std::wstring& help)
    {
        AddEntry(mask, description, help);
    }
    void ClearBits() { ClearEntries(); }
    std::size_t GetBitCount() const { return EntryCount(); }
    std::wstring GetBitText(std::uint32_t mask) const { return DescriptionOf(mask); }
    std::wstring GetBitHelp(std::uint32_t mask) const { return HelpOf(mask); }
    // Throws std::runtime_error "Invalid index" outside the list.
    std::uint32_t GetBitMaskAt(std::size_t index) const;
    // False outside the list.
    bool GetBitMaskAt(std::size_t index, std::uint32_t& mask) const;
    // 2 when no bit has the mask.
    std::int32_t GetBitStatusClass(std::uint32_t mask) const;
    // Nothing when no bit has the mask.
    void SetBitStatusClass(std::uint32_t mask, std::int32_t statusClass);
    void ApplyDefaultValue() override;
};

// One width of enumeration or bit enumeration: the code type, its parser and its typed setter.
template <typename Base, EValueType Type, typename Wrapper, typename Code, auto Parse, auto Setter>
class TEnumParameter final : public Base
{
    static constexpr bool IsEnumeration = std::is_same_v<Base, CEnumParameter>;

public:
    TEnumParameter(IVirtualMemory& memory, int id, std::wstring name)
        : Base(memory, id, std::move(name), Type, std::make_unique<Wrapper>(id, memory))
    {}

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& error) override
    {
        return this->ParseAndStore(text, error, IsEnumeration,
                                   [](const std::wstring& t) -> std::uint32_t { return Parse(t); });
    }

    Code GetValue() const { return static_cast<Code>(this->GetCode()); }

    void AddPossibleValue(Code code, const std::wstring& description, const std::wstring& help) requires IsEnumeration
    {
        this->AddEntry(code, description, help);
    }
    std::wstring GetTextForValue(Code code) const requires IsEnumeration { return this->DescriptionOf(code); }
    std::wstring GetHelpForValue(Code code) const requires IsEnumeration { return this->HelpOf(code); }
    // False outside the list.
    bool GetPossibleValueAt(std::size_t index, Code& code) const requires IsEnumeration
    {
        const auto entry = this->EntryAt(index);
        if (entry)
            code = static_cast<Code>(*entry);
        return entry.has_value();
    }

protected:
    void StoreCode(std::uint32_t code) override
    {
        (this->GetValueWrapper().*Setter)(static_cast<Code>(code), WholeValue);
    }
};

using CEnum8Parameter = TEnumParameter<CEnumParameter, EValueType::Enum8, CUInt8ValueWrapper, std::uint8_t,
                                       &ToUnsignedChar, &CValueWrapper::SetUInt8>;
using CEnum16Parameter = TEnumParameter<CEnumParameter, EValueType::Enum16, CUInt16ValueWrapper, std::uint16_t,
                                        &ToUnsignedShort, &CValueWrapper::SetUInt16>;
using CEnum24Parameter = TEnumParameter<CEnumParameter, EValueType::Enum24, CUInt24ValueWrapper, std::uint32_t,
                                        &ToUnsignedLong, &CValueWrapper::SetUInt32>;
using CEnum32Parameter = TEnumParameter<CEnumParameter, EValueType::Enum32, CUInt32ValueWrapper, std::uint32_t,
                                        &ToUnsignedLong, &CValueWrapper::SetUInt32>;
using CBitEnum8Parameter = TEnumParameter<CBitEnumParameter, EValueType::BitEnum8, CUInt8ValueWrapper, std::uint8_t,
                                          &ToUnsignedChar, &CValueWrapper::SetUInt8>;
using CBitEnum16Parameter = TEnumParameter<CBitEnumParameter, EValueType::BitEnum16, CUInt16ValueWrapper, std::uint16_t,
                                           &ToUnsignedShort, &CValueWrapper::SetUInt16>;
using CBitEnum24Parameter = TEnumParameter<CBitEnumParameter, EValueType::BitEnum24, CUInt24ValueWrapper, std::uint32_t,
                                           &ToUnsignedLong, &CValueWrapper::SetUInt32>;
using CBitEnum32Parameter = TEnumParameter<CBitEnumParameter, EValueType::BitEnum32, CUInt32ValueWrapper, std::uint32_t,
                                           &ToUnsignedLong, &CValueWrapper::SetUInt32>;
