/*
 * Sets up a device model around the simulated transmitter and plays the user interface for its
 * methods. Start runs a method through MethodRun; its pages arrive in `notifier`, where each
 * NextPage, Answer or Wait takes the next one, so a test must call them in page order. Answer
 * sends the edited page back through `operations`, and ExpectFinished takes what is left up to the
 * end of the run. NextPage, Wait and ExpectFinished share Countdown to tell the ticks of a delay
 * from ordinary pages.
 */
#include "FamilyDeviceSupport.h"

#include "dtm_server/DTMSpecific/CommandTable.h"
#include "dtm_server/DTMSpecific/MenuInitializer.h"
#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "dtm_server/DTMSpecific/ParameterTable.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include "FamilyTablesSupport.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "platform/idl/NotificationIds.h"
#include "tests/support/ProductTexts.h"

#include <objbase.h>

#include <bit>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{
std::wstring Widen(const std::string& utf8)
{
    // MultiByteToWideChar treats a source length of zero as an error, so empty text returns before
    // the call.
    if (utf8.empty())
        return {};
    // The first call has no output buffer and only measures. The length is given explicitly, so no
    // terminator is counted or written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

} // namespace

std::vector<std::pair<std::wstring, std::wstring>> FamilyTexts(const char* name)
{
    std::ifstream file(std::string(QUOLAN_TEXTS_DIR) + "/" + name, std::ios::binary);
    // A file that cannot be opened throws, so it does not pass for a file without texts.
    if (!file)
        throw std::runtime_error(std::string("cannot read ") + name);
    std::ostringstream content;
    content << file.rdbuf();
    std::wstring text = Widen(content.str());
    // The loader takes the text as it stands; the declaration names an encoding it no longer has.
    if (const auto end = text.find(L"?>"); text.rfind(L"<?xml", 0) == 0 && end != std::wstring::npos)
        text.erase(0, end + 2);
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
    const XmlNodeListPtr entries = SelectNodes(*document.Get(), L"//text");
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    for (long i = 0; i < XmlDom::Length(*entries.Get()); ++i)
    {
        const XmlNodePtr entry = XmlDom::Item(*entries.Get(), i);
        texts.emplace_back(CXMLUtilities::GetAttributeValue(entry.Get(), L"", L"key", true),
                           CXMLUtilities::GetNodeValue(entry.Get(), L"locale/text()", false));
    }
    return texts;
}

namespace
{

constexpr const wchar_t* DelayMark = L"\nDelay for ";

// The countdown of a delay page: its message and the seconds left.
std::optional<std::pair<std::wstring, int>> Countdown(const std::wstring& message)
{
    const auto mark = message.find(DelayMark);
    if (mark == std::wstring::npos)
        return std::nullopt;
    // "Returning the device output to normal operation.\nDelay for 3 s" gives the sentence and 3:
    // stoi stops at the blank before the unit.
    return std::pair{message.substr(0, mark), std::stoi(message.substr(mark + std::wcslen(DelayMark)))};
}
} // namespace

void LoadFamilyTexts()
{
    static std::once_flag loaded;
    // An exception while loading leaves the flag unset, so the next caller tries again.
    std::call_once(loaded, [] {
        for (const char* name : {"Parameters.en.xml", "Menus.en.xml", "Methods.en.xml"})
            for (const auto& [key, text] : FamilyTexts(name))
                GetLanguageSupport().SetText(key, text);
    });
}

MethodExchangeStatus CServiceCommandChannel::ExecuteCommand(const MethodCommand& command)
{
    const CHARTDataExchangeResult result =
        m_service.ExecuteCommand(CCommandIdentifier(command.number, command.transaction));
    // The hook runs before the method gets its status. It can change what the exchange stored, but
    // the status returned below was already taken.
    if (afterExchange)
        afterExchange(command.number);
    return {result.deviceStatus, result.isCommandResponse == 1, result.value};
}

// The service fills a result passed by reference here, and afterExchange is not called for raw
// exchanges.
MethodExchangeStatus CServiceCommandChannel::ExecuteCommandRaw(const MethodCommand& command)
{
    CHARTDataExchangeResult result{0, 1, 0};
    m_service.ExecuteCommandRaw(CCommandIdentifier(command.number, command.transaction), result);
    return {result.deviceStatus, result.isCommandResponse == 1, result.value};
}

std::wstring CServiceCommandChannel::FindResponseCodeDescription(int command, int code) const
{
    const CHARTCommand* found = m_service.GetCommandAssembler().GetCommand(command);
    // An unknown command or code ends in an empty string, not in an error.
    const CHARTResponseCode* entry = found ? found->LookupResponseCode(0, code) : nullptr;
    return entry ? entry->GetDescriptionKey() : std::wstring();
}

FamilyDevice::FamilyDevice()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    UseProductTexts();
    // Offline is 1 and online is 2, both as data set id and as key in `parameters`; the online set
    // is the selected one.
    online.SetDataSetId(2);
    offline.SetDataSetId(1);
    parameters.AddVirtualMemory(&offline, 1);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    // The standard parameters come first: the tag must exist before it can be labelled below.
    CreateStandardParameters(online, &services);
    // The standard tag as the device model's standard initializer labels it.
    Online(quolan::Tag).SetLabel(L"STANDARD_HART_TAG_LABEL");
    Online(quolan::Tag).SetHelp(L"STANDARD_HART_TAG_HELP");
    CParameterInitializer(&online, &services, &operations).Initialize();
    CreateStandardParameters(offline, nullptr);
    CParameterInitializer(&offline, nullptr, &operations).Initialize();
    CCommandInitializer(&communication.GetCommandAssembler(), &communication.GetCommandSelector()).Initialize();
    // From here on the exchanges of the service go to the simulated transmitter.
    communication.SetHartAccess(&transport);
    CMethodInitializer(&environment).Initialize();
    CMenuInitializer(&menus).Initialize();
}

FamilyDevice::~FamilyDevice()
{
    // Balances the CoInitializeEx of the constructor.
    CoUninitialize();
}

MethodRun FamilyDevice::Start(const std::wstring& name)
{
    // The name is captured by value because the worker thread may use it after Start has returned.
    // "ui" is the key that NextPage and ExpectFinished expect on the notifications.
    return MethodRun(operations, [name](IMethodOperations& run) { return run.ExecuteMethodByName(name, L"ui"); });
}

std::wstring FamilyDevice::NextPage()
{
    // Kept between calls, because the ticks of one delay may be spread over several of them.
    static thread_local std::pair<std::wstring, int> lastCountdown;
    for (;;)
    {
        const std::optional<Notification> next = notifier.Next();
        if (!next)
        {
            ADD_FAILURE() << "no page within the deadline";
            return {};
        }
        EXPECT_EQ(next->key, L"ui");
        if (next->code != ENotifyMethodPage)
        {
            ADD_FAILURE() << "a notification " << next->code << " where a page was expected";
            return {};
        }
        // A running delay sends its page once a second: only the first of each delay counts.
        if (const auto countdown = Countdown(MessageOf(next->text)))
        {
            // A repeat has the same message and fewer seconds. Of the ticks 3, 2, 1 only 3 is
            // returned; a new delay with the same message starts at 3 again, which is not below 1,
            // and so counts.
            const bool repeat = countdown->first == lastCountdown.first && countdown->second < lastCountdown.second;
            lastCountdown = *countdown;
            if (repeat)
                continue;
        }
        else
            lastCountdown = {};
        return next->text;
    }
}

std::wstring FamilyDevice::Answer(const std::wstring& clicked, const std::wstring& value)
{
    return Answer(clicked, [&] { return value; });
}

// The page itself becomes the answer: the clicked button and the value are written into its
// Response element and the whole document is sent back. The result is the text of the page just
// answered, not of the one that follows.
std::wstring FamilyDevice::Answer(const std::wstring& clicked, const std::function<std::wstring()>& makeValue)
{
    const std::wstring page = NextPage();
    if (page.empty())
        return {};
    const XmlDocumentPtr answer = GetXMLLoader().LoadFromString(page, false, g_NullNamespaceManager);
    CXMLUtilities::SetAttributeValue(answer.Get(), L"//Response", L"clicked", clicked);
    const std::wstring value = makeValue();
    // Without a value the attribute stays as the page brought it.
    if (!value.empty())
        CXMLUtilities::SetAttributeValue(answer.Get(), L"//Response/Value", L"value", value);
    EXPECT_TRUE(operations.SetMethodResponse(XmlDom::Xml(*answer.Get())));
    return MessageOf(page);
}

// Returns at the first tick, with the countdown cut off the message. The later ticks are dropped
// by the next NextPage or ExpectFinished.
std::wstring FamilyDevice::Wait()
{
    const std::wstring message = MessageOf(NextPage());
    const auto countdown = Countdown(message);
    EXPECT_TRUE(countdown) << "not a delay: " << testing::PrintToString(message);
    return countdown ? countdown->first : message;
}

void FamilyDevice::ExpectFinished(std::future<bool>& run)
{
    for (;;)
    {
        const std::optional<Notification> next = notifier.Next();
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(next) << "no end of the method within the deadline";
        if (next->code == ENotifyMethodPage && Countdown(MessageOf(next->text)))
            continue; // the last ticks of a delay
        ASSERT_EQ(next->code, ENotifyMethodFinished) << testing::PrintToString(MessageOf(next->text));
        EXPECT_EQ(next->key, L"ui");
        break;
    }
    // The notification may come before the worker has returned, so the future gets a deadline of
    // its own; get() alone would wait without limit. It also consumes the result, so a run can be
    // checked only once.
    ASSERT_EQ(run.wait_for(Deadline), std::future_status::ready);
    EXPECT_TRUE(run.get());
}

std::wstring FamilyDevice::MessageOf(const std::wstring& page)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(page, false, g_NullNamespaceManager);
    const std::wstring label = CXMLUtilities::GetNodeValue(document.Get(), L"//ControlData/@label", false);
    // Pages without a labelled ControlData, such as those with a combo box, are read from the
    // second place.
    if (!label.empty())
        return label;
    return CXMLUtilities::GetNodeValue(document.Get(), L"//FdtComboBoxControl/@label", false);
}

std::vector<LoggedRequest> FamilyDevice::Sent(std::uint8_t command) const
{
    return device.RequestsOf(command);
}

std::vector<std::uint8_t> FloatBytes(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // 4.0F has the bits 0x40800000 and becomes 40 80 00 00.
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

float FloatAt(const std::vector<std::uint8_t>& data, std::size_t offset)
{
    // NaN fails every comparison for nearness, so a reply that is too short fails the test instead
    // of being read past its end.
    if (data.size() < offset + 4)
        return std::numeric_limits<float>::quiet_NaN();
    // Widened before the shift: a byte of 0x80 or more would otherwise reach the sign bit of an
    // int.
    const std::uint32_t bits = std::uint32_t{data[offset]} << 24 | std::uint32_t{data[offset + 1]} << 16 |
                               std::uint32_t{data[offset + 2]} << 8 | data[offset + 3];
    return std::bit_cast<float>(bits);
}

// Goes past the communication service, so the reply is not stored in either data set. No reply or
// a status other than 0 fails the test.
std::vector<std::uint8_t> FamilyDevice::Ask(std::uint8_t command, const std::vector<std::uint8_t>& request)
{
    const auto reply = device.Exchange(command, request);
    EXPECT_TRUE(reply && reply->status == 0) << "command " << int{command};
    return reply ? reply->data : std::vector<std::uint8_t>{};
}

std::wstring FamilyDevice::StartPage(const wchar_t* help)
{
    return std::wstring(help ? help : L"There is no description of this procedure.") +
           L"\n\nPress OK to start, or Cancel to leave without a change.";
}
