/*
 * Checks the HART slave address, the Profibus master-slave bus and the factory that picks one of
 * them by protocol id. Small wrappers put attribute text into a parameter document, the objects
 * take it in through Parse or ReadFromXML, and most written XML is checked by loading it again and
 * selecting one attribute. ReadFromXML gives a starting state that counts as unmodified, while a
 * Parse that succeeds marks the object as changed. Refused documents come from tables and run
 * through Failure, which turns a thrown CBaseException into a comparable pair.
 */
#include "fdt/HART/SlaveAddressInfo.h"
#include "fdt/Profibus/MasterSlaveBusInfo.h"
#include "fdt/channels/BusInformationFactory.h"
#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The attributes go in verbatim, so a caller that uses the fdt prefix must also pass its xmlns:fdt
// declaration, and special characters must arrive already escaped.
std::wstring Hart(const std::wstring& attributes)
{
    return L"<FDT><DtmDevice><BusInformation><SlaveAddress " + attributes + L"/></BusInformation></DtmDevice></FDT>";
}

// BusInformation sits directly below FDT here but below DtmDevice in Hart; a path that starts with
// //BusInformation finds it at either depth.
std::wstring Profibus(const std::wstring& attributes)
{
    return L"<FDT><BusInformation><MasterSlaveBus " + attributes + L"/></BusInformation></FDT>";
}

// The code and details of what the call throws; code 0 when it throws nothing.
template <class Call>
std::pair<int, std::wstring> Failure(Call&& call)
{
    // Other exception types are not caught and fail the running test. Code and details are copied
    // into the pair because the error object ends with the handler.
    try
    {
        call();
    }
    catch (const CBaseException& error)
    {
        return {error.GetErrorCode(), error.GetDetails()};
    }
    return {0, L""};
}

// Loading the text again resolves the entities, so the result is compared with plain characters:
// &lt; in the written string comes back as <.
std::wstring Attribute(const std::wstring& xml, const std::wstring& path)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
    return CXMLUtilities::GetNodeValue(document.Get(), path, false);
}

TEST(SlaveAddressInfo, WritesAddressAndOnlyTheAccessRightsItHolds)
{
    CSlaveAddressInfo address;
    // Zero is a real address and must be written as '0', not treated as an address that was never
    // set.
    address.SetSlaveAddress(0);
    // The whole string is compared, including the quotes, the line breaks and the blank before
    // each closing bracket, so a mere change of layout in the writer fails here.
    EXPECT_EQ(address.GetBusInformationXML(),
              L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
              L">\n<SlaveAddress slaveAddress='0' />\n</BusInformation>");

    address.Parse(Hart(L"slaveAddress='12' fdt:readAccess='read' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    const std::wstring written = address.GetBusInformationXML();
    EXPECT_EQ(Attribute(written, L"//SlaveAddress/@slaveAddress"), L"12");
    EXPECT_EQ(Attribute(written, L"//SlaveAddress/@fdt:readAccess"), L"read");
    // The document gave no write access, so the attribute has to be left out; an empty
    // writeAccess='' would also fail.
    EXPECT_EQ(written.find(L"writeAccess"), std::wstring::npos);
}

TEST(SlaveAddressInfo, EscapesOutsideTextsInItsElement)
{
    CSlaveAddressInfo address;
    // The apostrophe is the critical character: the writer encloses attribute values in single
    // quotes, so an unescaped one would end the value early.
    address.Parse(Hart(L"slaveAddress='7' fdt:readAccess='a&apos;&lt;&amp;' fdt:writeAccess='&quot;x&gt;' "
                       L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    // The held text must already be plain. Otherwise a value that stayed escaped from reading to
    // writing could pass the checks below without the writer escaping anything.
    ASSERT_EQ(address.GetReadAccess(), L"a'<&");
    const std::wstring written = address.GetBusInformationXML();
    EXPECT_EQ(Attribute(written, L"//SlaveAddress/@fdt:readAccess"), L"a'<&");
    EXPECT_EQ(Attribute(written, L"//SlaveAddress/@fdt:writeAccess"), L"\"x>");
    ASSERT_TRUE(address.GetNode());
}

// One refused document with the expected error. A null details pointer means that the details are
// not compared, as for malformed XML. The Profibus table uses the same type.
struct RefusedAddress
{
    const wchar_t* document;
    int code;
    const wchar_t* details;
};
// Malformed XML gives 526, an absent attribute 558 with its path, and an attribute that is no
// usable number 550 with the reason. An empty attribute therefore differs from an absent one. The
// value 4294967296 is 2 to the power of 32: in 32 bits it would wrap to 0 and pass as an address,
// so it must fail just like 300.
const RefusedAddress refusedAddresses[] = {
    {L"<FDT><BusInformation>", 526, nullptr},
    {L"<FDT><BusInformation><SlaveAddress/></BusInformation></FDT>", 558,
     L"//BusInformation/SlaveAddress/@slaveAddress"},
    {L"<FDT><BusInformation><SlaveAddress slaveAddress=''/></BusInformation></FDT>", 550, L"Input is empty"},
    {L"<FDT><BusInformation><SlaveAddress slaveAddress='-1'/></BusInformation></FDT>", 550,
     L"Input format is not valid"},
    {L"<FDT><BusInformation><SlaveAddress slaveAddress='4x'/></BusInformation></FDT>", 550,
     L"Input format is not valid"},
    {L"<FDT><BusInformation><SlaveAddress slaveAddress='300'/></BusInformation></FDT>", 550, L"Value is out of range"},
    {L"<FDT><BusInformation><SlaveAddress slaveAddress='4294967296'/></BusInformation></FDT>", 550,
     L"Value is out of range"},
};

TEST(SlaveAddressInfo, RefusedDocumentsKeepTheHeldAddress)
{
    for (const RefusedAddress& row : refusedAddresses)
    {
        // Each row gets its own object, so a value damaged by one row cannot spoil the next.
        CSlaveAddressInfo address;
        // ReadFromXML leaves the object unmodified, which lets the last check of the loop notice a
        // Parse that set the flag before it failed.
        address.ReadFromXML(Hart(L"slaveAddress='5' fdt:readAccess='r' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
        ASSERT_FALSE(address.IsModified());
        const auto [code, details] = Failure([&] { address.Parse(row.document); });
        EXPECT_EQ(code, row.code) << row.document;
        if (row.details)
        {
            EXPECT_EQ(details, row.details) << row.document;
        }
        // Parse has to finish its checks before it assigns anything: text, access right and
        // modified flag must all be those of the first read.
        EXPECT_EQ(address.GetSlaveAddressText(), L"5") << row.document;
        EXPECT_EQ(address.GetReadAccess(), L"r") << row.document;
        EXPECT_EQ(address.GetSlaveAddress(), 5) << row.document;
        EXPECT_FALSE(address.IsModified()) << row.document;
    }
}

TEST(SlaveAddressInfo, DocumentWithoutAddressIsNoErrorAndKeepsTheAddress)
{
    CSlaveAddressInfo address;
    address.ReadFromXML(Hart(L"slaveAddress='9'"));
    // A document with no BusInformation at all is accepted and changes nothing, whereas a
    // SlaveAddress element without its attribute is error 558.
    EXPECT_NO_THROW(address.Parse(L"<FDT><DtmDevice/></FDT>"));
    EXPECT_EQ(address.GetSlaveAddress(), 9);

    CSlaveAddressInfo fresh;
    // A new object holds no address text. The conversion to a number happens in the getter, so it
    // is the getter that throws.
    EXPECT_EQ(Failure([&] { (void)fresh.GetSlaveAddress(); }), std::make_pair(550, std::wstring(L"Input is empty")));
}

TEST(SlaveAddressInfo, ModifiedFlagFollowsReadsAndChanges)
{
    CSlaveAddressInfo address;
    // A new object counts as modified until it has been read from XML.
    EXPECT_TRUE(address.IsModified());
    address.ReadFromXML(Hart(L"slaveAddress='0'"));
    EXPECT_FALSE(address.IsModified());
    // The new text '0' equals the held one, so setting it is no change.
    address.SetSlaveAddress(0);
    EXPECT_FALSE(address.IsModified());
    // A clone does not take over the cleared flag of its source.
    EXPECT_TRUE(address.Clone()->IsModified());
    // Unlike SetSlaveAddress, Parse sets the flag even when the address stays the same.
    address.Parse(Hart(L"slaveAddress='0'"));
    EXPECT_TRUE(address.IsModified());

    // The text is kept as read. Setting 0 compares '0' with '00', finds a difference and replaces
    // the text, although both mean the same number.
    address.ReadFromXML(Hart(L"slaveAddress='00'"));
    address.SetSlaveAddress(0);
    EXPECT_EQ(address.GetSlaveAddressText(), L"0");
    EXPECT_TRUE(address.IsModified());
}

// Comparison is by text, so '5' and '05' differ although both are the number five. Access rights
// are ignored, and an object of the other bus kind is unequal.
TEST(SlaveAddressInfo, EqualityComparesTheAddressTextOnly)
{
    CSlaveAddressInfo five;
    five.Parse(Hart(L"slaveAddress='5' fdt:readAccess='r' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    CSlaveAddressInfo padded;
    padded.Parse(Hart(L"slaveAddress='05'"));
    CSlaveAddressInfo plain;
    plain.Parse(Hart(L"slaveAddress='5'"));
    CMasterSlaveBusInfo profibus;
    EXPECT_FALSE(five.IsEqual(padded));
    EXPECT_TRUE(five.IsEqual(plain));
    EXPECT_TRUE(five.IsEqual(*five.Clone()));
    EXPECT_FALSE(five.IsEqual(profibus));
}

TEST(MasterSlaveBusInfo, ReadsAndWritesBackBothRequiredAttributes)
{
    CMasterSlaveBusInfo bus;
    // An empty configuration part satisfies the requirement and is written back as an empty
    // attribute; leaving the attribute out is refused with 558.
    bus.Parse(Profibus(L"busAddress='3' busMasterConfigurationPart=''"));
    const std::wstring written = bus.GetBusInformationXML();
    EXPECT_NE(written.find(L"<MasterSlaveBus busAddress='3' busMasterConfigurationPart='' />"), std::wstring::npos);
    EXPECT_EQ(written.find(L"readAccess"), std::wstring::npos);
    ASSERT_TRUE(bus.GetNode());
}

TEST(MasterSlaveBusInfo, EscapesTheTextsItCarries)
{
    CMasterSlaveBusInfo bus;
    bus.Parse(Profibus(L"busAddress='3' busMasterConfigurationPart='a&apos;b&amp;' "
                       L"fdt:writeAccess='&lt;w' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    const std::wstring written = bus.GetBusInformationXML();
    EXPECT_EQ(Attribute(written, L"//MasterSlaveBus/@busMasterConfigurationPart"), L"a'b&");
    EXPECT_EQ(Attribute(written, L"//MasterSlaveBus/@fdt:writeAccess"), L"<w");
}

// The first row has the element of the other protocol, and the error names busAddress, the
// attribute looked for first. The address is held as text but still checked as a number, which is
// why '-4' fails.
const RefusedAddress refusedBuses[] = {
    {L"<FDT><BusInformation><SlaveAddress slaveAddress='1'/></BusInformation></FDT>", 558,
     L"//BusInformation/MasterSlaveBus/@busAddress"},
    {L"<FDT><BusInformation><MasterSlaveBus busAddress='4'/></BusInformation></FDT>", 558,
     L"//BusInformation/MasterSlaveBus/@busMasterConfigurationPart"},
    {L"<FDT><BusInformation><MasterSlaveBus busAddress='-4' busMasterConfigurationPart='c'/></BusInformation></FDT>",
     550, L"Input format is not valid"},
    {L"<FDT><BusInformation>", 526, nullptr},
};

TEST(MasterSlaveBusInfo, RefusedDocumentsChangeNothing)
{
    for (const RefusedAddress& row : refusedBuses)
    {
        CMasterSlaveBusInfo bus;
        bus.ReadFromXML(Profibus(L"busAddress='2' busMasterConfigurationPart='m'"));
        const auto [code, details] = Failure([&] { bus.Parse(row.document); });
        EXPECT_EQ(code, row.code) << row.document;
        if (row.details)
        {
            EXPECT_EQ(details, row.details) << row.document;
        }
        // The second row holds a valid busAddress='4' and fails on the other attribute, so an
        // address assigned too early would show up here as '4'.
        EXPECT_EQ(bus.GetBusAddress(), L"2") << row.document;
        EXPECT_EQ(bus.GetBusMasterConfigurationPart(), L"m") << row.document;
        EXPECT_FALSE(bus.IsModified()) << row.document;
    }
}

// This differs from the slave address, which keeps its value in the same case: without
// BusInformation the bus data is emptied, and that counts as a change. A BusInformation without
// MasterSlaveBus is refused instead.
TEST(MasterSlaveBusInfo, NoBusInformationEmptiesWithoutError)
{
    CMasterSlaveBusInfo bus;
    bus.ReadFromXML(Profibus(L"busAddress='2' busMasterConfigurationPart='m'"));
    EXPECT_NO_THROW(bus.Parse(L"<FDT/>"));
    EXPECT_EQ(bus.GetBusAddress(), L"");
    EXPECT_TRUE(bus.IsModified());
}

TEST(MasterSlaveBusInfo, EqualityNeedsAddressAndConfigurationPart)
{
    CMasterSlaveBusInfo a, b, c;
    // The read access is the one difference between a and b and must not affect the result.
    a.Parse(Profibus(L"busAddress='3' busMasterConfigurationPart='x' fdt:readAccess='r' "
                     L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    b.Parse(Profibus(L"busAddress='3' busMasterConfigurationPart='x'"));
    c.Parse(Profibus(L"busAddress='3' busMasterConfigurationPart='y'"));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    EXPECT_FALSE(a.IsEqual(CSlaveAddressInfo()));
}

TEST(BusInformationFactory, MakesTheKindOfTheProtocol)
{
    // Letter case in the protocol id does not matter, as this lower-case id shows; the two ids
    // differ in the last digit of their first group, 8 for HART and 9 for Profibus.
    EXPECT_NE(dynamic_cast<CSlaveAddressInfo*>(CreateBusInformation(L"036d1498-387b-11d4-86e1-00e0987270b9").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CMasterSlaveBusInfo*>(CreateBusInformation(L"036D1499-387B-11D4-86E1-00E0987270B9").get()),
              nullptr);
    // An id in braces is not recognised, and an unknown id yields a null pointer instead of an
    // exception, so callers have to test the result.
    EXPECT_EQ(CreateBusInformation(L"{036D1498-387B-11D4-86E1-00E0987270B9}"), nullptr);
    EXPECT_EQ(CreateBusInformation(L"036D1497-387B-11D4-86E1-00E0987270B9"), nullptr);
    EXPECT_TRUE(CreateBusInformation(HartProtocolId)->IsModified());
}

TEST(BusInformationFactory, OtherProtocolsComeFromTheirPrototype)
{
    const std::wstring id = L"11111111-2222-3333-4444-555555555555";
    auto prototype = std::make_unique<CSlaveAddressInfo>();
    prototype->SetSlaveAddress(17);
    // The prototype is handed over here and the local pointer must not be used afterwards.
    RegisterBusInformationPrototype(id, std::move(prototype));
    const auto made = CreateBusInformation(id);
    ASSERT_NE(made, nullptr);
    // The value 17 shows that the made object carries the state of the prototype and is not just a
    // new object of the same class. A wrong type would make the reference cast throw.
    EXPECT_EQ(dynamic_cast<CSlaveAddressInfo&>(*made).GetSlaveAddress(), 17);
    // This id differs from the registered one in its last character only, so the whole id must
    // take part in the lookup.
    EXPECT_EQ(FindBusInformationPrototype(L"11111111-2222-3333-4444-55555555555A"), nullptr);
}
} // namespace
