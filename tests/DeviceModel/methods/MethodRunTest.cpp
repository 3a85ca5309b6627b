/*
 * Runs scripted methods through the method operations while the test plays the user interface.
 * Start launches a run beside the test; NextPage takes the page it shows, Answer builds the reply
 * and SetMethodResponse hands it over so that the body can go on. ExpectFinished takes the end
 * notification and Done waits for the run itself, so a test must take the pages in order before it
 * expects the end. A fake sender records the commands, which shows how far a body or its abort
 * method came. The last tests call the sending and status text built-ins directly, without a run.
 */
#include "MethodTestSupport.h"

#include "DeviceModel/methods/DialogBuiltIns.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "platform/idl/NotificationIds.h"

#include <cmath>

namespace
{
constexpr int Trim = 20000;
constexpr int Restore = 20001;
constexpr int Loop = 20002;
constexpr int Pressure = 7;

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// The text that a message page shows.
std::wstring Shown(const std::wstring& page)
{
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(page, false, g_NullNamespaceManager);
    return CXMLUtilities::GetAttributeValue(document.Get(), L"//ControlData", L"label", true);
}
} // namespace

// Registers the abort method Restore for all tests; each test adds the method it runs. The flags
// tell whether a body passed its last page, and the recorded commands whether Restore ran at all.
class MethodRunTest : public MethodTest
{
protected:
    MethodRunTest()
    {
        factory.CreateNumericParameter(Pressure, L"pressure", 50);
        // The abort method: restores the loop current and shows a page no one may be asked.
        Add(Restore, L"restore_loop", [this](CTestMethod& self) {
            // The order matters to the tests: command 40 goes out before the page, so it is
            // recorded even when the run ends at that page, while restoreEnded is set only once
            // the page has been answered.
            self.BuiltIns().AssignFloat(Pressure, 0.0f);
            self.BuiltIns().SendCommand({40, 0});
            self.BuiltIns().Acknowledge(L"Loop restored");
            restoreEnded = true;
        });
    }
    // A trim with three pages after the help page; the abort method is listed first.
    void AddTrim()
    {
        // The final argument true gives the method its help page; methods added without it start
        // directly with their body.
        Add(
            Trim, L"zero_trim",
            [this](CTestMethod& self) {
                // Listed before the first page, so that an end at any of the three pages below
                // finds Restore to run.
                self.AddAbortMethod(operations.GetMethod(Restore));
                self.BuiltIns().Acknowledge(L"Loop to manual");
                self.BuiltIns().GetDevVarValue(L"Pressure?", {}, Pressure);
                self.BuiltIns().SelectFromList(L"Choose", {}, L"a;;b;");
                bodyEnded = true;
            },
            true);
    }
    // Atomic because the body sets them during the run while the test reads them from its own
    // thread.
    std::atomic<bool> bodyEnded{false};
    std::atomic<bool> restoreEnded{false};
};

TEST_F(MethodRunTest, CancellationAtEveryPageEndsTheRunAndRestoresTheLoop)
{
    AddTrim();
    // The number is the page at which the run is cancelled: 0 is the help page, 1 to 3 are the
    // pages of the body. With 2, the help page and "Loop to manual" are answered and the cancel
    // comes at "Pressure?".
    for (int cancelled = 0; cancelled < 4; ++cancelled)
    {
        SCOPED_TRACE(cancelled);
        bodyEnded = restoreEnded = false;
        // The sender keeps its record over all passes, so each pass compares with the count at its
        // start.
        const std::size_t sentBefore = sender.Sent().size();
        MethodRun run = Start(Trim);
        for (int page = 0; page < cancelled; ++page)
            ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok")));
        // Waits until the page is up, so that the cancel meets the run at exactly this page.
        NextPage();
        EXPECT_TRUE(operations.CancelMethod());
        // The abort method's own page is never sent: the next notification is the end.
        ExpectFinished();
        // Checked before get, which would otherwise block the test for good if the run hung. A
        // cancelled run still returns true.
        ASSERT_TRUE(Done(run));
        EXPECT_TRUE(run.get());
        EXPECT_FALSE(bodyEnded);
        EXPECT_FALSE(restoreEnded);
        // The help page comes before the body lists its abort method.
        const std::size_t restores = cancelled == 0 ? 0 : 1;
        ASSERT_EQ(sender.Sent().size(), sentBefore + restores);
        if (restores)
        {
            EXPECT_EQ(sender.Sent().back(), 40);
        }
        EXPECT_FALSE(operations.IsMethodRunning());
    }
}

TEST_F(MethodRunTest, ACancelPressedOnAPageRunsTheAbortMethodsAsWell)
{
    AddTrim();
    MethodRun run = Start(Trim);
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok")));
    // Cancels on "Loop to manual", the first page of the body, when Restore is already listed.
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"cancel")));
    // A page's own Cancel is no cancellation of the run: the abort method still asks.
    const std::wstring restore = NextPage();
    EXPECT_TRUE(Contains(restore, L"Loop restored"));
    ASSERT_TRUE(operations.SetMethodResponse(Answer(restore, L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(restoreEnded);
    EXPECT_EQ(sender.Sent(), std::vector<int>{40});
}

TEST_F(MethodRunTest, AnUnconsumedCancellationDoesNotReachTheNextRun)
{
    // The cancellation arrives during the HART command, after the last page.
    Add(Loop, L"loop_test", [this](CTestMethod& self) {
        self.BuiltIns().Acknowledge(L"Start");
        self.BuiltIns().SendCommand({40, 0});
    });
    // The cancel is issued from inside the send, where no page is left to take it, so the body
    // runs to its end with the cancellation still pending.
    sender.onSend = [this] { operations.CancelMethod(); };
    MethodRun first = Start(Loop);
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(first));
    // Cleared so that the command of the second run does not cancel again.
    sender.onSend = nullptr;

    MethodRun second = Start(Loop);
    const std::wstring page = NextPage();
    // A cancellation left over from the first run would end this page at once; a run still pending
    // after 200 ms shows that it really waits.
    EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout) << "the page must wait for its answer";
    ASSERT_TRUE(operations.SetMethodResponse(Answer(page, L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(second));
    // One command from each run: both bodies got past their page.
    EXPECT_EQ(sender.Sent(), (std::vector<int>{40, 40}));
}

// The operations mark a method as running before its run begins: a cancel that comes between
// the two belongs to this run and ends it at its first page, which then never waits.
TEST_F(MethodRunTest, ACancelBetweenTheMarkAndTheStartOfTheRunEndsTheRun)
{
    Add(Loop, L"loop_test", [](CTestMethod& self) {
        self.BuiltIns().Acknowledge(L"Start");
        self.BuiltIns().SendCommand({40, 0});
    });
    // What a cancel in that moment leaves: the run's cancellation set before Execute.
    IMethod* method = operations.GetMethod(Loop);
    ASSERT_NE(method, nullptr);
    method->Cancel();
    // Calls Execute on the method directly, because going through the operations would leave no
    // moment between the mark and the start in which to cancel.
    MethodRun run(operations, [method](IMethodOperations&) {
        method->Execute(L"", L"ui", nullptr);
        return true;
    });
    ASSERT_TRUE(Done(run)) << "the first page waited for an answer though the run was cancelled";
    ExpectFinished();
    // The command follows the page in the body, so an empty record shows that the body ended at
    // the page.
    EXPECT_TRUE(sender.Sent().empty());
}

// A cancel for a method that its caller has taken on but not started: the next start ends at
// once, unrun, and only that one; a cancel that no start took is forgotten.
TEST_F(MethodRunTest, ACancelledStartEndsTheNextMethodUnrunOnce)
{
    // A plain int is enough: the body shows no page, so the requests below are made directly on
    // the test's thread without Start.
    int runs = 0;
    Add(Loop, L"loop_test", [&](CTestMethod&) { ++runs; });
    // Returns false because no method is running; the cancel is kept for the next start instead.
    EXPECT_FALSE(operations.CancelMethodOrStart());
    // The cancelled start still answers true and sends the end notification; only the count tells
    // that the body did not run.
    EXPECT_TRUE(operations.ExecuteMethodByName(L"loop_test", L"ui"));
    ExpectFinished();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(operations.IsMethodRunning());
    EXPECT_TRUE(operations.ExecuteMethodByName(L"loop_test", L"ui"));
    ExpectFinished();
    EXPECT_EQ(runs, 1);

    EXPECT_FALSE(operations.CancelMethodOrStart());
    // Drops the kept cancel, so the following start runs its body and the count goes from 1 to 2.
    operations.ForgetCancelledStart();
    EXPECT_TRUE(operations.ExecuteMethodByName(L"loop_test", L"ui"));
    ExpectFinished();
    EXPECT_EQ(runs, 2);
}

TEST_F(MethodRunTest, EveryRequestWithAKeyEndsWithTheEndNotification)
{
    // The second argument is the key. With "ui" even a request for an unknown method is followed
    // by the end notification, so a waiting caller is released.
    EXPECT_FALSE(operations.ExecuteMethod(12345, L"ui"));
    ExpectFinished();
    EXPECT_TRUE(services.Logged(0, L"Access violation!"));
    EXPECT_FALSE(operations.ExecuteMethodByName(L"no_such_method", L"ui"));
    ExpectFinished();
    // A name is the caller's text: the record quotes its head and its length, not a megabyte.
    EXPECT_FALSE(operations.ExecuteMethodByName(std::wstring(100000, L'W'), L"ui"));
    ExpectFinished();
    EXPECT_EQ(services.LastDetail(),
              L"There is no method with the name " + std::wstring(512, L'W') + L"... [100000 characters]");
    // With an empty key there is nobody to notify: the request fails and no notification arrives
    // within 100 ms.
    EXPECT_FALSE(operations.ExecuteMethod(12345, L""));
    EXPECT_FALSE(notifier.Next(100ms));

    Add(Loop, L"loop_test", [](CTestMethod&) {});
    EXPECT_TRUE(operations.ExecuteMethodByName(L"loop_test", L"ui"));
    ExpectFinished();
}

TEST_F(MethodRunTest, ASecondRequestWhileOneRunsIsRefusedAsSuccess)
{
    std::wstring refusal;
    Add(Loop, L"loop_test", [this](CTestMethod& self) {
        // Requested from inside the running body. Both calls return true although Restore does not
        // run; had it run, command 40 would be in the sender's record, which is checked to be
        // empty at the end.
        EXPECT_TRUE(operations.ExecuteMethod(Restore, L"ui"));
        EXPECT_TRUE(operations.ExecuteMethod(Restore, L""));
        self.BuiltIns().PutMessage(L"done");
    });
    MethodRun run = Start(Loop);
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(services.Logged(0, L"Possible Corruption in Method Layer."));
    EXPECT_TRUE(services.Logged(1, L"Possible endless recursion in Method Layer. The Method is not executed!"));
    EXPECT_TRUE(sender.Sent().empty());
}

TEST_F(MethodRunTest, NoCancellationWhileAbortMethodsAreListed)
{
    // True while nothing runs, true on the first page, false once Restore is listed, and true
    // again after the end. It only answers the question: CancelMethod itself still works with
    // abort methods listed, as the test that cancels at every page shows.
    EXPECT_TRUE(operations.CanCancelMethod());
    Add(Loop, L"loop_test", [this](CTestMethod& self) {
        self.BuiltIns().PutMessage(L"one");
        self.AddAbortMethod(operations.GetMethod(Restore));
        self.BuiltIns().PutMessage(L"two");
    });
    MethodRun run = Start(Loop);
    const std::wstring first = NextPage();
    EXPECT_TRUE(operations.CanCancelMethod());
    ASSERT_TRUE(operations.SetMethodResponse(Answer(first, L"ok")));
    const std::wstring second = NextPage();
    EXPECT_FALSE(operations.CanCancelMethod());
    ASSERT_TRUE(operations.SetMethodResponse(Answer(second, L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(operations.CanCancelMethod());
    // With no run in progress both a cancel and an answer are turned down with false.
    EXPECT_FALSE(operations.CancelMethod());
    EXPECT_FALSE(operations.SetMethodResponse(L"<MethodPage/>"));
}

TEST_F(MethodRunTest, ClickedIsComparedExactlyAndOnlyCancelCancels)
{
    struct Row
    {
        const wchar_t* clicked;
        bool confirms;
    };
    // Only the exact lower-case "cancel" cancels. "Cancel", "no" and unknown words count as a
    // confirmation, so a page must send that very word.
    constexpr Row rows[] = {{L"ok", true}, {L"OK", true},       {L"yes", true},     {L"No", true},
                            {L"no", true}, {L"whatever", true}, {L"cancel", false}, {L"Cancel", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << std::string(row.clicked, row.clicked + wcslen(row.clicked)));
        bool confirmed = false;
        // Added again under the same id in each pass, so that the new body runs. It refers to this
        // pass's confirmed, which is why the run has to be done before the pass ends.
        Add(Loop, L"loop_test", [&](CTestMethod& self) {
            self.BuiltIns().Acknowledge(L"Sure?");
            confirmed = true;
        });
        MethodRun run = Start(Loop);
        ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), row.clicked)));
        ExpectFinished();
        ASSERT_TRUE(Done(run));
        EXPECT_EQ(confirmed, row.confirms);
    }
}

TEST_F(MethodRunTest, AnAnswerWithoutClickedConfirms)
{
    bool confirmed = false;
    Add(Loop, L"loop_test", [&](CTestMethod& self) {
        self.BuiltIns().Acknowledge(L"Sure?");
        confirmed = true;
    });
    MethodRun run = Start(Loop);
    NextPage();
    // Written by hand because the reply must lack the clicked value that Answer puts in.
    ASSERT_TRUE(operations.SetMethodResponse(L"<MethodPage><Response/></MethodPage>"));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(confirmed);
}

TEST_F(MethodRunTest, AnAnswerThatIsNoXmlLeavesThePageWaiting)
{
    // Starts at -1, so that a 0 at the end can only come from the built-in.
    int status = -1;
    Add(Loop, L"loop_test",
        [&](CTestMethod& self) { status = self.BuiltIns().GetDevVarValue(L"Pressure?", {}, Pressure); });
    MethodRun run = Start(Loop);
    const std::wstring page = NextPage();
    // The malformed reply throws to its sender and is not handed to the run, which is still
    // waiting 100 ms later and then accepts a proper answer.
    EXPECT_ANY_THROW(operations.SetMethodResponse(L"<MethodPage"));
    EXPECT_EQ(run.wait_for(100ms), std::future_status::timeout);
    ASSERT_TRUE(operations.SetMethodResponse(Answer(page, L"ok", L"2.5")));
    // A later answer does not replace the one being applied.
    operations.SetMethodResponse(Answer(page, L"ok", L"9"));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_EQ(status, 0);
    // 2.5 comes from the first valid answer, not the 9 sent after it, and is exact in a float, so
    // plain equality works.
    EXPECT_EQ(online.GetPrimitiveParameter(Pressure).GetValueWrapper().GetFloat(), 2.5f);
}

TEST_F(MethodRunTest, AFailingBodyIsLoggedAndRunsTheAbortMethods)
{
    Add(Loop, L"loop_test", [this](CTestMethod& self) {
        // Listed before the throw, since the failing body gets no further.
        self.AddAbortMethod(operations.GetMethod(Restore));
        throw std::runtime_error("broken body");
    });
    MethodRun run = Start(Loop);
    // Not a cancellation: the abort method's page waits for its answer.
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(services.Logged(0, L"The method loop_test failed."));
    EXPECT_EQ(sender.Sent(), std::vector<int>{40});
}

TEST_F(MethodRunTest, AnAbortedMethodsAbortMethodAnswersItsOwnPage)
{
    Add(Loop, L"loop_test", [this](CTestMethod& self) {
        self.AddAbortMethod(operations.GetMethod(Restore));
        // Ends the body like a failure does, with the abort method run and its page waiting for an
        // answer, but without the log entry for a failed method.
        self.MethodAbort();
    });
    MethodRun run = Start(Loop);
    const std::wstring page = NextPage();
    EXPECT_TRUE(Contains(page, L"Loop restored"));
    ASSERT_TRUE(operations.SetMethodResponse(Answer(page, L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_TRUE(restoreEnded);
    EXPECT_FALSE(services.Logged(0, L"The method loop_test failed."));
}

TEST_F(MethodRunTest, TheHelpPageComesFirstAndItsCancelSkipsTheBody)
{
    AddTrim();
    MethodRun run = Start(Trim);
    const std::wstring help = NextPage();
    EXPECT_EQ(Shown(help), L"No help\n\nPress OK");
    // The end notification follows directly: the body never started, so Restore was not listed and
    // shows no page.
    ASSERT_TRUE(operations.SetMethodResponse(Answer(help, L"cancel")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_FALSE(bodyEnded);
}

TEST_F(MethodRunTest, TheDelayCountsDownAndItsCancelEndsIt)
{
    // The delay sends a new page for each second left, here 2 and 1, and goes on by itself; no
    // answer is needed.
    Add(Loop, L"loop_test", [](CTestMethod& self) { self.BuiltIns().Delay(2, L"Wait"); });
    MethodRun run = Start(Loop);
    const std::wstring first = NextPage();
    EXPECT_EQ(Shown(first), L"Wait\nDelay for 2 s");
    EXPECT_EQ(Shown(NextPage()), L"Wait\nDelay for 1 s");
    ExpectFinished();
    ASSERT_TRUE(Done(run));

    bool ended = false;
    Add(Loop, L"loop_test", [&](CTestMethod& self) {
        // Long enough for the cancel to arrive well before the countdown would end by itself.
        self.BuiltIns().Delay(30, L"Wait");
        ended = true;
    });
    run = Start(Loop);
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"cancel")));
    // More countdown pages may already be queued before the cancel takes effect, so they are
    // skipped up to the end notification. The loop also stops when no further notification comes.
    for (std::optional<Notification> next = notifier.Next(); next; next = notifier.Next())
        if (next->code == ENotifyMethodFinished)
            break;
    ASSERT_TRUE(Done(run));
    EXPECT_FALSE(ended);
}

TEST_F(MethodRunTest, SelectionAndLocalVariablePagesReturnWhatWasEntered)
{
    // Start values that differ from the expected results, so a built-in that returned nothing
    // useful would show.
    unsigned selected = 99;
    int status = -1;
    std::wstring shown;
    Add(Loop, L"loop_test", [&](CTestMethod& self) {
        // Created inside the body, in the local variables of this run, where both GetLocalVarValue
        // and the %{temp} reference find it by name.
        CParameterFactory(*self.GetLocalVariables(), nullptr).CreateNumericParameter(1, L"temp", 50);
        selected = self.BuiltIns().SelectFromList(L"Choose", {}, L"a;;b;");
        status = self.BuiltIns().GetLocalVarValue(L"Value?", {}, L"temp");
        self.BuiltIns().PutMessage(L"T=%{temp}");
    });
    MethodRun run = Start(Loop);
    const std::wstring list = NextPage();
    EXPECT_TRUE(Contains(list, L"caption=\"a\" tag=\"0\""));
    // The empty entry in "a;;b;" is skipped before numbering, so b gets tag 1 and not 2.
    EXPECT_TRUE(Contains(list, L"caption=\"b\" tag=\"1\""));
    // The entered value is the tag of the choice, so "1" selects b and the built-in returns 1.
    ASSERT_TRUE(operations.SetMethodResponse(Answer(list, L"ok", L"1")));
    ASSERT_TRUE(operations.SetMethodResponse(Answer(NextPage(), L"ok", L"4.5")));
    shown = NextPage();
    ASSERT_TRUE(operations.SetMethodResponse(Answer(shown, L"ok")));
    ExpectFinished();
    ASSERT_TRUE(Done(run));
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Contains(shown, L"T=4.5"));
}

TEST_F(MethodRunTest, HartRepliesAreJudgedByTheMasks)
{
    struct Row
    {
        MethodExchangeStatus reply;
        bool aborts;
        std::size_t sends;
    };
    // Each row gives the reply, whether it aborts and how many commands are sent. Under the
    // default masks value 32 passes where 16 and 64 abort, and device status 0x10 does not abort
    // but leads to a second command.
    const Row rows[] = {
        {{0x80, true, 0}, true, 1},   {{0x00, true, 16}, true, 1},    {{0x00, true, 64}, true, 1},
        {{0x00, true, 32}, false, 1}, {{0x00, false, 0x02}, true, 1}, {{0x10, true, 0}, false, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << int(row.reply.deviceStatus) << "/" << int(row.reply.value));
        // A new sender for each row, so that the count starts at zero. Its single reply answers
        // further sends as well.
        CFakeSender local;
        local.replies = {row.reply};
        CHARTBuiltInMasks masks;
        CBuiltInSend send(&local, masks, {40, 0}, {}, true);
        if (row.aborts)
        {
            // Caught by hand because the reason is checked too; ADD_FAILURE reports a missing
            // abort and lets the remaining rows run.
            try
            {
                send.Execute();
                ADD_FAILURE() << "no abort";
            }
            catch (const CBuiltInAbortException& abort)
            {
                EXPECT_EQ(abort.GetReason(), 5);
            }
        }
        else
            EXPECT_EQ(send.Execute(), 0);
        EXPECT_EQ(local.Sent().size(), row.sends);
    }
}

TEST_F(MethodRunTest, ARetryMaskThatKeepsHittingSendsFourTimes)
{
    CHARTBuiltInMasks masks;
    // 0x20 is 32, the value of the reply below, which passes under the default masks. Each send
    // therefore asks for a retry: the first and three more make four, and then the built-in
    // aborts.
    masks.SetResponseCodeRetry(0x20);
    sender.replies = {{0, true, 32}};
    std::uint8_t status[3] = {};
    CBuiltInSend send(&sender, masks, {1, 0}, status, false);
    EXPECT_THROW(send.Execute(), CBuiltInAbortException);
    EXPECT_EQ(sender.Sent().size(), 4u);

    CFakeSender later;
    // The second reply has value 0 and no longer hits the mask, so the retry succeeds.
    later.replies = {{0, true, 32}, {0x40, true, 0}};
    CBuiltInSend retried(&later, masks, {1, 0}, status, false);
    EXPECT_EQ(retried.Execute(), 0);
    // The status comes from the last reply: value 0 in the first place, where the first reply
    // would have left 32, and device status 0x40 in the third.
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[2], 0x40);
}

TEST(MethodTexts, ResponseStatusNamesRegisteredCodesAndNumbersOthers)
{
    CFakeSender sender;
    GetLanguageSupport().SetText(L"DISPLAY_RESPONSE_STATUS", L"Response");
    GetLanguageSupport().SetText(L"RC_ACCESS_RESTRICTED", L"Access restricted");
    // Code 16 has a registered name and is shown by its text, code 7 has none and is shown as a
    // number. Without a sender the result is empty, even without the leading "Response".
    EXPECT_EQ(CBuiltInDisplayResponseStatus::GetResponseStatusText(&sender, 40, 16), L"Response: Access restricted");
    EXPECT_EQ(CBuiltInDisplayResponseStatus::GetResponseStatusText(&sender, 40, 7), L"Response: 7");
    EXPECT_EQ(CBuiltInDisplayResponseStatus::GetResponseStatusText(nullptr, 40, 16), L"");
}
