#include "online_ui/shell/IconStore.h"
#include "online_ui/shell/MessageHooks.h"
#include "online_ui/shell/ShellText.h"
#include "online_ui/shell/XmlHelpers.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(ShellText, SplitKeepsEmptyFieldsAndJoinKeepsOneSeparator)
{
    std::vector<std::wstring> fields;
    ShellText::Split(L"10..20.30", L".", fields);
    EXPECT_EQ(fields, (std::vector<std::wstring>{L"10", L"", L"20", L"30"}));
    fields.clear();
    ShellText::Split(L"", L".", fields);
    EXPECT_EQ(fields, std::vector<std::wstring>{L""});

    EXPECT_EQ(ShellText::JoinWithSeparator(L"C:\\a\\", L"\\b", L"\\"), L"C:\\a\\b");
    EXPECT_EQ(ShellText::JoinWithSeparator(L"C:\\a", L"b", L"\\"), L"C:\\a\\b");
    EXPECT_EQ(ShellText::JoinWithSeparator(L"C:\\a\\", L"b", L"\\"), L"C:\\a\\b");
    EXPECT_EQ(ShellText::JoinWithSeparator(L"a", L"b", L""), L"ab");
    EXPECT_EQ(ShellText::Trim(L"\t x y \r\n"), L"x y");
    EXPECT_EQ(ShellText::LeftOfAny(L"1.5;2", L";,"), L"1.5");
    EXPECT_EQ(ShellText::LeftOfAny(L"abc", L";"), L"abc");
}

TEST(XmlHelpers, ReadAndWriteTheFirstSelectedNode)
{
    const XmlDocumentPtr document = LoadXmlFromString(L"<ViewData><ControlData tag='1' enabled='1'/>"
                                                      L"<ControlData tag='2'/></ViewData>");
    ASSERT_TRUE(document);
    IXMLDOMNode& root = *document.Get();
    EXPECT_EQ(GetXPathValue(root, L"//ControlData/@tag"), L"1");
    EXPECT_EQ(GetXPathValue(root, L"//@missing", L"dflt"), L"dflt");
    EXPECT_TRUE(SetXPathValue(root, L"//@enabled", L"0"));
    EXPECT_FALSE(SetXPathValue(root, L"//@missing", L"0"));
    EXPECT_TRUE(SetXPathAttribute(root, L"//ControlData[@tag='2']", L"available", L"0"));
    EXPECT_FALSE(SetXPathAttribute(root, L"//Nothing", L"available", L"0"));
    EXPECT_EQ(GetXPathValue(root, L"//ControlData[@tag='1']/@enabled"), L"0");
    EXPECT_EQ(GetXPathValue(root, L"//ControlData[@tag='2']/@available"), L"0");
    EXPECT_FALSE(LoadXmlFromString(L"<broken"));
    EXPECT_FALSE(LoadXmlFromString(L""));
}

TEST(IconStore, AddingTakesTheNextFreeIdAndRefusesATakenOne)
{
    LoadGlobalIcons(); // the resource library lies beside the tests' executables only in bin/
    HICON a = CopyIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
    HICON b = CopyIcon(a);
    const int first = AddGlobalIcon(a, 1000);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(AddGlobalIcon(b, 0), 1001);
    EXPECT_EQ(GetGlobalIcon(1001), b);
    HICON c = CopyIcon(a);
    EXPECT_EQ(AddGlobalIcon(c, 1000), 0);
    DestroyIcon(c);
    EXPECT_EQ(AddGlobalIconFromFile(L"C:\\no\\such.ico", 0), -1);
    ReleaseGlobalIcons();
    EXPECT_EQ(GetGlobalIcon(1000), nullptr);
    EXPECT_EQ(GetGlobalIcon(1001), nullptr);
}

TEST(MessageHooks, TheTabHookLivesWhileAnOwnerHasAWindowAndTheRelayHookWhileCounted)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        CTabNavigation owner;
        EXPECT_FALSE(owner.Register(6, window));
        EXPECT_TRUE(owner.Register(TabPane::ActionArea, window));
        EXPECT_TRUE(owner.Register(TabPane::Navigation, window));
        EXPECT_TRUE(IsTabNavigationHookInstalled());
        owner.Unregister(TabPane::ActionArea);
        EXPECT_TRUE(IsTabNavigationHookInstalled()) << "pane 0 still holds a window";
    }
    EXPECT_FALSE(IsTabNavigationHookInstalled());

    InstallTooltipRelayHook();
    InstallTooltipRelayHook();
    EXPECT_TRUE(RegisterRelayTooltip(window, window));
    EXPECT_FALSE(RegisterRelayTooltip(window, window));
    ReleaseTooltipRelayHook();
    EXPECT_TRUE(IsTooltipRelayHookInstalled());
    ReleaseTooltipRelayHook();
    EXPECT_FALSE(IsTooltipRelayHookInstalled());
    EXPECT_FALSE(UnregisterRelayTooltip(window)) << "the last release empties the registry";
    DestroyWindow(window);
}
// Records the messages that the relay hook hands it.
class RecordingTooltip final : public window::Window
{
public:
    std::vector<HWND> relayed;

protected:
    bool ProcessMessage(window::Message& message) override
    {
        if (message.id == TTM_RELAYEVENT)
        {
            relayed.push_back(reinterpret_cast<const MSG*>(message.lParam)->hwnd);
            return true;
        }
        return false;
    }
};

void PumpPosted()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        DispatchMessageW(&message);
    }
}

TEST(MessageHooks, MouseMessagesOverAnOwnersDescendantsReachItsTooltip)
{
    RecordingTooltip tooltip;
    window::ContainedWindow owner([](window::Message&) { return false; });
    window::ContainedWindow child([](window::Message&) { return false; });
    window::ContainedWindow outsider([](window::Message&) { return false; });
    ASSERT_NE(tooltip.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP), nullptr);
    ASSERT_NE(owner.Create(nullptr, RECT{0, 0, 100, 100}, WS_POPUP), nullptr);
    ASSERT_NE(child.Create(owner.Handle(), RECT{0, 0, 20, 20}, WS_CHILD), nullptr);
    ASSERT_NE(outsider.Create(nullptr, RECT{0, 0, 20, 20}, WS_POPUP), nullptr);
    InstallTooltipRelayHook();
    ASSERT_TRUE(RegisterRelayTooltip(owner.Handle(), tooltip.Handle()));
    child.Post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    owner.Post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    outsider.Post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    child.Post(WM_KEYDOWN, VK_TAB, 0);
    PumpPosted();
    EXPECT_EQ(tooltip.relayed, std::vector<HWND>{child.Handle()}) << "the owner's own window does not count";
    EXPECT_TRUE(UnregisterRelayTooltip(tooltip.Handle()));
    child.Post(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    PumpPosted();
    EXPECT_EQ(tooltip.relayed.size(), 1u);
    ReleaseTooltipRelayHook();
}
} // namespace
