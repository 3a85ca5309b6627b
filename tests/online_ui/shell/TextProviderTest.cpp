#include "online_ui/shell/TextProvider.h"

#include "ScriptedDtm.h"

#include <gtest/gtest.h>

namespace
{
struct Fixture : testing::Test
{
    com::Ptr<CScriptedDtm> dtm = com::Make<CScriptedDtm>();
    CTextProvider texts;
    void Bind() { texts.SetBaseServices(dtm.Get()); }
};

TEST_F(Fixture, WithoutServiceIdsAnswerTheBuiltInTextsAndKeysTheMissingMark)
{
    struct Case
    {
        int id;
        const wchar_t* text;
    };
    constexpr Case cases[] = {{7, L"Communication with device is in progress"},
                              {0, L"Connected"},
                              {32, L"Expand"},
                              {2, L"##UI_TEXT_2"},
                              {12, L"##UI_TEXT_12"},
                              {33, L"##UI_TEXT_33"},
                              {-1, L"##UI_TEXT_-1"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(texts.GetTextById(c.id), c.text) << c.id;
    }
    EXPECT_EQ(texts.GetTextByKey(L"BUTTON_LABEL_HELP"), L"##BUTTON_LABEL_HELP");
    EXPECT_EQ(texts.Translate(L"PT-101"), L"PT-101");
}

TEST_F(Fixture, TheDtmsTextsComeFirstAndItsMissingMarkFallsBackToTheBuiltInText)
{
    dtm->script.texts = {{L"UI_TEXT_0", L"Verbunden"}, {L"UI_TEXT_1", L""}, {L"BUTTON_LABEL_HELP", L"Help"}};
    Bind();
    EXPECT_EQ(texts.GetTextById(0), L"Verbunden");
    EXPECT_EQ(texts.GetTextById(1), L"") << "an empty text is a text of the DTM";
    EXPECT_EQ(texts.GetTextById(7), L"Communication with device is in progress");
    EXPECT_EQ(texts.GetTextById(12), L"##UI_TEXT_12");
    EXPECT_EQ(texts.GetTextByKey(L"BUTTON_LABEL_HELP"), L"Help");
    EXPECT_EQ(texts.GetTextByKey(L"NOPE"), L"##NOPE");
    EXPECT_EQ(texts.Translate(L"UI_TEXT_1"), L"");
    EXPECT_EQ(texts.Translate(L"PT-101"), L"PT-101") << "a name that is no key stays";
    EXPECT_TRUE(texts.LookupText(L"UI_TEXT_1").has_value());
    EXPECT_FALSE(texts.LookupText(L"NOPE").has_value());
}

TEST_F(Fixture, AFailedCallFindsNothing)
{
    dtm->script.texts = {{L"UI_TEXT_0", L"Verbunden"}};
    dtm->script.failTranslate = true;
    Bind();
    EXPECT_FALSE(texts.LookupText(L"UI_TEXT_0").has_value());
    EXPECT_EQ(texts.GetTextById(0), L"Connected");
    EXPECT_EQ(texts.GetTextByKey(L"UI_TEXT_0"), L"##UI_TEXT_0");
    EXPECT_EQ(texts.Translate(L"PT-101"), L"PT-101");
}

TEST_F(Fixture, ResetReleasesTheDtm)
{
    Bind();
    texts.Reset();
    EXPECT_EQ(texts.GetTextByKey(L"X"), L"##X");
    EXPECT_EQ(dtm.Get()->AddRef(), 2u);
    dtm.Get()->Release();
}
} // namespace
