/*
 * Checks how the attributes and child elements of a layout control become typed values, using
 * small XML documents parsed for each case. Most tests build an element from text, hand its node
 * to one static reader and compare the result, including the default for a missing attribute. The
 * readers differ in strictness: some turn unreadable text into a number or a flag, others throw,
 * and the rows pin down which does what. The last test covers the flags of a separate ControlData
 * element, which follow rules of their own.
 */
#include "UiTestSupport.h"

#include "online_ui/controls/ControlElement.h"
#include "online_ui/validators/ControlDataXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace
{
// Both arguments are pasted into the markup unescaped, so they must already be well-formed XML.
// Callers often dereference the returned temporary directly, which works because it lives until
// the end of the full expression.
SelectedNode Element(const std::wstring& attributes, const std::wstring& children = {})
{
    return Select(L"<View><FdtTextControl " + attributes + L">" + children + L"</FdtTextControl></View>",
                  L"//FdtTextControl");
}

template <class T>
struct ReadCase
{
    const wchar_t* attributes;
    const wchar_t* children;
    T expected;
};

// T has to be named by the caller, since it cannot be deduced from a function name or a braced
// list. The trace prints the row's markup, because a failure would otherwise point only at the
// shared comparison below.
template <class T>
void ExpectReads(std::function<T(IXMLDOMNode&)> read, std::initializer_list<ReadCase<T>> rows)
{
    for (const ReadCase<T>& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.attributes) + row.children));
        const SelectedNode element = Element(row.attributes, row.children);
        EXPECT_EQ(read(*element), row.expected);
    }
}
} // namespace

TEST(ControlElement, ToULongReadsLikeTheCLibrary)
{
    // Parsing skips leading blanks, stops at the first character that is not a digit and yields 0
    // when there are no digits. A minus wraps in 32 bits, so -2 becomes 4294967296 - 2 =
    // 4294967294, while too large a number sticks at 4294967295. That result can therefore mean
    // -1, the real maximum or an overflow.
    struct
    {
        const wchar_t* text;
        std::uint32_t value;
    } constexpr rows[] = {{L"", 0},
                          {L"abc", 0},
                          {L"  +12abc", 12},
                          {L"7", 7},
                          {L"-1", 4294967295u},
                          {L"-2", 4294967294u},
                          {L"99999999999", 4294967295u},
                          {L"4294967295", 4294967295u}};
    for (const auto& row : rows)
        EXPECT_EQ(ToULong(row.text), row.value) << testing::PrintToString(std::wstring(row.text));
}

TEST(ControlElement, ItemsEachLineTakesTheMinusOneOfTheMenuBuilder)
{
    // A missing attribute reads the same as '-1', which is 4294967295 once unsigned. Unlike
    // ToULong, this reader rejects 'abc' instead of returning 0.
    ExpectReads<std::uint32_t>(ControlElement::GetItemsEachLine, {{L"", L"", 4294967295u},
                                                                  {L"itemsEachLine='-1'", L"", 4294967295u},
                                                                  {L"itemsEachLine='3'", L"", 3u},
                                                                  {L"itemsEachLine=' 2'", L"", 2u}});
    EXPECT_THROW(ControlElement::GetItemsEachLine(*Element(L"itemsEachLine='abc'")), std::runtime_error);
    // Empty text is a different error from unreadable text: std::invalid_argument derives from
    // std::logic_error, so a handler for std::runtime_error does not catch it.
    EXPECT_THROW(ControlElement::GetItemsEachLine(*Element(L"itemsEachLine=''")), std::invalid_argument);
}

TEST(ControlElement, LabelLinesBelowTwoMeanOneLine)
{
    // Zero and negative counts are raised to 1, down to the smallest 32 bit value, where
    // subtracting before the comparison would overflow.
    ExpectReads<std::int32_t>(ControlElement::GetLabelLines,
                              {{L"", L"", 1},
                               {L"", L"<OverwriteLabelLines labelLines='3'/>", 3},
                               {L"", L"<OverwriteLabelLines labelLines='0'/>", 1},
                               {L"", L"<OverwriteLabelLines labelLines='-5'/>", 1},
                               {L"", L"<OverwriteLabelLines labelLines='-2147483648'/>", 1}});
}

TEST(ControlElement, ElementFlagsAreTrueOnlyForOne)
{
    ExpectReads<bool>(
        ControlElement::GetEnabled,
        {{L"", L"", true}, {L"enabled='1'", L"", true}, {L"enabled='true'", L"", false}, {L"enabled='0'", L"", false}});
    ExpectReads<bool>(ControlElement::GetAutoSize,
                      {{L"", L"", false}, {L"autoSize='1'", L"", true}, {L"autoSize='true'", L"", false}});
    // Here the unreadable text 'no' leaves the flag true, as a missing Location does, whereas
    // enabled='true' above reads as false. Only the '0' row starts no new row.
    ExpectReads<bool>(
        ControlElement::GetNewRow,
        {{L"", L"", true}, {L"", L"<Location newRow='0'/>", false}, {L"", L"<Location newRow='no'/>", true}});
    // This flag accepts the word 'true' and throws on other words, so it cannot share the lenient
    // reading of enabled and autoSize.
    ExpectReads<bool>(ControlElement::GetHorizontal, {{L"", L"", false}, {L"horizontal='true'", L"", true}});
    EXPECT_THROW(ControlElement::GetHorizontal(*Element(L"horizontal='yes'")), std::runtime_error);
}

TEST(ControlElement, NumbersOfTheElement)
{
    // Missing and unreadable differ: no column gives 0, but column='x' gives 1.
    ExpectReads<std::int32_t>(ControlElement::GetColumn, {{L"", L"", 0},
                                                          {L"", L"<Location column='0'/>", 0},
                                                          {L"", L"<Location column='2'/>", 2},
                                                          {L"", L"<Location column='x'/>", 1}});
    // The default of -1 keeps an absent size apart from an explicit width of 0.
    ExpectReads<std::int32_t>(ControlElement::GetOverwriteControlWidth,
                              {{L"", L"", -1}, {L"", L"<OverwriteSize controlWidth='0'/>", 0}});
    ExpectReads<std::int32_t>(ControlElement::GetOverwriteControlHeight,
                              {{L"", L"", -1}, {L"", L"<OverwriteSize controlHeight='30'/>", 30}});
    ExpectReads<std::uint32_t>(ControlElement::GetActionId, {{L"", L"", 4294967295u}, {L"actionId='12'", L"", 12u}});
    ExpectReads<std::uint32_t>(ControlElement::GetHelpContextId,
                               {{L"", L"", 0u}, {L"helpContextID='4711'", L"", 4711u}});
    ExpectReads<std::int32_t>(ControlElement::GetStringLength, {{L"", L"", -1}, {L"stringLength='32'", L"", 32}});

    // The position comes from the Location child and the image size from the element's own
    // attributes. The unreadable height gives 0 without an error.
    const SelectedNode located = Element(L"width='40' height='x'", L"<Location x='10' y='20'/>");
    EXPECT_EQ(ControlElement::GetLocation(*located).x, 10u);
    EXPECT_EQ(ControlElement::GetLocation(*located).y, 20u);
    EXPECT_EQ(ControlElement::GetImageSize(*located).x, 40u);
    EXPECT_EQ(ControlElement::GetImageSize(*located).y, 0u);
}

TEST(ControlElement, ConversionErrorsLeaveTheReaders)
{
    // Exact messages are compared to show that the conversion's own exception reaches the caller,
    // rather than being swallowed and replaced by a default.
    try
    {
        ControlElement::GetStringLength(*Element(L"stringLength=''"));
        ADD_FAILURE() << "no error";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "Input is empty");
    }
    try
    {
        ControlElement::GetGroupType(*Element(L"groupType='abc'"));
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Input format is not valid");
    }
}

TEST(ControlElement, AutomaticControlIdsCountOnAcrossLayouts)
{
    // The caller owns the counter and passes it on, so that numbering can continue from one layout
    // to the next. A missing, zero or unreadable id takes the next number, giving 20000, 20001 and
    // 20002. The explicit 7 is returned as it is and uses up no number, so the counter ends at
    // 20003. The calls must stay in this order.
    int counter = ControlElement::s_FirstAutomaticControlId;
    EXPECT_EQ(ControlElement::GetControlId(*Element(L""), counter), 20000u);
    EXPECT_EQ(ControlElement::GetControlId(*Element(L"controlId='0'"), counter), 20001u);
    EXPECT_EQ(ControlElement::GetControlId(*Element(L"controlId='7'"), counter), 7u);
    EXPECT_EQ(ControlElement::GetControlId(*Element(L"controlId='abc'"), counter), 20002u);
    EXPECT_EQ(counter, 20003);
}

TEST(ControlElement, ChoicesAndBitsAtAnyDepthInDocumentOrder)
{
    // One Choice and one BitEnumerator sit inside a Group to show that nesting does not hide them.
    // The second Choice has no tag and gets an empty one, and value='x' becomes 0.
    const SelectedNode element = Element(L"", L"<Choice caption='one' tag='1'/><Group><Choice caption='two'/></Group>"
                                              L"<BitEnumerator value='4' label='four' tooltip='bit 2'/>"
                                              L"<Group><BitEnumerator value='x' label='none'/></Group>");
    const CChoiceList choices = ControlElement::GetChoices(*element);
    ASSERT_EQ(choices.GetCount(), 2);
    EXPECT_EQ(choices.At(0).GetCaption(), L"one");
    EXPECT_EQ(choices.At(0).GetTag(), L"1");
    EXPECT_EQ(choices.At(1).GetCaption(), L"two");
    EXPECT_EQ(choices.At(1).GetTag(), L"");
    // Reading the choices selects none of them; a selection has to be made afterwards.
    EXPECT_EQ(choices.GetSelectedIndex(), -1);

    const std::vector<CBitEnumerator> bits = ControlElement::GetBitEnumerators(*element);
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[0].value, 4u);
    EXPECT_EQ(bits[0].label, L"four");
    EXPECT_EQ(bits[0].tooltip, L"bit 2");
    EXPECT_EQ(bits[1].value, 0u);
    EXPECT_TRUE(ControlElement::GetChoices(*Element(L"")).GetCount() == 0);
}

TEST(ControlElement, TheIconTooltipFlagIsTheLayoutDocumentsOwn)
{
    // ApplicationArea is a sibling of View and not an ancestor of the control, so the reader must
    // search from the document and not just climb through parents. Only '1' switches the flag on
    // here: 'true' and a missing area both give false.
    const SelectedNode on = Select(L"<Layout><ApplicationArea enableIconTooltip='1'/><View><FdtTextControl/></View>"
                                   L"</Layout>",
                                   L"//FdtTextControl");
    EXPECT_TRUE(ControlElement::GetEnableIconTooltip(*on));
    const SelectedNode off =
        Select(L"<Layout><ApplicationArea enableIconTooltip='true'/><FdtTextControl/></Layout>", L"//FdtTextControl");
    EXPECT_FALSE(ControlElement::GetEnableIconTooltip(*off));
    EXPECT_FALSE(ControlElement::GetEnableIconTooltip(*Element(L"")));
}

TEST(ControlDataFlags, ControlDataFlagsReadDifferentlyFromElementFlags)
{
    const auto data = [](const wchar_t* attributes) {
        return Select(L"<ControlData " + std::wstring(attributes) + L"/>", L"//ControlData");
    };
    EXPECT_TRUE(ControlDataFlags::GetEnabled(*data(L"")));
    EXPECT_TRUE(ControlDataFlags::GetEnabled(*data(L"enabled='true'")));
    // An empty value is false although an absent attribute is true, and it does not throw as an
    // empty stringLength does.
    EXPECT_FALSE(ControlDataFlags::GetEnabled(*data(L"enabled=''")));
    EXPECT_THROW(ControlDataFlags::GetEnabled(*data(L"enabled='yes'")), std::runtime_error);
    EXPECT_FALSE(ControlDataFlags::GetVisible(*data(L"visible='false'")));
    EXPECT_TRUE(ControlDataFlags::GetModified(*data(L"modified='1'")));
    EXPECT_FALSE(ControlDataFlags::GetModified(*data(L"modified='true'")));
    EXPECT_FALSE(ControlDataFlags::GetRefreshing(*data(L"")));
    EXPECT_TRUE(ControlDataFlags::GetRefreshing(*data(L"refreshing='1'")));
    EXPECT_TRUE(ControlDataFlags::GetAvailable(*data(L"")));
    // The word 'false' leaves the control available; it takes '0' to make it unavailable. Visible,
    // by contrast, does understand the word.
    EXPECT_TRUE(ControlDataFlags::GetAvailable(*data(L"available='false'")));
    EXPECT_FALSE(ControlDataFlags::GetAvailable(*data(L"available='0'")));
    // Present with an empty value is present.
    EXPECT_TRUE(ControlDataXml::Has(*data(L"value=''"), L"./@value"));
    EXPECT_FALSE(ControlDataXml::Has(*data(L""), L"./@value"));
}
