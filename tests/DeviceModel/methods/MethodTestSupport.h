#pragma once
// A method layer under test: an online data set, a recording notifier that plays the online user
// interface's queue, a fake HART sender and test methods whose bodies are C++ lambdas over the
// built-ins, as the compiled methods are. Methods run on a worker thread; the test thread answers
// their pages through the operations, with deadlines.
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/NameLookup.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "tests/support/MethodRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
inline constexpr auto Deadline = 10s;

struct Notification
{
    std::wstring key;
    int code;
    std::wstring text;
};

class CRecordingNotifier final : public IMethodNotifier
{
public:
    void NotifyControl(const std::wstring& key, int code, const std::wstring& text) override
    {
        Push({key, code, text});
    }
    void NotifyAll(int code, const std::wstring& text) override { Push({L"*", code, text}); }
    // The next notification, or none when the deadline passes.
    std::optional<Notification> Next(std::chrono::milliseconds deadline = Deadline);
    std::vector<Notification> All() const;

private:
    void Push(Notification notification);
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Notification> m_pending;
    std::vector<Notification> m_all;
};

struct LogRecord
{
    int severity;
    std::wstring text;
    std::wstring detail;
};

class CRecordingServices final : public ICommonServices, public IDeviceModelLogger
{
public:
    IDeviceModelLogger& GetLogger() override { return *this; }
    INameLookup& GetNameLookup() override { return m_names; }
    void Log(int severity, const std::wstring& text, const std::wstring& detail) override;
    void LogInfo(const std::wstring& text, const std::wstring& detail) override { Log(2, text, detail); }
    bool Logged(int severity, const std::wstring& text) const;
    // The detail of the last record; empty without one.
    std::wstring LastDetail() const;

private:
    mutable std::mutex m_lock;
    std::vector<LogRecord> m_records;
    CLookupService m_names;
};

class CFakeSender final : public IMethodCommandChannel
{
public:
    MethodExchangeStatus ExecuteCommand(const MethodCommand& command) override;
    MethodExchangeStatus ExecuteCommandRaw(const MethodCommand& command) override;
    bool GetReadAdditionalStatus() const override { return readAdditional; }
    bool HasCommandAccess() const override { return true; }
    std::wstring FindResponseCodeDescription(int command, int code) const override;
    std::vector<int> Sent() const;

    // Each reply in turn; the last one repeats.
    std::vector<MethodExchangeStatus> replies{{}};
    MethodExchangeStatus additional{};
    bool readAdditional = true;
    std::function<void()> onSend;

private:
    mutable std::mutex m_lock;
    std::vector<int> m_sent;
    std::size_t m_next = 0;
};

class CTestMethod final : public CHARTMethodBase
{
public:
    using Body = std::function<void(CTestMethod&)>;
    CTestMethod(CMethodEnvironment* environment, int id, std::wstring name, Body body)
        : CHARTMethodBase(environment, id, std::move(name), L"", L"", false), m_body(std::move(body))
    {}
    std::wstring Run(const std::wstring&, IMethod*) override
    {
        m_body(*this);
        return {};
    }
    using CHARTMethodBase::BuiltIns;
    using CHARTMethodBase::GetLocalVariables;
    using CHARTMethodBase::Masks;

private:
    Body m_body;
};

class MethodTest : public testing::Test
{
protected:
    MethodTest();
    ~MethodTest() override;

    CTestMethod& Add(int id, const std::wstring& name, CTestMethod::Body body, bool showHelp = false);
    // Runs the method on a worker thread; a run left unfinished is cancelled.
    MethodRun Start(int id, const std::wstring& key = L"ui");
    // The next notification must be a page (5000) for `key`; its XML.
    std::wstring NextPage(const std::wstring& key = L"ui");
    void ExpectFinished(const std::wstring& key = L"ui");
    static bool Done(std::future<bool>& run) { return run.wait_for(Deadline) == std::future_status::ready; }
    static std::wstring Answer(const std::wstring& page, const std::wstring& clicked, const wchar_t* value = nullptr);

    CRecordingServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CParameterFactory factory{online, &services};
    CRecordingNotifier notifier;
    CFakeSender sender;
    CHARTMethodEnvironment environment{&notifier, parameters, &sender, services};
    COperations operations{environment};
};
