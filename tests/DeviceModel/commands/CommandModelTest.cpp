#include "DeviceModel/commands/CommandStore.h"
#include "DeviceModel/parameters/Parameters.h"
#include "foundation/errors/BaseException.h"
#include "tests/support/ProductTexts.h"

#include <gmock/gmock.h>

#include <objbase.h>

#include <stdexcept>

namespace
{
TEST(CommandModel, NewCommandIsNamedByItsNumberAndHoldsTransactionZero)
{
    CHARTCommand command(48);
    EXPECT_EQ(command.GetName(), L"48");
    EXPECT_EQ(command.GetNumber(), 48);
    ASSERT_NE(command.GetTransaction(0), nullptr);
    EXPECT_TRUE(command.GetTransaction(0)->GetRequestItems().empty());
    EXPECT_TRUE(command.GetTransaction(0)->GetReplyItems().empty());
    EXPECT_EQ(command.GetTransaction(1), nullptr);

    const CTransaction* constructed = command.GetTransaction(0);
    EXPECT_EQ(command.AddTransaction(0), 0);
    EXPECT_EQ(command.GetTransaction(0), constructed) << "the first automatic number names the existing one";
    EXPECT_EQ(command.AddTransaction(0), 1);
    EXPECT_NE(command.GetTransaction(1), nullptr);
    EXPECT_EQ(command.AddTransaction(0), 2);
}

TEST(CommandModel, ExplicitTransactionIsReplacedEmpty)
{
    CHARTCommand command(130);
    EXPECT_EQ(command.AddTransaction(5), 5);
    command.AddReplyItem(7, 5);
    EXPECT_EQ(command.AddTransaction(5), 5);
    EXPECT_TRUE(command.GetTransaction(5)->GetReplyItems().empty());
}

TEST(CommandModel, ItemsKeepFrameOrderAndTheirKinds)
{
    CHARTCommand command(3);
    command.AddTransaction(0);
    command.AddRequestConstant(0xFE, 0);
    command.AddRequestItem(11, 0, 0xF0);
    command.AddReplyItem(12, 0);
    command.AddReplyConstant(0x00, 0);
    command.GetTransaction(0)->AddReplyItem(
        {.parameterId = 40, .kind = ETransactionItemKind::ELocalVariable, .indexList = {{2, false}}});

    const auto& request = command.GetTransaction(0)->GetRequestItems();
    ASSERT_EQ(request.size(), 2u);
    EXPECT_EQ(request[0].kind, ETransactionItemKind::EConstant);
    EXPECT_EQ(request[0].constant, 0xFE);
    EXPECT_EQ(request[1].kind, ETransactionItemKind::EParameter);
    EXPECT_EQ(request[1].parameterId, 11);
    EXPECT_EQ(request[1].bitMask, 0xF0u);
    EXPECT_EQ(request[1].indexValue, -1);

    const auto& reply = command.GetTransaction(0)->GetReplyItems();
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[2].kind, ETransactionItemKind::ELocalVariable);
    EXPECT_EQ(reply[2].indexList.size(), 1u);
}

TEST(CommandModel, AddingToAMissingTransactionIsRefused)
{
    CHARTCommand command(3);
    try
    {
        command.AddReplyItem(1, 4);
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 551);
    }
    EXPECT_EQ(command.GetTransaction(4), nullptr);
}

TEST(CommandModel, LaterResponseCodeReplacesEarlier)
{
    CHARTCommand command(6);
    command.AddResponseCode(16, 3, L"access_restricted");
    command.AddResponseCode(16, 4, L"in_write_protect_mode");
    const auto* entry = command.FindResponseCode(16);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetType(), 4);
    EXPECT_EQ(entry->GetDescriptionKey(), L"in_write_protect_mode");
    EXPECT_TRUE(entry->IsShownToUser());
    EXPECT_EQ(command.LookupResponseCode(0, 16), entry);
    EXPECT_EQ(command.LookupResponseCode(0, 17), nullptr);
}

TEST(CommandModel, IdentifierCopiesAreIndependent)
{
    auto source = std::make_unique<CCommandIdentifier>(48, 0);
    source->RequestIndices().push_back({5, 2});
    const CCommandIdentifier copy = *source;
    source.reset();
    EXPECT_EQ(copy.GetCommandNumber(), 48);
    ASSERT_EQ(copy.RequestIndices().size(), 1u);
    EXPECT_EQ(copy.RequestIndices()[0].value, 2);

    const CCommandIdentifier empty;
    EXPECT_EQ(empty.GetCommandNumber(), -1);
    EXPECT_EQ(empty.GetTransactionNumber(), -1);
}

class CommandIdentifierXml : public testing::Test
{
protected:
    CommandIdentifierXml() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~CommandIdentifierXml() override { CoUninitialize(); }
};

TEST_F(CommandIdentifierXml, ReadsNumberAndTransaction)
{
    CCommandIdentifierHelper helper;
    helper.ReadFromXML(L"<CommandIdentifier commandNumber='48' commandTransaction='0'/>");
    EXPECT_EQ(helper.GetCommandNumber(), 48);
    EXPECT_EQ(helper.GetTransactionNumber(), 0);

    helper.ReadFromXML(L"<Other commandNumber='3' commandTransaction='1'/>");
    EXPECT_EQ(helper.GetIdentifier(), CCommandIdentifier(48, 0)) << "a missing element keeps the last read";
}

TEST_F(CommandIdentifierXml, NumberAbove255IsOutOfRange)
{
    CCommandIdentifierHelper helper;
    try
    {
        helper.ReadFromXML(L"<CommandIdentifier commandNumber='300' commandTransaction='0'/>");
        FAIL() << "no error";
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), "Value is out of range");
    }
}

TEST(CommandStore, RegistersTheCommandNameAndKeepsTheFirstCommand)
{
    CCommonServices services;
    CCommandStore store(services);
    auto first = std::make_unique<CHARTCommand>(48);
    const CCommand* kept = first.get();
    EXPECT_TRUE(store.AddCommand(std::move(first), 48));
    EXPECT_EQ(services.GetNameLookup().GetNameForID(30048), L"48");
    EXPECT_FALSE(store.AddCommand(std::make_unique<CHARTCommand>(48), 48));
    EXPECT_EQ(store.GetCommand(48), kept);
    EXPECT_EQ(store.GetCommand(3), nullptr);
}

TEST(CommandStore, NameIdentifiers)
{
    struct Row
    {
        int number;
        int identifier;
    };
    constexpr Row rows[] = {{0, 30000}, {48, 30048}, {29998, 59998}, {29999, 29999}, {-5, -5}};
    for (const auto& row : rows)
        EXPECT_EQ(CCommandStore::NameIdentifier(row.number), row.identifier) << row.number;
}

TEST(CommandSelector, FirstRegisteredIdentifierWins)
{
    CCommonServices services;
    CCommandSelector selector(services);
    selector.AddCommandIdentifier(7, 3, 0, false);
    selector.AddCommandIdentifier(7, 9, 0, false);
    selector.AddCommandIdentifier(8, 35, 0, true);

    EXPECT_EQ(selector.GetCommandIdentifierForParameter(7, false), CCommandIdentifier(3, 0));
    EXPECT_EQ(selector.GetCommandIdentifiersForParameter(7, false).size(), 2u);
    EXPECT_FALSE(selector.HasReadCommand(8));
    EXPECT_TRUE(selector.HasWriteCommand(8));
}

TEST(CommandSelector, MissingReadCommandRaisesTheLanguageText)
{
    UseProductTexts();
    CCommonServices services;
    CCommandSelector selector(services);
    selector.AddCommandIdentifier(8, 35, 0, true);
    try
    {
        selector.GetCommandIdentifierForParameter(8, false);
        FAIL() << "no error";
    }
    catch (const CBaseException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 512);
        EXPECT_EQ(error.GetMessage(), L"This value cannot be read from the device.");
        EXPECT_THAT(error.GetSource(), testing::HasSubstr(L"CCommandSelector::GetCommandIdentifierForParameter"));
    }
    EXPECT_THROW(selector.GetCommandIdentifiersForParameter(8, false), std::runtime_error);
}
} // namespace
