/*
 * Runs a test method on a worker thread while the test thread plays the user. The method's
 * notifications land in a queue; the test takes them in order with NextPage, edits the page's XML
 * with Answer, and ends with ExpectFinished. The notifier, the log and the sender each guard their
 * records with a mutex of their own, because the worker writes them while the test reads.
 */
#include "MethodTestSupport.h"

#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "platform/idl/NotificationIds.h"

#include <algorithm>
#include <objbase.h>

std::optional<Notification> CRecordingNotifier::Next(std::chrono::milliseconds deadline)
{
    std::unique_lock hold(m_lock);
    // The predicate is tested before the first wait, so a notification that came earlier is
    // returned at once, and a spurious wake-up does not end the wait.
    if (!m_arrived.wait_for(hold, deadline, [&] { return !m_pending.empty(); }))
        return std::nullopt;
    Notification next = m_pending.front();
    m_pending.pop_front();
    return next;
}

std::vector<Notification> CRecordingNotifier::All() const
{
    std::lock_guard hold(m_lock);
    return m_all;
}

void CRecordingNotifier::Push(Notification notification)
{
    std::lock_guard hold(m_lock);
    // Next drains m_pending while m_all keeps the history for All. The copy must come before the
    // move, or the queue would receive an emptied notification.
    m_pending.push_back(notification);
    m_all.push_back(std::move(notification));
    m_arrived.notify_all();
}

void CRecordingServices::Log(int severity, const std::wstring& text, const std::wstring& detail)
{
    std::lock_guard hold(m_lock);
    m_records.push_back({severity, text, detail});
}

bool CRecordingServices::Logged(int severity, const std::wstring& text) const
{
    std::lock_guard hold(m_lock);
    return std::ranges::any_of(m_records, [&](const LogRecord& r) { return r.severity == severity && r.text == text; });
}

std::wstring CRecordingServices::LastDetail() const
{
    std::lock_guard hold(m_lock);
    return m_records.empty() ? std::wstring() : m_records.back().detail;
}

MethodExchangeStatus CFakeSender::ExecuteCommand(const MethodCommand& command)
{
    MethodExchangeStatus reply;
    {
        std::lock_guard hold(m_lock);
        m_sent.push_back(command.number);
        // The index stops at the last entry: with two replies, successive calls use 0, 1, 1. The
        // list must hold at least one reply, or size() - 1 would wrap round.
        reply = replies[std::min(m_next++, replies.size() - 1)];
    }
    // The lock is released by now, so the callback may call Sent(), which takes the same
    // non-recursive mutex.
    if (onSend)
        onSend();
    return reply;
}

// Records the number like ExecuteCommand, but answers with the fixed `additional` status: it
// neither uses up a reply nor calls onSend.
MethodExchangeStatus CFakeSender::ExecuteCommandRaw(const MethodCommand& command)
{
    std::lock_guard hold(m_lock);
    m_sent.push_back(command.number);
    return additional;
}

std::wstring CFakeSender::FindResponseCodeDescription(int command, int code) const
{
    return command == 40 && code == 16 ? L"RC_ACCESS_RESTRICTED" : L"";
}

std::vector<int> CFakeSender::Sent() const
{
    std::lock_guard hold(m_lock);
    return m_sent;
}

MethodTest::MethodTest()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    parameters.AddVirtualMemory(&online, 2);
    parameters.SelectVirtualMemory(2);
    CLanguageSupport& texts = GetLanguageSupport();
    texts.SetText(L"METHOD_LABEL_OK", L"OK");
    texts.SetText(L"METHOD_LABEL_CANCEL", L"Cancel");
    texts.SetText(L"METHOD_START_NO_HELP_AVAILABLE", L"No help");
    texts.SetText(L"METHOD_START_SCREEN_NOTE", L"Press OK");
    texts.SetText(L"DISPLAY_RESPONSE_STATUS", L"Response");
    texts.SetText(L"RC_ACCESS_RESTRICTED", L"Access restricted");
}

MethodTest::~MethodTest()
{
    CoUninitialize();
}

CTestMethod& MethodTest::Add(int id, const std::wstring& name, CTestMethod::Body body, bool showHelp)
{
    auto method = std::make_unique<CTestMethod>(&environment, id, name, std::move(body));
    method->SetShowHelpAtStart(showHelp);
    // Taken before the pointer is moved into the store; it stays valid as long as the store keeps
    // the method.
    CTestMethod& added = *method;
    operations.GetMethodStore().AddMethod(id, std::move(method));
    return added;
}

MethodRun MethodTest::Start(int id, const std::wstring& key)
{
    // Both values are captured by copy, since `key` may refer to a temporary that is gone before
    // the worker runs the lambda.
    return MethodRun(operations, [id, key](IMethodOperations& run) { return run.ExecuteMethod(id, key); });
}

std::wstring MethodTest::NextPage(const std::wstring& key)
{
    const std::optional<Notification> next = notifier.Next();
    if (!next)
    {
        // ASSERT macros return void and cannot be used in a function that returns a string, so the
        // failure is recorded and an empty page returned.
        ADD_FAILURE() << "no page within the deadline";
        return {};
    }
    EXPECT_EQ(next->code, ENotifyMethodPage);
    EXPECT_EQ(next->key, key);
    return next->text;
}

void MethodTest::ExpectFinished(const std::wstring& key)
{
    const std::optional<Notification> next = notifier.Next();
    ASSERT_TRUE(next) << "no end of the method within the deadline";
    EXPECT_EQ(next->code, ENotifyMethodFinished);
    EXPECT_EQ(next->key, key);
}

std::wstring MethodTest::Answer(const std::wstring& page, const std::wstring& clicked, const wchar_t* value)
{
    const XmlDocumentPtr answer = GetXMLLoader().LoadFromString(page, false, g_NullNamespaceManager);
    CXMLUtilities::SetAttributeValue(answer.Get(), L"//Response", L"clicked", clicked);
    // Null keeps the value the page came with; an empty string would be written as an empty value.
    if (value)
        CXMLUtilities::SetAttributeValue(answer.Get(), L"//Response/Value", L"value", value);
    return XmlDom::Xml(*answer.Get());
}
