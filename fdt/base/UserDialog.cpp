/*
 * Shows a message or a question to the user by filling an XML template, validating it and passing
 * it to the container services. Both public methods go through Send. ShowMessage starts from a
 * template that already holds the OK button, drops the answer and lets failures out, while
 * ShowDialog supplies its own buttons, parses the answer and turns every failure into "no button".
 * The object's only state is the services pointer, which Send checks before it does anything else.
 */
#include "fdt/base/UserDialog.h"

#include "fdt/documents/FdtEnumerations.h"
#include "fdt/services/ContainerServices.h"
#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"

namespace
{
constexpr std::string_view sourceFile = ".\\UserDialog.cpp";

// All values are empty here, so this text is only a skeleton. Send loads it without validation and
// validates the filled result instead.
constexpr std::wstring_view DialogTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='' "
    L"messageDefault='' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";
// The button set and the default are fixed, which is why ShowMessage can pass null for both.
constexpr std::wstring_view MessageTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='buttonsOk' "
    L"messageDefault='buttonOk' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";

// The default argument is evaluated at the call, so the line number logged is the caller's and not
// the one of this helper.
std::wstring Location(std::string_view function, const std::source_location& where = std::source_location::current())
{
    return FormatSourceLocation(function, sourceFile, where.line());
}
} // namespace

std::wstring CUserDialog::Send(std::wstring_view documentTemplate, std::int32_t messageType, const std::wstring& title,
                               const std::wstring& text, const std::wstring* buttons, const std::wstring* defaultButton)
{
    if (m_services == nullptr)
    {
        ThrowError(EFrameworkError::NotInitialized, L"CUserDialog");
    }
    const XmlDocumentPtr document = GetXMLLoader().LoadFromString(documentTemplate, false, g_FdtNamespaceManager);
    IXMLDOMNode* root = document.Get();
    // The engine escapes what the attributes receive, so apostrophes and ampersands arrive as typed.
    CXMLUtilities::SetNodeValue(root, L"//TextLine/@fdt:string", text);
    CXMLUtilities::SetNodeValue(root, L"//FDTUserMessage/@title", title);
    CXMLUtilities::SetNodeValue(root, L"//FDTUserMessage/@messageType",
                                MessageTypeToString(static_cast<EMessageType>(messageType)));
    // Null means "keep what the template says". An empty string is different: it overwrites the
    // attribute with nothing.
    if (buttons != nullptr)
    {
        CXMLUtilities::SetNodeValue(root, L"//FDTUserMessage/@messageButtons", *buttons);
    }
    if (defaultButton != nullptr)
    {
        CXMLUtilities::SetNodeValue(root, L"//FDTUserMessage/@messageDefault", *defaultButton);
    }
    const std::wstring message = XmlDom::Xml(*root);
    // Validation works on the serialized text, the same string the frame receives, and comes
    // before the call so that a refused document is never shown.
    GetXMLLoader().Validate(Location("CUserDialog::ShowDialog"), message, true);
    return m_services->UserDialog(message);
}

void CUserDialog::ShowMessage(std::int32_t messageType, const std::wstring& title, const std::wstring& text)
{
    Send(MessageTemplate, messageType, title, text, nullptr, nullptr);
}

std::int32_t CUserDialog::ShowDialog(std::int32_t messageType, const std::wstring& title, const std::wstring& text,
                                     std::int32_t buttons, std::int32_t defaultButton)
{
    EMessageResult result = EMessageResult::NoButton;
    try
    {
        // The conversions stand inside the try block, so a failure in them is logged and answered
        // like one from the frame.
        const std::wstring buttonSet = MessageButtonsToString(static_cast<EMessageButtons>(buttons));
        // A default outside the table leaves the attribute empty, which the schema refuses.
        const std::wstring preselected = DefaultButtonToString(static_cast<EDefaultButton>(defaultButton));
        const std::wstring answer = Send(DialogTemplate, messageType, title, text, &buttonSet, &preselected);
        const XmlDocumentPtr reply = GetXMLLoader().LoadFromString(answer, false, g_FdtNamespaceManager);
        StringToDefaultButton(CXMLUtilities::GetNodeValue(reply.Get(), L"//@resultMessage", true), result);
    }
    catch (...)
    {
        LogCurrent({}, Location({}));
        // Resets the result whatever the conversion of the answer may have written before it
        // failed.
        result = EMessageResult::NoButton;
    }
    return static_cast<std::int32_t>(result);
}
