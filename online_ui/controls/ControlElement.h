#pragma once
// The attributes of control elements (in the layout description) and of ControlData nodes, read
// and converted as the control factories and the controls read them. The two kinds of flag read
// differently, and that is binding: an element's "enabled" is true only for "1", a ControlData
// "enabled" goes through CConversions::to_bool.
//
// A conversion that refuses a text throws its standard error (CConversions), except where a
// reader says otherwise; COM errors of the document leave as _com_error.
#include "online_ui/controls/ChoiceList.h"

#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The C library's lenient unsigned reading: white space and a sign before the digits, which end
// at the first other character; 0 without digits, 4294967295 beyond 32 bits, a minus negates
// modulo 2^32. Never throws.
std::uint32_t ToULong(std::wstring_view text);

namespace ControlElement
{
struct Point
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// The factory's automatic control ids continue from this value for the life of the module.
constexpr int s_FirstAutomaticControlId = 20000;

// "./@controlId"; 0 or absent takes the counter's value and advances it.
std::uint32_t GetControlId(IXMLDOMNode& element, int& counter);
std::wstring GetLabel(IXMLDOMNode& element);
std::wstring GetUnit(IXMLDOMNode& element);
std::wstring GetTag(IXMLDOMNode& element);
// True exactly for "1"; absent is "1".
bool GetEnabled(IXMLDOMNode& element);
// ".//Location"; used by the caller only when not both are 0.
Point GetLocation(IXMLDOMNode& element);
// False exactly for "0"; absent is true.
bool GetNewRow(IXMLDOMNode& element);
// 0 left, anything else right; a text that is no number gives 1 (the one error caught here).
std::int32_t GetColumn(IXMLDOMNode& element);
std::int32_t GetGroupType(IXMLDOMNode& element);
// -1 when absent: keep the class's size.
std::int32_t GetOverwriteControlWidth(IXMLDOMNode& element);
std::int32_t GetOverwriteControlHeight(IXMLDOMNode& element);
// At least 1: a count below 2 (negative ones included) means the single default line.
std::int32_t GetLabelLines(IXMLDOMNode& element);
std::uint32_t GetHelpContextId(IXMLDOMNode& element);
// -1 when absent; used when above 0.
std::int32_t GetStringLength(IXMLDOMNode& element);
bool GetAutoSize(IXMLDOMNode& element);
// 4294967295 when absent.
std::uint32_t GetActionId(IXMLDOMNode& element);
std::wstring GetImagePath(IXMLDOMNode& element);
std::uint32_t GetResourceId(IXMLDOMNode& element);
Point GetImageSize(IXMLDOMNode& element);
bool GetHorizontal(IXMLDOMNode& element);
// 4294967295 (no limit) when absent, and for "-1", which the menu builder writes.
std::uint32_t GetItemsEachLine(IXMLDOMNode& element);
// Every ".//Choice" below the element, in document order, with value 0.
CChoiceList GetChoices(IXMLDOMNode& element);
// Every ".//BitEnumerator" below the element, in document order.
std::vector<CBitEnumerator> GetBitEnumerators(IXMLDOMNode& element);
// "//ApplicationArea/@enableIconTooltip" of the element's document: true exactly for "1".
bool GetEnableIconTooltip(IXMLDOMNode& element);
} // namespace ControlElement

// The state flags of a ControlData node.
namespace ControlDataFlags
{
// CConversions::to_bool of the text; true when absent.
bool GetEnabled(IXMLDOMNode& controlData);
bool GetVisible(IXMLDOMNode& controlData);
// True exactly for "1".
bool GetModified(IXMLDOMNode& controlData);
bool GetRefreshing(IXMLDOMNode& controlData);
// False exactly for "0".
bool GetAvailable(IXMLDOMNode& controlData);
} // namespace ControlDataFlags
