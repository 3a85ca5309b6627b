/*
 * Checks the choice list and the bit enumerators by building small lists in memory and comparing
 * what lookups, selection and copying return. The choice tests get their lists from one helper,
 * then select by tag or read by index. An index outside the list is the recurring edge: some
 * accessors answer it with a harmless default object, while At throws. The enumerator tests treat
 * a value as a group of bits that is tested against, set in or cleared from a mask.
 */
#include "online_ui/controls/ChoiceList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
CChoiceList Choices(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries)
{
    CChoiceList list;
    for (const auto& [caption, tag] : entries)
        list.Add(CChoiceEntry(caption, tag));
    return list;
}
} // namespace

TEST(ChoiceList, TagsAreMatchedExactlyAndInOrder)
{
    CChoiceList list = Choices({{L"one", L"1"}, {L"two", L"2"}, {L"ten", L"10"}, {L"again", L"10"}});
    struct
    {
        const wchar_t* tag;
        int index;
    } constexpr selections[] = {{L"10", 2}, {L"01", -1}, {L"1", 0}, {L"", -1}, {L"1 ", -1}};
    // The rows share one list, so a miss must also undo the selection left by the row before it.
    // L"10" selects index 2, the first of two entries with that tag, and L"01" then puts the index
    // back to -1.
    for (const auto& row : selections)
    {
        EXPECT_EQ(list.SelectByTag(row.tag), row.index);
        EXPECT_EQ(list.GetSelectedIndex(), row.index);
    }
    list.SelectByTag(L"2");
    EXPECT_EQ(list.GetSelectedEntry().GetCaption(), L"two");
    list.SelectByTag(L"x");
    EXPECT_TRUE(list.GetSelectedEntry().IsEmpty());
}

TEST(ChoiceList, OutsideTheListGetEntryGivesTheEmptyEntryAndAtThrows)
{
    const CChoiceList list = Choices({{L"one", L"1"}});
    for (const int index : {-1, 1, 100})
    {
        EXPECT_TRUE(list.GetEntry(index).IsEmpty());
        EXPECT_EQ(list.GetEntry(index).GetTag(), L"");
        // The message is compared as well as the type, which EXPECT_THROW cannot do. The text of
        // std::vector's own exception depends on the library, so it cannot be relied on to match
        // this one.
        try
        {
            list.At(index);
            ADD_FAILURE() << "no error for " << index;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
        }
    }
    EXPECT_FALSE(list.GetEntry(0).IsEmpty());
    EXPECT_EQ(list.At(0).GetValue(), 0);
}

TEST(ChoiceList, ListsAreEqualByTagsAndCaptionsAndAssignCopiesTheSelection)
{
    const CChoiceList list = Choices({{L"one", L"1"}, {L"two", L"2"}});
    EXPECT_TRUE(list.Equals(Choices({{L"one", L"1"}, {L"two", L"2"}})));
    EXPECT_TRUE(list.NotEquals(Choices({{L"One", L"1"}, {L"two", L"2"}})));
    EXPECT_TRUE(list.NotEquals(Choices({{L"one", L"1"}, {L"two", L"3"}})));
    EXPECT_TRUE(list.NotEquals(Choices({{L"one", L"1"}})));

    CChoiceList source = Choices({{L"a", L"A"}, {L"b", L"B"}});
    source.SelectByTag(L"B");
    CChoiceList target = Choices({{L"x", L"X"}});
    // Assign replaces rather than appends: the count becomes 2, not 3, and index 1 comes along
    // from the source.
    target.Assign(source);
    EXPECT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetSelectedIndex(), 1);
    EXPECT_TRUE(target.Equals(source));
    target.Clear();
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(source.GetCount(), 2);
}

TEST(BitEnumerator, ACheckBoxStandsForAllOfItsBits)
{
    const CBitEnumerator six{L"six", L"", 6};
    struct
    {
        std::uint32_t mask;
        bool checked;
    } constexpr masks[] = {{7, true}, {6, true}, {4, false}, {2, false}, {0, false}};
    for (const auto& row : masks)
        EXPECT_EQ(six.IsCheckedIn(row.mask), row.checked) << row.mask;
    // The extra parentheses keep the commas inside the braces from splitting the macro argument.
    EXPECT_TRUE((CBitEnumerator{L"zero", L"", 0}.IsCheckedIn(0)));
    // Setting gives 1 | 6 = 7, and clearing takes both bits out of 7, leaving 1.
    EXPECT_EQ(six.ApplyTo(1, true), 7u);
    EXPECT_EQ(six.ApplyTo(7, false), 1u);
}

TEST(BitEnumerator, OutsideTheListTheDefaultStandsForAllBits)
{
    const std::vector<CBitEnumerator> bits{{L"low", L"the low bit", 1}};
    EXPECT_EQ(BitEnumeratorAt(bits, 0).label, L"low");
    for (const int index : {-1, 1})
    {
        const CBitEnumerator& other = BitEnumeratorAt(bits, index);
        EXPECT_EQ(other.value, 0xFFFFFFFFu);
        EXPECT_EQ(other.label, L"");
        EXPECT_EQ(other.tooltip, L"");
    }
}
