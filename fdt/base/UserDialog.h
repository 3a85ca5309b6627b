#pragma once
// Messages and questions to the user, shown by the frame in its own style: an FDTUserMessage
// document through IContainerServices::UserDialog, whose answer names the button pressed. The
// DTM never opens windows of its own for this.
//
// A short-lived object, one per message, on any thread: the frame's dialog is reached through
// the global interface table. The call blocks until the frame answers.
#include <cstdint>
#include <string>

class IContainerServices;

class CUserDialog
{
public:
    // Not owned; must outlive this object.
    explicit CUserDialog(IContainerServices* services) : m_services(services) {}
    virtual ~CUserDialog() = default;

    // An information-style box with the one button OK. Failures reach the caller: 526 when the
    // document does not validate, 528 without container services.
    void ShowMessage(std::int32_t messageType, const std::wstring& title, const std::wstring& text);
    // The answer as EMessageResult (numbered from 1 for Abort, 0 for no button). Never throws:
    // every failure is logged at level 1 and answers 0.
    std::int32_t ShowDialog(std::int32_t messageType, const std::wstring& title, const std::wstring& text,
                            std::int32_t buttons, std::int32_t defaultButton);

private:
    // Fills the template, validates it and hands it to the frame; the frame's answer.
    std::wstring Send(std::wstring_view documentTemplate, std::int32_t messageType, const std::wstring& title,
                      const std::wstring& text, const std::wstring* buttons, const std::wstring* defaultButton);

    IContainerServices* m_services;
};
