/*
 * Checks the XML that the description builder writes for one parameter: its attributes, validator,
 * choices, bits and type code. Parameters are created through the factory of the offline or the
 * online data set, the builder is pointed at one of the two sets, and the resulting text is parsed
 * and queried. Several tests hold the same parameter in both sets, because refreshing and
 * availability depend on the set and not on the parameter alone. Text keys such as pressure_Label
 * come back as resolved texts, such as Pressure.
 */
#include "DescriptionTestSupport.h"

#include "DeviceModel/description/ParameterDescriptionBuilder.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

namespace
{
class ParameterDescriptionTest : public DescriptionTest
{
protected:
    // Makes a float with every property the full description shows, and returns a reference so
    // that a test can change one of them before describing it.
    CNumericParameter& Pressure(CParameterFactory& factory, int id = 10)
    {
        CNumericParameter& pressure = *factory.CreateNumericParameter(id, L"pressure", 50);
        pressure.SetLabel(L"pressure_Label");
        pressure.SetHelp(L"pressure_Help");
        pressure.SetUnit(L"unit_bar");
        pressure.SetEditFormat(L"%.3f");
        pressure.AddRange(0.0, 100.0);
        return pressure;
    }
    CEnumParameter& Mode(CParameterFactory& factory)
    {
        // The cast relies on type code 60 producing an 8-bit enumeration; with another code it
        // would name the wrong class.
        auto& mode = static_cast<CEnum8Parameter&>(*factory.CreateEnumParameter(30, L"mode", 60));
        mode.SetLabel(L"mode_Label");
        // 255 is added first on purpose: positions then differ from values (255 at 0, 0 at 1, 1 at
        // 2), so a mix-up of the two shows.
        mode.AddPossibleValue(255, L"mode_255_EnumDescr", L"");
        mode.AddPossibleValue(0, L"mode_0_EnumDescr", L"");
        mode.AddPossibleValue(1, L"mode_1_EnumDescr", L"");
        return mode;
    }
    // The ControlData element of the description.
    XmlNodePtr Describe(IVirtualMemory& memory, int id, bool enabled = true)
    {
        // Set on each call, so one test can switch between the online and the offline set.
        builder.SetVirtualMemory(&memory);
        // Text and document are kept in members so that a test can query more than the returned
        // element. Each call replaces both, so a later Select on document sees only the parameter
        // described last.
        description = builder.GetParameterDescription(id, enabled);
        document = Parse(description);
        return Select(document, L"/ControlData");
    }

    CParameterDescriptionBuilder builder{nullptr};
    std::wstring description;
    XmlDocumentPtr document;
};

TEST_F(ParameterDescriptionTest, FloatOfTheOfflineDataSetIsDescribedInTheTemplateOrder)
{
    const CNumericParameter& pressure = Pressure(offlineFactory);
    const XmlNodePtr element = Describe(offline, 10);

    // ElementsAre fixes the order and the exact set of attributes: one added, dropped or moved
    // fails here. The value and the limits are read from the parameter, so the test does not
    // depend on how numbers are formatted.
    EXPECT_THAT(AttributesOf(element),
                ElementsAre(Pair(L"tag", L"10"), Pair(L"name", L"pressure"), Pair(L"label", L"Pressure"),
                            Pair(L"value", pressure.GetEngineeringValue()), Pair(L"unit", L"bar"),
                            Pair(L"dynamic", L"0"), Pair(L"available", L"1"), Pair(L"enabled", L"1"),
                            Pair(L"modified", L"0"), Pair(L"parameterID", L"10"),
                            Pair(L"tooltip", L"The measured pressure"), Pair(L"handling", L"ParameterHandlingBoth"),
                            Pair(L"visible", L"1"), Pair(L"valueType", L"EFloat"),
                            Pair(L"min", pressure.GetMinValueText()), Pair(L"max", pressure.GetMaxValueText()),
                            Pair(L"editFormat", L"%.3f")));
    const XmlNodePtr validator = Select(document, L"/ControlData/Validator");
    ASSERT_TRUE(validator);
    EXPECT_THAT(AttributesOf(validator),
                ElementsAre(Pair(L"type", L"numericRange_double"), Pair(L"min", pressure.GetMinValueText()),
                            Pair(L"max", pressure.GetMaxValueText())));
    EXPECT_THAT(description, Not(HasSubstr(L"##")));
}

TEST_F(ParameterDescriptionTest, IntegerValidatorFollowsTheEditFormatAndTheDisplayFormatWinsTheEditFormat)
{
    struct Row
    {
        const wchar_t* editFormat;
        const wchar_t* displayFormat;
        const wchar_t* validator;
        const wchar_t* written;
    };
    // The validator type follows the edit format alone, while the written editFormat prefers the
    // display format. In the last row the edit format %d still gives numericRange although %.1f is
    // written. With both formats empty the validator is the integer one and the attribute is left
    // out.
    const Row rows[] = {
        {L"%.2f", L"", L"numericRange_double", L"%.2f"},
        {L"%d", L"", L"numericRange", L"%d"},
        {L"", L"", L"numericRange", L"<none>"},
        {L"%d", L"%.1f", L"numericRange", L"%.1f"},
    };
    int id = 40;
    for (const Row& row : rows)
    {
        CNumericParameter& count = *offlineFactory.CreateNumericParameter(id, L"count", 19);
        count.SetLabel(L"count_Label");
        count.SetEditFormat(row.editFormat);
        count.SetDisplayFormat(row.displayFormat);
        // The id moves on after its use, so the rows create parameters 40 to 43 and no row
        // inherits the formats of another.
        const XmlNodePtr element = Describe(offline, id++);
        EXPECT_EQ(Attribute(element, L"editFormat"), row.written) << row.editFormat;
        EXPECT_EQ(Attribute(Select(document, L"/ControlData/Validator"), L"type"), row.validator) << row.editFormat;
    }
}

TEST_F(ParameterDescriptionTest, HandlingDecidesTheHandlingTextAndTheEnabledFlag)
{
    struct Row
    {
        std::int32_t handling;
        bool enabled;
        const wchar_t* text;
        const wchar_t* written;
    };
    // Two things clear the enabled flag: handling 0, whatever the caller passes, and a caller
    // passing false, as in the last row. A code outside 0 to 2, here 7, gets the text
    // ParameterHandlingNone but stays enabled.
    const Row rows[] = {
        {0, true, L"ParameterHandlingRead", L"0"},  {1, true, L"ParameterHandlingWrite", L"1"},
        {2, true, L"ParameterHandlingBoth", L"1"},  {7, true, L"ParameterHandlingNone", L"1"},
        {2, false, L"ParameterHandlingBoth", L"0"},
    };
    CNumericParameter& pressure = Pressure(offlineFactory);
    for (const Row& row : rows)
    {
        pressure.SetHandling(row.handling);
        const XmlNodePtr element = Describe(offline, 10, row.enabled);
        EXPECT_EQ(Attribute(element, L"handling"), row.text);
        EXPECT_EQ(Attribute(element, L"enabled"), row.written) << row.handling;
    }
}

TEST_F(ParameterDescriptionTest, DynamicParameterRefreshesOnlyOnline)
{
    Pressure(offlineFactory).SetDynamic(true);
    Pressure(onlineFactory).SetDynamic(true);

    // Both sets hold the same dynamic parameter, so the difference comes from the data set.
    // Offline the refreshing attribute is missing rather than 0, and the dynamic attribute stays 0
    // in both sets.
    const XmlNodePtr inOnline = Describe(online, 10);
    EXPECT_EQ(Attribute(inOnline, L"refreshing"), L"1");
    EXPECT_EQ(Attribute(inOnline, L"dynamic"), L"0");
    const XmlNodePtr inOffline = Describe(offline, 10);
    EXPECT_EQ(Attribute(inOffline, L"refreshing"), L"<none>");
    EXPECT_EQ(Attribute(inOffline, L"dynamic"), L"0");
}

TEST_F(ParameterDescriptionTest, OldOnlineValuesWithDeviceAccessAreNotAvailable)
{
    struct Row
    {
        std::int64_t age;
        bool deviceAccess;
        bool inOnline;
        const wchar_t* available;
    };
    // A value becomes unavailable only when three things meet: an age above 10, device access and
    // the online set. 11 is too old and 10 is not; -5 is a timestamp ahead of the clock and counts
    // as recent. The last two rows each drop one of the other conditions.
    const Row rows[] = {
        {11, true, true, L"0"},  {10, true, true, L"1"},  {-5, true, true, L"1"},
        {11, false, true, L"1"}, {11, true, false, L"1"},
    };
    CNumericParameter& inOnline = Pressure(onlineFactory);
    CNumericParameter& inOffline = Pressure(offlineFactory);
    for (const Row& row : rows)
    {
        CNumericParameter& pressure = row.inOnline ? inOnline : inOffline;
        pressure.SetDeviceAccess(row.deviceAccess);
        // The clock is derived from the parameter's own timestamp, so the age is exact and the
        // test need not wait. The age is copied into the lambda and the parameter is held by
        // reference.
        builder.SetClock([&pressure, age = row.age] { return pressure.GetTimestamp() + age; });
        const XmlNodePtr element = Describe(row.inOnline ? static_cast<IVirtualMemory&>(online) : offline, 10);
        EXPECT_EQ(Attribute(element, L"available"), row.available) << row.age << " " << row.deviceAccess;
    }
}

TEST_F(ParameterDescriptionTest, InvalidOnlineValueIsNotAvailableEvenWhenRecent)
{
    Pressure(onlineFactory).SetValueValid(false);
    Pressure(offlineFactory).SetValueValid(false);

    // No clock is set here, so the online 0 comes from the invalid flag and not from an age the
    // test arranged. The offline set ignores the flag.
    EXPECT_EQ(Attribute(Describe(online, 10), L"available"), L"0");
    EXPECT_EQ(Attribute(Describe(offline, 10), L"available"), L"1");
}

TEST_F(ParameterDescriptionTest, EnumerationListsItsValuesInOrderAndSelectsThePosition)
{
    auto& mode = static_cast<CEnum8Parameter&>(Mode(offlineFactory));
    struct Row
    {
        std::uint8_t value;
        const wchar_t* selectedIndex;
    };
    // selectedIndex is the position in the list, not the value: 0 is the second entry and gives 1.
    // The value 7 is not listed and falls back to 0, the same index as the real first entry 255.
    for (const Row row : {Row{0, L"1"}, Row{255, L"0"}, Row{1, L"2"}, Row{7, L"0"}})
    {
        mode.SetData(std::span<const std::uint8_t>(&row.value, 1));
        const XmlNodePtr element = Describe(offline, 30);
        EXPECT_EQ(Attribute(element, L"selectedIndex"), row.selectedIndex) << int{row.value};
        EXPECT_EQ(Attribute(element, L"valueType"), L"EEnum8");
    }
    // The document is the one from the last round, with the unlisted value 7, so the list is
    // complete even when no choice matches.
    const auto choices = SelectAll(document, L"/ControlData/ChoiceCollection/Choice");
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_THAT(AttributesOf(choices[0]), ElementsAre(Pair(L"caption", L"Not used"), Pair(L"tag", L"255")));
    EXPECT_THAT(AttributesOf(choices[1]), ElementsAre(Pair(L"caption", L"Off"), Pair(L"tag", L"0")));
    EXPECT_THAT(AttributesOf(choices[2]), ElementsAre(Pair(L"caption", L"On"), Pair(L"tag", L"1")));
    EXPECT_THAT(description, Not(HasSubstr(L"##")));
}

TEST_F(ParameterDescriptionTest, BitEnumerationListsEachBitWithItsStatus)
{
    auto& status = *offlineFactory.CreateBitEnumParameter(20, L"status", 70);
    status.SetLabel(L"status_Label");
    status.AddBit(1, L"status_1_BitEnumDescr", L"status_1_BitEnumHelp");
    status.AddBit(2, L"status_2_BitEnumDescr", L"");
    // Only bit 1 gets a class, and class 4 is written as maintenance_required. Bit 2 has none and
    // reads ok; its empty help still produces an empty tooltip attribute.
    status.SetBitStatusClass(1, 4);

    const XmlNodePtr element = Describe(offline, 20);
    EXPECT_EQ(Attribute(element, L"valueType"), L"EBitEnum8");
    const auto bits = SelectAll(document, L"/ControlData/BitEnumeratorList/BitEnumerator");
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_THAT(AttributesOf(bits[0]),
                ElementsAre(Pair(L"label", L"Malfunction"), Pair(L"value", L"1"),
                            Pair(L"tooltip", L"The device is faulty"), Pair(L"status", L"maintenance_required")));
    EXPECT_THAT(AttributesOf(bits[1]), ElementsAre(Pair(L"label", L"Configuration changed"), Pair(L"value", L"2"),
                                                   Pair(L"tooltip", L""), Pair(L"status", L"ok")));
    EXPECT_THAT(description, Not(HasSubstr(L"##")));
}

TEST_F(ParameterDescriptionTest, TextsCarryTheirLengthAndDatesTheirCalendarForm)
{
    offlineFactory.CreateStringParameter(50, L"tag", 80, 8)->SetLabel(L"tag_Label");
    offlineFactory.CreateStringParameter(51, L"serial", 83, 8)->SetLabel(L"serial_Label");
    offlineFactory.CreateStringParameter(52, L"message", 81, 24)->SetLabel(L"message_Label");
    offlineFactory.CreateDateParameter(53, L"date")->SetLabel(L"date_Label");

    EXPECT_EQ(Attribute(Describe(offline, 50), L"stringLength"), L"8");
    // Created with size 8 like the tag above, but type 83, an octet string, reports twice its
    // size: 2 x 8 = 16.
    EXPECT_EQ(Attribute(Describe(offline, 51), L"stringLength"), L"16");
    EXPECT_EQ(Attribute(Describe(offline, 52), L"stringLength"), L"24");
    const XmlNodePtr date = Describe(offline, 53);
    // No data was set, so this is the date a new parameter starts with.
    EXPECT_EQ(Attribute(date, L"value"), L"2000-01-01");
    EXPECT_EQ(Attribute(date, L"valueType"), L"EDate");
    EXPECT_EQ(Attribute(date, L"stringLength"), L"<none>");
}

TEST_F(ParameterDescriptionTest, DeviceTextWithControlBytesStillGivesADocument)
{
    CStringParameter& message = *onlineFactory.CreateStringParameter(52, L"message", 81, 4);
    // XML 1.0 forbids the characters 0x01 and 0x1F even as character references, so copying them
    // would make the whole text unparsable. Each is replaced by one question mark, which keeps the
    // length at four.
    const std::uint8_t bytes[] = {'A', 0x01, 'B', 0x1F};
    message.SetData(bytes);

    const XmlNodePtr element = Describe(online, 52);
    ASSERT_TRUE(element) << description;
    EXPECT_EQ(Attribute(element, L"value"), L"A?B?");
}

TEST_F(ParameterDescriptionTest, UnknownParameterOrNoDataSetGivesTheEmptyDescription)
{
    Pressure(offlineFactory);
    std::int32_t type = -1;

    builder.SetVirtualMemory(&offline);
    // The type is written even when the description is empty. An unknown id gives 5, the code a
    // collection also has, and a missing data set gives 4, the code of an index array, so the code
    // alone does not tell a caller that the request failed.
    EXPECT_EQ(builder.GetParameterDescriptionAndType(999, type), L"<ControlData />");
    EXPECT_EQ(type, 5);

    builder.SetVirtualMemory(nullptr);
    EXPECT_EQ(builder.GetParameterDescriptionAndType(10, type), L"<ControlData />");
    EXPECT_EQ(type, 4);
}

TEST_F(ParameterDescriptionTest, TypeCodesFollowKindAndValueType)
{
    Pressure(offlineFactory);
    Mode(offlineFactory);
    offlineFactory.CreateBitEnumParameter(20, L"status", 71);
    offlineFactory.CreateStringParameter(50, L"tag", 80, 8);
    offlineFactory.CreateDateParameter(53, L"date");
    offlineFactory.CreateCollectionParameter(41000, L"pv");
    offlineFactory.CreateIndexArray(46000, L"dynamic_variables");
    builder.SetVirtualMemory(&offline);

    // Primitive parameters get a code by value type: float 0, text 1, enumeration 2, bit
    // enumeration 3, date 6. Collections and index arrays get theirs by kind, 5 and 4.
    const std::pair<int, std::int32_t> rows[] = {{10, 0}, {30, 2}, {20, 3}, {50, 1}, {53, 6}, {41000, 5}, {46000, 4}};
    for (const auto& [id, code] : rows)
    {
        // Reset in each round, so a code left over from the row before cannot pass.
        std::int32_t type = -1;
        builder.GetParameterDescriptionAndType(id, type);
        EXPECT_EQ(type, code) << id;
    }
}

TEST_F(ParameterDescriptionTest, ValueTypeNames)
{
    // Codes 0 and 26 have no type of their own and show that such a code gets the unknown name
    // instead of an empty one.
    const std::pair<std::int32_t, const wchar_t*> rows[] = {
        {10, L"EUInt8"},           {17, L"EUInt64"},     {25, L"EInt64"},         {26, L"EUnknownValueType"},
        {43, L"EIndex32"},         {51, L"EDouble"},     {63, L"EEnum32"},        {73, L"EBitEnum32"},
        {83, L"EOctetString"},     {92, L"ECustomDate"}, {104, L"EFFValueArray"}, {110, L"EBoolean"},
        {0, L"EUnknownValueType"},
    };
    for (const auto& [code, name] : rows)
        EXPECT_EQ(CParameterDescriptionBuilder::GetValueTypeName(code), name) << code;
}

TEST_F(ParameterDescriptionTest, MethodPagesGetTheFullDescriptionThroughTheDescriber)
{
    CNumericParameter& pressure = Pressure(offlineFactory);
    const XmlDocumentPtr page = Parse(L"<MethodPage><ControlData tag='' label='x' /></MethodPage>");
    // The test sets no data set on the builder: through this interface the parameter itself is
    // handed over, so no lookup by id is needed.
    IControlDataDescriber& describer = builder;

    describer.Describe(*Select(page, L"//ControlData").Get(), pressure);

    // Selected again from the page, so the check is on what the page now holds; the empty tag and
    // the label x must have given way to the parameter's own.
    const XmlNodePtr element = Select(page, L"//ControlData");
    EXPECT_EQ(Attribute(element, L"tag"), L"10");
    EXPECT_EQ(Attribute(element, L"label"), L"Pressure");
    EXPECT_EQ(Attribute(element, L"valueType"), L"EFloat");
    EXPECT_TRUE(Select(page, L"//ControlData/Validator"));
}
} // namespace
