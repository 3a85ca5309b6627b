/*
 * Takes the function manager through its working order: Initialize, registering functions, GetXML
 * for an operation phase, then checking, looking up or executing a function. GetXML is the step
 * that brings the Status elements up to date, so the tests call it again after changing the DTM
 * state or the registered control. The fixture reads the manager's own document for the results,
 * with mocks in place of the DTM. Function call documents and CFunctionActiveX are also tested
 * without the fixture.
 */
#include "fdt/documents/FunctionManager.h"

#include "DocumentTestSupport.h"
#include "tests/fdt/services/ServiceMocks.h"

#include "fdt/documents/DocumentXml.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <gtest/gtest.h>

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace
{
// The phase goes into the attribute unescaped, so it must not contain markup or a single quote.
std::wstring Phase(std::wstring_view phase)
{
    return L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='" + std::wstring(phase) +
           L"'/></FDT>";
}

// The id is taken as text so that a test can also pass one that is not a number, such as "five".
std::wstring Call(std::wstring_view id)
{
    return L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" +
           std::wstring(id) + L"'/></FDT>";
}

// Stands in for the open user interfaces: a test sets which control counts as registered and
// whether a request to open one is accepted.
class Controls : public IFunctionUIControls
{
public:
    std::wstring registered;
    bool accept = true;
    // Stays -1 until a control is requested.
    std::int32_t opened = -1;
    // The bare key matches whatever the function id, while the longer form matches one function.
    // With "QuolanOnlineUI.UICtrl.3=FunctionId" registered, the key "QuolanOnlineUI.UICtrl"
    // matches for id 3 and not for id 5.
    bool IsControlRegistered(const std::wstring& key, std::int32_t functionId) override
    {
        return registered == key || registered == key + L"." + std::to_wstring(functionId) + L"=FunctionId";
    }
    bool OpenControlRequest(const IFunction& function) override
    {
        // Recorded before the answer, so a refused request is visible too.
        opened = function.GetFunctionId();
        return accept;
    }
};

// The manager is declared last and therefore destroyed first, while the mocks and controls it was
// given pointers to still exist.
class FunctionManager : public testing::Test
{
protected:
    NiceMock<MockDTMStatus> status;
    NiceMock<MockDTMNotification> notification;
    NiceMock<MockDTMBaseCallback> hooks;
    Controls controls;
    CFunctionManagerImpl manager;

    void SetUp() override
    {
        // Configured counts as an offline state, as the table in the availability test shows.
        ON_CALL(status, GetState()).WillByDefault(Return(EDTMState::Configured));
        manager.Initialize(&status, &notification, &controls, &hooks);
    }
    // Searches by attribute on any element, so it finds plain and standard functions alike. A
    // missing entry or attribute gives empty text.
    std::wstring Entry(std::int32_t id, std::wstring_view attribute)
    {
        return DocumentXml::Attribute(*manager.GetDocument().Get(), L"//*[@functionId='" + std::to_wstring(id) + L"']",
                                      attribute);
    }
    std::wstring Status(std::int32_t id, std::wstring_view attribute)
    {
        return DocumentXml::Attribute(*manager.GetDocument().Get(),
                                      L"//*[@functionId='" + std::to_wstring(id) + L"']/Status", attribute);
    }
};

TEST_F(FunctionManager, EntriesAreEnabledByAvailabilityAndDTMState)
{
    manager.AddFunction(1, L"Online only", EFunctionAvailability::FunctionAvailableOnline, false);
    manager.AddFunction(2, L"Offline only", EFunctionAvailability::FunctionAvailableOffline, true);
    manager.AddFunction(4, L"A<&'B", EFunctionAvailability::FunctionAvailableAlways, false);
    // A new entry starts out disabled. Even function 4, which is available always, is refused with
    // 530 until GetXML has enabled it.
    EXPECT_EQ(Status(1, L"enabled"), L"0");
    EXPECT_EQ(ErrorOf([&] { manager.CheckFunctionAvailable(4, false); }), 530);

    struct Row
    {
        EDTMState state;
        const wchar_t* online;
        const wchar_t* offline;
    };
    // The two transitional states count as online: GoingOffline and GoingOnline both enable
    // function 1 and disable function 2. In each row exactly one of the two is enabled.
    constexpr Row rows[] = {
        {EDTMState::Up, L"0", L"1"},
        {EDTMState::Configured, L"0", L"1"},
        {EDTMState::Zombie, L"0", L"1"},
        {EDTMState::GoingOffline, L"1", L"0"},
        {EDTMState::Online, L"1", L"0"},
        {EDTMState::GoingOnline, L"1", L"0"},
        {EDTMState::CommunicationSet, L"1", L"0"},
    };
    for (const auto& row : rows)
    {
        // The latest ON_CALL takes precedence, so this replaces the state set in SetUp or in the
        // previous row.
        ON_CALL(status, GetState()).WillByDefault(Return(row.state));
        // An unknown phase is no error: it reads as NotSupported and the document is still
        // produced.
        const std::wstring text = manager.GetXML(Phase(L"whatever"));
        EXPECT_EQ(Status(1, L"enabled"), row.online) << static_cast<int>(row.state);
        EXPECT_EQ(Status(2, L"enabled"), row.offline) << static_cast<int>(row.state);
        EXPECT_EQ(Status(4, L"enabled"), L"1");
        // Empty text could also mean an empty attribute, so the search in the written text
        // confirms that "visible" is not there at all.
        EXPECT_EQ(Status(4, L"visible"), L"");
        EXPECT_EQ(text.find(L"visible"), std::wstring::npos);
    }
    EXPECT_EQ(Entry(4, L"label"), L"A<&'B");
    EXPECT_EQ(Entry(2, L"printable"), L"1");
    EXPECT_EQ(Entry(4, L"hasGUI"), L"0");
    manager.CheckFunctionAvailable(4, false);
    manager.CheckFunctionAvailable(2, true);
    // Passing true asks for a printable function. Function 2 was added as printable and passes,
    // while 4 was not and is refused with the same code as the unknown id 99.
    EXPECT_EQ(ErrorOf([&] { manager.CheckFunctionAvailable(4, true); }), 530);
    EXPECT_EQ(ErrorOf([&] { manager.CheckFunctionAvailable(99, false); }), 530);
}

TEST_F(FunctionManager, ADuplicateIdIsRefusedAndLeavesNoEntry)
{
    manager.AddFunction(7, L"first", EFunctionAvailability::FunctionAvailableAlways, false);
    // The whole document is kept as text, so the comparison after the refused calls also catches a
    // partly written entry.
    const std::wstring before = XmlOf(manager.GetDocument().Get());
    EXPECT_EQ(ErrorOf([&] { manager.AddFunctionWithGUI(7, L"second", L"Q.UI", {}, false); }), 523);
    // Ids are shared by plain, user interface and standard functions, so 7 is taken for all three
    // kinds.
    EXPECT_EQ(ErrorOf([&] { manager.AddStandardFunction(7, EStandardFunction::Observe, L"Q.UI", {}, false); }), 523);
    EXPECT_EQ(XmlOf(manager.GetDocument().Get()), before);
    manager.GetXML(Phase(L"runtime"));
    EXPECT_EQ(Entry(7, L"label"), L"first");
}

TEST_F(FunctionManager, AnEntryThatCannotBeWrittenLeavesItsIdFree)
{
    // Without Initialize an entry cannot be written. The id must not stay reserved after the
    // failure, or the same ids would be refused as duplicates further down.
    CFunctionManagerImpl early;
    EXPECT_ANY_THROW(early.AddFunction(7, L"first", EFunctionAvailability::FunctionAvailableAlways, false));
    EXPECT_ANY_THROW(early.AddStandardFunction(8, EStandardFunction::Observe, L"Q.UI", {}, false));
    early.Initialize(&status, &notification, &controls, &hooks);
    early.AddFunction(7, L"first", EFunctionAvailability::FunctionAvailableAlways, false);
    early.AddStandardFunction(8, EStandardFunction::Observe, L"Q.UI", {}, false);
    const XmlDocumentPtr document = early.GetDocument();
    // Two entries mean that the failed calls left nothing behind.
    EXPECT_EQ(DocumentXml::SelectAll(*document.Get(), L"//*[@functionId]").size(), 2u);
}

TEST_F(FunctionManager, ThePhaseDocumentMustBeAnOperationPhase)
{
    EXPECT_EQ(manager.GetOperationPhase(Phase(L"service")), EOperationPhase::Service);
    // The comparison is exact, so a capital letter gives NotSupported without an error.
    EXPECT_EQ(manager.GetOperationPhase(Phase(L"Service")), EOperationPhase::NotSupported);
    EXPECT_EQ(ErrorOf([&] { manager.GetXML(L"<FDT"); }), 526);
    // Well-formed, but without the operation phase schema as its default namespace. Malformed text
    // gives the same 526.
    EXPECT_EQ(ErrorOf([&] { manager.GetXML(L"<FDT operationPhase='runtime'/>"); }), 526);
    CFunctionManagerImpl uninitialised;
    // The phase document is valid here, so 528 comes from the manager that was not initialised.
    EXPECT_EQ(ErrorOf([&] { uninitialised.GetXML(Phase(L"runtime")); }), 528);
}

TEST_F(FunctionManager, UserInterfaceFunctionsAreDisabledWhileOpenAndNotInvoked)
{
    manager.AddFunctionWithGUI(3, L"Online", L"QuolanOnlineUI.UICtrl", EFunctionAvailability::FunctionAvailableAlways,
                               false);
    manager.AddStandardFunction(5, EStandardFunction::Observe, L"Quillet.UICtrl",
                                EFunctionAvailability::FunctionAvailableAlways, true);
    // Both functions need this call first: their entries are enabled by it, and the checks below
    // rely on that.
    manager.GetXML(Phase(L"runtime"));
    EXPECT_EQ(Status(3, L"enabled"), L"1");
    EXPECT_EQ(Entry(3, L"resizable"), L"1");
    EXPECT_EQ(DocumentXml::Attribute(*manager.GetDocument().Get(), L"//StandardFunction/appId:ApplicationId",
                                     L"applicationId"),
              L"fdtObserve");
    manager.CheckFunctionAvailable(5, true);

    // Registered for function 3 alone, which disables its entry at the next GetXML.
    controls.registered = L"QuolanOnlineUI.UICtrl.3=FunctionId";
    manager.GetXML(Phase(L"runtime"));
    EXPECT_EQ(Status(3, L"enabled"), L"0");
    // Only the other control counts as open now. Function 3 has to become enabled again and
    // function 5 disabled, so the status is worked out afresh on each GetXML.
    controls.registered = L"Quillet.UICtrl";
    manager.GetXML(Phase(L"runtime"));
    EXPECT_EQ(Status(3, L"enabled"), L"1");
    EXPECT_EQ(Status(5, L"enabled"), L"0");

    // Caught by hand because the details are checked as well as the code. Function 3 is enabled at
    // this point, so the refusal is for being a user interface, and FAIL covers the case that
    // nothing is thrown.
    try
    {
        manager.ExecuteFunction(L"inv", Call(L"3"));
        FAIL();
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 530);
        EXPECT_EQ(error.GetDetails(), L"3 (is user interface!)");
    }
    EXPECT_EQ(manager.FindActiveXProgId(Call(L"3")), L"QuolanOnlineUI.UICtrl");
    EXPECT_EQ(ErrorOf([&] { manager.FindActiveXProgId(Call(L"8")); }), 530);
    // The online user interface's DLL is registered in the test runs: its class id comes back.
    CLSID registered{};
    // The expectation follows the machine the test runs on. With the control registered, its class
    // id comes back without braces; otherwise the lookup ends in 535.
    if (SUCCEEDED(CLSIDFromProgID(L"QuolanOnlineUI.UICtrl", &registered)))
    {
        EXPECT_EQ(manager.FindActiveXClassId(Call(L"3")), L"FA2F1E3E-C01C-4266-A5EF-96E9D1F45F38");
    }
    else
    {
        EXPECT_EQ(ErrorOf([&] { manager.FindActiveXClassId(Call(L"3")); }), 535);
    }
    // An unknown id is refused with 530 whether or not the control is registered.
    EXPECT_EQ(ErrorOf([&] { manager.FindActiveXClassId(Call(L"8")); }), 530);
}

TEST_F(FunctionManager, PlainFunctionsGoToTheHookAndAlwaysFinish)
{
    manager.AddFunction(9, L"Reset", EFunctionAvailability::FunctionAvailableAlways, false);
    manager.GetXML(Phase(L"runtime"));
    // The hook succeeds and leaves its last argument alone, so the manager itself signals the end
    // with true.
    EXPECT_CALL(hooks, Callback_InvokeFunction(9, std::wstring(L"i1"), std::wstring(), _)).WillOnce(Return(true));
    EXPECT_CALL(notification, SignalFunctionFinished(std::wstring(L"i1"), true));
    manager.ExecuteFunction(L"i1", Call(L"9"));

    // By setting handled, the hook takes over the reporting, and the manager must not signal the
    // end as well.
    EXPECT_CALL(hooks, Callback_InvokeFunction(9, _, _, _)).WillOnce([](auto, auto&, auto&, bool& handled) {
        handled = true;
        return true;
    });
    // Verified and cleared right after the call, so it has no effect on the steps that follow.
    EXPECT_CALL(notification, SignalFunctionFinished(_, _)).Times(0);
    manager.ExecuteFunction(L"i2", Call(L"9"));
    ::testing::Mock::VerifyAndClearExpectations(&notification);

    // The return type is spelled out because a body that only throws would be deduced as void. The
    // failure is signalled as false and the exception still reaches the caller with 538.
    EXPECT_CALL(hooks, Callback_InvokeFunction(9, _, _, _)).WillOnce([](auto, auto&, auto&, bool&) -> bool {
        ThrowError(EFrameworkError::DtmBusy);
    });
    EXPECT_CALL(notification, SignalFunctionFinished(std::wstring(L"i3"), false));
    EXPECT_EQ(ErrorOf([&] { manager.ExecuteFunction(L"i3", Call(L"9")); }), 538);

    EXPECT_EQ(ErrorOf([&] { manager.ExecuteFunction(L"i4", Call(L"10")); }), 530);
}

TEST_F(FunctionManager, TheHookSeesTheDocumentBeforeItIsHandedOut)
{
    manager.AddFunction(200, L"Gone", EFunctionAvailability::FunctionAvailableAlways, false);
    // The hook gets the live document and not a copy: the element it removes is missing from the
    // text returned, so the hook must run before the document is written.
    EXPECT_CALL(hooks, Callback_UpdateFunctions(_, EOperationPhase::Commissioning))
        .WillOnce([](XmlDocumentPtr document, EOperationPhase) {
            CXMLUtilities::RemoveXMLElement(SelectNode(*document.Get(), L"//*[@functionId='200']").Get());
        });
    const std::wstring text = manager.GetXML(Phase(L"commissioning"));
    EXPECT_EQ(text.find(L"functionId=\"200\""), std::wstring::npos);
}

TEST_F(FunctionManager, DocumentsAndTemplatesCarryTheirTexts)
{
    manager.AddDocument(L"NO_SUCH_LABEL_KEY", L"NO_SUCH_HELP_KEY", L"manual.pdf", L"reader.exe");
    const XmlNodePtr entry = SelectNode(*manager.GetDocument().Get(), L"//Document");
    ASSERT_TRUE(entry);
    EXPECT_EQ(DocumentXml::Attribute(*entry.Get(), L"path"), L"manual.pdf");
    // The label is searched and not compared, as the key may have other text around it.
    EXPECT_NE(DocumentXml::Attribute(*entry.Get(), L"label").find(L"NO_SUCH_LABEL_KEY"), std::wstring::npos);
    EXPECT_EQ(DocumentXml::Attribute(*entry.Get(), L"OpenWith", L"programName"), L"reader.exe");

    // The translator walks every attribute map, which Wine's engine cannot do for namespace
    // declarations: this template declares none.
    manager.LoadTemplate(L"<FDT><Functions><Function functionId='1'/>"
                         L"<Function functionId='1'><Status enabled='0'/></Function></Functions></FDT>");
    // Id 1 already stands twice in the template and is still accepted, so the duplicate check
    // covers functions added through the manager and not template entries. That makes three
    // elements.
    manager.AddFunction(1, L"x", EFunctionAvailability::FunctionAvailableAlways, false);
    manager.GetXML(Phase(L"runtime"));
    const auto entries = DocumentXml::SelectAll(*manager.GetDocument().Get(), L"//Function[@functionId='1']");
    // Must stop the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(entries.size(), 3u);
    // The template wrote enabled='0' in one entry and no Status in the other. Both entries checked
    // here read 1, so GetXML also updates elements that AddFunction did not create.
    EXPECT_EQ(DocumentXml::Attribute(*entries[1].Get(), L"Status", L"enabled"), L"1");
    EXPECT_EQ(DocumentXml::Attribute(*entries[2].Get(), L"Status", L"enabled"), L"1");
}

TEST(FunctionCallDocument, WritesAndReadsTheFunctionId)
{
    // The zero values count as not given: the phase is written as "notSupported", and no
    // application id element is added below the call.
    const XmlDocumentPtr plain = LoadXml(CFunctionManagerImpl::MakeFunctionCallDocument(5, {}, {}));
    EXPECT_EQ(DocumentXml::Attribute(*plain.Get(), L"//FDTFunctionCall", L"func:functionId"), L"5");
    EXPECT_EQ(DocumentXml::Attribute(*plain.Get(), L"//FDTFunctionCall", L"ops:operationPhase"), L"notSupported");
    EXPECT_FALSE(SelectNode(*plain.Get(), L"//FDTFunctionCall/*"));

    const std::wstring standard =
        CFunctionManagerImpl::MakeFunctionCallDocument(-12, EOperationPhase::Runtime, EStandardFunction::Observe);
    const XmlDocumentPtr withApp = LoadXml(standard);
    // The index counts from 0 here too, so this is the first child of the call.
    EXPECT_EQ(XmlDom::NodeName(*SelectNode(*withApp.Get(), L"//FDTFunctionCall/*[0]").Get()), L"appId:ApplicationId");
    EXPECT_EQ(CFunctionManagerImpl::GetFunctionId(standard), -12);

    // A call without the attribute reads as id 0 and is no error.
    EXPECT_EQ(CFunctionManagerImpl::GetFunctionId(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'>"
                                                  L"<FDTFunctionCall/></FDT>"),
              0);
    // The id itself is readable, but the default namespace of the call schema is missing, which is
    // refused with 526. An id that is not a number gives 549 instead.
    EXPECT_EQ(ErrorOf([&] {
                  CFunctionManagerImpl::GetFunctionId(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                                      L"<FDTFunctionCall func:functionId='5'/></FDT>");
              }),
              526);
    EXPECT_EQ(ErrorOf([&] { CFunctionManagerImpl::GetFunctionId(Call(L"five")); }), 549);
}
} // namespace

namespace
{
TEST(FunctionActiveX, ExecuteOpensTheUserInterfaceAndReportsWhenAsked)
{
    Controls controls;
    NiceMock<MockDTMNotification> notification;
    CFunctionActiveX function(3, L"QuolanOnlineUI.UICtrl", &controls);
    // Without a notification object nothing is reported, but the control is still requested under
    // the function's id.
    function.Execute(L"silent", nullptr);
    EXPECT_EQ(controls.opened, 3);
    // The refusal does not throw; it reaches the caller as a finished signal with false.
    controls.accept = false;
    EXPECT_CALL(notification, SignalFunctionFinished(std::wstring(L"inv"), false));
    function.Execute(L"inv", &notification);
}
} // namespace
