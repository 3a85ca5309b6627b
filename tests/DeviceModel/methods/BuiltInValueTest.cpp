/*
 * Checks the built-ins that assign numbers to parameters, expand value references in messages and
 * copy dictionary texts, plus two text helpers. The fixture creates one parameter for each kind of
 * value under a fixed id, and tests reach the stored values through Wrapper. Expansion looks up
 * numbered references in a list of those ids and named ones in a separate table of method
 * variables.
 */
#include "MethodTestSupport.h"

#include "DeviceModel/methods/MessageExpansion.h"
#include "DeviceModel/methods/MethodExceptions.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/StringParameter.h"
#include "foundation/text/LanguageSupport.h"

#include <cmath>
#include <limits>

namespace
{
// Unscoped with int as its base, so that the ids convert to the int taken by the factory, the id
// lists and the test rows.
enum Id : int
{
    Byte = 10,
    Short = 11,
    Real = 12,
    Text = 13,
    Bits = 14,
    Unit = 15,
};
} // namespace

class BuiltInValueTest : public MethodTest
{
protected:
    BuiltInValueTest()
    {
        factory.CreateNumericParameter(Byte, L"byte", 10);
        factory.CreateNumericParameter(Short, L"short", 19);
        factory.CreateNumericParameter(Real, L"real", 50);
        factory.CreateStringParameter(Text, L"text", 81, 8);
        factory.CreateBitEnumParameter(Bits, L"bits", 70);
        CEnumParameter* unit = factory.CreateEnumParameter(Unit, L"unit", 60);
        // Value 12 is the single one with a text; another value, such as 3 below, is shown as the
        // UNKNOWN_VALUE text.
        static_cast<CEnum8Parameter*>(unit)->AddPossibleValue(12, L"UNIT_KPA", L"");
        GetLanguageSupport().SetText(L"UNIT_KPA", L"kPa");
        GetLanguageSupport().SetText(L"UNKNOWN_VALUE", L"unknown");
    }
    CValueWrapper& Wrapper(int id) { return online.GetPrimitiveParameter(id).GetValueWrapper(); }
};

TEST_F(BuiltInValueTest, AssignedValuesAreCutToTheTargetOrRefused)
{
    struct Row
    {
        int id;
        double value;
        int result;
        double stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A value slightly out of range is cut: 300 becomes 300 - 256 = 44 in the byte, and -1.7 loses
    // its fraction towards zero. NaN, huge values, text and bit targets and an unknown id are
    // refused with result 0.
    const Row rows[] = {
        {Byte, 300, 1, 44},   {Short, -1.7, 1, -1}, {Real, 1.5, 1, 1.5}, {Byte, nan, 0, 0}, {Short, 1e30, 0, 0},
        {Byte, -1e300, 0, 0}, {Text, 3, 0, 0},      {Bits, 3, 0, 0},     {12345, 1, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.id << " <- " << row.value);
        // Reset for each row, so that a refused assignment reads back 0 and not what an earlier
        // row left, such as 44.
        Wrapper(Byte).SetUInt8(0);
        Wrapper(Short).SetInt16(0);
        Wrapper(Real).SetFloat(0);
        CBuiltInValueAssign assign(&online, row.id, row.value);
        assign.Execute();
        EXPECT_EQ(assign.GetResult(), row.result);
        // Id 12345 has no wrapper to read, and the bits are checked once after the loop.
        if (row.id == Byte || row.id == Short || row.id == Real)
        {
            EXPECT_EQ(Wrapper(row.id).GetDouble(), row.stored);
        }
    }
    EXPECT_EQ(Wrapper(Bits).GetUInt8(), 0);
}

TEST_F(BuiltInValueTest, ReferencesShowDisplayTexts)
{
    Wrapper(Real).SetFloat(2.5f);
    Wrapper(Unit).SetUInt8(12);
    CMethodVariableVM variables(nullptr, &services, L"MethodLocalVariables");
    CParameterFactory(variables, nullptr).CreateNumericParameter(1, L"temp", 10);
    variables.GetPrimitiveParameter(1).GetValueWrapper().SetUInt8(9);
    // The position in this list is the number used in a message: {0} is Real and {1} is Unit.
    const int ids[] = {Real, Unit};
    const CBuiltInEmbedVarBase embed(&environment, &variables, ids);
    const std::wstring real = online.GetPrimitiveParameter(Real).GetEngineeringValue();
    struct Row
    {
        const wchar_t* message;
        std::wstring expanded;
    };
    // A format such as %.2f before the brace does not change the text shown. A percent sign that
    // starts no reference, and a reference without its closing brace, stay as written.
    const Row rows[] = {
        {L"plain text", L"plain text"},
        {L"p=%{0}", L"p=" + real},
        {L"p=%.2f{0} %{1}", L"p=" + real + L" kPa"},
        {L"100% sure %{0}", L"100% sure " + real},
        {L"t=%{temp}", L"t=9"},
        {L"open %{0", L"open %{0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(embed.ExpandMessage(row.message), row.expanded);
    // The same embed object shows the new value, so values are read at expansion and not when it
    // is built.
    Wrapper(Unit).SetUInt8(3);
    EXPECT_EQ(embed.ExpandMessage(L"%{1}"), L"unknown");
    // Index 2 lies past the two ids, and no variable is called "nothing".
    for (const wchar_t* invalid : {L"%{2}", L"%{nothing}"})
        EXPECT_THROW(embed.ExpandMessage(invalid), invalid_message_exception);
    EXPECT_THROW(CBuiltInEmbedVarBase(&environment, &variables, {}).ExpandMessage(L"%{0}"), invalid_message_exception);
}

TEST_F(BuiltInValueTest, DictionaryStringsKeepWideCharactersAndTheirTerminator)
{
    GetLanguageSupport().SetText(L"DICT_LONG", L"\u00c4nderung");
    CBuiltInLibraryBase library(L"", &environment);
    wchar_t small[4];
    EXPECT_TRUE(library.GetDictionaryString(L"DICT_LONG", small));
    EXPECT_EQ(std::wstring(small), L"\u00c4nd");
    wchar_t buffer[60];
    GetLanguageSupport().SetText(L"DICT_70", std::wstring(70, L'x'));
    EXPECT_TRUE(library.GetDictionaryString(L"DICT_70", buffer));
    EXPECT_EQ(std::wstring(buffer), std::wstring(59, L'x'));
    // A missing key returns false but still fills the buffer, with "##" and the key.
    EXPECT_FALSE(library.GetDictionaryString(L"DICT_MISSING", buffer));
    EXPECT_EQ(std::wstring(buffer), L"##DICT_MISSING");
}

TEST(MethodTextHelpers, LinesAndLeadingNewLine)
{
    // The count is one more than the number of line feeds, so a trailing one opens another line.
    // Stripping removes a single line feed, and only when it is the very first character.
    EXPECT_EQ(CountLines(L""), 1);
    EXPECT_EQ(CountLines(L"a\nb\n"), 3);
    EXPECT_EQ(StripLeadingNewLine(L"\n\nx"), L"\nx");
    EXPECT_EQ(StripLeadingNewLine(L"\r\nx"), L"\r\nx");
}
