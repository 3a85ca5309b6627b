// The family's DTM object in process, with the installed files beside the test executable:
// languages, device types, the functions it offers, its items and its texts.
#include "dtm_server/core/DTMCoreImpl.h"

#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/model/DeviceModel.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "fdt/documents/DTMInformationDocument.h"
#include "fdt/documents/DeviceType.h"
#include "fdt/documents/FunctionManager.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"

#include <gtest/gtest.h>

#include <comdef.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{
// Only the name varies between the device types built from this text; manufacturer, type id,
// vendor and version stay the same.
const wchar_t deviceTypeText[] =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='2'>"
    L"<fdt:VersionInformation name='%NAME%' vendor='Tolvanet' version='2' date='2026-12-29'/></fdt:DtmDeviceType>";

std::wstring DeviceTypeNamed(const std::wstring& name)
{
    std::wstring text = deviceTypeText;
    // The 6 is the length of the placeholder. If the placeholder were missing from the text,
    // replace would throw std::out_of_range, because find would return npos.
    text.replace(text.find(L"%NAME%"), 6, name);
    return text;
}

// Cuts each wide character down to one char, which keeps ASCII text intact; it serves the failure
// messages.
std::string Narrow(std::wstring_view text)
{
    return std::string(text.begin(), text.end());
}

// Turns the outcome of a call into one number that a test can compare: 0 when nothing is thrown,
// the error code of a CBaseException, the HRESULT of a _com_error, and -1 for any other exception.
// A refused language, for example, comes back as 520.
int ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const CBaseException& error)
    {
        return error.GetErrorCode();
    }
    catch (const _com_error& error)
    {
        return static_cast<int>(error.Error());
    }
    catch (...)
    {
        return -1;
    }
    return 0;
}

// Gives each test its own DTM object, initialized before the body and terminated after it. The
// assertion in SetUp keeps the body from running on an object that did not initialize; TearDown
// runs even then.
struct DTMCore : testing::Test
{
    void SetUp() override { ASSERT_TRUE(dtm.Initialize(nullptr, nullptr)); }
    void TearDown() override { dtm.Terminate(); }

    // Checks the type of the answer as well as fetching it. Only a BSTR yields text; for another
    // type the result is an empty string, so the type check is then all that the call proves.
    std::wstring Item(const wchar_t* name, VARTYPE expectedType = VT_BSTR)
    {
        _variant_t value;
        dtm.Callback_GetItem(name, value);
        EXPECT_EQ(V_VT(&value), expectedType) << Narrow(name);
        return V_VT(&value) == VT_BSTR ? std::wstring(V_BSTR(&value)) : std::wstring();
    }

    CDTMCoreImpl dtm;
};

TEST_F(DTMCore, SpeaksEnglishAndRefusesALanguageTheBrandingDoesNotList)
{
    EXPECT_EQ(GetLanguageSupport().GetLanguage(), L"1033");
    EXPECT_EQ(ErrorOf([&] { dtm.Callback_SetLanguage(L"1031"); }), 520);
    // A refused language must leave the current one in force, not a half-made change.
    EXPECT_EQ(GetLanguageSupport().GetLanguage(), L"1033");
    EXPECT_EQ(ErrorOf([&] { dtm.Callback_SetLanguage(L"1033"); }), 0);
}

TEST_F(DTMCore, SupportsOnlyTheDeviceTypeOfItsBranding)
{
    // The two types differ in nothing but their name, so the name alone is enough to have a device
    // type refused.
    CDeviceType quolan;
    quolan.ReadFromXML(DeviceTypeNamed(L"Quolan 2"));
    CDeviceType other;
    other.ReadFromXML(DeviceTypeNamed(L"Quolan 3"));
    EXPECT_TRUE(dtm.Callback_IsDeviceTypeSupported(quolan));
    EXPECT_FALSE(dtm.Callback_IsDeviceTypeSupported(other));
}

TEST_F(DTMCore, TheInformationListsTheDeviceTypeWithItsIconMadeAbsolute)
{
    CDTMInformationDocumentImpl information;
    dtm.Callback_FillInformationDocument(information);
    // Stops the test here if the list is empty, since the next steps read entry 0.
    ASSERT_EQ(information.GetDeviceTypeCount(), 1);
    CDeviceType listed;
    ASSERT_TRUE(information.GetDeviceType(0, listed));
    EXPECT_EQ(listed.GetVerInfo_Name(), L"Quolan 2");
    // The folder and the relative path are joined without a separator, so ModuleFolder has to end
    // with a backslash.
    EXPECT_NE(information.GetXML().find(dtm.ModuleFolder() + L"Pictures\\QuolanTransmitter.ico"), std::wstring::npos);
}

TEST_F(DTMCore, TheDeviceTypeGivesTheTagAndTheFunctionsOnce)
{
    CDeviceType quolan;
    quolan.ReadFromXML(DeviceTypeNamed(L"Quolan 2"));
    dtm.Callback_SetDeviceType(quolan);
    EXPECT_EQ(dtm.GetDeviceTag(), L"Quolan 2");
    EXPECT_EQ(Item(L"Tag"), L"Quolan 2");
    // A second device type (InitNew after a failed Load) registers nothing twice.
    EXPECT_EQ(ErrorOf([&] { dtm.Callback_SetDeviceType(quolan); }), 0);

    const std::wstring functions = dtm.GetFunctionManager().GetXML(
        L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'><OperationPhase operationPhase='engineering'/></FDT>");
    // The closing quote belongs to the search text: without it, a function 30 would pass for
    // function 3.
    EXPECT_NE(functions.find(L"functionId=\"3\""), std::wstring::npos) << functions;
    EXPECT_NE(functions.find(L"functionId=\"10\""), std::wstring::npos);
    EXPECT_EQ(functions.find(L"functionId=\"200\""), std::wstring::npos);
    EXPECT_NE(functions.find(L"printableStandardFunction=\"1\""), std::wstring::npos);
}

TEST_F(DTMCore, AnswersItsItems)
{
    EXPECT_EQ(Item(L"CompanyLogoPath"), dtm.ModuleFolder() + L"Pictures\\QuolanLogo.bmp");
    EXPECT_EQ(Item(L"ABOUT_VIEW_URL"), dtm.ModuleFolder() + L"Pictures\\About.htm");
    EXPECT_EQ(Item(L"Manufacturer"), L"Tolvanet");
    EXPECT_EQ(Item(L"DTMVersion"), L"1.0.0");
    EXPECT_EQ(Item(L"IsIdentityCheckNeeded"), L"1");
    // Both names must leave the value empty instead of raising an error. Item makes that check
    // itself, so its returned text is not used.
    Item(L"tag", VT_EMPTY);
    Item(L"NoSuchItem", VT_EMPTY);

    _variant_t cycle;
    dtm.Callback_GetItem(L"CyclicTimeInterval", cycle);
    // The type has to be certain before V_UI4 reads the variant's union; with another type it
    // would read a member that was not set.
    ASSERT_EQ(V_VT(&cycle), VT_UI4);
    EXPECT_EQ(V_UI4(&cycle), 10000u);
    _variant_t status;
    dtm.Callback_GetItem(L"StatusParametersUpdateCycle", status);
    ASSERT_EQ(V_VT(&status), VT_UI4);
    EXPECT_EQ(V_UI4(&status), 10000u);
}

TEST_F(DTMCore, SetsTheQueueLimitAndRefusesUnknownItems)
{
    // The limit is accepted as text and as a number: "5" gives 5 and 12L gives 12. The text "five"
    // then fails, and the limit must still be 12 afterwards.
    EXPECT_TRUE(dtm.Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(L"5")));
    EXPECT_EQ(dtm.GetMaxWorkerQueueItems(), 5u);
    EXPECT_TRUE(dtm.Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(12L)));
    EXPECT_EQ(dtm.GetMaxWorkerQueueItems(), 12u);
    EXPECT_NE(ErrorOf([&] { dtm.Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(L"five")); }), 0);
    EXPECT_EQ(dtm.GetMaxWorkerQueueItems(), 12u);
    // An unknown name raises error 524 here, whereas reading an unknown item just leaves the value
    // empty.
    EXPECT_EQ(ErrorOf([&] { dtm.Callback_SetItem(L"Unknown", _variant_t(1L)); }), 524);
    // Private dialogs are off until the frame allows them: help shows nothing and succeeds.
    EXPECT_TRUE(dtm.Callback_SetItem(L"ShowHelp", _variant_t(static_cast<unsigned long>(107))));
}

TEST_F(DTMCore, AMissingHelpFileOpensNoWindow)
{
    // ShowHtmlHelp is static; the fixture's object only supplies the folder for the path.
    EXPECT_EQ(CDTMCoreImpl::ShowHtmlHelp(dtm.ModuleFolder() + L"Help\\none.chm", 107), nullptr);
}

// Every text key that the DTM object's sources name has an English text in the installed file.
TEST_F(DTMCore, EveryKeyItShowsHasAText)
{
    const std::filesystem::path folder = QUOLAN_CORE_SOURCES;
    // Keys looked up directly, and the function labels, which the function manager translates.
    const std::wregex quoted(LR"re((?:GetLanguageText\(L"|L"(?=DTMCOREIMPL_))([A-Z][A-Z0-9_]+)")re");
    std::set<std::wstring> keys;
    // Looks at the .cpp files directly in the folder; subfolders and headers are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != L".cpp")
            continue;
        std::wifstream file(entry.path());
        std::wstringstream text;
        text << file.rdbuf();
        // Needs a name of its own: the regex iterator keeps iterators into this string, and a
        // temporary would be gone before the loop ends.
        const std::wstring all = text.str();
        // Either way of naming a key leaves it whole in group 1. The lookahead checks for
        // DTMCOREIMPL_ without consuming it, so the prefix stays part of the captured key. Keys
        // named several times collapse in the set.
        for (std::wsregex_iterator it(all.begin(), all.end(), quoted), end; it != end; ++it)
            keys.insert((*it)[1].str());
    }
    // Without this, an expression or a folder that finds nothing would let the loop below pass
    // without checking a single key.
    ASSERT_FALSE(keys.empty());
    for (const std::wstring& name : keys)
        EXPECT_TRUE(GetLanguageSupport().HasText(name)) << Narrow(name);
}
} // namespace

namespace
{
// Adds the device type, which the tests of the user interface's operations need. The base SetUp
// must be called explicitly, and first, because the override replaces it and the device type goes
// to an initialized object.
struct DTMCoreWithDevice : DTMCore
{
    void SetUp() override
    {
        DTMCore::SetUp();
        CDeviceType quolan;
        quolan.ReadFromXML(DeviceTypeNamed(L"Quolan 2"));
        dtm.Callback_SetDeviceType(quolan);
    }
};

TEST_F(DTMCoreWithDevice, NamesTheKindOfAFunctionCall)
{
    struct Row
    {
        const wchar_t* functionId;
        long expected;
    };
    // Function 3 is of kind 2 and function 2 of kind 1. For 200, which the DTM does not offer, the
    // call still succeeds but leaves the caller's value alone, so the expected -7 is simply the
    // starting value below.
    for (const Row& row : {Row{L"3", 2}, Row{L"2", 1}, Row{L"200", -7}})
    {
        const std::wstring call = std::wstring(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                               L"<FDTFunctionCall func:functionId='") +
                                  row.functionId + L"'/></FDT>";
        long kind = -7;
        EXPECT_EQ(dtm.GetFunctionCallKind(_bstr_t(call.c_str()), &kind), S_OK) << Narrow(row.functionId);
        EXPECT_EQ(kind, row.expected) << Narrow(row.functionId);
    }
}

TEST_F(DTMCoreWithDevice, TheUserInterfacesOperationsCheckTheirPointers)
{
    EXPECT_EQ(dtm.ShowDialog(0, _bstr_t(L"t"), _bstr_t(L"x"), 2, 4, nullptr), E_POINTER);
    EXPECT_EQ(dtm.ExecuteMethod(_bstr_t(L"k"), _bstr_t(L"m"), nullptr), E_POINTER);
    EXPECT_EQ(dtm.ManageEditSession(2, 0, _bstr_t(L""), nullptr), E_POINTER);
    EXPECT_EQ(dtm.GetLayoutDescription(_bstr_t(L"p"), 2, nullptr), E_POINTER);
    EXPECT_EQ(dtm.RequestParameterRead(2, _bstr_t(L"k"), 10, VARIANT_FALSE, nullptr), E_POINTER);
    EXPECT_EQ(dtm.RequestParameterWrite(2, _bstr_t(L"k"), 10, VARIANT_FALSE, nullptr), E_POINTER);
    EXPECT_EQ(dtm.CancelParameterRead(_bstr_t(L"k"), VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(dtm.CancelParameterWrite(_bstr_t(L"k"), VARIANT_TRUE, nullptr), E_POINTER);
    EXPECT_EQ(dtm.GetFunctionCallKind(_bstr_t(L"<FDT/>"), nullptr), E_POINTER);
    // A call refused for its null pointer must not have queued its request before the check.
    EXPECT_EQ(dtm.QueuedRequests(), 0u);
    // Without a worker the method is refused and so reported.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // The refusal is no failure of the call: the HRESULT stays S_OK and the flag carries the
    // answer. It starts as VARIANT_TRUE, so the method must have written the VARIANT_FALSE.
    EXPECT_EQ(dtm.ExecuteMethod(_bstr_t(L"k"), _bstr_t(L"reset_changflg"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
}

TEST_F(DTMCoreWithDevice, CancellingWithoutAMethodOrATransferChangesNothing)
{
    // Starts as false to show that the call sets it: having nothing to cancel counts as done.
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(dtm.CancelMethod(_bstr_t(L""), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    for (const wchar_t* id : {L"", L"unknown"})
    {
        done = VARIANT_FALSE;
        EXPECT_EQ(dtm.CancelTransfer(_bstr_t(id), &done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
    }
}

TEST_F(DTMCoreWithDevice, AfterThePreparedReleaseEveryEditSessionIsRefused)
{
    ASSERT_TRUE(dtm.Callback_PrepareToRelease());
    // The table of edit sessions further down expects VARIANT_TRUE for these same four actions on
    // data set 2, so it is the prepared release that turns them away.
    for (long action : {0L, 4L, 5L, 8L})
    {
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(dtm.ManageEditSession(2, action, _bstr_t(L"10"), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE) << action;
    }
    EXPECT_EQ(dtm.QueuedRequests(), 0u);
}

TEST_F(DTMCoreWithDevice, AFullQueueRefusesEditSessionsButNotTheirCancel)
{
    // With a limit of 0 the queue counts as full from the start, and no requests have to be piled
    // up first.
    ASSERT_TRUE(dtm.Callback_SetItem(L"MaxNumberOfWorkerQueueItems", _variant_t(L"0")));
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(dtm.ManageEditSession(1, 2, _bstr_t(L""), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(dtm.ManageEditSession(2, 1, _bstr_t(L"CancelConsistencyUpload"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
}

// Without a communication the worker runs none of these against a device: the answers are those
// of the frame's thread alone.
struct EditSessionCase
{
    // Data set 1 is the offline one. The value 0 names none, which matters only where the action
    // looks up a parameter.
    long dataSet;
    long action;
    // Its meaning depends on the action: a parameter number written as text for 13, a list of
    // controls in XML for 12, a command word for 1.
    const wchar_t* data;
    // Tells whether the call failed, apart from what was achieved: S_OK with VARIANT_FALSE means
    // that it ran but neither did nor queued anything, while the rows with E_FAIL also expect
    // VARIANT_FALSE.
    HRESULT outcome;
    VARIANT_BOOL result;
};
// The rows for one action show where its answer changes. Action 4 takes "10" but fails on "abc",
// which is no number; 99 and -1 show that even an action number outside the range is answered with
// success.
constexpr EditSessionCase editSessions[] = {
    {2, 0, L"", S_OK, VARIANT_TRUE},
    {2, 1, L"Cancel", S_OK, VARIANT_TRUE}, // another text than the cancel's is queued
    {2, 2, L"", S_OK, VARIANT_TRUE},
    {2, 4, L"10", S_OK, VARIANT_TRUE},
    {2, 4, L"abc", E_FAIL, VARIANT_FALSE},
    {2, 5, L"10", S_OK, VARIANT_TRUE},
    {2, 6, L"", S_OK, VARIANT_TRUE},
    {1, 6, L"", S_OK, VARIANT_TRUE},
    {2, 7, L"", S_OK, VARIANT_TRUE},
    {1, 7, L"", S_OK, VARIANT_TRUE},
    {2, 8, L"", S_OK, VARIANT_TRUE},
    {2, 12, L"<ListOfControls><Control tag='4'/></ListOfControls>", S_OK, VARIANT_TRUE},
    {2, 12, L"<ListOfControls><Control tag='10'/></ListOfControls>", S_OK, VARIANT_FALSE},
    {2, 12, L"<ListOfControls>", S_OK, VARIANT_FALSE}, // a list that does not load describes no view
    {2, 13, L"10", S_OK, VARIANT_FALSE},               // no post-edit action
    {0, 13, L"10", E_FAIL, VARIANT_FALSE},             // the parameters know data sets 1 and 2 only
    {2, 14, L"", S_OK, VARIANT_TRUE},
    {2, 99, L"", S_OK, VARIANT_TRUE},
    {2, -1, L"", S_OK, VARIANT_TRUE},
};

TEST_F(DTMCoreWithDevice, EachEditSessionActionAnswersWhetherItWasDoneOrQueued)
{
    // All rows run in order on the same DTM object, so a row meets whatever the rows before it
    // have left behind; keep that in mind when adding or moving one.
    for (const EditSessionCase& row : editSessions)
    {
        // Starts as the opposite of the expected answer, so a call that never writes its result
        // fails the check: a row expecting VARIANT_TRUE begins with VARIANT_FALSE.
        VARIANT_BOOL result = row.result == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(dtm.ManageEditSession(row.dataSet, row.action, _bstr_t(row.data), &result), row.outcome)
            << row.dataSet << " " << row.action << " " << Narrow(row.data);
        EXPECT_EQ(result, row.result) << row.dataSet << " " << row.action << " " << Narrow(row.data);
    }
}

TEST_F(DTMCoreWithDevice, APostEditActionIsQueuedForAParameterThatHasOne)
{
    IDeviceModel* model = dtm.GetDeviceModel();
    ASSERT_NE(model, nullptr);
    // Gives the action to parameter 10 of data set 2 alone. Data set 1 has a parameter with the
    // same number but no action, which the second call below uses to show that the data sets are
    // kept apart.
    model->GetParameters()->GetVirtualMemory(2).GetPrimitiveParameter(10).SetPostEditAction(20000,
                                                                                            model->GetOperations());
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(dtm.ManageEditSession(2, 13, _bstr_t(L"10"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The result still holds VARIANT_TRUE from the call before, so the refusal must really be
    // written.
    EXPECT_EQ(dtm.ManageEditSession(1, 13, _bstr_t(L"10"), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE) << "the offline data set's parameter has none";
}

TEST_F(DTMCoreWithDevice, APostEditActionOfATextThatIsNoNumberFailsAndQueuesNothing)
{
    VARIANT_BOOL result = VARIANT_TRUE;
    // A text that is no number is an error, unlike a valid parameter without an action, which
    // gives S_OK and VARIANT_FALSE.
    EXPECT_EQ(dtm.ManageEditSession(2, 13, _bstr_t(L"abc"), &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(dtm.QueuedRequests(), 0u);
}

TEST_F(DTMCoreWithDevice, TheDeviceTypeTakesThePollingAddressAwayFromTheUserInterface)
{
    VARIANT_BOOL queued = VARIANT_TRUE;
    // Parameter 1 is turned down quietly, with S_OK and nothing queued, for writing and for
    // reading alike. The flag is set back to VARIANT_TRUE before each call so that an old answer
    // cannot pass for a new one.
    EXPECT_EQ(dtm.RequestParameterWrite(2, _bstr_t(L"k"), 1, VARIANT_TRUE, &queued), S_OK);
    EXPECT_EQ(queued, VARIANT_FALSE) << "nothing was queued";
    queued = VARIANT_TRUE;
    EXPECT_EQ(dtm.RequestParameterRead(2, _bstr_t(L"k"), 1, VARIANT_TRUE, &queued), S_OK);
    EXPECT_EQ(queued, VARIANT_FALSE) << "nothing was queued";
    EXPECT_EQ(dtm.QueuedRequests(), 0u);
    // An unknown parameter is a failure, not an escaping exception.
    queued = VARIANT_TRUE;
    EXPECT_EQ(dtm.RequestParameterRead(2, _bstr_t(L"k"), 999999, VARIANT_FALSE, &queued), E_FAIL);
}
} // namespace
