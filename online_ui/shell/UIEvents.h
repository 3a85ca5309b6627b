#pragma once
// What the user did, told to the edit model: a value committed, a choice made, a command pressed,
// a view shown or a view needed. The sender builds the event on its stack, hands it to
// IUIController::SendEvent, and reads afterwards whether it failed and with which message (a text
// control then shows the message as its semantic error).
//
// The edit model dispatches by double dispatch: CUIEventBase::Accept calls the one operation of
// IUIEventCallback that belongs to the event's kind and answers what that operation answers.
//
// The tag of a value event is the sending control's tag, the decimal id of the parameter it
// shows; the tag of an action event is a label button's tag (the name of the device method it
// starts) and empty for the other senders.
//
// Each kind is one class; the names ending in Impl are the same classes, for senders that
// construct "the implementation".
#include "online_ui/controls/ChoiceList.h"

#include <cstdint>
#include <string>
#include <utility>

using ViewId = std::uint32_t;

// The kinds 1, 5, 7 and 11 are not used.
enum class EUIEventKind : int
{
    TextDataSet = 2,
    Action = 3,
    ViewRequest = 4,
    ComboBoxSet = 6,
    BitEnumSet = 8,
    ViewActivated = 9,
    GenericSet = 10,
    OptionSet = 12,
};

class IUIEventCallback;

class CUIEventBase
{
public:
    CUIEventBase(const CUIEventBase&) = delete;
    CUIEventBase& operator=(const CUIEventBase&) = delete;
    virtual ~CUIEventBase() = default;

    // Calls the callback operation of the event's kind; the base does nothing and answers false.
    virtual bool Accept(IUIEventCallback& callback);

    EUIEventKind GetKind() const { return m_kind; }
    bool HasFailed() const { return m_failed; }
    // Marks the event failed with the message that the sender shows.
    void SetErrorText(std::wstring text)
    {
        m_failed = true;
        m_message = std::move(text);
    }
    // Empty while the event has not failed.
    const std::wstring& GetErrorText() const { return m_message; }

protected:
    explicit CUIEventBase(EUIEventKind kind) : m_kind(kind) {}

private:
    EUIEventKind m_kind;
    bool m_failed = false;
    std::wstring m_message;
};

// A value set in a control of a view: the view, the control and the control's tag.
class CValueEventBase : public CUIEventBase
{
public:
    ViewId GetViewId() const { return m_viewId; }
    int GetControlId() const { return m_controlId; }
    const std::wstring& GetTag() const { return m_tag; }

protected:
    CValueEventBase(EUIEventKind kind, ViewId viewId, int controlId, std::wstring tag)
        : CUIEventBase(kind), m_viewId(viewId), m_controlId(controlId), m_tag(std::move(tag))
    {}

private:
    ViewId m_viewId;
    int m_controlId;
    std::wstring m_tag;
};

// Kind 2: a text committed by a text, numeric or IP address control. Valid is false when the
// control's validator refused the text.
class CTextDataSetEvent final : public CValueEventBase
{
public:
    CTextDataSetEvent(ViewId viewId, int controlId, std::wstring tag, std::wstring text, bool valid)
        : CValueEventBase(EUIEventKind::TextDataSet, viewId, controlId, std::move(tag)), m_text(std::move(text)),
          m_valid(valid)
    {}
    bool Accept(IUIEventCallback& callback) override;
    const std::wstring& GetText() const { return m_text; }
    bool IsValid() const { return m_valid; }

private:
    std::wstring m_text;
    bool m_valid;
};

// Kind 3: a button, toolbar command or label button. The check state is 0 or 1 for a toolbar
// check button after the click (0 means checked) and 2 for every other command.
class CActionEvent final : public CUIEventBase
{
public:
    static constexpr int NotCheckable = 2;

    explicit CActionEvent(int actionId) : CUIEventBase(EUIEventKind::Action), m_actionId(actionId) {}
    bool Accept(IUIEventCallback& callback) override;
    int GetActionId() const { return m_actionId; }
    int GetCheckState() const { return m_checkState; }
    void SetCheckState(int state) { m_checkState = state; }
    const std::wstring& GetTag() const { return m_tag; }
    void SetTag(std::wstring tag) { m_tag = std::move(tag); }

private:
    int m_actionId;
    int m_checkState = NotCheckable;
    std::wstring m_tag;
};

// Kind 4: the controller needs a view that it does not have.
class CViewRequestEvent final : public CUIEventBase
{
public:
    explicit CViewRequestEvent(ViewId viewId) : CUIEventBase(EUIEventKind::ViewRequest), m_viewId(viewId) {}
    bool Accept(IUIEventCallback& callback) override;
    ViewId GetViewId() const { return m_viewId; }

private:
    ViewId m_viewId;
};

// Kind 6: a combo box choice. The entry is a copy; the list's empty entry means nothing chosen.
class CComboBoxSetEvent final : public CValueEventBase
{
public:
    CComboBoxSetEvent(ViewId viewId, int controlId, std::wstring tag, CChoiceEntry choice, int index)
        : CValueEventBase(EUIEventKind::ComboBoxSet, viewId, controlId, std::move(tag)), m_index(index),
          m_choice(std::move(choice))
    {}
    bool Accept(IUIEventCallback& callback) override;
    CChoiceEntry GetChoice() const { return m_choice; }
    int GetIndex() const { return m_index; }

private:
    int m_index;
    CChoiceEntry m_choice;
};

// Kind 8: the whole new bit mask of a bit-enumerated control.
class CBitEnumSetEvent final : public CValueEventBase
{
public:
    CBitEnumSetEvent(ViewId viewId, int controlId, std::wstring tag, std::uint32_t value, bool valid)
        : CValueEventBase(EUIEventKind::BitEnumSet, viewId, controlId, std::move(tag)), m_value(value), m_valid(valid)
    {}
    bool Accept(IUIEventCallback& callback) override;
    std::uint32_t GetBitValue() const { return m_value; }
    bool IsValid() const { return m_valid; }

private:
    std::uint32_t m_value;
    bool m_valid;
};

// Kind 9: a view was shown (by the controller, or a tabbed view whose page changed).
class CViewActivatedEvent final : public CUIEventBase
{
public:
    explicit CViewActivatedEvent(ViewId viewId) : CUIEventBase(EUIEventKind::ViewActivated), m_viewId(viewId) {}
    bool Accept(IUIEventCallback& callback) override;
    ViewId GetViewId() const { return m_viewId; }

private:
    ViewId m_viewId;
};

// Kind 10: a value of another form, a date of the date picker ("%04d-%02d-%02d").
class CGenericSetEvent final : public CValueEventBase
{
public:
    CGenericSetEvent(ViewId viewId, int controlId, std::wstring tag, std::wstring text, bool valid)
        : CValueEventBase(EUIEventKind::GenericSet, viewId, controlId, std::move(tag)), m_text(std::move(text)),
          m_valid(valid)
    {}
    bool Accept(IUIEventCallback& callback) override;
    const std::wstring& GetText() const { return m_text; }
    bool IsValid() const { return m_valid; }

private:
    std::wstring m_text;
    bool m_valid;
};

// Kind 12: the choice of an option control.
class COptionSetEvent final : public CValueEventBase
{
public:
    COptionSetEvent(ViewId viewId, int controlId, std::wstring tag, CChoiceEntry choice)
        : CValueEventBase(EUIEventKind::OptionSet, viewId, controlId, std::move(tag)), m_choice(std::move(choice))
    {}
    bool Accept(IUIEventCallback& callback) override;
    CChoiceEntry GetChoice() const { return m_choice; }

private:
    CChoiceEntry m_choice;
};

using CTextDataSetEventImpl = CTextDataSetEvent;
using CActionEventImpl = CActionEvent;
using CViewRequestEventImpl = CViewRequestEvent;
using CComboBoxSetEventImpl = CComboBoxSetEvent;
using CBitEnumSetEventImpl = CBitEnumSetEvent;
using CViewActivatedEventImpl = CViewActivatedEvent;
using CGenericSetEventImpl = CGenericSetEvent;
using COptionSetEventImpl = COptionSetEvent;

// Implemented by the edit model; each operation answers whether the event was handled.
class IUIEventCallback
{
public:
    virtual ~IUIEventCallback() = default;
    virtual bool OnActionEvent(CActionEvent& event) = 0;
    virtual bool OnViewActivatedEvent(CViewActivatedEvent& event) = 0;
    virtual bool OnViewRequestEvent(CViewRequestEvent& event) = 0;
    virtual bool OnBitEnumSetEvent(CBitEnumSetEvent& event) = 0;
    virtual bool OnComboBoxSetEvent(CComboBoxSetEvent& event) = 0;
    virtual bool OnTextDataSetEvent(CTextDataSetEvent& event) = 0;
    virtual bool OnGenericSetEvent(CGenericSetEvent& event) = 0;
    virtual bool OnOptionSetEvent(COptionSetEvent& event) = 0;
};
