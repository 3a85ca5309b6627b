// Documentation sections, and the documents the documentation service writes from them, from
// registered texts and from the navigation tree of a menu.
#include "ScriptedOptimizer.h"
#include "ServiceTestSupport.h"

#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/services/DocumentationService.h"
#include "fdt/documents/FunctionManager.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

using namespace testing;
using namespace small;

// The constructor's second argument titles section 0, which exists from the start. Further
// sections are added under ids the caller chooses.
TEST(DocumentationSectionsTest, SectionsKeepTheirOrderAndEntries)
{
    CDMDocumentation documentation(L"Title", L"First");
    EXPECT_THAT(documentation.GetSectionOrder(), ElementsAre(0));
    EXPECT_EQ(documentation.GetSection(0)->GetTitle(), L"First");
    EXPECT_TRUE(documentation.AddSection(5, L"Five"));
    // A taken id is refused and the section already there keeps its title.
    EXPECT_FALSE(documentation.AddSection(5, L"Other"));
    EXPECT_EQ(documentation.GetSection(5)->GetTitle(), L"Five");
    EXPECT_TRUE(documentation.RemoveSection(0));
    EXPECT_FALSE(documentation.RemoveSection(0));
    // Section 0 can be removed and added again like any other, but it then goes to the end. The
    // order is that of adding, 5 before 0, not that of the ids.
    EXPECT_TRUE(documentation.AddSection(0, L""));
    EXPECT_THAT(documentation.GetSectionOrder(), ElementsAre(5, 0));

    auto& entries = documentation.GetSection(5)->Entries();
    entries = {7, 3, 7};
    // One call removes every occurrence of the id: 7, 3, 7 becomes 3. The reference taken above
    // sees the change because it refers to the section's own list.
    documentation.GetSection(5)->RemoveEntry(7);
    EXPECT_THAT(entries, ElementsAre(3));
}

namespace
{
// Both the printable function and the menu tree are registered under this control name, so the two
// must stay the same.
constexpr wchar_t Control[] = L"Test.UICtrl";
constexpr std::int32_t NavigationId = 200;

// Stands in for the device connection. Only ReadParameter and GetCommunicationOptimizer are given
// behaviour in these tests.
class MockCommunication : public ICommunication
{
public:
    MOCK_METHOD(bool, ReadParameter, (int), (override));
    MOCK_METHOD(EWriteOutcome, WriteParameter, (int, bool), (override));
    MOCK_METHOD(void, HandleCommunicationRequest, (const CommunicationRequest*), (override));
    MOCK_METHOD(ICommunicationOptimizer*, GetCommunicationOptimizer, (), (override));
    MOCK_METHOD(void, SetCommunicationOptimizer, (std::unique_ptr<ICommunicationOptimizer>), (override));
};

class DocumentationTest : public SmallDevice
{
protected:
    DocumentationTest()
    {
        functions.Initialize(&status, nullptr, nullptr, nullptr);
        // The last argument marks the function as printable. The printing test adds function 5
        // with false there to get the refusal.
        functions.AddFunctionWithGUI(NavigationId, L"Online UI", Control,
                                     EFunctionAvailability::FunctionAvailableAlways, true);
        // Reads succeed and the DTM is online by default, so a test has to change something to see
        // a failed or a skipped read.
        ON_CALL(communication, ReadParameter(_)).WillByDefault(Return(true));
        ON_CALL(status, GetState()).WillByDefault(Return(EDTMState::Online));
        service.SetUIService(&menus);
    }

    // The nested lists of the document: their names, each followed by its variables' names.
    std::vector<std::wstring> Outline(const std::wstring& xml) const
    {
        std::vector<std::wstring> outline;
        const auto document = Parse(xml);
        if (!document)
            return outline;
        // A union in XPath comes back in document order, so each list stands before the variables
        // and lists inside it.
        for (const auto& node : SelectAll(*document.Get(), L"//DocumentVariables | //DocumentVariable"))
        {
            const auto name = AttributeOf(node.Get(), L".", L"fdt:name");
            // Brackets keep a list apart from a variable of the same name. A list without a name
            // shows as [].
            outline.push_back(XmlDom::BaseName(*node.Get()) == L"DocumentVariables" ? L"[" + name + L"]" : name);
        }
        return outline;
    }
    // Gives the text shown for the variable with this label. The label goes into a quoted XPath
    // string, so it must not hold an apostrophe.
    std::wstring Display(const std::wstring& xml, const std::wstring& label) const
    {
        const auto document = Parse(xml);
        return AttributeOf(document.Get(), L"//DocumentVariable[@fdt:name='" + label + L"']", L"fdt:display");
    }

    testing::NiceMock<MockDTMStatus> status;
    testing::NiceMock<MockCommunication> communication;
    // The service below receives the addresses of these members and of the ones above, so it has
    // to stay last.
    CFunctionManagerImpl functions;
    CMenuBuilder menus{&parameters, nullptr, &services, nullptr, nullptr, nullptr, nullptr};
    // The null in sixth place is the device type. The test of the empty title passes one there.
    CDocumentationService service{
        {&notification, &status, nullptr, &services, &parameters, nullptr, &functions, &communication}};
};
} // namespace

TEST_F(DocumentationTest, RegisteredFunctionDocumentationIsReturnedAsItStands)
{
    EXPECT_TRUE(service.RegisterFunctionDocumentation(7, L"<first/>"));
    // The first text wins: an id has to be removed before it can be registered again.
    EXPECT_FALSE(service.RegisterFunctionDocumentation(7, L"<second/>"));
    EXPECT_EQ(service.GetDocumentation(7, false), L"<first/>");
    EXPECT_TRUE(service.RemoveFunctionDocumentation(7));
    // Text that does not parse is logged but still stored, and it comes back unchanged.
    EXPECT_TRUE(service.RegisterFunctionDocumentation(7, L"not xml"));
    EXPECT_EQ(service.GetDocumentation(7, false), L"not xml");
    EXPECT_EQ(services.Count(0, L"Failed to validate user documentation XML"), 1);
    EXPECT_FALSE(service.RemoveFunctionDocumentation(8));
}

TEST_F(DocumentationTest, UnknownIdGivesNoDocumentAndNoError)
{
    // Asking for something unknown is no error to the user. Both lookups answer with an empty
    // string.
    EXPECT_CALL(notification, SignalError(_)).Times(0);
    EXPECT_EQ(service.GetDocumentation(99, false), L"");
    EXPECT_EQ(service.GetFunctionDocumentation(L"not a function call", false), L"");
}

TEST_F(DocumentationTest, EmptyTitleIsTheDeviceTypesNameAndVersion)
{
    // The title is the name and the version joined by a space: 'Quolan 20' and '1.2.0' give
    // 'Quolan 20 1.2.0'. It is used because AddDocumentation gets an empty title.
    CDeviceType type(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation "
                     L"name='Quolan 20' vendor='Orvex' version='1.2.0' date='2024-03-01'/></fdt:DtmDeviceType>",
                     nullptr);
    CDocumentationService titled(
        {&notification, &status, nullptr, &services, &parameters, &type, &functions, &communication});
    ASSERT_TRUE(titled.AddDocumentation(1, L"", L""));
    const auto document = Parse(titled.GetDocumentation(1, false));
    ASSERT_TRUE(document);
    EXPECT_EQ(AttributeOf(document.Get(), L"/FDT", L"title"), L"Quolan 20 1.2.0");
    EXPECT_EQ(AttributeOf(document.Get(), L"//fdt:VersionInformation", L"vendor"), L"Orvex");
}

TEST_F(DocumentationTest, SeveralSectionsBecomeNestedListsInTheOrderAdded)
{
    ASSERT_TRUE(service.AddDocumentation(1, L"Print", L""));
    // The arguments are section id, title and documentation id. AddSectionEntry takes the
    // parameter first, then the documentation, then the section.
    ASSERT_TRUE(service.AddDocumentSection(5, L"Values", 1));
    EXPECT_FALSE(service.AddDocumentSection(5, L"Again", 1));
    EXPECT_TRUE(service.AddSectionEntry(Pressure, 1, 5));
    EXPECT_TRUE(service.AddSectionEntry(Mode, 1, 0));
    EXPECT_TRUE(service.AddSectionEntry(Mode, 1, 42)); // no such section: nothing added
    // An unknown documentation is reported with false, whereas the unknown section above still
    // gives true.
    EXPECT_FALSE(service.AddSectionEntry(Mode, 9, 0));
    // With more than one section an outer list without a name holds one list per section. Section
    // 0, added with an empty title, appears as General. It comes first because it was there first,
    // although Pressure was added before Mode.
    EXPECT_THAT(Outline(service.GetDocumentation(1, false)),
                ElementsAre(L"[]", L"[General]", L"Mode", L"[Values]", L"Pressure"));
}

TEST_F(DocumentationTest, OneSectionNamesTheTopListAndRemovedEntriesAreGone)
{
    ASSERT_TRUE(service.AddDocumentation(1, L"Print", L"Only"));
    // Mode is entered twice, and the single removal below must take out both.
    for (const int id : {Mode, Pressure, Mode})
        service.AddSectionEntry(id, 1, 0);
    EXPECT_TRUE(service.RemoveSectionEntry(Mode, 1, 0));
    // Removing from a section that does not exist gives false, unlike adding to one.
    EXPECT_FALSE(service.RemoveSectionEntry(Mode, 1, 3));
    EXPECT_THAT(Outline(service.GetDocumentation(1, false)), ElementsAre(L"[Only]", L"Pressure"));
    // With a single section there is no outer list, and the new title replaces Only as the name of
    // the top list.
    service.SetDocumentationTitle(L"Renamed", 1);
    EXPECT_THAT(Outline(service.GetDocumentation(1, false)), ElementsAre(L"[Renamed]", L"Pressure"));
}

// One row: the value typed into the parameter and the text the document must then show under the
// label.
struct DisplayCase
{
    int id;
    const wchar_t* value;
    const wchar_t* label;
    const wchar_t* display;
};

TEST_F(DocumentationTest, VariablesShowTheirValueAsTheUserReadsIt)
{
    // An enumeration shows the text of its value. A bit enumeration shows the texts of the set
    // bits joined with a bar: 3 sets two bits and gives two texts, 0 sets none and gives an empty
    // string.
    const DisplayCase cases[] = {
        {Mode, L"1", L"Mode", L"On"},
        {Status, L"0", L"Status", L""},
        {Status, L"3", L"Status", L"Malfunction | Configuration changed"},
    };
    ASSERT_TRUE(service.AddDocumentation(1, L"Print", L""));
    service.AddSectionEntry(Mode, 1, 0);
    service.AddSectionEntry(Status, 1, 0);
    for (const auto& row : cases)
    {
        // The offline data set is edited because this documentation was added without naming a
        // data set. The document is written anew on each call, so each row sees its own value.
        Edit(Offline(row.id), row.value);
        EXPECT_EQ(Display(service.GetDocumentation(1, false), row.label), row.display) << row.value;
    }
}

TEST_F(DocumentationTest, NumbersCarryUnitAndOnlyRangesThatAreNotOpen)
{
    ASSERT_TRUE(service.AddDocumentation(1, L"Print", L""));
    service.AddSectionEntry(Pressure, 1, 0);
    service.AddSectionEntry(Open, 1, 0);
    const auto document = Parse(service.GetDocumentation(1, false));
    ASSERT_TRUE(document);
    const auto pressure = SelectNode(*document.Get(), L"//DocumentVariable[@fdt:name='Pressure']");
    ASSERT_TRUE(pressure);
    // The unit is written as an enumerator entry below the variable, hence the search for its name
    // there.
    EXPECT_EQ(AttributeOf(pressure.Get(), L".//fdt:EnumeratorEntry", L"name"), L"bar");
    EXPECT_EQ(SelectAll(*pressure.Get(), L".//fdt:Range").size(), 1u);
    const auto variables = SelectAll(*document.Get(), L"//DocumentVariable");
    // The size must hold before variables[1] is used. Entries keep the order of adding, so index 1
    // is Open.
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_FALSE(SelectNode(*variables[1].Get(), L".//fdt:Ranges"));
}

// The tests compare the whole message, so this must match the service's text to the letter.
constexpr wchar_t UploadPrintNotice[] = L"Parameters could not be read from the device for printing. The values "
                                        L"printed are those held by the DTM.";

// Adds a menu tree to the fixture: a root with the views setup and state, which hold Pressure and
// Mode, and Status. A documentation under the function's id is then filled from that tree and not
// from section entries.
class NavigationTest : public DocumentationTest
{
protected:
    NavigationTest()
    {
        // A menu label in braces is a key into these texts, so {setup_Label} appears as Setup in
        // the outlines.
        GetLanguageSupport().SetText(L"root_Label", L"Device");
        GetLanguageSupport().SetText(L"setup_Label", L"Setup");
        GetLanguageSupport().SetText(L"state_Label", L"State");
        menus.AddUIControl(Control, false);
        // Menus nest by the order of the calls: one begun before EndMenu becomes a child of the
        // open one. The C++ braces only make that visible, and each BeginMenu needs its EndMenu.
        menus.BeginMenu(1005002, L"root_menu", L"{root_Label}", true, -1);
        {
            menus.BeginMenu(1005003, L"setup", L"{setup_Label}", true, -1);
            menus.AddParameter(Pressure, true, false, false, -1);
            menus.AddParameter(Mode, true, false, false, -1);
            menus.EndMenu();
            menus.BeginMenu(1005004, L"state", L"{state_Label}", true, -1);
            menus.AddParameter(Status, true, false, false, -1);
            menus.EndMenu();
        }
        menus.EndMenu();
        // The documentation id has to equal the function id for the tree to be found. The data set
        // given here decides whose values are printed.
        EXPECT_TRUE(service.AddDocumentation(NavigationId, OnlineDataSet, L"Online UI", L"online section"));
    }
};

TEST_F(NavigationTest, ListsFollowTheNavigationTreeWithTheValuesOfTheDataSet)
{
    // Only the online value is changed, so On in the document shows that the values come from the
    // data set named when the documentation was added.
    Edit(Online(Mode), L"1");
    const auto xml = service.GetDocumentation(NavigationId, false);
    EXPECT_THAT(Outline(xml), ElementsAre(L"[]", L"[Device]", L"[Setup]", L"Pressure", L"Mode", L"[State]", L"Status"));
    EXPECT_EQ(Display(xml, L"Mode"), L"On");
}

TEST_F(NavigationTest, OnlinePrintReadsOnPastRefusedParametersAndReportsThemOnce)
{
    // Pressure and Status lie in two views.
    EXPECT_CALL(communication, ReadParameter(Pressure)).WillOnce(Return(false));
    // Mode must still be read after the refusal of Pressure, and Status after that in the next
    // view.
    EXPECT_CALL(communication, ReadParameter(Mode)).WillOnce(Return(true));
    EXPECT_CALL(communication, ReadParameter(Status)).WillOnce(Return(false));
    // The expectation allows exactly one call: two refused reads in two views still give a single
    // notice.
    EXPECT_CALL(notification, SignalError(std::wstring(UploadPrintNotice)));
    // True asks for the values to be read from the device before the document is written.
    const auto xml = service.GetDocumentation(NavigationId, true);
    EXPECT_THAT(Outline(xml), ElementsAre(L"[]", L"[Device]", L"[Setup]", L"Pressure", L"Mode", L"[State]", L"Status"));
}

TEST_F(NavigationTest, OnlinePrintStopsReadingWhenTheDeviceDoesNotAnswer)
{
    EXPECT_CALL(communication, ReadParameter(Pressure))
        .WillOnce(testing::Throw(CBaseException(L"test", EFrameworkError::NoResponse)));
    // A missing answer ends the reading for good, in the other view too, whereas a refused
    // parameter is merely passed over.
    EXPECT_CALL(communication, ReadParameter(Mode)).Times(0);
    EXPECT_CALL(communication, ReadParameter(Status)).Times(0);
    EXPECT_CALL(notification, SignalError(std::wstring(UploadPrintNotice)));
    const auto xml = service.GetDocumentation(NavigationId, true);
    // The document is still complete. Its values are then the ones the DTM already held.
    EXPECT_THAT(Outline(xml), ElementsAre(L"[]", L"[Device]", L"[Setup]", L"Pressure", L"Mode", L"[State]", L"Status"));
}

TEST_F(NavigationTest, NothingIsReadWithoutCommunicationOrForOfflinePrinting)
{
    EXPECT_CALL(communication, ReadParameter(_)).Times(0);
    // Here printing asks for a read, but the state is not online. Further down the state is
    // online, but the argument is false. Either one alone must keep the service off the device.
    ON_CALL(status, GetState()).WillByDefault(Return(EDTMState::Configured));
    service.GetDocumentation(NavigationId, true);
    ON_CALL(status, GetState()).WillByDefault(Return(EDTMState::Online));
    service.GetDocumentation(NavigationId, false);
}

TEST_F(NavigationTest, OnlinePrintReadsEveryShownParameter)
{
    // Without an explicit count gMock expects exactly one call, so reading a parameter twice would
    // fail as well.
    EXPECT_CALL(communication, ReadParameter(Pressure));
    EXPECT_CALL(communication, ReadParameter(Mode));
    EXPECT_CALL(communication, ReadParameter(Status));
    service.GetDocumentation(NavigationId, true);
}

// Mode arrives with the read of Pressure.
TEST_F(NavigationTest, OnlinePrintSendsEachReadCommandOnce)
{
    CScriptedOptimizer optimizer;
    // The key is the parameter that is read, the list holds what arrives with it. Reading Pressure
    // therefore makes a separate read of Mode needless.
    optimizer.brings[Pressure] = {Mode};
    // Unless a test sets this, the mock returns a null optimizer, and each parameter is read on
    // its own.
    ON_CALL(communication, GetCommunicationOptimizer()).WillByDefault(Return(&optimizer));
    EXPECT_CALL(communication, ReadParameter(Pressure));
    EXPECT_CALL(communication, ReadParameter(Mode)).Times(0);
    EXPECT_CALL(communication, ReadParameter(Status));
    service.GetDocumentation(NavigationId, true);
}

// Without the optimizer's plan every value is still read, so the document shows none stale.
TEST_F(NavigationTest, OnlinePrintReadsEveryParameterWhenTheOptimizerFails)
{
    CScriptedOptimizer optimizer;
    // The optimizer fails as a whole, so there is no plan to follow and the service has to fall
    // back to one read per parameter.
    optimizer.failing = true;
    ON_CALL(communication, GetCommunicationOptimizer()).WillByDefault(Return(&optimizer));
    EXPECT_CALL(communication, ReadParameter(Pressure));
    EXPECT_CALL(communication, ReadParameter(Mode));
    EXPECT_CALL(communication, ReadParameter(Status));
    // The failed plan stays hidden from the user because no value is missing from the print.
    EXPECT_CALL(notification, SignalError(_)).Times(0);
    service.GetDocumentation(NavigationId, true);
}

TEST_F(DocumentationTest, PrintIsRequestedOnlyForAFunctionThatMayBePrinted)
{
    functions.AddFunction(5, L"Not printable", EFunctionAvailability::FunctionAvailableAlways, false);
    functions.GetXML(L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='runtime'/>"
                     L"</FDT>");
    EXPECT_CALL(notification, SignalPrint(NavigationId, true));
    EXPECT_CALL(notification, SignalPrint(5, _)).Times(0);
    // The id arrives as text. 200 is NavigationId, which was registered as printable.
    service.RequestPrinting(L"200");
    service.RequestPrinting(L"5");
    service.RequestPrinting(L"five");
    // One record is for function 5, which may not be printed, the other for text that is no
    // number. Neither reaches the frame.
    EXPECT_EQ(services.Count(0, L"Error requesting printing."), 2);
}

TEST_F(DocumentationTest, FunctionCallNamesTheDocumentation)
{
    service.RegisterFunctionDocumentation(12, L"<user/>");
    // The documentation is looked up by the functionId attribute of the call, here 12.
    EXPECT_EQ(service.GetFunctionDocumentation(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                                               L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
                                               L"func:functionId='12'/></FDT>",
                                               false),
              L"<user/>");
}

namespace
{
// The menu builder as the walk sees it, noting whether each layout request held the parameter
// lock: the frame's thread may ask the same builder for layouts meanwhile.
class CLockCheckingUIService final : public IUIService
{
public:
    // Both objects are kept by reference and must outlive this one.
    CLockCheckingUIService(IUIService& inner, CParameterLock& lock) : m_inner(inner), m_lock(lock) {}

    std::wstring GetViewData(int dataSet, const std::wstring& controls) override
    {
        return m_inner.GetViewData(dataSet, controls);
    }
    std::wstring GetViewData(const CUserInfo* user, const std::wstring& progId, int dataSet,
                             std::int32_t viewId) override
    {
        return m_inner.GetViewData(user, progId, dataSet, viewId);
    }
    std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, int dataSet) override
    {
        // Noted before the call goes on, so a lock that the inner service takes for itself does
        // not count. What matters is whether the caller held it.
        held.push_back(m_lock.IsHeldByCurrentThread());
        return m_inner.GetLayoutDescription(user, progId, dataSet);
    }
    std::wstring GetLayoutDescriptionForMenu(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                             std::int32_t menuId) override
    {
        held.push_back(m_lock.IsHeldByCurrentThread());
        return m_inner.GetLayoutDescriptionForMenu(user, progId, dataSet, menuId);
    }
    std::wstring GetParameterDescription(int dataSet, std::int32_t id, std::int32_t* typeCode) override
    {
        return m_inner.GetParameterDescription(dataSet, id, typeCode);
    }
    std::wstring GetParameterDescription(int dataSet, std::int32_t id) override
    {
        return m_inner.GetParameterDescription(dataSet, id);
    }
    std::wstring SetEngineeringValue(int dataSet, std::int32_t id, const std::wstring& text,
                                     std::wstring* auditEvent) override
    {
        return m_inner.SetEngineeringValue(dataSet, id, text, auditEvent);
    }
    void SetCustomParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder) override
    {
        m_inner.SetCustomParameterDescriptionBuilder(std::move(builder));
    }
    void ExecutePreEditActions(int dataSet, const std::wstring& layout, std::int32_t viewId) override
    {
        m_inner.ExecutePreEditActions(dataSet, layout, viewId);
    }
    void ExecutePreEditActions(int dataSet, const std::wstring& controls) override
    {
        m_inner.ExecutePreEditActions(dataSet, controls);
    }
    bool ExecutePostEditAction(int dataSet, std::int32_t id) override
    {
        return m_inner.ExecutePostEditAction(dataSet, id);
    }
    void SetBrandingManager(CBrandingManager* branding) override { m_inner.SetBrandingManager(branding); }
    void SetMaximumValueAge(std::int32_t seconds) override { m_inner.SetMaximumValueAge(seconds); }

    // One entry per layout request, in the order of the calls and shared by both kinds of request.
    std::vector<bool> held;

private:
    IUIService& m_inner;
    CParameterLock& m_lock;
};
} // namespace

TEST_F(NavigationTest, LayoutRequestsOfTheWalkHoldTheParameterLockButDeviceReadsDoNot)
{
    // The checker wraps the fixture's menu builder, so the walk sees the same tree as in the other
    // tests. The lock is the one of the parameter collection that the service works on.
    CLockCheckingUIService checking(menus, *parameters.GetLock());
    service.SetUIService(&checking);
    std::vector<bool> heldWhileReading;
    // Answers true so that the walk reads on and all three parameters are noted.
    ON_CALL(communication, ReadParameter(_)).WillByDefault([&](int) {
        heldWhileReading.push_back(parameters.GetLock()->IsHeldByCurrentThread());
        return true;
    });
    service.GetDocumentation(NavigationId, true);
    EXPECT_THAT(checking.held, AllOf(SizeIs(4), Each(true))); // the tree, then the root, setup and state views
    // Pressure, Mode and Status are each read without the lock. Holding it during a device read
    // would make any other thread that needs it wait for the device.
    EXPECT_THAT(heldWhileReading, AllOf(SizeIs(3), Each(false)));
}
