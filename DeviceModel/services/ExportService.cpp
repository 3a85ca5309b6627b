/*
 * Writes the registered parameters of data set 1 as fdt:DtmVariable elements into a parameter
 * document, and takes such elements from a document back into the current data set. An export
 * first removes the former ExportedVariables branch and then builds it anew in the order of
 * registration; its errors are logged and do not leave the service. Reading goes variable by
 * variable and ends with an exception at the first one that fails. Both directions share one
 * element layout, so a change to WriteDtmVariable needs the matching change in SetExportedValue.
 * The writeAccess attribute links them too: exported variables carry 0, and the reader skips
 * those.
 */
#include "DeviceModel/services/ExportService.h"

#include "DeviceModel/description/UIService.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "fdt/documents/AuditTrailEvent.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

// The node is created by the parent's own document, and the appended node is returned, so that
// calls can be nested to build a chain of elements.
XmlNodePtr ExportXml::Append(IXMLDOMNode& parent, std::wstring_view name, std::wstring_view namespaceUri)
{
    const auto document = XmlDom::OwnerDocument(parent);
    const auto child = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, name, namespaceUri);
    return XmlDom::AppendChild(parent, *child.Get());
}

void ExportXml::Set(IXMLDOMNode& element, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&element, L".", name, value);
}

namespace
{
using ExportXml::Append;
using ExportXml::FdtNamespace;
using ExportXml::Set;

// fdt:EnumeratorEntry with its index and name.
void AppendEntry(IXMLDOMNode& parent, std::wstring_view index, std::wstring_view name)
{
    const auto entry = Append(parent, L"fdt:EnumeratorEntry");
    Set(*entry.Get(), L"index", index);
    Set(*entry.Get(), L"name", name);
}

// Both ends must be open. A range with minimum 0 and an open maximum still counts as limited and
// is exported.
bool IsOpen(const CNumericRange& range)
{
    return range.minimum <= -CNumericRange::Open && range.maximum >= CNumericRange::Open;
}

// The data-type code of an exported value type; none for a type that is not exported.
std::optional<EDataType> ExportedDataType(EValueType type)
{
    switch (type)
    {
    case EValueType::Float: return EDataType::Float;
    case EValueType::Double: return EDataType::Double;
    case EValueType::Enum8: return EDataType::Enumerator;
    case EValueType::BitEnum8:
    case EValueType::BitEnum32: return EDataType::BitEnumerator;
    case EValueType::PackedAscii: return EDataType::PackedAscii;
    case EValueType::Ascii: return EDataType::Ascii;
    case EValueType::Date: return EDataType::Date;
    // Numeric types other than Float and Double are all exported as Int; a type that is neither
    // numeric nor listed above gives no code, and its parameter is left out of the document.
    default: return IsNumericValueType(ToCode(type)) ? std::optional(EDataType::Int) : std::nullopt;
    }
}
} // namespace

// An export manages without common services, its errors then go unlogged; reading needs them for
// the name lookup. The audit service may be null, and values are then set without an audit event.
CExportServiceBase::CExportServiceBase(IParameters* parameters, IAuditService* audit, ICommonServices* services,
                                       IDTMNotification* notification)
    : m_parameters(parameters), m_services(services), m_audit(audit), m_notification(notification)
{}

bool CExportServiceBase::AddExportedParameter(std::uint32_t id)
{
    // The set rejects duplicates while the vector keeps the order, so adding 7, 3, 7 exports 7,
    // then 3, and the third call returns false.
    if (!m_exported.insert(id).second)
        return false;
    m_order.push_back(id);
    return true;
}

void CExportServiceBase::LogError(const std::wstring& text, const std::wstring& details) const
{
    if (m_services)
        m_services->GetLogger().Log(SeverityError, text, details);
}

void CExportServiceBase::ExportParameters(CDTMParameterDocument* document)
{
    try
    {
        const auto dom = document ? document->GetDocument() : XmlDocumentPtr();
        if (!dom)
            return;
        // Removed before the test for an empty list, so that a service without exported parameters
        // leaves no outdated variables in the document.
        if (const auto previous = SelectNode(*dom.Get(), L"//ExportedVariables"))
            CXMLUtilities::RemoveXMLElement(previous.Get());
        if (m_order.empty())
            return;
        auto exported = SelectNode(*dom.Get(), L"//ExportedVariables");
        if (!exported)
        {
            XmlElementPtr root;
            XmlDom::Check(dom->get_documentElement(&root));
            XmlNodePtr rootNode;
            XmlDom::Check(root.As(&rootNode));
            const auto device = SelectNode(*dom.Get(), L"/FDT/DtmDevice");
            if (!device)
                ThrowError(EFrameworkError::InvalidXPath, L"/FDT/DtmDevice");
            // The branch takes the namespace of the document element, so that it belongs to the
            // same vocabulary as the elements around it; its fdt: children have their own
            // namespace.
            exported = Append(*device.Get(), L"ExportedVariables", XmlDom::NamespaceUri(*rootNode.Get()));
            Append(*exported.Get(), L"fdt:DtmVariables");
        }
        auto variables = SelectNode(*dom.Get(), L"//ExportedVariables/fdt:DtmVariables");
        // Covers an ExportedVariables element that was still found after the removal but has no
        // variable list.
        if (!variables)
            variables = Append(*exported.Get(), L"fdt:DtmVariables");
        if (!SelectNode(*variables.Get(), L"./@name"))
            Set(*variables.Get(), L"name", L"DTM Variables");

        // The offline data set through itself: the current data set is the command worker's.
        auto& offline = m_parameters->GetVirtualMemory(1);
        // Held over the whole loop, so that the exported values belong to one state of the data
        // set. Registered ids that data set 1 does not have are passed over.
        CParameterLockHold hold(m_parameters->GetLock());
        for (const auto id : m_order)
            if (auto* parameter = offline.GetParameter(static_cast<int>(id)))
                WriteDtmVariable(*variables.Get(), *parameter);
    }
    catch (const CBaseException& error)
    {
        LogError(L"Error during export variables in parameter document.", error.GetDetails());
    }
    catch (...)
    {
        LogError(L"Error during export variables in parameter document.", L"");
    }
}

void CExportServiceBase::WriteDtmVariable(IXMLDOMNode& variables, CParameterBase& parameter)
{
    const auto document = XmlDom::OwnerDocument(variables);
    // The element is built detached and joined to the document only by the last statement of this
    // method. A type that is not exported, or an exception halfway, therefore leaves no partial
    // variable behind.
    const auto variable = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, L"fdt:DtmVariable", FdtNamespace);
    Set(*variable.Get(), L"name", parameter.GetName());
    const auto value = Append(*variable.Get(), L"fdt:Value");
    const auto variant = Append(*value.Get(), L"fdt:Variant");
    const auto unit = parameter.GetUnit();
    if (!unit.empty())
    {
        // The unit is given as an enumerator too: a unit text of mbar becomes an entry with index
        // 1 and name mbar below fdt:Unit.
        const auto chain = Append(*Append(*Append(*variable.Get(), L"fdt:Unit").Get(), L"fdt:EnumeratorVariable").Get(),
                                  L"fdt:Variable");
        AppendEntry(*chain.Get(), L"1", unit);
    }

    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    // The class alone does not decide: a primitive parameter of another kind gets no data type and
    // is dropped like a type that is not exported. The null test comes first, so the kind and type
    // are read only from a primitive.
    const auto dataType = primitive && parameter.GetKind() == EParameterKind::Primitive
                              ? ExportedDataType(primitive->GetValueType())
                              : std::nullopt;
    if (!dataType)
        return; // built, but not exported
    const auto type = primitive->GetValueType();
    const auto engineering = parameter.GetEngineeringValue();
    if (IsNumericValueType(ToCode(type)))
    {
        // The casts in these branches are unchecked and rely on the value type matching the
        // parameter's class; a new value type must keep to that.
        const auto& numeric = static_cast<const CNumericParameter&>(*primitive);
        std::wstring error;
        // A value that fails its check is still exported, but as 0 and with the invalid flag, so
        // the variable stays in the document without passing off the bad number as a value.
        const bool valid = numeric.CheckValue(error);
        if (!valid)
            Set(*variable.Get(), L"statusFlag", StatusFlagToString(EStatusFlag::Invalid));
        Set(*Append(*variant.Get(), L"fdt:NumberData").Get(), L"number", valid ? engineering : L"0");
        const auto ranges = numeric.GetRanges();
        // The list element is created only when at least one range has a limit; the loop then
        // leaves out the open ones.
        if (std::ranges::any_of(ranges, [](const CNumericRange& range) { return !IsOpen(range); }))
        {
            const auto list = Append(*variable.Get(), L"fdt:Ranges");
            for (const auto& range : ranges)
            {
                if (IsOpen(range))
                    continue;
                const auto element = Append(*list.Get(), L"fdt:Range");
                Set(*Append(*Append(*element.Get(), L"fdt:LowerRange").Get(), L"fdt:NumberData").Get(), L"number",
                    numeric.GetMinValueText());
                Set(*Append(*Append(*element.Get(), L"fdt:UpperRange").Get(), L"fdt:NumberData").Get(), L"number",
                    numeric.GetMaxValueText());
            }
        }
    }
    else if (type == EValueType::Enum8)
    {
        const auto& enumeration = static_cast<const CEnumParameter&>(*primitive);
        const auto holder = Append(*variant.Get(), L"fdt:EnumeratorVariable");
        // The index holds the engineering value and the name its text. Only the index is read
        // back, so a value 2 shown as Linear returns as 2, whatever its name says.
        AppendEntry(*Append(*holder.Get(), L"fdt:Variable").Get(), engineering, enumeration.GetValueText());
        const auto entries = Append(*holder.Get(), L"fdt:EnumeratorEntries");
        for (const auto& entry : enumeration.GetEntries())
            AppendEntry(*entries.Get(), std::to_wstring(entry.GetValue()), entry.GetDescription());
    }
    else if (type == EValueType::BitEnum8 || type == EValueType::BitEnum32)
    {
        const auto& bits = static_cast<const CBitEnumParameter&>(*primitive);
        const auto holder = Append(*variant.Get(), L"fdt:BitEnumeratorVariable");
        // The text is made for the whole bit pattern: an engineering value of 5 asks for the text
        // of bits 1 and 4 together, while the entries below name each bit alone.
        AppendEntry(*Append(*holder.Get(), L"fdt:BitVariable").Get(), engineering,
                    bits.GetBitText(CConversions::to_unsigned_long(engineering)));
        const auto entries = Append(*holder.Get(), L"fdt:EnumeratorEntries");
        for (const auto& bit : bits.GetEntries())
            AppendEntry(*entries.Get(), std::to_wstring(bit.GetValue()), bits.GetBitText(bit.GetValue()));
    }
    else if (type == EValueType::Date)
        Set(*Append(*variant.Get(), L"fdt:TimeData").Get(), L"time", engineering);
    else
        Set(*Append(*variant.Get(), L"fdt:StringData").Get(), L"string", engineering);

    Set(*variant.Get(), L"dataType", DataTypeToString(*dataType));
    // A size of 0 is not written; the attribute is then absent.
    if (const auto size = primitive->GetDataSize(); size > 0)
        Set(*variant.Get(), L"byteLength", std::to_wstring(size));
    const auto statusInformation = Append(*variable.Get(), L"fdt:StatusInformation");
    Set(*statusInformation.Get(), L"readAccess", L"1");
    // The 0 is what makes ReadExportedVariable skip this service's own export. With 1, reading the
    // document back would write every exported value, and without asking for the parameter's
    // handling.
    Set(*statusInformation.Get(), L"writeAccess", L"0");
    const auto first = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, L"fdt:EnumeratorEntry", FdtNamespace);
    Set(*first.Get(), L"index", L"0");
    Set(*first.Get(), L"name", L"");
    CXMLUtilities::InsertChild(statusInformation.Get(), first.Get(), false, true);
    XmlDom::AppendChild(variables, *variable.Get());
}

// There is no rollback: when the third variable fails, the first two keep their new values and the
// rest are not looked at. A document without ExportedVariables changes nothing.
void CExportServiceBase::ReadExportedParameters(CDTMParameterDocument* document)
{
    try
    {
        const auto dom = document ? document->GetDocument() : XmlDocumentPtr();
        if (!dom || !SelectNode(*dom.Get(), L"//ExportedVariables"))
            return;
        // The search covers the whole document, not only the ExportedVariables branch whose
        // presence was tested above.
        const auto variables = SelectNodes(*dom.Get(), L".//fdt:DtmVariable");
        for (long i = 0, count = XmlDom::Length(*variables.Get()); i < count; ++i)
            ReadExportedVariable(*XmlDom::Item(*variables.Get(), i).Get());
    }
    catch (...)
    {
        const auto caught = ClassifyCurrentException(L"CExportServiceBase::ReadExportedParameters");
        GetLogger().Log(ELogLevel::LOG_LEVEL_ERROR, L"", caught.logSource, caught.logMessage, caught.logDetails);
        // The classified error is thrown in place of the caught exception, so callers meet one
        // error type whatever went wrong.
        throw caught.error;
    }
}

// True means the value was set, false that the variable was skipped as not writable; everything
// else throws. The caller's loop needs no result, since a skipped variable is no failure.
bool CExportServiceBase::ReadExportedVariable(IXMLDOMNode& variable)
{
    constexpr auto source = L"CExportServiceBase::ReadExportedVariable";
    bool checkHandling = true;
    // Three cases: writeAccess false skips the variable, true lets it be set whatever the
    // parameter's handling, and without the attribute the handling decides.
    if (const auto access = SelectNode(variable, L"./fdt:StatusInformation/@writeAccess"))
    {
        // This service exports every variable as not writable; a document that comes back with
        // its own export is no attempt to write them.
        if (!CConversions::to_bool(XmlDom::NodeValue(*access.Get())))
            return false;
        checkHandling = false;
    }
    const auto name = CXMLUtilities::GetAttributeValue(&variable, L".", L"name", true);
    auto& names = m_services->GetNameLookup();
    if (!names.HasName(name))
        throw CBaseException(source, GetLanguageText(L"EXPORT_SERVICE_UNKNOWN_PARAM") + L" " + name, L"");
    const int id = names.GetIDForName(name);
    // Values go to whichever data set is current, whereas an export takes them from data set 1.
    auto* current = m_parameters->GetCurrentVirtualMemory();
    CPrimitiveParameter* parameter = nullptr;
    // A failed lookup is treated like a missing data set, so both end in the same
    // unknown-parameter error, this time with the id.
    try
    {
        if (current)
            parameter = &current->GetPrimitiveParameter(id);
    }
    catch (...)
    {
        parameter = nullptr;
    }
    if (!parameter)
        throw CBaseException(source, GetLanguageText(L"EXPORT_SERVICE_UNKNOWN_PARAM") + std::to_wstring(id), L"");

    std::wstring message;
    bool set = false;
    const auto handling = static_cast<EParameterHandling>(parameter->GetHandling());
    // A parameter that may not be written leaves the set flag false and so ends in the exception
    // below, not in a silent skip.
    if (!checkHandling || handling == EParameterHandling::Write || handling == EParameterHandling::ReadWrite)
    {
        // Exceptions are turned into message text here, so that a refused value and a thrown error
        // leave through the one throw below.
        try
        {
            set = SetExportedValue(variable, *parameter, message);
        }
        catch (const CBaseException& error)
        {
            message = GetLanguageText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM") + L" " + error.GetMessage();
        }
        catch (const std::exception& error)
        {
            const std::string what = error.what();
            message =
                GetLanguageText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM") + L" " + std::wstring(what.begin(), what.end());
        }
        catch (...)
        {
            message = GetLanguageText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM_UNKNOWN_REASON");
        }
    }
    if (!set)
        throw CBaseException(source, message, L"");
    return true;
}

bool CExportServiceBase::SetExportedValue(IXMLDOMNode& variable, CPrimitiveParameter& parameter, std::wstring& message)
{
    struct CSource
    {
        const wchar_t* path;
        const wchar_t* attribute;
        const wchar_t* failure;
    };
    const auto type = parameter.GetValueType();
    const auto code = ToCode(type);
    CSource from{};
    // The paths follow the layout of WriteDtmVariable. The enumerator path is spelled out from
    // fdt:Value because the unit holds the same chain of elements and a shorter path would match
    // it too. The short numeric path also matches the limits in fdt:Ranges, but the value comes
    // first in document order since fdt:Value is appended before them.
    if (IsNumericValueType(ToCode(type)))
        from = {L".//fdt:NumberData", L"number", L"Error setting numeric parameter"};
    else if (type == EValueType::Enum8)
        from = {L".//fdt:Value/fdt:Variant/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry", L"index",
                L"Error setting enum parameter"};
    else if (code == 70 || code == 71 || code == 73)
        from = {L".//fdt:Value/fdt:Variant/fdt:BitEnumeratorVariable/fdt:BitVariable/fdt:EnumeratorEntry", L"index",
                L"Error setting bit enum parameter"};
    else if (type == EValueType::PackedAscii || type == EValueType::Ascii)
        from = {L".//fdt:Value/fdt:Variant/fdt:StringData", L"string", L"Error setting string parameter"};
    else if (type == EValueType::Date)
        from = {L".//fdt:Value/fdt:Variant/fdt:TimeData", L"time", L"Error setting date parameter"};
    else
        return false;
    const auto text = CXMLUtilities::GetAttributeValue(&variable, from.path, from.attribute, false);
    if (SetValueWithAudit(parameter, text, message))
        return true;
    // The log gets a text for the kind of parameter, while the detailed message also goes back to
    // the caller for its exception.
    LogError(from.failure, message);
    return false;
}

bool CExportServiceBase::SetValueWithAudit(CPrimitiveParameter& parameter, const std::wstring& text,
                                           std::wstring& message)
{
    // Read before the change, as the old value can no longer be had from the parameter afterwards.
    const auto before = parameter.GetEngineeringValue();
    if (!parameter.SetFromEngineeringValue(text, message))
        return false;
    // The value is already set at this point, so a missing audit service or a transaction that
    // does not start costs only the event; the method still returns true.
    if (m_audit && m_audit->StartTransaction())
    {
        CAuditTrailEvent event;
        // The new value is read back from the parameter instead of using the given text, so the
        // event shows what was stored: if 1.50 was given and the parameter renders it as 1.5, the
        // trail says 1.5.
        event.InitVariableEvent(parameter.GetName(), before, parameter.GetEngineeringValue());
        m_audit->LogEvent(event.GetXML(), false);
        m_audit->StopTransaction();
    }
    return true;
}
