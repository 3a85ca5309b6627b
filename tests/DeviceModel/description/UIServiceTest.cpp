#include "DescriptionTestSupport.h"

#include "DeviceModel/description/MenuBuilder.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "fdt/documents/DocumentXml.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"

using testing::ElementsAre;
using testing::Pair;

namespace
{
// Reports success for every transaction and keeps each logged event with its cache flag. Events
// logged through LogStandardEvent are stored as not cached.
class CRecordingAudit final : public IAuditService
{
public:
    void Start() override {}
    void Stop() override {}
    bool IsStarted() const override { return true; }
    bool StartTransaction() override { return true; }
    bool StopTransaction() override { return true; }
    void LogEvent(const std::wstring& eventXml, bool cache) override { events.emplace_back(eventXml, cache); }
    void LogStandardEvent(const std::wstring& eventXml) override { events.emplace_back(eventXml, false); }
    void CommitCachedEvents() override {}
    void DiscardCachedEvents() override {}
    bool CommitEvents(const std::vector<std::wstring>&) override { return true; }
    std::vector<std::pair<std::wstring, bool>> events;
};

// A semantic check that notes whether the parameter set's lock is held while it runs, and finds
// the value suspect.
class CLockProbe final : public ISemanticChecker
{
public:
    explicit CLockProbe(CParameterLock& lock, std::vector<bool>& held) : m_lock(lock), m_held(held) {}
    void Check(const CPrimitiveParameter&, std::wstring& error) override
    {
        // The result goes to a vector of the test, since the probe itself is handed over to the
        // parameter it checks.
        m_held.push_back(m_lock.IsHeldByCurrentThread());
        error = L"Suspect value";
    }

private:
    CParameterLock& m_lock;
    std::vector<bool>& m_held;
};

class UIServiceTest : public DescriptionTest
{
protected:
    UIServiceTest()
    {
        // Fixed texts for the error keys let the tests compare whole answers.
        CLanguageSupport& texts = GetLanguageSupport();
        texts.SetText(L"UISERVICE_NONEXISTENT_PARAM", L"The parameter does not exist");
        texts.SetText(L"UISERVICE_UNKNOWN_FAIL", L"The value was not taken");
        texts.SetText(L"UISERVICE_UNKNOWN_ERROR", L"Unknown error");
        texts.SetText(L"UNKNOWN_VIRTUAL_MEMORY", L"Unknown data set");
        // Parameters 10 and 30 exist only in the online set, so the same request for set 1 finds
        // nothing.
        CNumericParameter& pressure = *onlineFactory.CreateNumericParameter(10, L"pressure", 50);
        pressure.SetLabel(L"pressure_Label");
        pressure.SetEditFormat(L"%.1f");
        pressure.AddRange(0.0, 100.0);
        auto& mode = static_cast<CEnum8Parameter&>(*onlineFactory.CreateEnumParameter(30, L"mode", 60));
        mode.AddPossibleValue(0, L"mode_0_EnumDescr", L"");
        mode.AddPossibleValue(1, L"mode_1_EnumDescr", L"");
    }

    // The service is given the addresses of audit and methods. Members are built in declaration
    // order and destroyed in reverse, so both must stay above it.
    CRecordingAudit audit;
    MethodTable methods{parameters, services};
    CMenuBuilder service{&parameters, nullptr, &services, nullptr, nullptr, &audit, &methods};
};

// Cached for the data set's edits, or handed to the caller for the write that sends the value.
TEST_F(UIServiceTest, AcceptedTextIsSetAndRecordedForTheAuditTrail)
{
    const auto expectEvent = [](const std::wstring& xml, const wchar_t* from, const wchar_t* to) {
        const XmlDocumentPtr event = GetXMLLoader().LoadFromString(xml, false, g_FdtNamespaceManager);
        EXPECT_EQ(DocumentXml::Attribute(*event.Get(), L"//AuditTrailVariableEvent", L"fdt:name"), L"pressure");
        EXPECT_EQ(DocumentXml::Attribute(*event.Get(), L"//ChangedFrom/AuditTrailVariable", L"fdt:display"), from);
        EXPECT_EQ(DocumentXml::Attribute(*event.Get(), L"//ChangedTo/AuditTrailVariable", L"fdt:display"), to);
    };
    // With a null last argument the event goes to the audit service, marked as cached.
    EXPECT_EQ(service.SetEngineeringValue(2, 10, L"42.5", nullptr), L"");
    EXPECT_EQ(online.GetPrimitiveParameter(10).GetEngineeringValue(), L"42.5");
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_TRUE(audit.events[0].second);
    // The old value 0.0 is the parameter's initial one, shown with the edit format %.1f.
    expectEvent(audit.events[0].first, L"0.0", L"42.5");

    std::wstring handed;
    // With a string to fill, the event goes to the caller instead, so the count below stays at 1.
    // The typed 50 is recorded as 50.0, the text after formatting.
    EXPECT_EQ(service.SetEngineeringValue(2, 10, L"50", &handed), L"");
    EXPECT_EQ(audit.events.size(), 1u) << "not cached";
    expectEvent(handed, L"42.5", L"50.0");
}

TEST_F(UIServiceTest, RefusedTextsAnswerTheirErrorAndRecordNothing)
{
    std::wstring rangeError;
    // Setting the value directly yields the parameter's own range error, so the test can demand
    // the same text from the service without fixing its wording.
    online.GetPrimitiveParameter(10).SetFromEngineeringValue(L"500", rangeError);
    ASSERT_FALSE(rangeError.empty());

    std::wstring handed;
    EXPECT_EQ(service.SetEngineeringValue(2, 10, L"500", &handed), rangeError);
    EXPECT_EQ(service.SetEngineeringValue(2, 999, L"1", nullptr), L"The parameter does not exist");
    // For setting a value, an unknown data set is answered with a text and not with an exception.
    EXPECT_EQ(service.SetEngineeringValue(7, 10, L"1", nullptr), L"Unknown error");
    EXPECT_TRUE(audit.events.empty());
    EXPECT_EQ(handed, L"");
}

TEST_F(UIServiceTest, DescriptionsFollowTheRequestsDataSet)
{
    std::int32_t type = -1;
    // An explicit null for the type gives the empty description even though parameter 10 exists;
    // the call with two arguments describes it.
    EXPECT_EQ(service.GetParameterDescription(2, 10, nullptr), L"<ControlData />");
    const XmlDocumentPtr description = Parse(service.GetParameterDescription(2, 30, &type));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(Attribute(Select(description, L"/ControlData"), L"valueType"), L"EEnum8");
    EXPECT_EQ(service.GetParameterDescription(1, 30, &type), L"<ControlData />"); // not in the offline set
    EXPECT_EQ(type, 5);
    // Unlike a missing parameter, a missing data set is not turned into an empty description, so a
    // caller has to expect an exception.
    EXPECT_THROW(service.GetParameterDescription(7, 30), std::exception);
}

TEST_F(UIServiceTest, DescriptionsReadParametersUnderTheParameterLock)
{
    std::vector<bool> held;
    online.GetPrimitiveParameter(10).SetSemanticChecker(std::make_unique<CLockProbe>(*parameters.GetLock(), held));

    const XmlDocumentPtr description = Parse(service.GetParameterDescription(2, 10));
    EXPECT_EQ(Attribute(Select(description, L"/ControlData"), L"semanticError"), L"Suspect value");
    service.GetViewData(2, L"<ListOfControls><Control tag='10'/></ListOfControls>");
    // One entry comes from the description and one from the view, so each ran the check once, with
    // the lock held. The line after it makes sure the lock is released again.
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    EXPECT_FALSE(parameters.GetLock()->IsHeldByCurrentThread());
}

TEST_F(UIServiceTest, ViewDataOfAFailedRequestIsEmpty)
{
    const std::wstring good = service.GetViewData(2, L"<ListOfControls id='1'><Control tag='10'/></ListOfControls>");
    EXPECT_EQ(SelectAll(Parse(good), L"/ViewData/ControlData").size(), 1u);
    // The list lacks its closing tag and does not parse. In the next request the list is well
    // formed but names a method that does not exist, and the answer is the same empty view.
    EXPECT_EQ(service.GetViewData(2, L"<ListOfControls id='1'><Control tag='10'>"), L"<ViewData />");
    EXPECT_EQ(service.GetViewData(2, L"<ListOfControls><Control tag='no_method'/></ListOfControls>"), L"<ViewData />");
}

TEST_F(UIServiceTest, ServiceWithoutParametersAnswersTheEmptyDocuments)
{
    // Without parameters no data set can be looked up, yet the calls answer with empty documents,
    // and the type is still set, to 5.
    CMenuBuilder bare{nullptr, nullptr, &services, nullptr, nullptr, nullptr, nullptr};
    std::int32_t type = -1;
    EXPECT_EQ(bare.GetViewData(2, L"<ListOfControls/>"), L"<ViewData />");
    EXPECT_EQ(bare.GetParameterDescription(2, 10), L"<ControlData />");
    EXPECT_EQ(bare.GetParameterDescription(2, 10, &type), L"<ControlData />");
    EXPECT_EQ(type, 5);
    EXPECT_FALSE(bare.ExecutePostEditAction(2, 10));
}

TEST_F(UIServiceTest, PreEditActionsRunForTheListsParametersOnly)
{
    online.GetPrimitiveParameter(10).SetPreEditAction(20001, &methods);
    online.GetPrimitiveParameter(30).SetPreEditAction(20000, &methods);

    // Only parameter 10 qualifies: the method name, the unknown id 999 and the control without a
    // tag are skipped without stopping the rest. Parameter 30 has an action too, but it is not in
    // the list.
    service.ExecutePreEditActions(2, L"<ListOfControls id='1'><Control tag='zero_trim'/><Control tag='10'/>"
                                     L"<Control tag='999'/><Control/></ListOfControls>");
    EXPECT_EQ(methods.executed, std::vector<int>{20001});

    methods.executed.clear();
    // The same call accepts a layout, with the view chosen by the last argument. Numeric and
    // option controls count, the button does not, and actions run in document order: 30 first, so
    // 20000 comes before 20001.
    service.ExecutePreEditActions(2,
                                  L"<UILayoutDescription><ApplicationArea><GenericView viewId='5'>"
                                  L"<FdtNumericControl tag='30'/><FdtButtonControl tag='zero_trim'/>"
                                  L"<FdtOptionControl tag='10'/></GenericView></ApplicationArea></UILayoutDescription>",
                                  5);
    EXPECT_EQ(methods.executed, (std::vector<int>{20000, 20001}));

    methods.executed.clear();
    service.ExecutePreEditActions(2, L"<ListOfControls><Control tag='10'/>"); // does not load: logged, nothing runs
    // A well-formed list for an unknown data set also runs nothing, and the call does not throw.
    service.ExecutePreEditActions(7, L"<ListOfControls><Control tag='10'/></ListOfControls>");
    EXPECT_TRUE(methods.executed.empty());
}

TEST_F(UIServiceTest, PostEditActionRunsOnlyForPrimitiveParameters)
{
    online.GetPrimitiveParameter(10).SetPostEditAction(20001, &methods);
    onlineFactory.CreateCollectionParameter(41000, L"pv");

    EXPECT_TRUE(service.ExecutePostEditAction(2, 10));
    EXPECT_EQ(methods.executed, std::vector<int>{20001});
    // Parameter 41000 exists but is a collection, so the answer is false, just as for the missing
    // 999.
    EXPECT_FALSE(service.ExecutePostEditAction(2, 41000));
    EXPECT_FALSE(service.ExecutePostEditAction(2, 999));
}

// The family's own table: every parameter is described, and a control byte that the device sends
// in one text spoils neither that description nor the view around it.
TEST_F(UIServiceTest, EveryParameterOfTheFamilyIsDescribedInOneView)
{
    CMethodEnvironment environment(nullptr, parameters, services);
    COperations operations(environment);
    // A data set separate from the fixture's, registered under number 2 below. It is declared
    // before the objects that keep its address and so outlives them.
    CVirtualMemory family{nullptr, &services, L"FamilyParameters", true};
    CParameters familySet;
    familySet.AddVirtualMemory(&family, 2);
    familySet.SelectVirtualMemory(2);
    // The standard HART parameters come first, as the device model creates them.
    CParameterFactory standard(family, &services);
    auto* address =
        static_cast<CEnum8Parameter*>(standard.CreateEnumParameter(quolan::PollingAddress, L"polling_address", 60));
    for (std::uint8_t digit = 0; digit < 16; ++digit)
        address->AddPossibleValue(digit, L"DIGIT_" + std::to_wstring(digit), L"");
    standard.CreateStringParameter(quolan::Tag, L"tag", 80, 8);
    standard.CreateBitEnumParameter(quolan::DeviceStatus, L"device_status", 70);
    CParameterInitializer(&family, &services, &operations).Initialize();
    CMenuBuilder familyService{&familySet, nullptr, &services, nullptr, nullptr, nullptr, &methods};

    auto& promId = family.GetPrimitiveParameter(quolan::PromId);
    std::vector<std::uint8_t> bytes(promId.GetDataSize(), 'A');
    // One control byte among letters: the text must start with A?A, which shows that only this
    // byte is replaced.
    bytes[1] = 0x07;
    promId.SetData(bytes);

    std::wstring list = L"<ListOfControls id='1'>";
    std::vector<std::wstring> ids;
    // Ids are gathered in ascending order and only for primitive parameters; HasParameter is asked
    // first, so gaps in the numbering are passed over.
    for (int id = 0; id < 100; ++id)
        if (family.HasParameter(id) && family.GetParameter(id)->GetKind() == EParameterKind::Primitive)
        {
            ids.push_back(std::to_wstring(id));
            list += L"<Control tag='" + ids.back() + L"'/>";
        }
    list += L"</ListOfControls>";
    // Keeps the comparison below from passing on an empty or nearly empty table.
    ASSERT_GT(ids.size(), 40u);

    const XmlDocumentPtr view = Parse(familyService.GetViewData(2, list));
    std::vector<std::wstring> described;
    for (const XmlNodePtr& control : SelectAll(view, L"/ViewData/ControlData"))
    {
        described.push_back(Attribute(control, L"tag"));
        EXPECT_NE(Attribute(control, L"valueType"), L"EUnknownValueType") << described.back();
    }
    // Comparing the whole lists catches a parameter that is left out, described twice or out of
    // the requested order.
    EXPECT_EQ(described, ids);
    const XmlNodePtr prom = Select(view, L"/ViewData/ControlData[@tag='" + std::to_wstring(quolan::PromId) + L"']");
    ASSERT_TRUE(prom);
    EXPECT_EQ(Attribute(prom, L"value").substr(0, 3), L"A?A");
}
} // namespace
