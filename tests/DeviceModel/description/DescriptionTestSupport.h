#pragma once
// A small device: an offline and an online data set in one parameter set, the texts they use,
// and readers of the documents that the UI description writes.
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "foundation/xml/MsXml.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

XmlDocumentPtr Parse(const std::wstring& xml);
XmlNodePtr Select(const XmlDocumentPtr& document, const std::wstring& query);
std::vector<XmlNodePtr> SelectAll(const XmlDocumentPtr& document, const std::wstring& query);
// The element's attributes in document order.
Attributes AttributesOf(const XmlNodePtr& element);
// The value, or "<none>" when the attribute is missing.
std::wstring Attribute(const XmlNodePtr& element, const std::wstring& name);

class DescriptionTest : public testing::Test
{
protected:
    DescriptionTest();
    ~DescriptionTest() override;

    CCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CParameterFactory offlineFactory{offline, &services};
    CParameterFactory onlineFactory{online, &services};
};
