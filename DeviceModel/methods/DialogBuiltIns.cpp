#include "DeviceModel/methods/DialogBuiltIns.h"

#include "DeviceModel/methods/MethodEnvironment.h"
#include "foundation/errors/BaseException.h"
#include "foundation/log/Logger.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

#include <mmsystem.h>

namespace
{
constexpr int CaptionId = 1;
constexpr int StaticTextId = 2;
constexpr wchar_t StaticTag[] = L"static_control";

// View, caption and the message's static text.
CPageLayoutWriter MessageLayout(IXMLDOMDocument2& page, const std::wstring& caption)
{
    CPageLayoutWriter writer(page);
    writer.AddGenericView(1);
    writer.AddCaptionControl(CaptionId, caption);
    writer.AddStaticTextControl(StaticTextId, StaticTag, L"");
    return writer;
}

void AddButton(CPageLayoutWriter& writer, int id, const wchar_t* tag, const std::wstring& label)
{
    writer.AddButtonControl(id, tag, label, 0);
    writer.SetGroupType(1);
}

void SetMessageData(IXMLDOMDocument2& page, const std::wstring& text)
{
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"tag", StaticTag);
    CXMLUtilities::SetAttributeValue(&page, L"//ControlData", L"label", text);
}
} // namespace

CBuiltInAcknowledge::CBuiltInAcknowledge(std::wstring title, CMethodEnvironment* environment,
                                         ILocalVariableAccess* variables, const std::wstring& message,
                                         std::span<const int> ids)
    : CBuiltInUIBase(std::move(title)), CBuiltInEmbedVarBase(environment, variables, ids)
{
    const std::wstring text = StripLeadingNewLine(ExpandMessage(message));
    CPageLayoutWriter writer = MessageLayout(Page(), CaptionText());
    writer.SetOverwriteSize(600, 100);
    AddButton(writer, 3, L"ok", OkButtonText());
    AddButton(writer, 4, L"cancel", CancelButtonText());
    SetMessageData(Page(), text);
    if (const int height = 16 * CountLines(text); height > 100)
        CXMLUtilities::SetAttributeValue(&Page(), L"//FdtStaticTextControl[@tag='static_control']/OverwriteSize",
                                         L"controlHeight", std::to_wstring(height));
    SetClickedOk();
}

CBuiltInPutMessage::CBuiltInPutMessage(std::wstring title, CMethodEnvironment* environment,
                                       ILocalVariableAccess* variables, const std::wstring& message,
                                       std::span<const int> ids)
    : CBuiltInUIBase(std::move(title)), CBuiltInEmbedVarBase(environment, variables, ids)
{
    const std::wstring text = StripLeadingNewLine(ExpandMessage(message));
    CPageLayoutWriter writer = MessageLayout(Page(), CaptionText());
    writer.SetOverwriteSize(400, 100);
    AddButton(writer, 3, L"ok", OkButtonText());
    SetMessageData(Page(), text);
    SetClickedOk();
}

CBuiltInDelay::CBuiltInDelay(CMethodEnvironment* environment, std::wstring title, ILocalVariableAccess* variables,
                             unsigned seconds, const std::wstring& message, std::span<const int> ids)
    : CBuiltInUIBase(std::move(title)), CBuiltInEmbedVarBase(environment, variables, ids), m_environment(environment),
      m_countdown(Threading::CreateAutoResetEvent()), m_seconds(seconds)
{
    if (!m_countdown)
        ThrowError(EFrameworkError::CannotCreateObject, L"countdown event");
    m_message = ExpandMessage(message);
    const std::wstring text = StripLeadingNewLine(GetDelayText());
    CPageLayoutWriter writer = MessageLayout(Page(), CaptionText());
    writer.SetOverwriteSize(400, 20 * CountLines(text));
    AddButton(writer, 5, L"cancel", CancelButtonText());
    const XmlNodePtr response = Select(L"//Response");
    XmlDom::AppendChild(*response.Get(), *XmlDom::CreateNode(Page(), NODE_ELEMENT, L"Value", L"").Get());
    CXMLUtilities::SetAttributeValue(&Page(), L"//Response", L"clicked", L"cancel");
    SetMessageData(Page(), text);
}

std::wstring CBuiltInDelay::GetDelayText() const
{
    return m_message + L"\nDelay for " + std::to_wstring(m_seconds - m_ticks) + L" s";
}

void CBuiltInDelay::Complete()
{
    m_ticks = 0;
    if (m_seconds == 0)
        return;
    const MMRESULT timer = timeSetEvent(1000, 500, &CBuiltInDelay::TimerCallback, reinterpret_cast<DWORD_PTR>(this),
                                        TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    if (timer == 0)
        ThrowError(EFrameworkError::CreateThreadFailed, L"The countdown timer of the delay did not start.");
    const DWORD waited = WaitForSingleObject(m_countdown.get(), INFINITE);
    // Synchronous: returns once a callback in progress has left, so the page outlives every tick.
    timeKillEvent(timer);
    if (waited != WAIT_OBJECT_0)
        ThrowError(EFrameworkError::InternalError, L"The wait for the countdown of the delay failed.");
}

void CALLBACK CBuiltInDelay::TimerCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    GuardedCall(L"CBuiltInDelay::TimerCallback", [&] { reinterpret_cast<CBuiltInDelay*>(user)->OnTimer(); });
}

void CBuiltInDelay::OnTimer()
{
    if (m_finished)
        return;
    // The page is shared with an answer that may arrive on the frame's thread.
    const std::wstring page = WithPage([&]() -> std::wstring {
        ++m_ticks;
        if (GetAnswerCode() == AnswerCancel || m_ticks >= m_seconds)
        {
            m_finished = true;
            return {};
        }
        CXMLUtilities::SetAttributeValue(&Page(), L"//ControlData", L"label", StripLeadingNewLine(GetDelayText()));
        return GetPageXml();
    });
    if (m_finished)
    {
        SetEvent(m_countdown.get());
        return;
    }
    if (m_environment && ExecutingLibrary())
        ExecutingLibrary()->SendPage(page, m_uiKey);
}

CBuiltInDisplayResponseStatus::CBuiltInDisplayResponseStatus(std::wstring title, IMethodCommandChannel* communication,
                                                             int commandNumber, int responseCode)
    : CBuiltInUIBase(std::move(title))
{
    CPageLayoutWriter writer = MessageLayout(Page(), CaptionText());
    writer.SetOverwriteSize(400, 100);
    AddButton(writer, 3, L"ok", OkButtonText());
    SetMessageData(Page(), GetResponseStatusText(communication, commandNumber, responseCode));
    SetClickedOk();
}

std::wstring CBuiltInDisplayResponseStatus::GetResponseStatusText(IMethodCommandChannel* communication,
                                                                  int commandNumber, int responseCode)
{
    if (!communication || !communication->HasCommandAccess())
        return {};
    const std::wstring description = communication->FindResponseCodeDescription(commandNumber, responseCode);
    const std::wstring prefix = GetLanguageText(L"DISPLAY_RESPONSE_STATUS") + L": ";
    return description.empty() ? prefix + std::to_wstring(responseCode) : prefix + GetLanguageText(description);
}
