#include "DeviceModel/methods/InputBuiltIns.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
void AddButton(CPageLayoutWriter& writer, int id, const wchar_t* tag, const std::wstring& label)
{
    writer.AddButtonControl(id, tag, label, 0);
    writer.SetGroupType(1);
}

// The view with the caption of every input page.
CPageLayoutWriter InputLayout(IXMLDOMDocument2& page, const std::wstring& caption)
{
    CPageLayoutWriter writer(page);
    writer.AddGenericView(1);
    writer.AddCaptionControl(1, caption);
    return writer;
}

void SetResponseValue(IXMLDOMDocument2& page, const std::wstring& tag, const std::wstring& value)
{
    const XmlNodePtr response = SelectNode(page, L"//Response");
    const XmlNodePtr element =
        XmlDom::AppendChild(*response.Get(), *XmlDom::CreateNode(page, NODE_ELEMENT, L"Value", L"").Get());
    CXMLUtilities::SetAttributeValue(element.Get(), L".", L"tag", tag);
    CXMLUtilities::SetAttributeValue(element.Get(), L".", L"value", value);
    CXMLUtilities::SetAttributeValue(&page, L"//Response", L"clicked", L"ok");
}

// What the page knows of a parameter when no description builder is there.
void DescribeBriefly(IXMLDOMDocument2& page, CParameterBase& parameter)
{
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"tag", std::to_wstring(parameter.GetId()));
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"label", GetLanguageText(parameter.GetLabel()));
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"value", parameter.GetEngineeringValue());
}

IControlDataDescriber* DescriberOf(CMethodEnvironment* environment)
{
    return environment ? environment->GetControlDataDescriber() : nullptr;
}

void Describe(IXMLDOMDocument2& page, IControlDataDescriber* describer, CPrimitiveParameter& parameter)
{
    if (describer)
        describer->Describe(*SelectNode(page, L"//ControlData").Get(), parameter);
    else
        DescribeBriefly(page, parameter);
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"modified", L"0");
}

CParameterLock* LockOf(CParameterBase& parameter)
{
    return parameter.GetVirtualMemory().GetLock();
}
} // namespace

void AddParameterControl(CPageLayoutWriter& writer, int controlId, CPrimitiveParameter& parameter,
                         const std::wstring& label)
{
    const std::wstring tag = std::to_wstring(parameter.GetId());
    const int type = ToCode(parameter.GetValueType());
    if (IsNumericValueType(type))
        writer.AddControl(L"FdtNumericControl", controlId, tag, label);
    else if (IsIn(type, 40, 43) || IsIn(type, 60, 63))
        writer.AddComboBoxControl(controlId, tag, label);
    else if (IsIn(type, 70, 73))
    {
        writer.AddControl(L"FdtBitEnumeratedControl", controlId, tag, label);
        if (const auto* bits = dynamic_cast<const CBitEnumParameter*>(&parameter))
            for (std::size_t i = 0; i < bits->GetBitCount(); ++i)
            {
                const std::uint32_t mask = bits->GetBitMaskAt(i);
                writer.AddBitEnumerator(GetLanguageText(bits->GetBitText(mask)), mask,
                                        GetLanguageText(bits->GetBitHelp(mask)), L"ok");
            }
    }
    else if (type == ToCode(EValueType::PackedAscii))
        writer.AddControl(L"FdtPackedAsciiControl", controlId, tag, label);
    else if (type == ToCode(EValueType::Ascii))
        writer.AddTextControl(controlId, tag, label, 0);
    else if (type == ToCode(EValueType::Date) || type == ToCode(EValueType::CustomDate))
        writer.AddControl(L"FdtDatePickerControl", controlId, tag, label);
}

void CBuiltInGetParameterValue::BuildControlData(IControlDataDescriber* describer)
{
    Describe(Page(), describer, m_parameter);
}

void CBuiltInGetParameterValue::BuildResponse()
{
    SetResponseValue(Page(), std::to_wstring(m_parameter.GetId()), m_parameter.GetEngineeringValue());
}

CBuiltInGetDevVarValue::CBuiltInGetDevVarValue(std::wstring title, const std::wstring& prompt,
                                               CMethodEnvironment* environment, ILocalVariableAccess* variables,
                                               std::span<const int> ids, CPrimitiveParameter& parameter)
    : CBuiltInGetParameterValue(std::move(title), parameter), CBuiltInEmbedVarBase(environment, variables, ids)
{
    const std::wstring text = StripLeadingNewLine(ExpandMessage(prompt));
    CParameterLockHold hold(LockOf(parameter));
    CPageLayoutWriter writer = InputLayout(Page(), CaptionText());
    AddParameterControl(writer, 3, parameter, text.empty() ? GetLanguageText(parameter.GetLabel()) : text);
    writer.SetOverwriteLabelLines(2 * CountLines(text));
    AddButton(writer, 4, L"ok", OkButtonText());
    AddButton(writer, 5, L"cancel", CancelButtonText());
    BuildControlData(DescriberOf(environment));
    CXMLUtilities::SetNodeValue(&Page(), L"/MethodPage/ControlData/@label", prompt);
    BuildResponse();
}

void CBuiltInGetDevVarValue::Complete()
{
    const std::wstring answer = WithPage([&] { return GetAnswerValue(); });
    std::wstring error;
    CParameterLockHold hold(LockOf(m_parameter));
    SetStatus(m_parameter.SetFromEngineeringValue(answer, error) ? InputAccepted : InputRefused);
}

CBuiltInGetLocalVarValue::CBuiltInGetLocalVarValue(std::wstring title, CMethodEnvironment* environment,
                                                   ILocalVariableAccess* variables, const std::wstring& prompt,
                                                   std::span<const int> ids, std::wstring variableName)
    : CBuiltInUIBase(std::move(title)), CBuiltInEmbedVarBase(environment, variables, ids),
      m_name(std::move(variableName)), m_variable(variables ? variables->GetParameter(m_name) : nullptr)
{
    const std::wstring text = StripLeadingNewLine(ExpandMessage(prompt));
    CPageLayoutWriter writer = InputLayout(Page(), CaptionText());
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(m_variable);
    if (m_variable)
    {
        const std::wstring tag = std::to_wstring(m_variable->GetId());
        if (primitive && primitive->GetValueWrapper().IsNumeric())
            writer.AddControl(L"FdtNumericControl", 3, tag, text);
        else
            writer.AddTextControl(3, tag, text, 0);
    }
    writer.SetOverwriteLabelLines(2 * CountLines(text));
    AddButton(writer, 4, L"ok", OkButtonText());
    AddButton(writer, 5, L"cancel", CancelButtonText());
    if (primitive)
    {
        Describe(Page(), DescriberOf(environment), *primitive);
        CXMLUtilities::SetAttributeValue(&Page(), L"//ControlData", L"label", text);
    }
    SetResponseValue(Page(), m_variable ? std::to_wstring(m_variable->GetId()) : L"0",
                     m_variable ? m_variable->GetEngineeringValue() : L"");
}

void CBuiltInGetLocalVarValue::Complete()
{
    SetStatus(InputRefused);
    const std::wstring answer = WithPage([&] { return GetAnswerValue(); });
    CParameterBase* variable = GetLocalVariables() ? GetLocalVariables()->GetParameter(m_name) : nullptr;
    std::wstring error;
    if (variable && variable->SetFromEngineeringValue(answer, error))
        SetStatus(InputAccepted);
}

CBuiltInSelectFromList::CBuiltInSelectFromList(std::wstring title, CMethodEnvironment* environment,
                                               ILocalVariableAccess* variables, const std::wstring& prompt,
                                               std::span<const int> ids, const std::wstring& options)
    : CBuiltInUIBase(std::move(title)), CBuiltInEmbedVarBase(environment, variables, ids)
{
    SetResponseValue(Page(), L"user_selection", L"0");
    CXMLUtilities::SetAttributeValue(&Page(), L"//ControlData", L"tag", L"user_selection");
    CXMLUtilities::SetAttributeValue(&Page(), L"//ControlData", L"value", L"0");
    const std::wstring text = StripLeadingNewLine(ExpandMessage(prompt));
    CPageLayoutWriter writer = InputLayout(Page(), CaptionText());
    writer.AddComboBoxControl(2, L"user_selection", text);
    writer.SetOverwriteLabelLines(2 * CountLines(text));
    unsigned position = 0;
    for (std::size_t start = 0; start <= options.size();)
    {
        const std::size_t end = std::min(options.find(L';', start), options.size());
        if (end > start)
            writer.AddChoice(options.substr(start, end - start), std::to_wstring(position++));
        start = end + 1;
    }
    AddButton(writer, 3, L"ok", OkButtonText());
    AddButton(writer, 4, L"cancel", CancelButtonText());
}

unsigned CBuiltInSelectFromList::GetSelection() const
{
    return CConversions::to_unsigned_long(CXMLUtilities::GetNodeValue(&Page(), L"//Value/@value", false), 10);
}

std::wstring CBuiltInGetDictionaryString::GetText() const
{
    return GetLanguageText(m_key);
}

bool CBuiltInGetDictionaryString::HasText() const
{
    return GetLanguageSupport().HasText(m_key);
}
