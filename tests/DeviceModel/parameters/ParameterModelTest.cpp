/*
 * Checks how names, times and references between parameters resolve. The time and lookup cases
 * call the code directly; the fixture cases build parameters through a factory and then ask an
 * index array, a collection or a set of method variables for them. What comes back is compared
 * with the parameter itself, so a copy or a wrong target would show.
 */
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NameLookup.h"
#include "DeviceModel/parameters/ParameterTestSupport.h"
#include "foundation/errors/BaseException.h"

namespace
{
TEST(SystemTime, UtcFieldsGiveUtcSeconds)
{
    struct Case
    {
        SYSTEMTIME time;
        std::int64_t seconds;
    };
    // The third number is the weekday, which stays 0 although 15 July 2009 was a Wednesday, so the
    // result must come from the date alone. A 31 February counts three days past the 28th and
    // gives 3 March, and a date before 1970 gives 0 instead of a negative time.
    const Case cases[] = {
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 0},
        {{2009, 7, 0, 15, 12, 30, 5, 0}, 1247661005},
        {{2009, 2, 0, 31, 0, 0, 0, 0}, 1236038400}, // runs on into March
        {{1899, 12, 0, 31, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemTimeToTime64(c.time), c.seconds);
    // A day past the month's end runs on, but month 13 is refused.
    SYSTEMTIME bad{2009, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_THROW(SystemTimeToTime64(bad), _com_error);
}

TEST(NameLookup, FirstRegistrationWins)
{
    CLookupService lookup;
    // Each direction keeps its own first entry: 5 stays "a" when "b" arrives and "a" stays 5 when
    // 6 arrives, yet "b" still leads to 5.
    lookup.AddName(5, L"a");
    lookup.AddName(6, L"a");
    lookup.AddName(5, L"b");
    EXPECT_EQ(lookup.GetNameForID(6), L"a");
    EXPECT_EQ(lookup.GetNameForID(5), L"a");
    EXPECT_EQ(lookup.GetIDForName(L"a"), 5);
    EXPECT_EQ(lookup.GetIDForName(L"b"), 5);
    // An unknown identifier gives a substitute text, while an unknown name throws. Names are
    // case-sensitive.
    EXPECT_EQ(lookup.GetNameForID(-1), L"No name for -1");
    EXPECT_FALSE(lookup.HasName(L"A"));
    EXPECT_THROW(lookup.GetIDForName(L"A"), CBaseException);
}

class ReferenceTest : public ParameterTest
{};

TEST_F(ReferenceTest, IndexArraysResolveThroughParameterValues)
{
    auto* selector = factory.CreateNumericParameter(1, L"", 10);
    factory.CreateNumericParameter(10, L"", 11);
    factory.CreateNumericParameter(11, L"", 11);
    auto* nested = factory.CreateIndexArray(20, L"nested");
    nested->AddElement(3, 10, L"", L"");
    nested->AddElement(4, 11, L"", L"");
    auto* outer = factory.CreateIndexArray(21, L"outer");
    // Entry 0 names no parameter directly: it points into array 20 at the index held by parameter
    // 1. With value 3 it resolves to 10, with value 4 to 11, and it is looked up afresh after each
    // change.
    outer->AddElement(0, 20, 1, true, L"", L"", EEntryKind::ArrayElement);
    selector->GetValueWrapper().SetUInt8(3);
    EXPECT_EQ(outer->GetParameterIdAtIndex(0), 10);
    selector->GetValueWrapper().SetUInt8(4);
    EXPECT_EQ(outer->GetParameterIdAtIndex(0), 11);
    EXPECT_EQ(nested->GetDataSize(), 2u);
    EXPECT_THROW(nested->AddElement(3, 11, L"", L""), std::runtime_error);
    EXPECT_THROW(nested->GetParameterAtIndex(9), CBaseException);
}

TEST_F(ReferenceTest, CollectionsHandOutMemberData)
{
    factory.CreateNumericParameter(1, L"", 11);
    factory.CreateIndexArray(2, L"");
    auto* collection = factory.CreateCollectionParameter(3, L"");
    collection->AddMember(0, 1, L"", L"");
    collection->AddMember(1, 2, L"", L"");
    // The pointers must be equal: the collection hands out the member's own storage. An index
    // array has no value bytes, so member 1 throws.
    EXPECT_EQ(collection->GetMemberData(0), offline.GetPrimitiveParameter(1).GetDataPointer());
    EXPECT_THROW(collection->GetMemberData(1), std::runtime_error);
    EXPECT_THROW(collection->GetMember(5), std::runtime_error);
    EXPECT_EQ(collection->GetKind(), EParameterKind::StandardCollection);
}

TEST_F(ReferenceTest, MethodVariablesAreFoundByName)
{
    CMethodVariableVM variables(nullptr, &services, L"MethodLocalVariables");
    CParameterFactory local(variables, nullptr);
    auto* x = local.CreateNumericParameter(5, L"x", 50);
    auto* again = local.CreateNumericParameter(6, L"x", 19); // a known name is not registered
    EXPECT_FALSE(variables.HasParameter(6));
    EXPECT_EQ(variables.GetPrimitiveParameter(std::wstring(L"x")), x);
    EXPECT_EQ(variables.GetNumericParameter(std::wstring(L"x")), x);
    EXPECT_EQ(variables.GetParameter(std::wstring(L"z")), nullptr);
    again->GetValueWrapper().SetInt16(3); // still usable for the run
    EXPECT_EQ(again->GetValueWrapper().GetInt16(), 3);
}
} // namespace
