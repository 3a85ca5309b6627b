#include "online_ui/areas/DialogTemplate.h"

#include <cstring>

namespace
{
constexpr WORD StaticClass = 0x0082;
}

CDialogTemplate::CDialogTemplate(DWORD style, DWORD exStyle, short cx, short cy,
                                 std::initializer_list<DialogItem> items)
{
    DLGTEMPLATE header{};
    header.style = style | DS_SETFONT;
    header.dwExtendedStyle = exStyle;
    header.cdit = static_cast<WORD>(items.size());
    header.cx = cx;
    header.cy = cy;
    m_words.resize(sizeof(header) / sizeof(WORD));
    std::memcpy(m_words.data(), &header, sizeof(header));
    m_words.push_back(0); // no menu
    m_words.push_back(0); // the dialog class
    m_words.push_back(0); // no title
    m_words.push_back(8); // points
    Append(L"MS Shell Dlg");
    for (const DialogItem& item : items)
    {
        Align();
        DLGITEMTEMPLATE entry{};
        entry.style = item.style | WS_CHILD | WS_VISIBLE;
        entry.x = item.x;
        entry.y = item.y;
        entry.cx = item.cx;
        entry.cy = item.cy;
        entry.id = item.id;
        const std::size_t at = m_words.size();
        m_words.resize(at + sizeof(entry) / sizeof(WORD));
        std::memcpy(m_words.data() + at, &entry, sizeof(entry));
        m_words.push_back(0xFFFF);
        m_words.push_back(StaticClass);
        m_words.push_back(0); // no text
        m_words.push_back(0); // no creation data
    }
}

void CDialogTemplate::Append(std::wstring_view text)
{
    for (wchar_t c : text)
        m_words.push_back(static_cast<WORD>(c));
    m_words.push_back(0);
}

void CDialogTemplate::Align()
{
    // Items start on a DWORD boundary; the vector's storage is at least DWORD-aligned.
    if (m_words.size() % 2 != 0)
        m_words.push_back(0);
}
