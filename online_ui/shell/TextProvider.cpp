#include "online_ui/shell/TextProvider.h"

#include "platform/com/Owners.h"

#include <map>

namespace
{
constexpr std::wstring_view MissingMark = L"##";
constexpr std::wstring_view UiTextPrefix = L"UI_TEXT_";

struct BuiltInText
{
    int id;
    const wchar_t* text;
};
// Ids 2 and 12 have no text of their own.
constexpr BuiltInText BuiltInTexts[] = {
    {0, L"Connected"},
    {1, L"Disconnected"},
    {3, L"ValidModified"},
    {4, L"InvalidModified"},
    {5, L"AllDataLoaded"},
    {6, L"Default"},
    {7, L"Communication with device is in progress"},
    {8, L"Data set"},
    {9, L"Data set locked"},
    {10, L"Device"},
    {11, L"Device locked"},
    {13, L"Failure"},
    {14, L"Functional check"},
    {15, L"Off specification"},
    {16, L"Maintenance required"},
    {17, L"OK"},
    {18, L"Diagnosis deactivated"},
    {19, L"Unknown validation error"},
    {20, L"Numeric value must be within {min} and {max}"},
    {21, L"String length must be within {min} and {max}"},
    {22, L"Input is not a valid whole number"},
    {23, L"Input is not a valid floating number"},
    {24, L"Input value must be divisible by {step}"},
    {25, L"Data modified in device"},
    {26, L"Direct mode"},
    {27, L"This button is currently disabled!"},
    {28, L"Value is not available!"},
    {29, L"This value is read from device periodically!"},
    {30, L"This value is modified!"},
    {31, L"Collapse"},
    {32, L"Expand"},
};

std::wstring Missing(std::wstring_view key)
{
    return std::wstring(MissingMark) + std::wstring(key);
}

template <class Services>
std::optional<std::wstring> Translated(Services& services, std::wstring_view key)
{
    com::Bstr text;
    if (FAILED(services.TranslateText(com::Bstr(key).Get(), text.Out())))
    {
        return std::nullopt;
    }
    return std::wstring(text.View());
}
} // namespace

CTextProvider::CTextProvider() = default;

void CTextProvider::SetTextSource(IDTMBaseServices2* services)
{
    m_alternative = services;
}

void CTextProvider::SetBaseServices(IDTMBaseServices* services)
{
    m_services = services;
}

void CTextProvider::Reset()
{
    m_alternative.Reset();
    m_services.Reset();
}

std::optional<std::wstring> CTextProvider::Ask(std::wstring_view key)
{
    if (m_alternative)
    {
        return Translated(*m_alternative.Get(), key);
    }
    if (m_services)
    {
        return Translated(*m_services.Get(), key);
    }
    return std::nullopt;
}

std::optional<std::wstring> CTextProvider::LookupText(std::wstring_view key)
{
    std::optional<std::wstring> text = Ask(key);
    if (text && *text == Missing(key))
    {
        return std::nullopt;
    }
    return text;
}

std::wstring CTextProvider::GetTextByKey(std::wstring_view key)
{
    return LookupText(key).value_or(Missing(key));
}

std::wstring CTextProvider::GetTextById(int id)
{
    const std::wstring key = std::wstring(UiTextPrefix) + std::to_wstring(static_cast<std::uint32_t>(id));
    if (std::optional<std::wstring> text = LookupText(key))
    {
        return *text;
    }
    return GetBuiltInText(id);
}

std::wstring CTextProvider::GetBuiltInText(int id)
{
    for (const BuiltInText& entry : BuiltInTexts)
    {
        if (entry.id == id)
        {
            return entry.text;
        }
    }
    return Missing(std::wstring(UiTextPrefix) + std::to_wstring(id));
}

std::wstring CTextProvider::Translate(std::wstring_view text)
{
    const std::optional<std::wstring> translated = Ask(text);
    if (!translated || translated->starts_with(MissingMark))
    {
        return std::wstring(text);
    }
    return *translated;
}
