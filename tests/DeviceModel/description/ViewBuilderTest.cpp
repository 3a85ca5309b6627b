/*
 * Builds view descriptions from small control lists and layouts and checks the returned ViewData
 * XML. The fixture fills a parameter table and the language texts, then connects a view builder to
 * both and to a method table. A test composes the request text, passes it to GetViewData and reads
 * the answer back through Tags or Flag. Tags keeps the parsed answer in the fixture, so further
 * checks on its nodes have to follow the Tags call they belong to.
 */
#include "DescriptionTestSupport.h"

#include "DeviceModel/description/ViewBuilder.h"
#include "foundation/text/LanguageSupport.h"

using testing::ElementsAre;
using testing::Pair;

namespace
{
class ViewBuilderTest : public DescriptionTest
{
protected:
    ViewBuilderTest()
    {
        CLanguageSupport& texts = GetLanguageSupport();
        texts.SetText(L"zero_trim_Label", L"Zero trim");
        texts.SetText(L"loop_test_Label", L"Loop test");
        texts.SetText(L"loop_test_Help", L"Fixes the loop current");
        texts.SetText(L"braced_Key", L"Translated unit");
        // The three parameters share one label key, which the view answers as its text: the list
        // test reads "Pressure" for parameter 10.
        for (const int id : {10, 11, 12})
        {
            CNumericParameter& number = *onlineFactory.CreateNumericParameter(id, L"number", 50);
            number.SetLabel(L"pressure_Label");
        }
        views.SetVirtualMemory(&online);
    }
    // Gives one Control element for each tag, in the order passed; an empty tag still yields an
    // element. Tags go in unescaped, so they must contain no quotes or markup.
    static std::wstring List(std::initializer_list<const wchar_t*> tags)
    {
        std::wstring list = L"<ListOfControls id='1005003'>";
        for (const wchar_t* tag : tags)
            list += std::wstring(L"<Control tag='") + tag + L"'/>";
        return list + L"</ListOfControls>";
    }
    // The tags of the ControlData children, in order.
    std::vector<std::wstring> Tags(const std::wstring& viewData)
    {
        // Stored in the fixture rather than in a local, so that a test can select more nodes of
        // the same answer afterwards. The next call replaces it.
        document = Parse(viewData);
        std::vector<std::wstring> tags;
        for (const XmlNodePtr& control : SelectAll(document, L"/ViewData/ControlData"))
            tags.push_back(Attribute(control, L"tag"));
        return tags;
    }
    // Parses its own copy and leaves the stored document as it is.
    std::wstring Flag(const std::wstring& viewData)
    {
        return Attribute(Select(Parse(viewData), L"/ViewData"), L"preEditActionFlag");
    }

    // The view builder keeps company with pointers to the two members before it, so they are
    // declared first and destroyed last.
    CParameterDescriptionBuilder describer{nullptr};
    MethodTable methods{parameters, services};
    CViewBuilder views{&describer, &methods, nullptr};
    XmlDocumentPtr document;
};

TEST_F(ViewBuilderTest, EmptyListGivesAViewWithoutControls)
{
    const std::wstring data = views.GetViewData(List({}));
    EXPECT_TRUE(Tags(data).empty());
    EXPECT_EQ(Flag(data), L"0");
}

TEST_F(ViewBuilderTest, PreEditActionAnywhereInTheListSetsTheFlag)
{
    online.GetPrimitiveParameter(12).SetPreEditAction(20000, &methods);
    // Parameter 12 stands first, in the middle and last, so a flag taken from one fixed position
    // would fail. The list without 12 then shows that the flag does not carry over between
    // requests.
    for (const auto& list : {List({L"12", L"10", L"11"}), List({L"10", L"12", L"11"}), List({L"10", L"11", L"12"})})
        EXPECT_EQ(Flag(views.GetViewData(list)), L"1");
    EXPECT_EQ(Flag(views.GetViewData(List({L"10", L"11"}))), L"0");
}

TEST_F(ViewBuilderTest, ListDescribesParametersAndMethodsAndSkipsEmptyTags)
{
    const std::wstring data = views.GetViewData(List({L"10", L"", L"zero_trim", L"999", L"loop_test"}));
    EXPECT_THAT(Tags(data), ElementsAre(L"10", L"zero_trim", L"<none>", L"loop_test"));

    const auto controls = SelectAll(document, L"/ViewData/ControlData");
    EXPECT_EQ(Attribute(controls[0], L"label"), L"Pressure");
    // The tooltip is empty because the fixture registers a help text for loop_test but none for
    // zero_trim.
    EXPECT_THAT(AttributesOf(controls[1]),
                ElementsAre(Pair(L"tag", L"zero_trim"), Pair(L"label", L"Zero trim"), Pair(L"name", L""),
                            Pair(L"tooltip", L""), Pair(L"onlineMethod", L"1")));
    EXPECT_TRUE(AttributesOf(controls[2]).empty()); // the unknown id's empty description
    EXPECT_EQ(Attribute(controls[3], L"tooltip"), L"Fixes the loop current");
}

TEST_F(ViewBuilderTest, FailedRequestAnswersEmptyViewDataNotThePreviousOne)
{
    // A successful request comes first, so that there is an earlier answer which a failing one
    // could wrongly repeat.
    ASSERT_EQ(Tags(views.GetViewData(List({L"10"}))).size(), 1u);

    EXPECT_EQ(views.GetViewData(L"<ListOfControls><Control tag='10'>"), L"<ViewData />");
    // An unknown method name fails the whole request, even with the valid parameter 10 before it,
    // unlike an unknown number.
    EXPECT_EQ(views.GetViewData(List({L"10", L"no_such_method"})), L"<ViewData />");
    EXPECT_EQ(views.GetViewData(L"<UILayoutDescription", 1005003), L"<ViewData />");
}

TEST_F(ViewBuilderTest, LayoutViewTakesTheControlsTagsWithTheirEnabledFlags)
{
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea enableIconTooltip='1'>"
        L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/>"
        L"<GenericView viewId='1005003' layoutManager='SingleColumnLayout'>"
        L"<FdtCaptionControl label='{braced_Key}'/>"
        L"<FdtNumericControl tag='10' enabled='0'/>"
        L"<FdtImageControl tag='' imagePath='C:\\picture.bmp'/>"
        L"<FdtOptionControl tag='11' enabled='1' horizontal='0' itemsEachLine='-1'>"
        L"<ChoiceCollection><Choice caption='Off' tag='0'/><Choice caption='On' tag='1'/></ChoiceCollection>"
        L"</FdtOptionControl>"
        L"<FdtNumericControl tag='12'/>"
        L"<FdtButtonControl tag='zero_trim' actionId='20000'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription>";

    const std::wstring data = views.GetViewData(layout, 1005003);
    // The caption without a tag, the image with an empty tag and the tags 0 and 1 of the nested
    // choices add no controls.
    EXPECT_THAT(Tags(data), ElementsAre(L"10", L"11", L"12", L"zero_trim"));
    const auto controls = SelectAll(document, L"/ViewData/ControlData");
    EXPECT_EQ(Attribute(controls[0], L"enabled"), L"0");
    EXPECT_EQ(Attribute(controls[1], L"enabled"), L"1");
    // Control 12 has no enabled attribute in the layout and counts as enabled.
    EXPECT_EQ(Attribute(controls[2], L"enabled"), L"1");
    EXPECT_EQ(Attribute(Select(document, L"/ViewData"), L"preEditActionFlag"), L"<none>");

    // A view id that the layout does not contain gives a view without controls, not an error.
    EXPECT_TRUE(Tags(views.GetViewData(layout, 1005099)).empty());
}

TEST_F(ViewBuilderTest, BracedAttributeValuesArriveTranslated)
{
    online.GetPrimitiveParameter(10).SetUnit(L"braced_Key");
    static_cast<CNumericParameter&>(online.GetPrimitiveParameter(11)).SetDisplayFormat(L"{braced_Key}");

    // Called for its side effect of storing the document that the next line reads.
    Tags(views.GetViewData(List({L"11"})));
    EXPECT_EQ(Attribute(SelectAll(document, L"/ViewData/ControlData")[0], L"editFormat"), L"Translated unit");
}
} // namespace
