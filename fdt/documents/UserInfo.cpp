#include "fdt/documents/UserInfo.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"

void CUserInfo::LoadFromXML(const std::wstring& xml)
{
    try
    {
        XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, true, g_FdtNamespaceManager);
        GetXMLLoader().CheckNamespace(*document.Get(), L"x-schema:FDTUserInformationSchema.xml");
        m_document = std::move(document);
    }
    catch (...)
    {
        RethrowCurrent(FormatSourceLocation());
    }
}

EUserLevel CUserInfo::GetUserLevel() const
{
    EUserLevel level = EUserLevel::Observer;
    if (m_document)
        StringToUserLevel(CXMLUtilities::GetNodeValue(m_document.Get(), L"//@userLevel", false), level);
    return level;
}

bool CUserInfo::IsAdministrator() const
{
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    return CXMLUtilities::GetNodeValue(m_document.Get(), L"//@administrator", false) == L"1";
}

bool CUserInfo::IsOEMService() const
{
    if (!m_document)
        ThrowError(EFrameworkError::NotInitialized);
    return CXMLUtilities::GetNodeValue(m_document.Get(), L"//@oemService", false) == L"1";
}
