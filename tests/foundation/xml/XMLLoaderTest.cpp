#include "foundation/xml/XMLLoader.h"

#include "tests/support/TestLog.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLNodeIterator.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

namespace
{
using testing::HasSubstr;
using testing::StartsWith;

// The logger keeps its first configuration for the process's life.
const std::wstring& LogFile()
{
    static const std::wstring file = TestLog::Configure(L"quolan_test_xml.log", L"5");
    return file;
}

CBaseException LoadFailure(CXMLLoader& loader, std::wstring_view xml)
{
    try
    {
        loader.LoadFromString(xml, false, g_NullNamespaceManager);
    }
    catch (const CBaseException& error)
    {
        return error;
    }
    ADD_FAILURE() << "the text loaded";
    return {};
}

TEST(XMLLoader, AnUnclosedElementIs526WithAParseErrorReport)
{
    CXMLLoaderImpl loader;
    const CBaseException error = LoadFailure(loader, L"<a><b></a>");
    EXPECT_EQ(error.GetErrorCode(), 526);
    const std::wstring report = error.GetDetails();
    EXPECT_THAT(report, StartsWith(L"Error #: "));
    ASSERT_GT(report.size(), 9u);
    EXPECT_TRUE(iswxdigit(report[9])) << report;
    EXPECT_THAT(report, HasSubstr(L"\n Line #: "));
    EXPECT_THAT(report, HasSubstr(L"\n LinePos #: "));
    EXPECT_THAT(report, HasSubstr(L"\n Position in File #: "));
    EXPECT_EQ(loader.GetLastError(), report);
}

TEST(XMLLoader, AnEmptyTextIs526)
{
    CXMLLoaderImpl loader;
    EXPECT_EQ(LoadFailure(loader, L"").GetErrorCode(), 526);
}

struct ReportCase
{
    XmlParseError error;
    const wchar_t* report;
};

const ReportCase reports[] = {
    {{-1072896659, 1, 8, 7, L"End tag 'a' does not match.", L"<a><b></a>", L"file:///c:/x.xml"},
     L"Error #: c00ce56d\n Line #: 1\n LinePos #: 8\n Position in File #: 7"
     L"\n Reason in File #: End tag 'a' does not match.\n Source Text #: <a><b></a>"
     L"\n Document URL #: file:///c:/x.xml"},
    {{-1072896680, 0, 0, 0, {}, {}, {}}, L"Error #: c00ce558\n Line #: 0\n LinePos #: 0\n Position in File #: 0"},
    {{0x1a, 12, 3, 300, {}, L"  <x", {}},
     L"Error #: 1a\n Line #: 12\n LinePos #: 3\n Position in File #: 300\n Source Text #:   <x"},
};

class ParseErrorReport : public testing::TestWithParam<ReportCase>
{};

TEST_P(ParseErrorReport, ListsTheFieldsThatAreGiven)
{
    EXPECT_EQ(FormatParseErrorReport(GetParam().error), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Fields, ParseErrorReport, testing::ValuesIn(reports));

TEST(XMLLoader, WithoutASchemaCacheAValidatingLoadSucceedsUnvalidated)
{
    CXMLLoaderImpl loader;
    const TestLog::CWatch log(LogFile());
    const XmlDocumentPtr document = loader.LoadFromString(L"<R><V/></R>", true, g_NullNamespaceManager);
    EXPECT_TRUE(SelectNode(*document.Get(), L"/R/V"));
    EXPECT_EQ(log.Count("Level: 2"), 1);
    EXPECT_EQ(log.Count("CXMLLoaderImpl::LoadFromString"), 1);
    EXPECT_EQ(log.Count("XML validation not possible. Schema cache is not available yet!"), 1);
    VARIANT_BOOL validating = VARIANT_TRUE;
    ASSERT_HRESULT_SUCCEEDED(document->get_validateOnParse(&validating));
    EXPECT_EQ(validating, VARIANT_FALSE);
}

TEST(XMLLoader, ADocumentWithoutSchemaLoadsWhenValidationIsAsked)
{
    CXMLLoaderImpl loader;
    loader.SetSchemaCache(nullptr);
    XmlSchemaCachePtr cache;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_XMLSchemaCache30, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&cache)));
    loader.SetSchemaCache(cache);
    EXPECT_EQ(loader.GetSchemaCache(), cache);
    EXPECT_TRUE(loader.LoadFromString(L"<R/>", true, g_NullNamespaceManager));
    loader.ReleaseSchemaCache();
    EXPECT_FALSE(loader.GetSchemaCache());
}

TEST(XMLLoader, IsValidAnswersFalseAndValidateThrowsForMalformedText)
{
    CXMLLoaderImpl loader;
    const TestLog::CWatch log(LogFile());
    EXPECT_TRUE(loader.IsValid(L"doc", L"<R/>", false));
    EXPECT_EQ(log.Count("Level: "), 0);
    EXPECT_FALSE(loader.IsValid(L"doc", L"<R>", false));
    EXPECT_EQ(log.Count("Level: 2"), 1);
    EXPECT_EQ(log.Count("Invalid XML format\nXML validation at -->doc<-- failed!\nError #: "), 1);
    try
    {
        loader.Validate(L"Parameter", L"<R>", false);
        ADD_FAILURE() << "no exception";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 526);
        EXPECT_THAT(error.GetDetails(), StartsWith(L"XML validation at -->Parameter<-- failed!\nError #: "));
    }
    EXPECT_NO_THROW(loader.Validate(L"Parameter", L"<R/>", false));
}

TEST(XMLLoader, CheckNamespaceComparesExactly)
{
    CXMLLoaderImpl loader;
    const XmlDocumentPtr document = loader.LoadFromString(
        L"<R xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:V/></R>", false, g_NullNamespaceManager);
    EXPECT_NO_THROW(loader.CheckNamespace(*document.Get(), L"x-schema:FDTDataTypesSchema.xml"));
    try
    {
        loader.CheckNamespace(*document.Get(), L"x-schema:fdtDataTypesSchema.xml");
        ADD_FAILURE() << "no exception";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 526);
        EXPECT_EQ(error.GetDetails(), L"x-schema:fdtDataTypesSchema.xml");
    }
}

// A folder of its own per test, removed at the end.
class SchemaFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_root = std::filesystem::path(temp) / (L"quolan-schemas-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / L".hidden");
        std::filesystem::create_directories(m_root / L"sub");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    void Write(const std::filesystem::path& relative, const char* text = xdr)
    {
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }

    std::vector<std::wstring> Namespaces(CXMLLoader& loader)
    {
        std::vector<std::wstring> namespaces;
        const XmlSchemaCachePtr cache = loader.GetSchemaCache();
        long count = 0;
        if (cache)
            cache->get_length(&count);
        for (long i = 0; i < count; ++i)
        {
            BSTR uri = nullptr;
            cache->get_namespaceURI(i, &uri);
            namespaces.emplace_back(_bstr_t(uri, false));
        }
        std::ranges::sort(namespaces);
        return namespaces;
    }

    std::wstring Folder() const { return m_root.wstring(); }

    static constexpr char xdr[] =
        R"(<Schema name="s" xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes">)"
        R"(<ElementType name="Item" content="empty"/></Schema>)";

private:
    std::filesystem::path m_root;
};

TEST_F(SchemaFolder, AddsTheXmlFilesOnceAndSkipsTheOthers)
{
    Write(L"a.xml");
    Write(L"B.XML");
    Write(L"c.xsd");
    Write(L".hidden/d.xml");
    Write(L"sub/e.xml");
    CXMLLoaderImpl loader;
    EXPECT_TRUE(loader.AddSchemasFromFolder(Folder(), false));
    EXPECT_EQ(Namespaces(loader), (std::vector<std::wstring>{L"x-schema:B.XML", L"x-schema:a.xml"}));
    EXPECT_FALSE(loader.AddSchemasFromFolder(Folder(), false));
    EXPECT_TRUE(loader.AddSchemasFromFolder(Folder(), true));
    EXPECT_EQ(Namespaces(loader), (std::vector<std::wstring>{L"x-schema:B.XML", L"x-schema:a.xml", L"x-schema:e.xml"}));
}

TEST_F(SchemaFolder, AddSchemasTakesTheNamedFiles)
{
    Write(L"a.xml");
    Write(L"b.xml");
    CXMLLoaderImpl loader;
    const std::wstring names[] = {L"b.xml", L"missing.xml"};
    const TestLog::CWatch log(LogFile());
    EXPECT_TRUE(loader.AddSchemas(Folder(), names));
    EXPECT_EQ(log.Count("Level: 1"), 1) << "the schema that could not be added";
    EXPECT_EQ(log.Count("CXMLLoaderImpl::AddSchema "), 1);
    EXPECT_EQ(log.Count("missing.xml\n"), 1) << "its path as a free text";
    EXPECT_EQ(Namespaces(loader), std::vector<std::wstring>{L"x-schema:b.xml"});
    EXPECT_FALSE(loader.AddSchemas(Folder(), names));
}

TEST_F(SchemaFolder, LoadsFilesAndReportsBadOnesAs526)
{
    Write(L"doc.xml", "<R><V a='1'/></R>");
    Write(L"bad.xml", "<R>");
    CXMLLoaderImpl loader;
    const XmlDocumentPtr document = loader.LoadFromFile(Folder() + L"\\doc.xml", false, g_NullNamespaceManager);
    EXPECT_TRUE(SelectNode(*document.Get(), L"/R/V[@a='1']"));
    for (const wchar_t* name : {L"\\bad.xml", L"\\missing.xml"})
    {
        try
        {
            loader.LoadFromFile(Folder() + name, false, g_NullNamespaceManager);
            ADD_FAILURE() << "loaded " << testing::PrintToString(std::wstring(name));
        }
        catch (const CBaseException& error)
        {
            EXPECT_EQ(error.GetErrorCode(), 526);
        }
    }
}

// Schema operations and validating loads from several threads at once.
TEST(XMLLoader, SchemaCacheOperationsAndLoadsRunConcurrently)
{
    CXMLLoaderImpl loader;
    std::atomic<bool> stop = false;
    const auto load = [&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        int loads = 0;
        for (; !stop || loads < 50; ++loads)
            loader.LoadFromString(L"<R><V/></R>", true, g_NullNamespaceManager);
        CoUninitialize();
        return loads;
    };
    std::vector<std::future<int>> loaders;
    for (int i = 0; i < 3; ++i)
        loaders.push_back(std::async(std::launch::async, load));
    for (int round = 0; round < 50; ++round)
    {
        XmlSchemaCachePtr cache;
        ASSERT_HRESULT_SUCCEEDED(
            CoCreateInstance(CLSID_XMLSchemaCache30, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&cache)));
        loader.SetSchemaCache(cache);
        loader.ReleaseSchemaCache();
    }
    stop = true;
    for (auto& running : loaders)
    {
        ASSERT_EQ(running.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_GE(running.get(), 50);
    }
}

TEST(XMLLoader, TheProcessWideLoaderIsOne)
{
    EXPECT_EQ(&GetXMLLoader(), &GetXMLLoader());
}

class MockLoader : public CXMLLoader
{
public:
    MOCK_METHOD(bool, IsValid, (std::wstring_view, std::wstring_view, bool), (override));
    MOCK_METHOD(void, Validate, (std::wstring_view, std::wstring_view, bool), (override));
    MOCK_METHOD(XmlDocumentPtr, LoadFromFile, (std::wstring_view, bool, INamespaceManager&), (override));
    MOCK_METHOD(XmlDocumentPtr, LoadFromString, (std::wstring_view, bool, INamespaceManager&), (override));
    MOCK_METHOD(std::wstring, GetLastError, (), (override));
    MOCK_METHOD(void, ReleaseSchemaCache, (), (override));
    MOCK_METHOD(XmlSchemaCachePtr, GetSchemaCache, (), (override));
    MOCK_METHOD(void, SetSchemaCache, (XmlSchemaCachePtr), (override));
    MOCK_METHOD(bool, AddSchemas, (std::wstring_view, std::span<const std::wstring>), (override));
    MOCK_METHOD(bool, AddSchemasFromFolder, (std::wstring_view, bool), (override));
    MOCK_METHOD(void, CheckNamespace, (IXMLDOMDocument2&, std::wstring_view), (override));
    MOCK_METHOD(void, SetResolveExternals, (bool), (override));
};

TEST(XMLNodeIterator, WalksTheSelectedNodesInDocumentOrder)
{
    CXMLNodeIterator iterator;
    iterator.Load(L"<R><V a='1'/><W/><V a='2'/></R>", L"//V/@a", false, g_NullNamespaceManager);
    std::vector<std::wstring> values;
    while (iterator.MoveNext())
        values.emplace_back(_bstr_t(iterator.GetValue()));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_THROW(iterator.GetValue(), _com_error);
}

TEST(XMLNodeIterator, LoadsThroughTheLoaderItIsGiven)
{
    testing::StrictMock<MockLoader> loader;
    EXPECT_CALL(loader, LoadFromString(std::wstring_view(L"<R/>"), true, testing::Ref(g_FdtNamespaceManager)))
        .WillOnce([](std::wstring_view, bool, INamespaceManager&) -> XmlDocumentPtr {
            ThrowError(EFrameworkError::InvalidXmlFormat, L"rejected");
        });
    CXMLNodeIterator iterator;
    EXPECT_THROW(iterator.Load(L"<R/>", L"//R", true, g_FdtNamespaceManager, loader), CBaseException);
}
} // namespace
