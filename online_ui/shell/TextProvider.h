#pragma once
// The one text source of the online user interface: the DTM's language texts, and for UI text
// ids the built-in English texts behind them. The control owns one, hands it the DTM's text
// service at Init, and passes it on as ITextResource through the controller. A UI text id N is
// asked of the DTM as the key "UI_TEXT_N". Frame's user-interface thread only.
#include "online_ui/validators/TextResource.h"

#include "platform/com/Owners.h"

#include <HalvoxSatellite.h>

#include <optional>
#include <string>
#include <string_view>

class CTextProvider final : public ITextResource
{
public:
    CTextProvider();

    // The DTM's text of the key; "##" followed by the key when there is none.
    std::wstring GetTextByKey(std::wstring_view key) override;
    // The DTM's text of "UI_TEXT_<id>", else the built-in text, else "##UI_TEXT_<id>".
    std::wstring GetTextById(int id) override;

    // At most one of the two services is set: the alternative one when the DTM offers it.
    void SetTextSource(IDTMBaseServices2* services);
    void SetBaseServices(IDTMBaseServices* services);
    // Drops both (the DTM is released).
    void Reset();

    // The DTM's text for a key or a display text; the text itself when the DTM has none.
    std::wstring Translate(std::wstring_view text);
    // The DTM's own text of the key; nothing when it has none or cannot be asked (a failed call
    // counts as no text). An empty text is a text.
    std::optional<std::wstring> LookupText(std::wstring_view key);
    static std::wstring GetBuiltInText(int id);

private:
    // The service's answer; nothing when no service is set or the call failed.
    std::optional<std::wstring> Ask(std::wstring_view key);

    com::Ptr<IDTMBaseServices2> m_alternative;
    com::Ptr<IDTMBaseServices> m_services;
};
