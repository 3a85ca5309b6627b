#include "DeviceModel/commands/CommandModel.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlSelection.h"

const CHARTResponseCode* CHARTTransaction::FindResponseCode(int code) const
{
    const auto found = m_responseCodes.find(code);
    return found == m_responseCodes.end() ? nullptr : &found->second;
}

CTransaction* CCommand::GetTransaction(int number) const
{
    const auto found = m_transactions.find(number);
    return found == m_transactions.end() ? nullptr : found->second.get();
}

CTransaction& CCommand::RequireTransaction(int number) const
{
    if (auto* transaction = GetTransaction(number))
        return *transaction;
    ThrowError(EFrameworkError::InvalidArgument,
               L"Command " + m_name + L" has no transaction " + CConversions::to_string(number));
}

CHARTCommand::CHARTCommand(int number)
    : CCommand(CConversions::to_string(static_cast<unsigned>(number))), m_number(number)
{
    m_transactions.emplace(0, std::make_unique<CHARTTransaction>(0));
}

int CHARTCommand::AddTransaction(int number)
{
    if (number == 0)
    {
        if (m_nextAutomaticNumber == 0)
        {
            m_nextAutomaticNumber = 1;
            return 0;
        }
        number = m_nextAutomaticNumber++;
    }
    m_transactions.insert_or_assign(number, std::make_unique<CHARTTransaction>(number));
    return number;
}

CTransactionItem CHARTCommand::Item(int parameterId, std::uint32_t bitMask, int indexValue, int bitGroupWidth)
{
    return {.parameterId = parameterId, .indexValue = indexValue, .bitMask = bitMask, .bitGroupWidth = bitGroupWidth};
}

void CHARTCommand::AddRequestItem(int parameterId, int transaction, std::uint32_t bitMask, int indexValue,
                                  int bitGroupWidth)
{
    RequireTransaction(transaction).AddRequestItem(Item(parameterId, bitMask, indexValue, bitGroupWidth));
}

void CHARTCommand::AddReplyItem(int parameterId, int transaction, std::uint32_t bitMask, int indexValue,
                                int bitGroupWidth)
{
    RequireTransaction(transaction).AddReplyItem(Item(parameterId, bitMask, indexValue, bitGroupWidth));
}

void CHARTCommand::AddRequestConstant(int byteValue, int transaction)
{
    RequireTransaction(transaction).AddRequestConstant(byteValue);
}

void CHARTCommand::AddReplyConstant(int byteValue, int transaction)
{
    RequireTransaction(transaction).AddReplyConstant(byteValue);
}

void CHARTCommand::AddResponseCode(CHARTResponseCode responseCode)
{
    m_responseCodes.insert_or_assign(responseCode.GetResponseCode(), std::move(responseCode));
}

const CHARTResponseCode* CHARTCommand::FindResponseCode(int code) const
{
    const auto found = m_responseCodes.find(code);
    return found == m_responseCodes.end() ? nullptr : &found->second;
}

const CHARTResponseCode* CHARTCommand::LookupResponseCode(int transaction, int code) const
{
    if (const auto* hart = dynamic_cast<const CHARTTransaction*>(GetTransaction(transaction)))
        if (const auto* entry = hart->FindResponseCode(code))
            return entry;
    return FindResponseCode(code);
}

void CCommandIdentifierHelper::ReadFromXML(const std::wstring& xml)
{
    const auto document = GetXMLLoader().LoadFromString(xml, false, g_NullNamespaceManager);
    const auto element = SelectNode(*document.Get(), L"CommandIdentifier");
    if (!element)
        return;
    const auto command = CXMLUtilities::GetAttributeValue(element.Get(), L".", L"commandNumber", false);
    const auto transaction = CXMLUtilities::GetAttributeValue(element.Get(), L".", L"commandTransaction", false);
    // Both convert before either is kept, so a bad fragment leaves the last read whole.
    const auto commandNumber = CConversions::to_unsigned_char(command, 10);
    const auto transactionNumber = CConversions::to_unsigned_char(transaction, 10);
    m_command = commandNumber;
    m_transaction = transactionNumber;
}
