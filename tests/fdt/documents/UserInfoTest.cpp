#include "fdt/documents/UserInfo.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace
{
std::wstring UserInformation(std::wstring_view attributes, std::wstring_view ns = L"FDTUserInformationSchema.xml")
{
    return L"<FDT xmlns='x-schema:" + std::wstring(ns) + L"'><UserInformation " + std::wstring(attributes) +
           L"/></FDT>";
}

TEST(UserInfo, AnswersObserverAndRefusesRightsBeforeAnyDocument)
{
    const CUserInfo info;
    EXPECT_EQ(info.GetUserLevel(), EUserLevel::Observer);
    EXPECT_EQ(ErrorOf([&] { info.IsAdministrator(); }), 528);
    EXPECT_EQ(ErrorOf([&] { info.IsOEMService(); }), 528);
}

TEST(UserInfo, ReadsLevelAndRightsExactly)
{
    struct Case
    {
        const wchar_t* attributes;
        EUserLevel level;
        bool administrator;
        bool oem;
    };
    constexpr Case cases[] = {
        {L"userLevel='planningEngineer' administrator='1' oemService='1'", EUserLevel::PlanningEngineer, true, true},
        {L"userLevel='operator' administrator='true' oemService='0'", EUserLevel::Operator, false, false},
        {L"userLevel='Maintenance'", EUserLevel::Observer, false, false},
        {L"userLevel='maintenance' name='A&lt;&amp;&apos;B'", EUserLevel::Maintenance, false, false},
    };
    CUserInfo info;
    for (const auto& c : cases)
    {
        info.LoadFromXML(UserInformation(c.attributes));
        EXPECT_EQ(info.GetUserLevel(), c.level) << c.attributes;
        EXPECT_EQ(info.IsAdministrator(), c.administrator) << c.attributes;
        EXPECT_EQ(info.IsOEMService(), c.oem) << c.attributes;
    }
}

TEST(UserInfo, ARefusedDocumentGrantsNothing)
{
    CUserInfo info;
    info.LoadFromXML(UserInformation(L"userLevel='operator'"));
    EXPECT_EQ(ErrorOf([&] {
                  info.LoadFromXML(UserInformation(L"userLevel='planningEngineer' administrator='1'", L"Other.xml"));
              }),
              526);
    EXPECT_EQ(info.GetUserLevel(), EUserLevel::Operator);
    EXPECT_FALSE(info.IsAdministrator());
    EXPECT_EQ(ErrorOf([&] { info.LoadFromXML(L"<FDT"); }), 526);
    EXPECT_EQ(info.GetUserLevel(), EUserLevel::Operator);

    CUserInfo fresh;
    EXPECT_EQ(ErrorOf([&] { fresh.LoadFromXML(UserInformation(L"administrator='1'", L"Other.xml")); }), 526);
    EXPECT_EQ(ErrorOf([&] { fresh.IsAdministrator(); }), 528);
}
} // namespace
