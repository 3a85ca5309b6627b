// The user dialog as the frame receives it: one FDTUserMessage per message, its attribute texts
// from the FDT enumerations, and the pressed button read back from the answer.
#include "fdt/base/UserDialog.h"

#include "BaseTestSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "tests/fdt/services/ServiceMocks.h"

#include <gmock/gmock.h>

namespace
{
using testing::_;
using testing::Return;
using testing::SaveArg;

// Reads one value from a document by XPath. It is loaded with the FDT namespace manager, so that a
// query can use prefixes such as fdt.
std::wstring Value(const std::wstring& document, std::wstring_view query)
{
    const auto loaded = GetXMLLoader().LoadFromString(document, false, g_FdtNamespaceManager);
    return CXMLUtilities::GetNodeValue(loaded.Get(), query, true);
}

// Builds the frame's reply with the button as its resultMessage. The name is inserted without
// escaping, so it must not contain quotes or markup.
std::wstring Answer(std::wstring_view button)
{
    return L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml'><FDTUserAnswer resultMessage='" + std::wstring(button) +
           L"'/></FDT>";
}

class UserDialog : public testing::Test
{
protected:
    BaseTest::Apartment apartment;
    // Being strict, it fails a test on any call without an expectation, so each dialog shown needs
    // one of its own.
    testing::StrictMock<MockContainerServices> services;
    CUserDialog dialog{&services};
    std::wstring sent;
};

TEST_F(UserDialog, AMessageHasTheOneOkButtonAndTheTextsAsTyped)
{
    // Stores the document for the queries below and then answers without a button; ShowMessage
    // must accept that.
    EXPECT_CALL(services, UserDialog(_)).WillOnce(testing::DoAll(SaveArg<0>(&sent), Return(L"")));
    // The texts contain characters reserved in XML. Reading them back unchanged shows that they
    // were escaped exactly once on the way.
    dialog.ShowMessage(0, L"It's A&B", L"x < y & 'z'");
    EXPECT_EQ(L"messageExclamation", Value(sent, L"//FDTUserMessage/@messageType"));
    EXPECT_EQ(L"buttonsOk", Value(sent, L"//FDTUserMessage/@messageButtons"));
    EXPECT_EQ(L"buttonOk", Value(sent, L"//FDTUserMessage/@messageDefault"));
    EXPECT_EQ(L"It's A&B", Value(sent, L"//FDTUserMessage/@title"));
    EXPECT_EQ(L"x < y & 'z'", Value(sent, L"//FDTUserMessage/TextLine/@fdt:string"));
    const auto loaded = GetXMLLoader().LoadFromString(sent, false, g_FdtNamespaceManager);
    EXPECT_EQ(1, XmlDom::Length(*SelectNodes(*loaded.Get(), L"//TextLine").Get()));
}

TEST_F(UserDialog, AMessageWithoutServicesReachesTheCaller)
{
    // The missing services must surface as an exception to the caller and not be swallowed.
    CUserDialog orphan(nullptr);
    EXPECT_THROW(orphan.ShowMessage(1, L"t", L"x"), CBaseException);
}

struct DialogCase
{
    std::int32_t type;
    std::int32_t buttons;
    // Counts the buttons from 0, while result counts them from 1 and keeps 0 for no button. Abort
    // is thus 0 here and 1 as a result, and Ok is 3 here and 4 there.
    std::int32_t preselected;
    const wchar_t* answer;
    const wchar_t* typeText;
    const wchar_t* buttonsText;
    const wchar_t* defaultText;
    std::int32_t result;
};

TEST_F(UserDialog, TheDialogSendsItsEnumerationTextsAndMapsTheAnswer)
{
    // In the first row type 2 becomes messageQuestion, buttons 4 become buttonsYesNo and
    // preselected 5 becomes buttonYes, while the answer buttonNo gives 7. The row with 9 and 9 is
    // out of range and falls back to messageInformation and buttonsOk.
    constexpr DialogCase cases[] = {
        {2, 4, 5, L"buttonNo", L"messageQuestion", L"buttonsYesNo", L"buttonYes", 7},
        {3, 0, 0, L"buttonAbort", L"messageStop", L"buttonsAbortRetryIgnore", L"buttonAbort", 1},
        {1, 3, 1, L"buttonRetry", L"messageInformation", L"buttonsRetryCancel", L"buttonRetry", 2},
        {0, 5, 4, L"buttonCancel", L"messageExclamation", L"buttonsYesNoCancel", L"buttonCancel", 5},
        {9, 9, 3, L"buttonOk", L"messageInformation", L"buttonsOk", L"buttonOk", 4},
        {2, 2, 6, L"nobutton", L"messageQuestion", L"buttonsOkCancel", L"buttonNo", 0},
        // Exact comparison: a letter in another case is no button.
        {1, 1, 3, L"ButtonOk", L"messageInformation", L"buttonsOk", L"buttonOk", 0},
    };
    for (const DialogCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.answer)));
        // Set anew for each row, since it is good for one call only and the answer differs.
        // SaveArg overwrites the document of the row before.
        EXPECT_CALL(services, UserDialog(_)).WillOnce(testing::DoAll(SaveArg<0>(&sent), Return(Answer(c.answer))));
        EXPECT_EQ(c.result, dialog.ShowDialog(c.type, L"Title", L"Text", c.buttons, c.preselected));
        EXPECT_EQ(c.typeText, Value(sent, L"//FDTUserMessage/@messageType"));
        EXPECT_EQ(c.buttonsText, Value(sent, L"//FDTUserMessage/@messageButtons"));
        EXPECT_EQ(c.defaultText, Value(sent, L"//FDTUserMessage/@messageDefault"));
    }
}

TEST_F(UserDialog, AnAnswerThatCannotBeReadIsNoButton)
{
    for (const wchar_t* answer : {L"", L"<FDT", L"<FDT><FDTUserAnswer/></FDT>"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(answer)));
        // Counted afresh for each answer, because every unreadable one must add exactly one such
        // log line. Broken markup and an answer without resultMessage both give 0, the same result
        // as an unknown button.
        const int logged = BaseTest::CountInLog("Level: 1");
        EXPECT_CALL(services, UserDialog(_)).WillOnce(Return(answer));
        EXPECT_EQ(0, dialog.ShowDialog(2, L"t", L"x", 4, 5));
        EXPECT_EQ(logged + 1, BaseTest::CountInLog("Level: 1"));
    }
}
} // namespace
