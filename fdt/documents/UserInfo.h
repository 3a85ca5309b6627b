#pragma once
// The frame's user information (FDTUserInformationSchema): the user level and rights that the
// DTM's entries and user interfaces respect.
#include "fdt/documents/FdtEnumerations.h"
#include "foundation/xml/MsXml.h"

#include <string>

class CUserInfo
{
public:
    virtual ~CUserInfo() = default;
    // 526 when the text is not well formed, not valid, or of another namespace; a refused
    // document is not kept, so it grants no rights.
    void LoadFromXML(const std::wstring& xml);
    // Observer without a document or for an unknown text.
    EUserLevel GetUserLevel() const;
    // Only "1" grants; 528 without a document.
    bool IsAdministrator() const;
    bool IsOEMService() const;

private:
    XmlDocumentPtr m_document;
};
