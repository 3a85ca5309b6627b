// The DTM variables of the parameter document: what the export writes, and what the import takes.
#include "ServiceTestSupport.h"

#include "DeviceModel/services/ExportService.h"
#include "fdt/documents/DTMParameterDocument.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

using namespace testing;
using namespace small;

namespace
{
// Pairs an export service with a parameter document, which the tests fill by exporting or load as
// if a frame had sent it.
class ExportTest : public SmallDevice
{
protected:
    ExportTest() { document.Initialize(nullptr, {}); }

    // Borrowed from the document, which keeps ownership. It is fetched anew on each call, so it
    // follows a document that LoadTemplate has replaced.
    IXMLDOMNode* Root() const { return document.GetDocument().Get(); }
    // The exported variable of the parameter name, or none.
    XmlNodePtr Variable(const std::wstring& name) const
    {
        // The name is the parameter's own, such as pressure, not the label a user sees.
        return SelectNode(*Root(), L"//ExportedVariables/fdt:DtmVariables/fdt:DtmVariable[@name='" + name + L"']");
    }
    std::vector<std::wstring> ExportedNames() const
    {
        std::vector<std::wstring> names;
        for (const auto& node : SelectAll(*Root(), L"//fdt:DtmVariable"))
            names.push_back(AttributeOf(node.Get(), L".", L"name"));
        return names;
    }
    // The ids stay in the service, so a second call would export the earlier ones again along with
    // the new.
    void Export(std::initializer_list<std::uint32_t> ids)
    {
        for (const auto id : ids)
            service.AddExportedParameter(id);
        service.ExportParameters(&document);
    }
    // A document that sets one variable, as a frame would send it.
    void LoadImport(const std::wstring& variable)
    {
        // The variable passed in may use the fdt prefix, as it is declared here on the root.
        document.LoadTemplate(L"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                              L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice><ExportedVariables>"
                              L"<fdt:DtmVariables name='DTM Variables'>" +
                              variable + L"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>");
    }
    // The message of the import's failure; "<none>" when it succeeded.
    std::wstring ImportFailure()
    {
        try
        {
            // The marker keeps success apart from a failure whose message is empty, which does
            // occur below.
            service.ReadExportedParameters(&document);
            return L"<none>";
        }
        catch (const CBaseException& error)
        {
            return error.GetMessage();
        }
    }

    CDTMParameterDocumentImpl document;
    // Works on the parameters and the audit recorder of the base fixture, so tests can check both
    // after an import.
    CExportServiceBase service{&parameters, &audit, &services, &notification};
};
} // namespace

TEST_F(ExportTest, ExportsEachIdOnceInTheOrderFirstAdded)
{
    EXPECT_TRUE(service.AddExportedParameter(Pressure));
    EXPECT_TRUE(service.AddExportedParameter(Mode));
    // Adding an id again gives false and does not move it: pressure stays in front of mode.
    EXPECT_FALSE(service.AddExportedParameter(Pressure));
    service.ExportParameters(&document);
    EXPECT_THAT(ExportedNames(), ElementsAre(L"pressure", L"mode"));
    EXPECT_EQ(AttributeOf(Root(), L"//ExportedVariables/fdt:DtmVariables", L"name"), L"DTM Variables");
}

TEST_F(ExportTest, OnlyExportableValueTypesAreWritten)
{
    // Nine ids go in and seven variables come out. WideMode and WideStatus are left out without
    // disturbing the order of the others.
    Export({Count16, Pressure, Mode, WideMode, Status, WideStatus, Flags, Text, Day});
    EXPECT_THAT(ExportedNames(), ElementsAre(L"count", L"pressure", L"mode", L"status", L"flags", L"message", L"date"));
}

// One row: the parameter and what its variable must say. The length is text because it is compared
// with an attribute.
struct TypedCase
{
    int id;
    const wchar_t* name;
    const wchar_t* dataType;
    const wchar_t* byteLength;
    const wchar_t* dataElement;
};

TEST_F(ExportTest, EachValueTypeCarriesItsDataTypeLengthAndElement)
{
    // Status and Flags share data type and element and differ only in length, 1 byte against 4, so
    // the length has to come from the parameter itself.
    const TypedCase cases[] = {
        {Count16, L"count", L"int", L"2", L"fdt:NumberData"},
        {Pressure, L"pressure", L"float", L"4", L"fdt:NumberData"},
        {Mode, L"mode", L"enumerator", L"1", L"fdt:EnumeratorVariable"},
        {Status, L"status", L"bitEnumerator", L"1", L"fdt:BitEnumeratorVariable"},
        {Flags, L"flags", L"bitEnumerator", L"4", L"fdt:BitEnumeratorVariable"},
        {Text, L"message", L"ascii", L"16", L"fdt:StringData"},
    };
    // All rows go into one export, and each variable is then looked up by its name.
    for (const auto& row : cases)
        service.AddExportedParameter(row.id);
    service.ExportParameters(&document);
    for (const auto& row : cases)
    {
        const auto variable = Variable(row.name);
        ASSERT_TRUE(variable) << row.name;
        EXPECT_EQ(AttributeOf(variable.Get(), L"fdt:Value/fdt:Variant", L"dataType"), row.dataType) << row.name;
        EXPECT_EQ(AttributeOf(variable.Get(), L"fdt:Value/fdt:Variant", L"byteLength"), row.byteLength) << row.name;
        EXPECT_TRUE(SelectNode(*variable.Get(), std::wstring(L"fdt:Value/fdt:Variant/") + row.dataElement)) << row.name;
        // The service marks its variables as not writable. The import therefore has to accept that
        // mark, as a later test shows.
        EXPECT_EQ(AttributeOf(variable.Get(), L"fdt:StatusInformation", L"writeAccess"), L"0");
        EXPECT_EQ(AttributeOf(variable.Get(), L"fdt:StatusInformation/fdt:EnumeratorEntry", L"index"), L"0");
    }
}

TEST_F(ExportTest, NumbersCarryUnitAndRangesAndAnInvalidValueIsFlagged)
{
    Edit(Offline(Pressure), L"2.5");
    // Set through the value wrapper and not through Edit, so that the parameter holds a number
    // outside its range.
    Offline(Count16).GetValueWrapper().SetUInt16(4000, WholeValue); // outside 0 to 1000
    Export({Pressure, Count16, Open});
    const auto pressure = Variable(L"pressure");
    // Only the first three characters count, so further digits after 2.5 do not matter.
    EXPECT_EQ(AttributeOf(pressure.Get(), L"fdt:Value/fdt:Variant/fdt:NumberData", L"number").substr(0, 3), L"2.5");
    EXPECT_EQ(
        AttributeOf(pressure.Get(), L"fdt:Unit/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry", L"index"),
        L"1");
    EXPECT_EQ(AttributeOf(pressure.Get(), L"fdt:Unit/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry", L"name"),
              L"bar");
    EXPECT_EQ(SelectAll(*pressure.Get(), L"fdt:Ranges/fdt:Range").size(), 1u);
    EXPECT_EQ(AttributeOf(pressure.Get(), L"fdt:Value/fdt:Variant/fdt:NumberData", L"number").empty(), false);
    EXPECT_EQ(AttributeOf(pressure.Get(), L".", L"statusFlag"), L"<none>");
    const auto count = Variable(L"count");
    // An invalid value is written as 0 and flagged. The 4000 does not appear as its number.
    EXPECT_EQ(AttributeOf(count.Get(), L"fdt:Value/fdt:Variant/fdt:NumberData", L"number"), L"0");
    EXPECT_EQ(AttributeOf(count.Get(), L".", L"statusFlag"), L"invalid");
    // Open is exported like the others but has no Ranges element at all.
    EXPECT_FALSE(SelectNode(*Variable(L"open").Get(), L"fdt:Ranges"));
}

TEST_F(ExportTest, EnumerationsListTheirEntriesByTextKey)
{
    Edit(Offline(Mode), L"1");
    Edit(Offline(Status), L"2");
    Export({Mode, Status});
    const auto mode = Variable(L"mode");
    // The name is the text key, built from parameter name, value and kind, and not the translated
    // text On that the documentation shows.
    EXPECT_EQ(AttributeOf(mode.Get(), L".//fdt:Variable/fdt:EnumeratorEntry", L"name"), L"mode_1_EnumDescr");
    // The list holds every entry the enumeration allows, two for Mode, and not just the current
    // one.
    EXPECT_EQ(SelectAll(*mode.Get(), L".//fdt:EnumeratorEntries/fdt:EnumeratorEntry").size(), 2u);
    const auto status = Variable(L"status");
    EXPECT_EQ(AttributeOf(status.Get(), L".//fdt:BitVariable/fdt:EnumeratorEntry", L"index"), L"2");
    EXPECT_EQ(AttributeOf(status.Get(), L".//fdt:BitVariable/fdt:EnumeratorEntry", L"name"), L"status_2_BitEnumDescr");
}

// The export must not switch the parameter collection to the offline data set: the command
// worker may be reading the device into the online one meanwhile.
TEST_F(ExportTest, ExportReadsTheOfflineDataSetAndLeavesTheOnlineOneCurrent)
{
    // The two data sets get different values, so index 1 can only have come from the offline one.
    Edit(Offline(Mode), L"1");
    Edit(Online(Mode), L"0");
    Export({Mode});
    EXPECT_EQ(AttributeOf(Variable(L"mode").Get(), L".//fdt:Variable/fdt:EnumeratorEntry", L"index"), L"1");
    EXPECT_EQ(parameters.GetCurrentDataSetId(), 2);
}

TEST_F(ExportTest, ExportWithoutIdsRemovesThePreviousVariables)
{
    Export({Mode});
    // A second service that knows no ids writes to the same document. The whole ExportedVariables
    // element has to go, or the old values would stay behind.
    CExportServiceBase empty(&parameters, &audit, &services, &notification);
    empty.ExportParameters(&document);
    EXPECT_FALSE(SelectNode(*Root(), L"//ExportedVariables"));
}

// Every variable of its own export says writeAccess "0": a frame that hands the document back
// unchanged must not make the import fail.
TEST_F(ExportTest, ImportOfTheServicesOwnExportChangesNothing)
{
    Edit(Offline(Mode), L"1");
    Export({Mode, Pressure});
    // The document says 1 and the online value is now 0. If the import took the variable, Mode
    // would be 1 again.
    Edit(Online(Mode), L"0");
    EXPECT_EQ(ImportFailure(), L"<none>");
    EXPECT_EQ(Online(Mode).GetEngineeringValue(), L"0");
}

TEST_F(ExportTest, WritableVariableIsSetInTheCurrentDataSetWithAnAuditEvent)
{
    // The index decides the value. The entry's name x fits no text of Mode and is not held against
    // it.
    LoadImport(L"<fdt:DtmVariable name='mode'><fdt:Value><fdt:Variant><fdt:EnumeratorVariable><fdt:Variable>"
               L"<fdt:EnumeratorEntry index='1' name='x'/></fdt:Variable></fdt:EnumeratorVariable></fdt:Variant>"
               L"</fdt:Value><fdt:StatusInformation readAccess='1' writeAccess='1'/></fdt:DtmVariable>");
    EXPECT_EQ(ImportFailure(), L"<none>");
    EXPECT_EQ(Online(Mode).GetEngineeringValue(), L"1");
    // The import writes to the current data set, here the online one, and leaves the offline value
    // alone.
    EXPECT_EQ(Offline(Mode).GetEngineeringValue(), L"0");
    // The event lies in the middle of three recorded calls. The size is asserted first because the
    // next line uses index 1.
    ASSERT_EQ(audit.calls.size(), 3u);
    EXPECT_THAT(audit.calls[1], HasSubstr(L"mode"));
}

// One row: the name of the test, the variable to import and the message expected. A null message
// and an empty one mean different things.
struct ImportFailureCase
{
    const char* name;
    const wchar_t* variable;
    const wchar_t* message;
};

class ImportFailureTest : public ExportTest, public WithParamInterface<ImportFailureCase>
{};

// A row without message expects the parser's own, and the record of the value type.
TEST_P(ImportFailureTest, EndsTheImportWithItsMessageAndChangesNothing)
{
    // Fixes the translated part of the message. The import adds a space and the name: 'Unknown
    // parameter: nothing'.
    GetLanguageSupport().SetText(L"EXPORT_SERVICE_UNKNOWN_PARAM", L"Unknown parameter:");
    LoadImport(GetParam().variable);
    const auto failure = ImportFailure();
    // This tests the pointer, so the row with an empty string is compared here, and only the null
    // row takes the other branch.
    if (GetParam().message)
        EXPECT_EQ(failure, GetParam().message);
    else
    {
        EXPECT_THAT(failure, Not(AnyOf(L"", L"<none>")));
        EXPECT_EQ(services.Count(0, L"Error setting numeric parameter"), 1);
    }
    // Neither Pressure was edited, so they still agree if the import left the online one alone.
    EXPECT_EQ(Online(Pressure).GetEngineeringValue(), Offline(Pressure).GetEngineeringValue());
    // The read-only row tries to set 5, so 0 shows that it was turned away.
    EXPECT_EQ(Online(ReadOnly).GetEngineeringValue(), L"0");
    // A failed import leaves no audit call of any kind behind.
    EXPECT_TRUE(audit.calls.empty());
}

// The three rows are a parameter that cannot be written, a name no parameter has and a number that
// does not parse. The function at the end turns the row's name into the test's name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportFailureTest,
    Values(ImportFailureCase{"ReadOnlyWithoutStatus",
                             L"<fdt:DtmVariable name='read_only'><fdt:Value><fdt:Variant><fdt:NumberData number='5'/>"
                             L"</fdt:Variant></fdt:Value></fdt:DtmVariable>",
                             L""},
           ImportFailureCase{"UnknownName",
                             L"<fdt:DtmVariable name='nothing'><fdt:Value><fdt:Variant><fdt:NumberData number='5'/>"
                             L"</fdt:Variant></fdt:Value><fdt:StatusInformation writeAccess='1'/></fdt:DtmVariable>",
                             L"Unknown parameter: nothing"},
           ImportFailureCase{"NotANumber",
                             L"<fdt:DtmVariable name='pressure'><fdt:Value><fdt:Variant><fdt:NumberData number='x'/>"
                             L"</fdt:Variant></fdt:Value><fdt:StatusInformation writeAccess='1'/></fdt:DtmVariable>",
                             nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
