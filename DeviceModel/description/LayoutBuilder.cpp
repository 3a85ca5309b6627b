#include "DeviceModel/description/LayoutBuilder.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
constexpr wchar_t EmptyLayout[] = L"<UILayoutDescription />";
} // namespace

void CLayoutBuilder::LoadLayoutFile(const std::wstring& path)
{
    m_document.Reset();
    try
    {
        XmlDocumentPtr document = GetXMLLoader().LoadFromFile(path, true, g_FdtNamespaceManager);
        if (!document)
            throw CBaseException(FormatSourceLocation("CDeviceModel::Initialize", "LayoutBuilder", 30),
                                 GetLanguageText(L"ID_ERROR_NOPUILAYOUTFILE") + L" (" + path + L")", L"");
        m_document = std::move(document);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation("CDTMCoreImpl::InitializeDeviceModel", "LayoutBuilder", 33));
    }
}

std::wstring CLayoutBuilder::GetLayoutDescription(const std::wstring& progId)
{
    // The ProgID is compared here, not in the query: it is the caller's text, and a quote in it
    // would end the query's literal.
    const XmlNodeListPtr descriptions = SelectNodes(XmlDom::Required(m_document.Get()), L"//UILayoutDescription");
    XmlNodePtr chosen;
    XmlNodePtr general;
    for (long i = 0; i < XmlDom::Length(*descriptions.Get()) && !chosen; ++i)
    {
        XmlNodePtr element = XmlDom::Item(*descriptions.Get(), i);
        const XmlNodePtr attribute = SelectNode(*element.Get(), L"@progId");
        if (!attribute)
        {
            if (!general)
                general = element;
        }
        else if (XmlDom::NodeValue(*attribute.Get()) == progId)
            chosen = element;
    }
    if (!chosen)
        chosen = general;
    if (!chosen)
        return EmptyLayout;

    m_selected = XmlDom::Xml(*chosen.Get());
    const XmlDocumentPtr answer = GetXMLLoader().LoadFromString(m_selected, false, g_FdtNamespaceManager);
    CTranslator().TranslateAttributeValues(answer.Get());
    m_translated = XmlDom::Xml(*answer.Get());
    return m_translated.empty() ? std::wstring(EmptyLayout) : m_translated;
}
