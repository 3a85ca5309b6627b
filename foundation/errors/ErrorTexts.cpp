/*
 * Keeps the table that turns a numeric error code into its English text. The constructor copies
 * the constant rows into a map, and from then on lookups and replacements go to that map only, so
 * the constant array never changes. One mutex guards the map for readers and writers alike.
 * GetErrorTexts hands out the single shared instance through its abstract interface, so a text
 * replaced by one caller is seen by every later lookup in the process.
 */
#include "foundation/errors/ErrorTexts.h"

#include <utility>

namespace
{
// One row of the constant table. The text pointer refers to a string literal, so a row owns
// nothing and the whole array can be built at compile time.
struct ErrorText
{
    std::uint16_t code;
    const wchar_t* text;
};

// The system's own texts, spelling included.
constexpr ErrorText defaultTexts[] = {
    {512, L"Not specified"},
    {513, L"Invalid index"},
    {514, L"Invalid conversion"},
    {515, L"Out of memory"},
    {516, L"Unknown error"},
    {517, L"Internal implementation error"},
    {518, L"Invalid state transition"},
    {519, L"Missing Resource"},
    {520, L"Language is not supported"},
    {521, L"Missing Registry Entry"},
    {522, L"Stream error"},
    {523, L"Invalid Key"},
    {524, L"Item was not found in the collection"},
    {525, L"Operation rejected by the state machine"},
    {526, L"Invalid XML format"},
    {527, L"FDT schema path is not available"},
    {528, L"Class is not initialized"},
    {529, L"DataSet is locked"},
    {530, L"Function not found"},
    {531, L"Not supported"},
    {532, L"Function does not support an ActiveX control"},
    {533, L"Function does not support documentation"},
    {534, L"Failed to create a COM object"},
    {535, L"The ActiveX ProgId is not valid"},
    {536, L"No protocols available"},
    {537, L"DTM has open view(s)"},
    {538, L"DTM is busy"},
    {539, L"DTM is not found in the topology"},
    {540, L"Requested interface is not supported"},
    {541, L"The parameter document was not accepted"},
    {542, L"Invalid Communication Pointer"},
    {543, L"Cannot create object"},
    {544, L"Failed to create thread"},
    {545, L"Missing attribute in XML"},
    {546, L"Invalid communication reference"},
    {547, L"InvokeId was modified"},
    {548, L"Interface cannot be registered to the global interface table"},
    {549, L"Catched COM wrapper exception"},
    {550, L"Catched standard C++ exception"},
    {551, L"Invalid function argument"},
    {552, L"Expected XML element not found"},
    {553, L"Type mismatch"},
    {554, L"Unknown type"},
    {555, L"Invalid communication data"},
    {556, L"Requested information is not available"},
    {557, L"Protocol is not supported"},
    {558, L"Invalid XPath"},
    {559, L"Tag contains an invalid character"},
    {560, L"Unknown Parameter"},
    {561, L"DataSet cannot be locked"},
    {562, L"DataSet cannot be unlocked"},
    {563, L"FDT communication error"},
    {564, L"DPV1 error code"},
    {565, L"Timeout"},
    {566, L"Connection aborted"},
    {567, L"Request denied"},
    {568, L"No response available"},
    {569, L"Channel parameters not accepted"},
    {570, L"No job found for request"},
    {571, L"Unsupported FDT version"},
    {572, L"Missing File"},
    {573, L"Schema version error"},
    {574, L"Protocol specific schema not found"},
    {575, L"Device type not supported"},
    {576, L"Channel scan operation failed"},
    {577, L"Channel is protected and cannot be modified"},
    {578, L"No connection is established"},
    {579, L"Unexpected response received"},
    {580, L"Insufficient COM marshaling"},
    {581, L"The file content is unexpected"},
    {582, L"The requested channel object was not found"},
    {583, L"Call to Frame Application returned an error or was not accepted"},
    {584, L"Unknown exported variable detected in parameters document"},
    {585, L"Permission not granted due to user level"},
};
// Codes 512 to 585 make 585 - 512 + 1 = 74 rows. A row added or dropped without changing this
// number stops the build. Only the count is checked: a code entered twice in place of another
// would still pass.
static_assert(std::size(defaultTexts) == 74);
} // namespace

CDefaultErrorTextsImpl::CDefaultErrorTextsImpl()
{
    // No lock is needed here, since no other thread can reach the object before its constructor
    // ends. emplace keeps the first entry of a code, so a second row with the same code would be
    // ignored.
    for (const auto& [code, text] : defaultTexts)
        m_texts.emplace(code, text);
}

void CDefaultErrorTextsImpl::AddText(std::uint16_t code, std::wstring text)
{
    std::lock_guard lock(m_lock);
    // Unlike emplace in the constructor, insert_or_assign replaces a text that is already there,
    // which is how a default text gets overridden.
    m_texts.insert_or_assign(code, std::move(text));
}

std::wstring CDefaultErrorTextsImpl::GetText(std::uint16_t code) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_texts.find(code);
    // The result is a copy made while the lock is still held, so a later AddText for the same code
    // cannot change or free the text a caller already has. An unknown code, such as 600 before
    // anyone adds it, gives the marker text instead of an exception.
    return found != m_texts.end() ? found->second : L"_not_found_";
}

CDefaultErrorTexts& GetErrorTexts()
{
    // A function-local static is built once even when several threads make the first call
    // together.
    static CDefaultErrorTextsImpl texts;
    return texts;
}
