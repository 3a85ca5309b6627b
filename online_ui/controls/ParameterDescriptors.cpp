/*
 * Turns the control data that the DTM returns for a parameter into typed descriptor objects and
 * caches them by parameter id. The factory picks a descriptor class from the kind code, then
 * Initialize parses the text, fills the common attributes and hands over to the class's ReadOwn. A
 * later request for the same id goes through Refresh, which asks the DTM again and runs the same
 * parsing on the existing object. The helpers at the top turn names and text fields into numbers
 * without using the user's locale.
 */
#include "online_ui/controls/ParameterDescriptors.h"

#include "online_ui/validators/ControlDataXml.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlParse.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

using ControlDataXml::Value;

namespace
{
// The names view string literals, so they stay valid for the whole run.
struct ValueTypeName
{
    std::wstring_view name;
    std::int32_t code;
};

// The unknown type has a row of its own with code 0, the same number ValueTypeOrZero gives for a
// name that has no row.
constexpr ValueTypeName valueTypeNames[] = {
    {L"euint8", 10},           {L"euint16", 11},        {L"euint24", 12},
    {L"euint32", 13},          {L"eint8", 18},          {L"eint16", 19},
    {L"eint24", 20},           {L"eint32", 21},         {L"eindex8", 40},
    {L"eindex16", 41},         {L"eindex24", 42},       {L"eindex32", 43},
    {L"efloat", 50},           {L"edouble", 51},        {L"eenum8", 60},
    {L"eenum16", 61},          {L"eenum24", 62},        {L"eenum32", 63},
    {L"ebitenum8", 70},        {L"ebitenum16", 71},     {L"ebitenum24", 72},
    {L"ebitenum32", 73},       {L"epackedascii", 80},   {L"eascii", 81},
    {L"ebitstring", 82},       {L"edate", 90},          {L"etime", 91},
    {L"effvisible", 100},      {L"efftimevalue", 101},  {L"effdateandtime", 102},
    {L"effduration", 103},     {L"effvaluearray", 104}, {L"eboolean", 110},
    {L"eunknownvaluetype", 0},
};

// These repeat codes from the table above and must stay equal to them, since the descriptors
// compare them with what StringToValueType returned.
constexpr std::int32_t PackedAscii = 80;
constexpr std::int32_t Date = 90;
constexpr std::int32_t Time = 91;
constexpr std::int32_t TimeValue = 101;
constexpr std::int32_t DateAndTimeType = 102;
constexpr std::int32_t Duration = 103;

// The control data's document, or null for a text that is not XML.
XmlDocumentPtr Parse(std::wstring_view text)
{
    try
    {
        return ParseXml(text);
    }
    catch (const CBaseException&)
    {
        // Only the parser's own exception type becomes null; others pass through to the caller.
        return nullptr;
    }
}

// Lets a descriptor be filled even when its value type is missing from the table; the factory's
// kind 6 check then sees 0, which is no date or time type.
std::int32_t ValueTypeOrZero(std::wstring_view name)
{
    try
    {
        return StringToValueType(name);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

bool IsSpace(wchar_t c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// The C library's scanning of decimal fields ("%d", "%04d") and literal characters; white space
// in the format skips any white space. Nullopt unless every field converts.
std::optional<std::vector<std::int64_t>> ScanIntegers(std::wstring_view text, std::wstring_view format)
{
    // Text left over after the last format character is ignored. With "%d-%d", "-5--10" gives -5
    // and -10: the first field stops at the second minus, the literal consumes it, and the third
    // is the sign of the next field.
    std::vector<std::int64_t> fields;
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size(); ++f)
    {
        if (IsSpace(format[f]))
        {
            while (at < text.size() && IsSpace(text[at]))
                ++at;
            continue;
        }
        if (format[f] != L'%')
        {
            if (at >= text.size() || text[at] != format[f])
                return std::nullopt;
            ++at;
            continue;
        }
        std::size_t width = 0;
        // Leaves f on the conversion letter, which the outer loop then steps over. "%04d" gives
        // width 4, and a plain "%d" gives 0, which stands for no limit.
        while (++f < format.size() && format[f] >= L'0' && format[f] <= L'9')
            width = width * 10 + static_cast<std::size_t>(format[f] - L'0');
        if (width == 0)
            width = std::numeric_limits<std::size_t>::max();
        // White space before a number is skipped without counting towards the field's width; a
        // sign does count.
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        // Comparing the remaining length first keeps at + width from overflowing when the width is
        // unlimited.
        const std::size_t end = text.size() - at < width ? text.size() : at + width;
        bool negative = false;
        if (at < end && (text[at] == L'-' || text[at] == L'+'))
            negative = text[at++] == L'-';
        const std::size_t digitsStart = at;
        std::int64_t value = 0;
        // Capped at 2147483647, so "99999999999" yields that number. The 64-bit type leaves room
        // for the multiplication before the cap applies.
        for (; at < end && text[at] >= L'0' && text[at] <= L'9'; ++at)
            value = std::min<std::int64_t>(value * 10 + (text[at] - L'0'), std::numeric_limits<std::int32_t>::max());
        // A sign without digits also fails here.
        if (at == digitsStart)
            return std::nullopt;
        fields.push_back(negative ? -value : value);
    }
    return fields;
}

// Leading white space, a sign and the digits that follow; 0 without digits.
std::int64_t LeadingInteger(std::wstring_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(text[at] - L'0'), limit);
    // The magnitude 2^63 has no positive 64-bit counterpart to negate, so the minimum is returned
    // directly; without a sign the result stops at 2^63 - 1.
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(std::min(magnitude, limit - 1));
}
} // namespace

std::int32_t StringToValueType(std::wstring_view name)
{
    // Ordinal case folding: the user's locale must not decide ("EUInt8" under a Turkish one).
    for (const ValueTypeName& row : valueTypeNames)
        if (CStringUtilities::Equals(name, row.name, true))
            return row.code;
    throw std::runtime_error("Can't convert the passed string to EValueType");
}

// Separate from the constructor because the parsing calls the virtual ReadOwn, which needs the
// derived object to be complete. Passing text the caller already holds spares a second DTM call.
void CParameterDescriptor::Initialize(long dataSetId, std::wstring_view controlData)
{
    if (controlData.empty())
        Refresh(dataSetId);
    else
        ReadControlData(controlData);
}

void CParameterDescriptor::Refresh(long dataSetId)
{
    long kind = -1;
    com::Bstr text;
    // A failed call throws here, before any field has changed.
    XmlDom::Check(m_access->GetParameterDescription(dataSetId, static_cast<long>(m_parameterId), &kind, text.Out()));
    ReadControlData(text.View());
}

void CParameterDescriptor::ReadControlData(std::wstring_view text)
{
    const XmlDocumentPtr document = Parse(text);
    if (!document)
        return;
    const XmlNodePtr node = SelectNode(*document.Get(), L"//ControlData");
    if (!node)
        return;
    IXMLDOMNode& controlData = *node.Get();
    // The common attributes come before ReadOwn because the string and date descriptors read them
    // back through GetValueType and GetValue.
    m_label = Value(controlData, L"./@label");
    m_unit = Value(controlData, L"./@unit");
    m_name = Value(controlData, L"./@name");
    m_value = Value(controlData, L"./@value");
    m_tooltip = Value(controlData, L"./@tooltip");
    m_valueType = ValueTypeOrZero(Value(controlData, L"./@valueType"));
    ReadOwn(*document.Get(), controlData, text);
}

void CNumericParameterDescriptor::ReadOwn(IXMLDOMNode&, IXMLDOMNode& controlData, std::wstring_view)
{
    try
    {
        m_max = Value(controlData, L"./@max");
        m_min = Value(controlData, L"./@min");
    }
    catch (const _com_error&)
    {
        // Both limits go together, so a failure on the minimum does not leave a maximum standing
        // alone.
        m_max.clear();
        m_min.clear();
    }
}

void CStringParameterDescriptor::ReadOwn(IXMLDOMNode&, IXMLDOMNode& controlData, std::wstring_view)
{
    m_packedAscii = GetValueType() == PackedAscii;
    try
    {
        m_maxLength = CConversions::to_long(Value(controlData, L"./@stringLength"), 10);
    }
    catch (const std::exception&)
    {
        m_maxLength = -1;
    }
}

void CEnumParameterDescriptor::ReadOwn(IXMLDOMNode& document, IXMLDOMNode&, std::wstring_view text)
{
    // Copied before the search, so GetControlData returns the current text even when it holds no
    // choices.
    m_controlData = text;
    m_captions.clear();
    m_tooltips.clear();
    m_choices.clear();
    const XmlNodePtr collection = SelectNode(document, L"//ChoiceCollection");
    if (!collection)
        return;
    try
    {
        ControlDataXml::ForEachNode(*collection.Get(), L"./Choice", [&](IXMLDOMNode& choice) {
            // The tag is converted last but before the containers are touched, so a bad tag leaves
            // no partial entry. With tags 1, 2, "x", 4 the result holds 1 and 2.
            EnumChoice entry{Value(choice, L"./@caption"), Value(choice, L"./@tooltip"),
                             CConversions::to_unsigned_long(Value(choice, L"./@tag"), 10)};
            m_captions[entry.value] = entry.caption;
            m_tooltips[entry.value] = entry.tooltip;
            // The move must follow the two map assignments, which still read the entry.
            m_choices.push_back(std::move(entry));
        });
    }
    catch (const std::exception&)
    {
        // A tag that is no number ends the list; the choices before it stay.
    }
}

void CBitEnumParameterDescriptor::ReadOwn(IXMLDOMNode& document, IXMLDOMNode&, std::wstring_view)
{
    m_labels.clear();
    m_tooltips.clear();
    m_bits.clear();
    const XmlNodePtr list = SelectNode(document, L"//BitEnumeratorList");
    if (!list)
        return;
    ControlDataXml::ForEachNode(*list.Get(), L"./BitEnumerator", [&](IXMLDOMNode& bit) {
        Bit entry{Value(bit, L"./@label"), Value(bit, L"./@tooltip"),
                  CConversions::to_unsigned_long(Value(bit, L"./@value"), 10)};
        // A repeated value overwrites the texts in the maps but adds another element to the
        // vector: two bits of value 4 give one map entry and two elements.
        m_labels[entry.value] = entry.label;
        m_tooltips[entry.value] = entry.tooltip;
        m_bits.push_back(std::move(entry));
    });
}

// The factory uses this as its gate for kind 6. A type added here also needs a case in ReadOwn, or
// its descriptor keeps the default record.
bool CDateOrTimeParameterDescriptor::IsDateOrTimeType(std::int32_t valueType)
{
    return valueType == Date || valueType == Time || valueType == TimeValue || valueType == DateAndTimeType ||
           valueType == Duration;
}

void CDateOrTimeParameterDescriptor::ReadOwn(IXMLDOMNode&, IXMLDOMNode&, std::wstring_view)
{
    const std::wstring value = GetValue();
    // ScanIntegers holds each field within plus or minus 2147483647, so this narrowing loses
    // nothing.
    const auto as32 = [](std::int64_t field) { return static_cast<std::int32_t>(field); };
    switch (GetValueType())
    {
    case Date:
        if (const auto fields = ScanIntegers(value, L"%04d-%02d-%02d"))
        {
            m_record.year = static_cast<std::uint16_t>((*fields)[0]);
            m_record.month = static_cast<std::uint8_t>((*fields)[1]);
            m_record.day = static_cast<std::uint8_t>((*fields)[2]);
        }
        break;
    case Time:
    case Duration:
        if (const auto fields = ScanIntegers(value, L"%d-%d"))
        {
            m_record.numberA = as32((*fields)[0]);
            m_record.numberB = as32((*fields)[1]);
        }
        break;
    // Read apart from the other forms because ScanIntegers caps at 32 bits; "5000000000" is kept
    // whole here.
    case TimeValue: m_record.value64 = LeadingInteger(value); break;
    case DateAndTimeType:
        // "2024-03-15 13:45:30.250 1 0" gives the date, 13, 45, 30, then 250 in numberA and the
        // flags 1 and 0. Each flag takes a single character.
        if (const auto fields = ScanIntegers(value, L"%04d-%02d-%02d %02d:%02d:%02d.%03d %01d %01d"))
        {
            const std::vector<std::int64_t>& f = *fields;
            m_record.year = static_cast<std::uint16_t>(f[0]);
            m_record.month = static_cast<std::uint8_t>(f[1]);
            m_record.day = static_cast<std::uint8_t>(f[2]);
            m_record.hour = as32(f[3]);
            m_record.minute = as32(f[4]);
            m_record.second = as32(f[5]);
            m_record.numberA = as32(f[6]);
            m_record.flag1 = as32(f[7]);
            m_record.flag2 = as32(f[8]);
        }
        break;
    default: break;
    }
}

void CFFValueArrayParameterDescriptor::ReadOwn(IXMLDOMNode& document, IXMLDOMNode&, std::wstring_view text)
{
    // Held as a copy, since the view points into a string that the caller owns.
    m_controlData = text;
    m_elements.clear();
    const XmlNodePtr array = SelectNode(document, L"//FFValueArray");
    if (!array)
        return;
    m_elementType = Value(*array.Get(), L"./@elementType");
    m_arrayValueType = Value(*array.Get(), L"./@valueType");
    ControlDataXml::ForEachNode(*array.Get(), L"./ArrayElement", [&](IXMLDOMNode& element) {
        m_elements.push_back(
            {Value(element, L"./@index"), Value(element, L"./@value"), Value(element, L"./@description")});
    });
}

IParameterDescription* CParameterDescriptionFactory::GetParameterDescription(long dataSetId, std::uint32_t parameterId)
{
    if (const auto cached = m_cache.find(parameterId); cached != m_cache.end())
    {
        // Refreshes the object in place, so pointers handed out earlier stay valid and show the
        // new data too.
        cached->second->Refresh(dataSetId);
        return cached->second.get();
    }
    std::unique_ptr<CParameterDescriptor> created = CreateParameterDescription(dataSetId, parameterId);
    // Nothing is cached for a null result, so the next request asks the DTM afresh.
    if (!created)
        return nullptr;
    return m_cache.emplace(parameterId, std::move(created)).first->second.get();
}

std::unique_ptr<CParameterDescriptor> CParameterDescriptionFactory::CreateParameterDescription(
    long dataSetId, std::uint32_t parameterId)
{
    // Answers that the DTM leaves without a kind make no descriptor.
    long kind = -1;
    com::Bstr answer;
    XmlDom::Check(m_access->GetParameterDescription(dataSetId, static_cast<long>(parameterId), &kind, answer.Out()));
    // Views the answer's buffer, which therefore has to outlive the Initialize call below.
    const std::wstring_view text = answer.View();
    std::unique_ptr<CParameterDescriptor> descriptor;
    switch (kind)
    {
    case 0: descriptor = std::make_unique<CNumericParameterDescriptor>(m_access, parameterId); break;
    case 1: descriptor = std::make_unique<CStringParameterDescriptor>(m_access, parameterId); break;
    case 2: descriptor = std::make_unique<CEnumParameterDescriptor>(m_access, parameterId); break;
    case 3: descriptor = std::make_unique<CBitEnumParameterDescriptor>(m_access, parameterId); break;
    case 6:
    {
        // The value type has to be known before an object is made, so the text is parsed here and
        // again in Initialize.
        const XmlDocumentPtr document = Parse(text);
        const XmlNodePtr controlData = document ? SelectNode(*document.Get(), L"//ControlData") : nullptr;
        if (!controlData || !CDateOrTimeParameterDescriptor::IsDateOrTimeType(
                                ValueTypeOrZero(Value(*controlData.Get(), L"./@valueType"))))
            return nullptr;
        descriptor = std::make_unique<CDateOrTimeParameterDescriptor>(m_access, parameterId);
        break;
    }
    case 7: descriptor = std::make_unique<CFFValueArrayParameterDescriptor>(m_access, parameterId, dataSetId); break;
    default: return nullptr;
    }
    descriptor->Initialize(dataSetId, text);
    return descriptor;
}
