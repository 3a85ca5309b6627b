/*
 * Checks how layout descriptions are picked from a file and translated, first on the layout
 * builder alone and then through the UI service. Each test writes its XML to a temporary file,
 * loads it, asks for the layout of a control and reads the answer back through the XML helpers.
 * The failure cases use a path that does not exist and separate the builder, which throws, from
 * the service, which reports the error and answers empty documents.
 */
#include "DescriptionTestSupport.h"

#include "DeviceModel/description/UIService.h"
#include "fdt/services/DTMNotification.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <windows.h>

#include <cstring>

using testing::HasSubstr;
using testing::StartsWith;

namespace
{
// Control.A appears twice with different hide values, so a test can see which element was taken.
// The last element has no progId and serves all other controls. The labels cover a complete text
// key, a key without its closing brace and a lone brace.
constexpr char LayoutFile[] =
    "<Layouts>"
    "<UILayoutDescription progId='Control.A'><NavigationArea hide='0'/>"
    "<ApplicationArea enableIconTooltip='1'><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
    "<FdtCaptionControl label='{caption_Label}'/><FdtStaticTextControl label='{open'/>"
    "<FdtStaticTextControl label='{'/></GenericView></ApplicationArea></UILayoutDescription>"
    "<UILayoutDescription progId='Control.A'><NavigationArea hide='1'/></UILayoutDescription>"
    "<UILayoutDescription><NavigationArea hide='1'/><ApplicationArea enableIconTooltip='1'/></UILayoutDescription>"
    "</Layouts>";

constexpr char OnlyForA[] = "<UILayoutDescription progId='Control.A'><NavigationArea hide='0'/></UILayoutDescription>";

// A file of the test's own in the temporary folder, removed afterwards.
class TemporaryFile
{
public:
    explicit TemporaryFile(const char* content)
    {
        wchar_t folder[MAX_PATH];
        wchar_t name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // With 0 as the unique number, GetTempFileNameW picks an unused name and also creates the
        // empty file. That is why the file is opened below with CREATE_ALWAYS, where CREATE_NEW
        // would fail.
        GetTempFileNameW(folder, L"lay", 0, name);
        path = name;
        const HANDLE handle =
            CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(handle, content, static_cast<DWORD>(std::strlen(content)), &written, nullptr);
        // The handle was opened without sharing, so it has to be closed before the loader can open
        // the file.
        CloseHandle(handle);
    }
    ~TemporaryFile() { DeleteFileW(path.c_str()); }
    std::wstring path;
};

// Keeps the error messages in order of arrival and ignores the other signals; those that return a
// value answer false.
class CRecordingNotification final : public IDTMNotification
{
public:
    void SignalParameterChanged() override {}
    bool SignalSaveRequest() override { return false; }
    void SignalFunctionChanged() override {}
    void SignalFunctionFinished(const std::wstring&, bool) override {}
    void SingalApplicationClosed(const std::wstring&) override {}
    void SignalPreparedToRelease() override {}
    void SignalScanResponse(const std::wstring&, const std::wstring&) override {}
    void SignalError(const std::wstring& message) override { errors.push_back(message); }
    void SignalOnlineStateChanged(bool) override {}
    void SignalPreparedToReleaseCommunication() override {}
    void SignalProgress(const std::wstring&, std::int32_t, bool) override {}
    void SignalUploadFinished(const std::wstring&, bool) override {}
    void SignalDownloadFinished(const std::wstring&, bool) override {}
    void SignalPrint(std::int32_t, bool) override {}
    bool SignalAuditTrailTransaction(bool) override { return false; }
    void SignalAuditTrailEvent(const std::wstring&) override {}
    void SignalItemListResponse(const std::wstring&, const std::wstring&) override {}
    void SignalWriteResponse(const std::wstring&, const std::wstring&) override {}
    void SignalReadResponse(const std::wstring&, const std::wstring&) override {}
    std::vector<std::wstring> errors;
};

class LayoutBuilderTest : public DescriptionTest
{
protected:
    LayoutBuilderTest()
    {
        GetLanguageSupport().SetText(L"caption_Label", L"Basic setup");
        GetLanguageSupport().SetText(L"ID_ERROR_NOPUILAYOUTFILE", L"No layout file");
    }
    CLayoutBuilder layouts;
};

TEST_F(LayoutBuilderTest, EachControlGetsItsOwnElementOrTheGeneralOne)
{
    const TemporaryFile file(LayoutFile);
    layouts.LoadLayoutFile(file.path);

    const XmlDocumentPtr forA = Parse(layouts.GetLayoutDescription(L"Control.A"));
    EXPECT_EQ(Attribute(Select(forA, L"//NavigationArea"), L"hide"), L"0"); // the first of the two
    EXPECT_EQ(Attribute(Select(forA, L"//FdtCaptionControl"), L"label"), L"Basic setup");
    const auto texts = SelectAll(forA, L"//FdtStaticTextControl");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Attribute(texts[0], L"label"), L"{open");
    EXPECT_EQ(Attribute(texts[1], L"label"), L"{");
    // The label is translated in the answer only: the selected description still holds the key.
    // This is checked before the loop below asks for other controls.
    EXPECT_THAT(layouts.GetSelectedDescription(), HasSubstr(L"{caption_Label}"));

    // A different case, an unknown name and a name with quotes all have to fall back to the
    // general element. Pasted unescaped into a query, the third would read progId='Control.A' or
    // '1'='1', match every element and give hide 0 where 1 is expected.
    for (const wchar_t* other : {L"control.a", L"Control.B", L"Control.A' or '1'='1"})
    {
        const XmlDocumentPtr general = Parse(layouts.GetLayoutDescription(other));
        EXPECT_EQ(Attribute(Select(general, L"/UILayoutDescription"), L"progId"), L"<none>") << other;
        EXPECT_EQ(Attribute(Select(general, L"//NavigationArea"), L"hide"), L"1") << other;
    }
}

TEST_F(LayoutBuilderTest, FileWithoutAGeneralElementAnswersTheEmptyLayoutToOthers)
{
    const TemporaryFile file(OnlyForA);
    layouts.LoadLayoutFile(file.path);
    EXPECT_EQ(layouts.GetLayoutDescription(L"Control.B"), L"<UILayoutDescription />");
    EXPECT_THAT(layouts.GetLayoutDescription(L"Control.A"), StartsWith(L"<UILayoutDescription progId=\"Control.A\""));
}

TEST_F(LayoutBuilderTest, MissingFileThrowsWithTheInitialisationTraceOnTop)
{
    try
    {
        layouts.LoadLayoutFile(L"C:\\no\\such\\layout.xml");
        FAIL() << "no exception";
    }
    catch (const CBaseException& error)
    {
        EXPECT_THAT(error.GetSource(), StartsWith(L"CDTMCoreImpl::InitializeDeviceModel"));
    }
    // After the failed load there is no document to search, and a request ends in a COM error, not
    // in an empty layout.
    EXPECT_THROW(layouts.GetLayoutDescription(L"Control.A"), _com_error);
}

TEST_F(LayoutBuilderTest, ServiceWithoutItsLayoutFileStillAnswersEmptyDocuments)
{
    CRecordingNotification frame;
    CUIService service(&parameters, nullptr, &services, nullptr, &frame, nullptr, nullptr, L"C:\\no\\such\\layout.xml");
    // Starts at a value the service does not answer, so the 5 expected below proves that the
    // output argument was written.
    std::int32_t type = -1;

    EXPECT_EQ(service.GetLayoutDescription(nullptr, L"Control.A", 2), L"<UILayoutDescription />");
    EXPECT_EQ(service.GetViewData(2, L"<ListOfControls/>"), L"<ViewData />");
    EXPECT_EQ(service.GetParameterDescription(2, 10, &type), L"<ControlData />");
    EXPECT_EQ(type, 5);
    // Three requests were made, yet the list holds one message: the failure is reported once and
    // not per request.
    EXPECT_EQ(frame.errors,
              std::vector<std::wstring>{L"Error Loading UI Description! DTM's User Interfaces won't work!"});
}

TEST_F(LayoutBuilderTest, ServiceAnswersTheLayoutOfItsFile)
{
    const TemporaryFile file(LayoutFile);
    // The notification pointer is null here, unlike in the test above, because loading an existing
    // file has no error to report.
    CUIService service(&parameters, nullptr, &services, nullptr, nullptr, nullptr, nullptr, file.path);
    const XmlDocumentPtr layout = Parse(service.GetLayoutDescription(nullptr, L"Control.A", 2));
    EXPECT_EQ(Attribute(Select(layout, L"//FdtCaptionControl"), L"label"), L"Basic setup");
    EXPECT_EQ(service.GetLayoutDescriptionForMenu(nullptr, L"Control.A", 2, 1), L"<UILayoutDescription />");
}
} // namespace
