/*
 * Turns one parameter into a ControlData XML element that holds its value, state and type-specific
 * editing data. GetParameterDescription finds the parameter by id under the parameter set's lock,
 * loads a template, has DescribeParameter fill it and returns the text; Describe fills a node the
 * caller already has. DescribeParameter writes the attributes common to primitive parameters first
 * and then branches on the numeric value-type code, leaving codes without a branch to
 * CustomizeDescription. GetParameterTypeCode sorts the same codes into coarse groups without
 * building XML.
 */
#include "DeviceModel/description/ParameterDescriptionBuilder.h"

#include "DeviceModel/parameters/DateParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/StringParameter.h"
#include "fdt/documents/UILayoutWriter.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <cwchar>

namespace
{
// The answer when there is no parameter set, when the id is unknown and when building throws, so a
// caller can't tell these cases apart by the text.
constexpr wchar_t EmptyControlData[] = L"<ControlData />";
// The element starts as available and enabled. The checks in Build only ever write "0" to these
// two attributes, so one check can't undo the finding of another.
constexpr wchar_t Template[] =
    L"<ControlData tag='' name='' label='' value='' unit='' dynamic='0' available='1' enabled='1' modified='0' />";

struct ValueTypeName
{
    EValueType type;
    const wchar_t* name;
};

// Searched from the top by GetValueTypeName. The names are part of the written document and can't
// be derived from the enumerators: FFType100, for example, is written as EFFVisible. Codes 14 to
// 17 and 22 to 25 are given by number.
constexpr ValueTypeName ValueTypeNames[] = {
    {EValueType::UInt8, L"EUInt8"},
    {EValueType::UInt16, L"EUInt16"},
    {EValueType::UInt24, L"EUInt24"},
    {EValueType::UInt32, L"EUInt32"},
    {static_cast<EValueType>(14), L"EUInt40"},
    {static_cast<EValueType>(15), L"EUInt48"},
    {static_cast<EValueType>(16), L"EUInt56"},
    {static_cast<EValueType>(17), L"EUInt64"},
    {EValueType::Int8, L"EInt8"},
    {EValueType::Int16, L"EInt16"},
    {EValueType::Int24, L"EInt24"},
    {EValueType::Int32, L"EInt32"},
    {static_cast<EValueType>(22), L"EInt40"},
    {static_cast<EValueType>(23), L"EInt48"},
    {static_cast<EValueType>(24), L"EInt56"},
    {static_cast<EValueType>(25), L"EInt64"},
    {EValueType::Index8, L"EIndex8"},
    {EValueType::Index16, L"EIndex16"},
    {EValueType::Index24, L"EIndex24"},
    {EValueType::Index32, L"EIndex32"},
    {EValueType::Float, L"EFloat"},
    {EValueType::Double, L"EDouble"},
    {EValueType::Enum8, L"EEnum8"},
    {EValueType::Enum16, L"EEnum16"},
    {EValueType::Enum24, L"EEnum24"},
    {EValueType::Enum32, L"EEnum32"},
    {EValueType::BitEnum8, L"EBitEnum8"},
    {EValueType::BitEnum16, L"EBitEnum16"},
    {EValueType::BitEnum24, L"EBitEnum24"},
    {EValueType::BitEnum32, L"EBitEnum32"},
    {EValueType::PackedAscii, L"EPackedAscii"},
    {EValueType::Ascii, L"EAscii"},
    {EValueType::BitString, L"EBitString"},
    {EValueType::OctetString, L"EOctetString"},
    {EValueType::Date, L"EDate"},
    {EValueType::Time, L"ETime"},
    {EValueType::CustomDate, L"ECustomDate"},
    {EValueType::FFType100, L"EFFVisible"},
    {EValueType::FFType101, L"EFFTimeValue"},
    {EValueType::FFType102, L"EFFDateAndTime"},
    {EValueType::FFType103, L"EFFDuration"},
    {EValueType::FFType104, L"EFFValueArray"},
    {EValueType::Boolean, L"EBoolean"},
};

// The parameter-type code of a value type; none for a type without one of its own.
std::optional<std::int32_t> TypeCodeOf(std::int32_t code)
{
    if (IsNumericValueType(code))
        return static_cast<std::int32_t>(EParameterTypeCode::Numeric);
    if (IsIn(code, 80, 83))
        return static_cast<std::int32_t>(EParameterTypeCode::Text);
    // Index types (40 to 43) and enumerations (60 to 63) share one code here, although
    // DescribeParameter handles them in separate branches.
    if (IsIn(code, 40, 43) || IsIn(code, 60, 63))
        return static_cast<std::int32_t>(EParameterTypeCode::Selection);
    if (IsIn(code, 70, 73))
        return static_cast<std::int32_t>(EParameterTypeCode::BitEnumeration);
    if (IsIn(code, 90, 92))
        return static_cast<std::int32_t>(EParameterTypeCode::DateOrTime);
    return std::nullopt;
}

std::wstring HandlingName(std::int32_t handling)
{
    switch (handling)
    {
    case 0: return L"ParameterHandlingRead";
    case 1: return L"ParameterHandlingWrite";
    case 2: return L"ParameterHandlingBoth";
    default: return L"ParameterHandlingNone";
    }
}

void Set(IXMLDOMNode& node, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&node, L".", name, value);
}

std::wstring Decimal(std::int64_t value)
{
    return std::to_wstring(value);
}

// The limits go out twice, as attributes and inside the validator, from the same two texts, so
// both agree. The attribute editFormat carries the display format and falls back to the edit
// format only when the display format is empty; with both empty it isn't written.
void DescribeNumeric(CNumericParameter& parameter, IXMLDOMNode& node)
{
    const std::wstring min = parameter.GetMinValueText();
    const std::wstring max = parameter.GetMaxValueText();
    Set(node, L"min", min);
    Set(node, L"max", max);
    const CNumericOptions& options = parameter.GetNumericOptions();
    const std::wstring& editFormat = options.GetEditFormat();
    const std::wstring& format = options.GetDisplayFormat().empty() ? editFormat : options.GetDisplayFormat();
    if (!format.empty())
        Set(node, L"editFormat", format);
    const bool floating = parameter.GetTypeLimits().isFloatingPoint;
    // An integer parameter is also checked as a double when its edit format contains an 'f': a
    // format such as "5.2f" selects NumericRangeDouble. The edit format decides this even where
    // the display format was written above.
    const bool asDouble = floating || editFormat.find(L'f') != std::wstring::npos;
    CUILayoutWriter::AddValidator(&node, asDouble ? EValidatorKind::NumericRangeDouble : EValidatorKind::NumericRange,
                                  min, max);
}

void DescribeEnumeration(CEnumParameter& parameter, IXMLDOMNode& node)
{
    // One copy of the list: an updater on the worker may refill it, but not while the lock is held.
    for (const CPossibleEnumValue& entry : parameter.GetEntries())
        CUILayoutWriter::AddChoiceElement(&node, GetLanguageText(entry.GetDescription()), Decimal(entry.GetValue()));
    // Read under the same lock as the list, so the index and the choices describe the same state.
    Set(node, L"selectedIndex", Decimal(static_cast<std::int64_t>(parameter.GetSelectedIndex())));
}

// The value of an entry serves as the bit's mask, and the text, help and status class are all
// looked up by that mask. An empty help text is passed on as it is, without a language lookup.
void DescribeBitEnumeration(CBitEnumParameter& parameter, IXMLDOMNode& node)
{
    for (const CPossibleEnumValue& bit : parameter.GetEntries())
    {
        const std::uint32_t mask = bit.GetValue();
        const std::wstring help = parameter.GetBitHelp(mask);
        CUILayoutWriter::AddBitEnumeratorElement(
            &node, GetLanguageText(parameter.GetBitText(mask)), mask,
            help.empty() ? std::wstring() : GetLanguageText(help),
            CParameterDescriptionBuilder::GetBitStatusName(parameter.GetBitStatusClass(mask)));
    }
}

// Year first and zero-padded, independent of the user's locale: year 2024, month 3, day 7 gives
// "2024-03-07".
std::wstring FormatDate(const CPrimitiveParameter& parameter)
{
    const CValueWrapper& value = parameter.GetValueWrapper();
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04d-%02d-%02d", value.GetYear(), value.GetMonth(), value.GetDay());
    return text;
}
} // namespace

// Replaces each character that XML 1.0 doesn't permit by '?', so that a control character in a
// device's text can't make the document unreadable. The length stays the same: 'A', 0x01, 'B'
// becomes "A?B". Markup characters such as '<' are left as they are; escaping them is a matter for
// the XML writer.
std::wstring ToXmlSafeText(std::wstring_view text)
{
    std::wstring safe(text);
    for (std::size_t i = 0; i < safe.size(); ++i)
    {
        const wchar_t c = safe[i];
        // A high surrogate counts only with a low one right behind it, and the pair is kept whole.
        // A lone half, also one at the end of the text, falls through to the test below and is
        // replaced, because D800 to DFFF lies in neither permitted range.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < safe.size() && safe[i + 1] >= 0xDC00 && safe[i + 1] <= 0xDFFF)
        {
            ++i; // a complete surrogate pair
            continue;
        }
        const bool allowed =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            safe[i] = L'?';
    }
    return safe;
}

// The builder keeps the plain pointer, so the parameter set has to outlive it. Null is accepted:
// descriptions are then empty and the type code is Other.
CParameterDescriptionBuilder::CParameterDescriptionBuilder(IVirtualMemory* memory)
    : m_memory(memory), m_clock(&CurrentTime64)
{}

// No exception from building reaches the caller; it is logged and the empty element returned.
// Build's lock hold has already been unwound when the handler runs, so the log is written without
// that hold.
std::wstring CParameterDescriptionBuilder::GetParameterDescription(std::uint32_t id, bool enabled)
{
    try
    {
        return Build(id, enabled);
    }
    catch (...)
    {
        const CBaseException error = CollectCurrent(FormatSourceLocation(
            "CParameterDescriptionBuilder::GetParameterDescription", "ParameterDescriptionBuilder", 116));
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR,
                        FormatSourceLocation("CParameterDescriptionBuilder::GetParameterDescription",
                                             "ParameterDescriptionBuilder", 120),
                        error.GetSource(), error.GetMessage(), error.GetDetails());
        return EmptyControlData;
    }
}

std::wstring CParameterDescriptionBuilder::Build(std::uint32_t id, bool enabled)
{
    if (!m_memory)
        return EmptyControlData;
    // Held until the text is finished, so value, limits, choices and validity come from one state
    // of the parameter set and the worker can't change them in between.
    CParameterLockHold hold(m_memory->GetLock());
    CParameterBase* parameter = m_memory->GetParameter(static_cast<int>(id));
    if (!parameter)
        return EmptyControlData;

    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(Template, false, g_NullNamespaceManager);
    const XmlNodePtr node = SelectNode(*document.Get(), L"//ControlData");
    IXMLDOMNode& controlData = XmlDom::Required(node.Get());

    // Age matters only for parameters with device access while online; offline, an old value stays
    // available.
    if (parameter->HasDeviceAccess() && IsOnline() && IsValueTooOld(*parameter))
        Set(controlData, L"available", L"0");
    DescribeParameter(*parameter, controlData);
    // Has to follow DescribeParameter, which may run a derived model's CustomizeDescription on the
    // same node; the caller's wish to disable the control then has the last word. Passing true
    // doesn't enable a read-only parameter.
    if (!enabled)
        Set(controlData, L"enabled", L"0");
    // The kind is tested first because the cast is valid only for primitive parameters. An invalid
    // value makes the control unavailable even when its timestamp is recent.
    if (parameter->GetKind() == EParameterKind::Primitive && IsOnline() &&
        !static_cast<CPrimitiveParameter*>(parameter)->IsValueValid())
        Set(controlData, L"available", L"0");
    return XmlDom::Xml(*document.Get());
}

// The type code is set even when the description comes back empty. It is found outside the handler
// of GetParameterDescription, so an exception from that step goes to the caller.
std::wstring CParameterDescriptionBuilder::GetParameterDescriptionAndType(std::uint32_t id, std::int32_t& typeCode)
{
    typeCode = GetParameterTypeCode(id);
    return GetParameterDescription(id, true);
}

// Takes the lock from the parameter's own memory, so it doesn't depend on the builder's. Unlike
// Build, it doesn't judge age or validity, leaves the node's "available" attribute to the caller
// and lets exceptions through.
void CParameterDescriptionBuilder::Describe(IXMLDOMNode& controlData, CPrimitiveParameter& parameter)
{
    CParameterLockHold hold(parameter.GetVirtualMemory().GetLock());
    DescribeParameter(parameter, controlData);
}

// Expects the lock to be held by the caller. For any other kind the node keeps what it had, which
// in Build means the template's defaults.
void CParameterDescriptionBuilder::DescribeParameter(CParameterBase& base, IXMLDOMNode& node)
{
    // Image parameters (kind 6) and index parameters are part of the format, but this parameter
    // model makes neither: only primitive parameters are described.
    if (base.GetKind() != EParameterKind::Primitive)
        return;
    auto& parameter = static_cast<CPrimitiveParameter&>(base);
    const std::wstring id = Decimal(parameter.GetId());

    Set(node, L"tag", id);
    Set(node, L"parameterID", id);
    Set(node, L"name", parameter.GetName());
    Set(node, L"label", GetLanguageText(parameter.GetLabel()));
    Set(node, L"value", ToXmlSafeText(parameter.GetEngineeringValue()));
    Set(node, L"unit", parameter.GetUnit());
    if (const std::wstring help = parameter.GetHelp(); !help.empty())
        Set(node, L"tooltip", GetLanguageText(help));
    Set(node, L"modified", parameter.GetValueWrapper().IsApplied() ? L"0" : L"1");

    if (parameter.IsDynamic() && IsOnline())
        Set(node, L"refreshing", L"1");
    // The parameter model reports a semantic finding in the text and never by the result.
    std::wstring semanticError;
    parameter.CheckSemantics(semanticError);
    if (!semanticError.empty())
        Set(node, L"semanticError", ToXmlSafeText(semanticError));
    Set(node, L"handling", HandlingName(parameter.GetHandling()));
    if (parameter.GetHandling() == static_cast<std::int32_t>(EParameterHandling::Read))
        Set(node, L"enabled", L"0");
    Set(node, L"visible", parameter.IsVisible() ? L"1" : L"0");
    const std::int32_t type = ToCode(parameter.GetValueType());
    Set(node, L"valueType", GetValueTypeName(type));

    if (IsNumericValueType(type))
    {
        // The branch is chosen by value type, but the class of the object may differ, so the cast
        // is checked. On a mismatch the common attributes stay and only the type-specific part is
        // left out.
        if (auto* numeric = dynamic_cast<CNumericParameter*>(&parameter))
            DescribeNumeric(*numeric, node);
    }
    else if (IsIn(type, 40, 43))
    {
        // Index parameters name a HART index array; the parameter model makes none, so an index
        // type reaches here only from a derived model, which describes it in CustomizeDescription.
        CustomizeDescription(parameter, node);
    }
    else if (IsIn(type, 60, 63))
    {
        if (auto* enumeration = dynamic_cast<CEnumParameter*>(&parameter))
            DescribeEnumeration(*enumeration, node);
    }
    else if (IsIn(type, 70, 73))
    {
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(&parameter))
            DescribeBitEnumeration(*bits, node);
    }
    else if (IsIn(type, 80, 83))
    {
        // Type 83 counts two characters per unit of size: size 16 gives 32, while types 80 to 82
        // give 16. Widening to 64 bits before the multiplication keeps it from overflowing.
        if (auto* text = dynamic_cast<CStringParameter*>(&parameter))
            Set(node, L"stringLength", Decimal(std::int64_t{text->GetSize()} * (type == 83 ? 2 : 1)));
    }
    else if (type == 90)
        Set(node, L"value", FormatDate(parameter));
    else if (type == 91 || type == 92)
        Set(node, L"value", ToXmlSafeText(parameter.GetEngineeringValue()));
    else
        CustomizeDescription(parameter, node);
}

// The limit itself still counts as fresh. A timestamp ahead of the clock gives a negative age and
// so isn't too old.
bool CParameterDescriptionBuilder::IsValueTooOld(const CParameterBase& parameter) const
{
    const std::int64_t age = m_clock() - parameter.GetTimestamp();
    return age > static_cast<std::int64_t>(m_maximumValueAge);
}

// An unknown id gives NotPrimitive, while a missing parameter set gives Other. Among existing
// parameters, kinds above 4 give Other and the remaining non-primitive kinds NotPrimitive.
std::int32_t CParameterDescriptionBuilder::GetParameterTypeCode(std::uint32_t id) const
{
    if (!m_memory)
        return static_cast<std::int32_t>(EParameterTypeCode::Other);
    CParameterLockHold hold(m_memory->GetLock());
    CParameterBase* parameter = m_memory->GetParameter(static_cast<int>(id));
    if (!parameter)
        return static_cast<std::int32_t>(EParameterTypeCode::NotPrimitive);
    const auto kind = static_cast<std::int32_t>(parameter->GetKind());
    if (kind > 4)
        return static_cast<std::int32_t>(EParameterTypeCode::Other);
    if (kind != static_cast<std::int32_t>(EParameterKind::Primitive))
        return static_cast<std::int32_t>(EParameterTypeCode::NotPrimitive);
    auto& primitive = static_cast<CPrimitiveParameter&>(*parameter);
    // The argument of value_or is evaluated in any case, so GetCustomParameterType runs for each
    // primitive parameter that gets here, even when TypeCodeOf has a code and its result is
    // dropped. An override must cope with all value types and should have no side effects.
    return TypeCodeOf(ToCode(primitive.GetValueType())).value_or(GetCustomParameterType(primitive));
}

std::wstring CParameterDescriptionBuilder::GetValueTypeName(std::int32_t valueType)
{
    for (const ValueTypeName& entry : ValueTypeNames)
        if (ToCode(entry.type) == valueType)
            return entry.name;
    return L"EUnknownValueType";
}

// Classes outside 1 to 7, 0 included, read "ok", which is distinct from the "normal" of class 3.
std::wstring CParameterDescriptionBuilder::GetBitStatusName(std::int32_t statusClass)
{
    switch (statusClass)
    {
    case 1: return L"warning";
    case 2: return L"error";
    case 3: return L"normal";
    case 4: return L"maintenance_required";
    case 5: return L"out_of_specification";
    case 6: return L"function_check";
    case 7: return L"failure";
    default: return L"ok";
    }
}

// Hook for derived models, called with the lock held and after the common attributes are written,
// so an override can replace them. It serves index types and codes without a branch in
// DescribeParameter; by default these keep the common attributes only.
void CParameterDescriptionBuilder::CustomizeDescription(CPrimitiveParameter&, IXMLDOMNode&) {}

std::int32_t CParameterDescriptionBuilder::GetCustomParameterType(CPrimitiveParameter&) const
{
    return static_cast<std::int32_t>(EParameterTypeCode::Other);
}
