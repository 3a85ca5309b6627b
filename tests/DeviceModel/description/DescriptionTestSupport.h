#pragma once
// A small device: an offline and an online data set in one parameter set, the texts they use,
// and readers of the documents that the UI description writes.
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "foundation/xml/MsXml.h"

#include <gmock/gmock.h>

#include <memory>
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

// Finds the methods of a small table by name; runs nothing.
class MethodTable final : public IMethodOperations
{
public:
    // zero_trim (20000, no help) and loop_test (20001), entered in the name lookup, and
    // unnamed_method (20002), which the name lookup does not know.
    MethodTable(IParameters& parameters, ICommonServices& services) : m_environment(nullptr, parameters, services)
    {
        services.GetNameLookup().AddName(20000, L"zero_trim");
        services.GetNameLookup().AddName(20001, L"loop_test");
        m_methods.push_back(
            std::make_unique<CMethodBase>(&m_environment, 20000, L"zero_trim", L"zero_trim_Label", L"", false));
        m_methods.push_back(std::make_unique<CMethodBase>(&m_environment, 20001, L"loop_test", L"loop_test_Label",
                                                          L"loop_test_Help", false));
        m_methods.push_back(
            std::make_unique<CMethodBase>(&m_environment, 20002, L"unnamed_method", L"zero_trim_Label", L"", false));
    }
    // Records the run and reports it successful.
    bool ExecuteMethod(int id, const std::wstring&) override
    {
        executed.push_back(id);
        return true;
    }
    bool ExecuteMethodByName(const std::wstring&, const std::wstring&) override { return false; }
    bool CancelMethod() override { return false; }
    bool CancelMethodOrStart() override { return false; }
    void ForgetCancelledStart() override {}
    bool CanCancelMethod() const override { return false; }
    bool SetMethodResponse(const std::wstring&) override { return false; }
    IMethod* GetMethod(int) const override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring& name) const override
    {
        for (const auto& method : m_methods)
            if (method->GetName() == name)
                return method.get();
        return nullptr;
    }
    bool IsMethodRunning() const override { return false; }

    std::vector<int> executed;

private:
    CMethodEnvironment m_environment;
    std::vector<std::unique_ptr<CMethodBase>> m_methods;
};
