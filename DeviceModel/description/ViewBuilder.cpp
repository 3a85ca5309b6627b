#include "DeviceModel/description/ViewBuilder.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <optional>

namespace
{
constexpr wchar_t EmptyViewData[] = L"<ViewData />";

XmlDocumentPtr Load(const std::wstring& text, bool validate)
{
    return GetXMLLoader().LoadFromString(text, validate, g_NullNamespaceManager);
}

std::optional<std::uint32_t> ParameterIdOf(const std::wstring& tag)
{
    try
    {
        return CConversions::to_unsigned_long(tag, 10);
    }
    catch (const std::exception&)
    {
        return std::nullopt; // a method's name
    }
}

// Controls are the layout's "Fdt...Control" elements; the choices of an option control carry
// values as tags, and an image's tag is empty: neither names anything to describe.
bool IsDescribedControl(IXMLDOMNode& element, const std::wstring& tag)
{
    const std::wstring name = XmlDom::NodeName(element);
    return !tag.empty() && name.starts_with(L"Fdt") && name.ends_with(L"Control");
}
} // namespace

CViewBuilder::CViewBuilder(IParameterDescriptionBuilder* describer, IMethodOperations* operations,
                           IVirtualMemory* memory)
    : m_memory(memory), m_describer(describer), m_operations(operations)
{
    if (m_describer)
        m_describer->SetVirtualMemory(memory);
}

void CViewBuilder::SetVirtualMemory(IVirtualMemory* memory)
{
    m_memory = memory;
    if (m_describer)
        m_describer->SetVirtualMemory(memory);
}

std::wstring CViewBuilder::GetViewData(const std::wstring& listOfControls)
{
    return Guard([](CViewBuilder& self, const std::wstring& text, std::int32_t) { return self.BuildFromList(text); },
                 listOfControls, 0);
}

std::wstring CViewBuilder::GetViewData(const std::wstring& layoutDescription, std::int32_t viewId)
{
    return Guard(
        [](CViewBuilder& self, const std::wstring& text, std::int32_t id) { return self.BuildFromLayout(text, id); },
        layoutDescription, viewId);
}

std::wstring CViewBuilder::Guard(Build build, const std::wstring& text, std::int32_t viewId)
{
    try
    {
        return Finish(build(*this, text, viewId));
    }
    catch (...)
    {
        LogCurrent(L"Error in GetViewData()", FormatSourceLocation());
        return EmptyViewData;
    }
}

std::wstring CViewBuilder::BuildFromList(const std::wstring& listOfControls)
{
    std::wstring raw = L"<ViewData preEditActionFlag='0'>";
    bool preEdit = false;
    // A caller's text: loaded without validation, which would resolve its external references.
    const XmlDocumentPtr list = Load(listOfControls, false);
    const XmlNodeListPtr controls = SelectNodes(*list.Get(), L"/ListOfControls/Control");
    for (long i = 0; i < XmlDom::Length(*controls.Get()); ++i)
    {
        const XmlNodePtr control = XmlDom::Item(*controls.Get(), i);
        const std::wstring tag = CXMLUtilities::GetAttributeValue(control.Get(), L".", L"tag", false);
        if (const std::optional<std::uint32_t> id = ParameterIdOf(tag))
        {
            preEdit = preEdit || HasPreEditAction(*id);
            raw += Describe(*id, true);
        }
        else if (!tag.empty())
            raw += MethodElement(tag);
    }
    raw += L"</ViewData>";
    const XmlDocumentPtr document = Load(raw, false);
    CXMLUtilities::SetAttributeValue(document.Get(), L"/ViewData", L"preEditActionFlag", preEdit ? L"1" : L"0");
    return XmlDom::Xml(*document.Get());
}

std::wstring CViewBuilder::BuildFromLayout(const std::wstring& layoutDescription, std::int32_t viewId)
{
    std::wstring raw = L"<ViewData>";
    const XmlDocumentPtr layout = Load(layoutDescription, false);
    const XmlNodePtr view = SelectNode(*layout.Get(), L"//UILayoutDescription/ApplicationArea/GenericView[@viewId='" +
                                                          std::to_wstring(viewId) + L"']");
    if (view)
    {
        const XmlNodeListPtr tagged = SelectNodes(*view.Get(), L".//*[@tag]");
        for (long i = 0; i < XmlDom::Length(*tagged.Get()); ++i)
        {
            const XmlNodePtr element = XmlDom::Item(*tagged.Get(), i);
            const std::wstring tag = CXMLUtilities::GetAttributeValue(element.Get(), L".", L"tag", false);
            if (!IsDescribedControl(*element.Get(), tag))
                continue;
            const std::wstring enabled = CXMLUtilities::GetAttributeValue(element.Get(), L".", L"enabled", false);
            if (const std::optional<std::uint32_t> id = ParameterIdOf(tag))
                raw += Describe(*id, enabled.empty() || CConversions::to_bool(enabled));
            else if (m_operations)
                raw += MethodElement(tag);
        }
    }
    raw += L"</ViewData>";
    return raw;
}

std::wstring CViewBuilder::Describe(std::uint32_t id, bool enabled) const
{
    return m_describer ? m_describer->GetParameterDescription(id, enabled) : std::wstring(L"<ControlData />");
}

bool CViewBuilder::HasPreEditAction(std::uint32_t id) const
{
    if (!m_memory)
        return false;
    CParameterLockHold hold(m_memory->GetLock());
    const auto* parameter = dynamic_cast<const CPrimitiveParameter*>(m_memory->GetParameter(static_cast<int>(id)));
    return parameter && parameter->GetPreEditAction() != 0;
}

std::wstring CViewBuilder::MethodElement(const std::wstring& name) const
{
    const XmlDocumentPtr document = Load(L"<ControlData tag='' label='' name='' tooltip='' />", false);
    const XmlNodePtr element = SelectNode(*document.Get(), L"//ControlData");
    IMethod* method = m_operations ? m_operations->GetMethodByName(name) : nullptr;
    if (!method)
        ThrowError(EFrameworkError::NotSpecified, L"No device method named " + name);
    CXMLUtilities::SetAttributeValue(element.Get(), L".", L"tag", name);
    if (const std::wstring help = method->GetHelp(); !help.empty())
        CXMLUtilities::SetAttributeValue(element.Get(), L".", L"tooltip", GetLanguageText(help));
    CXMLUtilities::SetAttributeValue(element.Get(), L".", L"label", GetLanguageText(method->GetLabel()));
    CXMLUtilities::SetAttributeValue(element.Get(), L".", L"onlineMethod", L"1");
    return XmlDom::Xml(*element.Get());
}

std::wstring CViewBuilder::Finish(const std::wstring& raw)
{
    const XmlDocumentPtr document = Load(raw, false);
    CTranslator().TranslateAttributeValues(document.Get());
    std::wstring translated = XmlDom::Xml(*document.Get());
    return translated.empty() ? std::wstring(EmptyViewData) : translated;
}
