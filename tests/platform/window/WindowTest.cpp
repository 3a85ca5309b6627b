/*
 * Checks how window objects bind to real windows, let go of them and pass messages on, and how the
 * GDI owners release their handles. Small handlers record what they see or answer with a marker
 * value, which tells their answer from the default one. SendMessage returns only after the window
 * has handled the message, so each effect can be checked on the next line. The order in which
 * objects and windows die is part of what is tested.
 */
#include "TestWindows.h"

#include "platform/window/Gdi.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace window;
using window_test::CreateChild;
using window_test::Host;

namespace
{
// Records every message it sees into a log that outlives it.
class Probe final : public Window
{
public:
    // Keeps a reference, so the log must be declared before the probe and outlive it.
    explicit Probe(std::vector<UINT>& log) : m_log(log) {}
    bool finalSeen = false;

protected:
    bool ProcessMessage(Message& m) override
    {
        // Logged before the message is looked at, so a message whose handler throws is recorded
        // too.
        m_log.push_back(m.id);
        if (m.id == WM_APP + 1)
        {
            m.result = 1234;
            return true;
        }
        if (m.id == WM_APP + 2)
        {
            throw std::runtime_error("handler failure");
        }
        return false;
    }
    void OnFinalMessage(HWND) override { finalSeen = true; }

private:
    std::vector<UINT>& m_log;
};

bool Contains(const std::vector<UINT>& log, UINT id)
{
    return std::find(log.begin(), log.end(), id) != log.end();
}

// The reporter receives nothing but the message number, so it has to leave its finding at file
// scope.
UINT s_failedMessage = 0;
void RecordFailure(UINT message) noexcept
{
    s_failedMessage = message;
}
} // namespace

TEST(Window, UnbindsWhenItsWindowIsDestroyed)
{
    Host host;
    std::vector<UINT> log;
    Probe probe(log);
    HWND window = probe.Create(host.Handle(), RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // WM_NCCREATE arrives while the creating call is still running. An object bound only after
    // that call returned would miss it.
    EXPECT_TRUE(Contains(log, WM_NCCREATE)) << "bound from the first message on";
    EXPECT_EQ(probe.Send(WM_APP + 1), 1234);

    ::DestroyWindow(window);
    EXPECT_TRUE(Contains(log, WM_DESTROY));
    EXPECT_FALSE(probe.IsBound());
    EXPECT_TRUE(probe.finalSeen);
    log.clear();
    // The handle is dead by now: the send returns 0 instead of 1234, and the cleared log stays
    // empty.
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST(Window, ObjectThatDiesFirstUnbindsBeforeItDestroysItsWindow)
{
    Host host;
    std::vector<UINT> log;
    auto probe = std::make_unique<Probe>(log);
    HWND window = probe->Create(host.Handle(), RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // Drops the creation messages, so that anything logged from here on came from the destruction.
    log.clear();
    probe.reset();
    EXPECT_FALSE(IsWindow(window));
    // Destroying a window sends it messages such as WM_DESTROY. Were the object still bound, they
    // would call into one already partly destroyed.
    EXPECT_TRUE(log.empty()) << "no message may reach an object in its destructor";
}

TEST(Window, SubclassedControlOutlivesItsObject)
{
    Host host;
    HWND edit = CreateChild(L"EDIT", host.Handle(), RECT{0, 0, 100, 20});
    int seen = 0;
    // The comparison adds 1 for WM_SETTEXT and 0 otherwise. Returning false lets the edit control
    // store the text itself.
    auto hook = std::make_unique<ContainedWindow>([&](Message& m) {
        seen += m.id == WM_SETTEXT;
        return false;
    });
    ASSERT_TRUE(hook->Subclass(edit));
    SetWindowTextW(edit, L"one");
    EXPECT_EQ(seen, 1);
    // Only the hook goes. The edit control was created elsewhere, so unlike a window made through
    // Create it must stay alive.
    hook.reset();
    SetWindowTextW(edit, L"two");
    EXPECT_EQ(seen, 1);
    wchar_t text[8]{};
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"two") << "the control keeps its own procedure";
}

TEST(Window, SubclassesSeeMessagesLastBoundFirstAndUnbindInAnyOrder)
{
    Host host;
    HWND edit = CreateChild(L"EDIT", host.Handle(), RECT{0, 0, 100, 20});
    std::vector<char> order;
    // Makes handlers that differ only in name. Both note WM_SETTEXT and pass it on; only 'b'
    // answers the length query, with a value the control would not give.
    const auto recorder = [&](char name) {
        return [&order, name](Message& m) {
            if (m.id == WM_SETTEXT)
            {
                order.push_back(name);
            }
            if (m.id == WM_GETTEXTLENGTH && name == 'b')
            {
                m.result = 42;
                return true;
            }
            return false;
        };
    };
    ContainedWindow a(recorder('a'));
    ContainedWindow b(recorder('b'));
    ASSERT_TRUE(a.Subclass(edit));
    ASSERT_TRUE(b.Subclass(edit));
    EXPECT_FALSE(b.Subclass(edit)) << "one window per object";

    SetWindowTextW(edit, L"x");
    // The object bound last is called first, and by returning false it lets the message reach the
    // earlier one.
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(GetWindowTextLengthW(edit), 42) << "a handled message stops there";

    // Taking out the earlier binding must leave the later one working, so unbinding need not
    // follow the reverse of the binding order.
    EXPECT_EQ(a.Unsubclass(), edit) << "the inner one first";
    order.clear();
    SetWindowTextW(edit, L"y");
    EXPECT_EQ(order, (std::vector<char>{'b'}));

    EXPECT_EQ(b.Unsubclass(), edit);
    order.clear();
    SetWindowTextW(edit, L"z");
    EXPECT_TRUE(order.empty());
    // With 'b' gone the control answers for itself: "z" has length 1.
    EXPECT_EQ(GetWindowTextLengthW(edit), 1);
    // Still bound when the test ends. Being declared after the host, the object goes first and
    // lets go while the control still exists.
    EXPECT_TRUE(a.Subclass(edit)) << "an unbound object may bind again";
}

TEST(Window, ParentReflectsNotificationsToTheChildThatSentThem)
{
    Host host;
    // The host only sends notifications back; the child's own handler decides on the answer.
    host.handler = [](Message& m) { return ReflectNotification(m); };
    HWND button = CreateChild(L"BUTTON", host.Handle(), RECT{0, 0, 80, 24}, BS_PUSHBUTTON, 7, L"Go");
    const HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    std::vector<std::pair<UINT, UINT>> seen; // reflected message, notification code
    bool answerColour = true;
    ContainedWindow child([&](Message& m) {
        switch (m.id)
        {
        case Reflected(WM_COMMAND): seen.emplace_back(m.id, HIWORD(m.wParam)); return true;
        case Reflected(WM_NOTIFY):
            seen.emplace_back(m.id, reinterpret_cast<NMHDR*>(m.lParam)->code);
            m.result = 77;
            return true;
        // The result is set in either case, and only the return value says whether it counts. With
        // answerColour false the brush must not come through.
        case Reflected(WM_CTLCOLORBTN): m.result = reinterpret_cast<LRESULT>(brush); return answerColour;
        default: return false;
        }
    });
    ASSERT_TRUE(child.Subclass(button));

    SendMessageW(button, BM_CLICK, 0, 0);
    NMHDR header{button, 7, static_cast<UINT>(NM_CLICK)};
    // The sender is found through the header, and the child's 77 has to come back as the result of
    // the message sent to the host.
    EXPECT_EQ(host.Send(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 77);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, UINT>>{{Reflected(WM_COMMAND), BN_CLICKED},
                                                        {Reflected(WM_NOTIFY), static_cast<UINT>(NM_CLICK)}}));

    // The colour message carries a device context in its wParam, so a real one is supplied for the
    // default processing to work on.
    window::WindowDC dc(button);
    const auto colour = [&] {
        return reinterpret_cast<HBRUSH>(
            host.Send(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(button)));
    };
    EXPECT_EQ(colour(), brush);
    answerColour = false;
    EXPECT_NE(colour(), nullptr) << "a child that leaves it gets the default brush, never none";
    EXPECT_NE(colour(), brush);

    seen.clear();
    host.Send(WM_COMMAND, MAKEWPARAM(40001, 0), 0);
    EXPECT_TRUE(seen.empty()) << "a menu command has no child to go to";
}

TEST(Window, ThrowingHandlerLeavesTheMessageToDefaultProcessing)
{
    Host host;
    // The reporter is shared by all windows, so it is reset below; otherwise later tests would
    // report into this one's variable.
    SetFailureReporter(RecordFailure);
    std::vector<UINT> log;
    Probe probe(log);
    probe.Create(host.Handle(), RECT{0, 0, 50, 50}, WS_CHILD);
    // The exception must not leave the window procedure, since system code lies between it and the
    // sender. The message counts as unhandled, and the default result for it is 0.
    EXPECT_EQ(probe.Send(WM_APP + 2), 0);
    EXPECT_EQ(s_failedMessage, WM_APP + 2u);
    EXPECT_EQ(probe.Send(WM_APP + 1), 1234) << "the window goes on working";
    SetFailureReporter(nullptr);
    probe.DestroyWindow();
}

TEST(Window, ChildDialogIsBoundFromInitDialogAndAnswersThroughTheDialogManager)
{
    Host host;
    std::vector<UINT> log;
    Probe dialog(log);
    // Dialog template 200 has to be among the resources of the test executable and contain a
    // control 1001.
    HWND window = dialog.CreateDialogWindow(host.Handle(), GetModuleHandleW(nullptr), 200);
    ASSERT_NE(window, nullptr);
    // Messages sent while the dialog is being created come before this one and are not logged,
    // unlike with Create, where the log holds WM_NCCREATE.
    EXPECT_EQ(log.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_NE(GetDlgItem(window, 1001), nullptr);
    // A dialog procedure's return value only says whether it handled the message. The 1234 has to
    // be stored as the dialog's message result to reach the sender.
    EXPECT_EQ(dialog.Send(WM_APP + 1), 1234);
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(dialog.IsBound());
    EXPECT_TRUE(dialog.finalSeen);
}

TEST(Gdi, OwnersFreeWhatTheyHoldAndSelectionsComeBack)
{
    Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Liberation Sans"));
    ASSERT_TRUE(font);
    const HFONT handle = font.Get();
    MemoryDC dc(CreateCompatibleDC(nullptr));
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_FONT);
    {
        // Puts the earlier font back at the end of the block. A font should not be deleted while
        // it is selected into a device context.
        Selection selected(dc.Get(), font.Get());
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), handle);
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), before);
    // Moving hands over the handle and leaves the source empty, so that only one of the two
    // deletes it.
    Font moved = std::move(font);
    EXPECT_FALSE(font);
    moved.Reset();
    // GetObjectType returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(handle), 0u) << "deleted";

    ImageList images(ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4));
    ASSERT_TRUE(images);
    // LoadIconW returns a shared icon, which must not be destroyed. The copy belongs to the
    // caller, so the owner may free it.
    Icon icon(static_cast<HICON>(CopyImage(LoadIconW(nullptr, IDI_INFORMATION), IMAGE_ICON, 16, 16, 0)));
    // Returns the index of the new image, which is 0 for the first: the 4 given at creation is
    // room, not a count.
    EXPECT_EQ(ImageList_AddIcon(images.Get(), icon.Get()), 0);
    EXPECT_EQ(ImageList_GetImageCount(images.Get()), 1);
}
