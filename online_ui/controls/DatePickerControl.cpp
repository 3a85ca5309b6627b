#include "online_ui/controls/DatePickerControl.h"

#include "online_ui/shell/IUIController.h"
#include "online_ui/shell/UIEvents.h"
#include "online_ui/validators/ControlDataXml.h"

#include "foundation/text/Conversions.h"

#include <cstdio>

using ControlDataXml::Find;

namespace
{
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Year, month and day as the C library reads "%4d-%2d-%2d"; nullopt unless all three are there.
std::optional<SYSTEMTIME> ParseDigits(std::wstring_view text)
{
    const std::wstring terminated(text);
    int year = 0;
    int month = 0;
    int day = 0;
    if (std::swscanf(terminated.c_str(), L"%4d-%2d-%2d", &year, &month, &day) != 3)
        return std::nullopt;
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return date;
}
} // namespace

CFdtDatePickerControl::CFdtDatePickerControl(int controlId, IApplicationView* view, IUIController* controller,
                                             bool iconTooltips)
    : CFdtRowFieldControl(controlId, view, controller, iconTooltips)
{
    m_geometry = {s_LabelWidth, 32, 0, 10, 150, 24, 0, 0, 0};
}

void CFdtDatePickerControl::CreateControlWindow()
{
    CreateRowAndField(DATETIMEPICK_CLASSW, WS_TABSTOP, false);
    m_windowBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    m_faceBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
}

bool CFdtDatePickerControl::IsEditable() const
{
    return !IsReadOnly() && CFdtControlBase::IsEditable();
}

SYSTEMTIME CFdtDatePickerControl::ParseDate(std::wstring_view text)
{
    SYSTEMTIME date{};
    GetSystemTime(&date);
    if (auto parsed = ParseDigits(text))
    {
        date.wYear = parsed->wYear;
        date.wMonth = parsed->wMonth;
        date.wDay = parsed->wDay;
    }
    return date;
}

std::wstring CFdtDatePickerControl::FormatDate(const SYSTEMTIME& date)
{
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04u-%02u-%02u", static_cast<unsigned>(date.wYear),
                  static_cast<unsigned>(date.wMonth), static_cast<unsigned>(date.wDay));
    return text;
}

SYSTEMTIME CFdtDatePickerControl::PickerDate() const
{
    SYSTEMTIME date{};
    if (IsBound())
        Send(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    return date;
}

bool CFdtDatePickerControl::IsValid()
{
    return Validate(m_validator.get(), FormatDate(PickerDate()), m_validationMessage);
}

void CFdtDatePickerControl::UpdateStateIcon()
{
    StateFacts facts{false, std::nullopt, IsModifiedFlag()};
    if (!IsValid())
        facts.invalid = m_validationMessage;
    ShowState(m_row.icon, facts);
}

void CFdtDatePickerControl::CommitDate()
{
    if (Controller() == nullptr || m_eventsBlocked)
        return;
    const std::wstring date = FormatDate(PickerDate());
    const bool valid = IsValid();
    CGenericSetEvent event(static_cast<ViewId>(GetViewId()), GetControlId(), GetTag(), date, valid);
    if (!SendEvent(event))
        UpdateStateIcon();
}

void CFdtDatePickerControl::CommitIfChanged()
{
    if (!m_changed)
        return;
    UpdateStateIcon();
    if (IsValid())
        CommitDate();
}

void CFdtDatePickerControl::UpdateFromXml(IXMLDOMNode* controlData)
{
    CBlockEvents block(m_eventsBlocked);
    if (controlData == nullptr)
        throw _com_error(E_POINTER);
    IXMLDOMNode& node = *controlData;
    m_validator = ValidatorFor(node);
    ReadAvailable(&node);
    if (auto value = Find(node, L"./@value"))
    {
        m_fromDtm = ParseDate(*value);
        // A date that the picker refuses (29 February of a common year) counts as unparsable.
        if (IsBound() && Send(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_fromDtm)) == 0)
        {
            m_fromDtm = ParseDate({});
            Send(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_fromDtm));
        }
    }
    ReadSemanticError(&node);
    ReadEnabled(&node);
    ReadTooltip(&node, Handle());
    ReadLabel(&node, m_row.label);
    ReadModified(&node);
    UpdateStateIcon();
    m_shown = PickerDate();
    if (IsBound())
        InvalidateRect(Handle(), nullptr, TRUE);
    m_changed = false;
}

bool CFdtDatePickerControl::ProcessMessage(window::Message& message)
{
    const bool editable = IsEditable();
    switch (message.id)
    {
    case WM_KEYDOWN:
    case WM_CHAR: return !editable;
    case WM_KEYUP:
        if (editable && message.wParam == VK_RETURN)
            CommitIfChanged();
        return true;
    case WM_KILLFOCUS:
        if (editable)
            CommitIfChanged();
        return false;
    case WM_ERASEBKGND:
    {
        RECT rect = ClientRect();
        FillRect(reinterpret_cast<HDC>(message.wParam), &rect, editable ? m_windowBrush.Get() : m_faceBrush.Get());
        message.result = 1;
        return true;
    }
    case window::Reflected(WM_NOTIFY):
    {
        const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
        if (header->code == DTN_DATETIMECHANGE && editable)
        {
            const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(message.lParam);
            m_changed = !SameDay(change->st, m_shown);
        }
        else if (header->code == DTN_CLOSEUP)
        {
            if (!editable)
                Send(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_fromDtm));
            else if (!m_eventsBlocked)
                CommitIfChanged();
        }
        return false;
    }
    default: return false;
    }
}
