#include "online_ui/shell/UIEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Answers true for the operation it is told to and records which operation ran.
struct RecordingCallback final : IUIEventCallback
{
    std::vector<EUIEventKind> seen;
    bool Record(EUIEventKind kind)
    {
        seen.push_back(kind);
        return true;
    }
    bool OnActionEvent(CActionEvent&) override { return Record(EUIEventKind::Action); }
    bool OnViewActivatedEvent(CViewActivatedEvent&) override { return Record(EUIEventKind::ViewActivated); }
    bool OnViewRequestEvent(CViewRequestEvent&) override { return Record(EUIEventKind::ViewRequest); }
    bool OnBitEnumSetEvent(CBitEnumSetEvent&) override { return Record(EUIEventKind::BitEnumSet); }
    bool OnComboBoxSetEvent(CComboBoxSetEvent&) override { return Record(EUIEventKind::ComboBoxSet); }
    bool OnTextDataSetEvent(CTextDataSetEvent&) override { return Record(EUIEventKind::TextDataSet); }
    bool OnGenericSetEvent(CGenericSetEvent&) override { return Record(EUIEventKind::GenericSet); }
    bool OnOptionSetEvent(COptionSetEvent&) override { return Record(EUIEventKind::OptionSet); }
};

TEST(UIEvents, EachKindReachesItsOwnCallbackOperation)
{
    std::vector<std::unique_ptr<CUIEventBase>> events;
    events.push_back(std::make_unique<CTextDataSetEventImpl>(1, 2, L"5", L"1.5", true));
    events.push_back(std::make_unique<CActionEventImpl>(400));
    events.push_back(std::make_unique<CViewRequestEventImpl>(7));
    events.push_back(std::make_unique<CComboBoxSetEventImpl>(1, 2, L"5", CChoiceEntry(L"kPa", L"12"), 3));
    events.push_back(std::make_unique<CBitEnumSetEventImpl>(1, 2, L"5", 0x81u, true));
    events.push_back(std::make_unique<CViewActivatedEventImpl>(7));
    events.push_back(std::make_unique<CGenericSetEventImpl>(1, 2, L"5", L"2024-01-31", true));
    events.push_back(std::make_unique<COptionSetEventImpl>(1, 2, L"5", CChoiceEntry(true)));
    RecordingCallback callback;
    for (const auto& event : events)
    {
        EXPECT_TRUE(event->Accept(callback));
        EXPECT_EQ(callback.seen.back(), event->GetKind());
    }
    EXPECT_EQ(callback.seen, (std::vector<EUIEventKind>{EUIEventKind::TextDataSet, EUIEventKind::Action,
                                                        EUIEventKind::ViewRequest, EUIEventKind::ComboBoxSet,
                                                        EUIEventKind::BitEnumSet, EUIEventKind::ViewActivated,
                                                        EUIEventKind::GenericSet, EUIEventKind::OptionSet}));
    EXPECT_EQ(static_cast<int>(EUIEventKind::OptionSet), 12);
}

TEST(UIEvents, AnEventFailsOnlyWithAMessageAndAnActionStartsUncheckable)
{
    CActionEvent action(11);
    EXPECT_EQ(action.GetCheckState(), 2);
    EXPECT_EQ(action.GetTag(), L"");
    EXPECT_FALSE(action.HasFailed());
    EXPECT_EQ(action.GetErrorText(), L"");
    action.SetErrorText(L"Value out of range");
    EXPECT_TRUE(action.HasFailed());
    EXPECT_EQ(action.GetErrorText(), L"Value out of range");

    const COptionSetEvent option(1, 2, L"5", CChoiceEntry(true));
    EXPECT_TRUE(option.GetChoice().IsEmpty());
}
} // namespace
