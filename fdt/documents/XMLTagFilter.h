#pragma once
// Down-conversion of the DTM's documents for frames of an older FDT version. The documents are
// built in their FDT 1.2.1 form; when one does not validate, the filter of the frame's version
// rewrites it (the FDT 1.2 filter removes what FDT 1.2 does not know, the FDT 1.2.1 filter
// changes nothing). Every change is logged; a filter never throws: a text that does not parse is
// left as it was, and a step that fails is logged and the next step runs.
#include "foundation/log/Logger.h"
#include "foundation/xml/MsXml.h"

#include <string>
#include <string_view>

class IDTMStatus;

class CXMLTagFilterBase
{
public:
    // `status` (may be null) supplies the tag for the records.
    explicit CXMLTagFilterBase(const IDTMStatus* status) : m_status(status) {}
    virtual ~CXMLTagFilterBase() = default;

    virtual void FilterParameterDocument(std::wstring& document) = 0;
    virtual void FilterInformationDocument(std::wstring& document) = 0;
    virtual void FilterFunctionsDocument(std::wstring& document) = 0;

protected:
    void RemoveXMLAttribute(IXMLDOMNode* node, std::wstring_view attribute, std::wstring_view documentName,
                            ELogLevel level = ELogLevel::LOG_LEVEL_INFO);
    void RemoveXMLElement(IXMLDOMNode* node, std::wstring_view documentName,
                          ELogLevel level = ELogLevel::LOG_LEVEL_INFO);
    void ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode, std::wstring_view documentName,
                           ELogLevel level = ELogLevel::LOG_LEVEL_INFO);
    std::wstring Tag() const;

private:
    const IDTMStatus* m_status;
};

class CXMLTagFilterDummy : public CXMLTagFilterBase
{
public:
    using CXMLTagFilterBase::CXMLTagFilterBase;
    void FilterParameterDocument(std::wstring&) override {}
    void FilterInformationDocument(std::wstring&) override {}
    void FilterFunctionsDocument(std::wstring&) override {}
};

// Leaves every document as it is.
class CXMLTagFilter_1_2_1 : public CXMLTagFilterBase
{
public:
    explicit CXMLTagFilter_1_2_1(const IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}
    void FilterParameterDocument(std::wstring& document) override { m_next.FilterParameterDocument(document); }
    void FilterInformationDocument(std::wstring& document) override { m_next.FilterInformationDocument(document); }
    void FilterFunctionsDocument(std::wstring& document) override { m_next.FilterFunctionsDocument(document); }

private:
    CXMLTagFilterDummy m_next;
};

// Turns the FDT 1.2.1 content of the documents into their FDT 1.2 form.
class CXMLTagFilter_1_2 : public CXMLTagFilterBase
{
public:
    explicit CXMLTagFilter_1_2(const IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}
    void FilterParameterDocument(std::wstring& document) override;
    void FilterInformationDocument(std::wstring& document) override;
    void FilterFunctionsDocument(std::wstring& document) override;
    // The fdt:DtmDeviceType node of a document being filtered; null does nothing.
    virtual void FilterDeviceType(IXMLDOMNode* deviceType);

private:
    void KeepFirst(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName);
    void RemoveAll(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName,
                   ELogLevel level = ELogLevel::LOG_LEVEL_INFO);
    void RemoveFirst(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName,
                     ELogLevel level = ELogLevel::LOG_LEVEL_INFO);
    void ConvertStandardFunctions(IXMLDOMNode& document, std::wstring_view query, std::wstring_view newName,
                                  bool renameFlags);

    CXMLTagFilter_1_2_1 m_next;
};
