#pragma once
// The HART commands the DTM can send, as data: per command its transactions, per transaction the
// request items (what goes into the request data) and the reply items (what the reply data
// carries), and the response codes the device may answer with.
//
// Built once by the device family's command table while the device model starts, then read
// only, from any thread and without a lock.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class ETransactionItemKind : std::int32_t
{
    EParameter = 0,     // a device parameter by identifier
    EConstant = 1,      // one constant byte; in a reply, one byte that is skipped
    ELocalVariable = 2, // an element of an index array or collection, selected by the index list
};

// One step of an index list. With `isParameter` and a value other than -1 the value names the
// parameter whose current value is the index; otherwise the value is the index.
struct CIndexEntry
{
    std::int32_t value = -1;
    bool isParameter = false;
};

struct CTransactionItem
{
    std::int32_t parameterId = 0;
    std::int32_t constant = 0; // only the low byte is sent
    ETransactionItemKind kind = ETransactionItemKind::EParameter;
    std::int32_t indexValue = -1; // carried with the item; nothing reads it
    // Not 0: the item holds only these bits of a bit group shared with its neighbours.
    std::uint32_t bitMask = 0;
    // Byte length of the bit group; 0 derives it from the mask.
    std::int32_t bitGroupWidth = 0;
    std::vector<CIndexEntry> indexList; // ELocalVariable only
};

// Response-code types: 0 success, 1 and 2 warnings, 3 to 6 errors shown to the user.
class CHARTResponseCode
{
public:
    CHARTResponseCode(std::int32_t code, std::int32_t type, std::wstring descriptionKey, std::wstring helpKey = {})
        : m_type(type), m_code(code), m_descriptionKey(std::move(descriptionKey)), m_helpKey(std::move(helpKey))
    {}
    virtual ~CHARTResponseCode() = default;

    std::int32_t GetType() const { return m_type; }
    std::int32_t GetResponseCode() const { return m_code; }
    const std::wstring& GetDescriptionKey() const { return m_descriptionKey; }
    const std::wstring& GetHelpKey() const { return m_helpKey; }
    bool IsShownToUser() const { return m_type >= 3 && m_type <= 6; }

private:
    std::int32_t m_type;
    std::int32_t m_code;
    std::wstring m_descriptionKey;
    std::wstring m_helpKey;
};

// Response code 32: the device is busy and has not acted on the request.
inline constexpr std::uint8_t ResponseCodeBusy = 32;
// Device-status bit: the device has more status (command 48) to tell.
inline constexpr std::uint8_t DeviceStatusMoreStatusAvailable = 0x10;
inline constexpr int CommandReadAdditionalStatus = 48;

class CTransaction
{
public:
    explicit CTransaction(std::int32_t number) : m_number(number) {}
    virtual ~CTransaction() = default;
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    std::int32_t GetNumber() const { return m_number; }
    const std::vector<CTransactionItem>& GetRequestItems() const { return m_request; }
    const std::vector<CTransactionItem>& GetReplyItems() const { return m_reply; }

    void AddRequestItem(CTransactionItem item) { m_request.push_back(std::move(item)); }
    void AddReplyItem(CTransactionItem item) { m_reply.push_back(std::move(item)); }
    void AddRequestConstant(int byteValue) { m_request.push_back(Constant(byteValue)); }
    void AddReplyConstant(int byteValue) { m_reply.push_back(Constant(byteValue)); }

private:
    static CTransactionItem Constant(int byteValue)
    {
        return {.constant = byteValue, .kind = ETransactionItemKind::EConstant};
    }

    std::int32_t m_number;
    std::vector<CTransactionItem> m_request;
    std::vector<CTransactionItem> m_reply;
};

class CHARTTransaction : public CTransaction
{
public:
    using CTransaction::CTransaction;
    // Transaction-level codes; the command tables define none, so a lookup falls through to the
    // command's own codes.
    const CHARTResponseCode* FindResponseCode(int code) const;

private:
    std::map<std::int32_t, CHARTResponseCode> m_responseCodes;
};

class CCommand
{
public:
    explicit CCommand(std::wstring name) : m_name(std::move(name)) {}
    virtual ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    const std::wstring& GetName() const { return m_name; }
    // None for a number the command lacks.
    CTransaction* GetTransaction(int number) const;

protected:
    // The transaction under `number`; error 551 when the command lacks it.
    CTransaction& RequireTransaction(int number) const;

    std::map<std::int32_t, std::unique_ptr<CTransaction>> m_transactions;
    std::int32_t m_nextAutomaticNumber = 0;

private:
    std::wstring m_name;
};

// A HART command: named by its number ("48"), created with its transaction 0.
class CHARTCommand : public CCommand
{
public:
    explicit CHARTCommand(int number);

    int GetNumber() const { return m_number; }

    // A number other than 0 (re)creates that transaction empty. 0 hands out the automatic
    // numbers: the first call names the transaction the constructor made (0), later calls create
    // 1, 2, 3 and so on, replacing a transaction already held under that number.
    int AddTransaction(int number);

    // The adders throw 551 for a transaction the command lacks.
    void AddRequestItem(int parameterId, int transaction, std::uint32_t bitMask = 0, int indexValue = -1,
                        int bitGroupWidth = 0);
    void AddReplyItem(int parameterId, int transaction, std::uint32_t bitMask = 0, int indexValue = -1,
                      int bitGroupWidth = 0);
    void AddRequestConstant(int byteValue, int transaction);
    void AddReplyConstant(int byteValue, int transaction);

    // A later entry with the same code replaces the earlier one.
    void AddResponseCode(CHARTResponseCode responseCode);
    void AddResponseCode(int code, int type, std::wstring descriptionKey, std::wstring helpKey = {})
    {
        AddResponseCode(CHARTResponseCode(code, type, std::move(descriptionKey), std::move(helpKey)));
    }
    const CHARTResponseCode* FindResponseCode(int code) const;
    // The command's own entries, by ascending code.
    const std::map<std::int32_t, CHARTResponseCode>& GetResponseCodes() const { return m_responseCodes; }
    // The transaction's entry first, then the command's; none when neither defines the code.
    const CHARTResponseCode* LookupResponseCode(int transaction, int code) const;

private:
    static CTransactionItem Item(int parameterId, std::uint32_t bitMask, int indexValue, int bitGroupWidth);

    int m_number;
    std::map<std::int32_t, CHARTResponseCode> m_responseCodes;
};

// Names one command transaction; travels between the selector, the services and the methods.
class CCommandIdentifier
{
public:
    // An index binding of the identifier's request or reply: no producer fills one yet.
    struct CIndexBinding
    {
        std::int32_t indexParameterId = 0;
        std::int32_t value = 0;
        bool operator==(const CIndexBinding&) const = default;
    };

    CCommandIdentifier() = default;
    CCommandIdentifier(int commandNumber, int transactionNumber)
        : m_command(commandNumber), m_transaction(transactionNumber)
    {}
    virtual ~CCommandIdentifier() = default;
    CCommandIdentifier(const CCommandIdentifier&) = default;
    CCommandIdentifier& operator=(const CCommandIdentifier&) = default;

    int GetCommandNumber() const { return m_command; }
    int GetTransactionNumber() const { return m_transaction; }
    std::vector<CIndexBinding>& RequestIndices() { return m_requestIndices; }
    std::vector<CIndexBinding>& ReplyIndices() { return m_replyIndices; }
    const std::vector<CIndexBinding>& RequestIndices() const { return m_requestIndices; }
    const std::vector<CIndexBinding>& ReplyIndices() const { return m_replyIndices; }

    bool operator==(const CCommandIdentifier&) const = default;

private:
    std::int32_t m_command = -1;
    std::int32_t m_transaction = -1;
    std::vector<CIndexBinding> m_requestIndices;
    std::vector<CIndexBinding> m_replyIndices;
};

// Reads a "<CommandIdentifier commandNumber='48' commandTransaction='0'/>" fragment.
class CCommandIdentifierHelper
{
public:
    virtual ~CCommandIdentifierHelper() = default;

    // A text that does not load is the loader's 526; a number that is not decimal or above 255
    // is the conversion's error. Without the element the values of the last read stay.
    void ReadFromXML(const std::wstring& xml);

    int GetCommandNumber() const { return m_command; }
    int GetTransactionNumber() const { return m_transaction; }
    CCommandIdentifier GetIdentifier() const { return {m_command, m_transaction}; }

private:
    std::int32_t m_command = 0;
    std::int32_t m_transaction = 0;
};
