// The parameter side of the edit model: committed values become parameter writes, the shown view
// is refreshed from the DTM's view data, and the device tag and the alarm icon follow their
// parameters.
#include "online_ui/areas/IdentificationArea.h"
#include "online_ui/controls/AlarmIconControl.h"
#include "online_ui/controls/TextControl.h"
#include "online_ui/editing/EditModel.h"
#include "online_ui/shell/XmlHelpers.h"
#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/validators/TextResource.h"
#include "online_ui/views/TabbedViews.h"

#include "foundation/text/Conversions.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"
#include "platform/com/Guard.h"

#include <optional>

namespace
{

// The decimal number of a tag; nothing for a tag that is no number.
std::optional<long> ParameterIdOf(std::wstring_view tag, bool signedId)
{
    // Read as unsigned, an id above 2147483647 wraps into the negative half of the 32-bit long
    // that the DTM's interface takes: 4294967295 becomes -1.
    try
    {
        return signedId ? static_cast<long>(CConversions::to_long(tag))
                        : static_cast<long>(CConversions::to_unsigned_long(tag));
    }
    catch (...)
    {
        return std::nullopt;
    }
}

// The decimal values of the selected attributes, in document order; values that are no
// numbers are skipped.
std::vector<std::uint32_t> NumbersOf(std::wstring_view xml, std::wstring_view query)
{
    // Duplicates are kept, and text that does not load as XML gives an empty list.
    std::vector<std::uint32_t> numbers;
    if (const XmlDocumentPtr document = LoadXmlFromString(xml))
    {
        ControlDataXml::ForEachNode(*document.Get(), query, [&](IXMLDOMNode& node) {
            // Caught inside the callback, so that a bad value costs only itself: "12", "x", "15"
            // give 12 and 15.
            try
            {
                numbers.push_back(CConversions::to_unsigned_long(XmlDom::NodeValue(node)));
            }
            catch (...)
            {}
        });
    }
    return numbers;
}

struct AlarmRow
{
    long parameter;
    int level;
};
// The order of the rows is their priority, not the parameter number: UpdateAlarmIcon stops at the
// first row that has something to show. With 35 and 36 both non-zero, 35 wins and the level is 1.
constexpr AlarmRow AlarmRows[] = {{38, 0}, {35, 1}, {37, 2}, {36, 3}};
} // namespace

// Common path of the set events: the value goes into the data set, then its write to the device is
// queued, then the DTM is asked for post-edit actions. The order matters, because the write
// request carries only the parameter id and no value. False means that the tag was no number or
// that the DTM refused; only a refusal leaves an error text in the event.
bool CEditModel::WriteValue(CUIEventBase& event, std::wstring_view tag, std::wstring_view value, bool signedId)
{
    const std::optional<long> id = ParameterIdOf(tag, signedId);
    if (!id)
    {
        return false;
    }
    // A refusal fails the event, so that its control shows the text and keeps what the user
    // typed instead of looking written.
    const auto refuse = [&](std::wstring text) {
        // The handlers clear m_noRefresh on entry, so the flag speaks of the latest event only.
        event.SetErrorText(std::move(text));
        m_noRefresh = true;
        return false;
    };
    com::Bstr error;
    if (FAILED(Access().SetEngineeringValue(m_dataSet, *id, com::Bstr(value).Get(), error.Out())))
    {
        return refuse(Texts().GetTextByKey(L"ONLINEUI_WRITE_FAILED"));
    }
    // A call that succeeds can still reject the value: the DTM then returns its own text, which is
    // shown in place of a general one.
    if (!error.View().empty())
    {
        return refuse(error.Text());
    }
    // The DTM may leave the flag untouched on success: it starts as queued. The write goes
    // before the reads that the view queued: a read of the same command would otherwise put the
    // device's old value back into the data set, and the write would send that.
    VARIANT_BOOL queued = VARIANT_TRUE;
    const HRESULT result =
        Access().RequestParameterWrite(m_dataSet, com::Bstr(m_progId).Get(), *id, VARIANT_TRUE, &queued);
    if (FAILED(result))
    {
        return refuse(Texts().GetTextByKey(L"ONLINEUI_WRITE_FAILED"));
    }
    if (queued == VARIANT_FALSE)
    {
        return refuse(Texts().GetTextByKey(L"ONLINEUI_WRITE_REFUSED"));
    }
    // While a method or edit action already runs, no further actions are requested, since the DTM
    // would start them on top of the running one.
    if (!m_methodProxy.IsInMethodMode())
    {
        VARIANT_BOOL methods = VARIANT_FALSE;
        com::Check(
            Access().ManageEditSession(m_dataSet, EditSessionAction::PostEditActions, com::Bstr(tag).Get(), &methods));
        if (methods == VARIANT_TRUE)
        {
            // The mode has to be on before the pages of these actions arrive: the proxy shows an
            // edit-action page only while its edit flag is set.
            m_methodProxy.EnterMethodMode();
        }
    }
    return true;
}

bool CEditModel::OnTextDataSetEvent(CTextDataSetEvent& event)
{
    m_noRefresh = false;
    if (!event.IsValid() || !m_access)
    {
        return false;
    }
    return WriteValue(event, event.GetTag(), event.GetText(), true);
}

// Handled even when the write was refused: the result of WriteValue is dropped here, and the
// refusal reaches the control through the event's error text.
bool CEditModel::OnGenericSetEvent(CGenericSetEvent& event)
{
    m_noRefresh = false;
    if (event.IsValid() && m_access)
    {
        WriteValue(event, event.GetTag(), event.GetText(), false);
    }
    return true;
}

bool CEditModel::OnBitEnumSetEvent(CBitEnumSetEvent& event)
{
    m_noRefresh = false;
    if (event.IsValid() && m_access)
    {
        // The selected bits are written as one decimal number, so bits 1 and 3 arrive as "10".
        WriteValue(event, event.GetTag(), std::to_wstring(event.GetBitValue()), false);
    }
    return true;
}

bool CEditModel::OnComboBoxSetEvent(CComboBoxSetEvent& event)
{
    m_noRefresh = false;
    const CChoiceEntry choice = event.GetChoice();
    if (choice.IsEmpty() || !m_access)
    {
        return false;
    }
    // The parameter takes the tag of the chosen entry, not its displayed text. The event's own tag
    // is the parameter id.
    return WriteValue(event, event.GetTag(), choice.GetTag(), false);
}

bool CEditModel::OnOptionSetEvent(COptionSetEvent& event)
{
    m_noRefresh = false;
    const CChoiceEntry choice = event.GetChoice();
    if (choice.IsEmpty() || !m_access)
    {
        return false;
    }
    return WriteValue(event, event.GetTag(), choice.GetTag(), false);
}

void CEditModel::RequestRead(std::uint32_t parameterId)
{
    // Only queues the read; neither the result nor the flag is evaluated, so a read that was not
    // queued leaves the shown value as it is.
    VARIANT_BOOL queued = VARIANT_FALSE;
    Access().RequestParameterRead(m_dataSet, com::Bstr(m_progId).Get(), static_cast<long>(parameterId), 0, &queued);
}

// Shows what the data set holds at once, then lets the DTM run pre-edit actions, and last queues
// device reads and restarts the cyclic timer. With readAll false no reads are queued here, apart
// from the log page's.
void CEditModel::RefreshActiveView(bool readAll)
{
    const ViewId active = Controller().GetActiveViewId();
    IApplicationView* view = Controller().FindApplicationView(active);
    // Taken before the early returns, so that the flag is used up by this refresh even when there
    // is no view to fill.
    const bool skipPreEdit = m_methodProxy.TakeSkipPreEditActions();
    if (view == nullptr || !m_access)
    {
        return;
    }
    // The log page is filled from a single parameter, so the control list and pre-edit actions
    // below do not apply to it.
    if (active == FixedIds::ZeroTrimLogPage)
    {
        RequestRead(FixedIds::ZeroTrimLog); // its reply brings the whole log
        return;
    }
    const std::wstring list = view->GetListOfControls();
    com::Bstr viewData;
    com::Check(Access().GetViewDataOfControls(m_dataSet, com::Bstr(list).Get(), viewData.Out()));
    Controller().UpdateViewControls(active, ApplyParameterHandling(viewData.View()));
    // Skipped after edit actions have just ended, as the reactivated view would otherwise start
    // them again; skipped in method mode because actions are already running.
    if (!m_methodProxy.IsInMethodMode() && !skipPreEdit)
    {
        VARIANT_BOOL methods = VARIANT_FALSE;
        com::Check(
            Access().ManageEditSession(m_dataSet, EditSessionAction::PreEditActions, com::Bstr(list).Get(), &methods));
        if (methods == VARIANT_TRUE)
        {
            m_methodProxy.EnterMethodMode();
        }
    }
    m_refreshing = RefreshingParameters(viewData.View());
    if (readAll)
    {
        RequestListReads(viewData.View());
    }
    if (!m_refreshing.empty() && m_timerView)
    {
        // Stopping first makes the cyclic period count from this refresh and not from the previous
        // start.
        m_timerView->StopTimer(CyclicReadTimer);
        StartCyclicTimer();
    }
}

std::wstring CEditModel::ApplyParameterHandling(std::wstring_view viewData)
{
    const XmlDocumentPtr document = LoadXmlFromString(viewData);
    if (!document)
    {
        return std::wstring(viewData);
    }
    // A write-only or unhandled parameter comes out with enabled 1 and available 0, a read-only
    // one with enabled 0 and its availability untouched. Controls with another handling, or with
    // none, pass through as the DTM described them.
    ControlDataXml::ForEachNode(*document.Get(), L"//ControlData", [](IXMLDOMNode& control) {
        const std::wstring handling = GetXPathValue(control, L"./@handling");
        if (handling == L"ParameterHandlingWrite" || handling == L"ParameterHandlingNone")
        {
            SetXPathAttribute(control, L"", L"enabled", L"1");
            SetXPathAttribute(control, L"", L"available", L"0");
        }
        else if (handling == L"ParameterHandlingRead")
        {
            // The DTM writes enabled into every description: only read-only parameters are
            // locked here, read-write ones keep what the DTM says.
            SetXPathValue(control, L"./@enabled", L"0");
        }
    });
    return XmlText(*document.Get());
}

std::vector<std::uint32_t> CEditModel::RefreshingParameters(std::wstring_view viewData)
{
    // Matches elements that carry both attributes: refreshing='1' with parameterID='40' gives 40,
    // while refreshing='0' gives nothing.
    return NumbersOf(viewData, L"//*[@refreshing='1']/@parameterID");
}

void CEditModel::RequestListReads(std::wstring_view viewData)
{
    // A parameter that appears twice in the view data is requested twice, since the list is not
    // reduced.
    for (const std::uint32_t id : NumbersOf(viewData, L"//@parameterID"))
    {
        RequestRead(id);
    }
    RequestRead(FixedIds::DeviceTag); // the device tag is read after every full read
}

void CEditModel::StartCyclicTimer()
{
    if (m_timerView)
    {
        m_timerView->StartTimer(m_cyclicPeriod, CyclicReadTimer);
    }
}

void CEditModel::StopCyclicRead()
{
    if (m_access)
    {
        // Withdraws the reads at the DTM under this control's ProgId; the cyclic timer is not
        // touched here.
        VARIANT_BOOL done = VARIANT_FALSE;
        m_access->CancelParameterRead(com::Bstr(m_progId).Get(), VARIANT_FALSE, &done);
    }
}

void CEditModel::UpdateParameterControls(std::wstring_view parameterId)
{
    if (!m_access)
    {
        return;
    }
    const long id = CConversions::to_long(parameterId); // no number: the notification is dropped
    long type = 0;
    com::Bstr controlData;
    com::Check(Access().GetParameterDescription(m_dataSet, id, &type, controlData.Out()));
    // The description goes to whatever view is active now, with no check here that this view shows
    // the parameter.
    Controller().UpdateViewControls(Controller().GetActiveViewId(), controlData.View());
}

void CEditModel::RefreshTagControl()
{
    if (!m_access || !m_tagControl)
    {
        return;
    }
    long type = 0;
    com::Bstr controlData;
    com::Check(Access().GetParameterDescription(m_dataSet, FixedIds::DeviceTag, &type, controlData.Out()));
    const XmlDocumentPtr document = LoadXmlFromString(controlData.View());
    if (!document)
    {
        return;
    }
    // The tag control only displays: enabled is cleared before the update, whatever the DTM says
    // about the parameter.
    SetXPathValue(*document.Get(), L"//@enabled", L"0");
    if (const XmlNodePtr node = SelectNode(*document.Get(), L"//ControlData"))
    {
        m_tagControl->UpdateFromXml(node.Get());
    }
}

CEditModel::AlarmValue CEditModel::ReadAlarmValue(std::wstring_view controlData, bool enumerator)
{
    AlarmValue result;
    try
    {
        const XmlDocumentPtr document = LoadXmlFromString(controlData);
        if (!document)
        {
            return result;
        }
        result.value = CConversions::to_long(GetXPathValue(*document.Get(), L"//ControlData/@value"));
        const bool available = CConversions::to_bool(GetXPathValue(*document.Get(), L"//@available"));
        if (enumerator)
        {
            // Alarm masks are unsigned 32-bit; bits that no enumerator names are dropped.
            const auto mask = static_cast<std::uint32_t>(result.value);
            std::uint32_t named = 0;
            ControlDataXml::ForEachNode(*document.Get(), L"//BitEnumerator/@value", [&](IXMLDOMNode& node) {
                const std::uint32_t bits = CConversions::to_unsigned_long(XmlDom::NodeValue(node));
                if ((bits & mask) != 0)
                {
                    named |= bits;
                }
            });
            result.value = static_cast<std::int32_t>(named);
        }
        result.available = available;
    }
    catch (...)
    {
        // A description that cannot be converted counts as unavailable, so UpdateAlarmIcon shows
        // it in the passive form and does not pass over it as if there were no alarm.
        result.available = false;
    }
    return result;
}

void CEditModel::UpdateAlarmIcon()
{
    // Stays -1 when all four rows are available and zero, which means no alarm.
    int level = -1;
    bool available = true;
    for (const AlarmRow& row : AlarmRows)
    {
        long type = 0;
        com::Bstr controlData;
        com::Check(Access().GetParameterDescription(m_dataSet, row.parameter, &type, controlData.Out()));
        const AlarmValue value = ReadAlarmValue(controlData.View(), true);
        // An unavailable row ends the search like an active one. If 38 is available with 0 and 35
        // holds a named bit, the result is level 1, available, and 37 and 36 are not read.
        if (value.value != 0 || !value.available)
        {
            level = row.level;
            available = value.available;
            break;
        }
    }
    auto* identification = dynamic_cast<CIdentificationArea*>(Controller().GetIdentificationArea());
    if (!m_alarmIcon || m_alarmIcon->Handle() == nullptr || identification == nullptr)
    {
        return;
    }
    if (level == -1)
    {
        // The empty text replaces the tooltip of an earlier alarm, which would otherwise stay on
        // the icon.
        identification->AddToolTip(m_alarmIcon->Handle(), L"");
        m_alarmIcon->SetAlarm(-1, true);
        return;
    }
    identification->AddToolTip(
        m_alarmIcon->Handle(),
        Texts().GetTextByKey(available ? L"DTM_UI_ALARM_TOOLTIP" : L"DTM_UI_ALARM_TOOLTIP_PASSIVE"));
    m_alarmIcon->SetAlarm(level, available);
}
