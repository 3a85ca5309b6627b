#pragma once
// A Quolan device model in miniature, built from the family's own tables: both data sets, the
// HART communication service over the simulated transmitter, the method layer with the family's
// methods, and the menu builder with the family's menus; the English texts are those that the
// build installs. Methods run on a worker thread; the test thread plays the online user
// interface: it reads each page from the recording notifier and answers it through the
// operations, with deadlines.
#include "DeviceModel/commands/CommunicationService.h"
#include "DeviceModel/description/MenuBuilder.h"
#include "DeviceModel/methods/MethodTestSupport.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "harness/transmitter/SimulatedTransmitter.h"

#include "tests/fdt/services/ServiceMocks.h"
#include "tests/support/MethodRun.h"
#include "tests/support/TransmitterTransport.h"

#include <gmock/gmock.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// Loads every text of the family's language files into the language support, once.
void LoadFamilyTexts();
// The keys and texts of one language file, in file order.
std::vector<std::pair<std::wstring, std::wstring>> FamilyTexts(const char* name);

// The method built-ins' view of the HART communication service.
class CServiceCommandChannel final : public IMethodCommandChannel
{
public:
    explicit CServiceCommandChannel(CHARTCommunicationService& service) : m_service(service) {}
    MethodExchangeStatus ExecuteCommand(const MethodCommand& command) override;
    MethodExchangeStatus ExecuteCommandRaw(const MethodCommand& command) override;
    bool GetReadAdditionalStatus() const override { return m_service.GetReadAdditionalStatus(); }
    bool HasCommandAccess() const override { return true; }
    std::wstring FindResponseCodeDescription(int command, int code) const override;

    // Runs after each exchange of a method, on the method's thread: a test may change there what
    // the reply stored, to play a device that the simulated one cannot be.
    std::function<void(int command)> afterExchange;

private:
    CHARTCommunicationService& m_service;
};

// A float as the wire carries it, most significant byte first.
std::vector<std::uint8_t> FloatBytes(float value);
// The float at `offset` of a reply.
float FloatAt(const std::vector<std::uint8_t>& data, std::size_t offset);

struct PageAnswer
{
    std::wstring clicked;
    std::wstring value; // none for a page without a value
};

class FamilyDevice : public testing::Test
{
protected:
    FamilyDevice();
    ~FamilyDevice() override;

    MethodRun Start(const std::wstring& name);
    // The next page for the control "ui"; fails the test after the deadline.
    std::wstring NextPage();
    // Answers the next page and returns its text (the static text or control label shown).
    std::wstring Answer(const std::wstring& clicked, const std::wstring& value = L"");
    // The value is made once the page is there, that is after the method did what precedes it
    // (a reading of the loop current, say, after the method set the current).
    std::wstring Answer(const std::wstring& clicked, const std::function<std::wstring()>& value);
    // The next page must be a delay; waits for it to count down without an answer.
    std::wstring Wait();
    void ExpectFinished(std::future<bool>& run);
    // The label of a page's main control: its message, prompt or question.
    static std::wstring MessageOf(const std::wstring& page);

    std::vector<LoggedRequest> Sent(std::uint8_t command) const;
    // What the device answers to a command sent straight to it, as another master would.
    std::vector<std::uint8_t> Ask(std::uint8_t command, const std::vector<std::uint8_t>& request = {});
    // The help page that opens every family method started from the user interface, with the
    // method's help text; none gives the page of a method without one.
    static std::wstring StartPage(const wchar_t* help);
    CPrimitiveParameter& Online(int id) const { return online.GetPrimitiveParameter(id); }

    CCommonServices services;
    CVirtualMemory offline{nullptr, nullptr, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    CSimulatedTransmitter device;
    CTransmitterTransport transport{device, true};
    testing::NiceMock<MockDTMNotification> notification;
    testing::NiceMock<MockDTMStatus> status;
    CHARTCommunicationService communication{{services, parameters, &notification, &status, nullptr, nullptr}};
    CServiceCommandChannel channel{communication};
    CRecordingNotifier notifier;
    CHARTMethodEnvironment environment{&notifier, parameters, &channel, services};
    COperations operations{environment};
    CMenuBuilder menus{&parameters, &communication, &services, nullptr, nullptr, nullptr, &operations};
};
