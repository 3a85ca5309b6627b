#pragma once
// The value lists of the family's enumerations and the bit lists of its bit enumerations. The
// parameter table adds a list right after creating its parameter, so the first value of a list
// is the value the parameter starts with. Both data sets get the same lists.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quolan
{

// One value of an enumeration. Without a description key the value is named by the family's
// pattern, "<parameter>_<value>_EnumDescr"; without a help key the help key is empty.
struct EnumValue
{
    std::uint32_t value;
    const wchar_t* description = nullptr;
    const wchar_t* help = nullptr;
};

// One bit of a bit enumeration. Without a description key the bit is named by the pattern of the
// 32-bit status enumerations, "<parameter>_<mask>_BitEnumDescr" and "..._BitEnumHelp"; with one
// its help key is empty. The NAMUR status class (4 maintenance required, 5 out of specification,
// 6 function check, 7 failure) is set only on 32-bit bit enumerations.
struct BitValue
{
    std::uint32_t mask;
    std::int32_t statusClass = 0;
    const wchar_t* description = nullptr;
};

struct EnumerationList
{
    std::int32_t parameter;
    std::span<const EnumValue> values;
};

struct BitList
{
    std::int32_t parameter;
    std::span<const BitValue> bits;
};

// In the order the parameter table creates the parameters. display_type has no list here: its
// relation updaters set one at run time.
std::span<const EnumerationList> FamilyEnumerations();
std::span<const BitList> FamilyBitLists();

// Empty when the parameter has no list.
std::span<const EnumValue> FindEnumeration(std::int32_t parameter);
std::span<const BitValue> FindBitList(std::int32_t parameter);

std::wstring EnumDescriptionKey(std::wstring_view parameterName, std::uint32_t value);
std::wstring BitDescriptionKey(std::wstring_view parameterName, std::uint32_t mask);
std::wstring BitHelpKey(std::wstring_view parameterName, std::uint32_t mask);

// The keys a value or bit gets, pattern applied.
std::wstring DescriptionKeyOf(std::wstring_view parameterName, const EnumValue& entry);
std::wstring HelpKeyOf(const EnumValue& entry);
std::wstring DescriptionKeyOf(std::wstring_view parameterName, const BitValue& bit);
std::wstring HelpKeyOf(std::wstring_view parameterName, const BitValue& bit);

} // namespace quolan
