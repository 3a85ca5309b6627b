#include "online_ui/controls/ControlElement.h"

#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/XmlSelection.h"

#include <exception>
#include <limits>

using ControlDataXml::Value;

std::uint32_t ToULong(std::wstring_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
    {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - L'0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? 0u - result : result;
}

namespace ControlElement
{
std::uint32_t GetControlId(IXMLDOMNode& element, int& counter)
{
    const std::uint32_t id = ToULong(Value(element, L"./@controlId", L"0"));
    return id != 0 ? id : static_cast<std::uint32_t>(counter++);
}

std::wstring GetLabel(IXMLDOMNode& element)
{
    return Value(element, L"./@label");
}

std::wstring GetUnit(IXMLDOMNode& element)
{
    return Value(element, L"./@unit");
}

std::wstring GetTag(IXMLDOMNode& element)
{
    return Value(element, L"./@tag");
}

bool GetEnabled(IXMLDOMNode& element)
{
    return Value(element, L"./@enabled", L"1") == L"1";
}

Point GetLocation(IXMLDOMNode& element)
{
    return {ToULong(Value(element, L".//Location/@x", L"0")), ToULong(Value(element, L".//Location/@y", L"0"))};
}

bool GetNewRow(IXMLDOMNode& element)
{
    return Value(element, L".//Location/@newRow", L"1") != L"0";
}

std::int32_t GetColumn(IXMLDOMNode& element)
{
    try
    {
        return CConversions::to_long(Value(element, L".//Location/@column", L"0"), 10);
    }
    catch (const std::exception&)
    {
        return 1;
    }
}

std::int32_t GetGroupType(IXMLDOMNode& element)
{
    return CConversions::to_long(Value(element, L"./@groupType", L"0"), 10);
}

std::int32_t GetOverwriteControlWidth(IXMLDOMNode& element)
{
    return CConversions::to_long(Value(element, L"./OverwriteSize/@controlWidth", L"-1"), 10);
}

std::int32_t GetOverwriteControlHeight(IXMLDOMNode& element)
{
    return CConversions::to_long(Value(element, L"./OverwriteSize/@controlHeight", L"-1"), 10);
}

std::int32_t GetLabelLines(IXMLDOMNode& element)
{
    const std::int32_t lines = CConversions::to_long(Value(element, L"./OverwriteLabelLines/@labelLines", L"1"), 10);
    return lines < 2 ? 1 : lines;
}

std::uint32_t GetHelpContextId(IXMLDOMNode& element)
{
    return CConversions::to_unsigned_long(Value(element, L"./@helpContextID", L"0"), 10);
}

std::int32_t GetStringLength(IXMLDOMNode& element)
{
    return CConversions::to_long(Value(element, L"./@stringLength", L"-1"), 10);
}

bool GetAutoSize(IXMLDOMNode& element)
{
    return Value(element, L"./@autoSize", L"0") == L"1";
}

std::uint32_t GetActionId(IXMLDOMNode& element)
{
    return ToULong(Value(element, L"./@actionId", L"-1"));
}

std::wstring GetImagePath(IXMLDOMNode& element)
{
    return Value(element, L"./@imagePath");
}

std::uint32_t GetResourceId(IXMLDOMNode& element)
{
    return ToULong(Value(element, L"./@resourceId", L"0"));
}

Point GetImageSize(IXMLDOMNode& element)
{
    return {ToULong(Value(element, L"./@width", L"0")), ToULong(Value(element, L"./@height", L"0"))};
}

bool GetHorizontal(IXMLDOMNode& element)
{
    return CConversions::to_bool(Value(element, L"./@horizontal", L"0"));
}

std::uint32_t GetItemsEachLine(IXMLDOMNode& element)
{
    const std::wstring text = Value(element, L"./@itemsEachLine", L"4294967295");
    // A negative count wraps modulo 2^32 as the C library's unsigned reading does: "-1" is the
    // largest count, which means one line for all buttons.
    if (CStringUtilities::TrimLeft(text).starts_with(L'-'))
        return static_cast<std::uint32_t>(CConversions::to_long(text, 10));
    return CConversions::to_unsigned_int(text, 10);
}

CChoiceList GetChoices(IXMLDOMNode& element)
{
    CChoiceList choices;
    ControlDataXml::ForEachNode(element, L".//Choice", [&](IXMLDOMNode& choice) {
        choices.Add(CChoiceEntry(Value(choice, L"./@caption"), Value(choice, L"./@tag"), 0));
    });
    return choices;
}

std::vector<CBitEnumerator> GetBitEnumerators(IXMLDOMNode& element)
{
    std::vector<CBitEnumerator> bits;
    ControlDataXml::ForEachNode(element, L".//BitEnumerator", [&](IXMLDOMNode& bit) {
        bits.push_back({Value(bit, L"./@label"), Value(bit, L"./@tooltip"), ToULong(Value(bit, L"./@value"))});
    });
    return bits;
}

bool GetEnableIconTooltip(IXMLDOMNode& element)
{
    return Value(element, L"//ApplicationArea/@enableIconTooltip", L"0") == L"1";
}
} // namespace ControlElement

namespace ControlDataFlags
{
bool GetEnabled(IXMLDOMNode& controlData)
{
    return CConversions::to_bool(Value(controlData, L"./@enabled", L"1"));
}

bool GetVisible(IXMLDOMNode& controlData)
{
    return CConversions::to_bool(Value(controlData, L"./@visible", L"1"));
}

bool GetModified(IXMLDOMNode& controlData)
{
    return Value(controlData, L"./@modified") == L"1";
}

bool GetRefreshing(IXMLDOMNode& controlData)
{
    return Value(controlData, L"./@refreshing") == L"1";
}

bool GetAvailable(IXMLDOMNode& controlData)
{
    return Value(controlData, L"./@available") != L"0";
}
} // namespace ControlDataFlags
