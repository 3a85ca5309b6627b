#include "foundation/xml/NamespaceManager.h"

#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gmock/gmock.h>

namespace
{
std::wstring SelectionNamespaces(IXMLDOMDocument2& document)
{
    _variant_t value;
    EXPECT_HRESULT_SUCCEEDED(document.getProperty(_bstr_t(L"SelectionNamespaces"), &value));
    return value.vt == VT_BSTR && value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
}

TEST(NamespaceManager, AFreshManagerLeavesTheDocumentUntouched)
{
    const XmlDocumentPtr document = XmlDom::CreateDocument();
    XmlDom::SetProperty(*document.Get(), L"SelectionNamespaces", L"xmlns:x='urn:x'");
    CNamespaceManager manager;
    manager.ApplyNamespaces(*document.Get());
    EXPECT_EQ(SelectionNamespaces(*document.Get()), L"xmlns:x='urn:x'");
}

TEST(NamespaceManager, EachBindingIsAppendedWithATrailingBlank)
{
    CNamespaceManager manager;
    manager.AddNamespace(L"fdt", L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(manager.GetBindings(), L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' ");
    manager.AddNamespace(L"fdt", L"urn:other");
    EXPECT_EQ(manager.GetBindings(), L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:fdt='urn:other' ");
}

TEST(NamespaceManager, AppliesItsBindingsAsSelectionNamespaces)
{
    CNamespaceManager manager;
    manager.AddNamespace(L"a", L"urn:a");
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(L"<R xmlns:a='urn:a'/>", false, manager);
    EXPECT_EQ(SelectionNamespaces(*document.Get()), L"xmlns:a='urn:a' ");
}

TEST(FdtNamespaceManager, HoldsTheFiveCommonPrefixesAndRefusesMore)
{
    const std::wstring common = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                                L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                                L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
                                L"xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                                L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";
    EXPECT_EQ(g_FdtNamespaceManager.GetBindings(), common);
    g_FdtNamespaceManager.AddNamespace(L"extra", L"urn:extra");
    EXPECT_EQ(g_FdtNamespaceManager.GetBindings(), common);
}

TEST(FdtNamespaceManager, DocumentsLoadedWithItSelectByTheCommonPrefixes)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(
        LR"(<FDT xmlns:fdt="x-schema:FDTDataTypesSchema.xml" xmlns:dtmInfo="x-schema:DTMInformationSchema.xml">
              <fdt:CommunicationError communicationError="abort"/><dtmInfo:DtmInfo name="n"/></FDT>)",
        false, g_FdtNamespaceManager);
    EXPECT_TRUE(SelectNode(*document.Get(), L"//fdt:CommunicationError"));
    EXPECT_TRUE(SelectNode(*document.Get(), L"//dtmInfo:DtmInfo[@name='n']"));
    EXPECT_FALSE(SelectNode(*document.Get(), L"//extra:DtmInfo"));
}

TEST(NullNamespaceManager, DoesNothing)
{
    const XmlDocumentPtr document = XmlDom::CreateDocument();
    XmlDom::SetProperty(*document.Get(), L"SelectionNamespaces", L"xmlns:x='urn:x'");
    g_NullNamespaceManager.AddNamespace(L"y", L"urn:y");
    g_NullNamespaceManager.ApplyNamespaces(*document.Get());
    EXPECT_EQ(SelectionNamespaces(*document.Get()), L"xmlns:x='urn:x'");
}
} // namespace
