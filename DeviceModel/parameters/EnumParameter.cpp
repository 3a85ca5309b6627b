/*
 * Holds the entry list, default and auxiliary value of enumerations and bit enumerations, and
 * turns a user's text into a stored code. ParseAndStore gets the parser from the width-specific
 * template and stores through the virtual StoreCode, which that template implements. Lookups go
 * through the list from the front under the lock, so of two entries with the same value the one
 * added first is found. Some methods call others that lock again, so the lock has to allow nested
 * holds by one thread.
 */
#include "DeviceModel/parameters/EnumParameter.h"

#include <algorithm>

CEnumParameterBase::CEnumParameterBase(IVirtualMemory& memory, int id, std::wstring name, EValueType type,
                                       std::unique_ptr<CValueWrapper> wrapper)
    : CPrimitiveParameter(memory, id, std::move(name), type, EByteOrder::Reversed, std::move(wrapper))
{}

void CEnumParameterBase::SetDefaultValue(std::uint32_t code)
{
    CParameterLockHold hold(Lock());
    m_default = code;
    // The flag tells a default of 0 from no default at all.
    m_hasDefault = true;
}

std::optional<std::uint32_t> CEnumParameterBase::GetDefault() const
{
    CParameterLockHold hold(Lock());
    return m_hasDefault ? std::optional(m_default) : std::nullopt;
}

void CEnumParameterBase::SetAuxiliaryValue(std::int32_t value)
{
    CParameterLockHold hold(Lock());
    m_auxiliary = value;
}

std::int32_t CEnumParameterBase::GetAuxiliaryValue() const
{
    CParameterLockHold hold(Lock());
    return m_auxiliary;
}

std::vector<CPossibleEnumValue> CEnumParameterBase::GetEntries() const
{
    CParameterLockHold hold(Lock());
    return m_entries;
}

void CEnumParameterBase::AddEntry(std::uint32_t value, const std::wstring& description, const std::wstring& help)
{
    CParameterLockHold hold(Lock());
    m_entries.emplace_back(value, description, help);
}

void CEnumParameterBase::ClearEntries()
{
    CParameterLockHold hold(Lock());
    m_entries.clear();
}

std::size_t CEnumParameterBase::EntryCount() const
{
    CParameterLockHold hold(Lock());
    return m_entries.size();
}

std::optional<std::uint32_t> CEnumParameterBase::EntryAt(std::size_t index) const
{
    CParameterLockHold hold(Lock());
    // Bounds check and read share one hold, so the list can't shrink between them.
    return index < m_entries.size() ? std::optional(m_entries[index].GetValue()) : std::nullopt;
}

std::wstring CEnumParameterBase::DescriptionOf(std::uint32_t value) const
{
    CParameterLockHold hold(Lock());
    const auto found = std::ranges::find(m_entries, value, &CPossibleEnumValue::GetValue);
    // Yields the key itself as the result when no entry matches; ParseAndStore relies on this to
    // detect undefined codes.
    return found != m_entries.end() ? found->GetDescription() : UnknownValueKey;
}

std::wstring CEnumParameterBase::HelpOf(std::uint32_t value) const
{
    CParameterLockHold hold(Lock());
    const auto found = std::ranges::find(m_entries, value, &CPossibleEnumValue::GetValue);
    return found != m_entries.end() ? found->GetHelp() : UnknownValueKey;
}

// The parser signals bad text by throwing. Nothing is stored until all checks have passed.
bool CEnumParameterBase::ParseAndStore(const std::wstring& text, std::wstring& error, bool checkDefined,
                                       std::uint32_t (*parse)(const std::wstring&))
{
    if (text.empty())
    {
        error = LanguageText(L"ENUMPARAMETER_EMPTY_STRING");
        return false;
    }
    try
    {
        const std::uint32_t code = parse(text);
        // Enumerations ask for this check, bit enumerations don't: with bits 1 and 4 defined, the
        // value 5 is a valid combination though no entry has it.
        if (checkDefined && DescriptionOf(code) == UnknownValueKey)
        {
            error = LanguageText(L"ENUMPARAMETER_VALUE_NOT_DEFINED");
            return false;
        }
        StoreCode(code);
        return true;
    }
    catch (...)
    {
        // Also reached when StoreCode throws, not only when the parser does.
        error = LanguageText(L"ENUMPARAMETER_INVALID_VALUE");
        return false;
    }
}

// A result of 0 is ambiguous, as it is also the first entry's position; IsPossibleValue tells the
// two apart.
std::size_t CEnumParameter::GetValueIndex() const
{
    CParameterLockHold hold(Lock());
    const auto found = std::ranges::find(m_entries, GetCode(), &CPossibleEnumValue::GetValue);
    return found != m_entries.end() ? static_cast<std::size_t>(found - m_entries.begin()) : 0;
}

bool CEnumParameter::HasEntry(std::uint32_t code) const
{
    CParameterLockHold hold(Lock());
    return std::ranges::find(m_entries, code, &CPossibleEnumValue::GetValue) != m_entries.end();
}

// Falls back in steps: the set default, then the first entry, then no change. With entries 3 and 7
// and no default, 3 is stored. A set default is stored without checking that it is in the list.
void CEnumParameter::ApplyDefaultValue()
{
    CParameterLockHold hold(Lock());
    if (const auto code = GetDefault())
        StoreCode(*code);
    else if (!m_entries.empty())
        StoreCode(m_entries.front().GetValue());
}

std::uint32_t CBitEnumParameter::GetBitMaskAt(std::size_t index) const
{
    const auto mask = EntryAt(index);
    if (!mask)
        throw std::runtime_error("Invalid index");
    return *mask;
}

// Leaves `mask` untouched when it returns false.
bool CBitEnumParameter::GetBitMaskAt(std::size_t index, std::uint32_t& mask) const
{
    const auto entry = EntryAt(index);
    if (entry)
        mask = *entry;
    return entry.has_value();
}

std::int32_t CBitEnumParameter::GetBitStatusClass(std::uint32_t mask) const
{
    CParameterLockHold hold(Lock());
    // Compares whole masks, not single bits: with entries 1 and 2, the mask 3 finds nothing.
    const auto found = std::ranges::find(m_entries, mask, &CPossibleEnumValue::GetValue);
    return found != m_entries.end() ? found->GetStatusClass() : 2;
}

void CBitEnumParameter::SetBitStatusClass(std::uint32_t mask, std::int32_t statusClass)
{
    CParameterLockHold hold(Lock());
    const auto found = std::ranges::find(m_entries, mask, &CPossibleEnumValue::GetValue);
    if (found != m_entries.end())
        found->SetStatusClass(statusClass);
}

void CBitEnumParameter::ApplyDefaultValue()
{
    // Unlike an enumeration, it doesn't fall back to the first entry: without a default all bits
    // are cleared.
    StoreCode(GetDefault().value_or(0));
}
