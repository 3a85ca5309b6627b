// The link between the parent's event sink and the provider: an event that fails still ends.
#include "fdt/communication/CommunicationEventsProxy.h"

#include "platform/com/Owners.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// An owner whose every event fails.
class CFailingOwner final : public _IFdtCommunicationEvents
{
public:
    void OnAbort(BSTR) override { Fail(); }
    void OnConnectResponse(BSTR, BSTR) override { Fail(); }
    void OnDisconnectResponse(BSTR, BSTR) override { Fail(); }
    void OnTransactionResponse(BSTR, BSTR) override { Fail(); }
    int calls = 0;

private:
    void Fail()
    {
        ++calls;
        throw std::runtime_error("the owner fails");
    }
};

// The provider's release detaches the link and waits for the events that run: one that threw
// must not count as running for ever.
TEST(EventsLink, AnEventWhoseOwnerThrowsLeavesTheDetachNothingToWaitFor)
{
    const auto link = std::make_shared<CEventsLink>();
    CFailingOwner owner;
    link->SetOwners(&owner, nullptr);
    com::Ptr<IFdtCommunicationEvents> proxy;
    ASSERT_EQ(CreateEventsProxy(link, proxy.Out()), S_OK);
    const com::Bstr text(L"x");
    // The parent hears success whatever the owner did.
    EXPECT_EQ(proxy->OnTransactionResponse(text.Get(), text.Get()), S_OK);
    EXPECT_EQ(proxy->OnAbort(text.Get()), S_OK);
    EXPECT_EQ(owner.calls, 2);
    {
        const TestSupport::CWatchdog watchdog("the detach after a failed event", 10000);
        link->Detach();
    }
    // Detached, the owner hears nothing more.
    EXPECT_EQ(proxy->OnAbort(text.Get()), S_OK);
    EXPECT_EQ(owner.calls, 2);
}
} // namespace
