#include "online_ui/controls/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <comdef.h>

#include <map>
#include <stdexcept>
#include <string>

namespace
{
// The DTM's side: the control data and kind of each parameter, and the calls it answered.
class CFakeParameterAccess final : public IParameterAccess
{
public:
    struct Answer
    {
        long kind;
        std::wstring controlData;
    };

    std::map<long, Answer> answers;
    HRESULT failure = S_OK;
    int calls = 0;
    long lastDataSetId = 0;

    HRESULT STDMETHODCALLTYPE GetParameterDescription(long dataSetId, long parameterId, long* parameterType,
                                                      BSTR* controlData) override
    {
        ++calls;
        lastDataSetId = dataSetId;
        if (FAILED(failure))
            return failure;
        const auto found = answers.find(parameterId);
        *parameterType = found != answers.end() ? found->second.kind : 99;
        *controlData = SysAllocString(found != answers.end() ? found->second.controlData.c_str() : L"");
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != __uuidof(IParameterAccess))
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_references); }
    int References() const { return m_references; }

    // Nothing else of the DTM is asked for by the descriptors.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetLayoutDescription(BSTR, long, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewData(BSTR, long, long, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewDataOfControls(long, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetEngineeringValue(long, long, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RequestParameterRead(long, BSTR, long, long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RequestParameterWrite(long, BSTR, long, long, VARIANT_BOOL*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CancelParameterRead(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CancelParameterWrite(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ManageEditSession(long, long, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFunctionCallKind(BSTR, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLayoutDescriptionForMenu(BSTR, long, long, BSTR*) override { return E_NOTIMPL; }

private:
    int m_references = 1;
};

class ParameterDescriptors : public testing::Test
{
protected:
    CFakeParameterAccess dtm;
    CParameterDescriptionFactory factory{com::Ptr<IParameterAccess>(&dtm)};

    template <class Descriptor>
    Descriptor& Describe(long id, long kind, const std::wstring& controlData)
    {
        dtm.answers[id] = {kind, controlData};
        IParameterDescription* description = factory.GetParameterDescription(2, static_cast<std::uint32_t>(id));
        auto* descriptor = dynamic_cast<Descriptor*>(description);
        if (!descriptor)
            throw std::logic_error("no descriptor of the expected class");
        return *descriptor;
    }
};

struct ValueTypeCase
{
    const wchar_t* name;
    std::int32_t code;
};

constexpr ValueTypeCase valueTypes[] = {
    {L"EUInt8", 10},           {L"euint32", 13},        {L"EInt24", 20},
    {L"EIndex16", 41},         {L"EFloat", 50},         {L"EDOUBLE", 51},
    {L"EEnum8", 60},           {L"EBitEnum16", 71},     {L"ebitenum16", 71},
    {L"EBITENUM16", 71},       {L"EPackedAscii", 80},   {L"EAscii", 81},
    {L"EBitString", 82},       {L"EDate", 90},          {L"ETime", 91},
    {L"EFFVisible", 100},      {L"EFFTimeValue", 101},  {L"EFFDateAndTime", 102},
    {L"EFFDuration", 103},     {L"EFFValueArray", 104}, {L"EBoolean", 110},
    {L"EUnknownValueType", 0},
};

constexpr const wchar_t* unknownValueTypes[] = {L"EOctetString", L"ECustomDate", L"EUInt64", L"EInt40", L"",
                                                L"EUInt8 "};
} // namespace

TEST(ValueTypeNames, NamesConvertWhateverTheirLetterCase)
{
    for (const ValueTypeCase& row : valueTypes)
        EXPECT_EQ(StringToValueType(row.name), row.code) << testing::PrintToString(std::wstring(row.name));
    for (const wchar_t* name : unknownValueTypes)
    {
        try
        {
            StringToValueType(name);
            ADD_FAILURE() << testing::PrintToString(std::wstring(name)) << " converted";
        }
        catch (const std::exception& error)
        {
            EXPECT_STREQ(error.what(), "Can't convert the passed string to EValueType");
        }
    }
}

TEST_F(ParameterDescriptors, CommonAttributesAndNumericLimits)
{
    auto& numeric = Describe<CNumericParameterDescriptor>(
        7, 0,
        L"<ControlData label='Damping' unit='s' name='damping' value='0.5' tooltip='Damping time' "
        L"valueType='EFloat' min='0'/>");
    EXPECT_EQ(numeric.GetLabel(), L"Damping");
    EXPECT_EQ(numeric.GetUnit(), L"s");
    EXPECT_EQ(numeric.GetName(), L"damping");
    EXPECT_EQ(numeric.GetValue(), L"0.5");
    EXPECT_EQ(numeric.GetTooltip(), L"Damping time");
    EXPECT_EQ(numeric.GetValueType(), 50);
    EXPECT_EQ(numeric.GetMin(), L"0");
    EXPECT_EQ(numeric.GetMax(), L"");
    EXPECT_EQ(dtm.lastDataSetId, 2);
}

TEST_F(ParameterDescriptors, UnknownValueTypesReadAsZero)
{
    EXPECT_EQ(Describe<CNumericParameterDescriptor>(1, 0, L"<ControlData valueType='EOctetString'/>").GetValueType(),
              0);
    EXPECT_EQ(Describe<CNumericParameterDescriptor>(2, 0, L"<ControlData/>").GetValueType(), 0);
}

TEST_F(ParameterDescriptors, StringLengthAndPackedAscii)
{
    struct
    {
        const wchar_t* controlData;
        std::int32_t length;
        bool packed;
    } const rows[] = {
        {L"<ControlData valueType='EAscii' stringLength='32'/>", 32, false},
        {L"<ControlData valueType='EPackedAscii' stringLength='abc'/>", -1, true},
        {L"<ControlData valueType='EPackedAscii' stringLength=''/>", -1, true},
        {L"<ControlData/>", -1, false},
    };
    long id = 10;
    for (const auto& row : rows)
    {
        auto& text = Describe<CStringParameterDescriptor>(id++, 1, row.controlData);
        EXPECT_EQ(text.GetMaxLength(), row.length) << testing::PrintToString(std::wstring(row.controlData));
        EXPECT_EQ(text.IsPackedAscii(), row.packed);
    }
}

TEST_F(ParameterDescriptors, ChoicesOfTheSameValueShareTheMapsAndStayInTheList)
{
    const std::wstring xml = L"<ControlData valueType='EEnum8'><ChoiceCollection>"
                             L"<Choice caption='Off' tooltip='off tip' tag='0'/>"
                             L"<Choice caption='On' tooltip='on tip' tag='1'/>"
                             L"<Choice caption='Enabled' tooltip='second' tag='1'/>"
                             L"<Choice caption='Broken' tag='x'/>"
                             L"<Choice caption='Never' tag='2'/>"
                             L"</ChoiceCollection></ControlData>";
    auto& choices = Describe<CEnumParameterDescriptor>(3, 2, xml);
    ASSERT_EQ(choices.GetChoices().size(), 3u);
    EXPECT_EQ(choices.GetChoices()[1].caption, L"On");
    EXPECT_EQ(choices.GetChoices()[2].caption, L"Enabled");
    EXPECT_EQ(choices.GetCaptions().at(1), L"Enabled");
    EXPECT_EQ(choices.GetTooltips().at(1), L"second");
    EXPECT_EQ(choices.GetCaptions().at(0), L"Off");
    EXPECT_EQ(choices.GetCaptions().count(2), 0u);
    EXPECT_EQ(choices.GetControlData(), xml);
}

TEST_F(ParameterDescriptors, BitsAreReadAndABadValueLeavesTheRequest)
{
    auto& bits = Describe<CBitEnumParameterDescriptor>(
        4, 3,
        L"<ControlData valueType='EBitEnum8'><BitEnumeratorList><BitEnumerator label='Low' tooltip='bit 0' "
        L"value='1'/><BitEnumerator label='High' value='128'/></BitEnumeratorList></ControlData>");
    ASSERT_EQ(bits.GetBits().size(), 2u);
    EXPECT_EQ(bits.GetBits()[1].value, 128u);
    EXPECT_EQ(bits.GetLabels().at(1), L"Low");
    EXPECT_EQ(bits.GetTooltips().at(1), L"bit 0");

    dtm.answers[5] = {3,
                      L"<ControlData><BitEnumeratorList><BitEnumerator value='x'/></BitEnumeratorList></ControlData>"};
    EXPECT_THROW(factory.GetParameterDescription(2, 5), std::runtime_error);
    // Not kept: the next request asks the DTM again.
    const int callsBefore = dtm.calls;
    EXPECT_THROW(factory.GetParameterDescription(2, 5), std::runtime_error);
    EXPECT_EQ(dtm.calls, callsBefore + 1);
}

namespace
{
struct DateCase
{
    const wchar_t* valueType;
    const wchar_t* value;
    DateAndTime expected;
};

const DateCase dates[] = {
    {L"EDate", L"2024-03-15", {15, 3, 2024}},
    {L"EDate", L"2024-1-5", {5, 1, 2024}},
    {L"EDate", L"2024.01.05", {}},
    {L"EDate", L"2024-01", {}},
    {L"ETime", L"12-345", {1, 1, 0, 12, 345}},
    {L"EFFDuration", L"-3-4", {1, 1, 0, -3, 4}},
    {L"EFFTimeValue", L"123456789012abc", {1, 1, 0, 0, 0, 123456789012}},
    {L"EFFTimeValue", L"abc", {}},
    {L"EFFDateAndTime", L"2023-12-31 23:59:58.123 1 0", {31, 12, 2023, 123, 0, 0, 23, 59, 58, 1, 0}},
    {L"EFFDateAndTime", L"2023-12-31 23:59", {}},
};

} // namespace

std::ostream& operator<<(std::ostream& out, const DateAndTime& r)
{
    return out << int(r.year) << '-' << int(r.month) << '-' << int(r.day) << ' ' << r.hour << ':' << r.minute << ':'
               << r.second << " A" << r.numberA << " B" << r.numberB << " V" << r.value64 << " F" << r.flag1 << r.flag2;
}

TEST_F(ParameterDescriptors, DateAndTimeValuesAreParsedByValueType)
{
    long id = 100;
    for (const DateCase& row : dates)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.valueType) + L" " + row.value));
        auto& date = Describe<CDateOrTimeParameterDescriptor>(
            id++, 6, L"<ControlData valueType='" + std::wstring(row.valueType) + L"' value='" + row.value + L"'/>");
        EXPECT_EQ(date.GetDateAndTime(), row.expected);
    }
}

TEST_F(ParameterDescriptors, KindsWithoutDescriptorGiveNull)
{
    dtm.answers[1] = {6, L"<ControlData valueType='EUInt8' value='1'/>"};
    dtm.answers[2] = {6, L"not xml"};
    dtm.answers[3] = {4, L"<ControlData/>"};
    dtm.answers[4] = {-1, L"<ControlData/>"};
    for (const std::uint32_t id : {1u, 2u, 3u, 4u, 999u})
    {
        EXPECT_EQ(factory.GetParameterDescription(2, id), nullptr) << id;
        EXPECT_EQ(factory.GetParameterDescription(2, id), nullptr) << id;
    }
}

TEST_F(ParameterDescriptors, ALaterRequestRefreshesTheSameDescriptor)
{
    IParameterDescription* first = &Describe<CNumericParameterDescriptor>(9, 0, L"<ControlData value='1' max='10'/>");
    dtm.answers[9] = {0, L"<ControlData value='2' max='20'/>"};
    IParameterDescription* second = factory.GetParameterDescription(1, 9);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetValue(), L"2");
    EXPECT_EQ(dynamic_cast<CNumericParameterDescriptor*>(second)->GetMax(), L"20");
    EXPECT_EQ(dtm.lastDataSetId, 1);
    // A text that is not XML, or has no ControlData, changes nothing.
    for (const wchar_t* broken : {L"<ControlData", L"<Other value='3'/>", L""})
    {
        dtm.answers[9] = {0, broken};
        factory.GetParameterDescription(2, 9)->Refresh(2);
        EXPECT_EQ(second->GetValue(), L"2");
    }
}

TEST_F(ParameterDescriptors, AnEmptyFirstAnswerIsAskedForAgain)
{
    auto& numeric = Describe<CNumericParameterDescriptor>(11, 0, L"");
    EXPECT_EQ(dtm.calls, 2);
    EXPECT_EQ(numeric.GetValue(), L"");
}

TEST_F(ParameterDescriptors, ValueArraysKeepTheirElementsInOrder)
{
    auto& array = Describe<CFFValueArrayParameterDescriptor>(
        12, 7,
        L"<ControlData valueType='EFFValueArray'><FFValueArray elementType='EFloat' valueType='EDouble'>"
        L"<ArrayElement index='0' value='1.5' description='first'/><ArrayElement index='1' value='2'/>"
        L"</FFValueArray></ControlData>");
    EXPECT_EQ(array.GetElementType(), L"EFloat");
    EXPECT_EQ(array.GetArrayValueType(), L"EDouble");
    ASSERT_EQ(array.GetElements().size(), 2u);
    EXPECT_EQ(array.GetElements()[0].description, L"first");
    EXPECT_EQ(array.GetElements()[1].value, L"2");
    EXPECT_EQ(array.GetDataSetId(), 2);
}

TEST_F(ParameterDescriptors, AFailingDtmCallLeavesAsComError)
{
    dtm.failure = E_FAIL;
    EXPECT_THROW(factory.GetParameterDescription(2, 1), _com_error);
}

TEST(ParameterDescriptionFactory, HoldsTheDtmUntilItIsDestroyed)
{
    CFakeParameterAccess dtm;
    {
        CParameterDescriptionFactory factory{com::Ptr<IParameterAccess>(&dtm)};
        dtm.answers[1] = {0, L"<ControlData/>"};
        factory.GetParameterDescription(2, 1);
        EXPECT_GT(dtm.References(), 1);
    }
    EXPECT_EQ(dtm.References(), 1);
}
