// The document, channel, function and identification entries of the DTM base, driven in the
// frame's order against a small device family and the test frame's container.
#include "FamilyTestSupport.h"

#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{
using namespace FamilyTest;

// The phase goes into the attribute as it stands, without escaping, so it must not hold an
// apostrophe or markup characters.
std::wstring Phase(std::wstring_view phase)
{
    return L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='" + std::wstring(phase) +
           L"'/></FDT>";
}

// The id sits in the func namespace, which needs its own prefix because an attribute without one
// belongs to no namespace. Call(99) gives func:functionId='99'.
std::wstring Call(int functionId)
{
    return L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" +
           std::to_wstring(functionId) + L"'/></FDT>";
}

// Takes the string over from the caller's variable and leaves that variable null, so a test can
// pass the same variable as an out pointer again.
std::wstring Taken(BSTR& text)
{
    com::Bstr owner;
    *owner.Out() = std::exchange(text, nullptr);
    // The result is built before owner goes out of scope, so the text is copied out before its
    // string is released.
    return owner.Text();
}

// These helpers expect S_OK from the entry even where it refuses. A refusal shows in the out
// value, as an empty text or VARIANT_FALSE, and that value is what they return.
class Entries : public FamilyDtm
{
public:
    std::wstring Information()
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, dtm._GetInformation(&text));
        return Taken(text);
    }
    std::wstring Parameters(std::wstring_view path = L"FDT")
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, dtm._GetParameters(Text(path).Get(), &text));
        return Taken(text);
    }
    // The flag starts as VARIANT_TRUE, so a VARIANT_FALSE result proves that the entry wrote it.
    VARIANT_BOOL SetParameters(const std::wstring& document)
    {
        VARIANT_BOOL accepted = VARIANT_TRUE;
        EXPECT_EQ(S_OK, dtm._SetParameters(Text(L"FDT").Get(), Text(document).Get(), &accepted));
        return accepted;
    }
    // The DTM's own parameter document with another tag.
    std::wstring ParametersWithTag(std::wstring_view tag)
    {
        // Loaded without validation. Parameters() must have a document to give, so the DTM has to
        // be Configured by now; in Running the answer is still empty.
        const auto document = GetXMLLoader().LoadFromString(Parameters(), false, g_NullNamespaceManager);
        CXMLUtilities::SetNodeValue(document.Get(), L"//DtmDevice/@fdt:tag", tag);
        return XmlDom::Xml(*document.Get());
    }
    std::wstring Identification(const std::wstring& deviceType, std::wstring_view protocol)
    {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, dtm._GetDeviceIdentificationInformation(Text(deviceType).Get(), Text(protocol).Get(), &text));
        return Taken(text);
    }
};

TEST_F(Entries, InformationIsRefusedBeforeTheEnvironmentAndRecordedEitherWay)
{
    // Log records are compared with a count taken beforehand, so that what is already in the log
    // file does not matter.
    const int records = BaseTest::CountInLog("Returned information XML");
    // The DTM is still in its first state here. The refusal is an empty text with S_OK, yet it
    // leaves a record just as an answer does.
    EXPECT_EQ(L"", Information());
    EXPECT_EQ(records + 1, BaseTest::CountInLog("Returned information XML"));

    Advance(EDTMState::NewEnabled);
    const std::wstring information = Information();
    // The DTM's own name in the document is "Quolan DTM", so this text can come only from the
    // device type embedded in it.
    EXPECT_NE(std::wstring::npos, information.find(L"Quolan 20"));
    // Valid at once: one validation, without a label, and nothing filtered.
    EXPECT_EQ(std::vector<std::wstring>{L""}, loader.labels);
    EXPECT_EQ(records + 2, BaseTest::CountInLog("Returned information XML"));
}

TEST_F(Entries, ADocumentTheFrameSchemasRefuseIsFilteredThenValidatedOnceMore)
{
    Advance(EDTMState::Configured);
    struct Case
    {
        // The entry's name as it must appear in the label of the second validation.
        const char* entry;
        std::function<std::wstring(Entries&)> call;
    };
    const Case cases[] = {
        {"CDTMBase::_GetInformation", [](Entries& e) { return e.Information(); }},
        {"CDTMBase::_GetParameters", [](Entries& e) { return e.Parameters(); }},
        {"CDTMBase::_GetFunctions",
         [](Entries& e) {
             BSTR text = nullptr;
             EXPECT_EQ(S_OK, e.dtm._GetFunctions(Text(Phase(L"engineering")).Get(), &text));
             return Taken(text);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const int logged = BaseTest::CountInLog("refused by the scripted schemas");
        // The cases share one loader, so the labels of the previous case have to go before two can
        // be expected.
        loader.labels.clear();
        // The loader throws at the first validation and lets the second through, which gives two
        // labels: an empty one, then one that names the entry.
        loader.refusals = 1;
        EXPECT_NE(L"", c.call(*this));
        ASSERT_EQ(2u, loader.labels.size());
        EXPECT_EQ(L"", loader.labels[0]);
        // The name is widened character by character, which is enough for its plain ASCII text.
        EXPECT_NE(std::wstring::npos, loader.labels[1].find(std::wstring(c.entry, c.entry + strlen(c.entry))));
        // The first refusal is the expected case of an older frame: not logged.
        EXPECT_EQ(logged, BaseTest::CountInLog("refused by the scripted schemas"));

        // Refused after filtering as well: the filtered document all the same, and the 526 logged.
        loader.refusals = 2;
        // Both validations throw now, and only the second leaves a record, hence one more than
        // before. The loader's counter is back at zero for the next case.
        EXPECT_NE(L"", c.call(*this));
        EXPECT_EQ(logged + 1, BaseTest::CountInLog("refused by the scripted schemas"));
    }
}

TEST_F(Entries, ParametersAreTheWholeDocumentWhateverThePath)
{
    Advance(EDTMState::Running);
    const int records = BaseTest::CountInLog("Returned parameter document");
    // In Running the parameters are still refused, with an empty text, and the refusal is recorded
    // too.
    EXPECT_EQ(L"", Parameters());
    EXPECT_EQ(records + 1, BaseTest::CountInLog("Returned parameter document"));

    Advance(EDTMState::Configured);
    const std::wstring whole = Parameters(L"FDT");
    EXPECT_NE(std::wstring::npos, whole.find(L"PT-101"));
    // A path to a single element, or an empty one, gives exactly the same text as the root path.
    EXPECT_EQ(whole, Parameters(L"/DtmDevice/BusInformation"));
    EXPECT_EQ(whole, Parameters(L""));
}

// One row of the SetParameters table: what is prepared, which document is sent, and what must then
// be seen in the answer, the family, the data set state and the frame's log.
struct SetCase
{
    const char* name;
    std::function<void(Entries&)> arrange; // after Configured, before the call
    // Built before arrange runs, so a prepared refusal cannot disturb the reading of the DTM's own
    // document.
    std::function<std::wstring(Entries&)> document;
    VARIANT_BOOL accepted;
    std::size_t errors;
    // Calls of the family's Callback_SetParameters, including one that ends in an exception.
    int hookCalls;
    EDataSetState dataSetState;
    std::size_t locks;   // LockDataSet calls that reached the frame
    std::size_t unlocks; // a granted lock is returned, whatever happened in between
};

// Declared ahead of its body because the table below already refers to it.
std::wstring SameTag(Entries& e);

// The lock counts show how far each document gets. Text that is not XML fails before the lock is
// asked for (0, 0). A foreign namespace fails under the lock but before the family is called (1,
// 1, no hook call). A refusal by the family comes after its hook was counted (1, 1, one hook
// call). A refused lock has nothing to return (1, 0) and sends no error message.
const SetCase setCases[] = {
    {"Unchanged", {}, SameTag, VARIANT_TRUE, 0, 1, EDataSetState::Default, 1, 1},
    {"ChangedTag",
     {},
     [](Entries& e) { return e.ParametersWithTag(L"PT-202"); },
     VARIANT_TRUE,
     0,
     1,
     EDataSetState::ValidModified,
     1,
     1},
    {"LockRefused",
     [](Entries& e) {
         // Only the lock is refused; the rest of the script keeps its defaults.
         FrameScript script;
         script.grantLock = false;
         e.container->SetScript(script);
     },
     SameTag, VARIANT_FALSE, 0, 0, EDataSetState::Default, 1, 0},
    {"NotXml", {}, [](Entries&) { return std::wstring(L"<FDT"); }, VARIANT_FALSE, 2, 0, EDataSetState::Default, 0, 0},
    {"OtherNamespace",
     {},
     [](Entries&) { return std::wstring(L"<FDT xmlns='x-schema:Other.xml'/>"); },
     VARIANT_FALSE,
     2,
     0,
     EDataSetState::Default,
     1,
     1},
    {"FamilyRefuses", [](Entries& e) { e.dtm.refuseParameters = true; }, SameTag, VARIANT_FALSE, 2, 1,
     EDataSetState::Default, 1, 1},
};

// The class has the same name as the helper in Entries and hides it for the tests of this suite.
class SetParameters : public Entries, public testing::WithParamInterface<SetCase>
{};

std::wstring SameTag(Entries& e)
{
    return e.ParametersWithTag(L"PT-101");
}

TEST_P(SetParameters, AcceptsReportsAndLocksAsTheFrameExpects)
{
    const SetCase& c = GetParam();
    Advance(EDTMState::Configured);
    // The document is read from the DTM first, then the case is arranged, then the log is cleared.
    // The counts below therefore cover the SetParameters call alone.
    const std::wstring document = c.document(*this);
    if (c.arrange)
        c.arrange(*this);
    log.Clear();

    // The qualification is needed: unqualified, the name would mean the fixture class and not the
    // helper.
    EXPECT_EQ(c.accepted, Entries::SetParameters(document));
    EXPECT_EQ(c.errors, Errors());
    // A failure reaches the frame as two messages, and the general one comes second. Rows with no
    // errors skip this, as there is no second text to look at.
    if (c.errors == 2)
    {
        EXPECT_EQ(L"The parameter document was not accepted", ErrorTexts()[1]);
    }
    EXPECT_EQ(c.hookCalls, dtm.setParametersCalls);
    // Only an accepted document with a different tag leaves ValidModified; the other rows stay at
    // Default.
    EXPECT_EQ(c.dataSetState, dtm.Status().GetDataSetState());
    EXPECT_EQ(c.locks, log.Count(L"IFdtContainer::LockDataSet"));
    EXPECT_EQ(c.unlocks, log.Count(L"IFdtContainer::UnlockDataSet"));
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Entries, SetParameters, testing::ValuesIn(setCases),
                         [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST_F(Entries, AChangedTagAsksTheFrameToSaveWhileTheLockIsHeld)
{
    Advance(EDTMState::Configured);
    const std::wstring document = ParametersWithTag(L"PT-202");
    log.Clear();
    // The family starts with PT-101, so PT-202 counts as a change, and the change is what leads to
    // the save request.
    EXPECT_EQ(VARIANT_TRUE, SetParameters(document));
    EXPECT_EQ(L"PT-202", dtm.GetTag());
    const std::vector<std::wstring> methods = log.Methods();
    // front, back and index 1 need these entries to exist. Other calls may lie between the save
    // request and the unlock, so only the two ends and the second place are fixed.
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(L"IFdtContainer::LockDataSet", methods.front());
    EXPECT_EQ(L"IFdtContainer::SaveRequest", methods[1]);
    EXPECT_EQ(L"IFdtContainer::UnlockDataSet", methods.back());
}

TEST_F(Entries, AnObserverMayNotSetParameters)
{
    // The user's level is given at the step to Configured, so the observer has to be passed in
    // here.
    Advance(EDTMState::Configured, ObserverInformation());
    const std::wstring document = ParametersWithTag(L"PT-202");
    log.Clear();
    EXPECT_EQ(VARIANT_FALSE, SetParameters(document));
    EXPECT_EQ(2u, Errors());
    EXPECT_EQ(0, dtm.setParametersCalls);
    // The refusal comes before the lock and before the family's hook, so the frame sees two error
    // messages but no lock, and the tag stays as it was.
    EXPECT_EQ(0u, log.Count(L"IFdtContainer::LockDataSet"));
    EXPECT_EQ(L"PT-101", dtm.GetTag());
}

// With every level logged, a refused document of a megabyte still costs the log a bounded record
// at each entry that reads one; where a record quotes it (the entry record of SetParameters), it
// quotes its head and its length, not the whole text.
TEST_F(Entries, ARefusedMegabyteDocumentIsQuotedByItsHeadAndLength)
{
    // Five characters of "<FDT " and 1048576 letters make 1048581, the length expected in the
    // quoting record below. The start tag is never closed, so no entry can parse it.
    const std::wstring document = L"<FDT " + std::wstring(1 << 20, L'a');
    const com::Bstr text(document);
    // Advance moves only forward, so the rows must stay sorted by state. A refused InitNew leaves
    // the DTM in NewEnabled, from where the next row can go on.
    const struct
    {
        const char* entry;
        EDTMState state;
        bool quoted;
        std::function<void()> call;
    } entries[] = {
        // in the order of the DTM's states
        {"InitNew", EDTMState::NewEnabled, false,
         [&] {
             VARIANT_BOOL done = VARIANT_TRUE;
             dtm._InitNew(text.Get(), &done);
         }},
        {"GetActiveXProgId", EDTMState::Running, false,
         [&] {
             BSTR out = nullptr;
             dtm._GetActiveXProgId(text.Get(), &out);
             // Releases whatever the entry returned; the text itself is not checked here.
             Taken(out);
         }},
        {"InvokeFunctionRequest", EDTMState::Running, false,
         [&] {
             VARIANT_BOOL accepted = VARIANT_TRUE;
             dtm._InvokeFunctionRequest(Text(L"1").Get(), text.Get(), &accepted);
         }},
        {"SetParameters", EDTMState::Configured, true, [&] { SetParameters(document); }},
    };
    for (const auto& row : entries)
    {
        SCOPED_TRACE(row.entry);
        Advance(row.state);
        const TestLog::CWatch watch(BaseTest::TestLogFile());
        // Measured after Advance, so the records of the state changes do not count towards the
        // bound.
        const std::size_t before = TestLog::Read(BaseTest::TestLogFile()).size();
        row.call();
        // The document has more than a million characters, so one full copy of it would go far
        // beyond this bound.
        EXPECT_LT(TestLog::Read(BaseTest::TestLogFile()).size() - before, 16384u);
        if (row.quoted)
        {
            EXPECT_EQ(watch.Count("<FDT aaaa"), 1);
            EXPECT_EQ(watch.Count("... [1048581 characters]"), 1);
        }
    }
}

TEST_F(Entries, AFunctionWithoutActiveXGivesEmptyNames)
{
    Advance(EDTMState::Running);
    // An unknown function id is no error for the caller: S_OK with an empty name, and a record in
    // the log.
    const int logged = BaseTest::CountInLog("Function not found");
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, dtm._GetActiveXGuid(Text(Call(99)).Get(), &text));
    EXPECT_EQ(L"", Taken(text));
    EXPECT_EQ(logged + 1, BaseTest::CountInLog("Function not found"));
    // text is null again after Taken, so it can be handed out a second time.
    EXPECT_EQ(S_OK, dtm._GetActiveXProgId(Text(Call(99)).Get(), &text));
    EXPECT_EQ(L"", Taken(text));
}

// Follows the entries through three states. In NewEnabled there is no function list and private
// dialogs cannot be switched. In Running the list is given, but invoking is refused. In Configured
// invoking gets as far as looking the function up.
TEST_F(Entries, FunctionsFollowTheirConditions)
{
    Advance(EDTMState::NewEnabled);
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, dtm._GetFunctions(Text(Phase(L"engineering")).Get(), &text));
    EXPECT_EQ(L"", Taken(text));
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(S_OK, dtm._PrivateDialogEnabled(VARIANT_TRUE, &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);

    Advance(EDTMState::Running);
    EXPECT_EQ(S_OK, dtm._GetFunctions(Text(Phase(L"engineering")).Get(), &text));
    EXPECT_NE(std::wstring::npos, Taken(text).find(L"DTMFunctionsSchema"));
    // Set back to VARIANT_TRUE before each invocation, so that the VARIANT_FALSE after it comes
    // from that call.
    accepted = VARIANT_TRUE;
    EXPECT_EQ(S_OK, dtm._InvokeFunctionRequest(Text(L"invoke-1").Get(), Text(Call(10)).Get(), &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);

    Advance(EDTMState::Configured);
    accepted = VARIANT_TRUE;
    // The flag is VARIANT_FALSE here as it was in Running. The new record tells the reasons apart:
    // this time the state allowed the call, and function 10 was not found.
    const int notFound = BaseTest::CountInLog("Function not found");
    EXPECT_EQ(S_OK, dtm._InvokeFunctionRequest(Text(L"invoke-1").Get(), Text(Call(10)).Get(), &accepted));
    EXPECT_EQ(VARIANT_FALSE, accepted);
    EXPECT_EQ(notFound + 1, BaseTest::CountInLog("Function not found"));
}

TEST_F(Entries, OnlyVariantTrueEnablesPrivateDialogsAndARepeatTellsNobody)
{
    Advance(EDTMState::Configured);
    struct Case
    {
        VARIANT_BOOL value;
        bool enabled;
        // The running total since the log was cleared, not the number for this row.
        std::size_t functionChanges;
    };
    // VARIANT_TRUE is -1, so 1 and -2 both count as false. The totals go 1, 1, 2, 2, 2: on,
    // repeated, off through the value 1, then two values that change nothing.
    constexpr Case cases[] = {
        {VARIANT_TRUE, true, 1}, {VARIANT_TRUE, true, 1}, {1, false, 2}, {VARIANT_FALSE, false, 2}, {-2, false, 2}};
    log.Clear();
    for (const Case& c : cases)
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(S_OK, dtm._PrivateDialogEnabled(c.value, &accepted));
        EXPECT_EQ(VARIANT_TRUE, accepted);
        EXPECT_EQ(c.enabled, dtm.Status().IsPrivateDialogEnabled()) << c.value;
        EXPECT_EQ(c.functionChanges, log.Count(L"IDtmEvents::OnFunctionChanged")) << c.value;
    }
}

TEST_F(Entries, IdentificationChecksProtocolDeviceTypeAndTheFrameSchema)
{
    const std::filesystem::path schemas = std::filesystem::temp_directory_path() / L"quolan_frame_schemas";
    // Clears what an interrupted run may have left, so the test starts from a known folder.
    std::filesystem::remove_all(schemas);
    // An empty folder named after the protocol is enough for the frame to count as having its
    // schema; no file is put into it.
    std::filesystem::create_directories(schemas / HartProtocol);
    FrameScript script;
    script.schemaPath = schemas.wstring();
    container->SetScript(script);
    Advance(EDTMState::NewEnabled);

    std::wstring other = QuolanDeviceType();
    // The 9 characters of "Quolan 20" are replaced. The family compares just this name, so the
    // device type stays well formed but is not supported.
    other.replace(other.find(L"Quolan 20"), 9, L"Other 9");
    struct Case
    {
        const char* name;
        std::wstring deviceType;
        std::wstring protocol;
        bool answered;
        const wchar_t* error; // null: none
    };
    // The second row differs from the served protocol only in letter case and is answered. The
    // third differs in one digit, 1499 against 1498, and is refused.
    const Case cases[] = {
        {"served", QuolanDeviceType(), HartProtocol, true, nullptr},
        {"protocol ignoring case", QuolanDeviceType(), L"036d1498-387b-11d4-86e1-00e0987270b9", true, nullptr},
        {"protocol not used", QuolanDeviceType(), L"036D1499-387B-11D4-86E1-00E0987270B9", false,
         L"Protocol is not supported"},
        {"another DTM's device type", other, HartProtocol, false, L"Device type not supported"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.Clear();
        const int asked = dtm.identificationCalls;
        const std::wstring answer = Identification(c.deviceType, c.protocol);
        EXPECT_EQ(c.answered, !answer.empty());
        // The family is asked once for an answered request and not at all for a refused one, so
        // both checks come before its hook.
        EXPECT_EQ(c.answered ? asked + 1 : asked, dtm.identificationCalls);
        EXPECT_EQ(c.error ? std::vector<std::wstring>{c.error} : std::vector<std::wstring>{}, ErrorTexts());
    }

    // A frame without the protocol's schema: the document, and the frame is told.
    std::filesystem::remove_all(schemas / HartProtocol);
    log.Clear();
    // The missing schema does not stop the answer; it only adds one message to the frame.
    EXPECT_NE(L"", Identification(QuolanDeviceType(), HartProtocol));
    EXPECT_EQ(std::vector<std::wstring>{L"Protocol specific schema not found"}, ErrorTexts());

    // Not a device type at all: the catch chain, nothing asked, nothing told.
    log.Clear();
    const int asked = dtm.identificationCalls;
    EXPECT_EQ(L"", Identification(L"<FDT/>", HartProtocol));
    EXPECT_EQ(asked, dtm.identificationCalls);
    EXPECT_EQ(0u, Errors());
    std::filesystem::remove_all(schemas);
}

TEST_F(Entries, IdentificationBeforeTheEnvironmentIsRefusedSilently)
{
    Advance(EDTMState::NewCreated);
    // Counted after Advance, so that records from reaching NewCreated are left out.
    const int refused = BaseTest::CountInLog("[State:NewCreated]");
    EXPECT_EQ(L"", Identification(QuolanDeviceType(), HartProtocol));
    EXPECT_EQ(0, dtm.identificationCalls);
    EXPECT_EQ(refused + 1, BaseTest::CountInLog("[State:NewCreated]"));
}

TEST_F(Entries, NullOutPointersAreRefusedWithoutEffect)
{
    // In Configured, so the state is not what stands in the way of entries such as SetParameters
    // that need it.
    Advance(EDTMState::Configured);
    using Entry = std::function<HRESULT(CTestFamily&)>;
    const Entry entries[] = {
        [](CTestFamily& d) { return d._GetInformation(nullptr); },
        [](CTestFamily& d) { return d._GetParameters(nullptr, nullptr); },
        [](CTestFamily& d) { return d._SetParameters(nullptr, nullptr, nullptr); },
        [](CTestFamily& d) { return d._GetChannels(nullptr); },
        [](CTestFamily& d) { return d._GetActiveXGuid(nullptr, nullptr); },
        [](CTestFamily& d) { return d._GetActiveXProgId(nullptr, nullptr); },
        [](CTestFamily& d) { return d._GetFunctions(nullptr, nullptr); },
        [](CTestFamily& d) { return d._InvokeFunctionRequest(nullptr, nullptr, nullptr); },
        [](CTestFamily& d) { return d._PrivateDialogEnabled(VARIANT_TRUE, nullptr); },
        [](CTestFamily& d) { return d._GetDeviceIdentificationInformation(nullptr, nullptr, nullptr); },
        [](CTestFamily& d) { return d._TranslateText(nullptr, nullptr); },
        [](CTestFamily& d) { return d._GetItem(nullptr, nullptr); },
        [](CTestFamily& d) { return d._SetItem(nullptr, VARIANT{}, nullptr); },
    };
    log.Clear();
    for (const Entry& entry : entries)
    {
        EXPECT_EQ(E_POINTER, entry(dtm));
    }
    // The state, the private dialog setting, the hook counter and the frame's log are as before,
    // so the pointers are checked ahead of any effect.
    EXPECT_EQ(EDTMState::Configured, dtm.Status().GetState());
    EXPECT_FALSE(dtm.Status().IsPrivateDialogEnabled());
    EXPECT_EQ(0, dtm.setParametersCalls);
    EXPECT_TRUE(log.Calls().empty());
}

TEST_F(Entries, AfterTerminateTheServicesOfTheUserInterfacesFailWithoutEffect)
{
    Advance(EDTMState::Configured);
    // Read while the DTM still answers; after Terminate there would be no document to alter.
    const std::wstring document = ParametersWithTag(L"X");
    dtm.Terminate();
    // A non-null filler that is never read as a string. It makes the null check below meaningful,
    // as the entry must overwrite it even when it fails.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(E_FAIL, dtm._GetDTMInfo(&text));
    EXPECT_EQ(nullptr, text);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(E_FAIL, dtm._LockDataSet(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
    VARIANT value;
    // Given a type other than VT_EMPTY, so that the check below shows the entry reset it.
    V_VT(&value) = VT_I4;
    EXPECT_EQ(E_FAIL, dtm._GetItem(Text(L"Tag").Get(), &value));
    EXPECT_EQ(VT_EMPTY, V_VT(&value));
    EXPECT_EQ(E_FAIL, dtm._CloseRequest(Text(L"invoke").Get()));
    // The FDT entries answer as refused.
    EXPECT_EQ(S_OK, dtm._GetInformation(&text));
    EXPECT_EQ(L"", Taken(text));
    flag = VARIANT_TRUE;
    // The document is valid and its tag differs, so the VARIANT_FALSE is due to the terminated
    // state and not to the content.
    EXPECT_EQ(S_OK, dtm._SetParameters(nullptr, Text(document).Get(), &flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
}
} // namespace

namespace
{
using ChannelAdministration = FamilyTest::FamilyDtm;

// The frame reads the DTM's channels but cannot change them; before the channels may be asked
// for, the refusal is an error, not an empty answer.
TEST_F(ChannelAdministration, TheFrameReadsTheChannelsThroughACollectionItCannotChange)
{
    Advance(EDTMState::NewEnabled);
    com::Ptr<IDispatch> refused;
    EXPECT_EQ(E_FAIL, dtm._GetChannels(refused.Out()));
    EXPECT_FALSE(refused);

    Advance(EDTMState::Running);
    // CreateChannel alone does not list the channel; AddChannel enters it under the name by which
    // it is found.
    const com::Ptr<IFdtChannel> channel = dtm.CreateChannel(CHANNEL_COMMUNICATION, nullptr, nullptr, 0);
    dtm.AddChannel(L"Channel0", channel.Get());
    com::Ptr<IDispatch> handed;
    ASSERT_EQ(S_OK, dtm._GetChannels(handed.Out()));
    ASSERT_TRUE(handed);
    com::Ptr<IChannelRegistry> registry;
    // The object handed to the frame does not offer the registry interface, only the dictionary
    // for counting and finding.
    EXPECT_EQ(E_NOINTERFACE, handed->QueryInterface(IID_IChannelRegistry, reinterpret_cast<void**>(registry.Out())));
    com::Ptr<IChannelDictionary> dictionary;
    ASSERT_HRESULT_SUCCEEDED(
        handed->QueryInterface(IID_IChannelDictionary, reinterpret_cast<void**>(dictionary.Out())));
    LONG count = 0;
    EXPECT_EQ(S_OK, dictionary->get_Count(&count));
    EXPECT_EQ(1, count);
    com::Ptr<IUnknown> found;
    ASSERT_EQ(S_OK, dictionary->FindChannel(*com::Variant(std::wstring_view{L"Channel0"}).Get(), found.Out()));
    com::Ptr<IFdtChannel> foundChannel;
    // Pointers to different interfaces of one COM object may differ, so the found object is asked
    // for IFdtChannel before the two are compared.
    ASSERT_HRESULT_SUCCEEDED(found->QueryInterface(IID_IFdtChannel, reinterpret_cast<void**>(foundChannel.Out())));
    EXPECT_EQ(channel.Get(), foundChannel.Get());
}

TEST_F(ChannelAdministration, ChannelsEnterTheDictionaryLeaveItTogetherAndAreDetachedAtTerminate)
{
    Advance(EDTMState::Running);
    const com::Ptr<IFdtChannel> channel = dtm.CreateChannel(CHANNEL_COMMUNICATION, nullptr, nullptr, 0);
    ASSERT_TRUE(channel);
    dtm.AddChannel(L"Channel0", channel.Get());
    const auto dictionary = dtm.GetChannels();
    ASSERT_TRUE(dictionary);
    const com::Variant name(std::wstring_view{L"Channel0"});
    com::Ptr<IUnknown> found;
    ASSERT_EQ(S_OK, dictionary->FindChannel(*name.Get(), found.Out()));
    com::Bstr path;
    ASSERT_EQ(S_OK, channel->GetChannelPath(path.Out()));
    // The path joins the system tag that Advance passed to _Environment with the name given to
    // AddChannel.
    EXPECT_EQ(L"system-7/Channel0", path.Text());

    dtm.RemoveAllChannels();
    com::Ptr<IUnknown> gone;
    // The dictionary obtained before the removal is asked again, so it must reflect the removal
    // itself. Only the out pointer matters here, not the result code.
    dictionary->FindChannel(*name.Get(), gone.Out());
    EXPECT_FALSE(gone);

    dtm.Terminate();
    EXPECT_FALSE(dtm.GetChannels());
    com::Ptr<IDispatch> refused;
    EXPECT_EQ(E_FAIL, dtm._GetChannels(refused.Out()));
    EXPECT_FALSE(refused);
    // A direct C++ call reports the terminated DTM by an exception, while the entry above reports
    // it by E_FAIL.
    EXPECT_THROW(dtm.CreateChannel(CHANNEL_COMMUNICATION, nullptr, nullptr, 0), CBaseException);
    com::Bstr detached;
    // The test's own reference keeps the channel alive after Terminate. It still answers with
    // S_OK, but its path is empty.
    EXPECT_EQ(S_OK, channel->GetChannelPath(detached.Out()));
    EXPECT_TRUE(detached.View().empty());
}
} // namespace
